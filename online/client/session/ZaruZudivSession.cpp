// The session: when a bootstrap may start, how waiting callers are told,
// what follows success and failure (the answer stored, the banners, the
// game's logged-in call), log-out and invalidation.
#include <array>
#include <utility>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/session/OFSessionParticipant.h"
#include "online/kernel/net/OFReachability.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "online/kernel/settings/OFAddOns.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"

using namespace ZaruZudivKeys;

namespace {

// Lives outside the front object, so it can be read without an instance. Success sets it and only
// invalidateBootstrap clears it; a failed attempt or continueOffline leaves it as it was.
bool gBootstrapCompleted = false;

// The platform's certificate failures: handshake, not yet valid or expired,
// not trusted.
bool isSecureConnectionError(core::Object* result) {
    auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(result);
    // A null result, which the service sends when an answer holds no bootstrap record, ends here
    // and is not taken for a certificate failure.
    if (!loader || !loader->error()) return false;
    const int code = loader->error()->code;
    return code == -1200 || code == -1201 || code == -1202;
}

std::string plural(int64_t count) {
    // A count of 1 gives "new challenge", 2 gives "new challenges".
    return count >= 2 ? "s" : "";
}

}  // namespace

// --- starting ----------------------------------------------------------------------------------

void ZaruZudiv::doBootstrap(bool forceCreateAccount, const std::optional<std::string>& userId,
                            const OFDelegate& success, const OFDelegate& failure) {
    ZaruZudiv* self = sharedInstance();
    if (self && self->m_isBootstrapInProgress) return;  // dropped with its delegates
    // Approved with a server starts the request. Approved without a server, or set but not
    // approved, only runs the login check. When nothing was set yet, the approval question is
    // raised. Only startBootstrap keeps the two delegates, so on the other paths neither of them
    // is called from here.
    if (hasUserApprovedRuzez()) {
        if (!self) return;
        if (hasServer())
            self->startBootstrap(forceCreateAccount, userId, success, failure);
        else
            self->loginGameCenterCheck();  // no server configured: an offline session
    } else if (hasUserSetRuzezAccess()) {
        if (self) self->loginGameCenterCheck();
    } else {
        presentUserRuzezApprovalModal({}, {});
    }
}

void ZaruZudiv::loginWithUserId(const std::string& userId, const OFDelegate& success,
                                const OFDelegate& failure) {
    doBootstrap(false, userId, success, failure);
}

void ZaruZudiv::startBootstrap(bool force, const std::optional<std::string>& userId,
                               const OFDelegate& success, const OFDelegate& failure) {
    // The delegates and the flag are in place before the request goes out, so even an immediate
    // answer would find them. The flag then turns away further bootstraps until one of the two
    // handlers clears it as it finishes.
    m_bootstrapSuccessDelegates.push_back(success);
    m_bootstrapFailureDelegates.push_back(failure);
    m_isBootstrapInProgress = true;
    m_forceCreateAccountOnBootstrap = force;
    m_bootstrapService->doBootstrap(deviceIdentifier(), force, userId,
                                    OFDelegate(this, CORE_SELECTOR(ZaruZudiv, succeededBootstrapping)),
                                    OFDelegate(this, CORE_SELECTOR(ZaruZudiv, failedBootstrapping)));
}

bool ZaruZudiv::hasServer() {
    const OFSettings* settings = OFSettings::Instance();
    // Missing settings and an empty "server-url" both mean there is no server.
    return settings && !settings->getSettingOr("server-url").empty();
}

// --- the answer ---------------------------------------------------------------------------------

void ZaruZudiv::applyBootstrap(OFBootstrap& b, OFResource* offlineRecord) {
    // Stores the whole answer before telling anyone. The add-ons and the participants come last
    // because they may read the token, the user and the flags stored above them.
    storePollingFrequencyDefault(b.count("polling_frequency_default"));
    storePollingFrequencyInChat(b.count("polling_frequency_in_chat"));
    m_provider->setAccessToken(b.textOr("access_token"), b.textOr("access_token_secret"));
    // Each pair is the key in the local store, then the answer's field that fills it.
    const std::pair<const char*, const char*> flags[] = {
        {kLastLoggedInUserHasSetName, "logged_in_user_has_set_name"},
        {kLastLoggedInUserHasChatEnabled, "logged_in_user_has_chat_enabled"},
        {kLastLoggedInUserHadFriendsOnBootup, "logged_in_user_has_friends"},
        {kLastLoggedInUserHttpBasicCredential, "logged_in_user_has_http_basic_credential"},
        {kLastLoggedInUserFbauthCredential, "logged_in_user_has_fbauth_credential"},
        {kLastLoggedInUserTwitterCredential, "logged_in_user_has_twitter_credential"},
    };
    for (const auto& [key, field] : flags) setUserFlag(key, b.flag(field));
    setUserFlag(kLastLoggedInUserNonDeviceCredential, b.loggedInUserHasNonDeviceCredential());
    setUserFlag(kLastLoggedInUserIsNewUser, b.flag("logged_in_user_is_new_user"));
    // An absent field is passed on as nullopt and not as an empty string, which keeps the two
    // cases apart for setUserText.
    setUserText(kClientApplicationId, b.text("client_application_id")
                                          ? std::optional(*b.text("client_application_id"))
                                          : std::nullopt);
    setUserText(kClientApplicationIconUrl, b.text("client_application_icon_url")
                                               ? std::optional(*b.text("client_application_icon_url"))
                                               : std::nullopt);
    setUnviewedChallengesCount(b.count("unviewed_challenges_count"));
    setPendingFriendsCount(b.count("pending_friends_count"));
    // Without a nested record nothing is set, so an answer lacking the profile or the user leaves
    // the earlier one in place.
    if (OFGameProfilePageInfo* profile = b.gameProfilePageInfo()) setLocalGameProfileInfo(*profile);
    if (OFUser* user = b.user()) setLocalUser(*user);
    const std::pair<const char*, const char*> texts[] = {
        {kSuggestionsForumId, "topic_app_suggestions_id"},
        {kInitialDashboardScreen, "initial_dashboard_screen"},
        {kInitialDashboardModalContentURL, "initial_dashboard_modal_content_url"},
    };
    for (const auto& [key, field] : texts)
        setUserText(key, b.text(field) ? std::optional(*b.text(field)) : std::nullopt);
    setUserFlag(kLoggedInUserSharesOnlineStatus, b.flag("initialize_presence_service"));
    setUnreadIMCount(b.count("ims_unread_count"), b.count("subscribed_threads_unread_count"),
                     b.count("invites_unread_count"));
    setUserDistanceUnit(b.flag("logged_in_user_has_share_location_enabled") ? 2
                                                                            : 1);  // also writes the store
    OFAddOns::notifyAddOnsUserLoggedIn();
    for (OFSessionParticipant* p : OFSessionParticipants::all()) p->bootstrapAnswered(b, offlineRecord);
}

void ZaruZudiv::succeededBootstrapping(core::Object*, core::Object*) {
    // The delegates, waiters and the game's callback below can release the front object, and
    // members are still used after them; this reference keeps it alive to the end.
    const core::Ref<ZaruZudiv> keep = core::keepAlive(this);
    // Set before the delegates run, so code called from them already sees a bootstrapped session.
    m_successfullyBootstrapped = true;
    m_forceCreateAccountOnBootstrap = false;
    gBootstrapCompleted = true;
    invokeAndClearBootstrapDelegates(true);
    if (OFScreensPresenter* screens = seams().screens) screens->switchToOnlineDashboard();
    OFApprovalPresenter* firstRun = seams().approval;
    // presentLinkSocialNetworks stands last because it puts up the screen, which must happen only
    // when every other condition holds. Its result decides whether the game's call is put off:
    // with the flag set, invokeLoggedInDelegate just below only notes that a call is due.
    if (firstRun && !isClientDisabled() && !doneWithGetTheMost() && !m_sessionSeenLinkSocialNetworksScreen &&
        !isShowingFullScreen() && firstRun->presentLinkSocialNetworks())
        m_confirmAccountFlowActive = true;  // the game hears of the login once the screen is done
    invokeLoggedInDelegate();
    // Cleared only after all callbacks, so a bootstrap requested from inside one of them is
    // dropped instead of starting within this one.
    m_isBootstrapInProgress = false;
    core::UserDefaults::standard().synchronize();
}

void ZaruZudiv::failedBootstrapping(core::Object* result, core::Object*) {
    const core::Ref<ZaruZudiv> keep = core::keepAlive(this);
    // Runs before invokeLoggedInDelegate, so the offline banner is asked for before the game hears
    // of the login. It also marks the game session as counted, which the later check relies on.
    loginWasAborted(isSecureConnectionError(result));
    m_forceCreateAccountOnBootstrap = false;
    invokeAndClearBootstrapDelegates(false);
    invokeLoggedInDelegate();
    m_isBootstrapInProgress = false;
    core::UserDefaults::standard().synchronize();
}

void ZaruZudiv::invokeAndClearBootstrapDelegates(bool succeeded) {
    // The lists are copied and emptied before anything is called. A callback may then register
    // again without disturbing the loops, and its entry waits for the next bootstrap. Both
    // delegate lists are emptied whatever the outcome, because a success delegate and its failure
    // partner belong to the same finished request.
    const std::vector<OFDelegate> calls =
        succeeded ? m_bootstrapSuccessDelegates : m_bootstrapFailureDelegates;
    m_bootstrapSuccessDelegates.clear();
    m_bootstrapFailureDelegates.clear();
    const std::vector<std::function<void(bool)>> waiters = std::exchange(m_bootstrapWaiters, {});
    for (const OFDelegate& d : calls) d.invoke();
    for (const auto& waiter : waiters) waiter(succeeded);
}

void ZaruZudiv::whenBootstrapped(std::function<void(bool succeeded)> waiter) {
    if (!waiter) return;
    // The waiter is queued whatever the present state and hears of the next bootstrap that ends.
    // Without a front object none can end, so it is told of a failure at once.
    if (ZaruZudiv* self = sharedInstance())
        self->m_bootstrapWaiters.push_back(std::move(waiter));
    else
        waiter(false);
}

bool ZaruZudiv::isConfirmAccountFlowActive() {
    ZaruZudiv* self = sharedInstance();
    return self && self->m_confirmAccountFlowActive;
}

void ZaruZudiv::accountFlowDismissed() {
    ZaruZudiv* self = sharedInstance();
    if (!self || !self->m_confirmAccountFlowActive) return;
    const core::Ref<ZaruZudiv> keep = core::keepAlive(self);
    // Cleared before the deferred call, which would otherwise put itself off again. The exchange
    // makes that call run once; if no login step came while the screen was up, nothing is owed and
    // nothing runs.
    self->m_confirmAccountFlowActive = false;
    if (std::exchange(self->m_hasDeferredLoginDelegate, false)) self->invokeLoggedInDelegate();
}

// While an account screen is up the call waits for accountFlowDismissed.
void ZaruZudiv::invokeLoggedInDelegate() {
    if (m_confirmAccountFlowActive) {
        m_hasDeferredLoginDelegate = true;
        return;
    }
    // The check precedes the game's callback, so banners and participants come first; while an
    // account screen is up, the check waits too. Since isOnline also needs a reachable server, a
    // bootstrapped session that has lost its connection reports offlineUserLoggedIn.
    loginGameCenterCheck();
    if (ZaruZudivDelegate* d = m_delegates.zaruZudivDelegate) {
        if (isOnline())
            d->userLoggedIn(lastLoggedInUserId());
        else
            d->offlineUserLoggedIn(lastLoggedInUserId());
    }
}

// The check every logged-in step ends with. A session is counted once: as
// a game session always, and as an online one only after a successful
// bootstrap (a failed or refused login is not an online session).
void ZaruZudiv::loginGameCenterCheck() {
    if (m_successfullyBootstrapped && !m_onlineSessionCounted) {
        m_onlineSessionCounted = true;
        incrementNumberOfOnlineGameSessions();
    }
    // Shares its flag with loginWasAborted. After a failed login the game session is already
    // counted, so a later successful one adds only the online count.
    if (!m_gameSessionCounted) {
        m_gameSessionCounted = true;
        incrementNumberOfGameSessions();
    }
    if (m_successfullyBootstrapped) loginShowNotifications();
    const std::string userId = lastLoggedInUserId();
    for (OFSessionParticipant* p : OFSessionParticipants::all()) p->loginChecked(userId);
}

// --- banners ------------------------------------------------------------------------------------

void ZaruZudiv::loginWasAborted(bool secureConnectionError) {
    ZaruZudiv* self = sharedInstance();
    if (secureConnectionError && self)
        OFDelegate(self, CORE_SELECTOR(ZaruZudiv, showSSLNotification)).invoke(nullptr, 3.0);
    // Counted here as well as in loginGameCenterCheck; whichever runs first sets the flag and the
    // other then skips.
    if (self && !self->m_gameSessionCounted) {
        self->m_gameSessionCounted = true;
        incrementNumberOfGameSessions();
    }
    const std::string id = lastLoggedInUserId();
    const std::string name = lastLoggedInUserName();
    // The personal text needs a real id and a known name. With the id "0", or with an empty name,
    // the "Not Logged In" banner is shown instead.
    if (!id.empty() && id != "0" && !name.empty())
        showBanner(core::format("Welcome back, %s, you are OFFLINE", name.c_str()),
                   OFNotificationStatus::Failure, 4);
    else
        showBanner("Not Logged In To ZaruZudiv", OFNotificationStatus::Failure, 4);
}

void ZaruZudiv::showSSLNotification(core::Object*, core::Object*) {
    showBanner("Check your date & time settings.", OFNotificationStatus::Failure, 4);
}

void ZaruZudiv::loginShowNotifications() {
    // Nothing over the dashboard's full-screen pages.
    if (ZaruZudiv* self = sharedInstance(); self && self->isShowingFullScreen()) return;
    const std::string name = lastLoggedInUserName();
    const char* const kIcon = "ZaruZudivLogoNotificationIcon.png";
    // The order is the priority, and only the first count above zero gets a banner. With 0
    // challenges, 2 invitations and 5 unread conversations the user reads "You have 2 new
    // invitations." and nothing about the conversations. If all four are zero, the plain welcome
    // follows.
    const std::array<std::pair<int64_t, const char*>, 4> pending{{
        {unviewedChallengesCount(), "new challenge"},
        {unreadInviteCount(), "new invitation"},
        {unreadInboxTotal(), "unread conversation"},
        {pendingFriendsCount(), "pending friend"},
    }};
    for (const auto& [count, what] : pending) {
        if (count <= 0) continue;
        // The cast makes the argument match %lld on platforms where int64_t is a plain long.
        showBanner(core::format("Hi %s! You have %lld %s%s.", name.c_str(), static_cast<long long>(count),
                                what, plural(count).c_str()),
                   OFNotificationStatus::Success, 4, kIcon);
        return;
    }
    showBanner(core::format("Welcome back, %s", name.c_str()), OFNotificationStatus::Success, 4, kIcon);
}

// --- state --------------------------------------------------------------------------------------

bool ZaruZudiv::isOnline() {
    ZaruZudiv* self = sharedInstance();
    // Reachability is asked on each call, so the answer can change during a session without a new
    // bootstrap. isSuccessfullyBootstrapped leaves the network out.
    return self && self->m_successfullyBootstrapped && self->isGameServerReachable();
}

bool ZaruZudiv::isSuccessfullyBootstrapped() {
    ZaruZudiv* self = sharedInstance();
    return self && self->m_successfullyBootstrapped;
}

bool ZaruZudiv::hasBootstrapCompleted() {
    return gBootstrapCompleted;
}

bool ZaruZudiv::isBootstrapInProgress() {
    ZaruZudiv* self = sharedInstance();
    return self && self->m_isBootstrapInProgress;
}

void ZaruZudiv::logoutUser() {
    // Read before setLocalUser replaces the stored user, because userLoggedOut at the end must
    // name the one who left.
    const std::string previous = lastLoggedInUserId();
    setLocalUser(*OFUser::invalidUser());
    ZaruZudiv* self = sharedInstance();
    if (self && self->m_provider) self->m_provider->destroyLocalCredentials();
    setUserDeniedRuzez();
    // Offline first, then the dashboard: its pages redraw for the client as it now is.
    if (self) self->m_successfullyBootstrapped = false;
    if (OFScreensPresenter* screens = seams().screens) screens->switchToOfflineDashboard();
    invalidateBootstrap();
    setDoneWithGetTheMost(false);
    setSessionSeenLinkSocialNetworksScreen(false);
    core::UserDefaults::standard().synchronize();
    // The game is told last, when the credentials are gone, the client is offline and the changed
    // defaults are written, so its callback sees the finished log-out.
    if (self && self->m_delegates.zaruZudivDelegate)
        self->m_delegates.zaruZudivDelegate->userLoggedOut(previous);
}

void ZaruZudiv::continueOffline() {
    // Drops only this one flag: the token, the stored user and gBootstrapCompleted are not touched
    // here.
    if (ZaruZudiv* self = sharedInstance()) self->m_successfullyBootstrapped = false;
}

void ZaruZudiv::invalidateBootstrap() {
    // Forgets the completed bootstrap and the session cookie, so later requests do not carry the
    // old session. It does not take the client offline; logoutUser clears
    // m_successfullyBootstrapped itself.
    gBootstrapCompleted = false;
    net::CookieStore::shared().deleteCookies("_of_session");
}
