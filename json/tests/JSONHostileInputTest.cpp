// Hostile input for the JSON reader: every input gives a value or a clear
// error, never a crash or a read past the end (run under the sanitizers;
// inputs sit in buffers of their exact size).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/CJSONDeserializer.h"
#include "json/CJSONScanner.h"
#include "json/JSONErrors.h"
#include "json/testing/TestSupport.h"

using core::Value;

namespace {

// A failure must carry a known code and its description.
void expectClearError(const Outcome& o) {
    ASSERT_FALSE(o.value);
    if (o.error.domain == json::kDeserializerErrorDomain) {
        EXPECT_EQ(o.error.code, json::kDeserializerNoData);
        return;
    }
    EXPECT_EQ(o.error.domain, json::kScannerErrorDomain);
    EXPECT_LE(o.error.code, -1);
    EXPECT_GE(o.error.code, -18);
    EXPECT_EQ(o.error.message, json::scannerErrorDescription(o.error.code));
}

const char* const kDocument =
    R"({"scores":[{"name":"Ann \"A\" \u00e9\ud83d\ude00","score":1250.5,"ok":true},)"
    R"({"name":"Bob","score":-3e2,"tags":[null,false,"x\\y\/z\n"],"empty":{}}],"n":[]})";

TEST(JSONHostileInput, EveryTruncationOfADocumentFailsClearly) {
    const std::string doc = kDocument;
    ASSERT_TRUE(read(doc).value);
    for (size_t n = 0; n < doc.size(); ++n) {
        SCOPED_TRACE(n);
        // The document is an object, so every strict prefix lacks its closing brace.
        expectClearError(read(doc.substr(0, n)));
    }
    // The same document as UTF-16: truncations either fail to decode (odd
    // length) or fail to parse.
    std::string wide;
    for (char c : doc) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    for (size_t n = 4; n < wide.size(); n += 3) expectClearError(read(wide.substr(0, n)));
}

TEST(JSONHostileInput, DeepNesting) {
    const size_t kDepth = 100000;
    const std::vector<std::string> cases = {
        std::string(kDepth, '['),
        std::string(kDepth, '[') + std::string(kDepth, ']'),
        [&] {
            std::string s;
            for (size_t i = 0; i < kDepth; ++i) s += "{\"a\":";
            return s;
        }(),
        [&] {
            std::string s;
            for (size_t i = 0; i < kDepth; ++i) s += "[{\"k\":";
            return s;
        }(),
    };
    for (const auto& text : cases) {
        Outcome o = read(text);
        expectClearError(o);
        EXPECT_EQ(o.error.code, json::kNestingTooDeep);
    }
}

TEST(JSONHostileInput, MalformedTextTable) {
    const std::vector<std::string> cases = {
        // invalid UTF-8, inside and outside strings
        "\"\x80\"",
        "\"\xc3\"",
        "\"\xe2\x28\xa1\"",
        "\"\xf0\x28\x8c\x28\"",
        "\"\xf8\x88\x80\x80\x80\"",
        "\"\xfe\xff\"",
        "\xc3\xa9",
        "[\xff]",
        "{\"\xc0\x80\":1}",
        // escapes cut at the end of the data
        "\"\\u",
        "\"\\u0",
        "\"\\u00",
        "\"\\u004",
        "\"\\u0041",
        "\"\\uD83D\\u",
        "\"\\uD83D\\uDE0",
        "\"\\",
        // huge and malformed numbers
        "1" + std::string(400, '0'),
        "-" + std::string(400, '9'),
        "1e99999999999999999999",
        "-e",
        "-.",
        "--",
        // literals cut short, stray bytes, NUL bytes
        "t",
        "fals",
        "n",
        "[tru]",
        "\x01",
        std::string(1, '\0'),
        std::string("[\0]", 3),
        "]",
        "}",
        ":",
        ",",
        // wide text that does not decode
        std::string("\0\0\0[\0\0\xd8\x00", 8),
        std::string("{\0\0\0", 4) + "x",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        expectClearError(read(text));
    }
}

TEST(JSONHostileInput, EdgesThatStillReadAValue) {
    struct Case {
        std::string text;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"\"\\uD800\"", Value("\xef\xbf\xbd")},  // lone surrogates become U+FFFD
        {"\"\\uDFFF\\uDFFF\"", Value("\xef\xbf\xbd\xef\xbf\xbd")},
        {"0." + std::string(400, '0') + "1", Value(0.0)},
        {"1" + std::string(300, '0'), Value(1e300)},
        {std::string(1000, '0') + "1", Value(1.0)},
        {"1e-99999999999999999999", Value(0.0)},
        {"[" + std::string(200000, ' ') + "]", Value(Value::Array{})},
        {"\"" + std::string(1000, '\x01') + "\"", Value(std::string(1000, '\x01'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Outcome o = read(c.text);
        ASSERT_TRUE(o.value) << o.error.message;
        EXPECT_EQ(*o.value, c.expected);
    }
}

TEST(JSONHostileInput, FiftyMegabyteString) {
    const size_t kSize = 50u << 20;
    std::string body(kSize, 'a');
    for (size_t i = 0; i < kSize; i += 4099) body[i] = static_cast<char>('A' + i % 26);
    Outcome closed = read("\"" + body + "\"");
    ASSERT_TRUE(closed.value);
    EXPECT_EQ(closed.value->asString(), body);
    Outcome open = read("[\"" + body);
    expectClearError(open);
    EXPECT_EQ(open.error.code, json::kArrayValue);
    Outcome openString = read("\"" + body);
    EXPECT_EQ(openString.error.code, json::kStringNotTerminated);
}

TEST(JSONHostileInput, RandomBytesAndMutations) {
    std::mt19937 rng(12345);
    const std::string doc = kDocument;
    const std::string alphabet = "{}[]\",:\\/-+.eE0123456789tfnrulsaxu \t\n\x80\xc3\xed\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        if (round % 2 == 0) {
            size_t len = rng() % 64;
            for (size_t i = 0; i < len; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
        } else {
            text = doc;
            for (int k = 0; k < 3; ++k) text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
        }
        SCOPED_TRACE(testing::PrintToString(text));
        Outcome o = read(text);
        if (!o.value) expectClearError(o);
    }
}

}  // namespace
