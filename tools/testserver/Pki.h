#pragma once
// A throw-away certificate authority made at start-up (EC P-256, name
// constraints .zz.test, 127.0.0.0/8 and ::1; keys in memory only) and the
// server certificates it signs: the good one (every face name, 127.0.0.1 and
// ::1; valid from an hour ago for a week; serverAuth) and six bad profiles,
// each wrong for one reason only.
//
// Built once, then read-only: TLS contexts may be used from any thread.
// Construction throws std::runtime_error with OpenSSL's message on failure.
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

enum class CertProfile {
    Good,
    Expired,      // valid from 10 days ago until yesterday
    NotYetValid,  // valid from tomorrow for 9 days
    SelfSigned,   // its own issuer, right names
    UnknownCa,    // signed by a second authority that is never exported
    WrongHost,    // subjectAltName other.zz.test only
    CnOnly,       // no subjectAltName; the common name is the right host
};
const char* profileName(CertProfile profile);
inline constexpr CertProfile kAllProfiles[] = {
    CertProfile::Good,      CertProfile::Expired,   CertProfile::NotYetValid, CertProfile::SelfSigned,
    CertProfile::UnknownCa, CertProfile::WrongHost, CertProfile::CnOnly};

class Pki {
public:
    // `names`: the DNS names of the good certificate (the first is the common name).
    explicit Pki(std::vector<std::string> names);
    ~Pki();
    Pki(const Pki&) = delete;
    Pki& operator=(const Pki&) = delete;

    // The authority's certificate in PEM, for the client's trust anchors.
    const std::string& caPem() const { return caPem_; }
    X509* caCertificate() const { return ca_.cert; }
    // The certificate of a profile (owned by the Pki).
    X509* certificate(CertProfile profile) const;
    // A server TLS context for a profile (TLS 1.2 and up, ALPN http/1.1).
    SSL_CTX* context(CertProfile profile) const;
    // A server context that speaks only TLS 1.0 (security level 0), with the
    // good certificate: the client must refuse it.
    SSL_CTX* legacyContext() const { return legacy_; }

private:
    struct KeyPair {
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
    };
    KeyPair makeCa(const std::string& name);
    KeyPair makeLeaf(CertProfile profile, const KeyPair* issuer);
    SSL_CTX* makeContext(const KeyPair& pair, bool legacy);

    std::vector<std::string> names_;
    KeyPair ca_, otherCa_;
    std::string caPem_;
    std::map<CertProfile, KeyPair> leaves_;
    std::map<CertProfile, SSL_CTX*> contexts_;
    SSL_CTX* legacy_ = nullptr;
};

}  // namespace testserver
