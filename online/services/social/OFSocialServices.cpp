/*
 * Keeps one registration for each service in a fixed table and ties its life to the client's
 * registry. A registration makes its service late, because the front's provider may not exist yet
 * when the service is started: a pass posted to the main loop and a look-up both try, and the
 * first to find a provider wins. Shutting down drops the service and makes a pass still waiting in
 * the loop worthless. Incoming challenges take the same way, by looking up the running challenge
 * service when they arrive.
 */
#include "online/services/social/OFSocialServices.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/messaging/OFChatServices.h"
#include "online/messaging/OFConversationService.h"
#include "online/messaging/OFForumService.h"
#include "online/messaging/OFSubscriptionService.h"
#include "online/services/challenges/OFChallengeService.h"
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
#include "platform/core/RunLoop.h"

namespace OFSocialServices {

namespace {

// One registry entry: makes its service at start, binds it to the front's
// provider once there is one, releases it at shutdown.
class Registration final : public OFServiceLifecycle {
public:
    // Makes the service already bound to the front's provider and context.
    using Make = core::Ref<OFService> (*)(OFProvider&, ZaruZudiv&, OFClientContext&);
    explicit Registration(Make make) : m_make(make) {}

    // A second start without a shutdown between does nothing. Without a main loop nothing is
    // posted, and the service is then made by the first instance() that finds a provider.
    void initializeService() override {
        if (m_started) return;
        m_started = true;
        // The posted pass carries the number of the start that queued it. Start, shutdown and
        // start again give 1, 2 and 3: the first pass finds 3 instead of 1 and does nothing, the
        // second one binds.
        const unsigned generation = ++m_generation;
        if (core::RunLoop* loop = core::RunLoop::main())
            loop->post([this, generation] {
                if (m_generation == generation) bind();
            });
    }
    void shutdownService() override {
        m_started = false;
        ++m_generation;
        m_service = nullptr;
    }
    // Answers null while the service is not started or the front has no provider; a later call
    // tries again.
    OFService* instance() override {
        bind();
        return m_service.get();
    }

private:
    // Can be called any number of times: once m_service is set it returns early, so the posted
    // pass and a look-up never make two services for one start.
    void bind() {
        ZaruZudiv* front = ZaruZudiv::sharedInstance();
        if (!m_started || m_service || !front || !front->provider()) return;
        m_service = m_make(*front->provider(), *front, ZaruZudiv::context());
    }

    Make m_make;
    core::Ref<OFService> m_service;
    bool m_started = false;
    unsigned m_generation = 0;
};

// A service of the context kind: made, then bound.
template <class S>
core::Ref<OFService> makeWithContext(OFProvider& provider, ZaruZudiv& front, OFClientContext& context) {
    // The service gets its provider, front and context before anybody else can see it; the same
    // object is then returned under its base type.
    core::Ref<S> service = S::make();
    service->init(provider, front, context);
    return core::Ref<OFService>(service.get());
}

// A service made with its provider and front (messaging, credentials).
template <class S>
core::Ref<OFService> makeWithFront(OFProvider& provider, ZaruZudiv& front, OFClientContext&) {
    return core::Ref<OFService>(S::make(provider, front).get());
}

struct Entry {
    const char* name;
    Registration::Make make;
};

// The names are the registry's keys, and ChallengeRouter looks up its service by the same text, so
// a renamed entry must be changed there too. Names must differ: the map built from this table
// keeps only the first entry of a name.
const Entry kEntries[] = {
    {"OFUserSettingService", &makeWithContext<OFUserSettingService>},
    {"OFSocialNotificationService", &makeWithContext<OFSocialNotificationService>},
    {"OFPushNotificationService", &makeWithContext<OFPushNotificationService>},
    {"OFApplicationDescriptionService", &makeWithContext<OFApplicationDescriptionService>},
    {"OFProfileService", &makeWithContext<OFProfileService>},
    {"OFClientApplicationService", &makeWithContext<OFClientApplicationService>},
    {"OFChallengeService", &makeWithContext<OFChallengeService>},
    {"OFChallengeDefinitionService", &makeWithContext<OFChallengeDefinitionService>},
    {"OFFriendsService", &makeWithContext<OFFriendsService>},
    {"OFAnnouncementService", &makeWithContext<OFAnnouncementService>},
    {"OFGameDiscoveryService", &makeWithContext<OFGameDiscoveryService>},
    {"OFTickerService", &makeWithContext<OFTickerService>},
    {"OFInviteService", &makeWithContext<OFInviteService>},
    {"OFTimeStampService", &makeWithContext<OFTimeStampService>},
    {"OFUsersCredentialService", &makeWithFront<OFUsersCredentialService>},
    {"OFForumService", &makeWithFront<messaging::OFForumService>},
    {"OFConversationService", &makeWithFront<messaging::OFConversationService>},
    {"OFSubscriptionService", &makeWithFront<messaging::OFSubscriptionService>},
    {"OFChatRoomDefinitionService", &makeWithFront<messaging::OFChatRoomDefinitionService>},
    {"OFChatRoomInstanceService", &makeWithFront<messaging::OFChatRoomInstanceService>},
    {"OFChatMessageService", &makeWithFront<messaging::OFChatMessageService>},
};

// A challenge arriving in a remote notification or the launch options goes
// to the running challenge service; with none running it is dropped.
class ChallengeRouter final : public OFRemoteChallengeHandler {
public:
    void showChallengeDetail(const std::string& challengeToUserId) override {
        if (OFChallengeService* service = running())
            service->getChallengeToUserAndShowDetailView(challengeToUserId);
    }
    void showChallengeNotice(const std::string& challengeToUserId) override {
        if (OFChallengeService* service = running())
            service->getChallengeToUserAndShowNotification(challengeToUserId);
    }

private:
    // Looked up anew for each challenge, so no pointer to a service is kept across a shutdown.
    static OFChallengeService* running() {
        return OFClientServices::instanceOf<OFChallengeService>("OFChallengeService");
    }
};

ChallengeRouter gChallengeRouter;

// Built on first use and kept from then on. The registry holds plain pointers to these values,
// which works because a std::map does not move its elements; they are copied in before any of them
// is started.
std::map<std::string, Registration>& registrations() {
    static std::map<std::string, Registration> all = [] {
        std::map<std::string, Registration> m;
        for (const Entry& e : kEntries) m.emplace(e.name, Registration(e.make));
        return m;
    }();
    return all;
}

}  // namespace

// The vector is static because the span only points into it. It keeps the table's order, while
// registrations() is walked in the order of the names.
std::span<const char* const> names() {
    static const std::vector<const char*> all = [] {
        std::vector<const char*> v;
        for (const Entry& e : kEntries) v.push_back(e.name);
        return v;
    }();
    return all;
}

void registerWithClient() {
    for (auto& [name, registration] : registrations()) OFClientServices::registerService(name, &registration);
    ZaruZudiv::setRemoteChallengeHandler(&gChallengeRouter);
}

// The routing goes first, so no challenge is sent on while the services are being taken down.
void unregisterFromClient() {
    ZaruZudiv::setRemoteChallengeHandler(nullptr);
    for (auto& [name, registration] : registrations()) {
        // An entry that someone else has since put under this name is left in place. Our own
        // service is shut down in either case.
        if (OFClientServices::registeredService(name) == &registration)
            OFClientServices::registerService(name, nullptr);
        registration.shutdownService();
    }
}

}  // namespace OFSocialServices
