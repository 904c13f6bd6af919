// The user options: what the client keeps across runs, each key behind a
// class operation of the front object (docs/online-client.md).
#include <limits>

#include "online/client/OFGameProfilePageInfo.h"
#include "online/client/ZaruZudiv.h"
#include "online/client/ZaruZudivKeys.h"
#include "online/client/ZaruZudivNotifications.h"
#include "platform/core/UserDefaults.h"

using namespace ZaruZudivKeys;

namespace {

core::UserDefaults& defaults() {
    return core::UserDefaults::standard();
}

// 0001-01-01 00:00:00 UTC: the date before every other.
constexpr double kDistantPast = -62135596800.0;

}  // namespace

// Works without a front object too: the default game profile is then built with empty names,
// because the display names are asked for only when sharedInstance() exists.
void ZaruZudiv::intiailizeUserOptions() {
    const std::string name = sharedInstance() ? applicationDisplayName() : std::string();
    const std::string shortName = sharedInstance() ? applicationShortDisplayName() : std::string();
    defaults().registerDefaults({
        {kShouldAutomaticallyPromptLogin, "YES"},
        {kLastLoggedInUserHasChatEnabled, "YES"},
        {kLocalUser, OFUser::invalidUser()->archive()},
        {kLocalGameInfo, OFGameProfilePageInfo::defaultInfo(name, shortName)->archive()},
    });
}

void ZaruZudiv::intiailizeSettings() {
    // The numbers are registered as text and read back through integerForKey, so they must stay
    // plain whole numbers.
    defaults().registerDefaults({{kPollingFrequencyDefault, "30"}, {kPollingFrequencyChat, "3"}});
}

int64_t ZaruZudiv::getPollingFrequencyDefault() {
    return defaults().integerForKey(kPollingFrequencyDefault);
}

int64_t ZaruZudiv::getPollingFrequencyInChat() {
    return defaults().integerForKey(kPollingFrequencyChat);
}

void ZaruZudiv::storePollingFrequencyDefault(int64_t seconds) {
    defaults().setInteger(kPollingFrequencyDefault, seconds);
}

void ZaruZudiv::storePollingFrequencyInChat(int64_t seconds) {
    defaults().setInteger(kPollingFrequencyChat, seconds);
}

bool ZaruZudiv::shouldAutomaticallyPromptLogin() {
    return defaults().boolForKey(kShouldAutomaticallyPromptLogin);
}

void ZaruZudiv::setDontAutomaticallyPromptLogin() {
    defaults().setBool(kShouldAutomaticallyPromptLogin, false);
}

bool ZaruZudiv::loggedInUserHasChatEnabled() {
    return defaults().boolForKey(kLastLoggedInUserHasChatEnabled);
}

void ZaruZudiv::setLoggedInUserHasChatEnabled(bool enabled) {
    defaults().setBool(kLastLoggedInUserHasChatEnabled, enabled);
}

// The archive is decoded once, and every later call returns the same object from the front
// object's cache. Changing that object is therefore seen by all its holders, but nothing is saved
// until setLocalUser. A missing archive gives the invalid user; without a front object the answer
// is null.
core::Ref<OFUser> ZaruZudiv::localUser() {
    ZaruZudiv* self = sharedInstance();
    if (!self) return nullptr;
    if (!self->m_cachedLocalUser) {
        auto archive = defaults().dictionaryForKey(kLocalUser);
        self->m_cachedLocalUser = archive ? OFUser::fromArchive(*archive) : OFUser::invalidUser();
    }
    return self->m_cachedLocalUser;
}

void ZaruZudiv::setLocalUser(OFUser& user) {
    // This reference keeps the user alive until the notification below has been posted, whatever
    // happens to the cached one meanwhile.
    const core::Ref<OFUser> keep = core::keepAlive(&user);
    // Read before the new archive is stored: with an empty cache, localUser() decodes what the
    // defaults hold, and after the store it would return the new user as the previous one.
    const core::Ref<OFUser> previous = localUser();
    defaults().setObject(kLocalUser, user.archive());
    // Without a front object the user is still saved and the change still posted, with a null
    // previous user.
    if (ZaruZudiv* self = sharedInstance()) self->m_cachedLocalUser = keep;
    ZaruZudivNotifications::postUserChanged(previous.get(), &user);
}

// Unlike localUser(), this decodes a new object on each call, so a change to the result is lost
// unless it is passed to setLocalGameProfileInfo.
core::Ref<OFGameProfilePageInfo> ZaruZudiv::localGameProfileInfo() {
    auto archive = defaults().dictionaryForKey(kLocalGameInfo);
    return archive ? OFGameProfilePageInfo::fromArchive(*archive)
                   : OFGameProfilePageInfo::defaultInfo({}, {});
}

void ZaruZudiv::setLocalGameProfileInfo(OFGameProfilePageInfo& info) {
    defaults().setObject(kLocalGameInfo, info.archive());
    // The application id is also kept under its own key, so clientApplicationId() can read it
    // without decoding the profile. Both must be written together, or the two would disagree.
    setUserText(kClientApplicationId, info.resourceId());
}

// The invalid user has the id "0", so a device that never logged in gives "0" here, while "" means
// no user or a user without an id. Callers that need a real player must rule out both.
std::string ZaruZudiv::lastLoggedInUserId() {
    core::Ref<OFUser> user = localUser();
    return user && user->resourceId() ? *user->resourceId() : std::string();
}

std::string ZaruZudiv::lastLoggedInUserName() {
    core::Ref<OFUser> user = localUser();
    return user ? user->name() : std::string();
}

// The flag is set before the user is looked up, so it is recorded even when there is nobody to
// rename. The rename goes through setLocalUser, which saves the copy, replaces the cached user and
// posts the change.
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
    return defaults().boolForKey(key);
}

void ZaruZudiv::setUserFlag(const char* key, bool value) {
    defaults().setBool(key, value);
}

std::optional<std::string> ZaruZudiv::userText(const char* key) {
    return defaults().stringForKey(key);
}

// A null value removes the key, while an empty string is stored as a value of its own.
void ZaruZudiv::setUserText(const char* key, const std::optional<std::string>& value) {
    if (value)
        defaults().setString(key, *value);
    else
        defaults().removeObject(key);
}

std::optional<std::string> ZaruZudiv::clientApplicationId() {
    return userText(kClientApplicationId);
}

int64_t ZaruZudiv::unviewedChallengesCount() {
    return defaults().integerForKey(kUnviewedChallengesCount);
}

void ZaruZudiv::setUnviewedChallengesCount(int64_t count) {
    // Stored before posting, so an observer that reads the count back gets the new one.
    defaults().setInteger(kUnviewedChallengesCount, count);
    ZaruZudivNotifications::postUnviewedChallengeCountChangedTo(count);
}

int64_t ZaruZudiv::pendingFriendsCount() {
    return defaults().integerForKey(kPendingFriendsCount);
}

void ZaruZudiv::setPendingFriendsCount(int64_t count) {
    defaults().setInteger(kPendingFriendsCount, count);
    ZaruZudivNotifications::postPendingFriendsCountChangedTo(count);
}

int64_t ZaruZudiv::unreadIMCount() {
    return defaults().integerForKey(kUnreadIMCount);
}

int64_t ZaruZudiv::unreadPostCount() {
    return defaults().integerForKey(kUnreadPostCount);
}

int64_t ZaruZudiv::unreadInviteCount() {
    return defaults().integerForKey(kUnreadInviteCount);
}

// The total is summed from the three stored counts on each call and never stored itself, so it
// cannot drift from them.
int64_t ZaruZudiv::unreadInboxTotal() {
    return unreadIMCount() + unreadPostCount() + unreadInviteCount();
}

// The count must be stored before the total is posted, because unreadInboxTotal() reads it back.
// With 3 posts and 1 invite, going from 2 to 5 messages posts a total of 9, then the message count
// 5. The two setters below follow the same order.
void ZaruZudiv::setUnreadIMCount(int64_t count) {
    defaults().setInteger(kUnreadIMCount, count);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadIMCountChangedTo(count);
}

void ZaruZudiv::setUnreadPostCount(int64_t count) {
    defaults().setInteger(kUnreadPostCount, count);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadPostCountChangedTo(count);
}

void ZaruZudiv::setUnreadInviteCount(int64_t count) {
    defaults().setInteger(kUnreadInviteCount, count);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadInviteCountChangedTo(count);
}

// Stores all three counts before posting, so the total goes out once and is already right. Going
// from zero to 2, 3 and 1 posts a total of 6, where the three single setters would post 2, 5 and
// 6.
void ZaruZudiv::setUnreadIMCount(int64_t ims, int64_t posts, int64_t invites) {
    defaults().setInteger(kUnreadIMCount, ims);
    defaults().setInteger(kUnreadPostCount, posts);
    defaults().setInteger(kUnreadInviteCount, invites);
    ZaruZudivNotifications::postUnreadInboxCountChangedTo(unreadInboxTotal());
    ZaruZudivNotifications::postUnreadIMCountChangedTo(ims);
    ZaruZudivNotifications::postUnreadPostCountChangedTo(posts);
    ZaruZudivNotifications::postUnreadInviteCountChangedTo(invites);
}

int64_t ZaruZudiv::userDistanceUnit() {
    return defaults().integerForKey(kDistanceUnit);
}

void ZaruZudiv::setUserDistanceUnit(int64_t unit) {
    defaults().setInteger(kDistanceUnit, unit);
    // The other setters here leave the writing to the defaults; this one asks for it at once.
    defaults().synchronize();
}

bool ZaruZudiv::doneWithGetTheMost() {
    return defaults().boolForKey(kDoneWithGetTheMost);
}

void ZaruZudiv::setDoneWithGetTheMost(bool done) {
    defaults().setBool(kDoneWithGetTheMost, done);
}

bool ZaruZudiv::isClientDisabled() {
    return defaults().boolForKey(kIsDisabled);
}

void ZaruZudiv::setDisabled(bool disabled) {
    defaults().setBool(kIsDisabled, disabled);
}

// The key ends in the user's id, so each player on the device has a date of their own, and
// switching players switches dates.
double ZaruZudiv::lastAnnouncementDateForLocalUser() {
    const std::string key = std::string(kLastAnnouncementDatePrefix) + lastLoggedInUserId();
    if (auto date = defaults().dateForKey(key)) return date->secondsSince1970;
    // Reading has a side effect: the first call for a player stores the distant past under their
    // key, so later calls find a date.
    defaults().setObject(key, core::Value(core::Value::Date{kDistantPast}));
    return kDistantPast;
}

// The date only moves forward: with 1000 stored, 900 is ignored and 1200 replaces it. The
// comparison and the store both use the current local user's id, so the user must already be set
// when this is called.
void ZaruZudiv::setLastAnnouncementDateForLocalUser(double secondsSince1970) {
    if (secondsSince1970 < lastAnnouncementDateForLocalUser()) return;
    defaults().setObject(std::string(kLastAnnouncementDatePrefix) + lastLoggedInUserId(),
                         core::Value(core::Value::Date{secondsSince1970}));
}
