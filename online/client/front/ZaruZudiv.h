#pragma once
// Sections: initialisation and shutdown · session · approval · user options ·
// statistics · application events, polling and the offline database ·
// OFClientFront
//
// The online client's front object. The game calls initialize() once at
// start-up and shutdown() at the end; everything else is a class operation
// that reaches the single instance, and most of them do nothing (or answer
// a fixed default) while there is none.
//
// initialize(): the services of the registry (OFClientServices) in their
// start order, the settings dictionary, the user options' and statistics'
// defaults, the kernel settings and reachability, the provider (this object
// is its OFClientFront), and the first bootstrap for the last logged-in user.
// Without a "server-url" setting it logs one line and sends nothing.
// shutdown(): pending requests cancelled, the session's time counted, the
// add-ons and the registry's services shut down in their shutdown order,
// the user defaults written.
//
// Session (ZaruZudivSession.cpp): the bootstrap runs only after the player
// approved the online features (ZaruZudivApproval.cpp); one at a time (a
// request while one runs is dropped with its delegates); success stores the
// answer in the user options and the token in the provider, then the login
// banner and the game's userLoggedIn; failure shows the offline banner (and,
// for a certificate error, the date-and-time advice 3 s later).
//
// User options and statistics (ZaruZudivUserOptions.cpp,
// ZaruZudivUserStats.cpp) live in core::UserDefaults::standard() under the
// keys of ZaruZudivKeys.h. Client notifications: ZaruZudivNotifications.h.
//
// The program's collaborators sit behind small interfaces handed to
// initialize() in one OFFrontSeams (the banners, the dashboard's screens,
// the approval question, the token store); the running client
// (online/app/OFRunningClient.h) fills them. The front keeps them while it
// runs; without an instance nothing reaches them.
//
// Failures: initialising twice, or shutting down without an instance, throws
// core::Exception("InternalInconsistency") with the message of the
// assertion. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFDelegatesContainer.h"
#include "online/client/net/OFPoller.h"
#include "online/client/net/OFProvider.h"
#include "online/client/net/OFReachabilityObserver.h"
#include "online/client/resource/OFUser.h"
#include "online/client/session/OFBootstrapService.h"
#include "platform/core/Location.h"
#include "platform/core/Value.h"

class OFGameProfilePageInfo;
class OFLocation;

enum class OFNotificationStatus { Success, Failure };

// Shows a status banner (the banner work implements it): the notice (its
// text and category), the banner's type (3: the login cannot proceed; 4: the
// login's and the session's notices), its status and the icon's image name
// ("" for none).
class OFBannerPresenter {
public:
    virtual void showBackgroundNotice(const OFNotificationData& notice, int type, OFNotificationStatus status,
                                      const std::string& imageName) = 0;

protected:
    virtual ~OFBannerPresenter() = default;
};

// The dashboard's screens and the banners bound to requests and replies
// (the dashboard work implements it). Without one, error screens are only
// logged, a request's banner is the plain one and a reply's server
// notification shows its text.
class OFScreensPresenter {
public:
    virtual bool isShowingFullScreen() = 0;
    virtual bool isDashboardHubOpen() = 0;
    virtual void displayErrorMessage(const std::string& message, bool offlineButton) = 0;
    virtual void displayUpgradeRequiredErrorMessage(const std::string& replyBody) = 0;
    virtual void displayServerMaintenanceNotice(const std::string& replyBody) = 0;
    // Starts the loader (with its banner when one may show).
    virtual void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                               const OFNotificationData* notice) = 0;
    virtual void showServerNotification(OFServerNotification& notification) = 0;
    // The settings dictionary of the client's start (the screens read their
    // switches there: the controller loader's overrides); handed over again
    // when the presenter is installed after the start.
    virtual void applyStartupSettings(const core::Value::Dictionary& settings) = 0;
    // Keeps the notice that showDefaultNotice() shows (replacing any).
    virtual void setDefaultNotice(const OFNotificationData& notice, OFNotificationStatus status) = 0;
    virtual void showDefaultNotice() = 0;
    // A request refused for missing extended credentials (430): shows the
    // screens the reply names and answers true; the screens then send the
    // request once more or drop it. False (the default): nothing is shown
    // and the request is dropped.
    virtual bool launchExtendedCredentialsFlow(OFActionRequest& /*request*/, const std::string& /*replyBody*/,
                                               core::Object* /*noticeUserData*/) {
        return false;
    }
    // The dashboard opened on its "MyRuzez" tab with a conversation page
    // pushed: no conversation yet (the page starts one with `user`) and
    // `initialText` for its message field. Nothing by default.
    virtual void launchConversationWithUser(OFUser* /*user*/, const std::string& /*initialText*/) {}
    // The dashboard's online and offline modes: the front switches to the
    // online one after each successful bootstrap and to the offline one at
    // logout. Nothing by default.
    virtual void switchToOnlineDashboard() {}
    virtual void switchToOfflineDashboard() {}

protected:
    virtual ~OFScreensPresenter() = default;
};

// Shows the challenge a remote notification names (the challenge service
// answers it in the program): opened in the dashboard when the game was
// launched by the notification, as a banner while it runs.
class OFRemoteChallengeHandler {
public:
    virtual void showChallengeDetail(const std::string& challengeToUserId) = 0;
    virtual void showChallengeNotice(const std::string& challengeToUserId) = 0;

protected:
    virtual ~OFRemoteChallengeHandler() = default;
};

// Asks the approval question; the answer comes back through
// ZaruZudiv::userDidApproveRuzez. After a "YES" the presenter may confirm
// the player's account itself (the first bootstrap and the account
// screens): presentAccountConfirmation answers true when it does, and then
// invokes `complete` once, when that flow ends; false (the default) leaves
// the first bootstrap to the front.
class OFApprovalPresenter {
public:
    virtual void presentApprovalQuestion() = 0;
    virtual bool presentAccountConfirmation(const OFDelegate& /*complete*/) { return false; }
    // After a successful bootstrap, while the player is not done with the
    // first-run linking screen and has not seen it this run: shows it in a
    // new first-run frame and answers true; false (the default) when nothing
    // shows. While it shows the game's logged-in call waits (see
    // ZaruZudiv::accountFlowDismissed).
    virtual bool presentLinkSocialNetworks() { return false; }

protected:
    virtual ~OFApprovalPresenter() = default;
};

// What the program hands the front at initialize(): each may be null
// (banners are logged, error screens only logged, the approval question not
// asked, the tokens kept in the platform's secret store, no social-network
// session to end). The presenters are not owned and outlive the front's run;
// the secret store is shared.
struct OFFrontSeams {
    OFBannerPresenter* banners = nullptr;
    OFScreensPresenter* screens = nullptr;
    OFApprovalPresenter* approval = nullptr;
    std::shared_ptr<OFSecretStore> secretStore;
    // Called at every logout: ends the social network's saved session (its
    // user id, expiry, key and secret, the network's login cookies), so the
    // next player of the device starts without it.
    std::function<void()> endSocialSession = {};
};

class ZaruZudiv final : public core::Object, public OFCallbackable, public OFClientFront {
public:
    static constexpr int kVersionNumber = 12102010;
    static constexpr const char* kReleaseVersionString = "2.8";

    // --- initialisation and shutdown (ZaruZudiv.cpp) ---
    static void initialize(const std::string& productKey, const std::string& productSecret,
                           const std::string& displayName, const core::Value::Dictionary& settings = {},
                           const OFDelegatesContainer* delegates = nullptr, OFFrontSeams seams = {});
    static void shutdown();
    static ZaruZudiv* sharedInstance();
    static std::string applicationDisplayName();
    static std::string applicationShortDisplayName();
    // The client context the services and records ask (OFFrontContext); it
    // is the program's current context while the client runs.
    static OFClientContext& context();
    // A banner through the banner presenter (logged without one).
    static void showNotice(const OFNotificationData& notice, int type, OFNotificationStatus status,
                           const std::string& imageName = {});
    // The notice the next successful service reply shows (through the
    // screens presenter; without one the front keeps it and shows it through
    // the banner presenter).
    static void setDefaultNotice(const OFNotificationData& notice, OFNotificationStatus status);

    const std::string& productKey() const { return m_productKey; }
    const std::string& sessionId() const { return m_sessionId; }
    OFProvider* provider() const { return m_provider.get(); }
    OFBootstrapService* bootstrapService() const { return m_bootstrapService.get(); }
    bool pushNotificationsEnabled() const { return m_pushNotificationsEnabled; }
    int notificationPosition() const { return m_notificationPosition; }
    bool isUserGeneratedContentDisabled() const { return m_disableUGC; }
    int dashboardOrientation() const { return m_dashboardOrientation; }
    // Stores the value only; the dashboard turns itself
    // (OFDashboard::setDashboardOrientation).
    void setDashboardOrientation(int orientation) { m_dashboardOrientation = orientation; }
    // The installation's random id sent as "udid" (made once, kept in the
    // user defaults; never derived from the hardware).
    static std::string deviceIdentifier();
    // Where secrets are kept: the program's store, else the platform's.
    static std::shared_ptr<OFSecretStore> secretStore();

    // --- session (ZaruZudivSession.cpp) ---
    static void doBootstrap(bool forceCreateAccount, const std::optional<std::string>& userId,
                            const OFDelegate& success = {}, const OFDelegate& failure = {});
    static void loginWithUserId(const std::string& userId, const OFDelegate& success = {},
                                const OFDelegate& failure = {});
    static bool isOnline();
    static bool isSuccessfullyBootstrapped();
    static bool hasBootstrapCompleted();
    static bool isBootstrapInProgress();
    // True when the kernel settings name a server ("server-url").
    static bool hasServer();
    static void logoutUser();
    // The player chose to go on offline (the error screen's Offline Mode,
    // offered when the server could not be reached): the session counts as
    // not bootstrapped, so the pages and services read the device's own
    // records as after a launch without the server (the caller then puts
    // the dashboard in its offline mode). The next activation or return to
    // the foreground bootstraps again, as after such a launch.
    static void continueOffline();
    static void invalidateBootstrap();
    // A failed login: banners and the statistics (certificate error: the
    // date-and-time advice follows 3 s later).
    static void loginWasAborted(bool secureConnectionError);
    static void loginShowNotifications();
    // The login flow: while the dashboard shows full screen, the error screen
    // "Unable to login to ZaruZudiv. Restart to try again."; otherwise the
    // same text as a failure banner (type 3) when the dashboard was asked
    // for, the player expects a prompt or the request was refused as not
    // authorised, else an aborted login. The request, when given, is
    // abandoned. For a request: asked for the dashboard while the hub is
    // open; ToDashboard asks for it, ThenDismiss does not.
    static void launchLoginFlowAndShowDashboard(bool showDashboard, OFActionRequest* request);
    static void launchLoginFlowToDashboard();
    static void launchLoginFlowThenDismiss();
    // The dashboard on its "MyRuzez" tab with a new conversation with
    // `user` pushed, `initialText` in its message field (the screens
    // presenter's; logged without one).
    static void launchDashboardWithIMToUser(OFUser* user, const std::string& initialText);
    // `waiter` hears how the next bootstrap ends (true: it succeeded); with
    // no instance it hears false at once.
    static void whenBootstrapped(std::function<void(bool succeeded)> waiter);
    // A first-run account screen (the linking screen after a bootstrap) is
    // up: the game's logged-in call waits for it. Nothing without a front.
    static bool isConfirmAccountFlowActive();
    // The dashboard's root (or its modal) was dismissed: an account screen
    // that was up has ended, and a logged-in call that waited for it is made
    // now (once). Nothing while no account screen was up.
    static void accountFlowDismissed();

    // --- approval (ZaruZudivApproval.cpp) ---
    static bool hasUserApprovedRuzez();
    static bool hasUserSetRuzezAccess();
    static void setUserApprovedRuzez();
    static void setUserDeniedRuzez();
    static void resetHasUserSetRuzezAccess();
    static void userDidApproveRuzez(bool approved, const OFDelegate& accountSetupComplete = {});
    static void presentUserRuzezApprovalModal(const OFDelegate& approved, const OFDelegate& denied);

    // --- user options (ZaruZudivUserOptions.cpp) ---
    static void intiailizeUserOptions();
    static void intiailizeSettings();
    static int64_t getPollingFrequencyDefault();
    static int64_t getPollingFrequencyInChat();
    static void storePollingFrequencyDefault(int64_t seconds);
    static void storePollingFrequencyInChat(int64_t seconds);
    static bool shouldAutomaticallyPromptLogin();
    static void setDontAutomaticallyPromptLogin();
    static bool loggedInUserHasChatEnabled();
    static void setLoggedInUserHasChatEnabled(bool enabled);
    static core::Ref<OFUser> localUser();  // null with no instance
    static void setLocalUser(OFUser& user);
    static core::Ref<OFGameProfilePageInfo> localGameProfileInfo();
    static void setLocalGameProfileInfo(OFGameProfilePageInfo& info);
    static std::string lastLoggedInUserId();
    static std::string lastLoggedInUserName();
    static void loggedInUserChangedNameTo(const std::string& name);
    static bool shouldWarnOnIncompleteDelegates() { return false; }
    // The number-bool flags, by their key (ZaruZudivKeys.h).
    static bool userFlag(const char* key);
    static void setUserFlag(const char* key, bool value);
    static std::optional<std::string> userText(const char* key);
    static void setUserText(const char* key, const std::optional<std::string>& value);
    static std::optional<std::string> clientApplicationId();
    // The running game's suggestions forum topic, as the last bootstrap named it.
    static std::optional<std::string> suggestionsForumId();
    static int64_t unviewedChallengesCount();
    static void setUnviewedChallengesCount(int64_t count);
    static int64_t pendingFriendsCount();
    static void setPendingFriendsCount(int64_t count);
    static int64_t unreadIMCount();
    static int64_t unreadPostCount();
    static int64_t unreadInviteCount();
    static int64_t unreadInboxTotal();
    static void setUnreadIMCount(int64_t count);
    static void setUnreadPostCount(int64_t count);
    static void setUnreadInviteCount(int64_t count);
    static void setUnreadIMCount(int64_t ims, int64_t posts, int64_t invites);
    static int64_t userDistanceUnit();
    static void setUserDistanceUnit(int64_t unit);  // written to disk at once
    static bool doneWithGetTheMost();
    static void setDoneWithGetTheMost(bool done);
    // Whether the first-run linking screen has shown in this run (false
    // without a front); logging out clears it.
    static bool hasSessionSeenLinkSocialNetworksScreen();
    static void setSessionSeenLinkSocialNetworksScreen(bool seen);
    static bool isClientDisabled();
    static void setDisabled(bool disabled);
    // Seconds since 1970; the first read for a user stores the distant past.
    static double lastAnnouncementDateForLocalUser();
    static void setLastAnnouncementDateForLocalUser(double secondsSince1970);

    // --- statistics (ZaruZudivUserStats.cpp) ---
    static void intiailizeUserStats();
    static void dashboardLaunched();
    static void dashboardClosed();
    static void sessionClosed();
    static int64_t totalDashboardDuration();
    static int64_t numberOfDashboardLaunches();
    static int64_t totalGameSessionsDuration();
    static int64_t numberOfGameSessions();
    static int64_t numberOfOnlineGameSessions();
    static void incrementNumberOfGameSessions();
    static void incrementNumberOfOnlineGameSessions();
    static void getUserStatsParams(OFHttpNestedQueryStringWriter& writer);

    // --- application events, polling and the offline database (ZaruZudivServices.cpp) ---
    // Resign active keeps the poller's period and stops it; become active
    // restores that period and, when the last bootstrap failed and the
    // server is reachable, bootstraps again. Background/foreground
    // disconnect and reconnect presence (through the hooks) and stop and
    // restart the location search.
    static void applicationWillResignActive();
    static void applicationDidBecomeActive();
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();
    // Regained reachability starts a bootstrap (one: a running one makes it
    // a no-op).
    static void gameServerReachabilityChanged(bool reachable);
    static OFPoller* poller();  // null with no instance
    static void forceImmediatePoll();
    static void stopPolling();
    static void setPollingToDefaultFrequency();
    static void setPollingFrequency(double seconds);
    static void clearPollingCacheForClassType(const OFResourceClass* recordClass);
    // True for the top positions 0 and 2 (NO with no instance).
    static bool invertNotifications();
    static bool allowUserGeneratedContent();
    // "resource_id" of a remote notification whose "notification_type" is
    // "challenge"; nothing otherwise.
    static std::optional<std::string> getChallengeIdIfExist(const core::Value* notification);
    // The remote notification of the launch options (under
    // "UIApplicationLaunchOptionsRemoteNotificationKey"): a challenge opens
    // through the challenge handler (true); any other goes to the add-ons,
    // told it came with the launch; none: false.
    static bool respondToApplicationLaunchOptions(const core::Value* launchOptions);
    // While running: a challenge counts one more unviewed challenge and shows
    // its banner through the handler (true); any other goes to the add-ons;
    // none: false.
    static bool applicationDidReceiveRemoteNotification(const core::Value* notification);
    // Null: challenges named by notifications are logged and dropped.
    static void setRemoteChallengeHandler(OFRemoteChallengeHandler* handler);
    // The offline store "ruzez_offline" in the documents folder, opened with
    // the store's rules (OFOpenStoreDatabase); a file that cannot be opened
    // leaves a null handle (logged).
    static void setupOfflineDatabase();
    static void teardownOfflineDatabase();
    static struct sqlite3* getOfflineDatabaseHandle();
    static std::string offlineDatabasePath();
    // A new location search, unless location use is off (userDistanceUnit
    // 1), the player has not approved the online features, or there is no
    // instance.
    static void startLocationManagerIfAllowed();
    // Replaces the held search (null drops it).
    static void setUserLocation(OFLocation* location);
    static OFLocation* userLocationSource();
    static std::optional<geo::Location> getUserLocation();
    // Takes one of the offline retries of a location report this run of the
    // client allows (OFLocation::kMaxRetries, whatever the search: a new
    // search does not start the count again, a new client does); false when
    // none is left.
    bool takeLocationReportRetry();
    // True the first time `notice` is asked about in this run of the client
    // (OFClientContext::firstShowingOf).
    bool firstShowingOf(std::string_view notice);
    // The game's call-back objects (null with no instance).
    static const OFDelegatesContainer* delegates();

    // --- OFClientFront ---
    bool hasUserApprovedOnlineFeatures() override { return hasUserApprovedRuzez(); }
    bool isDisabled() override { return isClientDisabled(); }
    bool isGameServerReachable() override;
    void launchLoginFlowForRequest(OFActionRequest& request) override;
    void launchGetExtendedCredentialsFlowForRequest(OFActionRequest& request, const std::string& replyBody,
                                                    core::Object* noticeUserData) override;
    bool isShowingFullScreen() override;
    bool isDashboardHubOpen() override;
    bool areErrorScreensAllowed() override { return m_allowErrorScreens; }
    const core::Value::Dictionary& startupSettings() override { return m_startupSettings; }
    void displayUpgradeRequiredErrorMessage(const std::string& replyBody) override;
    void displayServerMaintenanceNotice(const std::string& replyBody) override;
    void displayErrorMessage(const std::string& message) override;
    void displayErrorMessageAndOfflineButton(const std::string& message) override;
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                       const OFNotificationData* notice) override;
    void showDefaultNotice() override;
    void showServerNotification(OFServerNotification& notification) override;
    void disconnectPresence() override {}
    void logoutSocialSession() override;
    void notifyAddOnsUserLoggedOut() override;

    bool canReceiveCallbacksNow() override { return true; }

private:
    ZaruZudiv() = default;
    ~ZaruZudiv() override;

    void readSettings(const core::Value::Dictionary& settings);
    void startBootstrap(bool force, const std::optional<std::string>& userId, const OFDelegate& success,
                        const OFDelegate& failure);
    void succeededBootstrapping(core::Object* result, core::Object*);
    void failedBootstrapping(core::Object* result, core::Object*);
    void invokeAndClearBootstrapDelegates(bool succeeded);
    void invokeLoggedInDelegate();
    void loginGameCenterCheck();
    void showSSLNotification(core::Object*, core::Object*);
    void applyBootstrap(OFBootstrap& bootstrap, OFResource* offlineRecord);
    // The seams of the running instance (all null without one).
    static const OFFrontSeams& seams();
    // Drops the question on screen, unanswered (shutdown).
    static void forgetApprovalQuestion();
    static void showBanner(const std::string& text, OFNotificationStatus status, int type,
                           const std::string& imageName = {});

    void onReachabilityChanged(core::Object* status, core::Object*);

    core::Ref<OFPoller> m_poller;
    core::Ref<OFLocation> m_location;
    int m_locationReportRetries = 0;                    // taken so far in this run
    std::set<std::string, std::less<>> m_noticesShown;  // in this run
    bool m_appNeedsGetLocationOnForeground = false;
    OFPointer<OFReachabilityObserver> m_reachabilityObserver;
    double m_pollingFrequencyBeforeResigningActive = 0;
    struct sqlite3* m_offlineDatabaseHandle = nullptr;
    OFDelegatesContainer m_delegates;
    std::string m_displayName;
    std::string m_shortDisplayName;
    core::Value::Dictionary m_startupSettings;
    OFFrontSeams m_seams;
    std::string m_productKey;
    std::string m_sessionId;
    core::Ref<OFProvider> m_provider;
    core::Ref<OFBootstrapService> m_bootstrapService;
    core::Ref<OFUser> m_cachedLocalUser;
    std::vector<OFDelegate> m_bootstrapSuccessDelegates;
    std::vector<OFDelegate> m_bootstrapFailureDelegates;
    std::vector<std::function<void(bool)>> m_bootstrapWaiters;
    int m_notificationPosition = 0;
    int m_dashboardOrientation = 1;
    bool m_pushNotificationsEnabled = false;
    bool m_disableUGC = false;
    bool m_allowErrorScreens = false;
    bool m_forceCreateAccountOnBootstrap = false;
    bool m_successfullyBootstrapped = false;
    bool m_isBootstrapInProgress = false;
    bool m_gameSessionCounted = false;
    bool m_sessionSeenLinkSocialNetworksScreen = false;
    bool m_onlineSessionCounted = false;
    bool m_confirmAccountFlowActive = false;  // an account screen is up
    bool m_hasDeferredLoginDelegate = false;  // the logged-in call waits for it
};
