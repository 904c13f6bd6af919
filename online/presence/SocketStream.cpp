/*
 * Moves bytes over a connected socket, plainly or under TLS, and turns the outcome of each read or
 * write into a byte count, kWouldBlock or kFailed with a stored error. The plain stream closes its
 * descriptor, while the TLS one only borrows it. The TLS constructor prepares a client session
 * without sending anything; the caller then repeats handshake() as the socket becomes ready, and
 * reads and writes after Done. OpenSSL reaches the socket through the BIO built here, whose retry
 * flags let SSL_get_error tell a wait from a failure.
 */
#include "online/presence/SocketStream.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/net/TrustRegistry.h"
#include "platform/net/UrlConnection.h"

namespace presence {

namespace {

core::Error posixError(int code) {
    return core::Error{"NSPOSIXErrorDomain", code, std::strerror(code)};
}

class FdStream : public SocketStream {
public:
    explicit FdStream(int fd) : m_fd(fd) {}
    ~FdStream() override { ::close(m_fd); }
    long read(char* buffer, size_t size) override {
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        return settle(n);
    }
    long write(const char* data, size_t size) override {
        const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
        return settle(n);
    }
    core::Error error() const override { return m_error; }

private:
    // Must run straight after recv or send, while errno still belongs to that call. Zero passes
    // through unchanged, so a peer's close reaches the caller as 0.
    long settle(ssize_t n) {
        if (n >= 0) return static_cast<long>(n);
        // An interrupted call is reported as a wait instead of being repeated here.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return kWouldBlock;
        m_error = posixError(errno);
        return kFailed;
    }
    int m_fd;
    core::Error m_error;
};

// Takes the oldest queued error, then empties the queue so that nothing left over colours a later
// SSL_get_error.
std::string openSslReason() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return "the TLS connection failed";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The TLS session's transport: the socket, written with MSG_NOSIGNAL.
// OpenSSL's own socket BIO writes with write(2), which raises SIGPIPE (and
// ends the process) when the peer has gone; here such a write fails with
// EPIPE like any other error.
int fdOf(BIO* bio) {
    // The descriptor's number is itself stored in the BIO's data pointer; nothing is allocated or
    // pointed to.
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

int bioWrite(BIO* bio, const char* data, int size) {
    // A retry flag left from an earlier call would make a real failure look like a wait.
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(fdOf(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n < 0 && wouldBlock()) BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int bioRead(BIO* bio, char* data, int size) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(fdOf(bio), data, static_cast<size_t>(size), 0);
    if (n < 0 && wouldBlock()) BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long bioCtrl(BIO* bio, int command, long, void* out) {
    switch (command) {
        case BIO_CTRL_FLUSH:
            // Nothing is buffered here, but success must still be reported: OpenSSL flushes during
            // the handshake and does not go on after a result of 0.
            return 1;
        case BIO_C_GET_FD:
            if (out) *static_cast<int*>(out) = fdOf(bio);
            return fdOf(bio);
        default:
            return 0;
    }
}

// Made once, kept for the process.
const BIO_METHOD* noSignalSocketMethod() {
    // The static's initialiser runs once, even with concurrent callers. A null result is kept too,
    // so a failure is not retried later.
    static BIO_METHOD* const method = [] {
        const int index = BIO_get_new_index();
        BIO_METHOD* m =
            index == -1 ? nullptr : BIO_meth_new(index | BIO_TYPE_SOURCE_SINK, "socket without SIGPIPE");
        if (!m) return m;
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioCtrl);
        return m;
    }();
    return method;
}

// A BIO over `fd` (not owned); null when OpenSSL cannot make one.
BIO* noSignalSocketBio(int fd) {
    const BIO_METHOD* method = noSignalSocketMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (!bio) return nullptr;
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    // OpenSSL refuses to read or write through a BIO not marked initialised. The method has no
    // destroy callback, so freeing the BIO leaves the descriptor open.
    BIO_set_init(bio, 1);
    return bio;
}

}  // namespace

std::unique_ptr<SocketStream> makeFdStream(int fd) {
    return std::make_unique<FdStream>(fd);
}

// Each early return leaves m_ssl null, which handshake() later reports as Failed and pending() as
// 0.
TlsStream::TlsStream(int fd, const std::string& peerName) : m_fd(fd) {
    m_context = SSL_CTX_new(TLS_client_method());
    if (!m_context) return;
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(m_context);
    net::TrustRegistry::addAnchorsTo(SSL_CTX_get_cert_store(m_context));
    // With SSL_VERIFY_PEER a bad chain aborts the handshake; the null callback means no code here
    // overrides the verdict.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    m_ssl = SSL_new(m_context);
    if (!m_ssl) return;
    BIO* bio = noSignalSocketBio(m_fd);
    if (!bio) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return;
    }
    SSL_set_bio(m_ssl, bio, bio);  // the session owns it
    // SNI only tells the server which certificate to present; comparing the name with that
    // certificate is set up separately.
    SSL_ctrl(m_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
             const_cast<char*>(peerName.c_str()));
    // Host names only: a common name without subjectAltName is not enough.
    SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (!SSL_set1_host(m_ssl, peerName.c_str())) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    SSL_set_connect_state(m_ssl);
}

TlsStream::~TlsStream() {
    if (m_ssl) SSL_free(m_ssl);
    if (m_context) SSL_CTX_free(m_context);
}

void TlsStream::sendCloseNotify() {
    // Once the alert is marked as sent, further calls do nothing.
    if (!m_ssl || (SSL_get_shutdown(m_ssl) & SSL_SENT_SHUTDOWN)) return;
    ERR_clear_error();
    SSL_shutdown(m_ssl);
    ERR_clear_error();
}

TlsStream::Step TlsStream::handshake() {
    if (!m_ssl) {
        m_error = core::Error{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed,
                              "the TLS session could not be set up"};
        return Step::Failed;
    }
    // SSL_get_error also looks at the thread's error queue, so a stale entry could turn a plain
    // wait into a failure.
    ERR_clear_error();
    const int rc = SSL_do_handshake(m_ssl);
    if (rc == 1) return Step::Done;
    const int why = SSL_get_error(m_ssl, rc);
    if (why == SSL_ERROR_WANT_READ) return Step::WantRead;
    if (why == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
    // The certificate verdict is looked at before the general reason, so an expired certificate
    // gives a bad-date error and a wrong host name an untrusted one, not just a failed connection.
    const long verify = SSL_get_verify_result(m_ssl);
    if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID) {
        m_error = core::Error{net::kUrlErrorDomain, net::kUrlErrorServerCertificateHasBadDate,
                              X509_verify_cert_error_string(verify)};
    } else if (verify != X509_V_OK) {
        m_error = core::Error{net::kUrlErrorDomain, net::kUrlErrorServerCertificateUntrusted,
                              X509_verify_cert_error_string(verify)};
    } else {
        m_error = core::Error{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed, openSslReason()};
    }
    return Step::Failed;
}

// Interprets the return value of SSL_read or SSL_write, and must run before anything else touches
// errno or the error queue. m_wantsWrite is reset first, so it describes only the latest call.
long TlsStream::result(int n) {
    m_wantsWrite = false;
    if (n > 0) return n;
    const int why = SSL_get_error(m_ssl, n);
    if (why == SSL_ERROR_WANT_READ) return kWouldBlock;
    if (why == SSL_ERROR_WANT_WRITE) {
        m_wantsWrite = true;
        return kWouldBlock;
    }
    // The peer sent close_notify, so this is the clean end that read() reports as 0.
    if (why == SSL_ERROR_ZERO_RETURN) return 0;
    if (why == SSL_ERROR_SYSCALL && errno == 0) {
        // The peer closed without close_notify: a cut, not a clean end.
        m_error = core::Error{net::kUrlErrorDomain, net::kUrlErrorNetworkConnectionLost,
                              "the connection ended without a TLS close"};
        return kFailed;
    }
    m_error = why == SSL_ERROR_SYSCALL
                  ? posixError(errno)
                  : core::Error{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed, openSslReason()};
    return kFailed;
}

long TlsStream::read(char* buffer, size_t size) {
    ERR_clear_error();
    // result() takes errno 0 to mean that no system call failed, so a value left by earlier code
    // would disguise a cut connection as some other error.
    errno = 0;
    return result(SSL_read(m_ssl, buffer, static_cast<int>(size > INT32_MAX ? INT32_MAX : size)));
}

// After kWouldBlock, repeat the call with the same buffer and length: OpenSSL may hold a partly
// sent record and, in the mode used here, rejects a retry from another address. The clamp keeps a
// huge size from turning negative as an int.
long TlsStream::write(const char* data, size_t size) {
    ERR_clear_error();
    errno = 0;
    return result(SSL_write(m_ssl, data, static_cast<int>(size > INT32_MAX ? INT32_MAX : size)));
}

// These bytes have already left the socket, so no readiness event will announce them; a reader has
// to drain them before waiting.
size_t TlsStream::pending() const {
    return m_ssl ? static_cast<size_t>(SSL_pending(m_ssl)) : 0;
}

}  // namespace presence
