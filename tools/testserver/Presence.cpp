/*
 * Plays the server side of STOMP sessions, with one serve call running per connection. Its loop
 * writes the outbox, polls the socket and an eventfd, and hands each parsed frame to handle, which
 * records it, applies the chosen fault and queues the answer; a SEND to mcp goes on to pipe.
 * Pushes from other threads do not touch the stream: they append to the outbox under the one mutex
 * and signal the eventfd, and the connection's own thread sends the bytes. Waiting callers sleep
 * on changed_ and check the shared session, ack and live_ state again after each notification.
 */
#include "tools/testserver/Presence.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "tools/testserver/Model.h"
#include "tools/testserver/Transport.h"

namespace testserver {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Lives on the stack of serve, while live_ holds a bare pointer to it. Another thread may follow
// that pointer only under the mutex, because serve removes the entry under the same mutex before
// the object goes away.
struct PresenceFace::Live {
    Stream* stream = nullptr;
    int connection = 0;
    int wakeFd = -1;
    size_t index = 0;  // in sessions_
    PresenceFault fault = PresenceFault::None;
    int nextMessage = 0;
    std::string outbox;
    std::string heldConnected;  // LateConnected: the frame not sent yet
    bool stalled = false;       // StallAfterConnected: nothing more is read
    bool endless = false;       // EndlessFrameAfterConnected: a frame without end is being sent
    bool closeAfterFlush = false;
};

namespace {
// The frame with CR LF ending its command and header lines (the body keeps
// its bytes).
std::string withCrlfHead(const std::string& frame) {
    // The first empty line ends the head. In "A\nb:c\n\nx\ny" it is found at 5, so the line feeds
    // at 1, 5 and 6 get a CR and the one at 8, in the body, does not.
    const size_t headEnd = frame.find("\n\n");
    std::string out;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == '\n' && i <= headEnd + 1) out += '\r';
        out += frame[i];
    }
    return out;
}
}  // namespace

PresenceFace::PresenceFace(Model& model, PipeHandler pipe) : model_(model), pipe_(std::move(pipe)) {}

PresenceFace::~PresenceFace() {
    stop();
}

void PresenceFace::setFault(PresenceFault fault) {
    std::lock_guard<std::mutex> g(mutex_);
    fault_ = fault;
}

void PresenceFace::setPipeFault(PipeFault fault) {
    std::lock_guard<std::mutex> g(mutex_);
    pipeFault_ = fault;
}

void PresenceFace::setDelivery(PresenceDelivery delivery) {
    std::lock_guard<std::mutex> g(mutex_);
    delivery_ = delivery;
}

void PresenceFace::releaseConnected() {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& [connection, live] : live_) {
        if (live->heldConnected.empty()) continue;
        // The held bytes go through queue only now, so the delivery options in force at the
        // release shape them, not those at the CONNECT.
        queue(*live, std::move(live->heldConnected));
        // A moved-from string has no guaranteed content; clearing it keeps a second release from
        // sending the frame again.
        live->heldConnected.clear();
    }
}

void PresenceFace::stop() {
    std::lock_guard<std::mutex> g(mutex_);
    // A session that starts after this sees the flag at the top of serve and is ended at once.
    stopping_ = true;
    for (auto& [connection, live] : live_) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(live->wakeFd, &one, sizeof one);
    }
    // Also frees a push that is still waiting for a subscription, since its condition tests
    // stopping_ too.
    changed_.notify_all();
}

// The caller holds the mutex and passes exactly one whole frame: the CR LF rewrite looks for a
// single head, and the extra LF is added once, at the end.
void PresenceFace::queue(Live& live, std::string bytes) {
    if (delivery_.crlf) bytes = withCrlfHead(bytes);
    if (delivery_.lfAfterNul) bytes += '\n';
    live.outbox += bytes;
    // An eventfd takes 8-byte counts and adds them up, so several frames queued before the thread
    // wakes cost it one wake and leave in one flush.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(live.wakeFd, &one, sizeof one);
}

// Needs the mutex. Nothing is closed here: serve first writes what the outbox holds, then closes.
// A non-empty cause also takes the session out of push's choice from this moment.
void PresenceFace::endLocked(Live& live, std::string cause) {
    live.closeAfterFlush = true;
    // The first cause stays, so a later failure while flushing does not hide why the session was
    // ended.
    if (sessions_[live.index].ended.empty()) sessions_[live.index].ended = std::move(cause);
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(live.wakeFd, &one, sizeof one);
}

std::string PresenceFace::messageLocked(Live& live, const std::string& body, HeaderList extra) {
    PresenceSession& session = sessions_[live.index];
    // Numbers start at 1 within a session: connection 3 sends S3-1, then S3-2.
    const std::string id = session.sessionId + "-" + std::to_string(++live.nextMessage);
    HeaderList headers = {
        {"destination", session.subscription}, {"message-id", id}, {"content-type", "text/xml"}};
    if (delivery_.contentLength) headers.emplace_back("content-length", std::to_string(body.size()));
    headers.insert(headers.end(), extra.begin(), extra.end());
    // Registered under the same lock that queues the frame, so an ACK cannot be handled before its
    // id is known.
    unacked_.insert(id);
    queue(live, stompFrameBytes("MESSAGE", headers, body));
    return id;
}

void PresenceFace::serve(Stream& stream, int connection) {
    Live live;
    live.stream = &stream;
    live.connection = connection;
    // Non-blocking, so reading a counter that is already zero returns at once instead of hanging
    // the thread.
    live.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard<std::mutex> g(mutex_);
        PresenceSession session;
        session.connection = connection;
        session.sessionId = "S" + std::to_string(connection);
        sessions_.push_back(std::move(session));
        // An index and not a pointer: later connections append to sessions_, which may move its
        // elements.
        live.index = sessions_.size() - 1;
        live_[connection] = &live;
        if (stopping_) endLocked(live, "server stopped");
    }
    StompReader reader;
    char buffer[16384];
    std::string cause;
    // 64 MiB in chunks of 64 KiB makes 1024 writes; after that the loop goes back to ordinary
    // polling and reading.
    constexpr size_t kEndlessLimit = size_t{64} << 20;
    const std::string endlessChunk(size_t{64} << 10, 'x');
    size_t endlessSent = 0;
    for (;;) {
        std::string out;
        bool closeAfter = false, oneByte = false, stalled = false, endless = false;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // Takes the queued bytes and the flags in one locked step, then writes without the
            // lock, so a peer that reads slowly does not block pushes or other sessions.
            out.swap(live.outbox);
            closeAfter = live.closeAfterFlush;
            oneByte = delivery_.oneByteWrites;
            stalled = live.stalled;
            endless = live.endless && !stopping_ && endlessSent < kEndlessLimit;
        }
        bool written = true;
        // Looked up at each flush, so it also covers frames queued before the option was set,
        // unlike the CR LF and LF options, which act on queueing.
        if (oneByte) {
            for (char c : out)
                if (!(written = stream.write(std::string_view(&c, 1)))) break;
        } else if (!out.empty()) {
            written = stream.write(out);
        }
        if (!written) {
            cause = "peer gone";
            break;
        }
        // Comes after the write, so an ERROR queued together with the end still goes out. The
        // cause stays empty here because endLocked has recorded it already.
        if (closeAfter) {
            stream.close(false);
            break;
        }
        if (endless) {
            if (!stream.write(endlessChunk)) {
                cause = "peer gone";
                break;
            }
            endlessSent += endlessChunk.size();
            // Skips reading, but returns to the top between chunks, where a requested close or the
            // stop flag is noticed.
            continue;
        }
        if (stalled) {
            // Reads nothing: the client's writes back up until it gives up;
            // only a wake (a push, the server stopping) is served.
            pollfd wake = {live.wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, -1) > 0) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t n = ::read(live.wakeFd, &count, sizeof count);
            }
            std::lock_guard<std::mutex> g(mutex_);
            // Sets the close flag for the next pass, which a stalled session needs since it never
            // reads the peer's end.
            if (stopping_) endLocked(live, "server stopped");
            continue;
        }
        // Bytes the stream already holds do not make the socket readable, so polling now could
        // sleep with a frame waiting.
        if (stream.pending() == 0) {
            pollfd fds[2] = {{stream.fd(), POLLIN, 0}, {live.wakeFd, POLLIN, 0}};
            // An interrupted poll leaves nothing to look at; start the pass again.
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                // Resets the counter to zero; otherwise every following poll would return at once
                // and the loop would spin.
                [[maybe_unused]] ssize_t n = ::read(live.wakeFd, &count, sizeof count);
            }
            // A wake alone goes back to the top to flush the outbox. Hang-ups and errors go on to
            // the read, which reports the end.
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        const size_t n = stream.read(buffer, sizeof buffer);
        if (n == 0) {
            // Plain connections have no closing message, so their end counts as a normal close;
            // under TLS a missing close_notify means the stream was cut off.
            cause = !stream.tls() || stream.closeNotifyReceived() ? "closed by the peer"
                                                                  : "cut by the peer (no TLS close)";
            break;
        }
        // A read may hold part of a frame or several; the reader keeps the rest, and the loop
        // below drains every complete frame before anything is flushed.
        reader.feed(std::string_view(buffer, n));
        while (std::optional<StompFrameIn> frame = reader.next()) handle(live, *frame);
    }
    std::lock_guard<std::mutex> g(mutex_);
    // Fills in the cause only if endLocked gave none: after a DISCONNECT, a peer that vanishes
    // during the flush is still logged as DISCONNECT.
    if (sessions_[live.index].ended.empty()) sessions_[live.index].ended = cause;
    // Must come before live and its eventfd go away, and under the lock, so that no push can reach
    // either afterwards.
    live_.erase(connection);
    ::close(live.wakeFd);
    changed_.notify_all();
}

void PresenceFace::handle(Live& live, const StompFrameIn& frame) {
    // A unique_lock, because the SEND branch has to release it before calling pipe.
    std::unique_lock<std::mutex> g(mutex_);
    PresenceSession& session = sessions_[live.index];
    // Recorded before it is judged, so waitForFrame also finds frames that are refused.
    session.frames.push_back(frame);
    for (const std::string& v : frame.violations) violations_.push_back(frame.command + ": " + v);
    auto refuse = [&](const std::string& message, const std::string& cause) {
        queue(live, stompFrameBytes("ERROR", {{"message", message}}, ""));
        endLocked(live, cause);
    };
    const std::string* login = frame.header("login");
    if (frame.command == "CONNECT") {
        // The first CONNECT to arrive uses up the fault, even if its credentials are then refused.
        live.fault = fault_;
        fault_ = PresenceFault::None;
        const std::string* passcode = frame.header("passcode");
        std::optional<int> user = passcode ? model_.userForAccessToken(*passcode) : std::nullopt;
        // The login must be the token owner's id in plain decimal: for user 7, "7" passes and "07"
        // is refused.
        if (live.fault == PresenceFault::RefuseConnect || !user || !login || std::to_string(*user) != *login)
            return refuse("Access refused", "access refused"), changed_.notify_all();
        // A non-zero id marks the session as logged in; SUBSCRIBE and push rely on it.
        session.userId = *user;
        HeaderList headers;
        if (live.fault != PresenceFault::ConnectedWithoutSession)
            headers.emplace_back("session", session.sessionId);
        if (live.fault == PresenceFault::LateConnected)
            live.heldConnected = stompFrameBytes("CONNECTED", headers, "");
        else
            queue(live, stompFrameBytes("CONNECTED", headers, ""));
        // Read by serve together with the outbox, so the CONNECTED frame is written before the
        // stall begins.
        if (live.fault == PresenceFault::StallAfterConnected) live.stalled = true;
        if (live.fault == PresenceFault::EndlessFrameAfterConnected) live.endless = true;
        if (live.fault == PresenceFault::ErrorAfterConnect) refuse("Session revoked", "ERROR after CONNECT");
    } else if (frame.command == "SUBSCRIBE") {
        const std::string* destination = frame.header("destination");
        // An empty queue name is refused below, so an empty destination header cannot match a user
        // who has no queue.
        const std::string issued = session.userId ? model_.presenceQueueOf(session.userId) : std::string();
        if (!session.userId) {
            refuse("Not connected", "SUBSCRIBE before CONNECT");
        } else if (!destination || issued.empty() || *destination != issued) {
            refuse("Unknown destination", "unknown destination");
        } else {
            // One live subscription per user: the newer session wins.
            for (PresenceSession& other : sessions_)
                if (&other != &session && other.userId == session.userId) other.subscription.clear();
            // The older sessions stay connected but lose their subscription, so push passes over
            // them.
            session.subscription = *destination;
            if (live.fault == PresenceFault::ErrorAfterSubscribe)
                refuse("Queue deleted", "ERROR after SUBSCRIBE");
        }
    } else if (frame.command == "ACK") {
        const std::string* id = frame.header("message-id");
        // erase answers 1 only while the id is outstanding, so a second ACK of the same message
        // lands in unknownAcks_.
        if (id && unacked_.erase(*id))
            acked_.insert(*id);
        else
            unknownAcks_.push_back(id ? *id : "(none)");
    } else if (frame.command == "SEND") {
        const std::string* destination = frame.header("destination");
        // pipe reads X-HTTP-REQUEST without testing it, so this check must stay. Other SEND frames
        // are only recorded.
        if (destination && *destination == "mcp" && frame.header("X-HTTP-REQUEST")) {
            // The mutex is not recursive and pipe locks it again; the request itself is answered
            // with no lock held.
            g.unlock();
            changed_.notify_all();
            return pipe(live, frame);
        }
    } else if (frame.command == "DISCONNECT") {
        endLocked(live, "DISCONNECT");
    }
    changed_.notify_all();
}

// Runs on the connection's thread, so nothing is read from or written to this client until the
// handler returns, and replies keep the order of the requests.
void PresenceFace::pipe(Live& live, const StompFrameIn& frame) {
    Request request;
    request.connection = live.connection;
    request.piped = true;
    const std::string* method = frame.header("X-HTTP-METHOD");
    request.method = method ? *method : "GET";
    const std::string url = frame.header("X-HTTP-URL") ? *frame.header("X-HTTP-URL") : "";
    const size_t scheme = url.find("://");
    const size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = url.find('/', authorityStart);
    const std::string authority = url.substr(
        authorityStart, pathStart == std::string::npos ? std::string::npos : pathStart - authorityStart);
    request.target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    request.headers.emplace_back("Host", authority);
    if (const std::string* type = frame.header("X-HTTP-CONTENT-TYPE"))
        request.headers.emplace_back("Content-Type", *type);
    request.body = frame.body;
    const Reply reply = pipe_(std::move(request));
    const std::string id = *frame.header("X-HTTP-REQUEST");

    std::lock_guard<std::mutex> g(mutex_);
    // Taken after the handler ran, so a request whose reply is dropped or cut has still had its
    // effect. One reply uses up the fault.
    const PipeFault fault = pipeFault_;
    pipeFault_ = PipeFault::None;
    if (fault == PipeFault::CloseBeforeReply) return endLocked(live, "closed before the pipe reply");
    if (fault == PipeFault::NoReply) return;
    HeaderList extra = {{"X-HTTP-REQUEST", fault == PipeFault::UnknownId ? "unknown-" + id : id}};
    if (fault != PipeFault::NoStatus) extra.emplace_back("X-HTTP-STATUS", std::to_string(reply.statusCode));
    messageLocked(live, reply.body, extra);
    // The second copy gets a message-id of its own but repeats the request id.
    if (fault == PipeFault::TwoReplies) messageLocked(live, reply.body, extra);
    changed_.notify_all();
}

std::string PresenceFace::push(int userId, const std::string& body, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> g(mutex_);
    Live* target = nullptr;
    changed_.wait_for(g, wait, [&] {
        // Each check starts afresh, since a session found earlier may have ended. The lock is held
        // from the last check to the queueing, so the pointer stays valid.
        target = nullptr;
        for (auto& [connection, live] : live_) {
            const PresenceSession& s = sessions_[live->index];
            if (s.userId == userId && !s.subscription.empty() && s.ended.empty()) target = live;
        }
        return target != nullptr || stopping_;
    });
    // Reached on a timeout, or on a stop with no subscription open.
    if (!target) return "";
    return messageLocked(*target, body, {});
}

std::string PresenceFace::pushUserOnline(int toUser, int friendId, const std::string& name, bool online) {
    return push(toUser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><user><id>" +
                            std::to_string(friendId) + "</id><name>" + xmlEscape(name) + "</name><online>" +
                            (online ? "true" : "false") + "</online></user></resources>");
}

std::string PresenceFace::pushPost(int toUser, int postId, const std::string& author, const std::string& body,
                                   bool conversation) {
    return push(toUser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><post><id>" +
                            std::to_string(postId) + "</id><body>" + xmlEscape(body) + "</body><user><name>" +
                            xmlEscape(author) + "</name></user><is_discussion_conversation>" +
                            (conversation ? "true" : "false") +
                            "</is_discussion_conversation></post></resources>");
}

// Does not wait, unlike push, and needs only a login, not a subscription; false means no
// connection of this user was live.
bool PresenceFace::sendError(int userId, const std::string& message, const std::string& body) {
    std::lock_guard<std::mutex> g(mutex_);
    bool sent = false;
    for (auto& [connection, live] : live_) {
        if (sessions_[live->index].userId != userId) continue;
        queue(*live, stompFrameBytes("ERROR", {{"message", message}}, body));
        endLocked(*live, "ERROR sent");
        sent = true;
    }
    return sent;
}

bool PresenceFace::waitAcked(const std::string& messageId, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(mutex_);
    // An id acknowledged earlier answers at once; one that was never sent waits out the whole
    // timeout.
    return changed_.wait_for(g, timeout, [&] { return acked_.count(messageId) > 0; });
}

std::vector<std::string> PresenceFace::unacked() const {
    std::lock_guard<std::mutex> g(mutex_);
    return {unacked_.begin(), unacked_.end()};
}

std::vector<std::string> PresenceFace::unknownAcks() const {
    std::lock_guard<std::mutex> g(mutex_);
    return unknownAcks_;
}

std::optional<StompFrameIn> PresenceFace::waitForFrame(const std::string& command,
                                                       std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(mutex_);
    std::optional<StompFrameIn> found;
    // Searches from the oldest session, ended ones included, so a repeated call finds the same
    // first frame again and not a newer one.
    changed_.wait_for(g, timeout, [&] {
        for (const PresenceSession& s : sessions_)
            for (const StompFrameIn& f : s.frames)
                if (f.command == command) {
                    found = f;
                    return true;
                }
        return false;
    });
    return found;
}

// A recorded cause is not enough: endLocked sets it before the last bytes are flushed, so the
// live_ entry must be gone too. The count covers all sessions since the start.
bool PresenceFace::waitSessionsEnded(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(mutex_);
    return changed_.wait_for(g, timeout, [&] {
        size_t ended = 0;
        for (const PresenceSession& s : sessions_)
            if (!s.ended.empty() && !live_.count(s.connection)) ++ended;
        return ended >= count;
    });
}

std::vector<PresenceSession> PresenceFace::sessions() const {
    std::lock_guard<std::mutex> g(mutex_);
    return sessions_;
}

std::vector<std::string> PresenceFace::violations() const {
    std::lock_guard<std::mutex> g(mutex_);
    return violations_;
}

}  // namespace testserver
