/*
 * Turns the platform's reachability flags for one host into a status and hands each report to the
 * observers. The constructor takes the host from the settings, schedules a platform handle and
 * reads the flags once; later reports enter through the scheduled lambda. Both routes end in
 * apply(), which sets the new status before it tells anyone.
 */
#include "online/kernel/net/OFReachability.h"

#include <algorithm>

#include "online/kernel/oauth/OAuthURLRequest.h"
#include "online/kernel/settings/OFSettings.h"

namespace {
std::unique_ptr<OFReachability>& sharedReachability() {
    static std::unique_ptr<OFReachability> instance;
    return instance;
}
}  // namespace

void OFReachability::Initialize() {
    sharedReachability().reset();
    sharedReachability().reset(new OFReachability);
}

OFReachability* OFReachability::Instance() {
    return sharedReachability().get();
}

void OFReachability::Shutdown() {
    sharedReachability().reset();
}

NetworkReachability OFReachability::statusFromFlags(uint32_t flags) {
    const bool reachable =
        (flags & net::kReachabilityReachable) &&
        (!(flags & net::kReachabilityConnectionRequired) || (flags & net::kReachabilityIsWWAN));
    if (!reachable) return NotReachable;
    return (flags & net::kReachabilityIsWWAN) ? ReachableViaWWAN : ReachableViaWiFi;
}

OFReachability::OFReachability() {
    const OFSettings* settings = OFSettings::Instance();
    const std::string host =
        OAuth::hostOfUrl(settings ? settings->getSettingOr("server-url") : std::string());
    m_handle = net::NetworkReachability::forHost(host);
    // Reports always go to the singleton, as the platform's call-back does.
    m_handle->schedule([](uint32_t flags) {
        if (OFReachability* r = Instance()) r->apply(flags);
    });
    // Works on this object directly, because Instance() is still null while Initialize()
    // constructs it.
    updateNetworkReachabilityNow();
}

OFReachability::~OFReachability() {
    m_handle->unschedule();
    m_handle.reset();
    m_observers.clear();
}

void OFReachability::addObserver(OFIReachabilityObserver* observer) {
    m_observers.push_back(observer);
}

void OFReachability::removeObserver(OFIReachabilityObserver* observer) {
    // Takes out the first match only, so an observer added twice must be removed twice; an unknown
    // one is ignored.
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) m_observers.erase(it);
}

void OFReachability::updateNetworkReachabilityNow() {
    uint32_t flags = 0;
    // A failed read counts as no flags at all, which gives NotReachable.
    if (!m_handle->getFlags(flags)) flags = 0;
    apply(flags);
}

void OFReachability::apply(uint32_t flags) {
    const NetworkReachability old = m_status;
    m_status = statusFromFlags(flags);
    // Observers may add or remove themselves during the call, which would invalidate iterators
    // into m_observers. The loop runs over a copy, so such changes take effect with the next
    // report.
    const std::vector<OFIReachabilityObserver*> observers = m_observers;
    for (OFIReachabilityObserver* o : observers) o->onGameServerReachabilityChanges(old, m_status);
}
