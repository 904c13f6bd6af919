// Reachability by route: netlink route messages built here (a subnet or VPN
// route, default routes through one interface or several, routes of other
// kinds) read into routes, and which hosts they lead to; then the platform's
// own answer in a network namespace of the test's, with the routes a VPN or
// a second network would add.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/testing/Isolated.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/RouteTable.h"
#include "platform/net/TrustRegistry.h"
#include "platform/net/testing/NetworkNamespace.h"

// The kernel's netlink macros cast in the C way.
#pragma GCC diagnostic ignored "-Wold-style-cast"

namespace {

// One RTM_NEWROUTE message, as the kernel sends it.
class RouteMessage {
public:
    RouteMessage(int family, int prefixLength, unsigned char type = RTN_UNICAST,
                 unsigned char table = RT_TABLE_MAIN) {
        bytes_.resize(NLMSG_LENGTH(sizeof(rtmsg)));
        auto* header = reinterpret_cast<nlmsghdr*>(bytes_.data());
        header->nlmsg_type = RTM_NEWROUTE;
        auto* route = static_cast<rtmsg*>(NLMSG_DATA(header));
        route->rtm_family = static_cast<unsigned char>(family);
        route->rtm_dst_len = static_cast<unsigned char>(prefixLength);
        route->rtm_type = type;
        route->rtm_table = table;
        family_ = family;
    }
    RouteMessage& destination(const char* address) {
        unsigned char raw[16] = {};
        inet_pton(family_, address, raw);
        return attribute(RTA_DST, raw, family_ == AF_INET ? 4 : 16);
    }
    RouteMessage& outputInterface(int index) { return attribute(RTA_OIF, &index, sizeof index); }
    RouteMessage& nextHops(const std::vector<int>& interfaces) {
        std::vector<char> hops;
        for (int index : interfaces) {
            rtnexthop hop{};
            hop.rtnh_len = sizeof hop;
            hop.rtnh_ifindex = index;
            const char* raw = reinterpret_cast<const char*>(&hop);
            hops.insert(hops.end(), raw, raw + RTNH_ALIGN(sizeof hop));
        }
        return attribute(RTA_MULTIPATH, hops.data(), hops.size());
    }
    const nlmsghdr* message() {
        reinterpret_cast<nlmsghdr*>(bytes_.data())->nlmsg_len = static_cast<uint32_t>(bytes_.size());
        return reinterpret_cast<const nlmsghdr*>(bytes_.data());
    }

private:
    RouteMessage& attribute(unsigned short type, const void* data, size_t length) {
        const size_t at = bytes_.size();
        bytes_.resize(at + RTA_SPACE(length));
        auto* a = reinterpret_cast<rtattr*>(bytes_.data() + at);
        a->rta_type = type;
        a->rta_len = static_cast<unsigned short>(RTA_LENGTH(length));
        std::memcpy(RTA_DATA(a), data, length);
        return *this;
    }

    std::vector<char> bytes_;
    int family_ = AF_INET;
};

std::vector<net::Route> routesOf(std::vector<RouteMessage> messages) {
    std::vector<net::Route> routes;
    for (RouteMessage& m : messages)
        if (std::optional<net::Route> r = net::routeFromNetlink(m.message())) routes.push_back(*r);
    return routes;
}

TEST(RouteTable, AHostIsReachedByAnyRouteCoveringItThroughAnInterfaceThatIsUp) {
    const int eth = 2, vpn = 5, wifi = 6, down = 9;
    const struct {
        const char* what;
        std::vector<RouteMessage> routes;
        const char* host;
        bool reached;
    } cases[] = {
        {"a subnet route",
         {RouteMessage(AF_INET, 16).destination("10.99.0.0").outputInterface(vpn)},
         "10.99.3.4",
         true},
        {"outside the subnet",
         {RouteMessage(AF_INET, 16).destination("10.99.0.0").outputInterface(vpn)},
         "10.98.3.4",
         false},
        {"a name needs a default route",
         {RouteMessage(AF_INET, 16).destination("10.99.0.0").outputInterface(vpn)},
         "api.zz.test",
         false},
        {"the prefix's last bits",
         {RouteMessage(AF_INET, 20).destination("10.99.16.0").outputInterface(eth)},
         "10.99.31.255",
         true},
        {"past the prefix's bits",
         {RouteMessage(AF_INET, 20).destination("10.99.16.0").outputInterface(eth)},
         "10.99.32.0",
         false},
        {"a VPN's own table",
         {RouteMessage(AF_INET, 24, RTN_UNICAST, 200).destination("172.20.1.0").outputInterface(vpn)},
         "172.20.1.9",
         true},
        {"a default route", {RouteMessage(AF_INET, 0).outputInterface(eth)}, "203.0.113.7", true},
        {"a default route for a name", {RouteMessage(AF_INET, 0).outputInterface(eth)}, "api.zz.test", true},
        {"a default route through a down interface",
         {RouteMessage(AF_INET, 0).outputInterface(down)},
         "api.zz.test",
         false},
        {"a multipath default route", {RouteMessage(AF_INET, 0).nextHops({down, wifi})}, "api.zz.test", true},
        {"a multipath route all down", {RouteMessage(AF_INET, 0).nextHops({down})}, "203.0.113.7", false},
        {"an IPv6 route",
         {RouteMessage(AF_INET6, 32).destination("2001:db8::").outputInterface(eth)},
         "2001:db8::5",
         true},
        {"an IPv6 host in brackets",
         {RouteMessage(AF_INET6, 32).destination("2001:db8::").outputInterface(eth)},
         "[2001:db8::5]",
         true},
        {"the other family", {RouteMessage(AF_INET6, 0).outputInterface(eth)}, "203.0.113.7", false},
        {"a local route is no way out",
         {RouteMessage(AF_INET, 32, RTN_LOCAL).destination("10.99.3.4").outputInterface(eth)},
         "10.99.3.4",
         false},
        {"an unreachable route", {RouteMessage(AF_INET, 0, RTN_UNREACHABLE)}, "api.zz.test", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(net::routesReach(routesOf(c.routes), {eth, vpn, wifi}, net::IpAddress::parse(c.host)),
                  c.reached);
    }
}

// --- the platform's answer in a network namespace --------------------------------

// Runs `script` with the shell; true when it exits 0.
bool shell(const std::string& script) {
    return std::system(script.c_str()) == 0;
}

// In a child of its own network namespace (inside a user namespace of its
// own when it is not root): a veth pair up with an address and a route to
// 10.99.0.0/16 (a VPN's), no default route; then a default route over both
// ends (multipath). The child exits 0 when every answer is right, 77 when
// namespaces are not allowed here.
int reachabilityInANamespace() {
    if (const int refused = net::testing::enterOwnNetworkNamespace()) return refused == EPERM ? 77 : 1;
    if (!shell("ip link add rt0 type veth peer name rt1 && ip link set rt0 up && ip link set rt1 up && "
               "ip addr add 10.77.0.1/24 dev rt0 && ip route add 10.99.0.0/16 dev rt0"))
        return 2;
    auto reachable = [](const std::string& host) {
        uint32_t flags = 0;
        return net::NetworkReachability::forHost(host)->getFlags(flags) &&
               (flags & net::kReachabilityReachable);
    };
    net::TrustRegistry::mapHost("api.zz.test", 443, "10.99.0.7");
    net::TrustRegistry::mapHost("far.zz.test", 443, "10.98.0.7");
    if (!reachable("10.99.3.4") || !reachable("api.zz.test")) return 3;
    if (reachable("10.98.3.4") || reachable("far.zz.test") || reachable("name.zz.test")) return 4;
    if (!shell("ip route add default nexthop dev rt0 nexthop dev rt1")) return 5;
    if (!reachable("name.zz.test") || !reachable("10.98.3.4")) return 6;
    net::TrustRegistry::reset();
    return 0;
}

TEST(RouteTable, ThePlatformAnswersByRouteInANetworkNamespace) {
    ASSERT_TRUE(shell("command -v ip >/dev/null"))
        << "no ip command to set routes up (iproute2, scripts/packages.txt)";
    core::testing::IsolatedChild child(reachabilityInANamespace);
    ASSERT_TRUE(child.started());
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "network namespaces are not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed: see reachabilityInANamespace()";
}

}  // namespace
