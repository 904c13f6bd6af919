/*
 * Makes, in memory, the certificates and TLS server contexts for testing how a client judges a
 * server. The constructor first creates two authorities, then one leaf per profile, each differing
 * from the good one in a single respect, and a context around each leaf. A further context offers
 * the good leaf over TLS 1.0 only. The Pki object owns all the OpenSSL objects it stores until its
 * destructor; OpenSSL errors that are checked end in an exception through fail().
 */
#include "tools/testserver/Pki.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace testserver {

namespace {

// Reports the oldest error in OpenSSL's queue for this thread, then empties the queue so that
// leftovers are not taken for the failure of a later call.
[[noreturn]] void fail(const std::string& what) {
    unsigned long e = ERR_get_error();
    char buffer[256] = "";
    if (e) ERR_error_string_n(e, buffer, sizeof buffer);
    ERR_clear_error();
    throw std::runtime_error("testserver PKI: " + what + (e ? std::string(": ") + buffer : ""));
}

constexpr long kHour = 3600;
constexpr long kDay = 24 * kHour;

// `issuer` is the certificate itself when self-signed; extensions such as the authority key
// identifier read their value from it. X509_add_ext stores a copy, so the extension made here is
// freed.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) fail("extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

EVP_PKEY* newKey() {
    // EVP_EC_gen is a macro that casts away the curve name's const.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", static_cast<const char*>("P-256"));
    if (!key) fail("key generation");
    return key;
}

// The times are seconds from now and may be negative. The result has no issuer, extensions or
// signature yet: the caller adds them, signing last. The certificate takes its own reference to
// the key, which the caller still owns.
X509* newCertificate(EVP_PKEY* key, const std::string& commonName, long notBefore, long notAfter) {
    static long serial = 1;
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert), notAfter);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("testserver"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

int selectHttp11(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
                 unsigned int inlen, void*) {
    // ALPN's wire form: a length byte, then the name. Static because the selected pointer may lead
    // into it after the callback returns.
    static const unsigned char kHttp11[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};
    unsigned char* selected = nullptr;
    if (SSL_select_next_proto(&selected, outlen, kHttp11, sizeof kHttp11, in, inlen) !=
        OPENSSL_NPN_NEGOTIATED)
        return SSL_TLSEXT_ERR_NOACK;
    *out = selected;
    return SSL_TLSEXT_ERR_OK;
}

}  // namespace

const char* profileName(CertProfile profile) {
    switch (profile) {
        case CertProfile::Good:
            return "good";
        case CertProfile::Expired:
            return "expired";
        case CertProfile::NotYetValid:
            return "notYetValid";
        case CertProfile::SelfSigned:
            return "selfSigned";
        case CertProfile::UnknownCa:
            return "unknownCa";
        case CertProfile::WrongHost:
            return "wrongHost";
        case CertProfile::CnOnly:
            return "cnOnly";
    }
    return "?";
}

Pki::Pki(std::vector<std::string> names) : names_(std::move(names)) {
    if (names_.empty()) throw std::invalid_argument("testserver PKI: no names");
    ca_ = makeCa("testserver authority");
    otherCa_ = makeCa("testserver unknown authority");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, ca_.cert);
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied before BIO_free. Only the first authority
    // is exported; a client trusting just this text has no path to the other one.
    long n = BIO_get_mem_data(bio, &data);
    caPem_.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    for (CertProfile p : kAllProfiles) {
        // A null issuer tells makeLeaf() to sign the certificate with its own key.
        const KeyPair* issuer = p == CertProfile::SelfSigned  ? nullptr
                                : p == CertProfile::UnknownCa ? &otherCa_
                                                              : &ca_;
        leaves_[p] = makeLeaf(p, issuer);
        contexts_[p] = makeContext(leaves_[p], false);
    }
    legacy_ = makeContext(leaves_[CertProfile::Good], true);
}

// Each context holds its own references to its certificate and key, so these are released here
// separately.
Pki::~Pki() {
    for (auto& [p, ctx] : contexts_) SSL_CTX_free(ctx);
    SSL_CTX_free(legacy_);
    for (KeyPair* k : {&ca_, &otherCa_}) {
        X509_free(k->cert);
        EVP_PKEY_free(k->key);
    }
    for (auto& [p, k] : leaves_) {
        X509_free(k.cert);
        EVP_PKEY_free(k.key);
    }
}

// The pointer is borrowed and lives as long as this object; the caller must not free it.
X509* Pki::certificate(CertProfile profile) const {
    return leaves_.at(profile).cert;
}

SSL_CTX* Pki::context(CertProfile profile) const {
    return contexts_.at(profile);
}

Pki::KeyPair Pki::makeCa(const std::string& name) {
    KeyPair pair;
    pair.key = newKey();
    pair.cert = newCertificate(pair.key, name, -kDay, 30 * kDay);
    X509_set_issuer_name(pair.cert, X509_get_subject_name(pair.cert));
    // pathlen:0 lets the authority sign leaves but no further authorities.
    addExtension(pair.cert, pair.cert, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(pair.cert, pair.cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed before any leaf is made: a leaf's authority key identifier is copied from this one.
    addExtension(pair.cert, pair.cert, NID_subject_key_identifier, "hash");
    // Limits what the authority can vouch for to names under .zz.test and loopback addresses.
    // Names given to the constructor must fall within this, or clients that apply the constraint
    // refuse even the good leaf.
    addExtension(pair.cert, pair.cert, NID_name_constraints,
                 "critical,permitted;DNS:.zz.test,permitted;IP:127.0.0.0/255.0.0.0,"
                 "permitted;IP:0:0:0:0:0:0:0:1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF");
    if (!X509_sign(pair.cert, pair.key, EVP_sha256())) fail("signing the authority");
    return pair;
}

Pki::KeyPair Pki::makeLeaf(CertProfile profile, const KeyPair* issuer) {
    // The start lies an hour back, so a clock slightly behind still accepts the certificate. The
    // two profiles below move the whole period: one ended a day ago, the other begins in a day.
    long from = -kHour, to = 7 * kDay;
    if (profile == CertProfile::Expired) from = -10 * kDay, to = -kDay;
    if (profile == CertProfile::NotYetValid) from = kDay, to = 10 * kDay;
    KeyPair pair;
    pair.key = newKey();
    pair.cert = newCertificate(pair.key, names_.front(), from, to);
    X509* issuerCert = issuer ? issuer->cert : pair.cert;
    X509_set_issuer_name(pair.cert, X509_get_subject_name(issuerCert));
    addExtension(pair.cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(pair.cert, issuerCert, NID_key_usage, "critical,digitalSignature");
    addExtension(pair.cert, issuerCert, NID_ext_key_usage, "serverAuth");
    // Skipped when self-signed, since such a leaf carries no subject key identifier to refer to.
    if (issuer) addExtension(pair.cert, issuerCert, NID_authority_key_identifier, "keyid:always");
    if (profile == CertProfile::WrongHost) {
        // Still within the authority's permitted names, so the mismatch with the host is what a
        // client should object to.
        addExtension(pair.cert, issuerCert, NID_subject_alt_name, "DNS:other.zz.test");
    } else if (profile != CertProfile::CnOnly) {
        std::string san;
        for (const std::string& name : names_) san += "DNS:" + name + ",";
        san += "IP:127.0.0.1,IP:0:0:0:0:0:0:0:1";
        addExtension(pair.cert, issuerCert, NID_subject_alt_name, san);
    }
    if (!X509_sign(pair.cert, issuer ? issuer->key : pair.key, EVP_sha256()))
        fail(std::string("signing the ") + profileName(profile) + " certificate");
    return pair;
}

SSL_CTX* Pki::makeContext(const KeyPair& pair, bool legacy) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) fail("TLS context");
    if (legacy) {
        // OpenSSL 3 refuses TLS 1.0 above security level 0. Minimum and maximum are equal, so
        // nothing newer can be negotiated.
        SSL_CTX_set_security_level(ctx, 0);
        SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_cipher_list(ctx, "ALL:@SECLEVEL=0");
    } else {
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    }
    if (SSL_CTX_use_certificate(ctx, pair.cert) != 1 || SSL_CTX_use_PrivateKey(ctx, pair.key) != 1)
        fail("TLS context certificate");
    SSL_CTX_set_alpn_select_cb(ctx, &selectHttp11, nullptr);
    // Blocking reads carry on past records without application data instead of asking the caller
    // to retry.
    SSL_CTX_set_mode(ctx, SSL_MODE_AUTO_RETRY);
    return ctx;
}

}  // namespace testserver
