#pragma once
// The presence face: STOMP over TLS on a listener of its own
// ("presence.zz.test", the good certificate names it). A client logs in with
// CONNECT login:<user id> passcode:<live access token>, subscribes to the
// queue POST presence/queue.xml issued it, receives pushed MESSAGE frames
// (message-id "<session>-<n>") and ACKs them; SEND destination:mcp with
// X-HTTP-* headers pipes an HTTP request through the API's own routing and
// verification and gets a MESSAGE reply. Faults: ERROR at set points, a
// CONNECTED without session, pipe replies cut, missing, doubled or wrongly
// addressed, a late CONNECTED, a reader that stalls, a frame that never
// ends, 1-byte writes, a LF after each NUL, CR LF line ends, messages with
// content-length, and the connection faults
// and certificate profiles of every listener.
//
//   auto id = srv.presence().pushUserOnline(userId, friendId, "Ann", true);  // "" without a subscription
//   EXPECT_TRUE(srv.presence().waitAcked(id, 2s));
//
// Threads: one per connection (its reads and all its writes; pushes from
// the test's thread go through the session's outbox and wake it). State
// behind one mutex, never held across I/O. Session ends are recorded with
// their cause.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/testserver/Message.h"
#include "tools/testserver/StompWire.h"

namespace testserver {

class Model;
class Stream;

// Where a session goes wrong on purpose (the next session only, then None).
enum class PresenceFault {
    None,
    ErrorAfterConnect,           // CONNECTED, then ERROR message:Session revoked, then close
    ErrorAfterSubscribe,         // ERROR after the subscription, then close
    ConnectedWithoutSession,     // CONNECTED without its session header
    RefuseConnect,               // ERROR message:Access refused whatever the credentials
    LateConnected,               // CONNECTED held back until releaseConnected()
    StallAfterConnected,         // CONNECTED, then the server reads nothing more
    EndlessFrameAfterConnected,  // CONNECTED, then bytes without a NUL until the client goes (at most 64 MiB)
};

// How the next pipe reply goes wrong.
enum class PipeFault {
    None,
    CloseBeforeReply,  // the connection ends instead of the reply
    NoReply,           // the request is answered never
    UnknownId,         // the reply names a request id the client never sent
    NoStatus,          // no X-HTTP-STATUS header
    TwoReplies,        // the same reply twice
};

// How server frames are written.
struct PresenceDelivery {
    bool oneByteWrites = false;  // each byte in its own TLS record
    bool lfAfterNul = false;     // a LF after every NUL
    bool crlf = false;           // command and header lines end with CR LF
    bool contentLength = false;  // MESSAGE frames carry content-length (their body may hold NUL bytes)
};

struct PresenceSession {
    int connection = 0;
    std::string sessionId;
    int userId = 0;
    std::string subscription;          // the destination subscribed, empty when none
    std::vector<StompFrameIn> frames;  // received, in order
    std::string ended;                 // empty while open: the cause otherwise
};

class PresenceFace {
public:
    // The pipe: a request built from the SEND frame, answered by the API's routing.
    using PipeHandler = std::function<Reply(Request)>;

    PresenceFace(Model& model, PipeHandler pipe);
    ~PresenceFace();

    void setFault(PresenceFault fault);
    void setPipeFault(PipeFault fault);
    void setDelivery(PresenceDelivery delivery);

    // Pushes a MESSAGE with `body` to the user's subscription, waiting up to
    // `wait` for one; answers the message id ("" when none came).
    std::string push(int userId, const std::string& body,
                     std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
    // A <user> record: id, name, online.
    std::string pushUserOnline(int toUser, int friendId, const std::string& name, bool online);
    // A <post> record: id, body, its author as a nested <user> with a name,
    // and whether it belongs to a conversation.
    std::string pushPost(int toUser, int postId, const std::string& author, const std::string& body,
                         bool conversation = false);
    // Sends the CONNECTED frames LateConnected held back.
    void releaseConnected();
    // An ERROR frame to each open session of the user, then close.
    bool sendError(int userId, const std::string& message, const std::string& body = "");

    bool waitAcked(const std::string& messageId, std::chrono::milliseconds timeout);
    std::vector<std::string> unacked() const;
    // ACKs naming no message sent.
    std::vector<std::string> unknownAcks() const;
    // Waits until a frame with this command arrived (on any session); answers it.
    std::optional<StompFrameIn> waitForFrame(const std::string& command, std::chrono::milliseconds timeout);
    // Waits until `count` sessions have ended.
    bool waitSessionsEnded(size_t count, std::chrono::milliseconds timeout);
    std::vector<PresenceSession> sessions() const;
    std::vector<std::string> violations() const;

    // The connection thread's whole job (after the TLS handshake). Wakes the
    // thread through an eventfd whenever its outbox fills.
    void serve(Stream& stream, int connection);
    // Shuts every session down.
    void stop();

private:
    struct Live;
    void handle(Live& live, const StompFrameIn& frame);
    void pipe(Live& live, const StompFrameIn& frame);
    void queue(Live& live, std::string bytes);
    void endLocked(Live& live, std::string cause);
    std::string messageLocked(Live& live, const std::string& body,
                              std::vector<std::pair<std::string, std::string>> extra);

    Model& model_;
    PipeHandler pipe_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    PresenceFault fault_ = PresenceFault::None;
    PipeFault pipeFault_ = PipeFault::None;
    PresenceDelivery delivery_;
    std::vector<PresenceSession> sessions_;
    std::map<int, Live*> live_;  // connection → its live state
    std::set<std::string> unacked_, acked_;
    std::vector<std::string> unknownAcks_;
    std::vector<std::string> violations_;
    bool stopping_ = false;
};

}  // namespace testserver
