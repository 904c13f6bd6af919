#pragma once
// What the server saw, for the tests to inspect: one entry per connection
// (listener, fault, TLS, SNI, how it ended) and one per request (the request
// as received, its face, the OAuth verdict, the rule that answered, status,
// bytes sent and how the delivery went). A request's entry is written before
// anything can fail and completed after the delivery.
//
//   srv.log().only(post("bootstrap.xml")).oauth.ok
//   srv.log().waitFor(get("users/@me/activities.xml"), 2s)
//
// Threads: any; one mutex. Readers get copies. `onEvent` (when set) runs
// after each new or completed entry, outside the lock.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/testserver/Faults.h"
#include "tools/testserver/Message.h"
#include "tools/testserver/OAuthVerifier.h"
#include "tools/testserver/Rules.h"

namespace testserver {

struct LogEntry {
    int sequence = 0;
    Request request;
    std::string face;         // "api", "blob", "media"; empty for an authority not handed out
    oauth::Verdict oauth;     // checked whenever OAuth parameters came, whatever the endpoint
    std::string authProblem;  // the oauth_problem answered; empty when the request passed
    std::string rule;         // the rule that answered; empty when none
    bool unexpected = false;  // no endpoint and no rule (answered 404)
    int status = 0;           // 0 until the reply is decided
    size_t bytesSent = 0;
    std::string outcome;  // "sent", "cut in body", "peer gone"…; empty while pending

    const std::string* param(std::string_view name) const { return request.param(name); }
    std::optional<std::string> paramValue(std::string_view name) const { return request.paramValue(name); }
    const Part* part(std::string_view name) const { return request.part(name); }
    std::string line() const;  // one line of the transcript
};

struct ConnectionEntry {
    int number = 0;
    std::string listener;
    ConnectionFault fault = ConnectionFault::None;
    bool tls = false;
    std::string sni;
    std::string outcome;  // "open", "handshake failed: …", "closed", the fault's name
};

class RequestLog {
public:
    explicit RequestLog(std::function<void()> onEvent = {}) : onEvent_(std::move(onEvent)) {}

    int add(LogEntry entry);  // answers the entry's sequence number
    void complete(int sequence, int status, size_t bytesSent, std::string outcome);
    void setDecided(int sequence, int status, std::string rule, bool unexpected);
    void addConnection(ConnectionEntry entry);
    // Sets the outcome, and the SNI when `sni` is not empty.
    void updateConnection(const std::string& listener, int number, std::string outcome, std::string sni = {});

    std::vector<LogEntry> entries() const;
    std::vector<LogEntry> all(const Match& m) const;
    size_t count(const Match& m) const;
    // The one entry matching; throws std::runtime_error (with the
    // transcript) on none or several.
    LogEntry only(const Match& m) const;
    // Waits until an entry matches and is complete; false after `timeout`.
    bool waitFor(const Match& m, std::chrono::milliseconds timeout) const;
    std::vector<ConnectionEntry> connections() const;
    // One line per connection and request, in order.
    std::string transcript() const;

private:
    void notify();
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<LogEntry> entries_;
    std::vector<ConnectionEntry> connections_;
    std::function<void()> onEvent_;
};

}  // namespace testserver
