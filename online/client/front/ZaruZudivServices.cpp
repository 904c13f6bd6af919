// The front object's application events, polling, notification placement
// answers and the offline database handle.
#include <sqlite3.h>

#include "online/client/front/OFLocation.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/kernel/net/OFReachability.h"
#include "online/kernel/settings/OFAddOns.h"
#include "online/kernel/storage/OFStoreDatabaseOpen.h"
#include "online/kernel/storage/OFTransactionalSaveFile.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace {

constexpr const char* kOfflineDatabaseName = "ruzez_offline";
constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

// Borrowed, not owned: whoever sets it must set it back to null before the handler is destroyed.
OFRemoteChallengeHandler* gChallengeHandler = nullptr;

// Null means nobody can show the challenge; callers test for that but still treat the notification
// as handled.
OFRemoteChallengeHandler* challengeHandler(const std::string& challengeId) {
    if (!gChallengeHandler)
        core::log("ZaruZudiv: nothing shows challenge %s (no challenge handler)", challengeId.c_str());
    return gChallengeHandler;
}

}  // namespace

// The frequency is read before the poller is stopped, because applicationDidBecomeActive restores
// it from the saved member. Without a poller 0 is saved. The user defaults are flushed even when
// there is no front object.
void ZaruZudiv::applicationWillResignActive() {
    if (ZaruZudiv* self = sharedInstance()) {
        self->m_pollingFrequencyBeforeResigningActive =
            self->m_poller ? self->m_poller->getPollingFrequency() : 0;
        if (self->m_poller) self->m_poller->stopPolling();
    }
    core::UserDefaults::standard().synchronize();
}

// Undoes applicationWillResignActive, then tries the bootstrap again if none has succeeded yet and
// the server can be reached. It names the last logged-in user, whose id is an empty string when
// there is none.
void ZaruZudiv::applicationDidBecomeActive() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return;
    if (self->m_poller) self->m_poller->changePollingFrequency(self->m_pollingFrequencyBeforeResigningActive);
    if (!isSuccessfullyBootstrapped() && self->isGameServerReachable())
        doBootstrap(false, lastLoggedInUserId());
}

// Only a location source that is updating is stopped and released; the flag then tells
// applicationWillEnterForeground to ask for a new one. A source that is idle stays in place and
// sets no flag.
void ZaruZudiv::applicationDidEnterBackground() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return;
    self->disconnectPresence();
    if (self->m_location && self->m_location->isLocationUpdating()) {
        self->m_location->stopUpdatingLocation();
        self->m_location = nullptr;
        self->m_appNeedsGetLocationOnForeground = true;
    }
}

// Passes no user id to the bootstrap, unlike applicationDidBecomeActive. The location flag is
// cleared whether or not a source could be started, so one stay in the background leads to at most
// one restart.
void ZaruZudiv::applicationWillEnterForeground() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return;
    if (!isSuccessfullyBootstrapped() && self->isGameServerReachable()) doBootstrap(false, std::nullopt);
    if (self->m_appNeedsGetLocationOnForeground) {
        startLocationManagerIfAllowed();
        self->m_appNeedsGetLocationOnForeground = false;
    }
}

// A distance unit of 1 or a missing approval keeps the current m_location untouched; neither
// clears it.
void ZaruZudiv::startLocationManagerIfAllowed() {
    ZaruZudiv* self = sharedInstance();
    if (!self || userDistanceUnit() == 1 || !hasUserApprovedRuzez()) return;
    self->m_location = OFLocation::location();
}

void ZaruZudiv::setUserLocation(OFLocation* location) {
    if (ZaruZudiv* self = sharedInstance()) self->m_location = core::keepAlive(location);
}

OFLocation* ZaruZudiv::userLocationSource() {
    ZaruZudiv* self = sharedInstance();
    return self ? self->m_location.get() : nullptr;
}

// Uses up one retry per true answer and is not reset here. Were kMaxRetries 3 and the counter at
// 0, three calls would return true and the fourth false, leaving the counter at 3.
bool ZaruZudiv::takeLocationReportRetry() {
    if (m_locationReportRetries >= OFLocation::kMaxRetries) return false;
    ++m_locationReportRetries;
    return true;
}

// emplace reports whether the text was newly inserted, so the question itself marks the notice as
// shown: the first call with a given text returns true, later ones false.
bool ZaruZudiv::firstShowingOf(std::string_view notice) {
    return m_noticesShown.emplace(notice).second;
}

std::optional<geo::Location> ZaruZudiv::getUserLocation() {
    OFLocation* location = userLocationSource();
    return location ? location->userLocation() : std::nullopt;
}

// Losing the connection does nothing here. Regaining it calls doBootstrap without asking
// isSuccessfullyBootstrapped first, which the application events above do.
void ZaruZudiv::gameServerReachabilityChanged(bool reachable) {
    if (reachable && sharedInstance()) doBootstrap(false, lastLoggedInUserId());
}

// An object of another type, or null, fails the cast and is ignored; any status other than 0
// counts as reachable.
void ZaruZudiv::onReachabilityChanged(core::Object* status, core::Object*) {
    if (auto* value = dynamic_cast<OFReachabilityStatus*>(status))
        gameServerReachabilityChanged(value->status != 0);
}

// The pointer is borrowed from the front object. It is null without a front object or a poller,
// and the polling operations below then do nothing.
OFPoller* ZaruZudiv::poller() {
    ZaruZudiv* self = sharedInstance();
    return self ? self->m_poller.get() : nullptr;
}

void ZaruZudiv::forceImmediatePoll() {
    if (OFPoller* p = poller()) p->pollNow();
}

void ZaruZudiv::stopPolling() {
    if (OFPoller* p = poller()) p->stopPolling();
}

void ZaruZudiv::setPollingToDefaultFrequency() {
    if (OFPoller* p = poller()) p->resetToDefaultPollingFrequency();
}

void ZaruZudiv::setPollingFrequency(double seconds) {
    if (OFPoller* p = poller()) p->changePollingFrequency(seconds);
}

void ZaruZudiv::clearPollingCacheForClassType(const OFResourceClass* recordClass) {
    if (OFPoller* p = poller()) p->clearCacheForResourceClass(recordClass);
}

// Positions 0 and 2 are the inverted ones; without a front object the answer is false.
bool ZaruZudiv::invertNotifications() {
    ZaruZudiv* self = sharedInstance();
    return self && (self->m_notificationPosition == 0 || self->m_notificationPosition == 2);
}

// Answers true while there is no front object. After that both conditions must hold: the
// m_disableUGC switch is off and the stored chat option is on.
bool ZaruZudiv::allowUserGeneratedContent() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return true;
    return !self->m_disableUGC && loggedInUserHasChatEnabled();
}

// Both entries must be strings: {"notification_type": "challenge", "resource_id": "42"} gives
// "42", while another type or a missing id gives no value, and callers then offer the notification
// to the add-ons.
std::optional<std::string> ZaruZudiv::getChallengeIdIfExist(const core::Value* notification) {
    const core::Value::Dictionary* d = notification ? notification->getDictionary() : nullptr;
    if (!d) return std::nullopt;
    const core::Value* type = d->find("notification_type");
    if (!type || !type->getString() || type->getString()->str() != "challenge") return std::nullopt;
    const core::Value* id = d->find("resource_id");
    if (!id || !id->getString()) return std::nullopt;
    return id->getString()->str();
}

void ZaruZudiv::setRemoteChallengeHandler(OFRemoteChallengeHandler* handler) {
    gChallengeHandler = handler;
}

// Opens the challenge's detail, as the app was launched from the notification, and leaves the
// unviewed count alone. A challenge returns true even with no handler set, so it never reaches the
// add-ons.
bool ZaruZudiv::respondToApplicationLaunchOptions(const core::Value* launchOptions) {
    const core::Value::Dictionary* options = launchOptions ? launchOptions->getDictionary() : nullptr;
    const core::Value* notification = options ? options->find(kLaunchOptionsRemoteNotificationKey) : nullptr;
    if (!notification || !notification->getDictionary()) return false;
    if (std::optional<std::string> id = getChallengeIdIfExist(notification)) {
        if (OFRemoteChallengeHandler* handler = challengeHandler(*id)) handler->showChallengeDetail(*id);
        return true;
    }
    return OFAddOns::allowAddOnsToRespondToPushNotification(*notification, true);
}

// The count is raised before the handler is looked up, so a challenge that nothing can show is
// still counted: 2 unviewed become 3, and observers hear of it before the notice appears.
bool ZaruZudiv::applicationDidReceiveRemoteNotification(const core::Value* notification) {
    if (!notification || !notification->getDictionary()) return false;
    if (std::optional<std::string> id = getChallengeIdIfExist(notification)) {
        setUnviewedChallengesCount(unviewedChallengesCount() + 1);
        if (OFRemoteChallengeHandler* handler = challengeHandler(*id)) handler->showChallengeNotice(*id);
        return true;
    }
    return OFAddOns::allowAddOnsToRespondToPushNotification(*notification, false);
}

// An empty string means that no save path could be found.
std::string ZaruZudiv::offlineDatabasePath() {
    return OFTransactionalSaveFile::getSavePathForFile(kOfflineDatabaseName).value_or("");
}

// The earlier handle is closed first, so calling this again does not leak a connection.
void ZaruZudiv::setupOfflineDatabase() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return;
    teardownOfflineDatabase();
    // With the store's own rules: the store may open the same file.
    self->m_offlineDatabaseHandle =
        OFOpenStoreDatabase(offlineDatabasePath(), "ZaruZudiv: the offline database");
}

// sqlite3_close_v2 puts off the real close until outstanding statements are finalized, where
// sqlite3_close would refuse. Clearing the handle makes a second call harmless.
void ZaruZudiv::teardownOfflineDatabase() {
    ZaruZudiv* self = sharedInstance();
    if (!self || !self->m_offlineDatabaseHandle) return;
    sqlite3_close_v2(self->m_offlineDatabaseHandle);
    self->m_offlineDatabaseHandle = nullptr;
}

// Borrowed: the handle must not be closed by the caller, nor used after the next setup or
// teardown.
sqlite3* ZaruZudiv::getOfflineDatabaseHandle() {
    ZaruZudiv* self = sharedInstance();
    return self ? self->m_offlineDatabaseHandle : nullptr;
}

// Points into the front object, so it must not be kept beyond that object's life.
const OFDelegatesContainer* ZaruZudiv::delegates() {
    ZaruZudiv* self = sharedInstance();
    return self ? &self->m_delegates : nullptr;
}
