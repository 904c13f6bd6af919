#pragma once
// The conversation page: the instant-message thread between the local
// player and one other player. The presence connection only asks whether
// it is on top of the dashboard (a message then shows nothing more there).
//
// Not yet: the posts as speech bubbles, the online-status lines, the message
// bar and the page's own polling.
//
// Made by name too: the controller loader's "Conversation" (registered by
// OFMessagingPages), with no id and no user until the page grows its
// parameters.
//
// Main thread only.
#include <optional>
#include <string>

#include "online/client/resource/OFResource.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFConversationController : public ui::ViewController {
public:
    // No id: the conversation is to be started with `user`.
    static core::Ref<OFConversationController> conversationWithId(std::optional<std::string> conversationId,
                                                                  OFResource* user);
    // Registers the class "OFConversationController".
    static void registerClasses(ui::ClassRegistry& registry);
    const std::optional<std::string>& conversationId() const { return m_conversationId; }
    OFResource* user() const { return m_user.get(); }

protected:
    OFConversationController() = default;

private:
    std::optional<std::string> m_conversationId;
    core::Ref<OFResource> m_user;
};
