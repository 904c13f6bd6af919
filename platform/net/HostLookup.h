#pragma once
// A host name looked up without blocking the run loop that asks: the
// resolver (the system's getaddrinfo, or a stand-in a test gives) runs on a
// thread of the lookup's own, and the answer comes back as a task on the
// asking run loop. A lookup cancelled before its answer (cancel(), or the
// lookup dropped) never calls back: the late answer is dropped on the loop,
// so an owner gone meanwhile is never touched.
//
//   m_lookup = net::HostLookup::start(host, port, [this](net::HostLookup::Answer a) { connectTo(a); });
//   m_lookup = nullptr;  // the owner closes: no answer comes
//
// A numeric address needs no lookup: numericAddress() answers it at once.
//
// Threads: start, cancel and the answer on the asking loop's thread; the
// resolver on its own thread, which shares only the host, the port and the
// answer it hands over by RunLoop::post. A thread stuck in a slow resolver
// ends when the resolver returns, whether or not anyone still waits.
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// One address of a host (a sockaddr_in or sockaddr_in6), ready for connect().
struct HostAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = 0;  // AF_INET or AF_INET6
};

class HostLookup {
public:
    struct Answer {
        int error = 0;                       // getaddrinfo's code; 0 when found
        std::string errorText;               // its text (gai_strerror)
        std::vector<HostAddress> addresses;  // the resolver's order; not empty when found
    };
    using Resolver = std::function<Answer(const std::string& host, uint16_t port)>;
    using Done = std::function<void(Answer)>;

    // The system's resolver: getaddrinfo for TCP to `port`. Blocks.
    static Answer systemResolver(const std::string& host, uint16_t port);
    // `host` as a numeric IPv4 or IPv6 address (never blocks); none for a name.
    static std::optional<HostAddress> numericAddress(const std::string& host, uint16_t port);

    // Looks `host` up on a thread of its own with `resolver`; `done` runs
    // on the current run loop with the answer unless the lookup was
    // cancelled or dropped first.
    static std::unique_ptr<HostLookup> start(const std::string& host, uint16_t port, Done done,
                                             Resolver resolver = systemResolver);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // No answer after this; the resolver's thread runs on to its end.
    void cancel();

private:
    struct State;
    explicit HostLookup(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

}  // namespace net
