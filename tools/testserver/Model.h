#pragma once
// The server's state behind one mutex: the application (consumer key and
// secret), users, devices (udid → user), tokens (request and access, with
// their secrets, authorisation, expiry and session handles), nonces seen, and
// files served by the blob and media hosts. Ids are sequential; tokens and
// secrets come from std::mt19937_64(randomSeed), so a fixed seed gives the
// same replies.
//
// Model time (OAuth timestamps, token expiry) is the wall clock given in the
// options, so a test's manual clock and the server agree.
//
// Threads: any; every public member takes the lock. Never held across I/O.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/testserver/AccountState.h"
#include "tools/testserver/AchievementBoard.h"
#include "tools/testserver/CloudBlobs.h"
#include "tools/testserver/DeviceAccounts.h"
#include "tools/testserver/FanbaseState.h"
#include "tools/testserver/GameCatalogue.h"
#include "tools/testserver/Message.h"
#include "tools/testserver/MessagingBoard.h"
#include "tools/testserver/OAuthVerifier.h"
#include "tools/testserver/ProfilePictures.h"
#include "tools/testserver/ScoreBoard.h"
#include "tools/testserver/SocialState.h"

namespace testserver {

// A starting state, built in C++.
struct Seed {
    std::string consumerKey;
    std::string consumerSecret;
    std::string appId;
    std::vector<std::string> users;  // names, given ids 1, 2, …
};

namespace seeds {
Seed empty();  // no application: every signed request is refused as consumer_key_unknown
Seed game();   // the game's application and keys, and the user "Tester"
}  // namespace seeds

// Who may call an endpoint.
enum class AuthClass {
    None,          // no OAuth at all (blob and media hosts, the authorisation page)
    Consumer,      // signed with the consumer key; a token is optional
    RequestToken,  // signed with a request token, or an access token with a session handle
    Token,         // signed with a live access token
};

struct ModelOptions {
    Seed seed;
    uint64_t randomSeed = 1;
    std::optional<std::chrono::seconds> accessTokenLifetime;  // none: unlimited
    bool strictNonces = false;                                // refuse nonces that are not upper-case UUIDs
    bool allowPlaintext = false;
    std::function<int64_t()> wallClock;  // seconds since 1970; system time when empty
    bool presenceOnBootstrap = false;    // the bootstrap's "initialize_presence_service"
};

class Model {
public:
    explicit Model(ModelOptions options);

    // The secrets the verifier needs (they take the lock themselves).
    oauth::Secrets secrets();
    // Checks the verdict against the endpoint's class: answers the
    // oauth_problem to refuse with, or "" when the request may proceed.
    // Records the nonce of an accepted request.
    std::string authorise(AuthClass cls, const Request& request, const oauth::Verdict& verdict);

    // The application the seed's keys belong to (empty for the empty seed):
    // the game a player plays when he logs in or posts a score.
    const std::string& appId() const { return options_.seed.appId; }

    // Endpoints (the request passed authorise()). A bootstrap logs its
    // player in playing the seed's game (SocialState::playNow), so his
    // records name it as the game he last played.
    Reply bootstrap(const Request& request, const oauth::Verdict& verdict);
    // What a new player finds waiting (a seed's welcome: a friend's
    // challenge, an invitation): runs for each player a bootstrap makes,
    // after its reply is decided and outside the model's lock. Replaces the
    // one given before; empty: nothing.
    void onNewPlayer(std::function<void(int userId)> welcome);
    Reply requestToken(const Request& request);
    Reply accessToken(const Request& request, const oauth::Verdict& verdict);
    Reply authorizePage(const Request& request);
    // The poll: the chat lines of the caller's room newer than the ones seen.
    Reply activities(const Request& request, const oauth::Verdict& verdict);
    Reply setLocation(const Request& request);
    // POST presence/queue.xml: issues the caller's presence queue
    // ("/queue/presence.<user>.<random>"; a new one each call).
    Reply presenceQueue(const Request& request, const oauth::Verdict& verdict);

    // Presence: the user a live access token belongs to (none for an unknown,
    // expired or request token), and the user's issued queue (empty when none).
    std::optional<int> userForAccessToken(const std::string& token);
    std::string presenceQueueOf(int userId);
    // Issues a live access token for a user as bootstrap would (tests that
    // skip the OAuth dance).
    std::string grantAccessToken(int userId);
    // A token's secret (empty when the token is unknown), for tests that
    // sign with a granted token.
    std::string tokenSecret(const std::string& token);
    // Cloud blobs and blob-host tickets (their own lock).
    CloudBlobs& cloudBlobs() { return cloudBlobs_; }
    // Players' best scores and the entries score posts carried (own lock).
    ScoreBoard& scoreBoard() { return scoreBoard_; }
    // Issues a queue as the endpoint does (tests that skip the request).
    std::string issuePresenceQueue(int userId);

    // Files of the blob and media hosts: face + path (no leading '/').
    void putFile(const std::string& face, const std::string& path, Reply reply);
    std::optional<Reply> file(const std::string& face, const std::string& path);

    // Mutators and queries for tests.
    int addUser(const std::string& name);
    // The device (udid) belongs to the user: its next bootstrap logs that
    // user in (a device seen before). A bootstrap answers for the user it
    // names ("user_id") when that user was used on the device; it makes a
    // new user, reported as new, for "create_new_account" or an unknown
    // device; every user it logs in is listed among the device's accounts.
    void bindDevice(const std::string& udid, int userId);
    // Marks a request token as authorised by a user (the browser step).
    bool authorize(const std::string& requestToken, int userId);
    void shiftClock(std::chrono::seconds by);
    int64_t now();
    std::optional<std::string> userName(int userId);
    // Renames a user; false when another user has the name already.
    bool renameUser(int userId, const std::string& name);
    // The access token issued last (empty when none).
    std::string lastAccessToken();
    int bootstrapCount();
    // Achievements, leaderboard definitions and unlocks (its own lock).
    AchievementBoard& achievementBoard() { return achievementBoard_; }

    // The social area's state (its own lock).
    SocialState& social() { return social_; }
    // The discovery pages and the players' favourites (its own lock).
    GameCatalogue& games() { return games_; }
    // The account area's state (its own lock).
    AccountState& account() { return account_; }
    // The players' profile pictures (its own lock).
    ProfilePictures& pictures() { return pictures_; }
    // The messaging area's state (its own lock).
    MessagingBoard& messaging() { return messaging_; }
    // The fake social network (its own lock).
    FanbaseState& fanbase() { return fanbase_; }
    // The accounts used on each device (its own lock).
    DeviceAccounts& deviceAccounts() { return deviceAccounts_; }

private:
    struct Token {
        std::string secret;
        bool access = false;
        int userId = 0;
        bool authorised = false;
        std::optional<int64_t> expiresAt;
        std::string sessionHandle;
    };
    // The player a bootstrap logs in (made when new: `created`), joined to
    // the device's accounts.
    int bootstrapPlayer(const Request& request, bool& created);
    Reply bootstrapAnswer(const Request& request, int userId, bool created);
    std::string randomText(size_t length);  // alphanumerics
    std::string issueToken(bool access, int userId);
    int64_t nowLocked() const;

    std::mutex mutex_;
    ModelOptions options_;
    std::mt19937_64 random_;
    int64_t shift_ = 0;
    std::vector<std::string> users_;      // id = index + 1
    std::map<std::string, int> devices_;  // udid → user id
    std::map<std::string, Token> tokens_;
    std::map<std::tuple<std::string, std::string, std::string>, int64_t> nonces_;
    std::map<std::string, Reply> files_;  // face + "/" + path
    std::string lastAccessToken_;
    std::map<int, std::string> presenceQueues_;  // user id → queue name
    std::function<void(int)> welcome_;
    MessagingBoard messaging_;
    DeviceAccounts deviceAccounts_;
    int bootstraps_ = 0;
    SocialState social_;
    GameCatalogue games_;
    FanbaseState fanbase_;
    AccountState account_;
    ProfilePictures pictures_;
    CloudBlobs cloudBlobs_;
    ScoreBoard scoreBoard_;
    AchievementBoard achievementBoard_;
};

}  // namespace testserver
