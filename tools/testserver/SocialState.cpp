/*
 * Keeps follows, challenges, game scores, ticker messages and invites in memory, and answers
 * questions by map lookups or linear scans. Public members lock the one mutex_, which is not
 * recursive, so a member holding it must read the containers directly rather than call another
 * member. Getters hand out copies, which stay valid after the lock is released, but two calls in a
 * row are not one atomic step. A sent challenge is stored once, and each recipient gets a separate
 * copy that refers to it by id; results, viewed flags and win records all work on these copies.
 */
#include "tools/testserver/SocialState.h"

#include "tools/testserver/GameCatalogue.h"
#include "tools/testserver/Message.h"

namespace testserver {

// The last field is multiAttempt: a lost "Race" stays open for another try, while any non-empty
// result ends "Beat My Distance" (isCompleted).
SocialState::SocialState()
    : definitions_{{1, "Beat My Distance", false}, {2, "Race", true}},
      tickers_{{"Road works on the coast", "yesterday, 10:00"},
               {"Weekend cup: the longest run on the Ridge road wins a gold badge", "today, 08:30"},
               {"New leaderboard: Longest Drift", "today, 09:15"}} {}

void SocialState::setPlays(int userId, const std::string& appId, int gamerscore) {
    std::lock_guard<std::mutex> g(mutex_);
    // Overwrites the score, where addGamerscore adds to it and playNow keeps it.
    plays_[{appId, userId}] = gamerscore;
    lastPlayed_[userId] = appId;
}

void SocialState::addGamerscore(int userId, const std::string& appId, int points) {
    std::lock_guard<std::mutex> g(mutex_);
    // operator[] starts a missing entry at 0, so the first 10 points in a new game leave a score
    // of 10.
    plays_[{appId, userId}] += points;
    lastPlayed_[userId] = appId;
}

void SocialState::playNow(int userId, const std::string& appId) {
    std::lock_guard<std::mutex> g(mutex_);
    // try_emplace does nothing when the entry exists; an assignment here would reset the player's
    // score to 0 each time he plays.
    plays_.try_emplace({appId, userId}, 0);
    lastPlayed_[userId] = appId;
}

std::optional<std::string> SocialState::lastPlayedBy(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    const auto it = lastPlayed_.find(userId);
    if (it == lastPlayed_.end()) return std::nullopt;
    return it->second;
}

std::string SocialState::lastPlayedFields(int userId) {
    // lastPlayedBy locks and unlocks by itself. Taking mutex_ here first would deadlock.
    const std::optional<std::string> app = lastPlayedBy(userId);
    if (!app) return "";
    return xmlElement("last_played_game_id", *app) +
           xmlElement("last_played_game_name", GameCatalogue::nameOf(*app));
}

std::optional<int> SocialState::gamerscoreIn(int userId, const std::string& appId) {
    std::lock_guard<std::mutex> g(mutex_);
    const auto it = plays_.find({appId, userId});
    // A missing entry means the player does not play the game; a stored 0 means he does, without
    // points yet.
    if (it == plays_.end()) return std::nullopt;
    return it->second;
}

int SocialState::friendsPlaying(int userId, const std::string& appId) {
    std::lock_guard<std::mutex> g(mutex_);
    int n = 0;
    for (const auto& [follower, followed] : follows_)
        if (follower == userId && plays_.count({appId, followed})) ++n;
    return n;
}

int SocialState::totalGamerscore(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    int total = 0;
    for (const auto& [key, score] : plays_)
        if (key.second == userId) total += score;
    return total;
}

std::vector<std::string> SocialState::gamesOf(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> games;
    // The map sorts by application id first, and a (game, player) key occurs once, so the result
    // is in id order without duplicates.
    for (const auto& [key, score] : plays_)
        if (key.second == userId) games.push_back(key.first);
    return games;
}

void SocialState::setTickers(std::vector<Ticker> tickers) {
    std::lock_guard<std::mutex> g(mutex_);
    tickers_ = std::move(tickers);
}

std::vector<SocialState::Ticker> SocialState::tickers() {
    std::lock_guard<std::mutex> g(mutex_);
    return tickers_;
}

void SocialState::follow(int follower, int followed) {
    std::lock_guard<std::mutex> g(mutex_);
    // follows_ is a set, so following the same player twice leaves one pair and a single unfollow
    // removes it.
    follows_.insert({follower, followed});
}

void SocialState::unfollow(int follower, int followed) {
    std::lock_guard<std::mutex> g(mutex_);
    follows_.erase({follower, followed});
}

std::vector<int> SocialState::followedBy(int follower) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<int> out;
    for (const auto& [from, to] : follows_)
        if (from == follower) out.push_back(to);
    return out;
}

std::vector<int> SocialState::followersOf(int followed) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<int> out;
    for (const auto& [from, to] : follows_)
        if (to == followed) out.push_back(from);
    return out;
}

std::vector<int> SocialState::pendingFriendsOf(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<int> out;
    // With the pairs (2,1), (3,1) and (1,3), player 1 gets only 2 back, since he already follows
    // 3.
    for (const auto& [from, to] : follows_)
        if (to == userId && !follows_.contains({userId, from})) out.push_back(from);
    return out;
}

std::vector<SocialState::Definition> SocialState::definitions() {
    std::lock_guard<std::mutex> g(mutex_);
    return definitions_;
}

std::optional<SocialState::Definition> SocialState::definition(int id) {
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& d : definitions_)
        if (d.id == id) return d;
    return std::nullopt;
}

int SocialState::sendChallenge(Challenge challenge, const std::vector<int>& recipients) {
    std::lock_guard<std::mutex> g(mutex_);
    // Size plus one gives 1, 2, 3 and so on, and stays unique only because nothing erases from
    // challenges_; a removal would let a new challenge overwrite an old one. The id is set before
    // storing so that the stored value carries it.
    challenge.id = static_cast<int>(challenges_.size()) + 1;
    challenges_[challenge.id] = challenge;
    for (int recipient : recipients) {
        ChallengeToUser copy;
        // Copy ids run on across challenges under the same no-erase rule: a first challenge to two
        // players makes copies 1 and 2, and the next one starts at 3. A recipient listed twice
        // gets two copies, and an empty list stores the challenge alone.
        copy.id = static_cast<int>(copies_.size()) + 1;
        copy.challengeId = challenge.id;
        copy.recipientId = recipient;
        copies_[copy.id] = copy;
    }
    return challenge.id;
}

std::optional<SocialState::Challenge> SocialState::challenge(int id) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = challenges_.find(id);
    return it == challenges_.end() ? std::nullopt : std::optional<Challenge>(it->second);
}

std::vector<SocialState::Challenge> SocialState::challengesSentBy(int sender) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<Challenge> out;
    for (const auto& [id, c] : challenges_)
        if (c.senderId == sender) out.push_back(c);
    return out;
}

std::optional<SocialState::ChallengeToUser> SocialState::challengeToUser(int id) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = copies_.find(id);
    return it == copies_.end() ? std::nullopt : std::optional<ChallengeToUser>(it->second);
}

std::vector<SocialState::ChallengeToUser> SocialState::challengesOf(int recipient) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<ChallengeToUser> out;
    for (const auto& [id, c] : copies_)
        if (c.recipientId == recipient) out.push_back(c);
    return out;
}

bool SocialState::updateChallengeToUser(int id, const std::optional<std::string>& result,
                                        const std::optional<std::string>& resultText, bool ignore) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = copies_.find(id);
    if (it == copies_.end()) return false;
    // A present but empty result also counts as an attempt, yet leaves the copy open, because
    // isCompleted tests for an empty string.
    if (result) {
        it->second.result = *result;
        ++it->second.attempts;
    }
    if (resultText) it->second.resultText = *resultText;
    // The flag can only be set here; passing false leaves an ignored copy ignored.
    if (ignore) it->second.ignored = true;
    return true;
}

bool SocialState::isCompleted(const ChallengeToUser& copy) {
    // Reads only the caller's snapshot, so no lock is needed yet; a later change to the stored
    // copy is not seen.
    if (copy.result.empty()) return false;
    std::lock_guard<std::mutex> g(mutex_);
    const auto challenge = challenges_.find(copy.challengeId);
    // A copy whose challenge is unknown counts as completed once it has a result.
    if (challenge == challenges_.end()) return true;
    // For definition 2, "win" gives true and "lose" or "tie" false. For definition 1 the condition
    // never holds, so the loop runs out and any result gives true.
    for (const auto& d : definitions_)
        if (d.id == challenge->second.definitionId && d.multiAttempt) return copy.result == "win";
    return true;
}

void SocialState::markViewed(int recipient) {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& [id, c] : copies_)
        if (c.recipientId == recipient && c.result.empty()) c.viewed = true;
}

SocialState::Record SocialState::recordIn(int recipient, int definitionId) {
    std::lock_guard<std::mutex> g(mutex_);
    Record record;
    for (const auto& [id, copy] : copies_) {
        const auto challenge = challenges_.find(copy.challengeId);
        // The end() test must come before the definition check, which dereferences the iterator.
        if (copy.recipientId != recipient || challenge == challenges_.end() ||
            challenge->second.definitionId != definitionId)
            continue;
        // A copy holds only its latest result, so a loss followed by a win on the same copy counts
        // as one win and no loss.
        if (copy.result == "win") ++record.wins;
        if (copy.result == "lose") ++record.losses;
        if (copy.result == "tie") ++record.ties;
    }
    return record;
}

int SocialState::unviewedCount(int recipient) {
    std::lock_guard<std::mutex> g(mutex_);
    int n = 0;
    for (const auto& [id, c] : copies_)
        if (c.recipientId == recipient && !c.viewed && !c.ignored) ++n;
    return n;
}

int SocialState::receiveInvite(int sender, int receiver, std::string message) {
    std::lock_guard<std::mutex> g(mutex_);
    // Ids come from a counter, not from the map's size, because ignoreInvite erases entries and a
    // size-based id could then hit a live invite.
    const int id = nextInviteId_++;
    invites_[id] = ReceivedInvite{id, sender, receiver, std::move(message), false};
    return id;
}

std::vector<SocialState::ReceivedInvite> SocialState::invitesOf(int receiver) {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<ReceivedInvite> out;
    // Ids only grow, so map order is arrival order.
    for (const auto& [id, invite] : invites_)
        if (invite.receiverId == receiver) out.push_back(invite);
    return out;
}

void SocialState::markInvitesViewed(int receiver) {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& [id, invite] : invites_)
        if (invite.receiverId == receiver) invite.viewed = true;
}

int SocialState::unviewedInviteCount(int receiver) {
    std::lock_guard<std::mutex> g(mutex_);
    // Ignored invites need no test here, as they are already erased from the map.
    return static_cast<int>(std::count_if(invites_.begin(), invites_.end(), [&](const auto& entry) {
        return entry.second.receiverId == receiver && !entry.second.viewed;
    }));
}

bool SocialState::ignoreInvite(int receiver, int id) {
    std::lock_guard<std::mutex> g(mutex_);
    const auto found = invites_.find(id);
    // An invite of another receiver is answered like an unknown id and stays in place.
    if (found == invites_.end() || found->second.receiverId != receiver) return false;
    invites_.erase(found);
    return true;
}

}  // namespace testserver
