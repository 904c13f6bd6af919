// Sections: connecting · queueing · reading · writing · TLS · closing · queries

#include "online/presence/OFAsyncSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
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
#include "platform/net/TrustRegistry.h"
#include "platform/net/UrlConnection.h"

namespace presence {

namespace {

constexpr size_t kMaxPrefetch = 1 << 20;  // bytes read ahead with no read waiting, before pausing

core::Error socketError(int code) {
    static const char* const kTexts[] = {"",
                                         "Connection canceled",
                                         "Attempt to connect to host timed out",
                                         "Read operation reached set maximum length",
                                         "Read operation timed out",
                                         "Write operation timed out"};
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
    size_t j = std::min(L - 1, n);
    for (size_t i = n - j; i < n; ++i, --j)
        if (done.compare(i, j, term.substr(0, j)) == 0) return L - j;
    return L;
}

}  // namespace

core::Ref<OFAsyncSocket> OFAsyncSocket::socketWithDelegate(OFAsyncSocketDelegate* delegate,
                                                           int32_t userData) {
    core::Ref<OFAsyncSocket> s(new OFAsyncSocket);
    s->delegate_ = delegate;
    s->userData_ = userData;
    return s;
}

OFAsyncSocket::~OFAsyncSocket() {
    delegate_ = nullptr;  // the owner is gone: nobody to tell
    close();
    if (observer_ && loop_) loop_->removeObserver(observer_);
}

// --- connecting ------------------------------------------------------------------

bool OFAsyncSocket::connectToHost(const std::string& host, uint16_t port, double timeout,
                                  core::Error* error) {
    if (!delegate_) programmingError("Attempting to connect without a delegate. Set a delegate first.");
    if (fd_ >= 0 || plain_)
        programmingError("Attempting to connect while connected or accepting connections. Disconnect first.");
    const std::string address = net::TrustRegistry::addressFor(host, port).value_or(host);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0 || !found) {
        core::setError(error, "kCFStreamErrorDomainNetDB", rc, ::gai_strerror(rc));
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        const int e = errno;
        ::freeaddrinfo(found);
        if (error) *error = errnoError(e);
        return false;
    }
    fd_ = fd;
    family_ = found->ai_family == AF_INET ? 4 : 6;
    const int connected = ::connect(fd, found->ai_addr, found->ai_addrlen);
    const int connectErrno = errno;
    ::freeaddrinfo(found);
    auto fail = [&](core::Error e) {
        close();
        if (error) *error = std::move(e);
        return false;
    };
    if (connected != 0 && connectErrno != EINPROGRESS) return fail(errnoError(connectErrno));
    if (!delegate_->onSocketWillConnect(this)) return fail(socketError(kAsyncSocketCanceledError));
    host_ = host;
    port_ = port;
    loop_ = core::RunLoop::current();
    source_ = loop_->addSource(fd_, core::RunLoop::kWritable,
                               [this](int, unsigned events) { onSocketEvent(events); });
    if (timeout >= 0) connectTimer_ = startTimer(timeout, &OFAsyncSocket::doConnectTimeout);
    flags_ |= kDidPassConnectMethod;
    return true;
}

void OFAsyncSocket::adoptStream(std::unique_ptr<SocketStream> stream, const std::string& host,
                                uint16_t port) {
    if (fd_ >= 0 || plain_)
        programmingError("Attempting to connect while connected or accepting connections. Disconnect first.");
    loop_ = core::RunLoop::current();
    plain_ = std::move(stream);
    host_ = host;
    port_ = port;
    flags_ |= kDidPassConnectMethod | kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
}

void OFAsyncSocket::onSocketEvent(unsigned events) {
    const auto self = core::keepAlive(this);
    if (!(flags_ & kDidCompleteOpenForWrite)) {
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            const core::Error e = errnoError(soError);
            return closeWithError(&e);
        }
        if (events & (core::RunLoop::kWritable | core::RunLoop::kReadable)) finishConnecting();
        return;
    }
    if (flags_ & kStartingTLS) return continueTLS();
    const uint64_t generation = generation_;
    if (events & core::RunLoop::kReadable) doBytesAvailable();
    if (generation != generation_) return;
    if (events & core::RunLoop::kWritable) doSendBytes();
    if (generation == generation_) updateInterest();
}

void OFAsyncSocket::finishConnecting() {
    flags_ |= kDidCompleteOpenForRead | kDidCompleteOpenForWrite;
    plain_ = makeFdStream(fd_);
    if (family_ == 4) {
        // Keep-alive, with a 30 s idle time, on IPv4 connections.
        int on = 1, idle = 30;
        ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    }
    if (connectTimer_) connectTimer_->invalidate();
    connectTimer_ = nullptr;
    const uint64_t generation = generation_;
    if (delegate_) delegate_->onSocketDidConnectToHost(this, host_, port_);
    if (generation != generation_) return;
    maybeDequeueRead();
    if (generation != generation_) return;
    maybeDequeueWrite();
    if (generation == generation_) updateInterest();
}

void OFAsyncSocket::updateInterest() {
    if (!source_) return;
    unsigned interest = 0;
    if (flags_ & kStartingTLS) {
        interest = core::RunLoop::kReadable;
    } else {
        const bool waitingRead = currentRead_ && currentRead_->kind != ReadPacket::Kind::Tls;
        const bool prefetch =
            (flags_ & kEnablePreBuffering) && !currentRead_ && partial_.size() < kMaxPrefetch;
        if ((waitingRead || prefetch) && !peerClosed_) interest |= core::RunLoop::kReadable;
        if (currentWrite_ && !currentWrite_->tlsMarker) interest |= core::RunLoop::kWritable;
    }
    if (tls_ && tls_->wantsWrite()) interest |= core::RunLoop::kWritable;
    loop_->setSourceInterest(source_, interest);
}

// --- queueing --------------------------------------------------------------------

void OFAsyncSocket::readDataToLength(size_t length, double timeout, long tag) {
    if (length == 0 || (flags_ & kForbidReadsWrites)) return;
    ReadPacket p;
    p.kind = ReadPacket::Kind::Length;
    p.length = length;
    p.timeout = timeout;
    p.tag = tag;
    readQueue_.push_back(std::move(p));
    scheduleDequeueRead();
}

void OFAsyncSocket::readDataToData(const std::string& term, double timeout, long maxLength, long tag) {
    if (term.empty() || (flags_ & kForbidReadsWrites)) return;
    if (maxLength >= 0 && static_cast<size_t>(maxLength) < term.size()) return;
    ReadPacket p;
    p.kind = ReadPacket::Kind::Term;
    p.term = term;
    p.maxLength = maxLength;
    p.timeout = timeout;
    p.tag = tag;
    readQueue_.push_back(std::move(p));
    scheduleDequeueRead();
}

void OFAsyncSocket::readDataWithTimeout(double timeout, long tag) {
    if (flags_ & kForbidReadsWrites) return;
    ReadPacket p;
    p.kind = ReadPacket::Kind::All;
    p.timeout = timeout;
    p.tag = tag;
    readQueue_.push_back(std::move(p));
    scheduleDequeueRead();
}

void OFAsyncSocket::writeData(std::string data, double timeout, long tag) {
    if (data.empty() || (flags_ & kForbidReadsWrites)) return;
    WritePacket p;
    p.data = std::move(data);
    p.timeout = timeout;
    p.tag = tag;
    writeQueue_.push_back(std::move(p));
    scheduleDequeueWrite();
}

void OFAsyncSocket::startTLS(TlsSettings settings) {
    ReadPacket marker;
    marker.kind = ReadPacket::Kind::Tls;
    marker.tls = std::move(settings);
    readQueue_.push_back(std::move(marker));
    WritePacket writeMarker;
    writeMarker.tlsMarker = true;
    writeQueue_.push_back(std::move(writeMarker));
    scheduleDequeueRead();
    scheduleDequeueWrite();
}

void OFAsyncSocket::scheduleDequeueRead() {
    if (flags_ & kDequeueReadScheduled) return;
    if (!loop_) loop_ = core::RunLoop::current();
    performLater(Perform::DequeueRead);
}

void OFAsyncSocket::scheduleDequeueWrite() {
    if (flags_ & kDequeueWriteScheduled) return;
    if (!loop_) loop_ = core::RunLoop::current();
    performLater(Perform::DequeueWrite);
}

void OFAsyncSocket::performLater(Perform what) {
    switch (what) {
        case Perform::DequeueRead:
            flags_ |= kDequeueReadScheduled;
            break;
        case Perform::DequeueWrite:
            flags_ |= kDequeueWriteScheduled;
            break;
        case Perform::Disconnect:
            disconnectScheduled_ = true;
            break;
    }
    if (!observer_) observer_ = loop_->addObserver([this] { runPerforms(); });
    loop_->wake();
}

void OFAsyncSocket::runPerforms() {
    const bool read = flags_ & kDequeueReadScheduled;
    const bool write = flags_ & kDequeueWriteScheduled;
    const bool disconnectNow = disconnectScheduled_;
    if (!read && !write && !disconnectNow) return;
    disconnectScheduled_ = false;
    const auto self = core::keepAlive(this);
    const uint64_t generation = generation_;
    if (read) maybeDequeueRead();
    if (write && generation == generation_) maybeDequeueWrite();
    if (disconnectNow && generation == generation_) disconnect();
    // The performs ran at the start of a pass, before its wait: wake that
    // wait, so what they changed (a delegate call, a disconnect) is seen by
    // the loop's caller now rather than after the next event or time-out.
    loop_->wake();
}

void OFAsyncSocket::serveNowForBenchmark() {
    if (currentRead_)
        doBytesAvailable();
    else
        maybeDequeueRead();
    maybeDequeueWrite();
}

// --- reading ---------------------------------------------------------------------

void OFAsyncSocket::maybeDequeueRead() {
    flags_ &= ~kDequeueReadScheduled;
    if (currentRead_ || !plain_) return;
    if (readQueue_.empty()) {
        if (peerClosed_ && partial_.empty()) return closeWithError(nullptr);
        if ((flags_ & kDisconnectAfterReads) &&
            (!(flags_ & kDisconnectAfterWrites) || (writeQueue_.empty() && !currentWrite_)))
            disconnect();
        else
            updateInterest();
        return;
    }
    currentRead_.emplace(readQueue_.take());
    ++readSerial_;
    if (currentRead_->kind == ReadPacket::Kind::Tls) return maybeStartTLS();
    if (currentRead_->timeout >= 0)
        readTimer_ = startTimer(currentRead_->timeout, &OFAsyncSocket::doReadTimeout);
    doBytesAvailable();
    if (currentRead_ || plain_) updateInterest();
}

long OFAsyncSocket::fill(size_t want, bool* endOfStream) {
    char* room = partial_.reserve(want);
    const long n =
        (tls_ && secure_ ? static_cast<SocketStream*>(tls_.get()) : plain_.get())->read(room, want);
    ++streamReads_;
    partial_.commit(n > 0 ? static_cast<size_t>(n) : 0);
    if (n == 0) *endOfStream = true;
    return n;
}

void OFAsyncSocket::doBytesAvailable() {
    SocketStream* io = tls_ && secure_ ? static_cast<SocketStream*>(tls_.get()) : plain_.get();
    if (!io || (flags_ & kStartingTLS)) return;
    if (!currentRead_) {
        // Nothing asked for: read ahead (pre-buffering) so the end of the
        // stream is seen, and keep the bytes for the next read.
        if (!(flags_ & kEnablePreBuffering)) return;
        bool end = false;
        long n = 0;
        while (partial_.size() < kMaxPrefetch && (n = fill(kReadChunk, &end)) > 0) {
        }
        if (n == SocketStream::kFailed) {
            const core::Error e = io->error();
            return closeWithError(&e);
        }
        if (end) {
            peerClosed_ = true;
            if (partial_.empty()) return closeWithError(nullptr);
        }
        return;
    }
    ReadPacket& read = *currentRead_;
    bool done = false, failed = false, maxedOut = false, end = false;
    size_t passTotal = 0;
    const size_t before = read.kind == ReadPacket::Kind::Term ? partial_.size() : read.buffer.size();
    for (;;) {
        if (read.kind == ReadPacket::Kind::Term) {
            // The read's bytes stay in the queue until its terminator is found.
            const size_t from = read.scanned >= read.term.size() ? read.scanned - read.term.size() + 1 : 0;
            const size_t end_ = partial_.findEndOf(read.term, from);
            const size_t limit = read.maxLength >= 0 ? static_cast<size_t>(read.maxLength) : SIZE_MAX;
            if (end_ != std::string_view::npos && end_ <= limit) {
                partial_.take(end_, read.buffer);
                done = true;
                break;
            }
            read.scanned = partial_.size();
            if (partial_.size() >= limit) {
                maxedOut = true;
                break;
            }
            size_t want;
            if (flags_ & kEnablePreBuffering) {
                want = kReadChunk;
                if (read.maxLength >= 1) want = std::min(want, limit - partial_.size());
            } else {
                want = readLengthForTerm(partial_.view(), read.term);
                if (read.maxLength >= 1) want = std::min(want, limit - partial_.size());
            }
            const long n = fill(want, &end);
            if (n <= 0) {
                failed = n == SocketStream::kFailed;
                break;
            }
            passTotal += static_cast<size_t>(n);
        } else {
            // Length and read-all reads take what is queued first, then the stream.
            const size_t need =
                read.kind == ReadPacket::Kind::Length ? read.length - read.buffer.size() : partial_.size();
            if (!partial_.empty()) {
                const size_t taken = std::min(need, partial_.size());
                partial_.take(taken, read.buffer);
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
            ++streamReads_;
            read.buffer.resize(at + (n > 0 ? static_cast<size_t>(n) : 0));
            if (n == 0) end = true;
            if (n <= 0) {
                failed = n == SocketStream::kFailed;
                break;
            }
            passTotal += static_cast<size_t>(n);
        }
    }
    if (read.kind == ReadPacket::Kind::All && !read.buffer.empty()) done = true;
    const uint64_t generation = generation_;
    if (done) {
        completeCurrentRead();
        if (generation != generation_) return;
        if (!failed) scheduleDequeueRead();
    } else {
        const size_t now = read.kind == ReadPacket::Kind::Term ? partial_.size() : read.buffer.size();
        if (now > before && delegate_) delegate_->onSocketDidReadPartialData(this, passTotal, read.tag);
        if (generation != generation_) return;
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
        peerClosed_ = true;
        if (!done) return closeWithError(nullptr);
    }
}

void OFAsyncSocket::completeCurrentRead() {
    if (!currentRead_)
        throw core::Exception(core::kInternalInconsistency,
                              "Trying to complete current read when there is no current read.");
    const uint64_t serial = readSerial_;
    // The bytes leave the packet first: the delegate may close the socket.
    const std::string data = std::move(currentRead_->buffer);
    const long tag = currentRead_->tag;
    if (delegate_) delegate_->onSocketDidReadData(this, data, tag);
    if (currentRead_ && readSerial_ == serial) endCurrentRead();
}

void OFAsyncSocket::endCurrentRead() {
    if (readTimer_) readTimer_->invalidate();
    readTimer_ = nullptr;
    currentRead_.reset();
}

void OFAsyncSocket::doReadTimeout() {
    if (!currentRead_) return;
    const auto self = core::keepAlive(this);
    ReadPacket& read = *currentRead_;
    const size_t done = read.kind == ReadPacket::Kind::Term ? partial_.size() : read.buffer.size();
    const double more =
        delegate_ ? delegate_->onSocketShouldTimeoutRead(this, read.tag, read.timeout, done) : 0;
    if (!currentRead_) return;
    if (more > 0) {
        currentRead_->timeout += more;
        readTimer_ = startTimer(more, &OFAsyncSocket::doReadTimeout);
        return;
    }
    endCurrentRead();
    const core::Error e = socketError(kAsyncSocketReadTimeoutError);
    closeWithError(&e);
}

float OFAsyncSocket::progressOfRead(long* tag, size_t* done, size_t* total) const {
    if (!currentRead_) return NAN;
    const ReadPacket& read = *currentRead_;
    const size_t d = read.kind == ReadPacket::Kind::Term ? partial_.size() : read.buffer.size();
    const size_t t = read.kind == ReadPacket::Kind::Length ? read.length : 0;
    if (tag) *tag = read.tag;
    if (done) *done = d;
    if (total) *total = t;
    return t == 0 ? 1.0f : static_cast<float>(d) / static_cast<float>(t);
}

// --- writing ---------------------------------------------------------------------

void OFAsyncSocket::maybeDequeueWrite() {
    flags_ &= ~kDequeueWriteScheduled;
    if (currentWrite_ || !plain_) return;
    if (writeQueue_.empty()) {
        if ((flags_ & kDisconnectAfterWrites) &&
            (!(flags_ & kDisconnectAfterReads) || (readQueue_.empty() && !currentRead_)))
            disconnect();
        return;
    }
    currentWrite_.emplace(writeQueue_.take());
    ++writeSerial_;
    if (currentWrite_->tlsMarker) return maybeStartTLS();
    if (currentWrite_->timeout >= 0)
        writeTimer_ = startTimer(currentWrite_->timeout, &OFAsyncSocket::doWriteTimeout);
    doSendBytes();
    if (plain_) updateInterest();
}

void OFAsyncSocket::doSendBytes() {
    SocketStream* io = tls_ && secure_ ? static_cast<SocketStream*>(tls_.get()) : plain_.get();
    if (!currentWrite_ || currentWrite_->tlsMarker || !io || (flags_ & kStartingTLS)) return;
    WritePacket& w = *currentWrite_;
    bool failed = false;
    while (w.done < w.data.size()) {
        const size_t slice = std::min(kWriteChunk, w.data.size() - w.done);
        const long n = io->write(w.data.data() + w.done, slice);
        if (n == SocketStream::kWouldBlock) break;
        if (n < 0) {
            failed = true;
            break;
        }
        writeSlices_.push_back(static_cast<size_t>(n));
        w.done += static_cast<size_t>(n);
    }
    if (w.done == w.data.size()) {
        const uint64_t generation = generation_;
        completeCurrentWrite();
        if (generation != generation_) return;
        scheduleDequeueWrite();
    }
    if (failed) {
        const core::Error e = io->error();
        closeWithError(&e);
    }
}

void OFAsyncSocket::completeCurrentWrite() {
    if (!currentWrite_)
        throw core::Exception(core::kInternalInconsistency,
                              "Trying to complete current write when there is no current write.");
    const uint64_t serial = writeSerial_;
    if (delegate_) delegate_->onSocketDidWriteData(this, currentWrite_->tag);
    if (currentWrite_ && writeSerial_ == serial) endCurrentWrite();
}

void OFAsyncSocket::endCurrentWrite() {
    if (writeTimer_) writeTimer_->invalidate();
    writeTimer_ = nullptr;
    currentWrite_.reset();
}

void OFAsyncSocket::doWriteTimeout() {
    if (!currentWrite_) return;
    const auto self = core::keepAlive(this);
    WritePacket& w = *currentWrite_;
    const double more = delegate_ ? delegate_->onSocketShouldTimeoutWrite(this, w.tag, w.timeout, w.done) : 0;
    if (!currentWrite_) return;
    if (more > 0) {
        currentWrite_->timeout += more;
        writeTimer_ = startTimer(more, &OFAsyncSocket::doWriteTimeout);
        return;
    }
    endCurrentWrite();
    const core::Error e = socketError(kAsyncSocketWriteTimeoutError);
    closeWithError(&e);
}

float OFAsyncSocket::progressOfWrite(long* tag, size_t* done, size_t* total) const {
    if (!currentWrite_) return NAN;
    if (tag) *tag = currentWrite_->tag;
    if (done) *done = currentWrite_->done;
    if (total) *total = currentWrite_->data.size();
    return currentWrite_->data.empty()
               ? 1.0f
               : static_cast<float>(currentWrite_->done) / static_cast<float>(currentWrite_->data.size());
}

// --- TLS -------------------------------------------------------------------------

void OFAsyncSocket::maybeStartTLS() {
    if (!currentRead_ || currentRead_->kind != ReadPacket::Kind::Tls || !currentWrite_ ||
        !currentWrite_->tlsMarker)
        return;  // the other direction has not reached the marker yet
    if (flags_ & kStartingTLS)
        throw core::Exception(core::kInternalInconsistency,
                              "Trying to start TLS after TLS has already been started");
    flags_ |= kStartingTLS;
    const std::string& name = currentRead_->tls.peerName.empty() ? host_ : currentRead_->tls.peerName;
    if (fd_ < 0 || secure_ || !partial_.empty()) {
        // No socket under the stream, TLS already on, or clear bytes arrived
        // where the handshake should be: no upgrade.
        const core::Error e{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed,
                            "the connection cannot be secured"};
        return tlsEnded(false, &e);
    }
    tls_ = std::make_unique<TlsStream>(fd_, name);
    continueTLS();
}

void OFAsyncSocket::continueTLS() {
    switch (tls_->handshake()) {
        case TlsStream::Step::Done:
            secure_ = true;
            return tlsEnded(true, nullptr);
        case TlsStream::Step::WantRead:
            return loop_->setSourceInterest(source_, core::RunLoop::kReadable);
        case TlsStream::Step::WantWrite:
            return loop_->setSourceInterest(source_, core::RunLoop::kWritable);
        case TlsStream::Step::Failed: {
            const core::Error e = tls_->error();
            return tlsEnded(false, &e);
        }
    }
}

void OFAsyncSocket::tlsEnded(bool ok, const core::Error* error) {
    const auto self = core::keepAlive(this);
    flags_ &= ~kStartingTLS;
    const uint64_t generation = generation_;
    if (delegate_) delegate_->onSocketDidSecure(this, ok);
    if (generation != generation_) return;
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
    if (tls_ && secure_) tls_->sendCloseNotify();  // an asked-for end, not a cut
    close();
}

void OFAsyncSocket::disconnectAfterReading() {
    flags_ |= kForbidReadsWrites | kDisconnectAfterReads;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::disconnectAfterWriting() {
    flags_ |= kForbidReadsWrites | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::disconnectAfterReadingAndWriting() {
    flags_ |= kForbidReadsWrites | kDisconnectAfterReads | kDisconnectAfterWrites;
    maybeScheduleDisconnect();
}

void OFAsyncSocket::maybeScheduleDisconnect() {
    const bool readsIdle = readQueue_.empty() && !currentRead_;
    const bool writesIdle = writeQueue_.empty() && !currentWrite_;
    if ((flags_ & kDisconnectAfterReads) && !readsIdle) return;
    if ((flags_ & kDisconnectAfterWrites) && !writesIdle) return;
    if (!loop_) return disconnect();
    performLater(Perform::Disconnect);
}

void OFAsyncSocket::closeWithError(const core::Error* error) {
    const auto self = core::keepAlive(this);
    flags_ |= kClosingWithError;
    if (flags_ & kDidPassConnectMethod) {
        // The current read's bytes go in front of the surplus for unreadData().
        if (currentRead_ && currentRead_->kind != ReadPacket::Kind::Term)
            partial_.prepend(currentRead_->buffer);
        emptyQueues();
        if (delegate_) delegate_->onSocketWillDisconnectWithError(this, error);
    }
    close();
}

std::string OFAsyncSocket::unreadData() {
    if (!(flags_ & kClosingWithError) || !plain_) return {};
    return std::string(partial_.view());
}

void OFAsyncSocket::emptyQueues() {
    endCurrentRead();
    endCurrentWrite();
    readQueue_.clear();
    writeQueue_.clear();
    flags_ &= ~(kDequeueReadScheduled | kDequeueWriteScheduled);
}

void OFAsyncSocket::close() {
    emptyQueues();
    partial_.clear();
    if (connectTimer_) connectTimer_->invalidate();
    connectTimer_ = nullptr;
    if (source_ && loop_) loop_->removeSource(source_);
    source_ = 0;
    tls_.reset();
    if (plain_)
        plain_.reset();  // closes the fd
    else if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    secure_ = false;
    peerClosed_ = false;
    disconnectScheduled_ = false;
    ++generation_;
    const bool announced = flags_ & kDidPassConnectMethod;
    flags_ &= kEnablePreBuffering;
    if (announced && delegate_) delegate_->onSocketDidDisconnect(this);
}

// --- queries ---------------------------------------------------------------------

core::Ref<core::Timer> OFAsyncSocket::startTimer(double seconds, void (OFAsyncSocket::*action)()) {
    return core::Timer::scheduledTimer(
        seconds,
        [this, action](core::Timer*) {
            const auto self = core::keepAlive(this);
            (this->*action)();
        },
        false);
}

bool OFAsyncSocket::isConnected() const {
    return plain_ && (flags_ & (kDidCompleteOpenForRead | kDidCompleteOpenForWrite)) ==
                         (kDidCompleteOpenForRead | kDidCompleteOpenForWrite);
}

uint16_t OFAsyncSocket::localPort() const {
    if (fd_ < 0) return 0;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
}

bool OFAsyncSocket::canSafelySetDelegate() const {
    return readQueue_.empty() && writeQueue_.empty() && !currentRead_ && !currentWrite_;
}

std::string OFAsyncSocket::description() const {
    std::string text = core::format("<AsyncSocket %p remote %s %u has queued %zu reads %zu writes, ",
                                    static_cast<const void*>(this), host_.empty() ? "nowhere" : host_.c_str(),
                                    static_cast<unsigned>(port_), readQueue_.size(), writeQueue_.size());
    text += currentRead_ ? "a current read, " : "no current read, ";
    text += currentWrite_ ? "a current write" : "no current write";
    if ((flags_ & (kDisconnectAfterReads | kDisconnectAfterWrites)) ==
        (kDisconnectAfterReads | kDisconnectAfterWrites))
        text += ", will disconnect after reads & writes";
    else if (flags_ & kDisconnectAfterReads)
        text += ", will disconnect after reads";
    else if (flags_ & kDisconnectAfterWrites)
        text += ", will disconnect after writes";
    if (!isConnected()) text += ", not connected";
    return text + ">";
}

}  // namespace presence
