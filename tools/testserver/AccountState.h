#pragma once
// The account area's state for endpoints/Account.cpp: each user's boolean
// settings in titled sections (seeded: 1 "Online presence" key "presence", 2
// "Notifications" key "notifications", both on, then location, the
// newsletter and each network's integration and posting rows; see
// AccountState.cpp), newsletter subscriptions by application,
// registered push tokens and abuse flags as received, the e-mail and
// password sign-ins (session.xml) each user has, the social networks
// linked to each account ("fbauth", "twitter"; none at first), who owns each
// social identity (a Twitter user name and password, a Fanbase user id),
// the extended rights granted per account and network, the social
// notifications accepted, the friend imports asked for, and the password
// resets asked for.
//
// Threads: any; every public member takes the state's own lock.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

class AccountState {
public:
    struct Setting {
        int id;
        std::string name, key;
        bool value;
        std::string section;  // the title of the section it is listed under
    };
    struct PushToken {
        int userId;
        std::string udid, environment, token;  // token decoded to its printed form
    };
    struct AbuseFlag {
        int reporter, reported;
        std::string type, flaggableId, flaggableType;
    };

    std::vector<Setting> settings(int user);
    // By id or key; false when neither names a setting.
    bool setSetting(int user, const std::string& idOrKey, bool byKey, bool value);

    bool subscribed(int user, const std::string& app);
    void setSubscribed(int user, const std::string& app, bool subscribed);

    void addPushToken(PushToken token);
    std::vector<PushToken> pushTokens();

    void addAbuseFlag(AbuseFlag flag);
    std::vector<AbuseFlag> abuseFlags();

    // An e-mail sign-in of a user (a test seeds them); the user the pair
    // signs in, none when the e-mail is unknown or the password wrong.
    void addEmailLogin(const std::string& email, const std::string& password, int user);
    std::optional<int> userForEmailLogin(const std::string& email, const std::string& password);
    // The e-mail address of a user's e-mail sign-in; none without one.
    std::optional<std::string> emailOf(int user);
    // Gives a user without one an e-mail sign-in (securing a device-only
    // account); false when the user has one already or another sign-in has
    // that address.
    bool secureWithEmail(const std::string& email, const std::string& password, int user);
    // Moves the user's e-mail sign-in to `email`; false without one, or when
    // another sign-in has that address.
    bool changeEmail(int user, const std::string& email);
    // Replaces the password of the user's e-mail sign-in; false without one
    // or when `oldPassword` is not its password.
    bool changePassword(int user, const std::string& oldPassword, const std::string& password);
    void addPasswordReset(int user);
    std::vector<int> passwordResets();
    void linkCredential(int user, const std::string& type);
    void unlinkCredential(int user, const std::string& type);
    bool isCredentialLinked(int user, const std::string& type);
    // A Twitter identity (a test seeds it; linking records it): the user a
    // user name and password sign in, none when unknown or wrong.
    void addTwitterLogin(const std::string& username, const std::string& password, int user);
    std::optional<int> userForTwitterLogin(const std::string& username, const std::string& password);
    // The account a Fanbase user id belongs to (linking records it).
    void setFanbaseOwner(uint64_t fbuid, int user);
    std::optional<int> fanbaseOwner(uint64_t fbuid);
    // Extended rights (posting) per user and network ("twitter", "fbauth").
    void grantExtendedCredential(int user, const std::string& type);
    bool hasExtendedCredential(int user, const std::string& type);
    // Social notifications accepted, as (user, message), in order.
    void addSocialNotification(int user, const std::string& message);
    std::vector<std::pair<int, std::string>> socialNotifications();
    // Friend imports asked for, as (user, credential type), in order.
    void addFriendImport(int user, const std::string& type);
    std::vector<std::pair<int, std::string>> friendImports();

private:
    std::vector<Setting>& settingsLocked(int user);

    std::mutex mutex_;
    std::map<int, std::vector<Setting>> settings_;
    std::set<std::pair<int, std::string>> newsletters_;
    std::vector<PushToken> pushTokens_;
    std::vector<AbuseFlag> abuseFlags_;
    std::map<std::string, std::pair<std::string, int>> emailLogins_;  // e-mail → password, user
    std::set<std::pair<int, std::string>> linkedCredentials_;
    std::map<std::string, std::pair<std::string, int>> twitterLogins_;  // user name → password, user
    std::map<uint64_t, int> fanbaseOwners_;
    std::set<std::pair<int, std::string>> extendedCredentials_;
    std::vector<std::pair<int, std::string>> socialNotifications_;
    std::vector<std::pair<int, std::string>> friendImports_;
    std::vector<int> passwordResets_;
};

}  // namespace testserver
