#pragma once
// Whether the game server (the host of the "server-url" setting) can be
// reached, with observers told on every platform report.
//
// Status: 0 not reachable, 1 over the mobile network, 2 over any other
// connection. From the platform's flags (net::NetworkReachability):
// reachable without a new connection = the reachable bit and either no
// connection-required bit or the mobile-network bit; then 1 with the
// mobile-network bit, else 2. Every report (platform change or
// updateNetworkReachabilityNow) tells every observer in list order, also
// when the status did not change.
//
// Singleton built after the kernel settings (an empty "server-url" watches
// no host: status 0). Observers are not owned and may be added twice (then
// told twice). Main thread (the platform handle is scheduled on its loop).
#include <memory>
#include <vector>

#include "platform/net/NetworkReachability.h"

enum NetworkReachability : int {
    NotReachable = 0,
    ReachableViaWWAN = 1,
    ReachableViaWiFi = 2,
};

class OFIReachabilityObserver {
public:
    virtual ~OFIReachabilityObserver() = default;
    virtual void onGameServerReachabilityChanges(NetworkReachability oldStatus,
                                                 NetworkReachability newStatus) = 0;
};

class OFReachability {
public:
    static void Initialize();
    static OFReachability* Instance();
    static void Shutdown();

    static NetworkReachability statusFromFlags(uint32_t flags);

    bool isGameServerReachable() const { return m_status != NotReachable; }
    NetworkReachability status() const { return m_status; }
    void addObserver(OFIReachabilityObserver* observer);
    void removeObserver(OFIReachabilityObserver* observer);
    void updateNetworkReachabilityNow();

    ~OFReachability();

private:
    OFReachability();
    void apply(uint32_t flags);

    NetworkReachability m_status = NotReachable;
    std::unique_ptr<net::NetworkReachability> m_handle;
    std::vector<OFIReachabilityObserver*> m_observers;
};
