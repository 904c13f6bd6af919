/*
 * Holds in memory what the fake network knows and what tests ask about it. A login yields a token,
 * sessionForToken() trades that token for a session, and liveSession() finds the session by its
 * key on later calls. Tests script page modes, errors and lifetimes beforehand, then read back
 * copies of the recorded calls, page loads and posts. The mutex is not recursive, so a method that
 * holds it must not call another that locks. Time is passed in as `now`, in seconds since 1970.
 */
#include "tools/testserver/FanbaseState.h"

namespace testserver {

FanbaseState::FanbaseState() {
    // "Play" is listed twice and only its description tells the entries apart, so a lookup by
    // native text alone would confuse "Jouer" with "Jouez".
    translations_["fr_FR"] = {
        {"Play", "The button that starts a run", "Jouer"},
        {"High scores", "The list of the best distances", "Meilleurs scores"},
        {"Play", "The verb in the instructions", "Jouez"},
    };
}

// The caller must hold mutex_, because counter_ is changed here without a lock. Prefixes share one
// counter: on a fresh state the first token is "tok1a7f3", and its session gets key
// "sk2a7f3-100000123456789" and secret "ss3a7f3".
std::string FanbaseState::nextRandom(const char* prefix) {
    // Sequential and predictable on purpose: the fake's values show in logs.
    return std::string(prefix) + std::to_string(++counter_) + "a7f3";
}

void FanbaseState::setPageMode(const std::string& page, PageMode mode) {
    std::lock_guard<std::mutex> g(mutex_);
    modes_[page] = mode;
}

FanbaseState::PageMode FanbaseState::pageMode(const std::string& page) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = modes_.find(page);
    return it == modes_.end() ? PageMode::Default : it->second;
}

void FanbaseState::setSessionLifetime(int64_t seconds) {
    std::lock_guard<std::mutex> g(mutex_);
    sessionLifetime_ = seconds;
}

void FanbaseState::scriptError(const std::string& method, int code, std::string message, int times) {
    std::lock_guard<std::mutex> g(mutex_);
    // A new script replaces the old one for this method, along with the calls it had left.
    errors_[method] = ScriptedError{code, std::move(message), times};
}

void FanbaseState::setTranslations(const std::string& fbtLocale, std::vector<Translation> strings) {
    std::lock_guard<std::mutex> g(mutex_);
    translations_[fbtLocale] = std::move(strings);
}

std::optional<std::string> FanbaseState::login(const std::string& email, const std::string& password) {
    // The credentials are constants, so no lock is needed here; taking one would deadlock with
    // tokenForDefaultMember(), which locks for itself.
    if (email != kEmail || password != kPassword) return std::nullopt;
    return tokenForDefaultMember();
}

std::string FanbaseState::tokenForDefaultMember() {
    std::lock_guard<std::mutex> g(mutex_);
    std::string token = nextRandom("tok");
    tokens_[token] = kUid;
    return token;
}

std::optional<FanbaseState::Session> FanbaseState::sessionForToken(const std::string& token, int64_t now) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return std::nullopt;
    Session s;
    s.uid = it->second;
    s.key = nextRandom("sk") + "-" + std::to_string(s.uid);
    s.secret = nextRandom("ss");
    // With a lifetime of 3600 and `now` at 1000 this gives 4600; a lifetime of 0 or less gives 0,
    // meaning no expiry.
    s.expires = sessionLifetime_ > 0 ? now + sessionLifetime_ : 0;
    // Erasing makes the token single use, and must follow the read of the uid through `it`.
    tokens_.erase(it);
    sessions_[s.key] = s;
    return s;
}

std::optional<FanbaseState::Session> FanbaseState::liveSession(const std::string& key, int64_t now) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = sessions_.find(key);
    // A session that expires at 4600 is live at 4599 and refused at 4600. It is not erased, so
    // sessions() still lists it.
    if (it == sessions_.end() || (it->second.expires != 0 && it->second.expires <= now)) return std::nullopt;
    return it->second;
}

std::string FanbaseState::createToken() {
    std::lock_guard<std::mutex> g(mutex_);
    std::string token = nextRandom("tok");
    tokens_[token] = kUid;
    return token;
}

void FanbaseState::grant(uint64_t uid, const std::string& permission) {
    std::lock_guard<std::mutex> g(mutex_);
    granted_[uid].insert(permission);
}

void FanbaseState::addFeedPost(FeedPost post) {
    std::lock_guard<std::mutex> g(mutex_);
    feedPosts_.push_back(std::move(post));
}

std::vector<FanbaseState::Translation> FanbaseState::translations(const std::string& fbtLocale) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = translations_.find(fbtLocale);
    return it == translations_.end() ? std::vector<Translation>{} : it->second;
}

void FanbaseState::setUploaded(std::vector<NativeString> strings) {
    std::lock_guard<std::mutex> g(mutex_);
    uploaded_ = std::move(strings);
    ++uploadCount_;
}

std::optional<std::pair<int, std::string>> FanbaseState::takeScriptedError(const std::string& method) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = errors_.find(method);
    if (it == errors_.end()) return std::nullopt;
    // Copied first, because the erase below destroys the entry. With `times` at 2, the first call
    // leaves 1 and the second removes the script; since the count is tested after use, even 0
    // yields one error.
    std::pair<int, std::string> error{it->second.code, it->second.message};
    if (--it->second.times <= 0) errors_.erase(it);
    return error;
}

void FanbaseState::recordCall(Call call) {
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back(std::move(call));
}

void FanbaseState::recordPageLoad(PageLoad load) {
    std::lock_guard<std::mutex> g(mutex_);
    pageLoads_.push_back(std::move(load));
}

std::vector<FanbaseState::Call> FanbaseState::calls() {
    std::lock_guard<std::mutex> g(mutex_);
    return calls_;
}

std::vector<FanbaseState::PageLoad> FanbaseState::pageLoads() {
    std::lock_guard<std::mutex> g(mutex_);
    return pageLoads_;
}

std::vector<FanbaseState::FeedPost> FanbaseState::feedPosts() {
    std::lock_guard<std::mutex> g(mutex_);
    return feedPosts_;
}

std::set<std::string> FanbaseState::granted(uint64_t uid) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = granted_.find(uid);
    return it == granted_.end() ? std::set<std::string>{} : it->second;
}

std::vector<FanbaseState::NativeString> FanbaseState::uploaded() {
    std::lock_guard<std::mutex> g(mutex_);
    return uploaded_;
}

int FanbaseState::uploadCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return uploadCount_;
}

std::vector<FanbaseState::Session> FanbaseState::sessions() {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<Session> out;
    // The order is that of the key text, not of creation: "sk11a7f3-…" comes before "sk2a7f3-…".
    for (const auto& [key, s] : sessions_) out.push_back(s);
    return out;
}

}  // namespace testserver
