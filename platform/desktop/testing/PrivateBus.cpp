#include "platform/desktop/testing/PrivateBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace desktop::testing {
namespace {

// The bus daemon's configuration: one socket, every name may be owned and
// every message sent; no service directory, so nothing starts by itself.
std::string busConfiguration(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig><type>session</type>"
           "<listen>unix:path=" +
           socket +
           "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
}

// Starts the daemon and answers its pid once it prints its address (it
// then accepts connections).
pid_t startBusDaemon(const std::string& configFile) {
    // Both ends close in the daemon and sit above 3, so the dup onto 3 is
    // the daemon's only copy whatever descriptors the test has open.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the bus daemon");
    for (int& end : pipeEnds) {
        const int high = ::fcntl(end, F_DUPFD_CLOEXEC, 10);
        ::close(end);
        end = high;
    }
    if (pipeEnds[0] < 0 || pipeEnds[1] < 0) throw std::runtime_error("no pipe for the bus daemon");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    std::vector<std::string> arguments = {"dbus-daemon", "--nofork", "--nosyslog", "--print-address=3",
                                          "--config-file=" + configFile};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("dbus-daemon could not be started");
    }
    char c = 0;
    bool printed = false;
    while (::read(pipeEnds[0], &c, 1) == 1)
        if ((printed = c == '\n')) break;
    ::close(pipeEnds[0]);
    if (!printed) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        throw std::runtime_error("dbus-daemon did not start");
    }
    return pid;
}

}  // namespace

PrivateBus::PrivateBus(Kind kind)
    : variable_(kind == Kind::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS") {
    const std::string socket = folder_.file("bus");
    std::ofstream(folder_.file("bus.conf")) << busConfiguration(socket);
    daemon_ = startBusDaemon(folder_.file("bus.conf"));
    address_ = "unix:path=" + socket;
    setenv(variable_, address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
    ::kill(daemon_, SIGTERM);
    ::waitpid(daemon_, nullptr, 0);
    unsetenv(variable_);
}

}  // namespace desktop::testing
