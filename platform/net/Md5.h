#pragma once
// MD5 digests (through OpenSSL), fed in pieces:
//
//   net::Md5 md5;
//   md5.update("abc");
//   md5.update(key);
//   std::string hex = net::Md5::hex(md5.finish());   // 32 lower-case digits
//
// MD5 is not a security measure; it is here for protocols that ask for it.
// Not thread-safe: one digest, one thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace net {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(std::string_view bytes);
    // The digest of everything fed so far; the object starts over afterwards.
    Digest finish();

    // The digest of `bytes` in one call.
    static Digest digest(std::string_view bytes);
    // Two lower-case hexadecimal digits per byte.
    static std::string hex(const Digest& digest);

private:
    evp_md_ctx_st* ctx_;
};

}  // namespace net
