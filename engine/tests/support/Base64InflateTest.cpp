// Base64 decoding and inflating gzip/zlib data: known answers and malformed input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/support/ZipUtils.h"
#include "engine/support/base64.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

// Runs known texts and byte strings through the Base64 decoder and the inflater and compares the
// output, the lengths and the result codes. decode and inflate wrap the calls: each copies the
// returned buffer into a container and releases it with free, so the tests never own raw memory
// through them. Valid data is made by fixed formulas and encoded with the asset helpers, then must
// come back unchanged. Malformed data must give a null buffer and a length of 0.
std::string decode(const std::string& in, int32_t* length = nullptr) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);  // must be overwritten
    const int32_t n =
        base64Decode(reinterpret_cast<const unsigned char*>(in.data()), uint32_t(in.size()), &out);
    if (length) *length = n;
    // The marker keeps a null buffer distinct from an empty result.
    std::string result = out ? std::string(reinterpret_cast<char*>(out), size_t(n)) : std::string("<null>");
    std::free(out);
    return result;
}

TEST(Base64, DecodesGroupsPaddingAndSkipsOtherCharacters) {
    // Four characters carry 6 bits each, 24 in all. "TWFu" has the values 19, 22, 5 and 46, which
    // regroup into the bytes 77, 97 and 110, "Man".
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"TWFu", "Man"},           // four characters, three bytes
        {"TWE=", "Ma"},            // three and one '=': two bytes
        {"TQ==", "M"},             // two and two '=': one byte
        {"TWFu\nTWFu", "ManMan"},  // a line break between groups
        {" T W\tF u\r\n", "Man"},  // blanks anywhere
        {"TWFuTQ", "ManM"},        // no '=': two pending characters give one byte
        {"TWFuTWE", "ManMa"},      // and three give two
        {"TWFuTWE\n", "ManMa"},    // whatever follows outside the alphabet
        {"TQ==TWFu", "M"},         // the first '=' ends the input
        {"//8=", std::string("\xff\xff", 2)},
        {"+/+/", std::string("\xfb\xff\xbf", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.in;
}

TEST(Base64, MalformedInputYieldsZeroAndNull) {
    core::testing::expectLog("encoding incomplete");
    core::testing::expectLog("Base64Utils: error decoding");
    // A single character holds 6 bits, two short of a byte. The failure also discards complete
    // groups before it: "TWFuT=" gives null, not "Man".
    const char* cases[] = {
        "T=",      // one pending character: at least 2 bits missing
        "TWFuT=",  // the same after a complete group
        "TWFuT",   // the same at an end without '='
        "",        // nothing at all
        "====",    // only padding
        "!!!???",  // nothing of the alphabet
    };
    for (const char* in : cases) {
        int32_t n = -1;
        EXPECT_EQ(decode(in, &n), "<null>") << in;
        EXPECT_EQ(n, 0) << in;
    }
}

TEST(Base64, IncompleteEncodingIsReported) {
    // The capture has to exist before the call whose messages it records.
    core::LogCapture log{"base64Decode: encoding incomplete: at least 2 bits missing",
                         "Base64Utils: error decoding"};
    decode("T=");
    EXPECT_TRUE(log.contains("base64Decode: encoding incomplete: at least 2 bits missing"));
    EXPECT_TRUE(log.contains("Base64Utils: error decoding"));
}

TEST(Base64, RoundTripsBinaryDataOfEveryLengthModuloThree) {
    // 1000, 1001 and 1002 leave remainders 1, 2 and 0, so the encoded text ends in two, one and no
    // '='.
    for (size_t n : {1u, 2u, 3u, 1000u, 1001u, 1002u}) {
        assets::Bytes data(n);
        // 37 is odd, so any 256 consecutive bytes take every value, zero included; a decoder that
        // stopped at a zero byte would fail.
        for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 37 + 11);
        EXPECT_EQ(decode(assets::base64Encode(data)), std::string(data.begin(), data.end())) << n;
    }
}

// Tile-map layers may come without padding: every length decodes whole.
TEST(Base64, DecodesDataWithoutPaddingWhole) {
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 1000u, 1001u, 1002u}) {
        assets::Bytes data(n);
        for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 53 + 7);
        std::string text = assets::base64Encode(data);
        while (!text.empty() && text.back() == '=') text.pop_back();
        EXPECT_EQ(decode(text), std::string(data.begin(), data.end())) << n;
    }
}

std::vector<uint8_t> inflate(const assets::Bytes& in, int* result) {
    unsigned char* out = nullptr;
    uint32_t length = 0;
    *result = inflateMemoryWithResult(in.data(), uint32_t(in.size()), &out, &length);
    // Copying from a null buffer is valid only because the length is then 0.
    std::vector<uint8_t> bytes(out, out + length);
    if (*result != Z_OK) {
        EXPECT_EQ(out, nullptr);
    }
    std::free(out);
    return bytes;
}

assets::Bytes sampleData(size_t n) {
    assets::Bytes data(n);
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same bytes on every run.
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the higher bits, since the low bits of such a generator repeat after short
        // periods. The result is one of seven letters, 'a' to 'g'.
        data[i] = uint8_t((x >> 16) % 7 + 'a');  // compressible but not trivial
    }
    return data;
}

TEST(Inflate, GzipAndZlibStreamsGiveTheSameBytes) {
    // 1 MiB makes the 256 KiB output buffer grow twice.
    for (size_t n : {size_t(1), size_t(1000), size_t(1) << 20}) {
        const assets::Bytes data = sampleData(n);
        for (bool gzip : {true, false}) {
            // Starts as something other than Z_OK, so success has to be written by the call.
            int result = -1;
            EXPECT_EQ(inflate(assets::deflateBytes(data, gzip), &result), data)
                << n << (gzip ? " gzip" : " zlib");
            EXPECT_EQ(result, Z_OK);
        }
    }
    const assets::Bytes data = sampleData(5000);
    const assets::Bytes gz = assets::deflateBytes(data, true);
    unsigned char* out = nullptr;
    EXPECT_EQ(inflateMemory(gz.data(), uint32_t(gz.size()), &out), 5000u);
    std::free(out);
}

TEST(Inflate, MalformedStreamsEndWithAnErrorAndNoBuffer) {
    // More than twice the 256 KiB output buffer, so an error late in the stream comes after the
    // buffer has grown.
    const assets::Bytes data = sampleData(600 * 1024);
    const assets::Bytes gz = assets::deflateBytes(data, true);
    const assets::Bytes zl = assets::deflateBytes(data, false);
    assets::Bytes flipped = zl;
    // The XOR is nonzero, so the byte surely changes. Even if the damaged codes still decode, the
    // checksum at the end of the zlib stream can expose it.
    flipped[zl.size() / 2] ^= 0x55;
    assets::Bytes withDictionary;
    {
        z_stream s{};
        deflateInit(&s, 6);
        const Bytef dict[] = "dictionary";
        // zlib accepts a dictionary for a zlib stream only before the first deflate call. When
        // inflating, it answers such a stream with Z_NEED_DICT, which the table expects to be
        // reported as Z_DATA_ERROR.
        deflateSetDictionary(&s, dict, sizeof dict);
        withDictionary.resize(64);
        const Bytef in[] = "dictionary dictionary";
        s.next_in = const_cast<Bytef*>(in);
        s.avail_in = sizeof in;
        s.next_out = withDictionary.data();
        s.avail_out = uInt(withDictionary.size());
        // One call finishes the stream because 64 bytes are ample for this short input; the vector
        // is then cut to the bytes written.
        deflate(&s, Z_FINISH);
        withDictionary.resize(s.total_out);
        deflateEnd(&s);
    }
    // Input that merely stops too early gives Z_BUF_ERROR, while wrong content gives Z_DATA_ERROR;
    // empty input counts as the latter.
    struct Case {
        const char* name;
        assets::Bytes in;
        int expected;
    } cases[] = {
        {"truncated gzip", assets::Bytes(gz.begin(), gz.begin() + long(gz.size() / 2)), Z_BUF_ERROR},
        {"truncated zlib", assets::Bytes(zl.begin(), zl.end() - 8), Z_BUF_ERROR},
        {"header only", assets::Bytes(gz.begin(), gz.begin() + 10), Z_BUF_ERROR},
        {"not compressed", assets::Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         Z_DATA_ERROR},
        {"corrupted", flipped, Z_DATA_ERROR},
        {"preset dictionary", withDictionary, Z_DATA_ERROR},
        {"empty", {}, Z_DATA_ERROR},
    };
    for (const Case& c : cases) {
        // Starts as Z_OK here, so a call that left the result untouched would fail the comparison.
        int result = Z_OK;
        EXPECT_TRUE(inflate(c.in, &result).empty()) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
        // A non-null start value proves that the call itself sets the pointer to null.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(inflateMemory(c.in.data(), uint32_t(c.in.size()), &out), 0u) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
    }
}

}  // namespace
