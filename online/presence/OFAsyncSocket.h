#pragma once
// An event-driven TCP client socket on one run loop, with queued, tagged,
// time-limited reads and writes and a TLS upgrade (docs/presence.md).
//
//   auto s = OFAsyncSocket::socketWithDelegate(&delegate);
//   s->connectToHost("presence.zz.test", 61613, -1, &error);
//   s->startTLS({});                       // both directions wait for it
//   s->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
//   s->writeData(frame, 5.0, 123);
//
// Reads: a fixed length, up to and including a terminator (with an optional
// maximum length), or whatever is available. Writes go out in slices of at
// most 4096 bytes. The socket serves one read and one write at a time in
// queue order; a dequeue is always scheduled for a later run-loop pass,
// never run inside the call that queued the request. Bytes read past a
// terminator wait in a queue (ByteQueue) and serve the next read first.
//
// Host names: the host map of net::TrustRegistry first, then the resolver,
// which never blocks the run loop: a numeric address connects at once, a
// name is looked up on a thread of its own (net::HostLookup) and connects
// with the answer; a lookup that fails closes the socket with its error
// (kCFStreamErrorDomainNetDB), and a socket closed or released before the
// answer drops it unseen.
// TLS: chain and host name are always checked (system anchors plus the
// registry's); a failed upgrade closes the socket with its error
// (UrlErrorDomain -1200, -1201 or -1202) instead of carrying on in clear.
// Time-outs run on core::Clock::current(), so a ManualClock steps them.
//
// Ownership and threads: a core::Object; the delegate is not retained (it
// must outlive the socket or be cleared). Everything, delegate calls
// included, happens on the run loop of the thread that connected; the socket
// keeps itself alive across each call-back, so a delegate may drop its last
// reference from inside one. Programming errors (connecting without a
// delegate or while connected) throw core::Exception "AsyncSocketException".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/presence/ByteQueue.h"
#include "online/presence/SocketStream.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HostLookup.h"

namespace core {
class Timer;
}

namespace presence {

inline constexpr const char* kAsyncSocketErrorDomain = "AsyncSocketErrorDomain";
enum AsyncSocketErrorCode : int {
    kAsyncSocketCFSocketError = -1,
    kAsyncSocketCanceledError = 1,
    kAsyncSocketConnectTimeoutError = 2,
    kAsyncSocketReadMaxedOutError = 3,
    kAsyncSocketReadTimeoutError = 4,
    kAsyncSocketWriteTimeoutError = 5,
};

class OFAsyncSocket;

// Every call is optional (the defaults do nothing / allow).
class OFAsyncSocketDelegate {
public:
    virtual ~OFAsyncSocketDelegate() = default;
    // Just before connecting; false cancels with kAsyncSocketCanceledError.
    virtual bool onSocketWillConnect(OFAsyncSocket*) { return true; }
    virtual void onSocketDidConnectToHost(OFAsyncSocket*, const std::string& /*host*/, uint16_t /*port*/) {}
    virtual void onSocketDidReadData(OFAsyncSocket*, const std::string& /*data*/, long /*tag*/) {}
    virtual void onSocketDidReadPartialData(OFAsyncSocket*, size_t /*length*/, long /*tag*/) {}
    virtual void onSocketDidWriteData(OFAsyncSocket*, long /*tag*/) {}
    // A time-out is due: answer more seconds to allow (> 0), or 0 to let it close the socket.
    virtual double onSocketShouldTimeoutRead(OFAsyncSocket*, long /*tag*/, double /*elapsed*/,
                                             size_t /*done*/) {
        return 0;
    }
    virtual double onSocketShouldTimeoutWrite(OFAsyncSocket*, long /*tag*/, double /*elapsed*/,
                                              size_t /*done*/) {
        return 0;
    }
    virtual void onSocketDidSecure(OFAsyncSocket*, bool /*ok*/) {}
    // A connection that was announced is closing (error null: the peer closed cleanly).
    virtual void onSocketWillDisconnectWithError(OFAsyncSocket*, const core::Error* /*error*/) {}
    virtual void onSocketDidDisconnect(OFAsyncSocket*) {}
};

// The TLS upgrade's settings: the name the certificate must carry (empty:
// the host given to connectToHost).
struct TlsSettings {
    std::string peerName;
};

class OFAsyncSocket : public core::Object {
public:
    // State bits (flags()).
    enum : uint16_t {
        kEnablePreBuffering = 0x0001,
        kDidPassConnectMethod = 0x0002,
        kDidCompleteOpenForRead = 0x0004,
        kDidCompleteOpenForWrite = 0x0008,
        kStartingTLS = 0x0010,
        kForbidReadsWrites = 0x0020,
        kDisconnectAfterReads = 0x0040,
        kDisconnectAfterWrites = 0x0080,
        kClosingWithError = 0x0100,
        kDequeueReadScheduled = 0x0200,
        kDequeueWriteScheduled = 0x0400,
    };
    static constexpr size_t kPreBufferSize = 256;  // free space a read-all read asks the stream to fill
    static constexpr size_t kReadChunk = 16384;    // what a pre-buffered terminator read asks for
    static constexpr size_t kKeptReadCapacity = 256 * 1024;  // largest delivered buffer kept for reuse
    static constexpr size_t kWriteChunk = 4096;

    static core::Ref<OFAsyncSocket> socketWithDelegate(OFAsyncSocketDelegate* delegate, int32_t userData = 0);

    static const std::string& zeroData() {
        static const std::string zero(1, '\0');  // read per frame: made once
        return zero;
    }
    static std::string lfData() { return "\n"; }
    static std::string crData() { return "\r"; }
    static std::string crlfData() { return "\r\n"; }

    // Starts connecting; a negative time-out means none (it runs from this
    // call, the host's lookup included). False (with the error) when it
    // cannot start; the delegate then hears nothing.
    bool connectToHost(const std::string& host, uint16_t port, double timeout, core::Error* error);
    // The resolver host names are looked up with (the system's by default;
    // tests give a slow or failing stand-in).
    void setResolver(net::HostLookup::Resolver resolver) { m_resolver = std::move(resolver); }
    // Serves an already connected stream (tests and benchmarks: bytes from
    // memory through the same read path). The socket owns it.
    void adoptStream(std::unique_ptr<SocketStream> stream, const std::string& host, uint16_t port);

    void disconnect();
    void disconnectAfterReading();
    void disconnectAfterWriting();
    void disconnectAfterReadingAndWriting();

    // Reads and writes (ignored when refused: see docs/presence.md).
    void readDataToLength(size_t length, double timeout, long tag);
    void readDataToData(const std::string& term, double timeout, long maxLength, long tag);
    void readDataWithTimeout(double timeout, long tag);
    void writeData(std::string data, double timeout, long tag);
    void startTLS(TlsSettings settings);

    // Progress of the current read or write: NaN when none.
    float progressOfRead(long* tag, size_t* done, size_t* total) const;
    float progressOfWrite(long* tag, size_t* done, size_t* total) const;

    bool isConnected() const;
    bool isSecure() const { return m_secure; }
    const std::string& connectedHost() const { return m_host; }
    uint16_t connectedPort() const { return m_port; }
    uint16_t localPort() const;
    bool isIPv4() const { return m_family == 4; }
    bool isIPv6() const { return m_family == 6; }
    uint16_t flags() const { return m_flags; }
    void enablePreBuffering() { m_flags |= kEnablePreBuffering; }
    bool canSafelySetDelegate() const;
    OFAsyncSocketDelegate* delegate() const { return m_delegate; }
    void setDelegate(OFAsyncSocketDelegate* delegate) { m_delegate = delegate; }
    int32_t userData() const { return m_userData; }
    void setUserData(int32_t value) { m_userData = value; }
    // While closing with an error: the bytes received but not handed over.
    std::string unreadData();

    // Serves the current read as if the stream had become readable (or
    // dequeues the next one) at once instead of on a later pass: benchmarks
    // of the read path without the run loop's own cost.
    void serveNowForBenchmark();
    // Stream reads and write slices so far (tests check the slicing).
    size_t streamReadCount() const { return m_streamReads; }
    const std::vector<size_t>& writeSlices() const { return m_writeSlices; }

    std::string description() const override;

protected:
    OFAsyncSocket() = default;
    ~OFAsyncSocket() override;

private:
    struct ReadPacket {
        // User-provided, so that a packet made in place (a read per frame)
        // runs only the member initialisers below: with an implicit
        // constructor, value-initialisation first clears the whole packet.
        ReadPacket() noexcept {}

        enum class Kind { Length, Term, All, Tls } kind = Kind::Term;
        std::string buffer;
        size_t length = 0;    // Length reads
        std::string term;     // Term reads
        long maxLength = -1;  // Term reads; negative: none
        double timeout = -1;
        long tag = 0;
        size_t scanned = 0;  // bytes of buffer known to hold no terminator end
        TlsSettings tls;
    };
    struct WritePacket {
        bool tlsMarker = false;
        std::string data;
        size_t done = 0;
        double timeout = -1;
        long tag = 0;
    };

    // A FIFO over a vector that keeps its storage: queueing a read per
    // frame allocates nothing once warm.
    template <class T>
    class PacketQueue {
    public:
        bool empty() const { return m_head == m_items.size(); }
        size_t size() const { return m_items.size() - m_head; }
        // A new packet at the back, filled in place by the caller.
        T& emplace_back() { return m_items.emplace_back(); }
        void push_back(T item) { m_items.push_back(std::move(item)); }
        // Moves the front packet into `into` and drops it from the queue.
        template <class Slot>
        void takeInto(Slot& into) {
            into.emplace(std::move(m_items[m_head++]));
            if (empty()) clear();
        }
        void clear() {
            m_items.clear();
            m_head = 0;
        }

    private:
        std::vector<T> m_items;
        size_t m_head = 0;
    };

    // Zero-delay performs aimed at the socket (dequeues, a deferred
    // disconnect) are flags run by a run-loop observer of the socket at the
    // start of the next pass (the loop is woken for it, and woken again
    // after them so that pass does not sleep on their outcome): a perform never
    // keeps a dropped socket alive, never reaches a dead one, and costs no
    // allocation. The observer goes with the socket.
    enum class Perform { DequeueRead, DequeueWrite, Disconnect };
    void performLater(Perform what);
    void runPerforms();

    void onHostLookedUp(net::HostLookup::Answer answer);
    // Opens the socket and starts connecting it to `address` (false with
    // the error, nothing left open, when it cannot).
    bool startConnecting(const net::HostAddress& address, core::Error* error);
    void onSocketEvent(unsigned events);
    void finishConnecting();
    void updateInterest();
    // description(): the local address and port, or "nowhere"; a direction's
    // state in the names of a stream's ("not open", "opening", "open", "at end").
    std::string localEndText() const;
    const char* streamStatusText(bool readSide) const;
    void scheduleDequeueRead();
    void scheduleDequeueWrite();
    void maybeDequeueRead();
    void maybeDequeueWrite();
    void doBytesAvailable();
    void doSendBytes();
    // Reads up to `want` bytes from the stream into the queue; answers the
    // stream's result (0 also sets *endOfStream).
    long fill(size_t want, bool* endOfStream);
    void completeCurrentRead();
    void endCurrentRead();
    void completeCurrentWrite();
    void endCurrentWrite();
    void doReadTimeout();
    void doWriteTimeout();
    void doConnectTimeout();
    void maybeStartTLS();
    void continueTLS();
    void tlsEnded(bool ok, const core::Error* error);
    void maybeScheduleDisconnect();
    void closeWithError(const core::Error* error);
    void close();
    void emptyQueues();
    core::Ref<core::Timer> startTimer(double seconds, void (OFAsyncSocket::*action)());

    OFAsyncSocketDelegate* m_delegate = nullptr;
    int32_t m_userData = 0;
    uint16_t m_flags = kEnablePreBuffering;
    int m_fd = -1;
    int m_family = 0;
    bool m_secure = false;
    std::string m_host;
    std::string m_peerName;
    uint16_t m_port = 0;
    core::RunLoop* m_loop = nullptr;
    core::RunLoop::SourceId m_source = 0;
    std::unique_ptr<SocketStream> m_plain;  // the connection (owns the fd)
    std::unique_ptr<TlsStream> m_tls;       // over m_plain's fd once an upgrade began
    core::Ref<core::Timer> m_connectTimer;
    std::unique_ptr<net::HostLookup> m_lookup;  // while a host name is looked up
    net::HostLookup::Resolver m_resolver = net::HostLookup::systemResolver;
    PacketQueue<ReadPacket> m_readQueue;
    std::optional<ReadPacket> m_currentRead;
    // The storage of the last delivered read, cleared, given to the next
    // read that takes bytes: a stream of frames costs no allocation a frame
    // once warm. Storage above kKeptReadCapacity is freed instead.
    std::string m_spareReadBuffer;
    uint64_t m_readSerial = 0;  // bumped per read taken: tells a read still current after a call-back
    core::Ref<core::Timer> m_readTimer;
    ByteQueue m_partial;
    PacketQueue<WritePacket> m_writeQueue;
    std::optional<WritePacket> m_currentWrite;
    uint64_t m_writeSerial = 0;
    core::Ref<core::Timer> m_writeTimer;
    core::Ref<core::Timer> m_disconnectTimer;
    bool m_peerClosed = false;
    uint64_t m_generation = 0;  // bumped by close
    core::RunLoop::ObserverId m_observer = 0;
    bool m_disconnectScheduled = false;
    size_t m_streamReads = 0;
    std::vector<size_t> m_writeSlices;
};

}  // namespace presence
