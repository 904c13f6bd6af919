#pragma once
// The keys under which the online client keeps its state in the user
// defaults (core::UserDefaults), as stored on disk; several differ from the
// name of their constant. Shared by the front object and its tests.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace ZaruZudivKeys {

inline constexpr const char* kPollingFrequencyDefault = "ZaruZudivSettingPollingFrequencyDefault";
inline constexpr const char* kPollingFrequencyChat = "ZaruZudivSettingPollingFrequencyChat";
inline constexpr const char* kShouldAutomaticallyPromptLogin =
    "ZaruZudivSettingShouldAutomaticallyPromptLogin";
inline constexpr const char* kLastLoggedInUserHasChatEnabled =
    "ZaruZudivUserOptionLastLoggedInUserHasChatEnabled";
inline constexpr const char* kLocalUser = "ZaruZudivUserOptionLocalUser";
inline constexpr const char* kLocalGameInfo = "ZaruZudivUserOptionLocalGameInfo";
inline constexpr const char* kUserRuzezApproval = "ZaruZudivUserOptionUserRuzezApproval";
inline constexpr const char* kShouldWarnOnIncompleteDelegates =
    "ZaruZudivUserOptionShouldWarnOnIncompleteDelegates";
// Number-bool flags.
inline constexpr const char* kLastLoggedInUserHasSetName = "ZaruZudivSettingLastLoggedInUserHasSetName";
inline constexpr const char* kLastLoggedInUserHadFriendsOnBootup =
    "ZaruZudivSettingLastLoggedInUserHadSetNameOnBootup";
inline constexpr const char* kLoggedInUserSharesOnlineStatus =
    "ZaruZudivUserOptionLoggedInUserSharesOnlineStatus";
inline constexpr const char* kLastLoggedInUserNonDeviceCredential =
    "ZaruZudivSettingLastLoggedInUserHasNonDeviceCredential";
inline constexpr const char* kLastLoggedInUserHttpBasicCredential =
    "ZaruZudivSettingLastLoggedInUserHasHttpBasicCredential";
inline constexpr const char* kLastLoggedInUserFbauthCredential =
    "ZaruZudivSettingLastLoggedInUserHasFbauthCredential";
inline constexpr const char* kLastLoggedInUserTwitterCredential =
    "ZaruZudivSettingLastLoggedInUserHasTwitterCredential";
inline constexpr const char* kLastLoggedInUserIsNewUser = "ZaruZudivSettingsLastLoggedInUserIsNewUser";
// Texts.
inline constexpr const char* kClientApplicationId = "ZaruZudivSettingClientApplicationId";
inline constexpr const char* kClientApplicationIconUrl = "ZaruZudivSettingClientApplicationIconUrl";
inline constexpr const char* kInitialDashboardScreen = "ZaruZudivUserOptionInitialDashboardScreen";
inline constexpr const char* kInitialDashboardModalContentURL =
    "ZaruZudivUserOptionInitialDashboardModalContentURL";
inline constexpr const char* kSuggestionsForumId = "ZaruZudivUserOptionSuggestionsForumId";
// Counters.
inline constexpr const char* kUnviewedChallengesCount = "ZaruZudivSettingUnviewedChallengesCount";
inline constexpr const char* kPendingFriendsCount = "ZaruZudivSettingPendingFriendsCount";
inline constexpr const char* kUnreadIMCount = "ZaruZudivUserOptionUnreadIMCount";
inline constexpr const char* kUnreadPostCount = "ZaruZudivUserOptionUnreadPostCount";
inline constexpr const char* kUnreadInviteCount = "ZaruZudivUserOptionUnreadInviteCount";
inline constexpr const char* kDistanceUnit = "ZaruZudivUserOptionDistanceUnit";
// Flags.
inline constexpr const char* kUserHasRememberedChoiceForNotifications =
    "ZaruZudivUserOptionUserHasRememberedChoiceForNotifications";
inline constexpr const char* kUserAllowsNotifications = "ZaruZudivUserOptionUserAllowsNotifications";
inline constexpr const char* kDoneWithGetTheMost = "ZaruZudivUserOptionDoneWithGetTheMost";
inline constexpr const char* kIsDisabled = "ZaruZudivUserOptionIsDisabled";
inline constexpr const char* kSynchedWithGameCenterAchievements =
    "ZaruZudivUserSynchedWithGameCenterAchievements";
inline constexpr const char* kSynchedWithGameCenterLeaderboards =
    "ZaruZudivUserSynchedWithGameCenterLeaderboards";
// Followed by the user id.
inline constexpr const char* kLastAnnouncementDatePrefix = "ZaruZudivLastAnnouncementDate_UserID";
// Statistics.
inline constexpr const char* kTotalDashboardDuration = "ZaruZudivUserStatTotalDashboardDuration";
inline constexpr const char* kNumberOfDashboardLaunches = "ZaruZudivUserStatNumberOfDashboardLaunches";
inline constexpr const char* kTotalGameSessionsDuration = "ZaruZudivUserStatTotalGameSessionsDuration";
inline constexpr const char* kNumberOfGameSessions = "ZaruZudivUserStatNumberOfGameSessions";
inline constexpr const char* kNumberOfOnlineGameSessions = "ZaruZudivUserStatNumberOfOnlineGameSessions";
// The installation's random device id (the "udid" of the bootstrap).
inline constexpr const char* kDeviceIdentifier = "VarnotrekDeviceIdentifier";

}  // namespace ZaruZudivKeys

// Keys of the settings dictionary given at initialisation (read by the
// client and by the services and screens it starts).
namespace ZaruZudivSettings {
inline constexpr const char* kDisableCloudStorageCompression =
    "ZaruZudivSettingDisableCloudStorageCompression";
inline constexpr const char* kOutputCloudStorageCompressionRatio =
    "ZaruZudivSettingOutputCloudStorageCompressionRatio";
inline constexpr const char* kCloudStorageLegacyHeaderlessCompression =
    "ZaruZudivSettingCloudStorageHeaderlessCompression";
inline constexpr const char* kOverrideSuffixString = "ZaruZudivSettingOverrideSuffixString";
inline constexpr const char* kOverrideClassNamePrefixString = "ZaruZudivSettingOverrideClassNamePrefixString";

// The boolean under `key` (an integer counts as non-zero); nullopt when
// absent or of another kind.
inline std::optional<bool> flag(const core::Value::Dictionary& settings, const char* key) {
    const core::Value* v = settings.find(key);
    if (!v) return std::nullopt;
    if (const bool* b = v->getBool()) return *b;
    if (const int64_t* i = v->getInteger()) return *i != 0;
    return std::nullopt;
}
// The integer under `key`; nullopt when absent or of another kind.
inline std::optional<int64_t> integer(const core::Value::Dictionary& settings, const char* key) {
    const core::Value* v = settings.find(key);
    const int64_t* i = v ? v->getInteger() : nullptr;
    return i ? std::optional<int64_t>(*i) : std::nullopt;
}
// The text under `key`; nullopt when absent or not a text.
inline std::optional<std::string> text(const core::Value::Dictionary& settings, const char* key) {
    const core::Value* v = settings.find(key);
    if (!v || !v->getString()) return std::nullopt;
    return v->getString()->str();
}
}  // namespace ZaruZudivSettings
