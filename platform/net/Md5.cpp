/*
 * Keeps one OpenSSL digest context initialised from construction on and again after each finish(),
 * so update() may follow at any time, and turns a failed OpenSSL step into core::fatal.
 */
#include "platform/net/Md5.h"

#include <openssl/evp.h>

#include "platform/core/Exception.h"

namespace net {

namespace {
void check(int ok, const char* what) {
    // Only allocation failures make these calls fail.
    if (!ok) core::fatal(std::string("MD5: ") + what + " failed");
}
}  // namespace

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
    check(ctx_ != nullptr, "EVP_MD_CTX_new");
    check(EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr), "EVP_DigestInit_ex");
}

Md5::~Md5() {
    EVP_MD_CTX_free(ctx_);
}

void Md5::update(std::string_view bytes) {
    check(EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()), "EVP_DigestUpdate");
}

Md5::Digest Md5::finish() {
    Digest d{};
    unsigned int n = 0;
    check(EVP_DigestFinal_ex(ctx_, d.data(), &n) && n == d.size(), "EVP_DigestFinal_ex");
    // A finalised context takes no more data until it is initialised again; this is what lets the
    // object start over.
    check(EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr), "EVP_DigestInit_ex");
    return d;
}

Md5::Digest Md5::digest(std::string_view bytes) {
    Md5 md5;
    md5.update(bytes);
    return md5.finish();
}

std::string Md5::hex(const Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(32);
    for (uint8_t b : digest) {
        // High half first: 0x3A gives '3', then 'a'. Sixteen bytes fill the 32 characters
        // reserved.
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 0xF]);
    }
    return s;
}

}  // namespace net
