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
    explicit FdStream(int fd) : fd_(fd) {}
    ~FdStream() override { ::close(fd_); }
    long read(char* buffer, size_t size) override {
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        return settle(n);
    }
    long write(const char* data, size_t size) override {
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        return settle(n);
    }
    core::Error error() const override { return error_; }

private:
    long settle(ssize_t n) {
        if (n >= 0) return static_cast<long>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return kWouldBlock;
        error_ = posixError(errno);
        return kFailed;
    }
    int fd_;
    core::Error error_;
};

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
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

int bioWrite(BIO* bio, const char* data, int size) {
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
    static BIO_METHOD* method = [] {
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
    BIO_set_init(bio, 1);
    return bio;
}

}  // namespace

std::unique_ptr<SocketStream> makeFdStream(int fd) {
    return std::make_unique<FdStream>(fd);
}

TlsStream::TlsStream(int fd, const std::string& peerName) : fd_(fd) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) return;
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(context_);
    net::TrustRegistry::addAnchorsTo(SSL_CTX_get_cert_store(context_));
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(context_);
    if (!ssl_) return;
    BIO* bio = noSignalSocketBio(fd_);
    if (!bio) {
        SSL_free(ssl_);
        ssl_ = nullptr;
        return;
    }
    SSL_set_bio(ssl_, bio, bio);  // the session owns it
    SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
             const_cast<char*>(peerName.c_str()));
    // Host names only: a common name without subjectAltName is not enough.
    SSL_set_hostflags(ssl_, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    if (!SSL_set1_host(ssl_, peerName.c_str())) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    SSL_set_connect_state(ssl_);
}

TlsStream::~TlsStream() {
    if (ssl_) SSL_free(ssl_);
    if (context_) SSL_CTX_free(context_);
}

void TlsStream::sendCloseNotify() {
    if (!ssl_ || (SSL_get_shutdown(ssl_) & SSL_SENT_SHUTDOWN)) return;
    ERR_clear_error();
    SSL_shutdown(ssl_);
    ERR_clear_error();
}

TlsStream::Step TlsStream::handshake() {
    if (!ssl_) {
        error_ = core::Error{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed,
                             "the TLS session could not be set up"};
        return Step::Failed;
    }
    ERR_clear_error();
    const int rc = SSL_do_handshake(ssl_);
    if (rc == 1) return Step::Done;
    const int why = SSL_get_error(ssl_, rc);
    if (why == SSL_ERROR_WANT_READ) return Step::WantRead;
    if (why == SSL_ERROR_WANT_WRITE) return Step::WantWrite;
    const long verify = SSL_get_verify_result(ssl_);
    if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID) {
        error_ = core::Error{net::kUrlErrorDomain, net::kUrlErrorServerCertificateHasBadDate,
                             X509_verify_cert_error_string(verify)};
    } else if (verify != X509_V_OK) {
        error_ = core::Error{net::kUrlErrorDomain, net::kUrlErrorServerCertificateUntrusted,
                             X509_verify_cert_error_string(verify)};
    } else {
        error_ = core::Error{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed, openSslReason()};
    }
    return Step::Failed;
}

long TlsStream::result(int n) {
    wantsWrite_ = false;
    if (n > 0) return n;
    const int why = SSL_get_error(ssl_, n);
    if (why == SSL_ERROR_WANT_READ) return kWouldBlock;
    if (why == SSL_ERROR_WANT_WRITE) {
        wantsWrite_ = true;
        return kWouldBlock;
    }
    if (why == SSL_ERROR_ZERO_RETURN) return 0;
    if (why == SSL_ERROR_SYSCALL && errno == 0) {
        // The peer closed without close_notify: a cut, not a clean end.
        error_ = core::Error{net::kUrlErrorDomain, net::kUrlErrorNetworkConnectionLost,
                             "the connection ended without a TLS close"};
        return kFailed;
    }
    error_ = why == SSL_ERROR_SYSCALL
                 ? posixError(errno)
                 : core::Error{net::kUrlErrorDomain, net::kUrlErrorSecureConnectionFailed, openSslReason()};
    return kFailed;
}

long TlsStream::read(char* buffer, size_t size) {
    ERR_clear_error();
    errno = 0;
    return result(SSL_read(ssl_, buffer, static_cast<int>(size > INT32_MAX ? INT32_MAX : size)));
}

long TlsStream::write(const char* data, size_t size) {
    ERR_clear_error();
    errno = 0;
    return result(SSL_write(ssl_, data, static_cast<int>(size > INT32_MAX ? INT32_MAX : size)));
}

size_t TlsStream::pending() const {
    return ssl_ ? static_cast<size_t>(SSL_pending(ssl_)) : 0;
}

}  // namespace presence
