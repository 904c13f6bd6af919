#pragma once
// The account area's state for endpoints/Account.cpp: each user's boolean
// settings (seeded: 1 "Online presence" key "presence", 2 "Notifications"
// key "notifications", both on), newsletter subscriptions by application,
// registered push tokens and abuse flags as received.
//
// Threads: any; every public member takes the state's own lock.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testserver {

class AccountState {
public:
    struct Setting {
        int id;
        std::string name, key;
        bool value;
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

private:
    std::vector<Setting>& settingsLocked(int user);

    std::mutex mutex_;
    std::map<int, std::vector<Setting>> settings_;
    std::set<std::pair<int, std::string>> newsletters_;
    std::vector<PushToken> pushTokens_;
    std::vector<AbuseFlag> abuseFlags_;
};

}  // namespace testserver
