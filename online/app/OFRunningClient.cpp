/*
 * Builds the online client around a game and takes it down again. start() creates the store
 * session, services, presence, announcements, dashboard and screens, hooks them into the client's
 * registries, and only then initializes the front, which can look them up from its first step.
 * stop() shuts the front down first and then undoes the registrations. The free functions let the
 * dashboard and ticker ask for services by type at the moment of need, so they hold no service
 * pointer that could go stale.
 */
#include "online/app/OFRunningClient.h"

#include "online/app/OFLoginAnnouncements.h"
#include "online/app/OFOnlinePresence.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/OFFrontContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFFieldConversion.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/ticker/OFTickerProxy.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/OFDashboardScreens.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFFanbaseAccountController.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/services/OFServiceTable.h"
#include "online/services/achievements/OFAchievementService.h"
#include "online/services/community/OFAnnouncementService.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/store/OFOfflineStoreSession.h"
#include "platform/core/Log.h"

namespace {

constexpr std::string_view kPresenceServiceName = presence::OFPresenceService::kServiceName;

// The ticker's messages: the first page of the ticker service's list, each
// record's message in page order; a failed fetch tells the proxy nothing.
void fetchTickerMessages(std::function<void(std::vector<std::string>)> received) {
    // Without the service received is not called at all, the same as after a failed fetch.
    OFTickerService* tickers = OFClientServices::get<OFTickerService>();
    if (!tickers) {
        core::log("Online client: no ticker service is running");
        return;
    }
    auto bridge =
        OFCallbackBridge<OFPaginatedSeries>::make([received = std::move(received)](OFPaginatedSeries* page) {
            std::vector<std::string> messages;
            // A null page still reaches the proxy, as an empty list. Records that are not tickers
            // are skipped, so the list can be shorter than the page.
            if (page)
                for (const auto& record : *page)
                    if (auto* ticker = dynamic_cast<OFTicker*>(record.get()))
                        messages.push_back(ticker->message);
            received(std::move(messages));
        });
    tickers->getPage(1, bridge->onSuccess(), bridge->onFailure());
}

unsigned unreadAnnouncements() {
    // The service is looked up on each call and zero is the answer while none runs, so the badge
    // count needs no separate check.
    const OFAnnouncementService* announcements = OFClientServices::get<OFAnnouncementService>();
    return announcements ? announcements->unreadAnnouncements() : 0;
}

void clearLocalAnnouncements() {
    if (OFAnnouncementService* announcements = OFClientServices::get<OFAnnouncementService>())
        announcements->clearLocalAnnouncements();
}

// The open store's leaderboards for this version of the game.
bool hasOfflineLeaderboards() {
    OFLeaderboardService* leaderboards = OFClientServices::get<OFLeaderboardService>();
    return leaderboards && leaderboards->hasLeaderboards();
}

// A launch's leaderboard id after the leaderboard list: that board's scores.
std::optional<core::Ref<ui::ViewController>> scoresPageAfterLeaderboardList(ui::ViewController& previous,
                                                                            const std::string& name) {
    return OFLeaderboardController::scoresPageAfter(previous, name,
                                                    OFClientServices::get<OFLeaderboardService>());
}

}  // namespace

OFRunningClient::OFRunningClient() = default;

OFRunningClient::~OFRunningClient() {
    // After stop(), or when start() never ran, the pointers are already null. Otherwise release()
    // gives the objects up without running their destructors; destroying m_announcements, for one,
    // would call into the session's participant list.
    if (!m_running) return;
    // Still wired into the front and the dashboard at exit: left as they are.
    (void)m_storeSession.release();
    (void)m_presence.release();
    (void)m_announcements.release();
    (void)m_dashboard.release();
    (void)m_screens.release();
}

std::string OFRunningClient::productKeyFromSettings() {
    return OFSettings::productKey();
}

std::string OFRunningClient::productSecretFromSettings() {
    return OFSettings::productSecret();
}

void OFRunningClient::start(const Start& start) {
    // Checks the front as well as this object's own flag, because a front may exist that this
    // object did not start. The ignored call leaves the running game's delegates and settings as
    // they were.
    if (m_running || ZaruZudiv::sharedInstance()) {
        core::log("Online client: already running; this start is ignored");
        return;
    }
    m_running = true;
    // The services, the store session and the presence connection.
    m_storeSession = std::make_unique<OFOfflineStoreSession>();
    m_storeSession->registerWithClient();
    OFServiceTable::registerWithClient();
    m_presence = std::make_unique<OFOnlinePresence>();
    // The registry gets a plain pointer while m_presence keeps ownership, so stop() has to take
    // the entry back before destroying the object.
    OFClientServices::registerService(kPresenceServiceName, m_presence.get());
    // Its constructor adds it to the session's participants, so creating it before the front
    // starts means the first login check is not missed.
    m_announcements = std::make_unique<OFLoginAnnouncements>();
    // The dashboard over the game: banners, error screens, the approval alert.
    m_dashboard = std::make_unique<OFDashboardInstallation>();
    OFPages::registerClasses();  // the pages the dashboard's loader makes by name
    // Built on the dashboard's notifications, so it must be created after m_dashboard and
    // destroyed before it.
    m_screens = std::make_unique<OFDashboardScreens>(m_dashboard->notifications());
    OFFrontContext::setScreens(m_screens.get());
    OFTickerProxy::setSource({.isOnline = nullptr, .fetchFirstPage = &fetchTickerMessages});
    m_dashboard->state().setUnreadAnnouncementsCounter(&unreadAnnouncements);
    m_dashboard->state().setLocalAnnouncementsClearer(&clearLocalAnnouncements);
    m_dashboard->state().setOfflineLeaderboardsQuery(&hasOfflineLeaderboards);
    m_dashboard->state().setLaunchEntryAfter(&scoresPageAfterLeaderboardList);
    // The dashboard supplies the basic seams; the game's secret store and the ending of the social
    // session are added before the whole set moves into the front.
    OFFrontSeams seams = m_dashboard->seams();
    seams.secretStore = start.secretStore;
    seams.endSocialSession = [] { OFFanbaseAccountController::logoutSavedSession(); };
    const OFDelegatesContainer delegates =
        OFDelegatesContainer::containerWithZaruZudivDelegate(start.gameDelegate, start.challenges, nullptr);
    // Last on purpose: the services, screens and dashboard hooks above must be in place when the
    // front starts.
    ZaruZudiv::initialize(start.productKey, start.productSecret, start.displayName, start.settings,
                          &delegates, std::move(seams));
}

void OFRunningClient::stop() {
    if (!m_running) return;
    m_running = false;
    // The front goes first, while the screens, dashboard and services it may still call exist. It
    // may also be gone already, in which case the rest of the cleanup still runs.
    if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
    // The pointer is cleared before the screens are destroyed, so the front context does not keep
    // a dangling one.
    OFFrontContext::setScreens(nullptr);
    m_screens = nullptr;
    m_dashboard = nullptr;
    OFTickerProxy::setSource({});
    // The entry is removed only if it is still this object's own; a different service registered
    // under the name meanwhile stays.
    if (OFClientServices::registeredService(kPresenceServiceName) == m_presence.get())
        OFClientServices::registerService(kPresenceServiceName, nullptr);
    m_presence = nullptr;
    m_announcements = nullptr;
    OFServiceTable::unregisterFromClient();
    // m_storeSession needs no null check, because m_running is set only by start(), which creates
    // the session right after.
    m_storeSession->unregisterFromClient();
    m_storeSession = nullptr;
    forgetReportedFields();  // the next run says each unreadable field once again
}

void OFRunningClient::launchDashboard() {
    OFDashboard::launchDashboard();
}

// Tells whether work is still on its way to the server. With three queued scores the answer is
// true while online and false while offline; during a bootstrap it is true whatever the store
// holds. Without a front, a server or the user's approval nothing can be sent, so it is false.
bool OFRunningClient::isBusy() const {
    if (!ZaruZudiv::sharedInstance() || !ZaruZudiv::hasServer() || !ZaruZudiv::hasUserApprovedRuzez())
        return false;
    if (ZaruZudiv::isBootstrapInProgress()) return true;
    // The session is null before start() and after stop(), and its store may be null as well.
    OFOfflineService* store = m_storeSession ? m_storeSession->store() : nullptr;
    if (!store || !ZaruZudiv::isOnline()) return false;  // kept pending for the next login
    // Either count is enough. The unsent rows are counted for the last logged-in user only, while
    // the queue is asked for its total without naming a user.
    return store->highScores().queuedScoreCount() > 0 ||
           store->unsentRowCount(ZaruZudiv::lastLoggedInUserId()) > 0;
}

OFHighScoreService* OFRunningClient::highScores() {
    // Looked up on each call, not cached, so the result follows the registry. Code in this file
    // checks such a result for null before using it.
    return OFClientServices::get<OFHighScoreService>();
}

OFAchievementService* OFRunningClient::achievements() {
    return OFClientServices::get<OFAchievementService>();
}
