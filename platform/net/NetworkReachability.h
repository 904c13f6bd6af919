#pragma once
// Whether a host can be reached, from the machine's routing state, and a
// call-back when that state changes.
//
// Flags (the bits the online client reads): kReachabilityReachable (bit 1),
// kReachabilityConnectionRequired (bit 2), kReachabilityIsWWAN (bit 18). A
// host is reachable when it is a loopback name or address, when the host map
// (TrustRegistry) sends it to a loopback address, or when a route of the
// kernel's routing tables (netlink; any table, multipath routes included)
// leads to the host's address through an interface that is up
// (RouteTable.h). An empty host is never reachable. Names are not resolved
// (no DNS traffic): a name the host map does not send to an address counts
// as reachable through a default route. There is no mobile-network notion
// here, so kReachabilityIsWWAN is never set.
//
// Changes: once scheduled, a netlink socket subscribed to link and route
// changes is watched on the calling thread's run loop; every change calls
// the call-back with the flags read afresh.
//
// Tests replace the platform with setFactory() (null restores it).
// Threads: a handle is used on the thread whose loop it was scheduled on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

enum ReachabilityFlags : uint32_t {
    kReachabilityReachable = 1u << 1,
    kReachabilityConnectionRequired = 1u << 2,
    kReachabilityIsWWAN = 1u << 18,
};

class NetworkReachability {
public:
    using Callback = std::function<void(uint32_t flags)>;
    using Factory = std::function<std::unique_ptr<NetworkReachability>(const std::string& host)>;

    virtual ~NetworkReachability() = default;
    // The current flags; false when the platform gives none.
    virtual bool getFlags(uint32_t& flags) = 0;
    // Watches for changes on the calling thread's run loop; false when it
    // cannot (the flags can still be read).
    virtual bool schedule(Callback callback) = 0;
    virtual void unschedule() = 0;

    // A handle for `host` (the platform's, or the factory's).
    static std::unique_ptr<NetworkReachability> forHost(const std::string& host);
    static void setFactory(Factory factory);
};

}  // namespace net
