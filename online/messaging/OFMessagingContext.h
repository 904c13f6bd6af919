#pragma once
// What the messaging records and services ask the rest of the client: the
// local game's client application id (forums of the local game, deleting a
// conversation) and the local user's id (a conversation's other
// participant). The client's start-up installs its answers; until then both
// are empty.
//
// Main thread.
#include <functional>
#include <string>

namespace messaging {

struct OFMessagingContext {
    using Answer = std::function<std::string()>;
    // Empty functions uninstall.
    static void install(Answer clientApplicationId, Answer localUserId);
    static std::string clientApplicationId();
    static std::string localUserId();
};

}  // namespace messaging
