// The front object's life: initialisation in its fixed order, shutdown, and
// its answers to the request pipeline (OFClientFront).
#include "online/client/front/ZaruZudiv.h"

#include "online/client/front/OFFrontContext.h"
#include "online/client/resource/OFServerNotification.h"

#include "online/client/front/OFLocation.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/OFImageCache.h"
#include "online/client/front/OFPlatformHelpers.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFActionRequest.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/net/OFReachability.h"
#include "online/kernel/oauth/OAuthURLRequest.h"
#include "online/kernel/settings/OFAddOns.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace {

// Owns the running client; the static operations reach it through here, and it is null before
// initialize() and after shutdown().
core::Ref<ZaruZudiv> gInstance;
// The default notice while no screens presenter keeps it.
core::Ref<OFNotificationData> gDefaultNotice;
// Has meaning only while gDefaultNotice is set; both are written together.
OFNotificationStatus gDefaultNoticeStatus = OFNotificationStatus::Success;

}  // namespace

// --- initialisation and shutdown ----------------------------------------------------------

void ZaruZudiv::initialize(const std::string& productKey, const std::string& productSecret,
                           const std::string& displayName, const core::Value::Dictionary& settings,
                           const OFDelegatesContainer* delegates, OFFrontSeams seams) {
    // Checked before anything is touched, so a second call leaves the running client as it was.
    if (gInstance)
        throw core::Exception("InternalInconsistency",
                              "Attempting to initialize ZaruZudiv a second time. This is not allowed.");
    // Set before the remaining steps, because static operations called below, such as seams(),
    // look the instance up here.
    gInstance = core::Ref<ZaruZudiv>(new ZaruZudiv);
    ZaruZudiv& self = *gInstance;
    self.m_seams = std::move(seams);
    OFClientContext::setCurrent(&context());

    // The image cache starts before the services and, in shutdown(), ends after them.
    OFImageCache::initializeCache();
    OFClientServices::initializeAll();

    if (delegates) self.m_delegates = *delegates;
    // Must precede readSettings(), which falls back on this name when the settings give no short
    // one.
    self.m_displayName = displayName;
    self.readSettings(settings);
    intiailizeUserStats();
    // The session is the process's: its id was made when the process
    // started and goes with every request (OAuthClientInfo).
    self.m_sessionId = OAuthClientInfo::sessionId();
    intiailizeUserOptions();
    intiailizeSettings();

    OFSettings::Initialize();
    OFSettings& kernel = *OFSettings::Instance();
    // A kernel setting replaces the value the game passed, so the kernel settings must be up
    // before the provider is made.
    std::string key = kernel.getSettingOr("debug-override-key", productKey);
    std::string secret = kernel.getSettingOr("debug-override-secret", productSecret);
    // Keeps the key in force, which is the override when there is one.
    self.m_productKey = key;
    OFReachability::Initialize();

    self.m_provider = OFProvider::providerWithProductKey(key, secret, self, self.m_seams.secretStore);
    // The callback holds a plain reference to the instance, since a counted one would form a cycle
    // with the service the instance owns.
    self.m_bootstrapService = OFBootstrapService::service(
        *self.m_provider, self,
        [&self](OFBootstrap& b, OFResource* second) { self.applyBootstrap(b, second); });
    self.m_bootstrapService->setStatisticsParameters(
        [](OFHttpNestedQueryStringWriter& w, const std::string&) { getUserStatsParams(w); });
    self.m_poller = OFPoller::pollerWithProvider(self.m_provider.get(), "users/@me/activities.xml", &self);
    // A function rather than a number, so the stored period is read when the poller asks and a
    // later change is seen.
    self.m_poller->setDefaultFrequencySource(
        [] { return static_cast<double>(getPollingFrequencyDefault()); });

    setUnviewedChallengesCount(0);
    setPendingFriendsCount(0);
    if (self.m_seams.screens) self.m_seams.screens->applyStartupSettings(settings);

    const std::optional<std::string> initial =
        ZaruZudivSettings::text(settings, "ZaruZudivSettingInitialUserId");
    // A missing and an empty initial id are treated alike: both give way to the user who was last
    // logged in.
    const std::string userId = initial && !initial->empty() ? *initial : lastLoggedInUserId();
    // A player past the set-up screens is located at each start, as after them.
    if (doneWithGetTheMost()) startLocationManagerIfAllowed();

    OFAddOns::initializeAddOns(core::Value(settings));

    const std::string serverUrl = kernel.getSettingOr("server-url");
    if (!hasServer()) {
        // Without a server nothing is sent; the game plays offline.
        core::log("Using ZaruZudiv version %d (%s). No server configured: the online client stays offline.",
                  kVersionNumber, kReleaseVersionString);
    } else {
        // False means that no new account is forced.
        doBootstrap(false, userId);
        core::log("Using ZaruZudiv version %d (%s). %s", kVersionNumber, kReleaseVersionString,
                  serverUrl.c_str());
    }
    // Last: a change of the server's reachability bootstraps again.
    self.m_reachabilityObserver = OFPointer<OFReachabilityObserver>(
        new OFReachabilityObserver(OFDelegate(&self, CORE_SELECTOR(ZaruZudiv, onReachabilityChanged))));
}

// Runs once from initialize(), after the display name is set. Each setting that is absent takes
// the default given beside it, so an empty dictionary is valid input.
void ZaruZudiv::readSettings(const core::Value::Dictionary& settings) {
    m_startupSettings = settings;
    // The blob container's class-wide switches; the cloud-storage service
    // reads its own when it starts (startupSettings()).
    OFCompressableData::setDisableCompression(
        ZaruZudivSettings::flag(settings, ZaruZudivSettings::kDisableCloudStorageCompression)
            .value_or(false));
    OFCompressableData::setVerbose(
        ZaruZudivSettings::flag(settings, ZaruZudivSettings::kOutputCloudStorageCompressionRatio)
            .value_or(false));
    // Needs both a system version whose first component is above 2 and the setting: with "3.1.3"
    // the setting decides, while "2.2" gives false whatever it says.
    m_pushNotificationsEnabled = is3PointOhSystemVersion() &&
                                 ZaruZudivSettings::flag(settings, "EnablePushNotifications").value_or(false);
    m_notificationPosition = static_cast<int>(
        ZaruZudivSettings::integer(settings, "ZaruZudivSettingNotificationPosition").value_or(0));
    m_disableUGC =
        ZaruZudivSettings::flag(settings, "ZaruZudivSettingDisableUserGeneratedContent").value_or(false);
    // The field starts as false, so error screens are refused until this point; no setting changes
    // it.
    m_allowErrorScreens = true;
    m_dashboardOrientation =
        static_cast<int>(ZaruZudivSettings::integer(settings, "DashboardOrientation").value_or(1));
    m_shortDisplayName = ZaruZudivSettings::text(settings, "ShortDisplayName").value_or(m_displayName);
}

// Takes the client down roughly in the reverse of its start. The steps ahead of the instance check
// run even when there is no instance, so the exception comes after them.
void ZaruZudiv::shutdown() {
    if (ZaruZudiv* self = gInstance.get()) {
        self->m_productKey.clear();
        // Pending requests are cancelled while the services and delegates that may be waiting on
        // them still exist.
        if (self->m_provider) self->m_provider->destroyAllPendingRequests();
    }
    // Comes while the instance is still there, and ahead of the final synchronize(), so the
    // session's time is written to disk with the rest.
    sessionClosed();
    OFAddOns::shutdownAddOns();
    OFClientServices::shutdownAll();
    OFImageCache::shutdownCache();
    if (!gInstance)
        throw core::Exception(
            "InternalInconsistency",
            "Attempting to shutdown ZaruZudiv when it has not been initialized. This is not "
            "allowed.");
    // Stopped before its reference is dropped, so that polling ends even if another holder keeps
    // the poller alive.
    if (gInstance->m_poller) gInstance->m_poller->stopPolling();
    gInstance->m_poller = nullptr;
    // If this was the last reference, the OFLocation destructor stops the search and cancels its
    // timers.
    gInstance->m_location = nullptr;
    // Released before OFReachability is shut down, as the observer watches it and calls back into
    // this instance.
    gInstance->m_reachabilityObserver = OFPointer<OFReachabilityObserver>();
    // The database handle is a field of the instance, so this has to come before gInstance is
    // cleared.
    teardownOfflineDatabase();
    if (gInstance->m_provider) gInstance->m_provider->shutdown();
    forgetApprovalQuestion();
    gInstance = nullptr;
    // Clears the current context only if it is still this client's; one that has been set in its
    // place stays.
    if (OFClientContext::current() == &context()) OFClientContext::setCurrent(nullptr);
    // These two go in the reverse of their start order, once the provider and the observer are
    // done with them.
    OFReachability::Shutdown();
    OFSettings::Shutdown();
    core::UserDefaults::standard().synchronize();
}

// Defined here because releasing m_location needs the full OFLocation type, which the header only
// declares.
ZaruZudiv::~ZaruZudiv() = default;

ZaruZudiv* ZaruZudiv::sharedInstance() {
    return gInstance.get();
}

std::string ZaruZudiv::applicationDisplayName() {
    return gInstance ? gInstance->m_displayName : std::string();
}

std::string ZaruZudiv::applicationShortDisplayName() {
    return gInstance ? gInstance->m_shortDisplayName : std::string();
}

// Returns a reference, so a static empty set stands in when no client runs and callers need only
// test the member they want. A reference into a running instance ends with that instance, so it
// should not be kept across shutdown().
const OFFrontSeams& ZaruZudiv::seams() {
    static const OFFrontSeams none;
    return gInstance ? gInstance->m_seams : none;
}

void ZaruZudiv::logoutSocialSession() {
    if (const std::function<void()>& end = seams().endSocialSession) end();
}

std::shared_ptr<OFSecretStore> ZaruZudiv::secretStore() {
    const std::shared_ptr<OFSecretStore>& store = seams().secretStore;
    return store ? store : OFSecretStore::platformStore();
}

// An empty stored id counts as none. A new one is written to disk before it is returned, so the id
// a server first sees is also the one later runs send.
std::string ZaruZudiv::deviceIdentifier() {
    core::UserDefaults& d = core::UserDefaults::standard();
    if (auto id = d.stringForKey(ZaruZudivKeys::kDeviceIdentifier); id && !id->empty()) return *id;
    const std::string id = OAuth::newUuid();
    d.setString(ZaruZudivKeys::kDeviceIdentifier, id);
    d.synchronize();
    return id;
}

void ZaruZudiv::showBanner(const std::string& text, OFNotificationStatus status, int type,
                           const std::string& imageName) {
    // The temporary notice lives until the end of this statement, which covers the whole call; a
    // presenter that needs it for longer must copy it.
    showNotice(*OFNotificationData::dataWithText(text, 2), type, status, imageName);
}

// Without a presenter only the text reaches the log; type, status and image name are dropped.
void ZaruZudiv::showNotice(const OFNotificationData& notice, int type, OFNotificationStatus status,
                           const std::string& imageName) {
    if (OFBannerPresenter* banners = seams().banners)
        banners->showBackgroundNotice(notice, type, status, imageName);
    else
        core::log("Online client: %s", notice.notificationText().c_str());
}

OFClientContext& ZaruZudiv::context() {
    return OFFrontContext::shared();
}

// --- the request pipeline's front -------------------------------------------------------------

bool ZaruZudiv::isGameServerReachable() {
    // Null before OFReachability::Initialize() and after its Shutdown(); the server then counts as
    // unreachable.
    const OFReachability* r = OFReachability::Instance();
    return r && r->isGameServerReachable();
}

void ZaruZudiv::launchLoginFlowForRequest(OFActionRequest& request) {
    launchLoginFlowAndShowDashboard(isDashboardHubOpen(), &request);
}

void ZaruZudiv::launchLoginFlowToDashboard() {
    launchLoginFlowAndShowDashboard(true, nullptr);
}

void ZaruZudiv::launchLoginFlowThenDismiss() {
    launchLoginFlowAndShowDashboard(false, nullptr);
}

// Picks one way to tell the player, in order: the error screen if a full screen is up, else the
// banner, else a quiet abort. launchLoginFlowToDashboard() passes true, so it ends in one of the
// first two; launchLoginFlowThenDismiss() passes false and no request, so without a full screen
// only the prompt preference decides between banner and abort.
void ZaruZudiv::launchLoginFlowAndShowDashboard(bool showDashboard, OFActionRequest* request) {
    static const char* const kCannotLogIn = "Unable to login to ZaruZudiv. Restart to try again.";
    ZaruZudiv* self = sharedInstance();
    if (self && self->isShowingFullScreen())
        self->displayErrorMessage(kCannotLogIn);
    else if (showDashboard || shouldAutomaticallyPromptLogin() || (request && request->failedNotAuthorized()))
        showBanner(kCannotLogIn, OFNotificationStatus::Failure, 3);
    else
        loginWasAborted(false);
    // Comes after the choice above, which still reads the request's refusal state, and applies to
    // each of the three outcomes.
    if (request) request->abandonInLightOfASeriousError();
}

void ZaruZudiv::launchGetExtendedCredentialsFlowForRequest(OFActionRequest& request,
                                                           const std::string& replyBody,
                                                           core::Object* noticeUserData) {
    // The credential screens belong to the dashboard; without them the
    // request ends here.
    OFScreensPresenter* screens = seams().screens;
    // An answer of true hands the request over to the screens, which then resend or drop it;
    // abandoning it here as well would end it under them.
    if (!screens || !screens->launchExtendedCredentialsFlow(request, replyBody, noticeUserData))
        request.abandonInLightOfASeriousError();
}

void ZaruZudiv::launchDashboardWithIMToUser(OFUser* user, const std::string& initialText) {
    if (OFScreensPresenter* screens = seams().screens)
        screens->launchConversationWithUser(user, initialText);
    else
        core::log("Online client: no dashboard to open a conversation in");
}

bool ZaruZudiv::isShowingFullScreen() {
    // False without a presenter, which sends the login flow to its banner or abort branch.
    return seams().screens && seams().screens->isShowingFullScreen();
}

bool ZaruZudiv::isDashboardHubOpen() {
    return seams().screens && seams().screens->isDashboardHubOpen();
}

// The reply body goes to the presenter only; the log line leaves it out.
void ZaruZudiv::displayUpgradeRequiredErrorMessage(const std::string& replyBody) {
    if (OFScreensPresenter* screens = seams().screens)
        screens->displayUpgradeRequiredErrorMessage(replyBody);
    else
        core::log("Online client: the server asks for a newer client");
}

void ZaruZudiv::displayServerMaintenanceNotice(const std::string& replyBody) {
    if (OFScreensPresenter* screens = seams().screens)
        screens->displayServerMaintenanceNotice(replyBody);
    else
        core::log("Online client: the server is down for maintenance");
}

void ZaruZudiv::displayErrorMessage(const std::string& message) {
    if (OFScreensPresenter* screens = seams().screens)
        screens->displayErrorMessage(message, false);
    else
        core::log("Online client: %s", message.c_str());
}

// Differs from displayErrorMessage() only in the flag that asks for the offline button; the logged
// form is the same for both.
void ZaruZudiv::displayErrorMessageAndOfflineButton(const std::string& message) {
    if (OFScreensPresenter* screens = seams().screens)
        screens->displayErrorMessage(message, true);
    else
        core::log("Online client: %s", message.c_str());
}

void ZaruZudiv::showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                              const OFNotificationData* notice) {
    // The presenter starts the loader itself, so the return keeps it from being started a second
    // time below.
    if (OFScreensPresenter* screens = seams().screens) {
        screens->showBackgroundNoticeForLoader(loader, notice);
        return;
    }
    if (notice) showBanner(notice->notificationText(), OFNotificationStatus::Success, 0);
    // Runs with or without a notice: otherwise the request would never be sent when there is no
    // presenter.
    loader.loadSynchronously(false);
}

void ZaruZudiv::showServerNotification(OFServerNotification& notification) {
    if (OFScreensPresenter* screens = seams().screens) {
        screens->showServerNotification(notification);
        return;
    }
    // A notification with empty text shows nothing rather than an empty banner.
    if (!notification.text.empty()) showBanner(notification.text, OFNotificationStatus::Success, 0);
}

// Only one place holds the notice: the presenter if there is one, else the pair of globals, where
// a newer notice replaces an older one.
void ZaruZudiv::setDefaultNotice(const OFNotificationData& notice, OFNotificationStatus status) {
    if (OFScreensPresenter* screens = seams().screens) return screens->setDefaultNotice(notice, status);
    // Copied because the caller's object need not outlive this call, while the notice waits for a
    // later showDefaultNotice().
    gDefaultNotice = notice.copy();
    gDefaultNoticeStatus = status;
}

void ZaruZudiv::showDefaultNotice() {
    if (OFScreensPresenter* screens = seams().screens) return screens->showDefaultNotice();
    // The slot is emptied before the notice is shown, so it appears once: a second call finds null
    // and does nothing, and a notice set while this one is being shown is not wiped.
    const core::Ref<OFNotificationData> notice = std::move(gDefaultNotice);
    gDefaultNotice = nullptr;
    if (notice) showNotice(*notice, notice->notificationType(), gDefaultNoticeStatus, notice->imageName());
}

void ZaruZudiv::notifyAddOnsUserLoggedOut() {
    OFAddOns::notifyAddOnsUserLoggedOut();
}
