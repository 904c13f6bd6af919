#include "online/client/front/OFClientServices.h"

#include <map>
#include <string>

namespace OFClientServices {

namespace {

constexpr const char* kStartOrder[] = {
    "OFOfflineService",
    "OFBootstrapService",
    "OFUserSettingService",
    "OFHighScoreService",
    "OFSocialNotificationService",
    "OFPushNotificationService",
    "OFLeaderboardService",
    "OFApplicationDescriptionService",
    "OFChatRoomDefinitionService",
    "OFChatRoomInstanceService",
    "OFChatMessageService",
    "OFProfileService",
    "OFClientApplicationService",
    "OFUserService",
    "OFAchievementService",
    "OFChallengeService",
    "OFChallengeDefinitionService",
    "OFUsersCredentialService",
    "OFFriendsService",
    "OFForumService",
    "OFAnnouncementService",
    "OFGameDiscoveryService",
    "OFSubscriptionService",
    "OFConversationService",
    "OFTickerService",
    "OFCloudStorageService",
    "OFPresenceService",
    "OFInviteService",
    "OFTimeStampService",
};

constexpr const char* kShutdownOrder[] = {
    "OFGameDiscoveryService",
    "OFConversationService",
    "OFSubscriptionService",
    "OFAnnouncementService",
    "OFForumService",
    "OFFriendsService",
    "OFUsersCredentialService",
    "OFChallengeDefinitionService",
    "OFChallengeService",
    "OFAchievementService",
    "OFUserService",
    "OFClientApplicationService",
    "OFProfileService",
    "OFChatMessageService",
    "OFChatRoomInstanceService",
    "OFChatRoomDefinitionService",
    "OFApplicationDescriptionService",
    "OFLeaderboardService",
    "OFHighScoreService",
    "OFPushNotificationService",
    "OFSocialNotificationService",
    "OFUserSettingService",
    "OFTickerService",
    "OFCloudStorageService",
    "OFBootstrapService",
    "OFOfflineService",
    "OFInviteService",
    "OFTimeStampService",
    "OFPresenceService",
};

std::map<std::string, OFServiceLifecycle*, std::less<>>& registry() {
    static std::map<std::string, OFServiceLifecycle*, std::less<>> services;
    return services;
}

}  // namespace

std::span<const char* const> startOrder() {
    return kStartOrder;
}

std::span<const char* const> shutdownOrder() {
    return kShutdownOrder;
}

void registerService(std::string_view name, OFServiceLifecycle* service) {
    if (service)
        registry().insert_or_assign(std::string(name), service);
    else if (auto it = registry().find(name); it != registry().end())
        registry().erase(it);
}

OFServiceLifecycle* registeredService(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

OFService* instance(std::string_view name) {
    OFServiceLifecycle* registered = registeredService(name);
    return registered ? registered->instance() : nullptr;
}

void initializeAll() {
    for (const char* name : kStartOrder)
        if (OFServiceLifecycle* s = registeredService(name)) s->initializeService();
}

void shutdownAll() {
    for (const char* name : kShutdownOrder)
        if (OFServiceLifecycle* s = registeredService(name)) s->shutdownService();
}

}  // namespace OFClientServices
