/*
 * Ties the presence service's connection to the session and the application's lifecycle.
 * initializeService() only starts listening; the service itself is made by the first bootstrap
 * answer that finds a front with a provider. From then on m_wanted remembers whether a connection
 * is desired, while bootstrap answers, logouts and lifecycle notifications call connect() and
 * disconnect(). The remaining methods answer the service's questions from the front object and the
 * dashboard.
 */
#include "online/app/OFOnlinePresence.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/session/OFBootstrap.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/messaging/OFInboxController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/views/Application.h"

namespace {

// The page on top of the showing dashboard's navigation; null while the
// dashboard is closed or shows no navigation (an overlay).
ui::ViewController* dashboardTopPage() {
    if (!OFDashboard::isVisible()) return nullptr;
    OFNavigationTarget* navigation = OFDashboard::activeNavigationTarget();
    return navigation ? navigation->lastViewController() : nullptr;
}

}  // namespace

void OFOnlinePresence::initializeService() {
    // A second call must do nothing, or the participant and both observers would be registered
    // twice.
    if (m_started) return;
    m_started = true;
    OFSessionParticipants::add(this);
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    m_backgroundObserver =
        center.addObserverForName(ui::Application::notificationName(ui::LifecycleEvent::DidEnterBackground),
                                  nullptr, [this](core::Notification*) {
                                      // m_wanted is left alone here, so the foreground observer
                                      // below can tell a pause from a logout and restore the
                                      // connection.
                                      if (m_service) m_service->disconnect();
                                  });
    m_foregroundObserver =
        center.addObserverForName(ui::Application::notificationName(ui::LifecycleEvent::WillEnterForeground),
                                  nullptr, [this](core::Notification*) {
                                      if (m_service && m_wanted) m_service->connect();
                                  });
}

// The sources of events go first: observers are dropped and the participant is removed before the
// service is shut down. shutdown() must come before the reference is cleared, as nothing here
// could reach the service afterwards.
void OFOnlinePresence::shutdownService() {
    if (!m_started) return;
    m_started = false;
    m_wanted = false;
    m_backgroundObserver = nullptr;
    m_foregroundObserver = nullptr;
    OFSessionParticipants::remove(this);
    if (m_service) m_service->shutdown();
    m_service = nullptr;
}

void OFOnlinePresence::bootstrapAnswered(OFBootstrap& bootstrap, OFResource*) {
    ZaruZudiv* front = ZaruZudiv::sharedInstance();
    // Made once and reused by later answers. Without a front or provider nothing is made, and the
    // next answer tries again.
    if (!m_service && front && front->provider())
        m_service =
            presence::OFPresenceService::make({*front->provider(), *front, ZaruZudiv::context()}, *this);
    if (!m_service) return;
    m_service->setPipeHttpOverPresence(bootstrap.flag("pipe_http_over_presence_service"));
    // An answer with a missing or empty queue leaves the queue set by an earlier answer in place.
    if (const std::string* queue = bootstrap.text("presence_queue"); queue && !queue->empty())
        m_service->setPresenceQueue(*queue);
    // The pipe setting and the queue are handed over before connect(), so the connection starts
    // with this answer's values.
    m_wanted = bootstrap.flag("initialize_presence_service");
    if (m_wanted)
        m_service->connect();
    else
        m_service->disconnect();
}

void OFOnlinePresence::loginChecked(const std::string& userId) {
    // A check with a player logged in changes nothing, since connecting is left to the bootstrap
    // answer. For a logout m_wanted is cleared too, or the next return to the foreground would
    // connect again.
    if (OFUserIdValue(userId) > 0) return;
    m_wanted = false;  // logged out
    if (m_service) m_service->disconnect();
}

std::optional<std::string> OFOnlinePresence::localUserId() {
    const std::string id = ZaruZudiv::lastLoggedInUserId();
    // An id that does not convert to a positive number counts as nobody logged in, so callers get
    // no value instead of an unusable id.
    if (OFUserIdValue(id) <= 0) return std::nullopt;
    return id;
}

void OFOnlinePresence::postResourcesDiscovered(const std::string& name, const OFResourceRecords& records) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeriesFromArray(records);
    core::NotificationCenter::defaultCenter().postNotificationName(name, series.get());
}

void OFOnlinePresence::showPresenceBanner(const std::string& text, int category, int type) {
    core::Ref<OFNotificationData> notice =
        OFNotificationData::dataWithTextCategoryAndType(text, category, type);
    // Through the front's banner seam: the running client's dashboard banners.
    ZaruZudiv::showNotice(*notice, type, OFNotificationStatus::Success, "");
}

void OFOnlinePresence::friendPresenceChanged(OFResource& user, bool online) {
    auto* friendUser = dynamic_cast<OFUser*>(&user);
    if (!friendUser) {
        core::log("Presence: a presence change for a %s, not a user", user.className().c_str());
        return;
    }
    ZaruZudivNotifications::postFriendPresenceChanged(*friendUser, online ? "online" : "offline");
}

presence::OFPresenceFront::DashboardTop OFOnlinePresence::dashboardTop() {
    ui::ViewController* top = dashboardTopPage();
    // None means there is no page at all, while Other is a page that is neither of the two message
    // pages. The casts also accept classes derived from those two.
    if (!top) return DashboardTop::None;
    if (dynamic_cast<OFInboxController*>(top)) return DashboardTop::Inbox;
    if (dynamic_cast<OFConversationController*>(top)) return DashboardTop::Conversation;
    return DashboardTop::Other;
}

void OFOnlinePresence::reloadInbox() {
    // The cast gives null both for a null page and for a page of another class, so a closed
    // dashboard needs no check of its own.
    if (auto* inbox = dynamic_cast<OFInboxController*>(dashboardTopPage())) inbox->reloadDataFromServer();
}

int OFOnlinePresence::unreadIMCount() {
    return static_cast<int>(ZaruZudiv::unreadIMCount());
}

void OFOnlinePresence::setUnreadIMCount(int count) {
    ZaruZudiv::setUnreadIMCount(count);
}

int OFOnlinePresence::unreadPostCount() {
    return static_cast<int>(ZaruZudiv::unreadPostCount());
}

void OFOnlinePresence::setUnreadPostCount(int count) {
    ZaruZudiv::setUnreadPostCount(count);
}
