/*
 * Judges reachability from the kernel's routing state, asked for over netlink, and watches that
 * state for changes. Reading the flags settles loopback hosts first; for others it dumps routes
 * and links through short-lived blocking sockets and leaves the verdict to routesReach(). Watching
 * uses a separate non-blocking socket whose messages serve only as a signal: they are thrown away
 * and the flags worked out afresh. No routing state is kept between calls, so the handle holds
 * just its host and its subscription.
 */
#include "platform/net/NetworkReachability.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/RouteTable.h"
#include "platform/net/TrustRegistry.h"

// The kernel's netlink walking macros cast in the C way.
#pragma GCC diagnostic ignored "-Wold-style-cast"

namespace net {

namespace {

NetworkReachability::Factory& factory() {
    // Built on the first call, so it can be used whatever the order in which other static objects
    // are set up.
    static NetworkReachability::Factory f;
    return f;
}

bool isLoopbackAddress(const std::string& host) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool isLoopback(const std::string& host) {
    if (host == "localhost" || isLoopbackAddress(host)) return true;
    // The mapping's port plays no part: one loopback mapping of the name is enough.
    for (const HostMapping& m : TrustRegistry::hostMap())
        if (m.host == host && isLoopbackAddress(m.address)) return true;
    return false;
}

// Sends one dump request and calls `each` for every message of the answer.
template <class Each>
bool dump(int family, uint16_t type, Each&& each) {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = static_cast<unsigned char>(family);
    if (send(fd, &request, sizeof request, 0) < 0) {
        close(fd);
        return false;
    }
    alignas(nlmsghdr) char buffer[16384];
    bool done = false, ok = true;
    // A dump may take several datagrams, each with several messages, so reading goes on until
    // NLMSG_DONE or an error. The breaks in the inner loop leave only that loop; done ends the
    // outer one.
    while (!done) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ok = false;
            break;
        }
        auto length = static_cast<unsigned>(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
            if (h->nlmsg_type == NLMSG_DONE) {
                done = true;
                break;
            }
            if (h->nlmsg_type == NLMSG_ERROR) {
                ok = false;
                done = true;
                break;
            }
            // The message lies in buffer, which the next recv overwrites, so the callee must copy
            // what it keeps.
            each(h);
        }
    }
    close(fd);
    return ok;
}

// Interfaces that are up and running, loopback excluded.
std::set<int> interfacesUp() {
    std::set<int> up;
    // A failed dump is not reported: the set holds what arrived before it, and with an empty set
    // no route counts as leading anywhere.
    dump(AF_UNSPEC, RTM_GETLINK, [&](nlmsghdr* h) {
        auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(h));
        // IFF_UP says the interface is switched on, IFF_RUNNING that it is operational; a cable
        // pulled out usually clears only the second.
        if ((info->ifi_flags & IFF_UP) && (info->ifi_flags & IFF_RUNNING) &&
            !(info->ifi_flags & IFF_LOOPBACK))
            up.insert(info->ifi_index);
    });
    return up;
}

// The unicast routes of every table, both families.
std::vector<Route> allRoutes() {
    std::vector<Route> routes;
    for (int family : {AF_INET, AF_INET6})
        dump(family, RTM_GETROUTE, [&](nlmsghdr* h) {
            if (std::optional<Route> route = routeFromNetlink(h)) routes.push_back(std::move(*route));
        });
    return routes;
}

// The address reachability is judged for: the host's own literal address,
// or the one the host map sends its name to; nullopt for a name.
std::optional<IpAddress> targetAddress(const std::string& host) {
    if (std::optional<IpAddress> literal = IpAddress::parse(host)) return literal;
    // The first mapping with this name decides. If its address is not a literal one, parse gives
    // nullopt and the host is judged like a plain name, by default routes.
    for (const HostMapping& m : TrustRegistry::hostMap())
        if (m.host == host) return IpAddress::parse(m.address);
    return std::nullopt;
}

class NetlinkReachability : public NetworkReachability {
public:
    explicit NetlinkReachability(std::string host) : host_(std::move(host)) {}
    // The loop's source captures this, so it has to be removed before the object goes.
    ~NetlinkReachability() override { unschedule(); }

    bool getFlags(uint32_t& flags) override {
        flags = 0;
        // A known answer with no flags set, not a failure, hence true.
        if (host_.empty()) return true;
        if (isLoopback(host_) || routesReach(allRoutes(), interfacesUp(), targetAddress(host_)))
            flags = kReachabilityReachable;
        return true;
    }

    bool schedule(Callback callback) override {
        // Scheduling again replaces the earlier subscription; otherwise its descriptor and source
        // would be lost track of.
        unschedule();
        fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (fd_ < 0) return false;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        loop_ = core::RunLoop::current();
        callback_ = std::move(callback);
        source_ = loop_->addSource(fd_, core::RunLoop::kReadable, [this](int, unsigned) {
            char buffer[8192];
            // Empties the queue until the non-blocking recv has nothing left, so a burst of
            // changes leads to one call-back with the final state.
            while (recv(fd_, buffer, sizeof buffer, 0) > 0) {
            }
            uint32_t flags = 0;
            getFlags(flags);
            if (callback_) callback_(flags);
        });
        return true;
    }

    void unschedule() override {
        // The source goes before the descriptor is closed, so the loop does not watch a number the
        // system may hand out again. A repeated call finds 0 and -1 and skips both steps.
        if (source_ && loop_) loop_->removeSource(source_);
        source_ = 0;
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        callback_ = nullptr;
    }

private:
    std::string host_;
    int fd_ = -1;
    // Not owned: the loop must outlive the subscription, as unschedule() calls into it.
    core::RunLoop* loop_ = nullptr;
    core::RunLoop::SourceId source_ = 0;
    Callback callback_;
};

}  // namespace

std::unique_ptr<NetworkReachability> NetworkReachability::forHost(const std::string& host) {
    if (factory()) return factory()(host);
    return std::make_unique<NetlinkReachability>(host);
}

void NetworkReachability::setFactory(Factory f) {
    factory() = std::move(f);
}

}  // namespace net
