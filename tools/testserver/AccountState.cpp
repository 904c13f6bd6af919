/*
 * Keeps the account side of the test server in memory: settings, newsletter subscriptions,
 * sign-ins, linked networks and records of what clients asked for. Each public method takes the
 * one mutex for its whole length, so a check and the change that follows it can't be split by
 * another thread. Getters return copies, which stay valid after the lock is released.
 */
#include "tools/testserver/AccountState.h"

namespace testserver {

// The caller must already hold mutex_, and use the returned reference only while holding it;
// locking here again would deadlock. A user's default settings are created on first access, so a
// later call finds the changed values rather than the defaults.
std::vector<AccountState::Setting>& AccountState::settingsLocked(int user) {
    auto [it, fresh] = settings_.try_emplace(user);
    if (fresh)
        it->second = {{1, "Online presence", "presence", true, "Privacy"},
                      {2, "Notifications", "notifications", true, "Privacy"},
                      {3, "Share my location", "location", true, "Privacy"},
                      {4, "Developer newsletter", "newsletter_open_ruzez", false, "Email"},
                      {5, "News Feed Integration", "fanbase_news_feed", true, "Fanbase Permissions"},
                      {6, "Post to Fanbase", "fanbasestream", false, "Fanbase Permissions"},
                      {7, "Stream Integration", "twitter_stream", true, "Twitter Permissions"},
                      {8, "Post to Twitter", "twitterstream", false, "Twitter Permissions"}};
    return it->second;
}

std::vector<AccountState::Setting> AccountState::settings(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    return settingsLocked(user);
}

// Finds the setting by key or by its number written as text: "4" and "newsletter_open_ruzez" name
// the same one. Returns false when none fits, and changes no value then.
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

// Repeating a call with the same value changes nothing.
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

// Replaces whatever login the address had, and does not look for another address of the same user.
// secureWithEmail is the variant that refuses both cases.
void AccountState::addEmailLogin(const std::string& email, const std::string& password, int user) {
    std::lock_guard<std::mutex> g(mutex_);
    emailLogins_[email] = {password, user};
}

// An unknown address and a wrong password give the same empty result, so a caller can't tell them
// apart.
std::optional<int> AccountState::userForEmailLogin(const std::string& email, const std::string& password) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = emailLogins_.find(email);
    if (it == emailLogins_.end() || it->second.first != password) return std::nullopt;
    return it->second.second;
}

// Succeeds only when the address is free and the user has no e-mail login yet. A refusal leaves
// the logins as they were.
bool AccountState::secureWithEmail(const std::string& email, const std::string& password, int user) {
    std::lock_guard<std::mutex> g(mutex_);
    if (emailLogins_.count(email)) return false;
    for (const auto& [known, login] : emailLogins_)
        if (login.second == user) return false;
    emailLogins_[email] = {password, user};
    return true;
}

// Logins are keyed by address, so finding a user's own means a search through them; the first
// match is returned.
std::optional<std::string> AccountState::emailOf(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& [email, login] : emailLogins_)
        if (login.second == user) return email;
    return std::nullopt;
}

// An address in use is refused, even when it is the user's own current one. Returns false as well
// for a user without an e-mail login.
bool AccountState::changeEmail(int user, const std::string& email) {
    std::lock_guard<std::mutex> g(mutex_);
    if (emailLogins_.count(email)) return false;
    for (auto it = emailLogins_.begin(); it != emailLogins_.end(); ++it) {
        if (it->second.second != user) continue;
        // The address is the key, so the entry has to be removed and added again. The login is
        // copied first because erase destroys it, and the return right after keeps the loop from
        // advancing an erased iterator.
        std::pair<std::string, int> login = it->second;
        emailLogins_.erase(it);
        emailLogins_[email] = login;
        return true;
    }
    return false;
}

bool AccountState::changePassword(int user, const std::string& oldPassword, const std::string& password) {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& [email, login] : emailLogins_) {
        if (login.second != user) continue;
        // A wrong old password ends the search at the user's first login, with nothing changed.
        if (login.first != oldPassword) return false;
        login.first = password;
        return true;
    }
    return false;
}

// Only records the request, in order and with repeats; the password itself stays as it is.
void AccountState::addPasswordReset(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    passwordResets_.push_back(user);
}

std::vector<int> AccountState::passwordResets() {
    std::lock_guard<std::mutex> g(mutex_);
    return passwordResets_;
}

// Removing a link that isn't there has no effect.
void AccountState::unlinkCredential(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    linkedCredentials_.erase({user, type});
}

void AccountState::linkCredential(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    linkedCredentials_.insert({user, type});
}

bool AccountState::isCredentialLinked(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    return linkedCredentials_.count({user, type}) > 0;
}

void AccountState::addTwitterLogin(const std::string& username, const std::string& password, int user) {
    std::lock_guard<std::mutex> g(mutex_);
    twitterLogins_[username] = {password, user};
}

// Works as userForEmailLogin does, but on a separate table: an e-mail login is not found here.
std::optional<int> AccountState::userForTwitterLogin(const std::string& username,
                                                     const std::string& password) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = twitterLogins_.find(username);
    if (it == twitterLogins_.end() || it->second.first != password) return std::nullopt;
    return it->second.second;
}

// An account has one owner at a time: setting it again replaces the user.
void AccountState::setFanbaseOwner(uint64_t fbuid, int user) {
    std::lock_guard<std::mutex> g(mutex_);
    fanbaseOwners_[fbuid] = user;
}

std::optional<int> AccountState::fanbaseOwner(uint64_t fbuid) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = fanbaseOwners_.find(fbuid);
    if (it == fanbaseOwners_.end()) return std::nullopt;
    return it->second;
}

// Kept apart from the linked credentials: granting this does not link the network, and
// unlinkCredential does not take it away.
void AccountState::grantExtendedCredential(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    extendedCredentials_.insert({user, type});
}

bool AccountState::hasExtendedCredential(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    return extendedCredentials_.count({user, type}) > 0;
}

// Appended in order of arrival with repeats kept, so the list shows how many were sent as well as
// to whom they belong.
void AccountState::addSocialNotification(int user, const std::string& message) {
    std::lock_guard<std::mutex> g(mutex_);
    socialNotifications_.emplace_back(user, message);
}

std::vector<std::pair<int, std::string>> AccountState::socialNotifications() {
    std::lock_guard<std::mutex> g(mutex_);
    return socialNotifications_;
}

void AccountState::addFriendImport(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    friendImports_.emplace_back(user, type);
}

std::vector<std::pair<int, std::string>> AccountState::friendImports() {
    std::lock_guard<std::mutex> g(mutex_);
    return friendImports_;
}

}  // namespace testserver
