// Unlocks survive the process being killed: a child process (no connection:
// the server is down for it) unlocks 200 achievements of a logged-in player
// and prints each one once its unlock is stored; it is killed with SIGKILL
// after a random number of them. After a restart and login the server has
// received every unlock the child reported, and no unlock twice. Twenty
// rounds, each with a new player, store and kill point.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "online/services/testing/ServicesNet.h"
#include "platform/core/testing/ProgramBeside.h"

extern char** environ;

namespace {

using servicestesting::ServicesNet;

constexpr int kAchievements = 200;
constexpr int kFirstId = 1001;
constexpr int kRounds = 20;

// Runs the child and kills it after `killAfter` reported unlocks; answers the
// ids it reported.
std::vector<std::string> runChildUntil(const std::string& database, const std::string& userId,
                                       int killAfter) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string first = std::to_string(kFirstId);
    const std::string count = std::to_string(kAchievements);
    const std::string child = core::testing::programBesideThisOne("online_services_unlock_child");
    const char* argv[] = {child.c_str(), database.c_str(), userId.c_str(),
                          first.c_str(), count.c_str(),    nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, child.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::vector<std::string> reported;
    if (spawned != 0) {
        close(out[0]);
        ADD_FAILURE() << "cannot start " << child;
        return reported;
    }
    FILE* lines = fdopen(out[0], "r");
    char line[64];
    while (static_cast<int>(reported.size()) < killAfter && std::fgets(line, sizeof line, lines)) {
        std::string id(line);
        if (!id.empty() && id.back() == '\n') id.pop_back();
        reported.push_back(id);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(lines);
    // The child ends by our kill, or has finished every unlock just before it
    // (exit 0); another signal (a crash) or exit status fails the round.
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!killed && !finished)
        ADD_FAILURE() << "the child failed by itself (wait status " << status << ") after " << reported.size()
                      << " unlocks";
    return reported;
}

class Durability : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        for (int id = kFirstId; id < kFirstId + kAchievements; ++id) {
            testserver::AchievementDefinition definition;
            definition.id = std::to_string(id);
            definition.title = "Run " + definition.id;
            srv().model().achievementBoard().addAchievement(definition);
        }
    }

    int count(const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(databasePath().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        int n = s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }
};

TEST_F(Durability, EveryReportedUnlockReachesTheServerExactlyOnceAfterAKill) {
    // A new seed each run, printed; VT_DURABILITY_SEED repeats one.
    const char* given = std::getenv("VT_DURABILITY_SEED");
    const unsigned seed =
        given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("durability seed %u (VT_DURABILITY_SEED=%u repeats it)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killPoint(1, kAchievements - 1);
    for (int round = 0; round < kRounds; ++round) {
        const int killAfter = killPoint(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(killAfter));
        const std::string device = "durability-" + std::to_string(round);
        databaseName = device + ".db";
        state = servicestesting::TestClientState();
        m_front.reachable = false;
        openStore();
        ASSERT_TRUE(bootstrapAndLogIn(device));  // one login: the definitions arrive
        const std::string player = state.userId;
        store.reset();  // the store is the child's now

        std::vector<std::string> reported = runChildUntil(databasePath(), player, killAfter);
        ASSERT_EQ(static_cast<int>(reported.size()), killAfter);
        const int stored = count("SELECT count(*) FROM unlocked_achievements WHERE server_sync_at IS NULL");

        state.online = false;
        openStore();  // the restart
        ASSERT_TRUE(bootstrapAndLogIn(device));
        ASSERT_TRUE(waitUntil([&] { return m_provider->pendingRequests().empty(); }));

        auto received = srv().model().achievementBoard().received(std::stoi(player));
        std::map<std::string, int> times;
        for (const auto& entry : received) ++times[entry.first];
        for (const std::string& id : reported) EXPECT_EQ(times[id], 1) << id;
        for (const auto& [id, n] : times) EXPECT_EQ(n, 1) << id << " sent more than once";
        // What was stored and not reported (the unlock in flight at the kill)
        // went out once too; nothing is left pending.
        EXPECT_EQ(static_cast<int>(times.size()), stored);
        EXPECT_GE(stored, killAfter);
        EXPECT_EQ(count("SELECT count(*) FROM unlocked_achievements WHERE server_sync_at IS NULL"), 0);
        std::printf(
            "durability round %2d: killed after %3d reported, %3d stored, %3zu received, %3zu distinct\n",
            round, killAfter, stored, received.size(), times.size());
    }
}

}  // namespace
