#include "tools/testserver/AccountState.h"

namespace testserver {

std::vector<AccountState::Setting>& AccountState::settingsLocked(int user) {
    auto [it, fresh] = settings_.try_emplace(user);
    if (fresh)
        it->second = {{1, "Online presence", "presence", true}, {2, "Notifications", "notifications", true}};
    return it->second;
}

std::vector<AccountState::Setting> AccountState::settings(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    return settingsLocked(user);
}

bool AccountState::setSetting(int user, const std::string& idOrKey, bool byKey, bool value) {
    std::lock_guard<std::mutex> g(mutex_);
    for (Setting& s : settingsLocked(user)) {
        if (byKey ? s.key == idOrKey : std::to_string(s.id) == idOrKey) {
            s.value = value;
            return true;
        }
    }
    return false;
}

bool AccountState::subscribed(int user, const std::string& app) {
    std::lock_guard<std::mutex> g(mutex_);
    return newsletters_.count({user, app}) > 0;
}

void AccountState::setSubscribed(int user, const std::string& app, bool subscribed) {
    std::lock_guard<std::mutex> g(mutex_);
    if (subscribed)
        newsletters_.insert({user, app});
    else
        newsletters_.erase({user, app});
}

void AccountState::addPushToken(PushToken token) {
    std::lock_guard<std::mutex> g(mutex_);
    pushTokens_.push_back(std::move(token));
}

std::vector<AccountState::PushToken> AccountState::pushTokens() {
    std::lock_guard<std::mutex> g(mutex_);
    return pushTokens_;
}

void AccountState::addAbuseFlag(AbuseFlag flag) {
    std::lock_guard<std::mutex> g(mutex_);
    abuseFlags_.push_back(std::move(flag));
}

std::vector<AccountState::AbuseFlag> AccountState::abuseFlags() {
    std::lock_guard<std::mutex> g(mutex_);
    return abuseFlags_;
}

}  // namespace testserver
