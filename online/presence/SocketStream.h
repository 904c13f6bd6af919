#pragma once
// The byte stream under an OFAsyncSocket: a connected non-blocking TCP
// socket, the same socket under TLS, or (tests and benchmarks) bytes in
// memory. The socket reads and writes only through this interface, so its
// framing is the same whatever carries the bytes.
//
// Not thread-safe: used from the socket's run loop only.
#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/Error.h"

namespace presence {

class SocketStream {
public:
    // Results of read() and write() other than a byte count.
    static constexpr long kWouldBlock = -2;  // try again on the next readiness event
    static constexpr long kFailed = -1;      // error() says why
    virtual ~SocketStream() = default;
    // Bytes read (0: the peer closed cleanly), kWouldBlock or kFailed.
    virtual long read(char* buffer, size_t size) = 0;
    // Bytes written (at least 1), kWouldBlock or kFailed.
    virtual long write(const char* data, size_t size) = 0;
    // Bytes already decrypted or buffered, readable without waiting.
    virtual size_t pending() const { return 0; }
    // The last failure, in the socket's error domains.
    virtual core::Error error() const = 0;
};

// A non-blocking TCP socket; the stream closes the fd when destroyed.
std::unique_ptr<SocketStream> makeFdStream(int fd);

// TLS over `fd` (not owned): the client side of a handshake that checks the
// chain against the system's anchors and TrustRegistry's, and the host name
// `peerName` (sent as SNI). Checks cannot be turned off.
class TlsStream : public SocketStream {
public:
    enum class Step { Done, WantRead, WantWrite, Failed };
    TlsStream(int fd, const std::string& peerName);
    ~TlsStream() override;
    // Drives the handshake; Failed leaves the reason in error().
    Step handshake();
    long read(char* buffer, size_t size) override;
    long write(const char* data, size_t size) override;
    size_t pending() const override;
    core::Error error() const override { return m_error; }
    // Sends the TLS close alert (close_notify) once, without waiting for the
    // peer's: an asked-for end is then told from a cut. Best effort.
    void sendCloseNotify();
    // True while the last read or write waits for the other readiness
    // (a TLS read may need the socket writable and the reverse).
    bool wantsWrite() const { return m_wantsWrite; }

private:
    long result(int n);
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    int m_fd;
    bool m_wantsWrite = false;
    core::Error m_error;
};

}  // namespace presence
