// The user options: what the client keeps across runs, each key behind a
// class operation of the front object (docs/online-client.md).
#include <limits>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

using namespace ZaruZudivKeys;

namespace {

// The distant past, 0001-01-01 00:00:00 UTC: the last announcement date of a
// player who has seen none. The user defaults keep dates from 1932 on only,
// so the earliest date they keep is saved for it and read back as it.
constexpr double kDistantPast = -62135596800.0;
constexpr double kSavedDistantPast = core::kPropertyListEarliestDate;

}  // namespace

// Must run before the options are first read, since the getters below count on these values when
// nothing has been saved. The flags are texts that boolForKey reads, the local user and game info
// are archives. Without a front object the game info is built from empty names.
void ZaruZudiv::intiailizeUserOptions() {
    const std::string name = sharedInstance() ? applicationDisplayName() : std::string();
    const std::string shortName = sharedInstance() ? applicationShortDisplayName() : std::string();
    core::UserDefaults::standard().registerDefaults({
        {kShouldAutomaticallyPromptLogin, "YES"},
        {kLastLoggedInUserHasChatEnabled, "YES"},
        {kLocalUser, OFUser::invalidUser()->archive()},
        {kLocalGameInfo, OFGameProfilePageInfo::defaultInfo(name, shortName)->archive()},
    });
}

// Given as texts and read back by integerForKey, in seconds: 30 by default and 3 in chat.
void ZaruZudiv::intiailizeSettings() {
    core::UserDefaults::standard().registerDefaults(
        {{kPollingFrequencyDefault, "30"}, {kPollingFrequencyChat, "3"}});
}

int64_t ZaruZudiv::getPollingFrequencyDefault() {
    return core::UserDefaults::standard().integerForKey(kPollingFrequencyDefault);
}

int64_t ZaruZudiv::getPollingFrequencyInChat() {
    return core::UserDefaults::standard().integerForKey(kPollingFrequencyChat);
}

// Changes the stored value only; a running poller keeps its pace until setPollingFrequency is
// called.
void ZaruZudiv::storePollingFrequencyDefault(int64_t seconds) {
    core::UserDefaults::standard().setInteger(kPollingFrequencyDefault, seconds);
}

void ZaruZudiv::storePollingFrequencyInChat(int64_t seconds) {
    core::UserDefaults::standard().setInteger(kPollingFrequencyChat, seconds);
}

bool ZaruZudiv::shouldAutomaticallyPromptLogin() {
    return core::UserDefaults::standard().boolForKey(kShouldAutomaticallyPromptLogin);
}

// Works one way: it stores false, and no operation here turns the prompt back on.
void ZaruZudiv::setDontAutomaticallyPromptLogin() {
    core::UserDefaults::standard().setBool(kShouldAutomaticallyPromptLogin, false);
}

bool ZaruZudiv::loggedInUserHasChatEnabled() {
    return core::UserDefaults::standard().boolForKey(kLastLoggedInUserHasChatEnabled);
}

void ZaruZudiv::setLoggedInUserHasChatEnabled(bool enabled) {
    core::UserDefaults::standard().setBool(kLastLoggedInUserHasChatEnabled, enabled);
}

// The archive is read once and the result cached in the front object, so later calls return the
// same shared OFUser. Changing that object changes it for every holder, which is why a rename
// works on a copy. With no archive the invalid user is returned, and null without a front object.
core::Ref<OFUser> ZaruZudiv::localUser() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return nullptr;
    if (!self->m_cachedLocalUser) {
        auto archive = core::UserDefaults::standard().dictionaryForKey(kLocalUser);
        self->m_cachedLocalUser = archive ? OFUser::fromArchive(*archive) : OFUser::invalidUser();
    }
    return self->m_cachedLocalUser;
}

// The previous user must be fetched before the archive is written: with an empty cache localUser
// reads the defaults, and would otherwise return the new user as the previous one. The cache is
// replaced before the notification goes out, so an observer that calls localUser gets the new
// user. The reference in keep holds the user through all of this.
void ZaruZudiv::setLocalUser(OFUser& user) {
    const core::Ref<OFUser> keep = core::keepAlive(&user);
    const core::Ref<OFUser> previous = localUser();
    core::UserDefaults::standard().setObject(kLocalUser, user.archive());
    if (ZaruZudiv* self = sharedInstance()) self->m_cachedLocalUser = keep;
    ZaruZudivNotifications::postUserChanged(previous.get(), &user);
}

// Read from the defaults on each call, with no cache, so a caller gets its own object and must
// pass changes back through setLocalGameProfileInfo.
core::Ref<OFGameProfilePageInfo> ZaruZudiv::localGameProfileInfo() {
    auto archive = core::UserDefaults::standard().dictionaryForKey(kLocalGameInfo);
    return archive ? OFGameProfilePageInfo::fromArchive(*archive)
                   : OFGameProfilePageInfo::defaultInfo({}, {});
}

// Saves the profile's id as the client application id too, so clientApplicationId follows the game
// info.
void ZaruZudiv::setLocalGameProfileInfo(OFGameProfilePageInfo& info) {
    core::UserDefaults::standard().setObject(kLocalGameInfo, info.archive());
    setUserText(kClientApplicationId, info.resourceId());
}

// An empty string stands for both no user and a user without an id. It is also part of the key for
// the announcement date.
std::string ZaruZudiv::lastLoggedInUserId() {
    core::Ref<OFUser> user = localUser();
    return user && user->resourceId() ? *user->resourceId() : std::string();
}

std::string ZaruZudiv::lastLoggedInUserName() {
    core::Ref<OFUser> user = localUser();
    return user ? user->name() : std::string();
}

// The flag is set before the user changes, so observers of the change already see it, and it is
// set even when there is no local user to rename.
void ZaruZudiv::loggedInUserChangedNameTo(const std::string& name) {
    setUserFlag(kLastLoggedInUserHasSetName, true);
    core::Ref<OFUser> user = localUser();
    if (!user) return;
    // A copy, so the previous user of the notification keeps its old name.
    core::Ref<OFUser> renamed = OFUser::fromArchive(user->archive());
    renamed->setName(name);
    setLocalUser(*renamed);
}

bool ZaruZudiv::userFlag(const char* key) {
    return core::UserDefaults::standard().boolForKey(key);
}

void ZaruZudiv::setUserFlag(const char* key, bool value) {
    core::UserDefaults::standard().setBool(key, value);
}

std::optional<std::string> ZaruZudiv::userText(const char* key) {
    return core::UserDefaults::standard().stringForKey(key);
}

// No value removes the key instead of saving an empty text, which keeps unset and empty apart.
void ZaruZudiv::setUserText(const char* key, const std::optional<std::string>& value) {
    if (value)
        core::UserDefaults::standard().setString(key, *value);
    else
        core::UserDefaults::standard().removeObject(key);
}

std::optional<std::string> ZaruZudiv::clientApplicationId() {
    return userText(kClientApplicationId);
}

std::optional<std::string> ZaruZudiv::suggestionsForumId() {
    return userText(kSuggestionsForumId);
}

int64_t ZaruZudiv::unviewedChallengesCount() {
    return core::UserDefaults::standard().integerForKey(kUnviewedChallengesCount);
}

// Stores before posting, so an observer that reads the count back gets the new one. Setting the
// same count again still posts.
void ZaruZudiv::setUnviewedChallengesCount(int64_t count) {
    core::UserDefaults::standard().setInteger(kUnviewedChallengesCount, count);
    ZaruZudivNotifications::postUnviewedChallengeCountChangedTo(count);
}

int64_t ZaruZudiv::pendingFriendsCount() {
    return core::UserDefaults::standard().integerForKey(kPendingFriendsCount);
}

void ZaruZudiv::setPendingFriendsCount(int64_t count) {
    core::UserDefaults::standard().setInteger(kPendingFriendsCount, count);
    ZaruZudivNotifications::postPendingFriendsCountChangedTo(count);
}

int64_t ZaruZudiv::unreadIMCount() {
    return core::UserDefaults::standard().integerForKey(kUnreadIMCount);
}

int64_t ZaruZudiv::unreadPostCount() {
    return core::UserDefaults::standard().integerForKey(kUnreadPostCount);
}

int64_t ZaruZudiv::unreadInviteCount() {
    return core::UserDefaults::standard().integerForKey(kUnreadInviteCount);
}

// Added up from the stored counts on each call and not saved itself: 2 messages, 1 post and 4
// invites give 7. Any new count must be stored before this is called.
int64_t ZaruZudiv::unreadInboxTotal() {
    return unreadIMCount() + unreadPostCount() + unreadInviteCount();
}

// The count is stored first because the total is read back from the defaults. With 1 post and no
// invites, going from 2 to 5 posts an inbox total of 6 and then the count 5; posting before the
// store would announce 3. The two setters below keep the same order.
void ZaruZudiv::setUnreadIMCount(int64_t count) {
    core::UserDefaults::standard().setInteger(kUnreadIMCount, count);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadIMCountChangedTo(count);
}

void ZaruZudiv::setUnreadPostCount(int64_t count) {
    core::UserDefaults::standard().setInteger(kUnreadPostCount, count);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadPostCountChangedTo(count);
}

void ZaruZudiv::setUnreadInviteCount(int64_t count) {
    core::UserDefaults::standard().setInteger(kUnreadInviteCount, count);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadInviteCountChangedTo(count);
}

// Stores all three counts before posting, so the inbox total goes out once and is final: 3, 1 and
// 2 post a total of 6. Three separate setters would post three totals, the first two still mixing
// in old counts.
void ZaruZudiv::setUnreadIMCount(int64_t ims, int64_t posts, int64_t invites) {
    core::UserDefaults::standard().setInteger(kUnreadIMCount, ims);
    core::UserDefaults::standard().setInteger(kUnreadPostCount, posts);
    core::UserDefaults::standard().setInteger(kUnreadInviteCount, invites);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadIMCountChangedTo(ims);
    ZaruZudivNotifications::postUnreadPostCountChangedTo(posts);
    ZaruZudivNotifications::postUnreadInviteCountChangedTo(invites);
}

int64_t ZaruZudiv::userDistanceUnit() {
    return core::UserDefaults::standard().integerForKey(kDistanceUnit);
}

// Flushed at once, which the other setters here leave to a later synchronize.
void ZaruZudiv::setUserDistanceUnit(int64_t unit) {
    core::UserDefaults::standard().setInteger(kDistanceUnit, unit);
    core::UserDefaults::standard().synchronize();
}

bool ZaruZudiv::doneWithGetTheMost() {
    return core::UserDefaults::standard().boolForKey(kDoneWithGetTheMost);
}

void ZaruZudiv::setDoneWithGetTheMost(bool done) {
    core::UserDefaults::standard().setBool(kDoneWithGetTheMost, done);
}

// Kept in the front object and not in the user defaults, so it is gone with that object; without
// one the answer is false.
bool ZaruZudiv::hasSessionSeenLinkSocialNetworksScreen() {
    ZaruZudiv* self = sharedInstance();
    return self && self->m_sessionSeenLinkSocialNetworksScreen;
}

// Without a front object the value is dropped.
void ZaruZudiv::setSessionSeenLinkSocialNetworksScreen(bool seen) {
    if (ZaruZudiv* self = sharedInstance()) self->m_sessionSeenLinkSocialNetworksScreen = seen;
}

bool ZaruZudiv::isClientDisabled() {
    return core::UserDefaults::standard().boolForKey(kIsDisabled);
}

void ZaruZudiv::setDisabled(bool disabled) {
    core::UserDefaults::standard().setBool(kIsDisabled, disabled);
}

// Each user has a key of their own, the prefix followed by the user id; with no id the bare prefix
// is used. The first read for a user also writes: it saves the earliest date that can be kept. A
// saved date at or before that one is returned as kDistantPast, so callers see the same value on
// the first read and on later ones.
double ZaruZudiv::lastAnnouncementDateForLocalUser() {
    const std::string key = std::string(kLastAnnouncementDatePrefix) + lastLoggedInUserId();
    if (auto date = core::UserDefaults::standard().dateForKey(key))
        return date->secondsSince1970 <= kSavedDistantPast ? kDistantPast : date->secondsSince1970;
    core::UserDefaults::standard().setObject(key, core::Value(core::Value::Date{kSavedDistantPast}));
    return kDistantPast;
}

// The date only moves forward: with 1000 saved, 900 is ignored and 1200 is stored. For a user with
// nothing saved the comparison is with kDistantPast, so any later date is accepted.
void ZaruZudiv::setLastAnnouncementDateForLocalUser(double secondsSince1970) {
    if (secondsSince1970 < lastAnnouncementDateForLocalUser()) return;
    core::UserDefaults::standard().setObject(std::string(kLastAnnouncementDatePrefix) + lastLoggedInUserId(),
                                             core::Value(core::Value::Date{secondsSince1970}));
}
