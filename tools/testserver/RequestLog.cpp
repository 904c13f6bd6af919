/*
 * Records connections and requests as they happen and lets tests search, count and await them. A
 * request enters through add, which returns its sequence number; setDecided and complete use that
 * number to fill in the same entry. Entries are only appended, so number n stays at index n - 1.
 * Writers change state under the mutex and call notify after releasing it.
 */
#include "tools/testserver/RequestLog.h"

#include <stdexcept>

namespace testserver {

std::string LogEntry::line() const {
    std::string out = "#" + std::to_string(sequence) + " conn " + std::to_string(request.connection) + " " +
                      request.method + " " + request.host + request.target;
    // 157 characters and three dots make 160. Only the request part is cut; the status and the
    // tags below are added afterwards and always show.
    if (out.size() > 160) out = out.substr(0, 157) + "...";
    out += " -> " + std::to_string(status);
    // "sent" is the ordinary outcome and is left out, so that the others stand out.
    if (!outcome.empty() && outcome != "sent") out += " (" + outcome + ")";
    if (oauth.present) out += oauth.ok ? " [oauth ok]" : " [oauth " + oauth.problem + "]";
    if (!authProblem.empty()) out += " [refused " + authProblem + "]";
    if (!rule.empty()) out += " [rule " + rule + "]";
    if (unexpected) out += " [UNEXPECTED]";
    return out;
}

int RequestLog::add(LogEntry entry) {
    int sequence;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Numbered under the lock, so number and position agree even when several threads add. The
        // copy is needed because the entry is moved away next.
        sequence = entry.sequence = static_cast<int>(entries_.size()) + 1;
        entries_.push_back(std::move(entry));
    }
    notify();
    return sequence;
}

// Wakes nobody: waitFor looks for an outcome, which complete supplies.
void RequestLog::setDecided(int sequence, int status, std::string rule, bool unexpected) {
    std::lock_guard<std::mutex> g(mutex_);
    // at() throws std::out_of_range for a number never given out; 0 wraps to a huge index and
    // throws as well.
    LogEntry& e = entries_.at(static_cast<size_t>(sequence - 1));
    e.status = status;
    e.rule = std::move(rule);
    e.unexpected = unexpected;
}

void RequestLog::complete(int sequence, int status, size_t bytesSent, std::string outcome) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        LogEntry& e = entries_.at(static_cast<size_t>(sequence - 1));
        // Replaces the status from setDecided with the final one.
        e.status = status;
        e.bytesSent = bytesSent;
        // Must not be empty, or waitFor goes on treating the request as unfinished.
        e.outcome = std::move(outcome);
    }
    notify();
}

void RequestLog::addConnection(ConnectionEntry entry) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        connections_.push_back(std::move(entry));
    }
    notify();
}

void RequestLog::updateConnection(const std::string& listener, int number, std::string outcome,
                                  std::string sni) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (ConnectionEntry& c : connections_) {
            if (c.listener != listener || c.number != number) continue;
            c.outcome = outcome;
            // An empty name keeps the one already known, so a later update may leave it out.
            if (!sni.empty()) c.sni = sni;
        }
    }
    notify();
}

// Call it without the mutex: onEvent_ may read the log, whose accessors take that lock.
void RequestLog::notify() {
    changed_.notify_all();
    if (onEvent_) onEvent_();
}

std::vector<LogEntry> RequestLog::entries() const {
    std::lock_guard<std::mutex> g(mutex_);
    return entries_;
}

std::vector<LogEntry> RequestLog::all(const Match& m) const {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<LogEntry> out;
    for (const LogEntry& e : entries_)
        if (m.matches(e.request, e.face)) out.push_back(e);
    return out;
}

size_t RequestLog::count(const Match& m) const {
    return all(m).size();
}

// Throws for no match as well as for several. all and transcript lock separately, so the printed
// log may already hold entries newer than the count.
LogEntry RequestLog::only(const Match& m) const {
    auto found = all(m);
    if (found.size() != 1)
        throw std::runtime_error("the request log has " + std::to_string(found.size()) + " entries for " +
                                 m.describe() + ", not one:\n" + transcript());
    return found.front();
}

bool RequestLog::waitFor(const Match& m, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(mutex_);
    // Entries already complete count too, so a request that finished before the call answers at
    // once.
    return changed_.wait_for(g, timeout, [&] {
        for (const LogEntry& e : entries_)
            if (!e.outcome.empty() && m.matches(e.request, e.face)) return true;
        return false;
    });
}

std::vector<ConnectionEntry> RequestLog::connections() const {
    std::lock_guard<std::mutex> g(mutex_);
    return connections_;
}

// Lists the connections first, then the requests in sequence order, so the two are not interleaved
// by time.
std::string RequestLog::transcript() const {
    std::lock_guard<std::mutex> g(mutex_);
    std::string out;
    for (const ConnectionEntry& c : connections_)
        out +=
            c.listener + " connection " + std::to_string(c.number) + (c.tls ? " tls" : "") +
            (c.sni.empty() ? "" : " sni=" + c.sni) +
            (c.fault != ConnectionFault::None ? std::string(" fault=") + connectionFaultName(c.fault) : "") +
            ": " + c.outcome + "\n";
    for (const LogEntry& e : entries_) out += e.line() + "\n";
    return out;
}

}  // namespace testserver
