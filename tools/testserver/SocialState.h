#pragma once
// The social area's state for the social endpoints (endpoints/Social.cpp):
// who follows whom, the challenge definitions (seeded: 1 "Beat My Distance",
// single attempt; 2 "Race", multi attempt), the challenges sent with their
// data, and each recipient's copy with its result, its attempts, viewed and
// ignored flags (open until a result ends it: isCompleted), who plays which game (with their score in it) and
// which he played last, and the ticker's messages (seeded with three), and the invites players received (each
// "unviewed" until a listing marks it viewed; an ignored one is gone).
//
// Threads: any; every public member takes the state's own lock.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testserver {

class SocialState {
public:
    struct Definition {
        int id;
        std::string name;
        bool multiAttempt;
    };
    struct Challenge {
        int id = 0;
        int definitionId = 0;
        int senderId = 0;
        std::string description, hiddenText, userMessage, data;
        std::string respondingTo;
    };
    struct ChallengeToUser {
        int id = 0;
        int challengeId = 0;
        int recipientId = 0;
        std::string result, resultText;
        int attempts = 0;  // results received
        bool viewed = false, ignored = false;
    };

    struct Ticker {
        std::string message, date;
    };
    struct ReceivedInvite {
        int id = 0;
        int senderId = 0;
        int receiverId = 0;
        std::string message;
        bool viewed = false;
    };

    SocialState();

    void follow(int follower, int followed);
    void unfollow(int follower, int followed);
    std::vector<int> followedBy(int follower);
    std::vector<int> followersOf(int followed);
    // Those who follow the player and whom he does not follow back: his
    // pending friends, as the friends list's second tab shows them.
    std::vector<int> pendingFriendsOf(int userId);

    std::vector<Definition> definitions();
    std::optional<Definition> definition(int id);

    // Stores a challenge and one copy per recipient; answers its id.
    int sendChallenge(Challenge challenge, const std::vector<int>& recipients);
    std::optional<Challenge> challenge(int id);
    std::vector<Challenge> challengesSentBy(int sender);
    std::optional<ChallengeToUser> challengeToUser(int id);
    std::vector<ChallengeToUser> challengesOf(int recipient);
    // Changes a copy (absent values leave it; a result counts an attempt);
    // false when unknown.
    bool updateChallengeToUser(int id, const std::optional<std::string>& result,
                               const std::optional<std::string>& resultText, bool ignore);
    // Whether the copy is done with: it has a result, and that ends it (a
    // challenge of one attempt, or a win); a lost or tied attempt at a
    // challenge of several stays open for the next.
    bool isCompleted(const ChallengeToUser& copy);
    // A player's record in one kind of challenge: the results of the copies
    // he received ("win", "lose", "tie").
    struct Record {
        int wins = 0, losses = 0, ties = 0;
    };
    Record recordIn(int recipient, int definitionId);
    // Marks the recipient's open copies as viewed.
    void markViewed(int recipient);
    int unviewedCount(int recipient);

    // The player plays the game (application id) with that score in it; it
    // is the game he played last.
    void setPlays(int userId, const std::string& appId, int gamerscore);
    // Adds points to the player's score in the game he plays now (it
    // becomes one of his games and the one he played last).
    void addGamerscore(int userId, const std::string& appId, int points);
    // The player plays the game now (he logged in from it or posted a score
    // in it): it joins his games (his score there kept, else 0) and is the
    // game he played last.
    void playNow(int userId, const std::string& appId);
    // The game the player played last (application id); nullopt when he
    // plays none.
    std::optional<std::string> lastPlayedBy(int userId);
    // That game as a user record's fields ("last_played_game_id",
    // "last_played_game_name"); empty when he plays none.
    std::string lastPlayedFields(int userId);
    // The player's score in the game; nullopt when they do not play it.
    std::optional<int> gamerscoreIn(int userId, const std::string& appId);
    // How many of the players `userId` follows play the game.
    int friendsPlaying(int userId, const std::string& appId);
    // The player's scores in all the games he plays, summed.
    int totalGamerscore(int userId);
    // The games (application ids) the player plays, in id order.
    std::vector<std::string> gamesOf(int userId);

    // The ticker's messages, in order (replaces the seeded ones).
    void setTickers(std::vector<Ticker> tickers);
    std::vector<Ticker> tickers();

    // A received invite; answers its id.
    int receiveInvite(int sender, int receiver, std::string message);
    // The receiver's invites not ignored, oldest first.
    std::vector<ReceivedInvite> invitesOf(int receiver);
    void markInvitesViewed(int receiver);
    // The receiver's invites not viewed (nor ignored).
    int unviewedInviteCount(int receiver);
    // Drops the receiver's invite; false when the receiver has no such invite.
    bool ignoreInvite(int receiver, int id);

private:
    std::mutex mutex_;
    std::set<std::pair<int, int>> follows_;  // (follower, followed)
    std::vector<Definition> definitions_;
    std::map<int, Challenge> challenges_;
    std::map<int, ChallengeToUser> copies_;
    std::map<std::pair<std::string, int>, int> plays_;  // (application, player) → score in it
    std::map<int, std::string> lastPlayed_;             // player → application
    std::vector<Ticker> tickers_;
    std::map<int, ReceivedInvite> invites_;
    int nextInviteId_ = 5;
};

}  // namespace testserver
