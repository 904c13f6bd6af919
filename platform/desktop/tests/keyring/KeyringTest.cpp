// The desktop's keyring, against a private session bus (PrivateBus) and a
// keyring daemon of the test's own (in a temporary home): tokens stored
// while the keyring is unlocked survive a restart of the program and of the
// daemon; with the keyring locked and no one to type its password, storing
// keeps the token for the session only and neither storing nor reading
// waits (each runs in a child within the hostile-input limits).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/desktop/Keyring.h"
#include "platform/desktop/testing/PrivateBus.h"

extern char** environ;

namespace {

const desktop::KeyringKey kKey{"zz.test", "https://api.zz.test", "access-token"};

std::unique_ptr<desktop::Keyring> openKeyring() {
    return desktop::Keyring::open("com.varnotrek.OAuthToken", "Varnotrek ");
}

// A process started with arguments and, optionally, text on its standard input.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& input = {}) {
    int in[2];
    if (::pipe(in) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (!input.empty()) [[maybe_unused]]
        ssize_t n = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    return pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

class KeyringStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything the keyring daemon keeps lives in the test's home.
        for (const char* folder : {"data", "run", "config"}) ::mkdir(m_home.file(folder).c_str(), 0700);
        setenv("HOME", m_home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_home.file("data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_home.file("run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_home.file("config").c_str(), 1);
        // A bus of its own that starts no service by itself: only the
        // daemon the test runs answers for the keyring.
        ASSERT_NO_THROW(m_bus.emplace(desktop::testing::PrivateBus::Kind::Session));
    }
    void TearDown() override {
        stop(m_keyring);
        m_bus.reset();
    }

    // The keyring daemon, its login keyring unlocked with `password` (made
    // on first use), or left locked without one. True once it answers.
    bool startKeyring(std::optional<std::string> password) {
        std::vector<std::string> arguments = {"gnome-keyring-daemon", "--foreground", "--components=secrets"};
        if (password) arguments.push_back("--unlock");
        m_keyring = spawn(arguments, password.value_or(""));
        if (m_keyring <= 0) return false;
        // Asked in children (the parent never binds the library to a bus
        // that the test is about to change), by the clock and less often as
        // time goes: the daemon first makes or opens the login keyring, its
        // key made from the password, which is slow on a loaded machine.
        return core::testing::runsWithinLimits([] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
            for (useconds_t pause = 5000; !openKeyring(); pause = std::min(pause * 2, 200000u)) {
                if (std::chrono::steady_clock::now() > deadline)
                    throw std::runtime_error("the keyring never answered");
                ::usleep(pause);
            }
        });
    }
    void stopKeyring() { stop(m_keyring); }

    core::testing::TempDir m_home;
    std::optional<desktop::testing::PrivateBus> m_bus;
    pid_t m_keyring = -1;
};

// Runs `body` in a child (a launch of the program) within the limits; the
// child fails on any unmet expectation, by throwing.
bool launch(const std::function<void(desktop::Keyring&)>& body) {
    return core::testing::runsWithinLimits([&] {
        std::unique_ptr<desktop::Keyring> store = openKeyring();
        if (!store) throw std::runtime_error("no keyring store");
        body(*store);
    });
}

void require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

TEST_F(KeyringStore, ATokenSurvivesARestartOfTheProgramAndOfTheKeyring) {
    ASSERT_TRUE(startKeyring("secret words"));
    EXPECT_TRUE(launch([](desktop::Keyring& store) {
        require(!store.find(kKey), "a token before any was stored");
        require(store.add(kKey, "token-1"), "not stored");
        require(store.find(kKey) == "token-1", "not read back");
    }));
    EXPECT_TRUE(launch(
        [](desktop::Keyring& store) { require(store.find(kKey) == "token-1", "lost with the program"); }));
    stopKeyring();
    ASSERT_TRUE(startKeyring("secret words"));
    EXPECT_TRUE(launch([](desktop::Keyring& store) {
        require(store.find(kKey) == "token-1", "lost with the keyring daemon");
        store.remove(kKey);
        require(!store.find(kKey), "not removed");
    }));
    EXPECT_TRUE(
        launch([](desktop::Keyring& store) { require(!store.find(kKey), "back after its removal"); }));
}

TEST_F(KeyringStore, ALockedKeyringKeepsTokensForTheSessionOnlyAndNeverWaits) {
    ASSERT_TRUE(startKeyring("secret words"));
    EXPECT_TRUE(launch([](desktop::Keyring& store) { require(store.add(kKey, "kept"), "not stored"); }));
    stopKeyring();
    ASSERT_TRUE(startKeyring(std::nullopt));  // the login keyring exists, locked
    core::testing::expectLog("the keyring is locked or missing; tokens are kept for this session only");
    EXPECT_TRUE(launch([](desktop::Keyring& store) {
        require(!store.find(kKey), "a locked token was read");
        require(store.add(kKey, "session"), "refused");
        require(store.find(kKey) == "session", "not kept for the session");
    }));
    EXPECT_TRUE(
        launch([](desktop::Keyring& store) { require(!store.find(kKey), "a session token was kept"); }));
    stopKeyring();
    ASSERT_TRUE(startKeyring("secret words"));
    EXPECT_TRUE(launch(
        [](desktop::Keyring& store) { require(store.find(kKey) == "kept", "the keyring's token changed"); }));
}

}  // namespace
