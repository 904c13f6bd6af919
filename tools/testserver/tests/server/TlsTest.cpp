// Certificates and TLS: each bad profile fails OpenSSL's own checks for its
// one reason only, and the client's URL loading fails closed on each with
// its distinct error; handshake faults end in a clear failure; a profile
// switch takes effect for new connections.
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "tools/testserver/TestServer.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

using selftest::loadUrl;
using selftest::Wiring;

// X509_verify_cert's result with only the authority trusted, and the host check.
struct Checked {
    int verifyError;
    bool hostOk;
};

Checked check(const Pki& pki, CertProfile p) {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, pki.caCertificate());
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, pki.certificate(p), nullptr);
    X509_verify_cert(ctx);
    Checked c{X509_STORE_CTX_get_error(ctx), false};
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    c.hostOk = X509_check_host(pki.certificate(p), "api.zz.test", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT,
                               nullptr) == 1;
    return c;
}

TEST(TestServerPki, EachProfileFailsForItsOwnReasonOnly) {
    Pki pki({"api.zz.test", "blob.zz.test"});
    struct Case {
        CertProfile profile;
        int verifyError;
        bool hostOk;
    } cases[] = {
        {CertProfile::Good, X509_V_OK, true},
        {CertProfile::Expired, X509_V_ERR_CERT_HAS_EXPIRED, true},
        {CertProfile::NotYetValid, X509_V_ERR_CERT_NOT_YET_VALID, true},
        {CertProfile::SelfSigned, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, true},
        {CertProfile::UnknownCa, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, true},
        {CertProfile::WrongHost, X509_V_OK, false},
        {CertProfile::CnOnly, X509_V_OK, false},
    };
    for (const Case& c : cases) {
        Checked got = check(pki, c.profile);
        EXPECT_EQ(got.verifyError, c.verifyError)
            << profileName(c.profile) << ": " << X509_verify_cert_error_string(got.verifyError);
        EXPECT_EQ(got.hostOk, c.hostOk) << profileName(c.profile);
    }
    // The common-name-only certificate names the right host in its subject:
    // only the subjectAltName rule refuses it.
    EXPECT_EQ(X509_check_host(pki.certificate(CertProfile::CnOnly), "api.zz.test", 0, 0, nullptr), 1);
    // The authority is limited to the test names and loopback.
    EXPECT_NE(pki.caPem().find("BEGIN CERTIFICATE"), std::string::npos);
    EXPECT_EQ(X509_check_ip_asc(pki.certificate(CertProfile::Good), "127.0.0.1", 0), 1);
}

TEST(TestServerTls, TheClientRefusesEachBadProfileWithItsError) {
    TestServer srv;
    Wiring wiring(srv);
    srv.on(get("ping")).reply(Reply::text("pong"));
    struct Case {
        CertProfile profile;
        int error;  // 0: accepted
    } cases[] = {
        {CertProfile::Good, 0},
        {CertProfile::Expired, net::kUrlErrorServerCertificateHasBadDate},
        {CertProfile::NotYetValid, net::kUrlErrorServerCertificateHasBadDate},
        {CertProfile::SelfSigned, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::UnknownCa, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::WrongHost, net::kUrlErrorServerCertificateUntrusted},
        {CertProfile::CnOnly, net::kUrlErrorServerCertificateUntrusted},
    };
    for (const Case& c : cases) {
        srv.api().setCertProfile(c.profile);
        srv.api().dropConnections();  // a kept-alive connection would hide the switch
        selftest::Outcome o = loadUrl(srv.url("api", "ping"));
        ASSERT_TRUE(o.finished) << profileName(c.profile);
        if (c.error == 0) {
            EXPECT_EQ(o.status, 200) << profileName(c.profile);
            EXPECT_EQ(o.body, "pong");
        } else {
            EXPECT_TRUE(o.failed) << profileName(c.profile);
            EXPECT_EQ(o.error, c.error) << profileName(c.profile);
        }
    }
    // Refused connections never reached HTTP: only the good one was logged.
    EXPECT_EQ(srv.log().count(get("ping")), 1u);
    // First refused, then accepted, on the same server.
    srv.api().setCertProfile(CertProfile::Good);
    EXPECT_EQ(loadUrl(srv.url("api", "ping")).status, 200);
}

TEST(TestServerTls, AnAuthorityNotTrustedIsRefusedAndAnUnmappedAddressFailsTheNameCheck) {
    TestServer srv;
    srv.on(get("ping")).reply(Reply::text("pong"));
    core::RunLoop::initMain();
    // No anchor: the good certificate is refused too.
    net::UrlConnection::mapHost("api.zz.test", srv.port(), "127.0.0.1");
    EXPECT_EQ(loadUrl(srv.url("api", "ping")).error, net::kUrlErrorServerCertificateUntrusted);
    net::UrlConnection::resetTestHooks();
    Wiring wiring(srv);
    // By address the certificate is valid (it names 127.0.0.1), by an
    // unlisted name it is not.
    EXPECT_EQ(loadUrl("https://127.0.0.1:" + std::to_string(srv.port()) + "/ping").status, 200);
    net::UrlConnection::mapHost("elsewhere.zz.test", srv.port(), "127.0.0.1");
    EXPECT_EQ(loadUrl("https://elsewhere.zz.test:" + std::to_string(srv.port()) + "/ping").error,
              net::kUrlErrorServerCertificateUntrusted);
}

TEST(TestServerTls, HandshakeFaultsFailClearlyAndNeverHang) {
    TestServer srv;
    Wiring wiring(srv);
    srv.on(get("ping")).reply(Reply::text("pong"));
    struct Case {
        ConnectionFault fault;
        std::vector<int> errors;  // any of these
        double timeout;           // short only where the fault is a silence
    } cases[] = {
        {ConnectionFault::LegacyTls, {net::kUrlErrorSecureConnectionFailed}, 5},
        {ConnectionFault::AlertThenClose, {net::kUrlErrorSecureConnectionFailed}, 5},
        {ConnectionFault::Plaintext, {net::kUrlErrorSecureConnectionFailed}, 5},
        {ConnectionFault::Close,
         {net::kUrlErrorSecureConnectionFailed, net::kUrlErrorNetworkConnectionLost},
         5},
        // A reset right after accept can reach the client while its connect
        // is still completing: then it is a refused connection.
        {ConnectionFault::Reset,
         {net::kUrlErrorSecureConnectionFailed, net::kUrlErrorNetworkConnectionLost,
          net::kUrlErrorCannotConnectToHost},
         5},
        {ConnectionFault::StallAfterClientHello, {net::kUrlErrorTimedOut}, 0.5},
        {ConnectionFault::Silence, {net::kUrlErrorTimedOut}, 0.5},
    };
    for (const Case& c : cases) {
        srv.api().dropConnections();
        srv.api().nextConnections(1).fault(c.fault);
        selftest::Outcome o = loadUrl(srv.url("api", "ping"), c.timeout);
        ASSERT_TRUE(o.finished) << connectionFaultName(c.fault);
        EXPECT_TRUE(o.failed) << connectionFaultName(c.fault) << " answered " << o.status;
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), o.error), c.errors.end())
            << connectionFaultName(c.fault) << " gave " << o.error;
    }
    // The next connection is healthy again.
    EXPECT_EQ(loadUrl(srv.url("api", "ping")).status, 200);
}

}  // namespace
}  // namespace testserver
