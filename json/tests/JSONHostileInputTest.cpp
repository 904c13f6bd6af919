// Hostile input for the JSON reader: every input gives a value or a clear
// error, never a crash or a read past the end (run under the sanitizers;
// inputs sit in buffers of their exact size).
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/CJSONDeserializer.h"
#include "json/CJSONScanner.h"
#include "json/JSONErrors.h"
#include "json/testing/HostileInputs.h"
#include "json/testing/TestSupport.h"
#include "platform/core/testing/Isolated.h"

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

// A failure with a known code and its description, as a verdict for a child
// process (which cannot report through gtest).
bool isClearError(const Outcome& o, std::string* why) {
    if (o.value) return *why = "read a value", false;
    if (o.error.domain == json::kDeserializerErrorDomain) {
        if (o.error.code == json::kDeserializerNoData) return true;
        return *why = "deserializer code " + std::to_string(o.error.code), false;
    }
    if (o.error.domain != json::kScannerErrorDomain || o.error.code > -1 || o.error.code < -18)
        return *why = "domain " + o.error.domain + " code " + std::to_string(o.error.code), false;
    if (o.error.message != json::scannerErrorDescription(o.error.code))
        return *why = "message " + o.error.message, false;
    return true;
}

const std::map<std::string, std::string>& hostileTexts() {
    static const auto texts = [] {
        std::map<std::string, std::string> byName;
        for (auto& text : json::testing::hostileJsonTexts()) byName.insert(std::move(text));
        return byName;
    }();
    return texts;
}

std::vector<std::string> hostileTextNames() {
    std::vector<std::string> names;
    for (const auto& text : hostileTexts()) names.push_back(text.first);
    return names;
}

class HostileText : public ::testing::TestWithParam<std::string> {};

// Each text in a child process: a clear error (the nesting error for deep
// nesting), no crash, no hang, bounded memory.
TEST_P(HostileText, FailsClearlyWithinLimits) {
    const std::string& name = GetParam();
    const std::string& text = hostileTexts().at(name);
    const bool deep = name.find("Deep") != std::string::npos;
    EXPECT_TRUE(core::testing::runsWithinLimits([&] {
        const Outcome o = read(text);
        std::string why;
        if (isClearError(o, &why) && (!deep || o.error.code == json::kNestingTooDeep)) return;
        std::fprintf(stderr, "%s: %s (code %d)\n", name.c_str(), why.c_str(), o.error.code);
        throw std::runtime_error("no clear error");
    }));
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileText, ::testing::ValuesIn(hostileTextNames()),
                         [](const auto& info) { return info.param; });

// Runs `work` on a thread of its own with a stack of `stackBytes`.
void runOnThreadWithStack(size_t stackBytes, void (*work)()) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto start = [](void* w) -> void* {
        reinterpret_cast<void (*)()>(w)();
        return nullptr;
    };
    const int started = pthread_create(&thread, &attr, start, reinterpret_cast<void*>(work));
    pthread_attr_destroy(&attr);
    if (started != 0) throw std::runtime_error("no thread");
    pthread_join(thread, nullptr);
}

// The highest nesting limit a scanner accepts fits a 2 MB thread stack, with
// or without the sanitizers, and one level more gives the nesting error.
// In a child process, so that an overflow fails the test, not the binary.
TEST(JSONHostileInput, DeepestAllowedNestingFitsATwoMegabyteStack) {
    EXPECT_TRUE(core::testing::runsWithinLimits([] {
        runOnThreadWithStack(size_t(2) << 20, [] {
            const size_t limit = CJSONScanner::kMaximumDepthCeiling;
            auto scan = [&](const std::string& text, core::Error* error) {
                ExactBytes bytes(text);
                core::Ref<CJSONScanner> scanner = CJSONScanner::scannerWithData(bytes.view());
                scanner->setMaximumDepth(limit);
                Value value;
                return scanner->scanJSONObject(&value, error);
            };
            const std::string shapes[][2] = {
                {json::testing::nestedArrays(limit), json::testing::nestedArrays(limit + 1)},
                {json::testing::nestedObjects(limit), json::testing::nestedObjects(limit + 1)},
                {json::testing::nestedArraysAndObjects(limit / 2),
                 "[" + json::testing::nestedArraysAndObjects(limit / 2) + "]"},
            };
            for (const auto& [deepest, deeper] : shapes) {
                core::Error error;
                if (!scan(deepest, &error)) {
                    std::fprintf(stderr, "the deepest allowed document failed: %s\n", error.message.c_str());
                    std::exit(1);
                }
                if (scan(deeper, &error) || error.code != json::kNestingTooDeep) {
                    std::fprintf(stderr, "one level deeper gave code %d\n", error.code);
                    std::exit(1);
                }
            }
        });
    }));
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
