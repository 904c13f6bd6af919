// The social area: friends (following, followers, the followed players who
// own a game, invitable friends), games and profiles (played games, a
// game's profile page and its comparison, reviews and favourites, the fan
// club), game discovery pages, application descriptions, and challenges
// (definitions and their stats, sending with the data part, the
// recipients' copies, results and rejections), invites, social
// notifications, the ticker, the server's clock and announcements. Users come from the
// model; follows and challenges live in SocialState.
//
// Sections: friends · games and profiles · challenges · invites, notifications, ticker, time
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

using endpoints::callerOf;
using endpoints::pathSegment;
using endpoints::resources;

// A path segment as a user id; "me" and "@me" are the caller.
int idOf(Model& m, const oauth::Verdict& v, const std::string& segment) {
    if (segment == "me" || segment == "@me") return callerOf(m, v);
    return std::atoi(segment.c_str());
}

bool flagSet(const Request& r, const char* name) {
    const std::string* v = r.param(name);
    return v && (*v == "1" || *v == "true");
}

std::string user(Model& m, int id) {
    return "<user>" + xmlElement("id", std::to_string(id)) +
           xmlElement("name", m.userName(id).value_or("Player")) + "</user>";
}

std::string users(Model& m, const std::vector<int>& ids, const Request& r) {
    std::string out;
    const int perPage = r.param("per_page") ? std::atoi(r.param("per_page")->c_str()) : 25;
    for (size_t i = 0; i < ids.size() && static_cast<int>(i) < std::max(perPage, 1); ++i)
        out += user(m, ids[i]);
    return out;
}

// --- friends -----------------------------------------------------------------

// A followed player who plays the game, with their score in it.
std::string gamePlayer(Model& m, int id, const std::string& appId, int gamerscore) {
    return "<game_player>" + xmlElement("app_id", appId) +
           xmlElement("app_gamerscore", std::to_string(gamerscore)) + xmlElement("favorite", "false") +
           user(m, id) + "</game_player>";
}

// users.xml: whom a player follows (sectioned "Online Now" and "All" unless
// "not_sectioned" or "per_page"), or their followers ("scope" =
// "followers"). With "with_client_application", only the players of that
// game: as game players with their score in it in the sectioned form
// (who is playing), as plain users in the flat one.
Reply usersList(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string* scope = r.param("scope");
    const std::string* who = r.param("user_id");
    const std::string* game = r.param("with_client_application");
    const int id = who ? idOf(m, v, *who) : callerOf(m, v);
    const bool followers = scope && *scope == "followers";
    std::vector<int> ids = followers ? m.social().followersOf(id) : m.social().followedBy(id);
    if (followers && flagSet(r, "im-not-following")) {
        const auto mine = m.social().followedBy(id);
        std::erase_if(ids, [&](int u) { return std::find(mine.begin(), mine.end(), u) != mine.end(); });
    }
    if (game) std::erase_if(ids, [&](int u) { return !m.social().gamerscoreIn(u, *game); });
    const bool sectioned = !followers && !r.param("not_sectioned") && !r.param("per_page");
    if (!sectioned) return resources(users(m, ids, r));
    std::string rows;
    if (game)
        for (const int u : ids)
            rows += gamePlayer(m, u, *game, m.social().gamerscoreIn(u, *game).value_or(0));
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

Reply invitableFriends(Model&, const Request&, const oauth::Verdict&) {
    return resources("");
}

// --- games and profiles --------------------------------------------------------

std::string playedGame(Model& m, const oauth::Verdict& v, const std::string& name, int appId) {
    return "<played_game>" + xmlElement("id", std::to_string(appId)) + xmlElement("name", name) +
           xmlElement("client_application_id", std::to_string(appId)) +
           xmlElement("total_gamerscore", "150") + xmlElement("friends_with_app", "2") +
           xmlElement("favorite", "true") + "<user_game_stats><user_game_stat>" +
           xmlElement("user_has_game", "1") + xmlElement("user_id", std::to_string(callerOf(m, v))) +
           xmlElement("user_gamerscore", "40") + "</user_game_stat></user_game_stats></played_game>";
}

Reply playedGames(Model& m, const Request&, const oauth::Verdict& v) {
    return resources(playedGame(m, v, "Varnotrek", 1) + playedGame(m, v, "Other Road", 2));
}

std::string profileInfo(const std::string& id) {
    return "<game_profile_page_info>" + xmlElement("id", id) + xmlElement("name", "Varnotrek") +
           xmlElement("short_name", "Trek") + xmlElement("has_leaderboards", "true") +
           xmlElement("has_challenges", "1") + xmlElement("is_owned_by_local_player", "true") +
           xmlElement("suggestions_topic_id", "77") + "</game_profile_page_info>";
}

Reply gameProfile(Model&, const Request& r, const oauth::Verdict&) {
    const std::string id = pathSegment(r, 1);
    if (!r.param("compared_user_id")) return resources(profileInfo(id));
    return resources("<game_profile_page_comparison_info>" + profileInfo(id) +
                     xmlElement("local_user_achievements_score", "30") +
                     xmlElement("compared_users_achievements_score", "20") +
                     xmlElement("local_users_challenges_score", "3") +
                     xmlElement("compared_users_challenges_score", "4") +
                     "</game_profile_page_comparison_info>");
}

Reply review(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string* text = r.param("client_application_user[review]");
    const std::string* fav = r.param("client_application_user[favorite]");
    return resources("<client_application_user>" + xmlElement("favorite", fav ? *fav : "0") +
                     xmlElement("review", text ? *text : "") + user(m, callerOf(m, v)) +
                     "</client_application_user>");
}

Reply playerReview(Model& m, const Request& r, const oauth::Verdict& v) {
    return resources("<client_application_user>" + xmlElement("favorite", "1") +
                     xmlElement("review", "Fast and fun") + user(m, idOf(m, v, pathSegment(r, 3))) +
                     "</client_application_user>");
}

Reply empty(Model&, const Request&, const oauth::Verdict&) {
    return resources("");
}

Reply profile(Model& m, const Request& r, const oauth::Verdict& v) {
    return resources(user(m, idOf(m, v, pathSegment(r, 1))) + playedGame(m, v, "Varnotrek", 1));
}

Reply gamerscore(Model& m, const Request& r, const oauth::Verdict& v) {
    return resources("<gamerscore>" + xmlElement("user_id", std::to_string(idOf(m, v, pathSegment(r, 1)))) +
                     xmlElement("gamerscore", "1234") + "</gamerscore>");
}

Reply discovery(Model& m, const Request& r, const oauth::Verdict& v) {
    const std::string* orientation = r.param("orientation");
    return resources(
        "<game_discovery_image_hyperlink>" + xmlElement("id", "1") + xmlElement("seconds_to_display", "2.5") +
        xmlElement("image_url", "banner-" + (orientation ? *orientation : std::string()) + ".png") +
        xmlElement("target_application_ipurchase_id", "") +
        xmlElement("target_discovery_action_name", "racing") +
        "</game_discovery_image_hyperlink><game_discovery_news_item>" + xmlElement("id", "2") +
        xmlElement("title", "New roads") + "</game_discovery_news_item><game_discovery_category>" +
        xmlElement("id", "3") + xmlElement("name", "Racing") +
        xmlElement("target_discovery_action_name", "racing") + "</game_discovery_category>" +
        playedGame(m, v, "Varnotrek", 1));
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
           xmlElement("completed_at", c.result.empty() ? "" : "2026-12-01T10:00:00Z") +
           xmlElement("viewed", c.viewed ? "1" : "0") + xmlElement("attempts", "0") +
           (ch ? challengeXml(m, *ch) : std::string()) + user(m, c.recipientId) + "</challenges_user>";
}

Reply definitions(Model& m, const Request& r, const oauth::Verdict&) {
    std::string out;
    for (const auto& d : m.social().definitions()) {
        if (flagSet(r, "challenge_definition_stats"))
            out += "<challenge_definition_stats>" + definitionXml(d) + xmlElement("local_users_wins", "2") +
                   xmlElement("local_users_losses", "1") + xmlElement("local_users_ties", "0") +
                   (r.param("compared_user_id") ? xmlElement("compared_users_wins", "5") : std::string()) +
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

Reply challengeCopies(Model& m, const Request& r, const oauth::Verdict& v) {
    const int me = callerOf(m, v);
    std::vector<SocialState::ChallengeToUser> copies = m.social().challengesOf(me);
    if (const std::string* of = r.param("challenge_id")) {
        copies.clear();
        for (int id = 1; auto c = m.social().challengeToUser(id); ++id)
            if (std::to_string(c->challengeId) == *of) copies.push_back(*c);
    }
    std::string out;
    for (const auto& c : copies) {
        if (c.ignored) continue;
        if (flagSet(r, "incomplete") && !c.result.empty()) continue;
        if (flagSet(r, "complete") && c.result.empty()) continue;
        out += copyXml(m, c);
    }
    if (flagSet(r, "mark_as_viewed")) m.social().markViewed(me);
    return resources(out);
}

Reply challengeCopy(Model& m, const Request& r, const oauth::Verdict& v) {
    const auto c = m.social().challengeToUser(idOf(m, v, pathSegment(r, 1)));
    return c ? resources(copyXml(m, *c)) : Reply::status(404);
}

Reply updateCopy(Model& m, const Request& r, const oauth::Verdict& v) {
    auto param = [&](const char* name) {
        const std::string* p = r.param(name);
        return p ? std::optional<std::string>(*p) : std::nullopt;
    };
    const bool known = m.social().updateChallengeToUser(
        idOf(m, v, pathSegment(r, 1)), param("challenges_user[result]"),
        param("challenges_user[result_text]"), flagSet(r, "challenges_user[ignored]"));
    return known ? resources("") : Reply::status(404);
}

Reply challengeData(Model& m, const Request& r, const oauth::Verdict& v) {
    const auto c = m.social().challenge(idOf(m, v, pathSegment(r, 1).substr(0, pathSegment(r, 1).find('.'))));
    return c ? Reply::raw(c->data) : Reply::status(404);
}

// --- invites, notifications, ticker, time ----------------------------------------

std::string inviteDefinitionXml(const std::string& id) {
    return "<invite_definition>" + xmlElement("id", id) + xmlElement("client_application_name", "Varnotrek") +
           xmlElement("client_application_id", "1") +
           xmlElement("invite_identifier", id == "1" ? "primary" : "race-" + id) +
           xmlElement("suggested_sender_message", "Come race with me") + "</invite_definition>";
}

Reply primaryInvite(Model&, const Request&, const oauth::Verdict&) {
    return resources(inviteDefinitionXml("1"));
}

Reply inviteDefinition(Model&, const Request& r, const oauth::Verdict&) {
    return resources(inviteDefinitionXml(pathSegment(r, 1)));
}

Reply invites(Model& m, const Request&, const oauth::Verdict& v) {
    return resources("<invite>" + xmlElement("id", "5") + "<sender>" + xmlElement("id", "2") +
                     xmlElement("name", "Rival") + "</sender><receiver>" +
                     xmlElement("id", std::to_string(callerOf(m, v))) + "</receiver>" +
                     xmlElement("invite_identifier", "primary") + xmlElement("user_message", "Come race") +
                     xmlElement("state", "pending") + "</invite>");
}

Reply sendInvite(Model&, const Request& r, const oauth::Verdict&) {
    if (!r.param("key")) return Reply::status(422);
    return resources("");
}

Reply notificationImage(Model&, const Request& r, const oauth::Verdict&) {
    const std::string* name = r.param("image_name");
    if (!name) return Reply::status(422);
    return resources("<image_url>" +
                     xmlElement("url", "https://media.zz.test/notification/" + *name + ".png") +
                     "</image_url>");
}

Reply postNotification(Model&, const Request& r, const oauth::Verdict&) {
    for (const auto& [name, value] : r.params)
        if (name == "networks[]" && value != "Fbauth" && value != "Twitter") return Reply::status(422);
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
    const char* created;  // server date
    const char* updated;
    bool sticky;
    bool developer;
};
constexpr Announcement kAnnouncements[] = {
    {"11", "Coast road open", "2026-12-01T09:00:00Z", "2026-12-02T09:00:00Z", false, false},
    {"12", "Winter tyres", "2026-12-05T09:00:00Z", "2026-12-05T09:00:00Z", true, false},
    {"13", "Night driving", "2026-11-20T09:00:00Z", "2026-12-06T09:00:00Z", false, false},
    {"21", "New game coming", "2026-12-03T09:00:00Z", "2026-12-03T09:00:00Z", false, true},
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
            xmlElement("body", std::string("About: ") + a.subject) + "</post>" +
            xmlElement("created_at", a.created) + "</discussion>";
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
    {"api", "GET", "game_discovery_categories", AuthClass::Token, discovery},
    {"api", "GET", "game_discovery_categories/:name", AuthClass::Token, discovery},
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
    {"api", "PUT", "invites/:id/ignore", AuthClass::Token, empty},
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
