/*
 * Holds two installable call-backs and asks them afresh on each query, giving an empty string
 * while one is not set.
 */
#include "online/messaging/OFMessagingContext.h"

namespace messaging {

namespace {
OFMessagingContext::Answer g_clientApplicationId;
OFMessagingContext::Answer g_localUserId;
}  // namespace

void OFMessagingContext::install(Answer clientApplicationId, Answer localUserId) {
    g_clientApplicationId = std::move(clientApplicationId);
    g_localUserId = std::move(localUserId);
}

std::string OFMessagingContext::clientApplicationId() {
    // Calling an empty std::function throws, hence the test first.
    return g_clientApplicationId ? g_clientApplicationId() : std::string();
}

std::string OFMessagingContext::localUserId() {
    return g_localUserId ? g_localUserId() : std::string();
}

}  // namespace messaging
