#pragma once
// TCP and TLS for the test server: a listener on 127.0.0.1 with a port the
// system chooses, one thread accepting and one thread per connection (at most
// 64 at once), and a stream over a socket with or without TLS.
//
// Threads: the listener's accept thread starts each connection's thread;
// stop() (also the destructor's) closes the listener, shuts every connection
// down (SHUT_RDWR, which wakes blocked reads) and joins all threads. The
// connection handler must return once its stream's reads fail.
#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/testserver/Faults.h"

namespace testserver {

// One accepted connection: the socket, and TLS once accepted.
class Stream {
public:
    explicit Stream(int fd) : fd_(fd) {}
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int fd() const { return fd_; }
    bool tls() const { return ssl_ != nullptr; }
    // Runs the server side of a TLS handshake; false (with OpenSSL's reason
    // in `error`) when it fails.
    bool acceptTls(SSL_CTX* context, std::string* error);
    const std::string& sni() const { return sni_; }

    // Bytes read into `buffer`; 0 at the end of the stream or on an error.
    size_t read(char* buffer, size_t size);
    // The TLS peer ended with its close alert (close_notify): a read
    // answered 0 for an asked-for end, not a cut.
    bool closeNotifyReceived() const { return closeNotifyReceived_; }
    // Bytes TLS has decrypted and not yet handed out (readable without the socket).
    size_t pending() const { return ssl_ ? static_cast<size_t>(SSL_pending(ssl_)) : 0; }
    // Writes all of `data`; false when the peer is gone.
    bool write(std::string_view data);
    // Ends the connection: RST (`reset`), or FIN after an optional
    // close_notify.
    void close(bool reset, bool closeNotify = true);
    // Reads and drops bytes until the peer closes or the connection is shut down.
    void drain();
    // Shuts the socket down from another thread (wakes blocked reads).
    void shutdownBoth();

private:
    int fd_;
    SSL* ssl_ = nullptr;
    std::string sni_;
    bool closeNotifyReceived_ = false;
    std::atomic<bool> closed_{false};
    std::mutex fdMutex_;  // close() against shutdownBoth() from the stopping thread
};

class Listener {
public:
    using Handler = std::function<void(Stream&, int connectionNumber, ConnectionFault fault)>;

    // Binds 127.0.0.1:0 (connections wait in the backlog until start());
    // throws std::runtime_error when it cannot bind.
    explicit Listener(std::string name, Handler handler);
    // Starts accepting, on a thread of its own. Once.
    void start();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    const std::string& name() const { return name_; }
    int port() const { return port_; }
    // The next `count` connections get `fault` (queued after earlier ones).
    void faultNextConnections(int count, ConnectionFault fault);
    // Shuts down every open connection (the client must reconnect).
    void dropConnections();
    // Closes the listener and every connection (SHUT_RDWR wakes their reads);
    // joins all threads.
    void stop();
    int connectionsAccepted() const { return accepted_.load(); }

private:
    struct Connection {
        std::unique_ptr<Stream> stream;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void acceptLoop();
    void reapFinished();  // under mutex_

    std::string name_;
    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::thread acceptThread_;
    std::mutex mutex_;
    std::list<Connection> connections_;
    std::deque<ConnectionFault> faults_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
};

// A port on 127.0.0.1 that was bound and closed again: connecting is refused.
int refusedPort();

// A listening socket on 127.0.0.1 whose backlog is full: further SYNs are
// dropped, so a connect neither succeeds nor is refused. Closes on destruction.
class BlackHole {
public:
    BlackHole();
    ~BlackHole();
    BlackHole(const BlackHole&) = delete;
    BlackHole& operator=(const BlackHole&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace testserver
