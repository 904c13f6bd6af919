/*
 * Pairs service names with maker functions in one constant table and hands that table to the
 * client's registry. Most lines use the generic maker, while the bootstrap and two chat services
 * have makers here that connect them to the front object and its poller. Registration also
 * installs a router that passes remote challenges to whichever challenge service is running at
 * that moment. Unregistering undoes both steps in reverse order.
 */
#include "online/services/OFServiceTable.h"

#include <string>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFPoller.h"
#include "online/client/session/OFBootstrapService.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/messaging/OFChatServices.h"
#include "online/messaging/OFConversationService.h"
#include "online/messaging/OFForumService.h"
#include "online/messaging/OFSubscriptionService.h"
#include "online/services/challenges/OFChallengeService.h"
#include "online/services/community/OFAbuseReporter.h"
#include "online/services/community/OFAnnouncementService.h"
#include "online/services/community/OFInviteService.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/community/OFUserSettingService.h"
#include "online/services/social/OFApplicationDescriptionService.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "online/services/social/OFProfileService.h"
#include "online/services/users/OFUsersCredentialService.h"

namespace OFServiceTable {

namespace {

using OFClientServices::entry;
using OFClientServices::TableEntry;

// The front object makes its bootstrap service itself; the table answers it.
core::Ref<OFService> theFrontsBootstrapService(const OFServiceParts&) {
    // The front may not exist yet, in which case null is passed on instead of being dereferenced.
    ZaruZudiv* front = ZaruZudiv::sharedInstance();
    return core::keepAlive<OFService>(front ? front->bootstrapService() : nullptr);
}

// The chat services work through the front's main poller: the message
// service keeps chat lines registered with it, and a first join of a room
// clears the lines seen and polls at once.
core::Ref<OFService> chatMessagesOnTheMainPoller(const OFServiceParts& parts) {
    core::Ref<messaging::OFChatMessageService> service = messaging::OFChatMessageService::make(parts);
    OFPoller* poller = ZaruZudiv::poller();
    // The class is registered only if the poller does not know it yet, so making the service again
    // does not register it twice. Without a poller the service is still answered, just with no
    // class registered.
    if (poller && !poller->typeForClass(&messaging::OFChatMessage::kClass))
        poller->registerResourceClass(&messaging::OFChatMessage::kClass);
    return core::Ref<OFService>(service.get());
}

core::Ref<OFService> chatRoomsPollingAtAJoin(const OFServiceParts& parts) {
    core::Ref<messaging::OFChatRoomInstanceService> service =
        messaging::OFChatRoomInstanceService::make(parts);
    // The cache is cleared before the poll is forced, so that the poll starts without the lines
    // already seen. The lambda captures nothing and goes through static calls, so it holds no
    // pointer that could go stale.
    service->setMessagePolling([] {
        ZaruZudiv::clearPollingCacheForClassType(&messaging::OFChatMessage::kClass);
        ZaruZudiv::forceImmediatePoll();
    });
    // This passes the function, not its current result, so the service can ask for the poller when
    // it needs it and does not depend on one existing now.
    service->setPoller(&ZaruZudiv::poller);
    return core::Ref<OFService>(service.get());
}

// The three lines written out by hand need their own makers; the others take name and maker from
// the service class through entry<S>(). The table has static storage, so views and registrations
// that refer to it stay valid while the program runs.
const TableEntry kTable[] = {
    {OFBootstrapService::kServiceName, &theFrontsBootstrapService},
    entry<OFUserSettingService>(),
    entry<OFSocialNotificationService>(),
    entry<OFPushNotificationService>(),
    entry<OFApplicationDescriptionService>(),
    entry<OFProfileService>(),
    entry<OFClientApplicationService>(),
    entry<OFChallengeService>(),
    entry<OFChallengeDefinitionService>(),
    entry<OFFriendsService>(),
    entry<OFAnnouncementService>(),
    entry<OFGameDiscoveryService>(),
    entry<OFTickerService>(),
    entry<OFInviteService>(),
    entry<OFTimeStampService>(),
    entry<OFUsersCredentialService>(),
    entry<OFAbuseReportService>(),
    entry<messaging::OFForumService>(),
    entry<messaging::OFConversationService>(),
    entry<messaging::OFSubscriptionService>(),
    entry<messaging::OFChatRoomDefinitionService>(),
    {messaging::OFChatRoomInstanceService::kServiceName, &chatRoomsPollingAtAJoin},
    {messaging::OFChatMessageService::kServiceName, &chatMessagesOnTheMainPoller},
    entry<OFCloudStorageService>(),
};

// A challenge arriving in a remote notification or the launch options goes
// to the running challenge service; with none running it is dropped.
class ChallengeRouter final : public OFRemoteChallengeHandler {
public:
    // The service is looked up on every call and not cached, so a client that stopped or restarted
    // in between leaves no stale pointer here.
    void showChallengeDetail(const std::string& challengeToUserId) override {
        if (auto* service = OFClientServices::get<OFChallengeService>())
            service->getChallengeToUserAndShowDetailView(challengeToUserId);
    }
    // Same lookup as for the detail, but the service is asked for a notification in place of the
    // detail view.
    void showChallengeNotice(const std::string& challengeToUserId) override {
        if (auto* service = OFClientServices::get<OFChallengeService>())
            service->getChallengeToUserAndShowNotification(challengeToUserId);
    }
};

// Stateless: one for the program.
ChallengeRouter& challengeRouter() {
    // The front is given this object's plain address, so it has to outlive the registration; a
    // function-local static does, and is built at first use.
    static ChallengeRouter router;
    return router;
}

}  // namespace

// The span views kTable itself; nothing is copied.
std::span<const TableEntry> entries() {
    return kTable;
}

void registerWithClient() {
    OFClientServices::registerTable(kTable);
    ZaruZudiv::setRemoteChallengeHandler(&challengeRouter());
}

// The handler goes first, so no challenge is routed here once the table's services are being
// removed.
void unregisterFromClient() {
    ZaruZudiv::setRemoteChallengeHandler(nullptr);
    OFClientServices::unregisterTable(kTable);
}

}  // namespace OFServiceTable
