// Sections: connecting · queueing · reading · writing · TLS · closing · queries

#include "online/presence/OFAsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/net/HostLookup.h"
#include "platform/net/TrustRegistry.h"
#include "platform/net/UrlConnection.h"

namespace presence {

namespace {

// A soft limit: it is tested before each chunk, so the queue can pass it by less than one
// kReadChunk. Once it is reached updateInterest stops watching for input, and the kernel's full
// receive buffer then slows the peer down.
constexpr size_t kMaxPrefetch = 1 << 20;  // bytes read ahead with no read waiting, before pausing

core::Error socketError(int code) {
    static const char* const kTexts[] = {"",
                                         "Connection canceled",
                                         "Attempt to connect to host timed out",
                                         "Read operation reached set maximum length",
                                         "Read operation timed out",
                                         "Write operation timed out"};
    // Codes 1 to 5 index the table, so its order must follow the error codes: code 4 gives "Read
    // operation timed out", while 0 or 6 falls back to the general text.
    const char* text = code >= 1 && code <= 5 ? kTexts[code] : "General CFSocket error";
    return core::Error{kAsyncSocketErrorDomain, code, text};
}

core::Error errnoError(int code) {
    return core::Error{"NSPOSIXErrorDomain", code, std::strerror(code)};
}

[[noreturn]] void programmingError(const char* reason) {
    throw core::Exception("AsyncSocketException", reason);
}

// How many bytes may be read without passing the end of `term`, given the
// bytes already read: the rest of a partial terminator at the tail, else
// the whole terminator.
size_t readLengthForTerm(std::string_view done, std::string_view term) {
    const size_t L = term.size();
    if (L == 1) return 1;
    const size_t n = done.size();
    // Tries the longest possible overlap first. With the 4-byte terminator CR LF CR LF and "abc"
    // CR LF already read, j starts at 3 and fails, then 2 matches, so 2 more bytes may be read.
    // Taking a shorter match first could allow too many and swallow bytes that belong to the next
    // read.
    size_t j = std::min(L - 1, n);
    for (size_t i = n - j; i < n; ++i, --j)
        if (done.compare(i, j, term.substr(0, j)) == 0) return L - j;
    return L;
}

}  // namespace

core::Ref<OFAsyncSocket> OFAsyncSocket::socketWithDelegate(OFAsyncSocketDelegate* delegate,
                                                           int32_t userData) {
    core::Ref<OFAsyncSocket> s(new OFAsyncSocket);
    s->m_delegate = delegate;
    s->m_userData = userData;
    return s;
}

OFAsyncSocket::~OFAsyncSocket() {
    m_delegate = nullptr;  // the owner is gone: nobody to tell
    // close() and not disconnect(): the latter takes a new reference to this object, which is
    // already being destroyed.
    close();
    if (m_observer && m_loop) m_loop->removeObserver(m_observer);
}

// --- connecting ------------------------------------------------------------------

bool OFAsyncSocket::connectToHost(const std::string& host, uint16_t port, double timeout,
                                  core::Error* error) {
    if (!m_delegate) programmingError("Attempting to connect without a delegate. Set a delegate first.");
    if (m_fd >= 0 || m_plain || m_lookup)
        programmingError("Attempting to connect while connected or accepting connections. Disconnect first.");
    // The registry may put another address in place of the name. Only the connection uses it:
    // m_host keeps the name the caller gave, which goes to the delegate and, unless the TLS
    // settings name a peer, to TlsStream.
    const std::string address = net::TrustRegistry::addressFor(host, port).value_or(host);
    const std::optional<net::HostAddress> numeric = net::HostLookup::numericAddress(address, port);
    if (numeric) {
        // A numeric address: the connection starts now, and a failure to
        // start is the caller's answer.
        if (!startConnecting(*numeric, error)) return false;
    } else {
        // A name: looked up on a thread of its own, the run loop turning
        // meanwhile; the connection starts with the answer, and a lookup
        // that fails closes the socket with its error.
        m_lookup = net::HostLookup::start(
            address, port, [this](net::HostLookup::Answer answer) { onHostLookedUp(std::move(answer)); },
            m_resolver);
    }
    m_host = host;
    m_port = port;
    m_loop = core::RunLoop::current();
    // A negative timeout sets no timer. The time covers the lookup as well as the connection,
    // since the same timer runs until finishConnecting.
    if (timeout >= 0) m_connectTimer = startTimer(timeout, &OFAsyncSocket::doConnectTimeout);
    // From here on a failure reaches the delegate through closeWithError and close(); before this
    // line the false answer and *error are the only report.
    m_flags |= kDidPassConnectMethod;
    return true;
}

void OFAsyncSocket::onHostLookedUp(net::HostLookup::Answer answer) {
    // The delegate may drop its last reference during a call-back; this one keeps the object alive
    // until the method returns.
    const auto self = core::keepAlive(this);
    m_lookup = nullptr;  // answered: its call-back has been taken out of it
    core::Error error;
    if (answer.error != 0) {
        error = core::Error{"kCFStreamErrorDomainNetDB", answer.error, answer.errorText};
        return closeWithError(&error);
    }
    if (!startConnecting(answer.addresses.front(), &error)) closeWithError(&error);
}

bool OFAsyncSocket::startConnecting(const net::HostAddress& address, core::Error* error) {
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        if (error) *error = errnoError(errno);
        return false;
    }
    m_fd = fd;
    m_family = address.family == AF_INET ? 4 : 6;
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length);
    // Saved at once, because later calls may change errno. EINPROGRESS is the usual result of
    // connecting a non-blocking socket; the outcome comes later as an event.
    const int connectErrno = errno;
    auto fail = [&](core::Error e) {
        ::close(m_fd);
        m_fd = -1;
        if (error) *error = std::move(e);
        return false;
    };
    if (connected != 0 && connectErrno != EINPROGRESS) return fail(errnoError(connectErrno));
    // The delegate can still refuse here, with the descriptor made but nothing registered on the
    // run loop, so closing the descriptor is all the undoing needed.
    if (!m_delegate->onSocketWillConnect(this)) return fail(socketError(kAsyncSocketCanceledError));
    m_loop = core::RunLoop::current();
    // Writability is what marks the end of a non-blocking connect. Even one that succeeds at once
    // waits for this event, so the delegate hears of it from the run loop and not inside
    // connectToHost.
    m_source = m_loop->addSource(m_fd, core::RunLoop::kWritable,
                                 [this](int, unsigned events) { onSocketEvent(events); });
    return true;
}

void OFAsyncSocket::adoptStream(std::unique_ptr<SocketStream> stream, const std::string& host,
                                uint16_t port) {
    if (m_fd >= 0 || m_plain)
        programmingError("Attempting to connect while connected or accepting connections. Disconnect first.");
    m_loop = core::RunLoop::current();
    m_plain = std::move(stream);
    m_host = host;
    m_port = port;
    // An adopted stream counts as open at once, and the delegate gets no connect call. It has no
    // descriptor and no run-loop source here, so updateInterest does nothing for it and
    // maybeStartTLS refuses to upgrade it.
    m_flags |= kDidPassConnectMethod | kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
}

void OFAsyncSocket::onSocketEvent(unsigned events) {
    const auto self = core::keepAlive(this);
    // Until the connection is open, an event only means that the attempt has ended; SO_ERROR tells
    // how, with 0 for success.
    if (!(m_flags & kDidCompleteOpenForWrite)) {
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            const core::Error e = errnoError(soError);
            return closeWithError(&e);
        }
        if (events & (core::RunLoop::kWritable | core::RunLoop::kReadable)) finishConnecting();
        return;
    }
    // During the handshake the bytes on the wire belong to TLS, so neither the read nor the write
    // path may touch them.
    if (m_flags & kStartingTLS) return continueTLS();
    // close() raises m_generation, so a changed value after a delegate call means this connection
    // is gone, even if the delegate has already opened another one on the same object. Other
    // methods here rely on the same check.
    const uint64_t generation = m_generation;
    if (events & core::RunLoop::kReadable) doBytesAvailable();
    if (generation != m_generation) return;
    if (events & core::RunLoop::kWritable) doSendBytes();
    if (generation == m_generation) updateInterest();
}

void OFAsyncSocket::finishConnecting() {
    m_flags |= kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
    // The stream owns the descriptor from now on, so close() resets the stream in place of closing
    // m_fd. It is also what lets the dequeue methods work: they return early while m_plain is
    // null.
    m_plain = makeFdStream(m_fd);
    if (m_family == 4) {
        // Keep-alive, with a 30 s idle time, on IPv4 connections.
        int on = 1, idle = 30;
        ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    }
    if (m_connectTimer) m_connectTimer->invalidate();
    m_connectTimer = nullptr;
    const uint64_t generation = m_generation;
    if (m_delegate) m_delegate->onSocketDidConnectToHost(this, m_host, m_port);
    if (generation != m_generation) return;
    // Packets queued before the connection opened are still waiting, since a dequeue run earlier
    // found no stream; they start here.
    maybeDequeueRead();
    if (generation != m_generation) return;
    maybeDequeueWrite();
    if (generation == m_generation) updateInterest();
}

void OFAsyncSocket::updateInterest() {
    if (!m_source) return;
    unsigned interest = 0;
    if (m_flags & kStartingTLS) {
        interest = core::RunLoop::kReadable;
    } else {
        // A TLS marker does not wait for data: reading while it is current could take handshake
        // bytes as the packet's content.
        const bool waitingRead = m_currentRead && m_currentRead->kind != ReadPacket::Kind::Tls;
        const bool prefetch =
            (m_flags & kEnablePreBuffering) && !m_currentRead && m_partial.size() < kMaxPrefetch;
        // A socket whose peer has finished sending stays readable without giving anything new, so
        // it is no longer watched. Reads still queued are tried by maybeDequeueRead, not by
        // events.
        if ((waitingRead || prefetch) && !m_peerClosed) interest |= core::RunLoop::kReadable;
        if (m_currentWrite && !m_currentWrite->tlsMarker) interest |= core::RunLoop::kWritable;
    }
    if (m_tls && m_tls->wantsWrite()) interest |= core::RunLoop::kWritable;
    m_loop->setSourceInterest(m_source, interest);
}

// --- queueing --------------------------------------------------------------------

void OFAsyncSocket::readDataToLength(size_t length, double timeout, long tag) {
    if (length == 0 || (m_flags & kForbidReadsWrites)) return;
    ReadPacket p;
    p.kind = ReadPacket::Kind::Length;
    p.length = length;
    p.timeout = timeout;
    p.tag = tag;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void OFAsyncSocket::readDataToData(const std::string& term, double timeout, long maxLength, long tag) {
    if (term.empty() || (m_flags & kForbidReadsWrites)) return;
    // A negative maxLength means no limit. A limit shorter than the terminator could never be met,
    // so such a read is refused; a limit that gets past this line is at least 1.
    if (maxLength >= 0 && static_cast<size_t>(maxLength) < term.size()) return;
    ReadPacket& p = m_readQueue.emplace_back();  // one per frame: built in place
    p.kind = ReadPacket::Kind::Term;
    p.term = term;
    p.maxLength = maxLength;
    p.timeout = timeout;
    p.tag = tag;
    scheduleDequeueRead();
}

void OFAsyncSocket::readDataWithTimeout(double timeout, long tag) {
    if (m_flags & kForbidReadsWrites) return;
    ReadPacket p;
    p.kind = ReadPacket::Kind::All;
    p.timeout = timeout;
    p.tag = tag;
    m_readQueue.push_back(std::move(p));
    scheduleDequeueRead();
}

void OFAsyncSocket::writeData(std::string data, double timeout, long tag) {
    if (data.empty() || (m_flags & kForbidReadsWrites)) return;
    WritePacket p;
    p.data = std::move(data);
    p.timeout = timeout;
    p.tag = tag;
    m_writeQueue.push_back(std::move(p));
    scheduleDequeueWrite();
}

// One marker goes into each queue, so that packets queued earlier finish in clear and later ones
// wait for the secured stream. The handshake begins only when both markers are current, in
// whichever order the two queues reach them.
void OFAsyncSocket::startTLS(TlsSettings settings) {
    ReadPacket marker;
    marker.kind = ReadPacket::Kind::Tls;
    marker.tls = std::move(settings);
    m_readQueue.push_back(std::move(marker));
    WritePacket writeMarker;
    writeMarker.tlsMarker = true;
    m_writeQueue.push_back(std::move(writeMarker));
    scheduleDequeueRead();
    scheduleDequeueWrite();
}

void OFAsyncSocket::scheduleDequeueRead() {
    // Several requests made before the next pass share one dequeue: for three reads queued in a
    // row, the first schedules it and the other two return here.
    if (m_flags & kDequeueReadScheduled) return;
    if (!m_loop) m_loop = core::RunLoop::current();
    performLater(Perform::DequeueRead);
}

void OFAsyncSocket::scheduleDequeueWrite() {
    if (m_flags & kDequeueWriteScheduled) return;
    if (!m_loop) m_loop = core::RunLoop::current();
    performLater(Perform::DequeueWrite);
}

void OFAsyncSocket::performLater(Perform what) {
    switch (what) {
        case Perform::DequeueRead:
            m_flags |= kDequeueReadScheduled;
            break;
        case Perform::DequeueWrite:
            m_flags |= kDequeueWriteScheduled;
            break;
        case Perform::Disconnect:
            m_disconnectScheduled = true;
            break;
    }
    // One observer serves the socket for its whole life and is removed in the destructor;
    // runPerforms returns at once when nothing is flagged.
    if (!m_observer) m_observer = m_loop->addObserver([this] { runPerforms(); });
    m_loop->wake();
}

void OFAsyncSocket::runPerforms() {
    // The three requests are copied first, so work scheduled while they are served, such as the
    // dequeue after a completed read, waits for the next pass and cannot keep this one running.
    const bool read = m_flags & kDequeueReadScheduled;
    const bool write = m_flags & kDequeueWriteScheduled;
    const bool disconnectNow = m_disconnectScheduled;
    if (!read && !write && !disconnectNow) return;
    m_disconnectScheduled = false;
    const auto self = core::keepAlive(this);
    const uint64_t generation = m_generation;
    if (read) maybeDequeueRead();
    if (write && generation == m_generation) maybeDequeueWrite();
    if (disconnectNow && generation == m_generation) disconnect();
    // The performs ran at the start of a pass, before its wait: wake that
    // wait, so what they changed (a delegate call, a disconnect) is seen by
    // the loop's caller now rather than after the next event or time-out.
    m_loop->wake();
}

void OFAsyncSocket::serveNowForBenchmark() {
    if (m_currentRead)
        doBytesAvailable();
    else
        maybeDequeueRead();
    maybeDequeueWrite();
}

// --- reading ---------------------------------------------------------------------

void OFAsyncSocket::maybeDequeueRead() {
    m_flags &= ~kDequeueReadScheduled;
    if (m_currentRead || !m_plain) return;
    if (m_readQueue.empty()) {
        // With the peer finished, nothing buffered and no read left, the connection has ended
        // normally, hence the null error. While bytes remain it stays open for reads still to
        // come.
        if (m_peerClosed && m_partial.empty()) return closeWithError(nullptr);
        // When both flags are set, whichever queue runs dry last does the disconnect; the first
        // one sees the other still busy and leaves it.
        if ((m_flags & kDisconnectAfterReads) &&
            (!(m_flags & kDisconnectAfterWrites) || (m_writeQueue.empty() && !m_currentWrite)))
            disconnect();
        else
            updateInterest();
        return;
    }
    m_readQueue.takeInto(m_currentRead);
    ++m_readSerial;
    if (m_currentRead->kind == ReadPacket::Kind::Tls) return maybeStartTLS();
    m_currentRead->buffer.swap(m_spareReadBuffer);  // a new packet's buffer is empty
    if (m_currentRead->timeout >= 0)
        m_readTimer = startTimer(m_currentRead->timeout, &OFAsyncSocket::doReadTimeout);
    // Served at once and not at the next event: the bytes may already be in m_partial, for which
    // no event would come.
    doBytesAvailable();
    if (m_currentRead || m_plain) updateInterest();
}

long OFAsyncSocket::fill(size_t want, bool* endOfStream) {
    char* room = m_partial.reserve(want);
    const long n =
        (m_tls && m_secure ? static_cast<SocketStream*>(m_tls.get()) : m_plain.get())->read(room, want);
    ++m_streamReads;
    m_partial.commit(n > 0 ? static_cast<size_t>(n) : 0);
    if (n == 0) *endOfStream = true;
    return n;
}

void OFAsyncSocket::doBytesAvailable() {
    // m_tls exists from the start of the handshake but carries data only once m_secure is set;
    // until then the plain stream is the one in use.
    SocketStream* io = m_tls && m_secure ? static_cast<SocketStream*>(m_tls.get()) : m_plain.get();
    if (!io || (m_flags & kStartingTLS)) return;
    if (!m_currentRead) {
        // Nothing asked for: read ahead (pre-buffering) so the end of the
        // stream is seen, and keep the bytes for the next read.
        if (!(m_flags & kEnablePreBuffering)) return;
        bool end = false;
        long n = 0;
        while (m_partial.size() < kMaxPrefetch && (n = fill(kReadChunk, &end)) > 0) {
        }
        if (n == SocketStream::kFailed) {
            const core::Error e = io->error();
            return closeWithError(&e);
        }
        // Buffered bytes outlive the end of the stream: the close waits until reads have used them
        // up.
        if (end) {
            m_peerClosed = true;
            if (m_partial.empty()) return closeWithError(nullptr);
        }
        return;
    }
    ReadPacket& read = *m_currentRead;
    bool done = false, failed = false, maxedOut = false, end = false;
    size_t passTotal = 0;
    const size_t before = read.kind == ReadPacket::Kind::Term ? m_partial.size() : read.buffer.size();
    for (;;) {
        if (read.kind == ReadPacket::Kind::Term) {
            // The read's bytes stay in the queue until its terminator is found.
            const size_t from = read.scanned >= read.term.size() ? read.scanned - read.term.size() + 1 : 0;
            // The search resumes where a terminator could still have been cut off. With a 4-byte
            // term and 10 bytes scanned, from is 7: a match starting at 6 or earlier would have
            // been found last time, while one starting at 7 still lacked its last byte.
            const size_t m_end = m_partial.findEndOf(read.term, from);
            const size_t limit = read.maxLength >= 0 ? static_cast<size_t>(read.maxLength) : SIZE_MAX;
            // A terminator ending past the limit does not count: with a limit of 10 and an end at
            // 12, at least 12 bytes are queued, so the size test below reports the read as too
            // long.
            if (m_end != std::string_view::npos && m_end <= limit) {
                m_partial.take(m_end, read.buffer);
                done = true;
                break;
            }
            read.scanned = m_partial.size();
            if (m_partial.size() >= limit) {
                maxedOut = true;
                break;
            }
            size_t want;
            if (m_flags & kEnablePreBuffering) {
                want = kReadChunk;
                if (read.maxLength >= 1) want = std::min(want, limit - m_partial.size());
            } else {
                // Without pre-buffering nothing past the terminator may be taken from the stream,
                // so each pass asks only for what could still complete it.
                want = readLengthForTerm(m_partial.view(), read.term);
                if (read.maxLength >= 1) want = std::min(want, limit - m_partial.size());
            }
            const long n = fill(want, &end);
            // End of stream, would-block and failure all end the pass; only kFailed is an error. A
            // read left unfinished by would-block stays current for the next readable event.
            if (n <= 0) {
                failed = n == SocketStream::kFailed;
                break;
            }
            passTotal += static_cast<size_t>(n);
        } else {
            // Length and read-all reads take what is queued first, then the stream.
            const size_t need =
                read.kind == ReadPacket::Kind::Length ? read.length - read.buffer.size() : m_partial.size();
            // A read-all packet has need equal to the whole queue, so it empties it; a length read
            // leaves what goes beyond its length for the next one. With 30 bytes queued, a 20-byte
            // read leaves 10.
            if (!m_partial.empty()) {
                const size_t taken = std::min(need, m_partial.size());
                m_partial.take(taken, read.buffer);
                passTotal += taken;
            }
            if (read.kind == ReadPacket::Kind::Length && read.buffer.size() == read.length) {
                done = true;
                break;
            }
            const size_t want =
                read.kind == ReadPacket::Kind::Length ? read.length - read.buffer.size() : kPreBufferSize;
            const size_t at = read.buffer.size();
            read.buffer.resize(at + want);
            const long n = io->read(read.buffer.data() + at, want);
            ++m_streamReads;
            read.buffer.resize(at + (n > 0 ? static_cast<size_t>(n) : 0));
            if (n == 0) end = true;
            if (n <= 0) {
                failed = n == SocketStream::kFailed;
                break;
            }
            passTotal += static_cast<size_t>(n);
        }
    }
    // A read-all packet has no target size: it drains the stream until nothing more comes and is
    // complete with whatever it holds, provided that is not empty.
    if (read.kind == ReadPacket::Kind::All && !read.buffer.empty()) done = true;
    const uint64_t generation = m_generation;
    if (done) {
        // The finished read is handed over before a failure or end of stream found in the same
        // pass is dealt with, so its data is not lost to the close.
        completeCurrentRead();
        if (generation != m_generation) return;
        if (!failed) scheduleDequeueRead();
    } else {
        const size_t now = read.kind == ReadPacket::Kind::Term ? m_partial.size() : read.buffer.size();
        if (now > before && m_delegate) m_delegate->onSocketDidReadPartialData(this, passTotal, read.tag);
        if (generation != m_generation) return;
    }
    if (failed) {
        const core::Error e = io->error();
        return closeWithError(&e);
    }
    if (maxedOut) {
        const core::Error e = socketError(kAsyncSocketReadMaxedOutError);
        return closeWithError(&e);
    }
    if (end) {
        // A finished read postpones the close: the dequeue it scheduled closes the socket once no
        // reads or bytes are left.
        m_peerClosed = true;
        if (!done) return closeWithError(nullptr);
    }
}

void OFAsyncSocket::completeCurrentRead() {
    if (!m_currentRead)
        throw core::Exception(core::kInternalInconsistency,
                              "Trying to complete current read when there is no current read.");
    // The delegate may close the socket, connect again and have a new read under way before it
    // returns. The serial tells that read apart from this one, which alone is ended here.
    const uint64_t serial = m_readSerial;
    // The bytes leave the packet first: the delegate may close the socket.
    std::string data = std::move(m_currentRead->buffer);
    const long tag = m_currentRead->tag;
    if (m_delegate) m_delegate->onSocketDidReadData(this, data, tag);
    if (m_currentRead && m_readSerial == serial) endCurrentRead();
    // The larger buffer is kept for the next read, so a steady run of reads needs no fresh
    // allocation; kKeptReadCapacity keeps one huge read from holding its memory for good.
    if (data.capacity() <= kKeptReadCapacity && data.capacity() > m_spareReadBuffer.capacity()) {
        data.clear();
        m_spareReadBuffer = std::move(data);
    }
}

void OFAsyncSocket::endCurrentRead() {
    if (m_readTimer) m_readTimer->invalidate();
    m_readTimer = nullptr;
    m_currentRead.reset();
}

void OFAsyncSocket::doReadTimeout() {
    if (!m_currentRead) return;
    const auto self = core::keepAlive(this);
    ReadPacket& read = *m_currentRead;
    const size_t done = read.kind == ReadPacket::Kind::Term ? m_partial.size() : read.buffer.size();
    const double more =
        m_delegate ? m_delegate->onSocketShouldTimeoutRead(this, read.tag, read.timeout, done) : 0;
    // The delegate may have closed the socket while deciding, which leaves no read to extend.
    if (!m_currentRead) return;
    if (more > 0) {
        // The packet's timeout is the total granted, the timer only the rest: a 10-second read
        // given 5 more is recorded as 15 and runs 5 from now.
        m_currentRead->timeout += more;
        m_readTimer = startTimer(more, &OFAsyncSocket::doReadTimeout);
        return;
    }
    endCurrentRead();
    const core::Error e = socketError(kAsyncSocketReadTimeoutError);
    closeWithError(&e);
}

float OFAsyncSocket::progressOfRead(long* tag, size_t* done, size_t* total) const {
    if (!m_currentRead) return NAN;
    const ReadPacket& read = *m_currentRead;
    const size_t d = read.kind == ReadPacket::Kind::Term ? m_partial.size() : read.buffer.size();
    const size_t t = read.kind == ReadPacket::Kind::Length ? read.length : 0;
    if (tag) *tag = read.tag;
    if (done) *done = d;
    if (total) *total = t;
    // Only a length read knows its total: 25 bytes of 100 give 0.25. Other kinds report total 0
    // and progress 1.
    return t == 0 ? 1.0f : static_cast<float>(d) / static_cast<float>(t);
}

// --- writing ---------------------------------------------------------------------

void OFAsyncSocket::maybeDequeueWrite() {
    m_flags &= ~kDequeueWriteScheduled;
    if (m_currentWrite || !m_plain) return;
    if (m_writeQueue.empty()) {
        if ((m_flags & kDisconnectAfterWrites) &&
            (!(m_flags & kDisconnectAfterReads) || (m_readQueue.empty() && !m_currentRead)))
            disconnect();
        return;
    }
    m_writeQueue.takeInto(m_currentWrite);
    ++m_writeSerial;
    if (m_currentWrite->tlsMarker) return maybeStartTLS();
    if (m_currentWrite->timeout >= 0)
        m_writeTimer = startTimer(m_currentWrite->timeout, &OFAsyncSocket::doWriteTimeout);
    doSendBytes();
    if (m_plain) updateInterest();
}

void OFAsyncSocket::doSendBytes() {
    SocketStream* io = m_tls && m_secure ? static_cast<SocketStream*>(m_tls.get()) : m_plain.get();
    if (!m_currentWrite || m_currentWrite->tlsMarker || !io || (m_flags & kStartingTLS)) return;
    WritePacket& w = *m_currentWrite;
    bool failed = false;
    while (w.done < w.data.size()) {
        const size_t slice = std::min(kWriteChunk, w.data.size() - w.done);
        const long n = io->write(w.data.data() + w.done, slice);
        // A full socket buffer ends the pass with w.done marking the place; the next writable
        // event goes on from there.
        if (n == SocketStream::kWouldBlock) break;
        if (n < 0) {
            failed = true;
            break;
        }
        m_writeSlices.push_back(static_cast<size_t>(n));
        w.done += static_cast<size_t>(n);
    }
    if (w.done == w.data.size()) {
        const uint64_t generation = m_generation;
        completeCurrentWrite();
        if (generation != m_generation) return;
        // The next packet is started by a later pass, not from here, so a long queue of writes
        // does not recurse.
        scheduleDequeueWrite();
    }
    if (failed) {
        const core::Error e = io->error();
        closeWithError(&e);
    }
}

void OFAsyncSocket::completeCurrentWrite() {
    if (!m_currentWrite)
        throw core::Exception(core::kInternalInconsistency,
                              "Trying to complete current write when there is no current write.");
    const uint64_t serial = m_writeSerial;
    if (m_delegate) m_delegate->onSocketDidWriteData(this, m_currentWrite->tag);
    if (m_currentWrite && m_writeSerial == serial) endCurrentWrite();
}

void OFAsyncSocket::endCurrentWrite() {
    if (m_writeTimer) m_writeTimer->invalidate();
    m_writeTimer = nullptr;
    m_currentWrite.reset();
}

void OFAsyncSocket::doWriteTimeout() {
    if (!m_currentWrite) return;
    const auto self = core::keepAlive(this);
    WritePacket& w = *m_currentWrite;
    const double more =
        m_delegate ? m_delegate->onSocketShouldTimeoutWrite(this, w.tag, w.timeout, w.done) : 0;
    if (!m_currentWrite) return;
    if (more > 0) {
        m_currentWrite->timeout += more;
        m_writeTimer = startTimer(more, &OFAsyncSocket::doWriteTimeout);
        return;
    }
    endCurrentWrite();
    const core::Error e = socketError(kAsyncSocketWriteTimeoutError);
    closeWithError(&e);
}

float OFAsyncSocket::progressOfWrite(long* tag, size_t* done, size_t* total) const {
    if (!m_currentWrite) return NAN;
    if (tag) *tag = m_currentWrite->tag;
    if (done) *done = m_currentWrite->done;
    if (total) *total = m_currentWrite->data.size();
    return m_currentWrite->data.empty()
               ? 1.0f
               : static_cast<float>(m_currentWrite->done) / static_cast<float>(m_currentWrite->data.size());
}

// --- TLS -------------------------------------------------------------------------

void OFAsyncSocket::maybeStartTLS() {
    if (!m_currentRead || m_currentRead->kind != ReadPacket::Kind::Tls || !m_currentWrite ||
        !m_currentWrite->tlsMarker)
        return;  // the other direction has not reached the marker yet
    if (m_flags & kStartingTLS)
        throw core::Exception(core::kInternalInconsistency,
                              "Trying to start TLS after TLS has already been started");
    m_flags |= kStartingTLS;
    const std::string& name = m_currentRead->tls.peerName.empty() ? m_host : m_currentRead->tls.peerName;
    if (m_fd < 0 || m_secure || !m_partial.empty()) {
        // No socket under the stream, TLS already on, or clear bytes arrived
        // where the handshake should be: no upgrade.
        const core::Error e{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed,
                            "the connection cannot be secured"};
        return tlsEnded(false, &e);
    }
    m_tls = std::make_unique<TlsStream>(m_fd, name);
    continueTLS();
}

void OFAsyncSocket::continueTLS() {
    switch (m_tls->handshake()) {
        case TlsStream::Step::Done:
            m_secure = true;
            return tlsEnded(true, nullptr);
        case TlsStream::Step::WantRead:
            // The handshake sets the interest itself, because it alone knows which direction it
            // waits for; onSocketEvent brings the next event back here.
            return m_loop->setSourceInterest(m_source, core::RunLoop::kReadable);
        case TlsStream::Step::WantWrite:
            return m_loop->setSourceInterest(m_source, core::RunLoop::kWritable);
        case TlsStream::Step::Failed: {
            const core::Error e = m_tls->error();
            return tlsEnded(false, &e);
        }
    }
}

void OFAsyncSocket::tlsEnded(bool ok, const core::Error* error) {
    const auto self = core::keepAlive(this);
    m_flags &= ~kStartingTLS;
    const uint64_t generation = m_generation;
    // Both markers are still current during this call, so requests the delegate makes are only
    // queued and start after the markers are ended below.
    if (m_delegate) m_delegate->onSocketDidSecure(this, ok);
    if (generation != m_generation) return;
    if (!ok) {
        // Never carry on in clear after a failed upgrade.
        core::log("AsyncSocket %p: TLS failed: %s", static_cast<void*>(this),
                  error ? error->message.c_str() : "");
        return closeWithError(error);
    }
    endCurrentRead();
    endCurrentWrite();
    scheduleDequeueRead();
    scheduleDequeueWrite();
    updateInterest();
}

// --- closing ---------------------------------------------------------------------

void OFAsyncSocket::doConnectTimeout() {
    const core::Error e = socketError(kAsyncSocketConnectTimeoutError);
    closeWithError(&e);
}

void OFAsyncSocket::disconnect() {
    const auto self = core::keepAlive(this);
    if (m_tls && m_secure) m_tls->sendCloseNotify();  // an asked-for end, not a cut
    close();
}

void OFAsyncSocket::disconnectAfterReading() {
    // New reads and writes are refused from now on, while those already queued still run. A queue
    // that empties later finishes the job in maybeDequeueRead or maybeDequeueWrite.
    m_flags |= kForbidReadsWrites | kDisconnectAfterReads;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::disconnectAfterWriting() {
    m_flags |= kForbidReadsWrites | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::disconnectAfterReadingAndWriting() {
    m_flags |= kForbidReadsWrites | kDisconnectAfterReads | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::maybeScheduleDisconnect() {
    const bool readsIdle = m_readQueue.empty() && !m_currentRead;
    const bool writesIdle = m_writeQueue.empty() && !m_currentWrite;
    if ((m_flags & kDisconnectAfterReads) && !readsIdle) return;
    if ((m_flags & kDisconnectAfterWrites) && !writesIdle) return;
    if (!m_loop) return disconnect();
    performLater(Perform::Disconnect);
}

void OFAsyncSocket::closeWithError(const core::Error* error) {
    const auto self = core::keepAlive(this);
    // This flag opens unreadData() for the delegate call below, and close() clears it again, so
    // leftover bytes can be had only in between.
    m_flags |= kClosingWithError;
    if (m_flags & kDidPassConnectMethod) {
        // The current read's bytes go in front of the surplus for unreadData().
        if (m_currentRead && m_currentRead->kind != ReadPacket::Kind::Term)
            m_partial.prepend(m_currentRead->buffer);
        // Must follow the prepend, which needs the current read, and come before the call, so the
        // delegate finds no read or write pending.
        emptyQueues();
        if (m_delegate) m_delegate->onSocketWillDisconnectWithError(this, error);
    }
    close();
}

std::string OFAsyncSocket::unreadData() {
    if (!(m_flags & kClosingWithError) || !m_plain) return {};
    return std::string(m_partial.view());
}

void OFAsyncSocket::emptyQueues() {
    endCurrentRead();
    endCurrentWrite();
    m_readQueue.clear();
    m_writeQueue.clear();
    m_flags &= ~(kDequeueReadScheduled | kDequeueWriteScheduled);
}

void OFAsyncSocket::close() {
    m_lookup = nullptr;  // a late answer is dropped
    emptyQueues();
    m_partial.clear();
    if (m_connectTimer) m_connectTimer->invalidate();
    m_connectTimer = nullptr;
    // The source goes before the descriptor is closed, so the loop does not keep watching a number
    // the system may give to another file.
    if (m_source && m_loop) m_loop->removeSource(m_source);
    m_source = 0;
    m_tls.reset();
    if (m_plain)
        m_plain.reset();  // closes the fd
    else if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_secure = false;
    m_peerClosed = false;
    m_disconnectScheduled = false;
    ++m_generation;
    // Noted before the flags are wiped. A delegate that disconnects during
    // onSocketWillDisconnectWithError runs close() to the end, and the outer close() then finds
    // the flag gone, so onSocketDidDisconnect comes once.
    const bool announced = m_flags & kDidPassConnectMethod;
    // Only the pre-buffering choice carries over to the next connection.
    m_flags &= kEnablePreBuffering;
    // Comes last, with the connection's state reset, so the delegate may call connectToHost again
    // from here.
    if (announced && m_delegate) m_delegate->onSocketDidDisconnect(this);
}

// --- queries ---------------------------------------------------------------------

core::Ref<core::Timer> OFAsyncSocket::startTimer(double seconds, void (OFAsyncSocket::*action)()) {
    // The call-back holds a bare this, which stays valid because close() and the endCurrent
    // methods invalidate the timers they drop, and the destructor runs close(). The final false
    // makes the timer fire once.
    return core::Timer::scheduledTimer(
        seconds,
        [this, action](core::Timer*) {
            const auto self = core::keepAlive(this);
            (this->*action)();
        },
        false);
}

bool OFAsyncSocket::isConnected() const {
    return m_plain && (m_flags & (kDidCompleteOpenForRead | kDidCompleteOpenForWrite)) ==
                          (kDidCompleteOpenForRead | kDidCompleteOpenForWrite);
}

uint16_t OFAsyncSocket::localPort() const {
    if (m_fd < 0) return 0;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
}

bool OFAsyncSocket::canSafelySetDelegate() const {
    return m_readQueue.empty() && m_writeQueue.empty() && !m_currentRead && !m_currentWrite;
}

std::string OFAsyncSocket::localEndText() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "nowhere";
    char text[INET6_ADDRSTRLEN] = "";
    const void* bytes = addr.ss_family == AF_INET
                            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&addr)->sin_addr)
                            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr);
    if (!::inet_ntop(addr.ss_family, bytes, text, sizeof text)) return "nowhere";
    return core::format("%s %u", text, unsigned(localPort()));
}

// One connection carries both directions here: each is named by the
// state the connection gives it.
const char* OFAsyncSocket::streamStatusText(bool readSide) const {
    if (!m_plain) return (m_flags & kDidPassConnectMethod) ? "opening" : "not open";
    // The peer can finish sending while our own writes still go out, so only the read side is ever
    // "at end".
    return readSide && m_peerClosed ? "at end" : "open";
}

std::string OFAsyncSocket::description() const {
    const std::string remote =
        m_host.empty() ? "nowhere" : core::format("%s %u", m_host.c_str(), static_cast<unsigned>(m_port));
    std::string text = core::format("<AsyncSocket %p local %s remote %s has queued %zu reads %zu writes, ",
                                    static_cast<const void*>(this), localEndText().c_str(), remote.c_str(),
                                    m_readQueue.size(), m_writeQueue.size());
    size_t done = 0;
    if (m_currentRead) {
        const float progress = progressOfRead(nullptr, &done, nullptr);
        // The figure is cut to a whole percent: 1 byte of 3 prints 33. A read with no known total
        // prints 100 whatever has come.
        text += core::format("currently read %zu bytes (%d%% done), ", done, int(progress * 100));
    } else {
        text += "no current read, ";
    }
    if (m_currentWrite) {
        const float progress = progressOfWrite(nullptr, &done, nullptr);
        text += core::format("currently written %zu (%d%%), ", done, int(progress * 100));
    } else {
        text += "no current write, ";
    }
    text += core::format("read stream %s, write stream %s", streamStatusText(true), streamStatusText(false));
    // The test for both flags comes first; the single tests would otherwise catch that case and
    // name one side only.
    if ((m_flags & (kDisconnectAfterReads | kDisconnectAfterWrites)) ==
        (kDisconnectAfterReads | kDisconnectAfterWrites))
        text += ", will disconnect after reads & writes";
    else if (m_flags & kDisconnectAfterReads)
        text += ", will disconnect after reads";
    else if (m_flags & kDisconnectAfterWrites)
        text += ", will disconnect after writes";
    if (!isConnected()) text += ", not connected";
    return text + ">";
}

}  // namespace presence
