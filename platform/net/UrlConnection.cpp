// Sections: requests and responses · configuration hooks · transfers (one
//     easy handle each; curl's call-backs only queue events) · the session (one
//     libcurl multi handle per run loop, its sockets and timer on the loop, and
//     the delivery to the delegate) · the connection
#include "platform/net/UrlConnection.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/net/CookieStore.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/TrustRegistry.h"

namespace net {

// ---------------------------------------------------------------------------
// Requests and responses

const std::string* findHeader(const HeaderList& headers, std::string_view name) {
    // The first match wins when a name occurs twice. The pointer looks into `headers`, so it goes
    // stale as soon as that list is changed.
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return &value;
    return nullptr;
}

// Removes every header of that name in whatever case, then appends the new one, so exactly one
// remains and it is the last in the list. `field` must not view a name inside this request's own
// headers: the erasing runs before `field` is copied.
void UrlRequest::setValue(std::string value, std::string_view field) {
    for (auto it = headers.begin(); it != headers.end();) {
        if (it->first.size() == field.size() &&
            strncasecmp(it->first.data(), field.data(), field.size()) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.emplace_back(std::string(field), std::move(value));
}

// Answers -1 for an absent, empty, negative or not wholly numeric value: "1024" gives 1024, while
// "12, 12" stops at the comma and gives -1. The figure is only what the server announced; the body
// cap in Transfer::onData counts real bytes instead.
int64_t UrlResponse::expectedContentLength() const {
    const std::string* v = valueForHTTPHeaderField("Content-Length");
    if (!v || v->empty()) return -1;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    return (*end == '\0' && n >= 0) ? n : -1;
}

// The default accepts each redirect offered. A delegate that answers false receives the redirect
// response itself, and then its body, as the result.
bool UrlConnectionDelegate::connectionShouldFollowRedirect(UrlConnection*, const UrlRequest&,
                                                           const UrlResponse&) {
    return true;
}
void UrlConnectionDelegate::connectionDidReceiveResponse(UrlConnection*, const UrlResponse&) {}
void UrlConnectionDelegate::connectionDidReceiveData(UrlConnection*, std::string_view) {}
void UrlConnectionDelegate::connectionDidFinishLoading(UrlConnection*) {}
void UrlConnectionDelegate::connectionDidFailWithError(UrlConnection*, const core::Error&) {}

// ---------------------------------------------------------------------------
// Configuration hooks

namespace {

// Sessions are created on several threads, one on each that loads, so the process-wide set-up of
// libcurl goes through call_once.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            core::fatal("libcurl could not be initialised");
    });
}

// Sets up each new TLS connection's context before its handshake: the host
// name is checked by OpenSSL itself against the subjectAltNames only (a
// certificate without one is refused, whatever its common name), and the
// registry's anchors join the system's.
CURLcode configureTls(CURL*, void* sslContext, void* transfer) {
    // Runs inside curl, once for a new connection's context. `transfer` points at the Transfer's
    // `tls` member, which stays at one heap address until drop() deletes the transfer.
    auto* ctx = static_cast<SSL_CTX*>(sslContext);
    const auto& t = *static_cast<const UrlConnection::TlsSetup*>(transfer);
    // A host that parses as an IP address is matched against the certificate's address entries.
    // For a name set1_ip_asc does not answer 1, and the host is set as a DNS name instead. This is
    // why urlHost strips IPv6 brackets: with them a literal would not parse as an address.
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, t.host.c_str()) != 1)
        X509_VERIFY_PARAM_set1_host(param, t.host.c_str(), 0);
    if (t.anchors) TrustRegistry::addAnchorsTo(SSL_CTX_get_cert_store(ctx));
    // Errors left in OpenSSL's per-thread queue here would be picked up by a later, unrelated TLS
    // call on this thread.
    ERR_clear_error();
    return CURLE_OK;
}

core::Error urlError(int code, std::string message) {
    return core::Error{kUrlErrorDomain, code, std::move(message)};
}

// The host of a URL as curl reads it (brackets kept around IPv6), "" when
// it has none.
std::string urlHostOf(const std::string& url) {
    // `host` stays null on failure; curl_free and curl_url_cleanup both accept null, so a single
    // exit path serves every case.
    CURLU* u = curl_url();
    std::string result;
    char* host = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        result = host;
    curl_free(host);
    curl_url_cleanup(u);
    return result;
}

// A failure to reach `url`'s host becomes kUrlErrorNotConnectedToInternet
// when no route leads there (no interface up, no route, so no name can be
// resolved either): the machine is off the network, not the server down.
core::Error reachFailure(const std::string& url, int code, std::string message) {
    // Only failures that a missing network could explain are looked into; a certificate or URL
    // error keeps its code. The reachability query is made after the failure, so it describes the
    // network at that moment. When the flags cannot be read, the original code and message stand.
    const bool unreached = code == kUrlErrorCannotFindHost || code == kUrlErrorCannotConnectToHost ||
                           code == kUrlErrorNetworkConnectionLost || code == kUrlErrorTimedOut;
    if (unreached) {
        std::unique_ptr<NetworkReachability> route = NetworkReachability::forHost(urlHostOf(url));
        uint32_t flags = 0;
        if (route && route->getFlags(flags) && !(flags & kReachabilityReachable))
            return urlError(kUrlErrorNotConnectedToInternet,
                            "The Internet connection appears to be offline.");
    }
    return urlError(code, std::move(message));
}

// The error code of a failed transfer; `verifyResult` is OpenSSL's
// verification result of the peer's certificate.
int codeForCurl(CURLcode c, long verifyResult) {
    // A certificate outside its validity dates gets a code of its own, told apart by OpenSSL's
    // result because curl reports one code for all verification failures. Codes not listed become
    // kUrlErrorUnknown. That includes the write error curl gives when onData refuses bytes, so
    // deliver() tests `bodyTooLarge` before it comes here.
    switch (c) {
        case CURLE_PEER_FAILED_VERIFICATION:
            return verifyResult == X509_V_ERR_CERT_NOT_YET_VALID ||
                           verifyResult == X509_V_ERR_CERT_HAS_EXPIRED
                       ? kUrlErrorServerCertificateHasBadDate
                       : kUrlErrorServerCertificateUntrusted;
        case CURLE_URL_MALFORMAT:
            return kUrlErrorBadURL;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kUrlErrorUnsupportedURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kUrlErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return kUrlErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT:
            return kUrlErrorTimedOut;
        case CURLE_TOO_MANY_REDIRECTS:
            return kUrlErrorTooManyRedirects;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return kUrlErrorSecureConnectionFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return kUrlErrorNetworkConnectionLost;
        default:
            return kUrlErrorUnknown;
    }
}

// The scheme-checked, normalised form of `url`, optionally resolved against
// `base` (for redirects); empty when it is not a valid http(s) address.
std::string normaliseUrl(const std::string& url, const std::string* base) {
    // With a base, the base is parsed first and setting `url` on the same handle resolves it: a
    // Location of "/b" keeps the base's scheme, host and port. Without a base a relative address
    // fails to parse and the result is empty. The scheme is checked after resolving, so a redirect
    // to another scheme is caught too.
    CURLU* u = curl_url();
    if (!u) return {};
    std::string result;
    bool ok = true;
    if (base) ok = curl_url_set(u, CURLUPART_URL, base->c_str(), 0) == CURLUE_OK;
    ok = ok && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* full = nullptr;
    if (ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0) &&
        curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK)
        result = full;
    curl_free(scheme);
    curl_free(full);
    curl_url_cleanup(u);
    return result;
}

// The host of a normalised address (IPv6 literals without brackets).
std::string urlHost(const std::string& url) {
    CURLU* u = curl_url();
    std::string host;
    char* part = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK)
        host = part;
    curl_free(part);
    curl_url_cleanup(u);
    // Strips the brackets of an IPv6 literal; the size test keeps a bare "[]" as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

// Scheme, host and port of a normalised address (the port filled in when
// the address names none); empty when it does not parse.
std::string urlOrigin(const std::string& url) {
    // Used to compare two addresses, hence the lower case and the filled-in port: an https address
    // without a port and the same one with ":443" give equal strings.
    CURLU* u = curl_url();
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
}

// The headers that carry the caller's credentials: never sent on to another origin.
bool isCredentialHeader(std::string_view name) {
    // Names are compared whole and ignoring case, so "cookie" matches but "Cookie2" does not.
    // Cookies that curl adds from the shared store are not in the request's headers and do not
    // pass through here.
    for (const char* credential : {"Authorization", "Proxy-Authorization", "Cookie"})
        if (name.size() == std::strlen(credential) && strncasecmp(name.data(), credential, name.size()) == 0)
            return true;
    return false;
}

// The first header whose name or value holds CR, LF or NUL; null when none.
const std::pair<std::string, std::string>* headerBreakingTheHead(const HeaderList& headers) {
    // The explicit length 3 keeps the NUL in the search set; built from the plain literal, the
    // string would end before it. A line break in a name or value would let one header become two
    // on the wire.
    auto breaks = [](const std::string& text) {
        return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    };
    for (const auto& header : headers)
        if (breaks(header.first) || breaks(header.second)) return &header;
    return nullptr;
}

// True for an https address (normalised: the scheme is in lower case).
bool isHttps(const std::string& url) {
    return url.compare(0, 6, "https:") == 0;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

void UrlConnection::addTrustedCertificate(std::string pem) {
    TrustRegistry::addAnchor(std::move(pem));
}

// The map is read when a transfer starts, so a mapping affects later transfers, including the next
// hop of a redirect, but not one already running.
void UrlConnection::mapHost(std::string host, int port, std::string address) {
    TrustRegistry::mapHost(std::move(host), port, std::move(address));
}

// Leaves the request gate in place; to remove that, set an empty one, which passesTheGate treats
// as letting every request through.
void UrlConnection::resetTestHooks() {
    TrustRegistry::reset();
}

namespace {
// Works on a copy of the gate, so the gate may itself call the registry without meeting the
// registry's mutex.
bool passesTheGate(const UrlRequest& request) {
    const TrustRegistry::RequestGate gate = TrustRegistry::requestGate();  // called outside its lock
    return !gate || gate(request);
}
}  // namespace

void UrlConnection::setRequestGate(RequestGate gate) {
    TrustRegistry::setRequestGate(std::move(gate));
}

// ---------------------------------------------------------------------------
// Transfers: one easy handle; curl's call-backs only record what arrived.

struct UrlConnection::Transfer {
    // Either a response head or a run of body bytes; the member that does not apply stays empty.
    // The queue keeps them in order of arrival.
    struct Event {
        bool isResponse;
        UrlResponse response;
        std::string data;
    };

    // curl does not copy the two lists; it reads them while the transfer runs. They therefore
    // belong to the Transfer and are freed after the easy handle.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* resolveList = nullptr;
    TlsSetup tls;  // read by the TLS call-back
    char errorBuffer[CURL_ERROR_SIZE] = {};
    UrlResponse partial;  // headers of the response being received
    std::deque<Event> events;
    // Fires after `timeout` seconds without a delivered event. Its call-back holds the connection
    // as a plain pointer, so it must be invalidated before the connection can go away.
    core::Ref<core::Timer> idleTimer;
    double timeout = 60;
    bool following = false;  // a redirect was accepted: its body is dropped
    UrlRequest next;         // the redirected request
    size_t maxBodyBytes = kUrlDefaultMaxBodyBytes;
    size_t bodyBytes = 0;       // decoded body bytes received so far
    bool bodyTooLarge = false;  // the write call-back refused bytes past the cap

    // The easy handle must already be out of the multi handle, which drop() sees to. The handle is
    // cleaned up before the lists it refers to.
    ~Transfer() {
        if (idleTimer) idleTimer->invalidate();
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
        curl_slist_free_all(resolveList);
    }

    static size_t onHeader(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::string_view line(p, size * n);
        // A status line starts a new head and discards anything gathered before. "HTTP/1.1 404 Not
        // Found" has its first space at 8, and the three characters after it give 404.
        if (line.substr(0, 5) == "HTTP/") {
            t->partial = UrlResponse{};
            size_t sp = line.find(' ');
            if (sp != std::string_view::npos)
                t->partial.statusCode = std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
        } else if (line == "\r\n" || line == "\n") {
            // The blank line ends a head. Interim answers (100 to 199) are dropped here, so the
            // delegate sees only the response that follows them.
            if (t->partial.statusCode >= 200 || t->partial.statusCode < 100) {
                // The address this response came from; deliverEvents resolves a relative Location
                // against it.
                char* url = nullptr;
                curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
                t->partial.url = url ? url : "";
                t->events.push_back(Event{true, std::move(t->partial), {}});
            }
            t->partial = UrlResponse{};
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            t->partial.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        // Any other count would make curl abort the transfer, so a line without a colon is ignored
        // but still counted as taken.
        return size * n;
    }

    // curl hands over decoded bytes here; refusing them (answering less
    // than given) makes curl cancel the transfer.
    static size_t onData(char* p, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // Written as a subtraction so that a huge chunk cannot overflow a sum; `bodyBytes` never
        // exceeds `maxBodyBytes`, so it cannot wrap either. With a cap of 100 and 90 bytes
        // received, a chunk of 10 passes and one of 11 is refused whole.
        if (size * n > t->maxBodyBytes - t->bodyBytes) {
            t->bodyTooLarge = true;
            return 0;
        }
        t->bodyBytes += size * n;
        // Successive chunks join the last data event, so three chunks written during one curl call
        // reach the delegate as one piece. A response event in between starts a new piece.
        if (!t->events.empty() && !t->events.back().isResponse)
            t->events.back().data.append(p, size * n);
        else
            t->events.push_back(Event{false, {}, std::string(p, size * n)});
        return size * n;
    }
};

// ---------------------------------------------------------------------------
// The session: one per run loop.

class UrlConnection::Session {
public:
    static Session& forCurrentLoop() {
        // One session per thread, created on first use and bound to the loop that is current then.
        // Later calls on the thread need no lock; the mutex covers only the shared list.
        thread_local Session* session = nullptr;
        if (!session) {
            session = new Session(core::RunLoop::current());
            // Sessions live as long as the process (reachable from here).
            static std::mutex m;
            static std::vector<Session*>* all = new std::vector<Session*>;
            std::lock_guard<std::mutex> g(m);
            all->push_back(session);
        }
        return *session;
    }

    core::RunLoop* loop() const { return loop_; }

    // Starts the connection's current request; false when curl refuses it.
    bool start(UrlConnection* c) {
        // Builds a fresh Transfer for each hop of a redirect, so the idle timer, body count and
        // error text start anew while the connection's deadline and redirect count carry on. curl
        // is given pointers into the heap object; release() hands over ownership without moving
        // it, so they stay valid.
        auto t = std::make_unique<Transfer>();
        t->easy = curl_easy_init();
        if (!t->easy) return false;
        const UrlRequest& r = c->current_;
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, not by curl; should curl ever follow
        // one, an https request stays on https.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(r.url) ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, c);
        // Zero or a negative interval means 60 seconds, not "no time-out".
        t->timeout = r.timeoutInterval > 0 ? r.timeoutInterval : 60;
        t->maxBodyBytes = r.maxBodyBytes;
        // No time-out of curl's own (it would run on real time): the idle
        // timer on the run loop's clock covers connecting too.

        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (r.method == "HEAD") {
            // NOBODY tells curl that no body follows. Naming HEAD as a custom method would change
            // only the word sent, and curl would wait for the announced body.
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (r.method == "POST") {
                curl_easy_setopt(e, CURLOPT_POST, 1L);
            } else {
                // Changes only the method word; the body options below decide whether anything is
                // uploaded. A DELETE with an empty body is sent without one, while a POST always
                // sets its size, even 0, so that curl does not try to read the body from
                // elsewhere.
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            }
            if (r.method == "POST" || !r.body.empty()) {
                // The size must be set before COPYPOSTFIELDS, which copies that many bytes;
                // otherwise curl would measure the body up to its first NUL and cut binary data
                // short. The copy also frees curl from relying on `current_`.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
                curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
            }
        }
        // No "Expect: 100-continue" round trip; then the caller's headers.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        for (const auto& [name, value] : r.headers) {
            // curl reads "Name:" as an order to leave the header out; "Name;" is its notation for
            // sending a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
        for (const HostMapping& m : TrustRegistry::hostMap())
            t->resolveList = curl_slist_append(
                t->resolveList, core::format("%s:%d:%s", m.host.c_str(), m.port, m.address.c_str()).c_str());
        if (t->resolveList) curl_easy_setopt(e, CURLOPT_RESOLVE, t->resolveList);
        t->tls.host = urlHost(r.url);
        t->tls.anchors = !TrustRegistry::anchors().empty();
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &configureTls);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t->tls);
        // With added anchors the trust store must not be cached beyond this
        // transfer (the anchors may be removed).
        if (t->tls.anchors) curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        // With cookie handling off, neither the shared store nor curl's cookie engine is attached,
        // so only a Cookie header set by the caller is sent.
        if (r.handleCookies) {
            curl_easy_setopt(e, CURLOPT_SHARE, static_cast<CURLSH*>(CookieStore::shared().shareHandle()));
            curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        }

        // The timer call-back captures `c` unretained. That holds because `active_` keeps the
        // connection until drop(), and drop() deletes the transfer and with it the timer.
        core::Ref<UrlConnection> keep(c);
        t->idleTimer = loop_->postAfter(t->timeout, [this, c] { timedOut(c); });
        c->transfer_ = t.release();
        active_[c->transfer_->easy] = keep;
        // The transfer is registered before it is added, so drop() can undo everything the same
        // way when curl refuses it. No delegate call is made here; the caller reports the failure.
        if (curl_multi_add_handle(multi_, c->transfer_->easy) != CURLM_OK) {
            drop(c);
            return false;
        }
        return true;
    }

    // Removes the connection's transfer (no call-backs).
    void drop(UrlConnection* c) {
        // Does nothing without a transfer, so it may be called twice. `transfer_` is cleared
        // first, and the handle leaves the multi handle before it is cleaned up, as curl requires.
        // The session's reference is released on return, so a caller that goes on using `c` must
        // hold its own.
        Transfer* t = c->transfer_;
        if (!t) return;
        c->transfer_ = nullptr;
        curl_multi_remove_handle(multi_, t->easy);
        core::Ref<UrlConnection> keep = active_[t->easy];
        active_.erase(t->easy);
        delete t;
    }

    // Delivers a failure from a later iteration of the loop.
    void failLater(UrlConnection* c, core::Error error) {
        // Used for refusals found in UrlConnection::start, which must not call the delegate before
        // the caller even has the connection. The posted block keeps the connection alive; if it
        // was cancelled meanwhile, nothing is delivered.
        core::Ref<UrlConnection> keep(c);
        loop_->post([keep, error] {
            if (!keep->isLoading()) return;
            // finish() clears the delegate and may release it, so both the pointer and a reference
            // are taken first. The delegate then sees a connection that is no longer loading.
            UrlConnectionDelegate* d = keep->delegate_;
            core::Ref<core::Object> holdDelegate = keep->retainedDelegate_;
            keep->finish();
            d->connectionDidFailWithError(keep.get(), error);
        });
    }

private:
    // Puts curl in socket-action mode: it never waits by itself but asks, through these two
    // call-backs, for sockets to be watched and for one timer. They must be in place before the
    // first transfer is added.
    explicit Session(core::RunLoop* loop) : loop_(loop) {
        initCurl();
        multi_ = curl_multi_init();
        if (!multi_) core::fatal("libcurl: no multi handle");
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Session::onSocketChange);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Session::onTimerChange);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    }

    // curl asks to watch or forget a socket.
    static int onSocketChange(CURL*, curl_socket_t fd, int what, void* self, void*) {
        // The source must go as soon as curl forgets the socket: the system can reuse the number
        // for another connection, which then needs a source of its own.
        auto* s = static_cast<Session*>(self);
        auto it = s->sources_.find(fd);
        if (what == CURL_POLL_REMOVE) {
            if (it != s->sources_.end()) {
                s->loop_->removeSource(it->second);
                s->sources_.erase(it);
            }
            return 0;
        }
        unsigned interest = ((what & CURL_POLL_IN) ? core::RunLoop::kReadable : 0u) |
                            ((what & CURL_POLL_OUT) ? core::RunLoop::kWritable : 0u);
        if (it != s->sources_.end()) {
            s->loop_->setSourceInterest(it->second, interest);
        } else {
            s->sources_[fd] = s->loop_->addSource(
                fd, interest, [s](int readyFd, unsigned events) { s->onSocketReady(readyFd, events); });
        }
        return 0;
    }

    // curl asks to be called after `ms` (-1: never).
    static int onTimerChange(CURLM*, long ms, void* self) {
        // curl wants one timer per multi handle and each call replaces the last one, so the old
        // timer is invalidated first; 1500 becomes 1.5 seconds. Even 0 goes through the loop,
        // because curl may not be re-entered from its own call-back.
        auto* s = static_cast<Session*>(self);
        if (s->timer_) s->timer_->invalidate();
        s->timer_ = nullptr;
        if (ms >= 0)
            s->timer_ = s->loop_->postAfter(static_cast<double>(ms) / 1000.0, [s] { s->onTimeout(); });
        return 0;
    }

    void onSocketReady(int fd, unsigned events) {
        // Error conditions are passed on as well, so that curl finds out about a broken socket and
        // ends the transfer. Delivery comes after curl has returned, which lets delegates start or
        // cancel connections freely.
        int mask = ((events & core::RunLoop::kReadable) ? CURL_CSELECT_IN : 0) |
                   ((events & core::RunLoop::kWritable) ? CURL_CSELECT_OUT : 0) |
                   ((events & core::RunLoop::kError) ? CURL_CSELECT_ERR : 0);
        int running = 0;
        curl_multi_socket_action(multi_, fd, mask, &running);
        deliver();
    }

    void onTimeout() {
        int running = 0;
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        deliver();
    }

public:
    void timedOut(UrlConnection* c, const char* message = "The request timed out.") {
        // Serves both the idle timer and the connection's total deadline, which differ only in the
        // message. The local reference is needed because drop() may release the last one. A
        // connection without a transfer, such as one waiting in failLater, is left alone.
        core::Ref<UrlConnection> keep(c);
        if (!c->isLoading() || !c->transfer_) return;
        drop(c);
        complete(c, reachFailure(c->current_.url, kUrlErrorTimedOut, message));
    }

private:
    // --- delivery to the delegate -------------------------------------------

    // Hands what curl recorded to the delegates, outside every curl call.
    void deliver() {
        // Delegates may start or cancel connections while being called, which changes `active_`;
        // iterating over a copy of references avoids a broken iterator and keeps each connection
        // alive for its turn.
        std::vector<core::Ref<UrlConnection>> snapshot;
        snapshot.reserve(active_.size());
        for (auto& [easy, c] : active_) snapshot.push_back(c);
        for (auto& c : snapshot) deliverEvents(c.get());
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            auto it = active_.find(m->easy_handle);
            if (it == active_.end()) continue;
            core::Ref<UrlConnection> c = it->second;
            // curl's message is no longer valid once its handle is removed, so the result is
            // copied before drop().
            CURLcode result = m->data.result;
            // Anything still queued goes out before the outcome. The delegate may cancel in the
            // process, hence the check that follows.
            deliverEvents(c.get());
            if (!c->isLoading() || !c->transfer_) continue;
            Transfer* t = c->transfer_;
            // An accepted redirect outranks the transfer's own result: even if its unwanted body
            // failed or passed the cap, the next hop is started.
            if (t->following) {
                UrlRequest next = std::move(t->next);
                drop(c.get());
                // Twenty redirects are followed and the twenty-first fails. The count belongs to
                // the connection, since each hop has a new Transfer.
                if (++c->redirects_ > 20) {
                    complete(c.get(), urlError(kUrlErrorTooManyRedirects, "Too many redirects."));
                    continue;
                }
                c->current_ = std::move(next);
                if (!start(c.get()))
                    complete(c.get(), urlError(kUrlErrorUnknown, "Could not start the request."));
                continue;
            }
            // Message, verification result and cap all live in the transfer, so they are read
            // before drop() deletes it. curl's detailed text is preferred; the general one stands
            // in when the buffer is empty.
            std::string message = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
            long verifyResult = X509_V_OK;
            curl_easy_getinfo(t->easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            const bool tooLarge = t->bodyTooLarge;
            const size_t cap = t->maxBodyBytes;
            drop(c.get());
            if (tooLarge)
                complete(c.get(), urlError(kUrlErrorBodyTooLarge,
                                           core::format("The body is larger than %zu bytes; the transfer was "
                                                        "cancelled.",
                                                        cap)));
            else if (result == CURLE_OK && !c->responseDelivered_)
                // curl ends a transfer whose head was cut short without an
                // error; without a response it is a lost connection.
                complete(c.get(), reachFailure(c->current_.url, kUrlErrorNetworkConnectionLost,
                                               "The connection ended before a complete response head."));
            else if (result == CURLE_OK)
                complete(c.get(), std::nullopt);
            else
                complete(c.get(), reachFailure(c->current_.url, codeForCurl(result, verifyResult), message));
        }
    }

    void deliverEvents(UrlConnection* c) {
        // The conditions are tested again each round because any delegate call may cancel the
        // connection and delete the transfer. For the same reason the event is moved out of the
        // queue before the delegate sees it.
        while (c->isLoading() && c->transfer_ && !c->transfer_->events.empty()) {
            Transfer* t = c->transfer_;
            Transfer::Event ev = std::move(t->events.front());
            t->events.pop_front();
            // Each delivered event restarts the idle period: with a time-out of 60, data at second
            // 50 moves the limit to second 110. Only the connection's total deadline bounds a
            // steady but slow transfer.
            t->idleTimer->setFireDate(core::clockNow() + t->timeout);
            UrlConnectionDelegate* d = c->delegate_;
            core::Ref<core::Object> holdDelegate = c->retainedDelegate_;
            if (!ev.isResponse) {
                if (!t->following) d->connectionDidReceiveData(c, ev.data);
                continue;
            }
            const std::string* location = ev.response.valueForHTTPHeaderField("Location");
            int status = ev.response.statusCode;
            if (location &&
                (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) {
                UrlRequest next = c->current_;
                next.url = normaliseUrl(*location, &ev.response.url);
                // A 303 turns everything but HEAD into GET; 301 and 302 do so only for POST. The
                // body and its Content-Type go with it. A PUT answered by 301, or a POST answered
                // by 307 or 308, is repeated with method and body unchanged.
                if (status == 303 || ((status == 301 || status == 302) && next.method == "POST")) {
                    if (next.method != "HEAD") next.method = "GET";
                    next.body.clear();
                    for (auto it = next.headers.begin(); it != next.headers.end();)
                        it = strcasecmp(it->first.c_str(), "Content-Type") == 0 ? next.headers.erase(it)
                                                                                : it + 1;
                }
                // Compared after the port is filled in, so a change of scheme, host or port
                // counts. `next` is copied from the current request, so credentials removed on one
                // hop do not come back on a later one, even if it returns to the first origin.
                if (!next.url.empty() && urlOrigin(next.url) != urlOrigin(c->current_.url))
                    std::erase_if(next.headers, [](const auto& h) { return isCredentialHeader(h.first); });
                // Decided before the delegate is asked, so a delegate cannot allow it. Going from
                // http to https is accepted.
                if (!next.url.empty() && isHttps(c->current_.url) && !isHttps(next.url)) {
                    drop(c);
                    complete(c, urlError(kUrlErrorInsecureRedirect,
                                         "Refused a redirect from https to " + next.url + "."));
                    return;
                }
                if (!next.url.empty() && d->connectionShouldFollowRedirect(c, next, ev.response)) {
                    // The delegate may have cancelled while answering; `t` is then deleted and may
                    // only be compared, not used. The next hop is not started here but in
                    // deliver(), once curl reports this transfer as done.
                    if (c->transfer_ == t) {
                        t->following = true;
                        t->next = std::move(next);
                    }
                    continue;
                }
                // Reached when the delegate declined, or when Location gave no usable http(s)
                // address. If the connection is still running, the redirect is handed over below
                // as an ordinary response.
                if (!c->isLoading() || c->transfer_ != t) return;
            }
            // Lets deliver() tell an empty but proper answer from a connection that closed before
            // any complete head.
            c->responseDelivered_ = true;
            d->connectionDidReceiveResponse(c, ev.response);
        }
    }

    void complete(UrlConnection* c, std::optional<core::Error> error) {
        // The single end of a transfer: the check and finish() together ensure that at most one of
        // the two closing calls is made. The caller must hold a reference to `c`.
        if (!c->isLoading()) return;
        UrlConnectionDelegate* d = c->delegate_;
        core::Ref<core::Object> holdDelegate = c->retainedDelegate_;
        c->finish();
        if (error)
            d->connectionDidFailWithError(c, *error);
        else
            d->connectionDidFinishLoading(c);
    }

    core::RunLoop* loop_;
    CURLM* multi_ = nullptr;
    // The loop's source for each socket curl is watching; onSocketChange alone adds and removes
    // entries.
    std::map<curl_socket_t, core::RunLoop::SourceId> sources_;
    // The one timer curl asked for last; null when it wants none.
    core::Ref<core::Timer> timer_;
    std::map<CURL*, core::Ref<UrlConnection>> active_;  // keeps loading connections alive
};

// ---------------------------------------------------------------------------
// The connection

namespace {
// Raised in start() and lowered in finish(). Being per thread, it balances only when a connection
// ends on the thread that started it.
thread_local size_t gLoadingOnThisThread = 0;
}  // namespace

size_t UrlConnection::loadingOnThisThread() {
    return gLoadingOnThisThread;
}

core::Ref<UrlConnection> UrlConnection::connectionWithRequest(const UrlRequest& request,
                                                              UrlConnectionDelegate* delegate) {
    return core::makeInitialised(new UrlConnection,
                                 [&](UrlConnection& c) { return c.initWithRequest(request, delegate); });
}

bool UrlConnection::initWithRequest(const UrlRequest& request, UrlConnectionDelegate* delegate) {
    CORE_ASSERT(delegate != nullptr, "A URL connection needs a delegate");
    CORE_ASSERT(state_ == State::Idle, "A URL connection is started once");
    // An address that is not valid http(s) is refused before any state changes, and the delegate
    // hears nothing. `original_` keeps the request as given, while `current_` has the normalised
    // address and later follows redirects.
    std::string url = normaliseUrl(request.url, nullptr);
    if (url.empty()) return false;
    original_ = request;
    current_ = request;
    current_.url = url;
    delegate_ = delegate;
    // A delegate that is a core::Object is retained until finish(). Any other is held as a plain
    // pointer and must outlive the loading or cancel it first.
    if (auto* object = dynamic_cast<core::Object*>(delegate)) retainedDelegate_ = core::keepAlive(object);
    return start();
}

// True means that the outcome will reach the delegate, including refusals reported through
// failLater; false means that nothing started and no call will come. The state becomes Loading
// first because failLater and complete() ignore a connection that is not loading.
bool UrlConnection::start() {
    session_ = &Session::forCurrentLoop();
    state_ = State::Loading;
    ++gLoadingOnThisThread;
    if (const auto* header = headerBreakingTheHead(current_.headers)) {
        session_->failLater(this, urlError(kUrlErrorInvalidHeader,
                                           "The header \"" + header->first +
                                               "\" holds a line break or NUL byte; nothing was sent."));
        return true;
    }
    if (!passesTheGate(current_)) {
        session_->failLater(this,
                            urlError(kUrlErrorCancelled, "The request was refused before it was sent."));
        return true;
    }
    // Set once for the whole connection, so it spans all redirects. The unretained `this` is sound
    // because finish() invalidates the timer.
    if (current_.totalTimeout > 0) {
        deadline_ = session_->loop()->postAfter(current_.totalTimeout, [this] {
            session_->timedOut(this, "The request did not complete within its time limit.");
        });
    }
    // Nothing here looks in a cache, so this policy ends in an error without touching the network.
    if (current_.cachePolicy == CachePolicy::ReturnCacheDataDontLoad) {
        session_->failLater(this, urlError(kUrlErrorResourceUnavailable,
                                           "The resource is not in the cache and may not be loaded."));
        return true;
    }
    if (!session_->start(this)) {
        finish();
        return false;
    }
    return true;
}

// Makes no delegate call. The local reference is needed because drop() may release the last one
// before finish() runs. Calling it again, or after the end, does nothing.
void UrlConnection::cancel() {
    if (state_ != State::Loading) return;
    const auto keep = core::keepAlive(this);
    if (session_) session_->drop(this);
    finish();
}

void UrlConnection::finish() {
    // Only a loading connection lowers the count, so a second call cannot take it below zero.
    if (state_ == State::Loading) --gLoadingOnThisThread;
    state_ = State::Done;
    if (deadline_) deadline_->invalidate();
    deadline_ = nullptr;
    delegate_ = nullptr;
    retainedDelegate_ = nullptr;  // may release the delegate now
}

// A loading connection is kept alive by its session, so a connection is only
// destroyed once it has no transfer left.
UrlConnection::~UrlConnection() = default;

std::string UrlConnection::description() const {
    return core::describe(this, "URL = %s, Loading = %d", current_.url.c_str(), isLoading() ? 1 : 0);
}

// A delegate that gathers the whole body for sendAsynchronousRequest.
namespace {
class CompletionDelegate : public core::Object, public UrlConnectionDelegate {
public:
    static core::Ref<CompletionDelegate> make(UrlConnection::Completion completion) {
        core::Ref<CompletionDelegate> d(new CompletionDelegate);
        d->completion_ = std::move(completion);
        return d;
    }
    void connectionDidReceiveResponse(UrlConnection*, const UrlResponse& response) override {
        // A further response replaces the earlier one together with its body, so the two handed to
        // the completion belong together.
        response_ = response;
        body_.clear();
    }
    void connectionDidReceiveData(UrlConnection*, std::string_view data) override { body_.append(data); }
    void connectionDidFinishLoading(UrlConnection*) override {
        // The completion is moved out before it runs, so what it captured is released when this
        // call returns. The response pointer is valid only during the call, while the body is
        // handed over.
        auto completion = std::move(completion_);
        completion(&response_, std::move(body_), nullptr);
    }
    void connectionDidFailWithError(UrlConnection*, const core::Error& error) override {
        auto completion = std::move(completion_);
        completion(nullptr, {}, &error);
    }

protected:
    CompletionDelegate() = default;

private:
    UrlConnection::Completion completion_;
    UrlResponse response_;
    std::string body_;
};
}  // namespace

core::Ref<UrlConnection> UrlConnection::sendAsynchronousRequest(const UrlRequest& request,
                                                                Completion completion) {
    // The local reference ends with this function; from then on the connection keeps the delegate
    // alive, which works because CompletionDelegate is a core::Object. The completion is not
    // called if initWithRequest refuses the address or if the connection is cancelled.
    core::Ref<CompletionDelegate> delegate = CompletionDelegate::make(std::move(completion));
    return connectionWithRequest(request, delegate.get());
}

}  // namespace net
