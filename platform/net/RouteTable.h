#pragma once
// The part of the kernel's routing state that reachability needs: routes
// read from netlink route messages, and whether any of them leads to a host
// through an interface that is up.
//
// A route leads to an address when it is a unicast route (of any table: a
// VPN's policy table counts as much as the main one) whose destination
// prefix covers the address, and one of its output interfaces (RTA_OIF, or
// each next hop of a multipath route) is up. A host given by name is not
// resolved: a default route (prefix length 0) of either family leads to it.
//
// Pure functions over the messages; any thread.
#include <linux/netlink.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace net {

struct IpAddress {
    int family = 0;  // AF_INET or AF_INET6
    std::array<uint8_t, 16> bytes{};

    // A literal IPv4 or IPv6 address (brackets around IPv6 allowed); nullopt
    // for a name.
    static std::optional<IpAddress> parse(const std::string& text);
};

struct Route {
    int family = 0;
    std::array<uint8_t, 16> destination{};
    int prefixLength = 0;
    std::vector<int> interfaces;  // output interfaces (several for a multipath route)
};

// The route of one RTM_NEWROUTE message; nullopt for another message or
// route type (local, broadcast, unreachable, …) or a malformed message.
std::optional<Route> routeFromNetlink(const nlmsghdr* message);

// Whether a route of `routes` leads to `target` (nullopt: a host name,
// reached by any default route) through one of the interfaces in `up`.
bool routesReach(const std::vector<Route>& routes, const std::set<int>& up,
                 const std::optional<IpAddress>& target);

}  // namespace net
