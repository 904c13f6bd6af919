#pragma once
// The self-tests' client: the project's URL loading (platform/net), wired to
// a test server (its authority trusted, its names mapped to 127.0.0.1), and
// a loader that runs the main loop until the request ends. The signing here
// is a test helper over the server's own escape and HMAC (checked against
// published vectors in OAuthVerifierTest), so the flows can be driven
// before the client's kernel signs for itself.
#include <openssl/rand.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "tools/testserver/OAuthVerifier.h"
#include "tools/testserver/TestServer.h"

namespace testserver::selftest {

// Trusts the server's authority and maps its names while alive.
struct Wiring {
    explicit Wiring(const TestServer& srv) {
        core::RunLoop::initMain();
        net::UrlConnection::addTrustedCertificate(srv.caPem());
        for (const std::string& name : srv.hostNames())
            net::UrlConnection::mapHost(name, srv.port(), "127.0.0.1");
        if (srv.plainPort())
            for (const std::string& name : srv.hostNames())
                net::UrlConnection::mapHost(name, srv.plainPort(), "127.0.0.1");
    }
    ~Wiring() { net::UrlConnection::resetTestHooks(); }
};

// Server options whose every logged request or connection wakes the main
// loop, so a runUntil() on the server's log sees the change at once, also
// while the client has nothing to hear back (a held reply).
inline Options wakingMain(Options options = {}) {
    options.onEvent = [] {
        if (core::RunLoop* loop = core::RunLoop::mainOrNull()) loop->wake();
    };
    return options;
}

// The text between the first `open` and the next `close` ("" when absent).
inline std::string between(const std::string& text, const std::string& open, const std::string& close) {
    size_t a = text.find(open);
    if (a == std::string::npos) return {};
    a += open.size();
    return text.substr(a, text.find(close, a) - a);
}

struct Outcome {
    bool failed = false;
    int error = 0;  // the URL error code when failed
    int status = 0;
    std::string body;
    net::UrlResponse response;
    bool finished = false;  // false when the wait ran out (a hang)
};

// Loads a request on the main loop; waits at most `limitSeconds`.
// Every text of `element` in an XML reply, in order.
inline std::vector<std::string> elementTextsOf(const std::string& body, const std::string& element) {
    const std::regex re("<" + element + ">([^<]*)</" + element + ">");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

inline Outcome load(const net::UrlRequest& request, double limitSeconds = 20) {
    Outcome out;
    auto connection = net::UrlConnection::sendAsynchronousRequest(
        request, [&](const net::UrlResponse* response, std::string body, const core::Error* error) {
            out.finished = true;
            if (error) {
                out.failed = true;
                out.error = error->code;
                return;
            }
            out.response = *response;
            out.status = response->statusCode;
            out.body = std::move(body);
        });
    if (!connection) {
        out.failed = out.finished = true;
        out.error = net::kUrlErrorBadURL;
        return out;
    }
    core::RunLoop::main()->runUntil([&] { return out.finished; }, limitSeconds);
    if (!out.finished) connection->cancel();
    return out;
}

inline Outcome loadUrl(const std::string& url, double timeout = 10) {
    net::UrlRequest r;
    r.url = url;
    r.timeoutInterval = timeout;
    return load(r);
}

// An upper-case UUID, as the client's nonces are.
inline std::string freshNonce() {
    unsigned char b[16];
    RAND_bytes(b, sizeof b);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

struct Credentials {
    std::string consumerKey = seeds::game().consumerKey;
    std::string consumerSecret = seeds::game().consumerSecret;
    std::string token, tokenSecret;
};

// A signed request: GET parameters in the query, POST in an urlencoded body.
inline net::UrlRequest signedRequest(const std::string& method, const std::string& url, Params params,
                                     const Credentials& c, int64_t timestamp,
                                     std::string nonce = freshNonce()) {
    params.emplace_back("oauth_consumer_key", c.consumerKey);
    if (!c.token.empty()) params.emplace_back("oauth_token", c.token);
    params.emplace_back("oauth_signature_method", "HMAC-SHA1");
    params.emplace_back("oauth_timestamp", std::to_string(timestamp));
    params.emplace_back("oauth_nonce", nonce);
    params.emplace_back("oauth_version", "1.0");
    const std::string key = oauth::signingKey(c.consumerSecret, c.tokenSecret);
    params.emplace_back("oauth_signature",
                        oauth::hmacSha1Base64(key, oauth::baseString(method, url, params)));
    std::string encoded;
    for (const auto& [name, value] : params)
        encoded += (encoded.empty() ? "" : "&") + oauth::escape(name) + "=" + oauth::escape(value);
    net::UrlRequest r;
    r.method = method;
    r.timeoutInterval = 10;
    if (method == "POST") {
        r.url = url;
        r.body = encoded;
        r.setValue("application/x-www-form-urlencoded", "Content-Type");
    } else {
        r.url = url + "?" + encoded;
    }
    return r;
}

}  // namespace testserver::selftest
