/*
 * Scripts the test server's answers. A test builds a match, adds it to the book and chains setters
 * on the rule it gets back; connection threads then ask the book, which searches from the newest
 * rule and hands out a copy of the answer, delivery plan, gate and decorations. One mutex covers
 * the book and its rules, while each gate's state has its own, so waiting at a gate does not hold
 * the book. Decorations are closures that edit a reply once it is decided.
 */
#include "tools/testserver/Rules.h"

#include <strings.h>

#include <atomic>

namespace testserver {

namespace {
Match withMethod(std::string method, std::string pattern) {
    Match m;
    m.method = std::move(method);
    m.pattern = std::move(pattern);
    return m;
}
}  // namespace

Match get(std::string pattern) {
    return withMethod("GET", std::move(pattern));
}
Match post(std::string pattern) {
    return withMethod("POST", std::move(pattern));
}
Match put(std::string pattern) {
    return withMethod("PUT", std::move(pattern));
}
Match del(std::string pattern) {
    return withMethod("DELETE", std::move(pattern));
}
Match anyMethod(std::string pattern) {
    return withMethod("", std::move(pattern));
}

Match& Match::param(std::string name, std::string value) {
    params.emplace_back(std::move(name), std::move(value));
    return *this;
}

Match& Match::host(std::string faceName) {
    face = std::move(faceName);
    return *this;
}

Match& Match::over(Transport t) {
    transport = t;
    return *this;
}

std::string effectiveMethod(const Request& r) {
    if (r.method != "POST") return r.method;
    const std::string* emulated = r.param("_method");
    if (emulated && strcasecmp(emulated->c_str(), "put") == 0) return "PUT";
    if (emulated && strcasecmp(emulated->c_str(), "delete") == 0) return "DELETE";
    return r.method;
}

bool pathMatches(std::string_view pattern, std::string_view path) {
    for (;;) {
        if (pattern == "*") return true;
        size_t ps = pattern.find('/'), qs = path.find('/');
        std::string_view p = pattern.substr(0, ps), q = path.substr(0, qs);
        // The empty test comes first because p[0] needs a character. ":name" takes any segment
        // except an empty one.
        if (p.empty() ? !q.empty() : (p[0] == ':' ? q.empty() : p != q)) return false;
        if (ps == std::string_view::npos || qs == std::string_view::npos)
            return ps == std::string_view::npos && qs == std::string_view::npos;
        pattern.remove_prefix(ps + 1);
        path.remove_prefix(qs + 1);
    }
}

bool Match::matches(const Request& request, std::string_view requestFace) const {
    if (!method.empty() && method != effectiveMethod(request)) return false;
    if (!face.empty() && face != requestFace) return false;
    if (transport && *transport != request.transport) return false;
    std::string_view path = request.path;
    // Patterns are written without the leading slash, so it is dropped before comparing.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (!pathMatches(pattern, path)) return false;
    for (const auto& [name, value] : params) {
        const std::string* got = request.param(name);
        if (!got || *got != value) return false;
    }
    return true;
}

std::string Match::describe() const {
    std::string out = (method.empty() ? std::string("*") : method) + " " + pattern;
    if (!face.empty()) out += " @" + face;
    for (const auto& [name, value] : params) out += " " + name + "=" + value;
    return out;
}

// --- decorations ---------------------------------------------------------------

Decor Decor::serverNotification(Notification n) {
    return {[n](Reply& r) {
        const std::string* type = findHeader(r.headers, "Content-Type");
        if (!type || type->find("xml") == std::string::npos) return;
        // After the root's start tag: the first '<' that opens an element.
        size_t at = 0;
        // Steps over the XML declaration, comments and doctype, so in "<?xml …?><resources>" it
        // stops at "<resources>".
        while ((at = r.body.find('<', at)) != std::string::npos &&
               (r.body.compare(at, 2, "<?") == 0 || r.body.compare(at, 2, "<!") == 0))
            ++at;
        if (at == std::string::npos) return;
        const size_t close = r.body.find('>', at);
        // A root closed in its own tag, like "<resources/>", has no inside to insert into.
        if (close == std::string::npos || r.body[close - 1] == '/') return;
        r.body.insert(close + 1, "<server_notification><text>" + xmlEscape(n.text) + "</text><detail>" +
                                     xmlEscape(n.detail) + "</detail></server_notification>");
    }};
}

Decor Decor::setCookie(std::string name, std::string value, std::string attributes) {
    return {[=](Reply& r) { r.header("Set-Cookie", name + "=" + value + "; path=/" + attributes); }};
}

Decor Decor::charset(std::string name) {
    return {[=](Reply& r) {
        for (auto& [key, value] : r.headers) {
            if (strcasecmp(key.c_str(), "Content-Type") != 0) continue;
            // Cuts at the first ';', so "text/xml; charset=utf-8" becomes "text/xml; charset="
            // plus the name. Without a ';' the whole value is kept.
            value = value.substr(0, value.find(';')) + "; charset=" + name;
        }
    }};
}

// --- gates ---------------------------------------------------------------------

Gate::Gate() : state_(std::make_shared<State>()) {}

void Gate::release() {
    std::lock_guard<std::mutex> g(state_->mutex);
    state_->open = true;
    state_->changed.notify_all();
}

bool Gate::released() const {
    std::lock_guard<std::mutex> g(state_->mutex);
    return state_->open;
}

bool Gate::wait(const std::atomic<bool>& stopping) const {
    // Setting `stopping` notifies nobody, so the wait wakes every 20 ms to look at it. A stop
    // gives false even when the gate is open.
    std::unique_lock<std::mutex> g(state_->mutex);
    while (!state_->open && !stopping) state_->changed.wait_for(g, std::chrono::milliseconds(20));
    return state_->open && !stopping;
}

// --- rules -----------------------------------------------------------------------

Rule& Rule::times(int n) {
    std::lock_guard<std::mutex> g(book_->mutex_);
    remaining_ = n;
    return *this;
}

Rule& Rule::reply(Reply r) {
    std::lock_guard<std::mutex> g(book_->mutex_);
    reply_ = std::move(r);
    return *this;
}

Rule& Rule::passThrough() {
    std::lock_guard<std::mutex> g(book_->mutex_);
    reply_.reset();
    return *this;
}

Rule& Rule::fault(Delivery d) {
    std::lock_guard<std::mutex> g(book_->mutex_);
    // A delay set earlier survives a plan that brings none: delay(200ms) and then fault(d) still
    // waits 200 ms. The rest of the plan, `hang` included, is replaced by d's.
    const auto delay = delivery_.delayBeforeHead;
    delivery_ = d;
    if (d.delayBeforeHead.count() == 0) delivery_.delayBeforeHead = delay;
    return *this;
}

Rule& Rule::delay(std::chrono::milliseconds d) {
    std::lock_guard<std::mutex> g(book_->mutex_);
    delivery_.delayBeforeHead = d;
    return *this;
}

Rule& Rule::decorate(Decor d) {
    std::lock_guard<std::mutex> g(book_->mutex_);
    decorations_.push_back(std::move(d));
    return *this;
}

Gate Rule::hang() {
    std::lock_guard<std::mutex> g(book_->mutex_);
    // Each call makes a new gate; the returned copy shares its state, so the test can open what
    // the replies wait on.
    gate_ = Gate();
    delivery_.hang = true;
    return *gate_;
}

Rule& RuleBook::add(Match m) {
    std::lock_guard<std::mutex> g(mutex_);
    // Rules are held by pointer so that the reference returned here stays valid when the vector
    // grows. The constructor is private, which rules out make_unique.
    rules_.push_back(std::unique_ptr<Rule>(new Rule(*this, std::move(m))));
    return *rules_.back();
}

std::optional<Decision> RuleBook::decide(const Request& request, std::string_view face) {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        Rule& r = **it;
        if (r.remaining_ == 0 || !r.match_.matches(request, face)) continue;
        // Only a positive count goes down; -1 stays for ever. After times(1) the count is 0 and
        // the next request falls through to an older match.
        if (r.remaining_ > 0) --r.remaining_;
        return Decision{r.match_.describe(), r.reply_, r.delivery_, r.gate_, r.decorations_};
    }
    return std::nullopt;
}

void RuleBook::releaseAll() {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& r : rules_)
        if (r->gate_) r->gate_->release();
}

}  // namespace testserver
