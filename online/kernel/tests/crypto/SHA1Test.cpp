// SHA-1 and HMAC-SHA1: the published test vectors, the same digests through
// every way of splitting the input, and agreement with OpenSSL on many sizes.
// The digest tests run once per compression the processor can run: the
// portable code always, the SHA extensions where cpuid reports them.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <string>
#include <vector>

#include "online/kernel/crypto/SHA1.h"
#include "online/kernel/crypto/SHA1Blocks.h"

namespace {

struct Compression {
    const char* name;
    sha1::CompressBlocks blocks;
};

std::vector<Compression> runnableCompressions() {
    std::vector<Compression> out{{"Portable", sha1::compressPortable}};
    if (sha1::cpuHasShaExtensions()) out.push_back({"ShaExtensions", sha1::compressWithShaExtensions});
    return out;
}

// Every digest made while a test runs uses the compression of its parameter.
class SHA1Test : public ::testing::TestWithParam<Compression> {
protected:
    void SetUp() override { sha1::setCompression(GetParam().blocks); }
    void TearDown() override { sha1::setCompression(nullptr); }
};
using HmacSha1Test = SHA1Test;

std::string compressionName(const ::testing::TestParamInfo<Compression>& info) {
    return info.param.name;
}

std::string hex(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

std::string sha1Hex(const std::string& message) {
    SHA1_CTX context;
    SHA1Init(&context);
    SHA1Update(&context, message.data(), message.size());
    uint8_t digest[kSHA1DigestLength];
    SHA1Final(digest, &context);
    return hex(digest, sizeof digest);
}

std::string hmacHex(const std::string& key, const std::string& text) {
    uint8_t digest[kSHA1DigestLength];
    hmac_sha1(text.data(), text.size(), key.data(), key.size(), digest);
    return hex(digest, sizeof digest);
}

std::string opensslSha1Hex(const std::string& message) {
    uint8_t digest[SHA_DIGEST_LENGTH];
    EVP_Digest(message.data(), message.size(), digest, nullptr, EVP_sha1(), nullptr);
    return hex(digest, sizeof digest);
}

std::string opensslHmacHex(const std::string& key, const std::string& text) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const uint8_t*>(text.data()),
         text.size(), digest, &length);
    return hex(digest, length);
}

// Bytes that differ from position to position, so a misplaced block shows.
std::string pattern(size_t length, unsigned seed = 0) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return s;
}

TEST_P(SHA1Test, MatchesFips180Vectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) EXPECT_EQ(sha1Hex(c.message), c.digest) << "length " << c.message.size();
}

// Every length around the padding boundaries (55, 56, 63, 64 ...) and several
// blocks, fed in one call and in uneven pieces, against OpenSSL.
TEST_P(SHA1Test, AgreesWithOpenSslForEveryLengthAndSplit) {
    for (size_t length = 0; length <= 300; ++length) {
        std::string message = pattern(length, unsigned(length));
        std::string expected = opensslSha1Hex(message);
        ASSERT_EQ(sha1Hex(message), expected) << "length " << length;

        for (size_t piece : {1u, 3u, 63u, 65u}) {
            SHA1_CTX context;
            SHA1Init(&context);
            for (size_t at = 0; at < length; at += piece)
                SHA1Update(&context, message.data() + at, std::min(piece, length - at));
            SHA1Update(&context, nullptr, 0);  // an empty update changes nothing
            uint8_t digest[kSHA1DigestLength];
            SHA1Final(digest, &context);
            ASSERT_EQ(hex(digest, sizeof digest), expected) << "length " << length << " pieces of " << piece;
        }
    }
}

TEST_P(SHA1Test, FinalClearsTheContext) {
    SHA1_CTX context;
    SHA1Init(&context);
    SHA1Update(&context, "secret material", 15);
    uint8_t digest[kSHA1DigestLength];
    SHA1Final(digest, &context);
    SHA1_CTX zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

// The bit length is 64 bits in two words: the low word must carry into the
// high one rather than wrap (a message past 512 MB would otherwise be padded
// with a wrong length).
TEST_P(SHA1Test, BitLengthCarriesIntoTheHighWord) {
    SHA1_CTX context;
    SHA1Init(&context);
    context.count[0] = 0xFFFFFFF8u;  // 2^29 - 1 bytes absorbed, block-aligned length modulo 64 is 63
    SHA1Update(&context, "x", 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);

    SHA1Update(&context, pattern(100).data(), 100);
    EXPECT_EQ(context.count[0], 800u);
    EXPECT_EQ(context.count[1], 1u);
}

TEST_P(HmacSha1Test, MatchesRfc2202Vectors) {
    std::string key25;
    for (int i = 1; i <= 25; ++i) key25 += static_cast<char>(i);
    struct Case {
        std::string key;
        std::string text;
        const char* digest;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key25, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hmacHex(c.key, c.text), c.digest) << "key length " << c.key.size() << ", text " << c.text;
}

// Key lengths across the block size (64 exactly is used as it is, 65 is
// hashed first) and texts of several blocks, against OpenSSL.
TEST_P(HmacSha1Test, AgreesWithOpenSslAcrossKeyAndTextLengths) {
    for (size_t keyLength = 0; keyLength <= 130; ++keyLength) {
        std::string key = pattern(keyLength, 3);
        for (size_t textLength : {0u, 1u, 55u, 64u, 200u}) {
            std::string text = pattern(textLength, 11);
            ASSERT_EQ(hmacHex(key, text), opensslHmacHex(key, text))
                << "key length " << keyLength << ", text length " << textLength;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Compressions, SHA1Test, ::testing::ValuesIn(runnableCompressions()),
                         compressionName);
INSTANTIATE_TEST_SUITE_P(Compressions, HmacSha1Test, ::testing::ValuesIn(runnableCompressions()),
                         compressionName);

// With nothing chosen by a test, digests use the processor's fastest
// compression: the SHA extensions exactly when cpuid reports them.
TEST(SHA1CompressionChoiceTest, FollowsTheProcessor) {
    sha1::setCompression(nullptr);
    EXPECT_EQ(sha1::compression(),
              sha1::cpuHasShaExtensions() ? sha1::compressWithShaExtensions : sha1::compressPortable);
}

}  // namespace
