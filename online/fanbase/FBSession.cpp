/*
 * Keeps one user's login across restarts and meters the requests made under it. begin() fills the
 * session fields and save() splits them between two stores; resume() reads both stores back and is
 * the step that reports the login to the delegates, so it follows begin() as well as a restart.
 * logout() empties the fields and both stores. Requests take a separate path: send() enters
 * performRequest(), which starts or queues them, and a one-shot timer later leads
 * flushRequestQueue() through performRequest() again for those that had to wait.
 */
#include "online/fanbase/FBSession.h"

#include "online/fanbase/FBRequest.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"

namespace {

constexpr const char* kUserIdKey = "FBUserId";
constexpr const char* kSessionKeyKey = "FBSessionKey";
constexpr const char* kSessionSecretKey = "FBSessionSecret";
constexpr const char* kExpiresKey = "FBSessionExpires";

}  // namespace

core::Ref<FBSession> FBSession::sessionForApplication(const std::string& key, const std::string& secret,
                                                      FBHosts hosts, FBSessionStores stores,
                                                      FBSessionDelegate* delegate) {
    auto session = core::makeInitialised(new FBSession, [&](FBSession& s) {
        return s.initWithKey(key, secret, std::nullopt, std::move(hosts), std::move(stores));
    });
    // The session is null when initWithKey() refused the stores, hence the test before the
    // delegate is added.
    if (session && delegate) session->addDelegate(delegate);
    return session;
}

core::Ref<FBSession> FBSession::sessionForApplicationWithProxy(const std::string& key,
                                                               const std::string& proxyUrl, FBHosts hosts,
                                                               FBSessionStores stores,
                                                               FBSessionDelegate* delegate) {
    auto session = core::makeInitialised(new FBSession, [&](FBSession& s) {
        return s.initWithKey(key, std::nullopt, proxyUrl, std::move(hosts), std::move(stores));
    });
    if (session && delegate) session->addDelegate(delegate);
    return session;
}

bool FBSession::initWithKey(const std::string& key, std::optional<std::string> secret,
                            std::optional<std::string> proxyUrl, FBHosts hosts, FBSessionStores stores) {
    // save(), resume() and unsave() use the secret store without a null test, so a session without
    // one is refused here. The defaults may be null, because defaults() falls back to the standard
    // store.
    if (!stores.secrets) return false;
    m_apiKey = key;
    m_apiSecret = std::move(secret);
    m_getSessionProxy = std::move(proxyUrl);
    m_hosts = std::move(hosts);
    m_stores = std::move(stores);
    return true;
}

FBSession::~FBSession() {
    if (m_requestTimer) m_requestTimer->invalidate();
}

core::UserDefaults& FBSession::defaults() const {
    return m_stores.defaults ? *m_stores.defaults : core::UserDefaults::standard();
}

// --- delegates -------------------------------------------------------------------

void FBSession::addDelegate(FBSessionDelegate* delegate) {
    if (delegate) m_delegates.push_back(delegate);
}

void FBSession::removeDelegate(FBSessionDelegate* delegate) {
    std::erase(m_delegates, delegate);
}

// --- session life ----------------------------------------------------------------

void FBSession::begin(uint64_t uid, const std::string& sessionKey, std::optional<std::string> sessionSecret,
                      std::optional<double> expires) {
    m_uid = uid;
    m_sessionKey = sessionKey;
    m_sessionSecret = std::move(sessionSecret);
    m_expirationDate = expires;
    save();
}

bool FBSession::resume() {
    core::UserDefaults& d = defaults();
    const int64_t uid = d.integerForKey(kUserIdKey);
    // Zero means that no user is saved: save() removes the entry for user id 0 instead of writing
    // it.
    if (uid == 0) return false;
    const std::optional<core::Value::Date> expires = d.dateForKey(kExpiresKey);
    // An expiry equal to the present moment already counts as expired. A session saved without a
    // date skips this test and does not expire.
    if (expires && expires->secondsSince1970 <= core::Clock::current().wallTime()) return false;
    // What the secret store lacks stays as held when this session began it
    // (a store that could not keep it); nothing is read from anywhere else.
    const bool begunHere = m_sessionKey && m_uid == static_cast<uint64_t>(uid);
    std::optional<std::string> key = m_stores.secrets->find({kSecretDomain, m_apiKey, kSessionKeyKey});
    std::optional<std::string> secret = m_stores.secrets->find({kSecretDomain, m_apiKey, kSessionSecretKey});
    // begunHere compares the saved id with the old m_uid, so it has to be worked out before this
    // assignment. The cast reverses the one in save(), so ids above the signed range come back
    // unchanged.
    m_uid = static_cast<uint64_t>(uid);
    // Example: user 7 began here and the store could not keep the key, so the held key stays. If
    // the saved id is 8 instead, the held key is dropped, and user 7's key is not paired with user
    // 8.
    if (key || !begunHere) m_sessionKey = std::move(key);
    if (secret || !begunHere) m_sessionSecret = std::move(secret);
    m_expirationDate = expires ? std::optional<double>(expires->secondsSince1970) : std::nullopt;
    const auto self = core::keepAlive(this);
    // The loop runs over a copy, so a delegate may add or remove delegates from inside its call
    // without upsetting the iteration. The reference taken above covers a delegate that lets go of
    // the session.
    for (FBSessionDelegate* delegate : std::vector<FBSessionDelegate*>(m_delegates))
        delegate->sessionDidLogin(this, m_uid);
    return true;
}

void FBSession::cancelLogin() {
    if (isConnected()) return;
    const auto self = core::keepAlive(this);
    for (FBSessionDelegate* delegate : std::vector<FBSessionDelegate*>(m_delegates))
        delegate->sessionDidNotLogin(this);
}

void FBSession::logout() {
    const auto self = core::keepAlive(this);
    if (!isConnected()) {
        // A saved session can exist without being connected, for instance after a restart without
        // resume(). It is deleted here too, or a later resume() would bring it back.
        deleteFanbaseCookies();
        unsave();
        return;
    }
    // Told first, while the user id, key and secret can still be read from the session. By the
    // time of sessionDidLogout they are gone and isConnected() is false.
    for (FBSessionDelegate* delegate : std::vector<FBSessionDelegate*>(m_delegates))
        delegate->sessionWillLogout(this, m_uid);
    deleteFanbaseCookies();
    m_uid = 0;
    m_sessionKey.reset();
    m_sessionSecret.reset();
    m_expirationDate.reset();
    unsave();
    for (FBSessionDelegate* delegate : std::vector<FBSessionDelegate*>(m_delegates))
        delegate->sessionDidLogout(this);
}

void FBSession::save() {
    core::UserDefaults& d = defaults();
    if (m_uid != 0)
        d.setInteger(kUserIdKey, static_cast<int64_t>(m_uid));
    else
        d.removeObject(kUserIdKey);
    // Removing the entry matters when a session without expiry follows one that had a date:
    // resume() would otherwise apply the old date to the new session.
    if (m_expirationDate)
        d.setObject(kExpiresKey, core::Value(core::Value::Date{*m_expirationDate}));
    else
        d.removeObject(kExpiresKey);
    d.synchronize();
    // The key and secret go to the secret store only; a value that cannot
    // be stored is not kept anywhere else.
    auto keep = [&](const char* account, const std::optional<std::string>& value) {
        const OFSecretKey key{kSecretDomain, m_apiKey, account};
        // Removed even when there is no new value, so that begin() without a session secret does
        // not leave the previous secret for resume() to pick up.
        m_stores.secrets->remove(key);
        if (value) m_stores.secrets->add(key, *value);
    };
    keep(kSessionKeyKey, m_sessionKey);
    keep(kSessionSecretKey, m_sessionSecret);
}

void FBSession::unsave() {
    core::UserDefaults& d = defaults();
    // save() writes just the user id and the expiry to the defaults. The other two names are
    // cleared as well, so neither a key nor a secret stays there under these names.
    for (const char* key : {kUserIdKey, kSessionKeyKey, kSessionSecretKey, kExpiresKey}) d.removeObject(key);
    d.synchronize();
    m_stores.secrets->remove({kSecretDomain, m_apiKey, kSessionKeyKey});
    m_stores.secrets->remove({kSecretDomain, m_apiKey, kSessionSecretKey});
}

void FBSession::deleteFanbaseCookies() {
    net::CookieStore& store = net::CookieStore::shared();
    // Without a web host there is no address to select cookies by, so the cookie store is left as
    // it is.
    if (m_hosts.webUrl.empty()) return;
    for (const net::Cookie& cookie : store.cookiesForUrl(m_hosts.webUrl))
        store.deleteCookies(cookie.name, cookie.domain);
}

// --- throttle --------------------------------------------------------------------

void FBSession::send(FBRequest* request) {
    performRequest(request, true);
}

bool FBSession::performRequest(FBRequest* request, bool enqueue) {
    const double now = core::clockNow();
    // A burst is open while less than kBurstSeconds passed since its first
    // request (a request at the very instant the burst began counts in it).
    if (m_lastRequestTime && now - *m_lastRequestTime < kBurstSeconds) {
        // Refused attempts are counted too. With the limit of 3, the request that opens the burst
        // sets the count to 1, the next two raise it to 2 and 3 and start, and a fourth raises it
        // to 4 and is refused.
        ++m_requestBurstCount;
        if (m_requestBurstCount <= kBurstRequests) {
            request->connect();
            return true;
        }
        // flushRequestQueue() passes false because its request is still at the front of the queue;
        // adding it again would send it twice.
        if (enqueue) {
            m_requestQueue.emplace_back(request);
            startFlushTimer();
        }
        return false;
    }
    // No burst is open, so this request starts one. The start of the window is the request's own
    // timestamp, read after connect().
    request->connect();
    m_requestBurstCount = 1;
    m_lastRequestTime = request->timestamp();
    return true;
}

bool FBSession::flushTimerPending() const {
    return m_requestTimer && m_requestTimer->isValid();
}

void FBSession::startFlushTimer() {
    // One timer serves the whole queue, so further queued requests do not schedule more.
    if (flushTimerPending() || !m_lastRequestTime) return;
    // The wait is what remains of the window: for a burst opened at 10.0 and a request queued at
    // 10.5, it is 10.0 + 2.0 - 10.5 = 1.5 seconds.
    const double delay = *m_lastRequestTime + kBurstSeconds - core::clockNow();
    // The timer's call-back holds the session until it fires (the timer
    // drops its call-back then), so the queued requests are sent even when
    // nobody else keeps the session.
    m_requestTimer = core::Timer::scheduledTimer(
        delay,
        [session = core::keepAlive(this)](core::Timer*) {
            // Cleared before the flush, which may need startFlushTimer() again; that call does
            // nothing while a timer is pending.
            session->m_requestTimer = nullptr;
            session->flushRequestQueue();
        },
        false);
}

void FBSession::flushRequestQueue() {
    const auto self = core::keepAlive(this);
    // Each pass sends at most one burst. With five requests waiting and no other traffic, the
    // first opens a new window, two more fit in it, and the fourth is refused and sets the timer
    // for the last two.
    while (!m_requestQueue.empty()) {
        core::Ref<FBRequest> next = m_requestQueue.front();
        if (!performRequest(next.get(), false)) {
            startFlushTimer();
            return;
        }
        // A request leaves the queue once it has started, so a refused one keeps its place at the
        // front. The local reference holds it beyond this removal.
        m_requestQueue.pop_front();
    }
}
