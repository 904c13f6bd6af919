#pragma once
// Scripted answers: a rule matches requests (method, path pattern, face,
// parameters) and says what to answer (a reply, the endpoint's own answer)
// and how (a delivery plan, a delay, a hang until its gate opens), for a
// number of times or for ever. The newest matching rule wins.
//
//   srv.on(post("client_applications/@me/high_scores.xml")).times(1).reply(Reply::status(500));
//   srv.on(get("users.xml").param("scope", "followers")).fault(Fault::truncateBodyAt(37));
//   Gate gate = srv.on(get("tickers.xml")).hang();   // until gate.release() or stop()
//
// Threads: rules are written by the test's thread and read by connection
// threads; every access goes through the rule book's mutex.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/testserver/Faults.h"
#include "tools/testserver/Message.h"

namespace testserver {

struct Match {
    std::string method;   // empty: any method; compared with effectiveMethod()
    std::string pattern;  // path without the leading '/': literal segments, ":name" one segment, "*" the rest
    std::string face;     // "api", "blob", "media"…; empty: any
    Params params;        // each must be present with this value
    std::optional<Transport> transport;

    Match& param(std::string name, std::string value);
    Match& host(std::string faceName);
    Match& over(Transport t);
    bool matches(const Request& request, std::string_view requestFace) const;
    std::string describe() const;
};
Match get(std::string pattern);
Match post(std::string pattern);
Match put(std::string pattern);
Match del(std::string pattern);
Match anyMethod(std::string pattern);

// The method a request stands for: POST with "_method=put|delete" (as the
// plain HTTP requests emulate them) stands for PUT or DELETE.
std::string effectiveMethod(const Request& request);

// Whether a decoded path (no leading '/') fits a pattern.
bool pathMatches(std::string_view pattern, std::string_view path);

// A change made to a reply after it is decided (by a rule or the endpoint).
struct Decor {
    std::function<void(Reply&)> apply;

    struct Notification {
        std::string text;
        std::string detail;
    };
    // A <server_notification> record as the first child of an XML reply's
    // root element (a reply that is not XML is left alone).
    static Decor serverNotification(Notification n);
    // A Set-Cookie header: name=value; path=/ plus `attributes` ("; secure").
    static Decor setCookie(std::string name, std::string value, std::string attributes = {});
    // The Content-Type's charset replaced (or added), e.g. "iso-8859-1".
    static Decor charset(std::string name);
};

// Holds replies until released; released by stop() as well. Copies share state.
class Gate {
public:
    Gate();
    void release();
    bool released() const;
    // Waits until released or `stopping` is set (checked on every wake-up);
    // true when released.
    bool wait(const std::atomic<bool>& stopping) const;

private:
    struct State {
        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> state_;
    friend class RuleBook;
};

class RuleBook;

// A rule being scripted. Its setters take the book's lock.
class Rule {
public:
    Rule& times(int n);
    Rule& reply(Reply r);
    Rule& passThrough();  // the endpoint answers (with this rule's plan)
    Rule& fault(Delivery d);
    Rule& delay(std::chrono::milliseconds d);
    Rule& decorate(Decor d);
    Gate hang();

private:
    friend class RuleBook;
    Rule(RuleBook& book, Match m) : book_(&book), match_(std::move(m)) {}
    RuleBook* book_;
    Match match_;
    int remaining_ = -1;  // -1: for ever
    std::optional<Reply> reply_;
    Delivery delivery_;
    std::optional<Gate> gate_;
    std::vector<Decor> decorations_;
};

// What a rule decided for one request.
struct Decision {
    std::string rule;            // the rule's description
    std::optional<Reply> reply;  // none: the endpoint answers
    Delivery delivery;
    std::optional<Gate> gate;
    std::vector<Decor> decorations;
};

class RuleBook {
public:
    Rule& add(Match m);
    // The newest live rule matching the request (using up one of its times).
    std::optional<Decision> decide(const Request& request, std::string_view face);
    // Opens every gate (at stop).
    void releaseAll();

private:
    friend class Rule;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Rule>> rules_;
};

}  // namespace testserver
