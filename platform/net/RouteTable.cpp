/*
 * Turns netlink route messages into Route values and decides whether one of them leads to a target
 * through an interface that is up. Addresses and destinations are kept in network byte order from
 * the front of a 16-byte array, IPv4 in the first four bytes, so prefixes of both families compare
 * byte by byte. A message without a destination leaves the array zero, which with prefix length 0
 * is a default route.
 */
#include "platform/net/RouteTable.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>

// The kernel's netlink walking macros cast in the C way.
#pragma GCC diagnostic ignored "-Wold-style-cast"

namespace net {

namespace {

// The netlink record of type T `offset` bytes into a message we only read
// (the kernel's own stepping macros cast the const away).
template <class T>
const T* netlinkAt(const void* start, size_t offset) {
    return reinterpret_cast<const T*>(static_cast<const char*>(start) + offset);
}

bool covers(const Route& route, const IpAddress& address) {
    if (route.family != address.family) return false;
    const int bits = address.family == AF_INET ? 32 : 128;
    // Keeps the compare below within the arrays; a full 128-bit prefix has no rest and returns
    // before the byte after the last is read.
    if (route.prefixLength < 0 || route.prefixLength > bits) return false;
    const int whole = route.prefixLength / 8, rest = route.prefixLength % 8;
    if (std::memcmp(route.destination.data(), address.bytes.data(), static_cast<size_t>(whole)) != 0)
        return false;
    if (rest == 0) return true;
    const auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (route.destination[static_cast<size_t>(whole)] & mask) ==
           (address.bytes[static_cast<size_t>(whole)] & mask);
}

}  // namespace

std::optional<IpAddress> IpAddress::parse(const std::string& text) {
    std::string bare = text;
    // "[::1]" becomes "::1"; "[]" stays as it is and fails to parse.
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    IpAddress address;
    if (inet_pton(AF_INET, bare.c_str(), address.bytes.data()) == 1) {
        address.family = AF_INET;
        return address;
    }
    if (inet_pton(AF_INET6, bare.c_str(), address.bytes.data()) == 1) {
        address.family = AF_INET6;
        return address;
    }
    return std::nullopt;
}

std::optional<Route> routeFromNetlink(const nlmsghdr* message) {
    if (message->nlmsg_type != RTM_NEWROUTE || message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
        return std::nullopt;
    const auto* header = netlinkAt<rtmsg>(message, NLMSG_HDRLEN);
    if (header->rtm_type != RTN_UNICAST || (header->rtm_family != AF_INET && header->rtm_family != AF_INET6))
        return std::nullopt;
    Route route;
    route.family = header->rtm_family;
    route.prefixLength = header->rtm_dst_len;
    const size_t addressBytes = route.family == AF_INET ? 4 : 16;
    // Signed, because the padded size of the last attribute can exceed what is left, and a
    // negative rest must end the loop.
    int length = static_cast<int>(RTM_PAYLOAD(message));
    // The length is lowered before the pointer moves, since both steps need the current
    // attribute's rta_len.
    for (const auto* a = netlinkAt<rtattr>(header, NLMSG_ALIGN(sizeof(rtmsg))); RTA_OK(a, length);
         length -= static_cast<int>(RTA_ALIGN(a->rta_len)), a = netlinkAt<rtattr>(a, RTA_ALIGN(a->rta_len))) {
        const size_t payload = RTA_PAYLOAD(a);
        const auto* data = netlinkAt<char>(a, RTA_LENGTH(0));
        // An attribute of another size is ignored, so the copy reads exactly one address of the
        // route's family.
        if (a->rta_type == RTA_DST && payload == addressBytes) {
            std::memcpy(route.destination.data(), data, addressBytes);
        } else if (a->rta_type == RTA_OIF && payload == sizeof(int)) {
            int interface = 0;
            std::memcpy(&interface, data, sizeof interface);
            route.interfaces.push_back(interface);
        } else if (a->rta_type == RTA_MULTIPATH) {
            // Next hops one after another, each with its own length.
            const auto* hop = netlinkAt<rtnexthop>(data, 0);
            // The length is read only where a whole hop header is left.
            for (int left = static_cast<int>(payload);
                 left >= static_cast<int>(sizeof(rtnexthop)) && RTNH_OK(hop, left);
                 hop = netlinkAt<rtnexthop>(hop, RTNH_ALIGN(hop->rtnh_len))) {
                // The same order as above: left shrinks by this hop's length here, before the loop
                // header steps to the next.
                route.interfaces.push_back(hop->rtnh_ifindex);
                left -= static_cast<int>(RTNH_ALIGN(hop->rtnh_len));
            }
        }
    }
    return route;
}

bool routesReach(const std::vector<Route>& routes, const std::set<int>& up,
                 const std::optional<IpAddress>& target) {
    for (const Route& route : routes) {
        // A known target needs no special case for default routes: with prefix length 0, covers()
        // compares no bytes and accepts any address of the same family.
        const bool leads = target ? covers(route, *target) : route.prefixLength == 0;
        if (!leads) continue;
        for (int interface : route.interfaces)
            if (up.count(interface)) return true;
    }
    return false;
}

}  // namespace net
