/*
 * Runs the server's loopback sockets: a listener accepts connections, gives each its own thread
 * and Stream, and passes it to a handler along with a number and a scripted fault to act out. A
 * Stream reads and writes through TLS once acceptTls() has succeeded, and straight on the socket
 * otherwise. Shutdown works across threads: shutting a socket down wakes the thread blocked on it,
 * and the descriptor is closed separately, so stop() can join every thread. The rest makes ports
 * for failure tests, one that refuses connections and one that leaves them unanswered.
 */
#include "tools/testserver/Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testserver {

namespace {

constexpr int kMaxConnections = 64;

std::string openSslError() {
    // Takes the oldest queued error and drops the rest, since the queue is per thread and
    // leftovers would colour the next TLS call. An empty queue yields "no detail".
    unsigned long e = ERR_get_error();
    char buffer[256] = "no detail";
    if (e) ERR_error_string_n(e, buffer, sizeof buffer);
    ERR_clear_error();
    return buffer;
}

// A TCP socket bound to 127.0.0.1:0 (listening with `backlog` when >= 0).
int boundSocket(int backlog, int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("testserver: socket: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel choose, so getsockname() must follow bind() to learn the number. A
    // negative backlog skips listen().
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (backlog >= 0 && ::listen(fd, backlog) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Saved before close(), which may overwrite errno.
        std::string why = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("testserver: cannot bind 127.0.0.1: " + why);
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

const char* connectionFaultName(ConnectionFault fault) {
    switch (fault) {
        case ConnectionFault::None:
            return "none";
        case ConnectionFault::Close:
            return "close after accept";
        case ConnectionFault::Reset:
            return "reset after accept";
        case ConnectionFault::Silence:
            return "silence";
        case ConnectionFault::Plaintext:
            return "plaintext before TLS";
        case ConnectionFault::StallAfterClientHello:
            return "stall after ClientHello";
        case ConnectionFault::AlertThenClose:
            return "alert then close";
        case ConnectionFault::LegacyTls:
            return "TLS 1.0 only";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

// --- Stream ------------------------------------------------------------------

Stream::~Stream() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
}

bool Stream::acceptTls(SSL_CTX* context, std::string* error) {
    ssl_ = SSL_new(context);
    if (!ssl_) {
        *error = openSslError();
        return false;
    }
    SSL_set_fd(ssl_, fd_);
    if (SSL_accept(ssl_) != 1) {
        *error = openSslError();
        // Clearing the pointer keeps the destructor from freeing it again and puts read() and
        // write() back on the plain socket.
        SSL_free(ssl_);
        ssl_ = nullptr;
        return false;
    }
    if (const char* name = SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name)) sni_ = name;
    return true;
}

// Returns 0 for an orderly end and for an error alike; over TLS, closeNotifyReceived_ tells a
// proper close_notify from a cut connection.
size_t Stream::read(char* buffer, size_t size) {
    if (ssl_) {
        size_t got = 0;
        const int rc = SSL_read_ex(ssl_, buffer, size, &got);
        if (rc == 1) return got;
        if (SSL_get_error(ssl_, rc) == SSL_ERROR_ZERO_RETURN) closeNotifyReceived_ = true;
        ERR_clear_error();
        return 0;
    }
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return 0;
    }
}

// Loops over partial sends until all of the data is handed over; false means some of it may
// already have gone out.
bool Stream::write(std::string_view data) {
    while (!data.empty()) {
        if (ssl_) {
            size_t sent = 0;
            if (SSL_write_ex(ssl_, data.data(), data.size(), &sent) != 1) {
                ERR_clear_error();
                return false;
            }
            data.remove_prefix(sent);
        } else {
            ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
    }
    return true;
}

// Only the first call acts. A plain close sends an optional close_notify, then half-closes, so the
// peer sees the end of data while its own bytes can still be read.
void Stream::close(bool reset, bool closeNotify) {
    if (closed_.exchange(true)) return;
    if (reset) {
        // Linger on with zero seconds makes close() send RST instead of FIN.
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (ssl_ && closeNotify) {
        SSL_shutdown(ssl_);
        ERR_clear_error();
    }
    // Shared with shutdownBoth(), which must not hit a descriptor number already closed and
    // reused.
    std::lock_guard<std::mutex> g(fdMutex_);
    if (!reset) {
        ::shutdown(fd_, SHUT_WR);
        return;  // the destructor closes the descriptor
    }
    ::close(fd_);  // a reset happens only at close
    fd_ = -1;
}

// Discards raw socket bytes, undecrypted under TLS, until the peer ends or an error occurs.
// Closing with unread input could send a reset that destroys a reply still in flight.
void Stream::drain() {
    if (closed_) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

void Stream::shutdownBoth() {
    std::lock_guard<std::mutex> g(fdMutex_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// --- Listener ----------------------------------------------------------------

Listener::Listener(std::string name, Handler handler) : name_(std::move(name)), handler_(std::move(handler)) {
    fd_ = boundSocket(SOMAXCONN, &port_);
}

void Listener::start() {
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

Listener::~Listener() {
    stop();
}

// Queues one entry per connection: with an empty queue, a count of 2 affects the next two accepted
// connections and the third gets None.
void Listener::faultNextConnections(int count, ConnectionFault fault) {
    std::lock_guard<std::mutex> g(mutex_);
    for (int i = 0; i < count; ++i) faults_.push_back(fault);
}

void Listener::dropConnections() {
    std::lock_guard<std::mutex> g(mutex_);
    for (Connection& c : connections_)
        if (!c.done) c.stream->shutdownBoth();
}

void Listener::acceptLoop() {
    // Writes to a peer that left must fail with EPIPE, not kill the
    // process: SIGPIPE stays blocked on this thread and the connection
    // threads it starts (they inherit the mask).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // Tested before the accept result, because stop() wakes accept4() by shutting the socket
        // down.
        if (stopping_) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> g(mutex_);
        // Finished entries go first so that they don't count towards the limit. A connection
        // turned away there uses up neither a fault nor a number.
        reapFinished();
        if (connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        ConnectionFault fault = ConnectionFault::None;
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
        const int number = ++accepted_;
        // The thread keeps a reference to this entry, which holds because list nodes stay put when
        // others are erased or spliced.
        Connection& c = connections_.emplace_back();
        c.stream = std::make_unique<Stream>(fd);
        c.thread = std::thread([this, &c, number, fault] {
            handler_(*c.stream, number, fault);
            c.stream->close(false);
            c.done = true;
        });
    }
}

void Listener::reapFinished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->done) {
            // Joining under the mutex is brief: done is the last thing the thread sets, after its
            // handler has returned.
            it->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void Listener::stop() {
    if (stopping_.exchange(true)) return;
    ::shutdown(fd_, SHUT_RDWR);  // wakes accept()
    // Once the accept thread is gone, no new connection can appear behind the sweep below.
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(fd_);
    std::list<Connection> all;
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (Connection& c : connections_) c.stream->shutdownBoth();
        // Moved out so the joins run without the mutex; a handler still finishing may need it, for
        // instance through dropConnections().
        all.splice(all.end(), connections_);
    }
    for (Connection& c : all) c.thread.join();
}

// --- refused ports and black holes --------------------------------------------

int refusedPort() {
    int port = 0;
    // Bound but never listening, then released: connecting to this port is refused as long as no
    // other socket takes it.
    int fd = boundSocket(-1, &port);
    ::close(fd);
    return port;
}

BlackHole::BlackHole() {
    fd_ = boundSocket(0, &port_);
    // Fill the backlog with connections nobody accepts; the kernel then
    // drops further SYNs. Linux keeps one more than the backlog.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, since a connect whose SYN is dropped would otherwise hang here. With
        // backlog 0, one of the four fits the queue and the others stay pending.
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers_.push_back(c);
    }
    // Give the handshakes a moment to land in the queue.
    for (int c : fillers_) {
        // Waits at most 50 ms per socket, so about 200 ms in all.
        pollfd p{c, POLLOUT, 0};
        ::poll(&p, 1, 50);
    }
}

BlackHole::~BlackHole() {
    for (int c : fillers_) ::close(c);
    ::close(fd_);
}

}  // namespace testserver
