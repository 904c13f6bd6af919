#pragma once
// The client's connection to the social network: the application's
// identity (its key, and either its secret or the URL of a session proxy on
// the online service that keeps the secret), the logged-in user's session
// (user id, session key, session secret, expiry), the saved session that
// survives restarts, the delegates told of logins and logouts, and the
// throttle through which every REST call (FBRequest) starts: at most three
// in a burst window of kBurstSeconds opened by the first of them, later ones
// queued in arrival order and started when the window closes.
//
// Saved session: the user id ("FBUserId") and expiry ("FBSessionExpires")
// in the user defaults; the session key and secret in the secret store
// (security domain "fanbase", server = the application key), never in the
// defaults.
//
// Time: the throttle runs on core::clockNow() (a test's ManualClock steps
// it); expiries are wall-clock seconds since 1970.
//
// Ownership: delegates are not owned (a delegate removes itself before it
// goes away; one added twice is told twice). The queue owns the requests it
// holds. A pending flush timer keeps the session alive until it fires, so
// queued requests are sent even after the session's last other owner let
// go of it.
//
// Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/fanbase/FBUrls.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFSecretStore;
class FBRequest;
class FBSession;

namespace core {
class Timer;
class UserDefaults;
}  // namespace core

class FBSessionDelegate {
public:
    virtual void sessionDidLogin(FBSession* session, uint64_t uid) = 0;
    virtual void sessionDidNotLogin(FBSession*) {}
    virtual void sessionWillLogout(FBSession*, uint64_t /*uid*/) {}
    virtual void sessionDidLogout(FBSession*) {}

protected:
    ~FBSessionDelegate() = default;
};

// Where a session keeps what survives a restart.
struct FBSessionStores {
    std::shared_ptr<OFSecretStore> secrets;  // session key and secret
    core::UserDefaults* defaults = nullptr;  // user id and expiry; the standard store when null
};

class FBSession : public core::Object {
public:
    static constexpr double kBurstSeconds = 2.0;
    static constexpr int kBurstRequests = 3;
    static constexpr const char* kSecretDomain = "fanbase";

    // A session with the application secret (no proxy), `delegate` added.
    static core::Ref<FBSession> sessionForApplication(const std::string& key, const std::string& secret,
                                                      FBHosts hosts, FBSessionStores stores,
                                                      FBSessionDelegate* delegate = nullptr);
    // A session whose tokens become sessions through the proxy at `proxyUrl`.
    static core::Ref<FBSession> sessionForApplicationWithProxy(const std::string& key,
                                                               const std::string& proxyUrl, FBHosts hosts,
                                                               FBSessionStores stores,
                                                               FBSessionDelegate* delegate = nullptr);
    bool initWithKey(const std::string& key, std::optional<std::string> secret,
                     std::optional<std::string> proxyUrl, FBHosts hosts, FBSessionStores stores);

    void addDelegate(FBSessionDelegate* delegate);
    // Removes every entry of `delegate`.
    void removeDelegate(FBSessionDelegate* delegate);
    const std::vector<FBSessionDelegate*>& delegates() const { return m_delegates; }

    const std::string& apiKey() const { return m_apiKey; }
    const std::optional<std::string>& apiSecret() const { return m_apiSecret; }
    const std::optional<std::string>& getSessionProxy() const { return m_getSessionProxy; }
    const FBHosts& hosts() const { return m_hosts; }
    uint64_t uid() const { return m_uid; }
    const std::optional<std::string>& sessionKey() const { return m_sessionKey; }
    const std::optional<std::string>& sessionSecret() const { return m_sessionSecret; }
    // Seconds since 1970; none: the session does not expire.
    std::optional<double> expirationDate() const { return m_expirationDate; }
    bool isConnected() const { return m_sessionKey.has_value(); }
    // The REST endpoint (empty when the settings name no REST host).
    std::string apiURL() const { return m_hosts.restEndpoint(); }

    // Stores and saves a session; tells nobody (follow it with resume()).
    // Without a session secret, calls are signed with the application's.
    void begin(uint64_t uid, const std::string& sessionKey, std::optional<std::string> sessionSecret,
               std::optional<double> expires);
    // Restores the saved session and tells every delegate sessionDidLogin;
    // false, changing nothing, when none is saved or it has expired.
    bool resume();
    // Tells the delegates that no login happened (nothing when connected).
    void cancelLogin();
    // Ends the session: delegates hear sessionWillLogout and sessionDidLogout
    // (nothing when not connected); the login cookies and the saved session
    // are deleted in both cases.
    void logout();

    // Hands a request to the throttle (queued when the window is full).
    void send(FBRequest* request);
    // The throttle: starts the request now (true) or, when the window is
    // full, queues it when `enqueue` (false either way).
    bool performRequest(FBRequest* request, bool enqueue);
    size_t queuedRequestCount() const { return m_requestQueue.size(); }
    bool flushTimerPending() const;

protected:
    FBSession() = default;
    ~FBSession() override;

private:
    void save();
    void unsave();
    void deleteFanbaseCookies();
    void startFlushTimer();
    void flushRequestQueue();
    core::UserDefaults& defaults() const;

    std::vector<FBSessionDelegate*> m_delegates;
    std::string m_apiKey;
    std::optional<std::string> m_apiSecret;
    std::optional<std::string> m_getSessionProxy;
    FBHosts m_hosts;
    FBSessionStores m_stores;
    uint64_t m_uid = 0;
    std::optional<std::string> m_sessionKey;
    std::optional<std::string> m_sessionSecret;
    std::optional<double> m_expirationDate;
    std::deque<core::Ref<FBRequest>> m_requestQueue;
    std::optional<double> m_lastRequestTime;  // the burst's start (core::clockNow())
    int m_requestBurstCount = 0;
    core::Ref<core::Timer> m_requestTimer;
};
