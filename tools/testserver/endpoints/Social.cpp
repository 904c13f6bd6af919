// The social area: friends (following, followers, the followed players who
// own a game, invitable friends), games and profiles (played games, a
// game's profile page and its comparison, reviews and favourites, the fan
// club), application descriptions, and challenges
// (definitions and their stats, sending with the data part, the
// recipients' copies, results and rejections), invites, social
// notifications, the ticker, the server's clock and announcements. Users come from the
// model; follows and challenges live in SocialState.
//
// Sections: friends · games and profiles · challenges · invites, notifications, ticker, time
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

using endpoints::callerOf;
using endpoints::pathSegment;
using endpoints::resources;

// The longest result text a challenge copy keeps, in bytes.
constexpr size_t kMaxResultText = 255;

// A path segment as a user id; "me" and "@me" are the caller.
int idOf(Model& m, const oauth::Verdict& v, const std::string& segment) {
    if (segment == "me" || segment == "@me") return callerOf(m, v);
    return std::atoi(segment.c_str());
}

bool flagSet(const Request& r, const char* name) {
    const std::string* v = r.param(name);
    return v && (*v == "1" || *v == "true");
}

std::string gameNameOf(const std::string& appId) {
    return GameCatalogue::nameOf(appId);
}

std::string lastPlayedGame(Model& m, int id) {
    return m.social().lastPlayedFields(id);
}

// A player's record: his name, the game he played last and his score over
// the games he plays.
std::string userFields(Model& m, int id) {
    return xmlElement("id", std::to_string(id)) + xmlElement("name", m.userName(id).value_or("Player")) +
           lastPlayedGame(m, id) + xmlElement("gamer_score", std::to_string(m.social().totalGamerscore(id)));
}

std::string user(Model& m, int id) {
    return "<user>" + userFields(m, id) + "</user>";
}

// A player as the caller sees him: with whether the caller follows him
// ("followed_by_local_user") and whether he follows the caller
// ("following_local_user").
std::string userSeenBy(Model& m, int caller, int id) {
    const auto follows = [&](int follower, int followed) {
        const auto ids = m.social().followedBy(follower);
        return std::find(ids.begin(), ids.end(), followed) != ids.end();
    };
    return "<user>" + userFields(m, id) +
           xmlElement("followed_by_local_user", follows(caller, id) ? "true" : "false") +
           xmlElement("following_local_user", follows(id, caller) ? "true" : "false") + "</user>";
}

std::string users(Model& m, const std::vector<int>& ids, const Request& r) {
    std::string out;
    const int perPage = r.param("per_page") ? std::atoi(r.param("per_page")->c_str()) : 25;
    for (size_t i = 0; i < ids.size() && static_cast<int>(i) < std::max(perPage, 1); ++i)
        out += user(m, ids[i]);
    return out;
}

// One "resource_section" with its identifier and a pagination header whose
// total is `total`.
std::string countedSection(const std::string& identifier, size_t total, const std::string& rows) {
    return "<resource_section>" + xmlElement("identifier", identifier) + "<resources><pagination_header>" +
           xmlElement("current_page", "1") + xmlElement("total_pages", total ? "1" : "0") +
           xmlElement("per_page", "25") + xmlElement("total_entries", std::to_string(total)) +
           "</pagination_header>" + rows + "</resources></resource_section>";
}

// --- friends -----------------------------------------------------------------

// A followed player who plays the game, with their score in it.
std::string gamePlayer(Model& m, int caller, int id, const std::string& appId, int gamerscore) {
    return "<game_player>" + xmlElement("app_id", appId) +
           xmlElement("app_gamerscore", std::to_string(gamerscore)) + xmlElement("favorite", "false") +
           userSeenBy(m, caller, id) + "</game_player>";
}

// One page ("page", from 1) of 25 players as the caller sees them, under a
// pagination header counting all of them.
Reply pagedUsers(Model& m, const Request& r, const oauth::Verdict& v, const std::vector<int>& ids) {
    constexpr size_t kPerPage = 25;
    const int asked = r.param("page") ? std::atoi(r.param("page")->c_str()) : 1;
    const size_t page = static_cast<size_t>(std::max(asked, 1));
    const size_t pages = (ids.size() + kPerPage - 1) / kPerPage;
    std::string rows = "<pagination_header>" + xmlElement("current_page", std::to_string(page)) +
                       xmlElement("total_pages", std::to_string(pages)) +
                       xmlElement("per_page", std::to_string(kPerPage)) +
                       xmlElement("total_entries", std::to_string(ids.size())) + "</pagination_header>";
    for (size_t i = (page - 1) * kPerPage; i < ids.size() && i < page * kPerPage; ++i)
        rows += userSeenBy(m, callerOf(m, v), ids[i]);
    return resources(rows);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// users.xml with "name": every other player whose name holds the text (any
// case; an empty text holds in every name), by id, a page at a time.
Reply usersNamed(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string wanted = lowerCase(*r.param("name"));
    std::vector<int> ids;
    for (int id = 1; const std::optional<std::string> name = m.userName(id); ++id)
        if (id != callerOf(m, v) && lowerCase(*name).find(wanted) != std::string::npos) ids.push_back(id);
    return pagedUsers(m, r, v, ids);
}

// users.xml: whom a player follows (sectioned "Online Now" and "All" unless
// "not_sectioned" or "per_page"), or their followers ("scope" =
// "followers", a page at a time; "im-not-following": only those the player
// does not follow back). With "name", a search (usersNamed). With
// "with_client_application", only the players of that game: as game players with their score in it in the
// sectioned form (who is playing), as plain users in the flat one. With "full_alphabetical_list", every one
// of them in one flat list by name.
Reply usersList(Model& m, const Request& r, const oauth::Verdict& v) {
    if (r.param("name")) return usersNamed(m, r, v);
    const std::string* scope = r.param("scope");
    const std::string* who = r.param("user_id");
    const std::string* game = r.param("with_client_application");
    const int id = who ? idOf(m, v, *who) : callerOf(m, v);
    const bool followers = scope && *scope == "followers";
    std::vector<int> ids = !followers                       ? m.social().followedBy(id)
                           : flagSet(r, "im-not-following") ? m.social().pendingFriendsOf(id)
                                                            : m.social().followersOf(id);
    if (game) std::erase_if(ids, [&](int u) { return !m.social().gamerscoreIn(u, *game); });
    if (flagSet(r, "full_alphabetical_list")) {
        std::vector<std::pair<std::string, int>> named;
        for (const int u : ids) named.emplace_back(lowerCase(m.userName(u).value_or("")), u);
        std::sort(named.begin(), named.end());
        std::string rows;
        for (const auto& [name, u] : named) rows += userSeenBy(m, callerOf(m, v), u);
        return resources(rows);
    }
    if (followers) return pagedUsers(m, r, v, ids);
    const bool sectioned = !r.param("not_sectioned") && !r.param("per_page");
    if (!sectioned) return resources(users(m, ids, r));
    std::string rows;
    if (game)
        for (const int u : ids)
            rows += gamePlayer(m, callerOf(m, v), u, *game, m.social().gamerscoreIn(u, *game).value_or(0));
    else
        rows = users(m, ids, r);
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections><resource_section>" +
                      xmlElement("name", "Online Now") + "<resources/></resource_section><resource_section>" +
                      xmlElement("name", "All") + "<resources>" + rows +
                      "</resources></resource_section></resource_sections>");
}

Reply follow(Model& m, const Request& r, const oauth::Verdict& v) {
    const int other = idOf(m, v, pathSegment(r, 1));
    if (!m.userName(other)) return Reply::status(404);
    m.social().follow(callerOf(m, v), other);
    return resources(user(m, other));
}

Reply unfollow(Model& m, const Request& r, const oauth::Verdict& v) {
    const int other = idOf(m, v, pathSegment(r, 1));
    if (flagSet(r, "follower") || (r.param("follower") && *r.param("follower") == "yes"))
        m.social().unfollow(other, callerOf(m, v));
    else
        m.social().unfollow(callerOf(m, v), other);
    return resources("");
}

// The players the caller follows who do not play the game ("1") yet.
Reply invitableFriends(Model& m, const Request& r, const oauth::Verdict& v) {
    std::vector<int> invitable;
    for (int id : m.social().followedBy(callerOf(m, v))) {
        const std::vector<std::string> games = m.social().gamesOf(id);
        if (std::find(games.begin(), games.end(), "1") == games.end()) invitable.push_back(id);
    }
    return resources(users(m, invitable, r));
}

// --- games and profiles --------------------------------------------------------

// The games the test server knows by name (others are "Game <id>").
// One player's stat in a game: whether he has it and his score in it (the
// seeded 40 when he has no score there).
std::string gameStat(Model& m, int userId, const std::string& appId, bool hasGame) {
    const int score = m.social().gamerscoreIn(userId, appId).value_or(hasGame ? 40 : 0);
    return "<user_game_stat>" + xmlElement("user_has_game", hasGame ? "1" : "0") +
           xmlElement("user_id", std::to_string(userId)) +
           xmlElement("user_gamerscore", std::to_string(score)) +
           xmlElement("user_favorited_game", m.games().review(userId, appId).favorite ? "1" : "0") +
           "</user_game_stat>";
}

// A game `player` plays, with his stat and, when the caller is someone
// else, the caller's beside it; its friends are the caller's followed
// players who play it.
std::string playedGame(Model& m, const oauth::Verdict& v, const std::string& name, int appId,
                       int player = 0) {
    const int caller = callerOf(m, v);
    if (!player) player = caller;
    const std::string app = std::to_string(appId);
    std::string stats = gameStat(m, player, app, true);
    if (player != caller) stats += gameStat(m, caller, app, m.social().gamerscoreIn(caller, app).has_value());
    return "<played_game>" + xmlElement("id", app) + xmlElement("name", name) +
           xmlElement("client_application_id", app) + xmlElement("icon_url", "icons/game-" + app + ".png") +
           xmlElement("total_gamerscore", "150") +
           xmlElement("friends_with_app", std::to_string(m.social().friendsPlaying(caller, app))) +
           xmlElement("favorite", m.games().review(player, app).favorite ? "true" : "false") +
           "<user_game_stats>" + stats + "</user_game_stats></played_game>";
}

// apps.xml (the caller's friends' games) and profiles/<id>/list_games (the
// player's games, "only_favorites" for his favourites alone): the games the
// player plays (SocialState), else the seeded "1" and "2".
Reply playedGames(Model& m, const Request& r, const oauth::Verdict& v) {
    const bool listGames = r.path.find("list_games") != std::string::npos;
    const int player = listGames ? idOf(m, v, pathSegment(r, 1)) : callerOf(m, v);
    std::vector<std::string> games = m.social().gamesOf(player);
    if (games.empty()) games = {"1", "2"};
    std::string rows;
    for (const std::string& app : games) {
        if (flagSet(r, "only_favorites") && !m.games().review(player, app).favorite) continue;
        rows += playedGame(m, v, gameNameOf(app), std::atoi(app.c_str()), player);
    }
    return resources(rows);
}

Reply gameProfile(Model& m, const Request& r, const oauth::Verdict&) {
    const std::string id = pathSegment(r, 1);
    const auto profileInfo = [&m](const std::string& app) {
        return GameCatalogue::profilePageInfo(app, m.achievementBoard().hasAchievements());
    };
    if (!r.param("compared_user_id")) return resources(profileInfo(id));
    return resources("<game_profile_page_comparison_info>" + profileInfo(id) +
                     xmlElement("local_user_achievements_score", "30") +
                     xmlElement("compared_users_achievements_score", "20") +
                     xmlElement("local_users_challenges_score", "3") +
                     xmlElement("compared_users_challenges_score", "4") +
                     "</game_profile_page_comparison_info>");
}

// The caller's favourite flag and review of the game; the review text
// changes only when one is sent.
Reply review(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string* text = r.param("client_application_user[review]");
    const std::string app = pathSegment(r, 1);
    const int caller = callerOf(m, v);
    GameCatalogue::Review kept = m.games().review(caller, app);
    kept.favorite = flagSet(r, "client_application_user[favorite]");
    if (text) kept.text = *text;
    m.games().setReview(caller, app, kept);
    return resources("<client_application_user>" + xmlElement("favorite", kept.favorite ? "1" : "0") +
                     xmlElement("review", kept.text) + user(m, caller) + "</client_application_user>");
}

Reply playerReview(Model& m, const Request& r, const oauth::Verdict& v) {
    const int player = idOf(m, v, pathSegment(r, 3));
    const GameCatalogue::Review kept = m.games().review(player, pathSegment(r, 1));
    return resources("<client_application_user>" + xmlElement("favorite", kept.favorite ? "1" : "0") +
                     xmlElement("review", kept.text) + user(m, player) + "</client_application_user>");
}

Reply empty(Model&, const Request&, const oauth::Verdict&) {
    return resources("");
}

// profiles/<id>/: the player's profile in two sections, "friends" (whom he
// follows, as the caller sees them) and "games" (the games he plays), each
// counted by its pagination header.
Reply profile(Model& m, const Request& r, const oauth::Verdict& v) {
    const int id = idOf(m, v, pathSegment(r, 1));
    const std::vector<int> friends = m.social().followedBy(id);
    std::string friendRows;
    for (const int f : friends) friendRows += userSeenBy(m, callerOf(m, v), f);
    const std::vector<std::string> games = m.social().gamesOf(id);
    std::string gameRows;
    for (const std::string& app : games)
        gameRows += playedGame(m, v, gameNameOf(app), std::atoi(app.c_str()));
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections>" +
                      countedSection("friends", friends.size(), friendRows) +
                      countedSection("games", games.size(), gameRows) + "</resource_sections>");
}

Reply gamerscore(Model& m, const Request& r, const oauth::Verdict& v) {
    return resources("<gamerscore>" + xmlElement("user_id", std::to_string(idOf(m, v, pathSegment(r, 1)))) +
                     xmlElement("gamerscore", "1234") + "</gamerscore>");
}

Reply applicationDescription(Model&, const Request& r, const oauth::Verdict&) {
    return resources("<application_description>" + xmlElement("id", "9") + xmlElement("name", "Varnotrek") +
                     xmlElement("icon_url", "") + xmlElement("price", "Free") +
                     xmlElement("current_version", "1.2") + xmlElement("description_brief", "Drive on.") +
                     xmlElement("client_application_id", pathSegment(r, 1)) + "</application_description>");
}

// --- challenges ----------------------------------------------------------------

std::string definitionXml(const SocialState::Definition& d) {
    return "<challenge_definition>" + xmlElement("id", std::to_string(d.id)) + xmlElement("name", d.name) +
           xmlElement("client_application_id", "1") +
           xmlElement("multi_attempt", d.multiAttempt ? "1" : "0") + "</challenge_definition>";
}

std::string challengeXml(Model& m, const SocialState::Challenge& c) {
    const auto d = m.social().definition(c.definitionId);
    return "<challenge>" + xmlElement("id", std::to_string(c.id)) + xmlElement("description", c.description) +
           xmlElement("hidden_text", c.hiddenText) + xmlElement("user_message", c.userMessage) +
           xmlElement("user_data_url",
                      c.data.empty() ? "/empty.blob" : "challenge_data/" + std::to_string(c.id) + ".blob") +
           (d ? definitionXml(*d) : std::string()) + user(m, c.senderId) + "</challenge>";
}

std::string copyXml(Model& m, const SocialState::ChallengeToUser& c) {
    const auto ch = m.social().challenge(c.challengeId);
    return "<challenges_user>" + xmlElement("id", std::to_string(c.id)) +
           xmlElement("result_text", c.resultText) + xmlElement("result", c.result) +
           xmlElement("completed_at", m.social().isCompleted(c) ? "2026-12-01T10:00:00Z" : "") +
           xmlElement("viewed", c.viewed ? "1" : "0") + xmlElement("attempts", std::to_string(c.attempts)) +
           (ch ? challengeXml(m, *ch) : std::string()) + user(m, c.recipientId) + "</challenges_user>";
}

// "<who>_wins", "<who>_losses", "<who>_ties" of a record.
std::string recordXml(const std::string& who, const SocialState::Record& record) {
    return xmlElement(who + "_wins", std::to_string(record.wins)) +
           xmlElement(who + "_losses", std::to_string(record.losses)) +
           xmlElement(who + "_ties", std::to_string(record.ties));
}

Reply definitions(Model& m, const Request& r, const oauth::Verdict& v) {
    std::string out;
    for (const auto& d : m.social().definitions()) {
        if (flagSet(r, "challenge_definition_stats"))
            out += "<challenge_definition_stats>" + definitionXml(d) +
                   recordXml("local_users", m.social().recordIn(callerOf(m, v), d.id)) +
                   (r.param("compared_user_id")
                        ? recordXml("compared_users",
                                    m.social().recordIn(idOf(m, v, *r.param("compared_user_id")), d.id))
                        : std::string()) +
                   "</challenge_definition_stats>";
        else
            out += definitionXml(d);
    }
    return resources(out);
}

Reply definition(Model& m, const Request& r, const oauth::Verdict& v) {
    const auto d = m.social().definition(idOf(m, v, pathSegment(r, 1)));
    return d ? resources(definitionXml(*d)) : Reply::status(404);
}

Reply sendChallenge(Model& m, const Request& r, const oauth::Verdict& v) {
    SocialState::Challenge c;
    auto text = [&](const char* name) { return r.param(name) ? *r.param(name) : std::string(); };
    c.senderId = callerOf(m, v);
    c.definitionId = std::atoi(text("challenge_definition_id").c_str());
    if (!m.social().definition(c.definitionId)) return Reply::status(422);
    c.description = text("challenge_description");
    c.hiddenText = text("challenge_hidden_text");
    c.userMessage = text("challenge_user_message");
    c.respondingTo = text("challenge_response_to_challenge_id");
    if (const Part* data = r.part("challenge_user_data")) c.data = data->bytes;
    std::vector<int> recipients;
    for (const auto& [name, value] : r.params)
        if (name == "challenge_user_ids[]") recipients.push_back(std::atoi(value.c_str()));
    for (const Part& p : r.parts)
        if (p.name == "challenge_user_ids[]" && !p.filename) recipients.push_back(std::atoi(p.bytes.c_str()));
    const int id = m.social().sendChallenge(c, recipients);
    return resources(challengeXml(m, *m.social().challenge(id)));
}

Reply sentChallenges(Model& m, const Request&, const oauth::Verdict& v) {
    std::string out;
    for (const auto& c : m.social().challengesSentBy(callerOf(m, v))) out += challengeXml(m, c);
    return resources(out);
}

// A copy is read by its recipient and by the challenge's sender; the other
// copies of a challenge by its sender and its recipients (the detail page
// lists who else received it). Anyone else: 403.
bool takesPartIn(Model& m, int player, int challengeId) {
    const auto challenge = m.social().challenge(challengeId);
    if (challenge && challenge->senderId == player) return true;
    for (const auto& copy : m.social().challengesOf(player))
        if (copy.challengeId == challengeId) return true;
    return false;
}

bool mayRead(Model& m, int player, const SocialState::ChallengeToUser& copy) {
    if (copy.recipientId == player) return true;
    const auto challenge = m.social().challenge(copy.challengeId);
    return challenge && challenge->senderId == player;
}

Reply challengeCopies(Model& m, const Request& r, const oauth::Verdict& v) {
    const int me = callerOf(m, v);
    std::vector<SocialState::ChallengeToUser> copies = m.social().challengesOf(me);
    if (const std::string* of = r.param("challenge_id")) {
        copies.clear();
        const int challengeId = std::atoi(of->c_str());
        if (std::to_string(challengeId) != *of || !takesPartIn(m, me, challengeId)) return Reply::status(403);
        for (int id = 1; auto c = m.social().challengeToUser(id); ++id)
            if (c->challengeId == challengeId) copies.push_back(*c);
    }
    std::string out;
    for (const auto& c : copies) {
        if (c.ignored) continue;
        if (flagSet(r, "incomplete") && m.social().isCompleted(c)) continue;
        if (flagSet(r, "complete") && !m.social().isCompleted(c)) continue;
        out += copyXml(m, c);
    }
    if (flagSet(r, "mark_as_viewed")) m.social().markViewed(me);
    return resources(out);
}

Reply challengeCopy(Model& m, const Request& r, const oauth::Verdict& v) {
    const auto c = m.social().challengeToUser(idOf(m, v, pathSegment(r, 1)));
    if (!c) return Reply::status(404);
    return mayRead(m, callerOf(m, v), *c) ? resources(copyXml(m, *c)) : Reply::status(403);
}

// Only the signed-in player's own copy changes (another player's: 403); a
// result text longer than kMaxResultText bytes is refused (422).
Reply updateCopy(Model& m, const Request& r, const oauth::Verdict& v) {
    auto param = [&](const char* name) {
        const std::string* p = r.param(name);
        return p ? std::optional<std::string>(*p) : std::nullopt;
    };
    const int id = idOf(m, v, pathSegment(r, 1));
    const auto copy = m.social().challengeToUser(id);
    if (!copy) return Reply::status(404);
    if (copy->recipientId != callerOf(m, v)) return Reply::status(403);
    const std::optional<std::string> resultText = param("challenges_user[result_text]");
    if (resultText && resultText->size() > kMaxResultText)
        return Reply::formErrors(
            {{"result_text", "is too long (at most " + std::to_string(kMaxResultText) + " characters)"}});
    m.social().updateChallengeToUser(id, param("challenges_user[result]"), resultText,
                                     flagSet(r, "challenges_user[ignored]"));
    return resources("");
}

Reply challengeData(Model& m, const Request& r, const oauth::Verdict& v) {
    const auto c = m.social().challenge(idOf(m, v, pathSegment(r, 1).substr(0, pathSegment(r, 1).find('.'))));
    return c ? Reply::raw(c->data) : Reply::status(404);
}

// --- invites, notifications, ticker, time ----------------------------------------

// The game's invite definitions: "1" is the primary one, any other id
// answers a definition of that id.
std::string inviteDefinitionXml(const std::string& id) {
    return "<invite_definition>" + xmlElement("id", id) + xmlElement("client_application_name", "Varnotrek") +
           xmlElement("client_application_id", "1") +
           xmlElement("invite_identifier", id == "1" ? "primary" : "race-" + id) +
           xmlElement("invite_icon_url", "icons/invite-" + id + ".png") +
           xmlElement("sender_incentive_text",
                      "Invite your friends to race you on the coast road. Each friend who joins unlocks a "
                      "night road for you both.") +
           xmlElement("suggested_sender_message", "Come race with me") + "</invite_definition>";
}

Reply primaryInvite(Model&, const Request&, const oauth::Verdict&) {
    return resources(inviteDefinitionXml("1"));
}

Reply inviteDefinition(Model&, const Request& r, const oauth::Verdict&) {
    const std::string segment = pathSegment(r, 1);
    return resources(inviteDefinitionXml(segment.substr(0, segment.find('.'))));
}

// The caller's received invites, oldest first; "mark_viewed=true" marks
// them viewed after the listing (which still shows them as they were).
Reply invites(Model& m, const Request& r, const oauth::Verdict& v) {
    const int caller = callerOf(m, v);
    std::string body;
    for (const SocialState::ReceivedInvite& invite : m.social().invitesOf(caller))
        body += "<invite>" + xmlElement("id", std::to_string(invite.id)) + "<sender>" +
                xmlElement("id", std::to_string(invite.senderId)) +
                xmlElement("name", m.userName(invite.senderId).value_or("Player")) + "</sender><receiver>" +
                xmlElement("id", std::to_string(caller)) + "</receiver>" +
                xmlElement("client_application_name", "Varnotrek") +
                xmlElement("invite_identifier", "primary") + xmlElement("user_message", invite.message) +
                xmlElement("state", invite.viewed ? "viewed" : "unviewed") + "</invite>";
    if (flagSet(r, "mark_viewed")) m.social().markInvitesViewed(caller);
    return resources(body);
}

// POST invites.xml: refused (422) without the definition ("key") or without
// any receiver in the three lists.
Reply sendInvite(Model&, const Request& r, const oauth::Verdict&) {
    if (!r.param("key")) return Reply::status(422);
    const bool anyReceiver = r.param("invite[receivers][]") || r.param("invite[sms_receivers][]") ||
                             r.param("invite[email_receivers][]");
    return anyReceiver ? resources("") : Reply::status(422);
}

// PUT invites/<id>/ignore: 404 for an invite the caller has not got.
Reply ignoreInvite(Model& m, const Request& r, const oauth::Verdict& v) {
    return m.social().ignoreInvite(callerOf(m, v), std::atoi(pathSegment(r, 1).c_str())) ? resources("")
                                                                                         : Reply::status(404);
}

// The web page of one received invite, with its "zaruzudiv:ignoreInvite"
// link; 404 for an invite the caller has not got.
Reply inviteWebPage(Model& m, const Request& r, const oauth::Verdict& v) {
    const int caller = callerOf(m, v);
    const std::string id = pathSegment(r, 2);
    for (const SocialState::ReceivedInvite& invite : m.social().invitesOf(caller)) {
        if (std::to_string(invite.id) != id) continue;
        const std::string sender = xmlEscape(m.userName(invite.senderId).value_or("Player"));
        return Reply::raw(
            "<!DOCTYPE html><html><head><title>Invitation</title><style>body{margin:0;font-size:15px;"
            "color:#20262e;background:#f3f0e8}h1{margin:0;padding:12px 14px;font-size:20px;color:#fff;"
            "background:#2f5f3a}p{margin:8px 14px}.message{padding:8px 10px;border:1px solid #c9c3b3;"
            "background:#fff}a[href]{color:#1d62b8}</style></head><body><h1>" +
                sender + " invited you to Varnotrek</h1><p class=\"message\">" + xmlEscape(invite.message) +
                "</p><p>Race up an endless road that narrows and turns as you go.</p>"
                "<p><a href=\"zaruzudiv:ignoreInvite?" +
                id + "\">Ignore this invitation</a></p></body></html>\n",
            "text/html; charset=utf-8");
    }
    return Reply::status(404);
}

Reply notificationImage(Model&, const Request& r, const oauth::Verdict&) {
    const std::string* name = r.param("image_name");
    if (!name) return Reply::status(422);
    return resources("<image_url>" +
                     xmlElement("url", "https://media.zz.test/notification/" + *name + ".png") +
                     "</image_url>");
}

// POST notifications.xml: a post to the caller's networks ("networks[]":
// "Twitter", "Fbauth"). A network the caller linked without granting its
// extended rights refuses the post with 430 naming the credential
// ("TwitterCredential", "FbauthCredential"); otherwise the post is recorded.
Reply postNotification(Model& m, const Request& r, const oauth::Verdict& v) {
    const int caller = m.userForAccessToken(v.token).value_or(0);
    std::vector<std::string> missing;
    for (const auto& [name, value] : r.params) {
        if (name != "networks[]") continue;
        if (value != "Fbauth" && value != "Twitter") return Reply::status(422);
        const char* type = value == "Twitter" ? "twitter" : "fbauth";
        if (m.account().isCredentialLinked(caller, type) && !m.account().hasExtendedCredential(caller, type))
            missing.push_back(value + "Credential");
    }
    if (!missing.empty()) return Reply::extendedCredentials(missing);
    const std::string* message = r.param("msg");
    m.account().addSocialNotification(caller, message ? *message : std::string());
    return resources("");
}

Reply tickers(Model& m, const Request&, const oauth::Verdict&) {
    std::string rows;
    int id = 0;
    for (const SocialState::Ticker& t : m.social().tickers())
        rows += "<ticker>" + xmlElement("id", std::to_string(++id)) + xmlElement("message", t.message) +
                xmlElement("date", t.date) + "</ticker>";
    return resources(rows);
}

Reply serverTime(Model& m, const Request&, const oauth::Verdict&) {
    const int64_t now = m.now();
    char stamp[32];
    const time_t t = static_cast<time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return resources("<server_timestamp>" + xmlElement("timestamp", stamp) +
                     xmlElement("seconds_since_epoch", std::to_string(now)) + "</server_timestamp>");
}

// Announcements: the game's (first section) and its developer's (second),
// unread when posted after "since" (the HTTP date form; without it none is
// unread).
struct Announcement {
    const char* id;
    const char* subject;
    const char* body;
    const char* created;  // server date
    const char* updated;
    bool sticky;
    bool developer;
};
constexpr Announcement kAnnouncements[] = {
    {"11", "Coast road open", MessagingBoard::kCoastRoadText, "2026-12-01T09:00:00Z", "2026-12-02T09:00:00Z",
     false, false},
    {"12", "Winter tyres", MessagingBoard::kWinterTyresText, "2026-12-05T09:00:00Z", "2026-12-05T09:00:00Z",
     true, false},
    {"13", "Night driving", MessagingBoard::kNightDrivingText, "2026-11-20T09:00:00Z", "2026-12-06T09:00:00Z",
     false, false},
    {"21", "New game coming", MessagingBoard::kNewGameText, "2026-12-03T09:00:00Z", "2026-12-03T09:00:00Z",
     false, true},
};

std::optional<int64_t> httpDate(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S %z", &tm);
    if (!end || *end) return std::nullopt;
    const long offset = tm.tm_gmtoff;
    return static_cast<int64_t>(timegm(&tm)) - offset;
}

int64_t serverDate(const char* text) {
    std::tm tm{};
    strptime(text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return static_cast<int64_t>(timegm(&tm));
}

Reply announcements(Model&, const Request& r, const oauth::Verdict&) {
    std::optional<int64_t> since;
    if (const std::string* text = r.param("since")) {
        since = httpDate(*text);
        if (!since) return Reply::status(422, "since is not an HTTP date: " + *text);
    }
    std::string sections[2];
    for (const Announcement& a : kAnnouncements) {
        const bool unread = since && serverDate(a.created) > *since;
        sections[a.developer ? 1 : 0] +=
            "<discussion>" + xmlElement("id", a.id) + xmlElement("subject", a.subject) +
            xmlElement("updated_at", a.updated) + xmlElement("sticky", a.sticky ? "true" : "false") +
            xmlElement("important", "false") + xmlElement("unread", unread ? "true" : "false") + "<post>" +
            xmlElement("body", a.body) + "</post>" + xmlElement("created_at", a.created) + "</discussion>";
    }
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections><resource_section>" +
                      xmlElement("name", "Game") + "<resources>" + sections[0] +
                      "</resources></resource_section>" + "<resource_section>" +
                      xmlElement("name", "Developer") + "<resources>" + sections[1] +
                      "</resources></resource_section></resource_sections>");
}

const Endpoint kSocial[] = {
    {"api", "GET", "users.xml", AuthClass::Token, usersList},
    {"api", "POST", "users/:id/following.xml", AuthClass::Token, follow},
    {"api", "DELETE", "users/:id/following.xml", AuthClass::Token, unfollow},
    {"api", "GET", "invites/new/invitable_friends", AuthClass::Token, invitableFriends},
    {"api", "GET", "apps.xml", AuthClass::Token, playedGames},
    {"api", "GET", "apps/:id", AuthClass::Token, gameProfile},
    {"api", "GET", "profiles/viewed_own", AuthClass::Token, empty},
    {"api", "GET", "profiles/:id/list_games", AuthClass::Token, playedGames},
    {"api", "GET", "profiles/:id/gamerscore", AuthClass::Token, gamerscore},
    {"api", "GET", "profiles/:id/", AuthClass::Token, profile},
    {"api", "GET", "client_applications/:id/users/:user", AuthClass::Token, playerReview},
    {"api", "POST", "client_applications/:id/users/review.xml", AuthClass::Token, review},
    {"api", "GET", "client_application_users/fan_club", AuthClass::Token, empty},
    {"api", "GET", "client_applications/:id/application_descriptions.xml", AuthClass::Token,
     applicationDescription},
    {"api", "GET", "challenge_definitions.xml", AuthClass::Token, definitions},
    {"api", "GET", "challenge_definitions/:id", AuthClass::Token, definition},
    {"api", "POST", "challenges.xml", AuthClass::Token, sendChallenge},
    {"api", "GET", "challenges.xml", AuthClass::Token, sentChallenges},
    {"api", "GET", "challenges_users.xml", AuthClass::Token, challengeCopies},
    {"api", "GET", "challenges_users/:id", AuthClass::Token, challengeCopy},
    {"api", "POST", "challenges_users/:id/update.xml", AuthClass::Token, updateCopy},
    {"api", "GET", "challenge_data/:id", AuthClass::None, challengeData},
    {"api", "GET", "invite_definitions/primary", AuthClass::Token, primaryInvite},
    {"api", "GET", "invite_definitions/:id", AuthClass::Token, inviteDefinition},
    {"api", "GET", "invites.xml", AuthClass::Token, invites},
    {"api", "POST", "invites.xml", AuthClass::Token, sendInvite},
    {"api", "PUT", "invites/:id/ignore", AuthClass::Token, ignoreInvite},
    {"api", "GET", "client_webviews/invites/:id", AuthClass::Token, inviteWebPage},
    {"api", "GET", "client_applications/:id/notification_images/show.xml", AuthClass::Token,
     notificationImage},
    {"api", "POST", "notifications.xml", AuthClass::Token, postNotification},
    {"api", "GET", "tickers.xml", AuthClass::Token, tickers},
    {"api", "GET", "server_timestamp", AuthClass::Token, serverTime},
    {"api", "GET", "client_applications/:id/forums/announcements.xml", AuthClass::Token, announcements},
};

}  // namespace

std::span<const Endpoint> socialEndpoints() {
    return kSocial;
}

}  // namespace testserver
