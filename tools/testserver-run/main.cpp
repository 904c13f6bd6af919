// testserver-run: starts the local test server for trying the client by
// hand, writes what the client needs into a folder and serves until a signal
// or a time limit.
//
//   testserver-run --out DIR [--seed game|empty] [--plain-http] [--max-seconds S]
//                  [--hang METHOD:PATH@AFTER] [--refuse METHOD:PATH@AFTER=ANSWER]...
//                  [--no-presence] [--push-online NAME] [--push-post AUTHOR]
//                  [--linked-networks] [--email-logins]
//
// The game seed also defines the game's leaderboards and achievements, the
// forums' Moderator is a player of his own (user 2; new players follow), each
// new player finds a challenge (beat 3 km, one attempt) and an invitation
// from "Tester" waiting, and
// Tester signs in as tester@zz.test with the password "racer", one
// achievement completed: he plays the game (his profile lists it, with
// his score), so he is a friend who has it, not one to invite.
// DIR, made when missing (with its parents), receives ca.pem (the
// throw-away authority), the client's settings file
// (zaruzudiv_internal_settings.xml) and ports.json. The game trusts the
// authority and maps the server's names through the environment variables
// of docs/environment.md.
//
// Presence is on: the bootstrap asks the client to connect to the presence
// face (as the service does for a player who shares an online status), and
// the settings file names its host and port; --no-presence turns the
// bootstrap's request off. --push-online NAME pushes "NAME is online" to
// each new subscription, --push-post AUTHOR a message from AUTHOR after it.
// The frames clients send are printed as they arrive (PresenceReport.h).
// --linked-networks gives each new player both social networks linked
// (Fanbase and Twitter), so the settings offer their removal (the crawler's
// settings-removal part walks it, app/tests/crawl.sh). --email-logins
// secures each new player with an e-mail sign-in (player<ID>@zz.test, the
// password "racer"), whose removal pages send without asking first (the
// crawler's settings-secured part).
//
// --hang holds the one request of that method and path that follows the
// first AFTER ones until the server stops; the endpoint answers the others.
// A client waiting on it can be killed mid-request (scripts check what it
// left behind). --refuse answers that request with ANSWER instead:
// "maintenance" (450 with a notice), "error" (500) or "extended-credentials"
// (430), so a player meets the error screens (OneOffRule.h); repeatable,
// for different paths. Each request is printed as it arrives ("#N conn C METHOD
// host/path ..."), followed by its parameters other than the OAuth ones
// ("  name=value"), and the whole transcript again at the end.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/testserver-run/PresenceReport.h"
#include "tools/testserver/OneOffRule.h"
#include "tools/testserver/TestServer.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) {
    gStop = 1;
}

// The game's two leaderboards and five achievements, so that its score
// posts and unlocks are answered as the real service answers them.
void addGameDefinitions(testserver::AchievementBoard& board) {
    board.addLeaderboard({.id = "623114", .name = "Distance", .unit = "Kms"});
    board.addLeaderboard({.id = "623124", .name = "Points", .unit = "points"});
    struct Achievement {
        const char* id;
        const char* title;
        const char* description;
    };
    const Achievement achievements[] = {
        {"789632", "10,000 bonus points", "Collect 10,000 bonus points in one run"},
        {"789642", "100 km", "Drive 100 km in one run"},
        {"789652", "20 km without bonus points", "Reach 20 km without picking up a bonus"},
        {"789662", "50,000 bonus points", "Collect 50,000 bonus points in one run"},
        {"789672", "500 km", "Drive 500 km in one run"}};
    int position = 0;
    for (const Achievement& a : achievements)
        board.addAchievement(
            {.id = a.id, .title = a.title, .description = a.description, .position = ++position});
}

// The forums' "Moderator" as a player the server knows (the second user,
// after Tester), so his posts open another player's profile, one a player
// may message or report.
void seedModerator(testserver::Model& model) {
    model.messaging().setSeededAuthor("Moderator", model.addUser("Moderator"));
}

// "Tester" as a player who has played on another device: he signs in with
// an e-mail address and password, and has completed "20 km without bonus
// points", so a new install he signs into finds it unlocked.
void seedReturningTester(testserver::Model& model) {
    constexpr int kTester = 1;  // the game seed's first user
    model.account().addEmailLogin("tester@zz.test", "racer", kTester);
    model.achievementBoard().setProgress(kTester, "789652", 100);
    // He plays the game he challenges new players in, with the score his
    // achievement gave him there.
    model.social().setPlays(kTester, model.appId(), 10);
}

// What a new player finds waiting, as a friend who brought him to the game
// would leave it: "Tester"'s distance challenge and an invitation to race;
// with `linkNetworks`, both social networks linked to his account.
void welcomeNewPlayers(testserver::Model& model, bool linkNetworks, bool emailLogins) {
    constexpr int kTester = 1;  // the game seed's first user
    model.onNewPlayer([&model, linkNetworks, emailLogins](int player) {
        if (emailLogins)
            model.account().secureWithEmail("player" + std::to_string(player) + "@zz.test", "racer", player);
        if (linkNetworks)
            for (const char* network : {"fbauth", "twitter"}) model.account().linkCredential(player, network);
        testserver::SocialState::Challenge challenge;
        challenge.definitionId = 1;  // "Beat My Distance"
        challenge.senderId = kTester;
        challenge.description = "Drive farther than 3 km on the coast road";
        challenge.userMessage = "Bet you can't beat my 3 km!";
        challenge.data = "3";  // the game's challenge data: the distance to beat, in whole km
        model.social().sendChallenge(challenge, {player});
        model.social().receiveInvite(kTester, player, "Come race with me on the coast road");
    });
}

int usage() {
    std::fprintf(stderr,
                 "usage: testserver-run --out DIR [--seed game|empty] [--plain-http] [--max-seconds S]\n"
                 "                      [--hang METHOD:PATH@AFTER] [--refuse METHOD:PATH@AFTER=ANSWER]...\n"
                 "                      [--no-presence] [--push-online NAME] [--push-post AUTHOR]\n"
                 "                      [--linked-networks] [--email-logins]\n"
                 "  ANSWER: maintenance (450), error (500) or extended-credentials (430)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string seed = "game";
    bool plainHttp = false;
    double maxSeconds = 0;
    std::vector<testserver::OneOffRule> oneOffRules;
    bool presence = true;
    std::string pushOnline;
    std::string pushPost;
    bool linkedNetworks = false;
    bool emailLogins = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            seed = argv[++i];
        } else if (arg == "--plain-http") {
            plainHttp = true;
        } else if (arg == "--no-presence") {
            presence = false;
        } else if (arg == "--linked-networks") {
            linkedNetworks = true;
        } else if (arg == "--email-logins") {
            emailLogins = true;
        } else if (arg == "--push-online" && hasValue) {
            pushOnline = argv[++i];
        } else if (arg == "--push-post" && hasValue) {
            pushPost = argv[++i];
        } else if ((arg == "--hang" || arg == "--refuse") && hasValue) {
            const std::string value = argv[++i];
            const size_t equals = value.rfind('=');
            const std::optional<testserver::OneOffRule> rule =
                arg == "--hang" ? testserver::parseOneOffRule(value, "hang")
                : equals == std::string::npos
                    ? std::nullopt
                    : testserver::parseOneOffRule(value.substr(0, equals), value.substr(equals + 1));
            if (!rule) {
                std::fprintf(stderr, "testserver-run: %s: not METHOD:PATH@AFTER%s\n", value.c_str(),
                             arg == "--hang" ? "" : "=ANSWER");
                return usage();
            }
            oneOffRules.push_back(*rule);
        } else if (arg == "--max-seconds" && hasValue) {
            maxSeconds = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (out.empty() || (seed != "game" && seed != "empty")) return usage();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        testserver::Options options;
        options.seed = seed == "game" ? testserver::seeds::game() : testserver::seeds::empty();
        options.plainHttp = plainHttp;
        options.presenceOnBootstrap = presence;
        testserver::TestServer server(options);
        if (seed == "game") {
            addGameDefinitions(server.model().achievementBoard());
            welcomeNewPlayers(server.model(), linkedNetworks, emailLogins);
            seedReturningTester(server.model());
            seedModerator(server.model());
            // The network's pages as a player meets them: its login form
            // (filled with its member's e-mail and password, waiting for
            // "Log in") and its permission prompt (Allow / Don't Allow).
            server.model().fanbase().setPageMode("login", testserver::FanbaseState::PageMode::FilledForm);
            server.model().fanbase().setPageMode("permission", testserver::FanbaseState::PageMode::Form);
        }
        std::filesystem::create_directories(out);  // made when missing, with its parents
        server.writeCaPem(out);
        server.writeSettingsFile(out);
        server.writePorts(out);
        for (const testserver::OneOffRule& rule : oneOffRules) rule.install(server);
        std::printf("testserver: %s on 127.0.0.1:%d", server.baseUrl().c_str(), server.port());
        if (plainHttp) std::printf(", plain HTTP on 127.0.0.1:%d", server.plainPort());
        std::printf("\n  VARNOTREK_ONLINE_SETTINGS=%s/zaruzudiv_internal_settings.xml", out.c_str());
        std::printf("\n  VARNOTREK_TRUST_ANCHORS=%s/ca.pem\n  VARNOTREK_HOST_MAP=", out.c_str());
        bool first = true;
        for (const std::string& name : server.hostNames()) {
            std::printf("%s%s:%d:127.0.0.1", first ? "" : ",", name.c_str(), server.port());
            first = false;
        }
        std::printf(",%s:%d:127.0.0.1\n", server.presenceHost().c_str(), server.presencePort());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        size_t printed = 0;
        testserver_run::PresenceReport presenceReport(pushOnline, pushPost);
        while (!gStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::vector<testserver::LogEntry> entries = server.log().entries();
            for (; printed < entries.size(); ++printed) {
                std::printf("%s\n", entries[printed].line().c_str());
                for (const auto& [name, value] : entries[printed].request.params)
                    if (name.rfind("oauth_", 0) != 0) std::printf("  %s=%s\n", name.c_str(), value.c_str());
            }
            presenceReport.update(server.presence(), stdout);
            std::fflush(stdout);
            if (maxSeconds > 0 &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= maxSeconds)
                break;
        }
        presenceReport.update(server.presence(), stdout);
        std::fputs(server.log().transcript().c_str(), stdout);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testserver-run: %s\n", e.what());
        return 1;
    }
    return 0;
}
