// Base64 encoder: the standard vectors, the 72-character lines, the capacity
// check, and agreement with OpenSSL once the line breaks are taken out.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>

#include "online/kernel/crypto/Base64.h"
#include "online/kernel/crypto/SHA1.h"

namespace {

// Encodes through a buffer of exactly the estimated size; checks that the
// routine reports that size.
std::string encode(const std::string& data) {
    size_t capacity = EstimateBas64EncodedDataSize(data.size());
    std::string out(capacity, '?');
    size_t length = capacity;
    EXPECT_TRUE(Base64EncodeData(data.data(), data.size(), out.data(), &length));
    EXPECT_EQ(length, capacity);
    return out;
}

std::string bytes(size_t length) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>((i * 97 + 13) & 0xFF);
    return s;
}

TEST(Base64Test, EncodesRfc4648Vectors) {
    struct Case {
        const char* data;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) EXPECT_EQ(encode(c.data), c.encoded) << c.data;
}

TEST(Base64Test, UsesTheStandardAlphabet) {
    EXPECT_EQ(encode(std::string("\xfb\xff\xbf", 3)), "+/+/");
}

TEST(Base64Test, BreaksLinesAfter72Characters) {
    std::string line = encode(bytes(54));
    ASSERT_EQ(line.size(), 74u);
    EXPECT_EQ(line.substr(72), "\r\n");
    EXPECT_EQ(line.find_first_of("\r\n="), 72u);

    std::string longer = encode(bytes(55));
    ASSERT_EQ(longer.size(), 78u);
    EXPECT_EQ(longer.substr(0, 74), line);
    EXPECT_EQ(longer.substr(76), "==");
}

TEST(Base64Test, SignatureDigestFitsOneLine) {
    uint8_t digest[kSHA1DigestLength];
    hmac_sha1("base", 4, "key", 3, digest);
    std::string encoded = encode(std::string(reinterpret_cast<char*>(digest), sizeof digest));
    EXPECT_EQ(encoded.size(), 28u);
    EXPECT_EQ(encoded.find('\r'), std::string::npos);
    EXPECT_EQ(encoded.back(), '=');
}

TEST(Base64Test, EstimateCountsLineBreaks) {
    struct Case {
        size_t length;
        size_t estimate;
    } cases[] = {{0, 0},   {1, 4},   {3, 4},   {4, 8},     {20, 28},  {51, 68},
                 {53, 74}, {54, 74}, {55, 78}, {108, 148}, {109, 152}};
    for (const Case& c : cases) EXPECT_EQ(EstimateBas64EncodedDataSize(c.length), c.estimate) << c.length;
    // A size that cannot be represented is answered as SIZE_MAX, never wrapped.
    EXPECT_EQ(EstimateBas64EncodedDataSize(SIZE_MAX), SIZE_MAX);
    EXPECT_EQ(EstimateBas64EncodedDataSize(SIZE_MAX / 4 * 3), SIZE_MAX);
}

// Every length up to several lines: the text without its CR LF pairs is what
// OpenSSL gives, every line but the last holds 72 characters, and the size is
// the estimate.
TEST(Base64Test, AgreesWithOpenSslAndKeepsLinesOf72) {
    for (size_t length = 0; length <= 400; ++length) {
        std::string data = bytes(length);
        std::string encoded = encode(data);

        std::string expected(4 * ((length + 2) / 3) + 1, '\0');
        int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(length));
        expected.resize(written);

        std::string joined;
        for (size_t at = 0; at < encoded.size(); at += 74) {
            std::string line = encoded.substr(at, 74);
            if (line.size() == 74) {
                ASSERT_EQ(line.substr(72), "\r\n") << "length " << length << " at " << at;
            }
            joined += line.substr(0, 72);
        }
        ASSERT_EQ(joined, expected) << "length " << length;
    }
}

TEST(Base64Test, TooSmallBufferFailsAndWritesNothing) {
    std::string data = bytes(55);
    size_t estimate = EstimateBas64EncodedDataSize(data.size());
    std::string out(estimate, '?');
    size_t length = estimate - 1;
    EXPECT_FALSE(Base64EncodeData(data.data(), data.size(), out.data(), &length));
    EXPECT_EQ(length, estimate - 1);
    EXPECT_EQ(out, std::string(estimate, '?'));

    // No capacity to report into, or no buffer where bytes are due: refused.
    EXPECT_FALSE(Base64EncodeData(data.data(), data.size(), out.data(), nullptr));
    length = estimate;
    EXPECT_FALSE(Base64EncodeData(data.data(), data.size(), nullptr, &length));
    // Nothing to encode needs no buffer.
    length = 0;
    EXPECT_TRUE(Base64EncodeData(nullptr, 0, nullptr, &length));
    EXPECT_EQ(length, 0u);
}

}  // namespace
