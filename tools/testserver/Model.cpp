/*
 * Keeps a test server's users, devices, OAuth tokens, nonces, presence queues and files in memory,
 * and answers the sign-in, presence and activity requests from them. The callbacks from secrets()
 * let a verifier check a signature; authorise() then judges the resulting verdict, and the token
 * endpoints rely on it having passed. A token comes either straight from bootstrap() or through
 * requestToken(), authorize() and accessToken(). One non-recursive mutex_ guards this state:
 * nowLocked(), randomText() and issueToken() expect it held, while methods that lock it themselves
 * must be called without it. Expiry, nonce age and timestamps are all judged by the same shiftable
 * clock.
 */
#include "tools/testserver/Model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace testserver {

namespace seeds {
Seed empty() {
    return {};
}
// The one user here gets id 1, so the first player a bootstrap creates is "Player 2" with id 2.
Seed game() {
    return Seed{"Qm4Lw8Zt2Hc7Rk5Vn3Xb1", "Pd6Sx2Gf9Jq4Wy8Nc3Bv7Kh1Mz5Tr0Le6Ua2Io9Yg", "1", {"Tester"}};
}
}  // namespace seeds

namespace {

// Both ends are allowed: at model time 10000, stamps from 9400 to 10600 pass.
constexpr int64_t kTimestampWindow = 600;  // seconds either side of model time
// Twice kTimestampWindow, because a request stamped 600 seconds ahead goes on passing the
// timestamp check for about 1200 seconds. A shorter memory would let it be repeated.
constexpr int64_t kNonceWindow = 1200;     // seconds a nonce stays used

// Accepts the 8-4-4-4-12 form with capital hex digits only. The length is checked first so the
// dash positions exist; lower-case letters fail.
bool isUpperUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-'
                 : !(std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] >= 'A' && s[i] <= 'F')))
            return false;
    }
    return true;
}

// Joins the pairs as a form body, name=value with "&" between them. Both sides are escaped, so a
// "&" or "=" inside a value can't be read as a separator.
std::string formReply(const Params& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += oauth::escape(name) + "=" + oauth::escape(value);
    }
    return out;
}

}  // namespace

// random_ reads options_ and not the moved-from parameter, so options_ must be declared before it.
// The board's clock calls now(), which locks mutex_: calling a board method that reads the time
// while holding mutex_ would deadlock. Both callbacks keep `this`, so the model must stay at its
// address.
Model::Model(ModelOptions options)
    : options_(std::move(options)), random_(options_.randomSeed), messaging_([this] { return now(); }) {
    users_ = options_.seed.users;
    scoreBoard_.setUserFields([this](int userId) { return social_.lastPlayedFields(userId); });
}

// The caller holds mutex_. wallClock runs under that lock too, so it must not call a model method
// that locks.
int64_t Model::nowLocked() const {
    int64_t base = options_.wallClock ? options_.wallClock() : static_cast<int64_t>(std::time(nullptr));
    return base + shift_;
}

int64_t Model::now() {
    std::lock_guard<std::mutex> g(mutex_);
    return nowLocked();
}

// Shifts add up, and a negative one turns time back. Tokens, nonces and the timestamp check all
// follow: after a shift of 601 seconds, a request stamped with the unshifted time is refused.
void Model::shiftClock(std::chrono::seconds by) {
    std::lock_guard<std::mutex> g(mutex_);
    shift_ += by.count();
}

// The caller holds mutex_, since each character advances random_. The "- 1" leaves out the array's
// closing NUL, giving 62 characters to pick from.
std::string Model::randomText(size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (size_t i = 0; i < length; ++i) out += kAlphabet[random_() % (sizeof kAlphabet - 1)];
    return out;
}

// The caller holds mutex_. An access token is usable at once, while a request token waits for
// authorize() to give it a user. Only access tokens get an expiry: with a lifetime of 3600, one
// issued at 1000 is refused from 4600 on.
std::string Model::issueToken(bool access, int userId) {
    std::string token = randomText(20);
    Token t;
    t.secret = randomText(40);
    t.access = access;
    t.userId = userId;
    t.authorised = access;
    if (access && options_.accessTokenLifetime)
        t.expiresAt = nowLocked() + options_.accessTokenLifetime->count();
    tokens_[token] = t;
    if (access) lastAccessToken_ = token;
    return token;
}

// Each callback locks mutex_ when it is called, so it must run without the lock held and not
// outlive the model.
oauth::Secrets Model::secrets() {
    oauth::Secrets s;
    s.consumerSecret = [this](const std::string& key) -> std::optional<std::string> {
        std::lock_guard<std::mutex> g(mutex_);
        if (options_.seed.consumerKey.empty() || key != options_.seed.consumerKey) return std::nullopt;
        return options_.seed.consumerSecret;
    };
    // Expired tokens still yield their secret, so the signature can be checked and authorise() can
    // answer "token_expired" instead of the token seeming unknown.
    s.tokenSecret = [this](const std::string& token) -> std::optional<std::string> {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = tokens_.find(token);
        if (it == tokens_.end()) return std::nullopt;
        return it->second.secret;
    };
    s.allowPlaintext = options_.allowPlaintext;
    return s;
}

// Returns an empty string when the request may go on, else the OAuth problem to report. The checks
// run from the signature's verdict through timestamp, nonce and expiry to the token's kind. One
// lock spans the nonce's lookup and its recording, so two simultaneous copies of a request can't
// both pass.
std::string Model::authorise(AuthClass cls, const Request& request, const oauth::Verdict& verdict) {
    if (cls == AuthClass::None) return "";
    if (!verdict.present) return "parameter_absent";
    if (!verdict.ok) return verdict.problem;
    std::lock_guard<std::mutex> g(mutex_);
    const int64_t now = nowLocked();
    char* end = nullptr;
    const long long ts = std::strtoll(verdict.timestamp.c_str(), &end, 10);
    if (verdict.timestamp.empty() || *end != '\0' || ts < now - kTimestampWindow ||
        ts > now + kTimestampWindow)
        return "timestamp_refused";
    if (options_.strictNonces && !isUpperUuid(verdict.nonce)) return "nonce_used";
    auto nonceKey = std::make_tuple(verdict.consumerKey, verdict.token, verdict.nonce);
    if (auto it = nonces_.find(nonceKey); it != nonces_.end() && now - it->second < kNonceWindow)
        return "nonce_used";

    const Token* token = nullptr;
    if (!verdict.token.empty()) token = &tokens_.at(verdict.token);  // the verifier knew it
    // An expired access token is let through only where it is being renewed with a session handle;
    // the handle itself is compared below.
    if (token && token->access && token->expiresAt && now >= *token->expiresAt &&
        !(cls == AuthClass::RequestToken && request.param("oauth_session_handle")))
        return "token_expired";
    switch (cls) {
        case AuthClass::Token:
            if (!token || !token->access) return "token_rejected";
            break;
        // Two kinds of token can be exchanged: an access token with its matching session handle,
        // or a request token that authorize() has approved.
        case AuthClass::RequestToken:
            if (!token) return "token_rejected";
            if (token->access) {
                const std::string* handle = request.param("oauth_session_handle");
                if (!handle || token->sessionHandle != *handle) return "token_rejected";
            } else if (!token->authorised) {
                return "token_rejected";
            }
            break;
        default:
            break;
    }
    // Recorded only once every check has passed, so a refused request doesn't use up its nonce.
    nonces_[nonceKey] = now;
    if (nonces_.size() % 1024 == 0)  // now and then, forget nonces past their window
        std::erase_if(nonces_, [&](const auto& entry) { return now - entry.second >= kNonceWindow; });
    return "";
}

// The player exists before the welcome runs, so the callback can use the id. It is called through
// a copy, so a concurrent onNewPlayer() can't replace it in mid-call.
Reply Model::bootstrap(const Request& request, const oauth::Verdict&) {
    bool created = false;
    const int userId = bootstrapPlayer(request, created);
    std::function<void(int)> welcome;
    {
        std::lock_guard<std::mutex> g(mutex_);
        welcome = welcome_;
    }
    // Outside the lock: the welcome may use the model as any test does. Before
    // the answer: what waits for the new player is in its counts.
    if (created && welcome) welcome(userId);
    return bootstrapAnswer(request, userId, created);
}

void Model::onNewPlayer(std::function<void(int)> welcome) {
    std::lock_guard<std::mutex> g(mutex_);
    welcome_ = std::move(welcome);
}

// Picks the account in order: a new one if asked for, the wanted one if this device has used it,
// the device's latest, else a new one. Say a device has used 1 and 3, and 3 last: user_id 1 gives
// 1, but user_id 2 or none gives 3.
int Model::bootstrapPlayer(const Request& request, bool& created) {
    std::lock_guard<std::mutex> g(mutex_);
    const std::string udid = request.param("udid") ? *request.param("udid") : "";
    int userId = 0;
    const std::string* wanted = request.param("user_id");
    const std::string* fresh = request.param("create_new_account");
    auto device = devices_.find(udid);
    const std::vector<int> used = udid.empty() ? std::vector<int>{} : deviceAccounts_.usersOf(udid);
    if (fresh && *fresh == "1") {
        userId = 0;
    } else if (wanted && std::find(used.begin(), used.end(), std::atoi(wanted->c_str())) != used.end()) {
        userId = std::atoi(wanted->c_str());
    } else if (device != devices_.end()) {
        userId = device->second;
    }
    created = userId == 0;
    if (created) {
        users_.push_back("Player " + std::to_string(users_.size() + 1));
        // An id is the user's position in users_ counted from 1, so entries must never be removed
        // or reordered.
        userId = static_cast<int>(users_.size());
    }
    if (!udid.empty()) {
        devices_[udid] = userId;
        deviceAccounts_.add(udid, userId);
    }
    return userId;
}

// Holds mutex_ throughout, so the social, account and achievement calls made here must not come
// back into a locking model method.
Reply Model::bootstrapAnswer(const Request& request, int userId, bool created) {
    std::lock_guard<std::mutex> g(mutex_);
    ++bootstraps_;
    const std::string token = issueToken(true, userId);
    const Token& t = tokens_[token];
    // Comes before the social_ reads below, so the fields they put in the answer reflect this
    // call.
    if (!options_.seed.appId.empty()) social_.playNow(userId, options_.seed.appId);
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><bootstrap>";
    body += xmlElement("id", std::to_string(bootstraps_));
    body += xmlElement("minimum_zaruzudiv_version_supported", "0");
    body += xmlElement("polling_frequency_default", "30");
    body += xmlElement("polling_frequency_in_chat", "3");
    body += "<user>" + xmlElement("id", std::to_string(userId)) +
            xmlElement("name", users_[static_cast<size_t>(userId - 1)]) + social_.lastPlayedFields(userId) +
            xmlElement("gamer_score", std::to_string(social_.totalGamerscore(userId))) + "</user>";
    body += xmlElement("logged_in_user_has_set_name", "false");
    body += xmlElement("logged_in_user_has_friends", "false");
    body += xmlElement("logged_in_user_is_new_user", created ? "true" : "false");
    body += xmlElement("logged_in_user_has_chat_enabled", "true");
    // The sign-ins the user has, so a client bootstrapping again after
    // securing the account keeps knowing it.
    const auto flag = [](bool has) { return has ? "true" : "false"; };
    body +=
        xmlElement("logged_in_user_has_http_basic_credential", flag(account_.emailOf(userId).has_value()));
    body += xmlElement("logged_in_user_has_fbauth_credential",
                       flag(account_.isCredentialLinked(userId, "fbauth")));
    body += xmlElement("logged_in_user_has_twitter_credential",
                       flag(account_.isCredentialLinked(userId, "twitter")));
    // Location sharing as the player's "location" setting has it.
    bool sharesLocation = false;
    for (const AccountState::Setting& s : account_.settings(userId))
        if (s.key == "location") sharesLocation = s.value;
    body += xmlElement("logged_in_user_has_share_location_enabled", flag(sharesLocation));
    body += xmlElement("initialize_presence_service", options_.presenceOnBootstrap ? "true" : "false");
    body += xmlElement("pipe_http_over_presence_service", "false");
    body += xmlElement("access_token", token);
    body += xmlElement("access_token_secret", t.secret);
    body += xmlElement("client_application_id", options_.seed.appId);
    // What waits for the player, as the badges count it: challenges not yet
    // viewed, invitations not yet listed, followers not followed back.
    body += xmlElement("unviewed_challenges_count", std::to_string(social_.unviewedCount(userId)));
    body += xmlElement("pending_friends_count", std::to_string(social_.pendingFriendsOf(userId).size()));
    body += xmlElement("invites_unread_count", std::to_string(social_.unviewedInviteCount(userId)));
    // The running game's profile, so the client knows what the game offers
    // before any page asks.
    if (!options_.seed.appId.empty()) {
        body += GameCatalogue::profilePageInfo(options_.seed.appId, achievementBoard_.hasAchievements());
        body += xmlElement("topic_app_suggestions_id", GameCatalogue::kSuggestionsTopicId);
    }
    body += "</bootstrap>" + achievementBoard_.offlineRecordFor(request, userId) + "</resources>";
    Reply r = Reply::xml(std::move(body));
    r.header("Set-Cookie", "_of_session=" + randomText(32) + "; path=/; secure; HttpOnly");
    return r;
}

// The token belongs to user 0 and can't be exchanged until authorize() names a real user.
Reply Model::requestToken(const Request&) {
    std::lock_guard<std::mutex> g(mutex_);
    const std::string token = issueToken(false, 0);
    return Reply::text(formReply({{"oauth_token", token},
                                  {"oauth_token_secret", tokens_[token].secret},
                                  {"oauth_callback_confirmed", "true"}}));
}

// Serves both a first exchange and a renewal. The token is looked up again because authorise() has
// released the lock since: of two requests exchanging the same token, the later finds it gone and
// is rejected. Each exchange also makes a new session handle, which the client needs for its next
// renewal.
Reply Model::accessToken(const Request&, const oauth::Verdict& verdict) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tokens_.find(verdict.token);
    if (it == tokens_.end()) return Reply::oauthProblem("token_rejected");
    const int userId = it->second.userId;
    tokens_.erase(it);  // a request token is used once; a refreshed access token is replaced
    const std::string token = issueToken(true, userId);
    Token& t = tokens_[token];
    t.sessionHandle = randomText(24);
    Params pairs{
        {"oauth_token", token}, {"oauth_token_secret", t.secret}, {"oauth_session_handle", t.sessionHandle}};
    if (options_.accessTokenLifetime)
        pairs.emplace_back("oauth_expires_in", std::to_string(options_.accessTokenLifetime->count()));
    return Reply::text(formReply(pairs));
}

// Only shows the token; approval is given by authorize().
Reply Model::authorizePage(const Request& request) {
    const std::string* token = request.param("oauth_token");
    Reply r;
    r.body =
        "<html><body><p>Authorise request token " + xmlEscape(token ? *token : "") + "</p></body></html>";
    return r.header("Content-Type", "text/html; charset=utf-8");
}

// mutex_ is not held when the board is called, as the board's clock may need it. The lines arrive
// as finished XML records and so go in unescaped.
Reply Model::activities(const Request& request, const oauth::Verdict& verdict) {
    const int user = userForAccessToken(verdict.token).value_or(0);
    const std::string lines = messaging_.chatMessagesSince(user, request.param("last_seen_chat_message_id"));
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>" + lines + "</resources>");
}

Reply Model::setLocation(const Request&) {
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources/>");
}

Reply Model::presenceQueue(const Request&, const oauth::Verdict& verdict) {
    int user = 0;
    {
        // The scope ends the lock before issuePresenceQueue(), which takes it again.
        std::lock_guard<std::mutex> g(mutex_);
        user = tokens_.at(verdict.token).userId;  // authorise() passed: a live access token
    }
    const std::string name = issuePresenceQueue(user);
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><presence_queue><name>" +
                      xmlEscape(name) + "</name></presence_queue></resources>");
}

std::string Model::grantAccessToken(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    return issueToken(true, userId);
}

std::string Model::tokenSecret(const std::string& token) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tokens_.find(token);
    return it == tokens_.end() ? std::string() : it->second.secret;
}

// Request tokens and expired tokens count as no user, with the same expiry limit as in
// authorise().
std::optional<int> Model::userForAccessToken(const std::string& token) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tokens_.find(token);
    if (it == tokens_.end() || !it->second.access) return std::nullopt;
    if (it->second.expiresAt && nowLocked() >= *it->second.expiresAt) return std::nullopt;
    return it->second.userId;
}

std::string Model::presenceQueueOf(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = presenceQueues_.find(userId);
    return it == presenceQueues_.end() ? std::string() : it->second;
}

// A new name replaces the user's earlier one, and presenceQueueOf() then returns only the latest.
// User 7 gets "/queue/presence.7." followed by 12 random characters.
std::string Model::issuePresenceQueue(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    std::string name = "/queue/presence." + std::to_string(userId) + "." + randomText(12);
    presenceQueues_[userId] = name;
    return name;
}

void Model::putFile(const std::string& face, const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> g(mutex_);
    files_[face + "/" + path] = std::move(reply);
}

// Hands out a copy, so a caller can change the reply without altering the stored one.
std::optional<Reply> Model::file(const std::string& face, const std::string& path) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = files_.find(face + "/" + path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

int Model::addUser(const std::string& name) {
    std::lock_guard<std::mutex> g(mutex_);
    users_.push_back(name);
    return static_cast<int>(users_.size());
}

// Makes this user the device's latest, so its next plain bootstrap signs in as them instead of
// creating a player. The account joins the device's used ones only at that bootstrap.
void Model::bindDevice(const std::string& udid, int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    devices_[udid] = userId;
}

// Fails for an unknown token, an access token or a user id outside 1 to the number of users. Until
// the token is exchanged, a second call can still change its user.
bool Model::authorize(const std::string& requestToken, int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = tokens_.find(requestToken);
    if (it == tokens_.end() || it->second.access || userId < 1 || userId > static_cast<int>(users_.size()))
        return false;
    it->second.authorised = true;
    it->second.userId = userId;
    return true;
}

std::optional<std::string> Model::userName(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    if (userId < 1 || userId > static_cast<int>(users_.size())) return std::nullopt;
    return users_[static_cast<size_t>(userId - 1)];
}

// Refuses a name another user has, compared exactly, case included. The user's own entry is
// skipped, so renaming to the current name succeeds.
bool Model::renameUser(int userId, const std::string& name) {
    std::lock_guard<std::mutex> g(mutex_);
    if (userId < 1 || userId > static_cast<int>(users_.size())) return false;
    for (size_t i = 0; i < users_.size(); ++i)
        if (users_[i] == name && static_cast<int>(i) + 1 != userId) return false;
    users_[static_cast<size_t>(userId - 1)] = name;
    return true;
}

std::string Model::lastAccessToken() {
    std::lock_guard<std::mutex> g(mutex_);
    return lastAccessToken_;
}

int Model::bootstrapCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return bootstraps_;
}

}  // namespace testserver
