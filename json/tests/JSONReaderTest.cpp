// The JSON reader: values, escapes, numbers, lenient commas, literals, the
// error codes with their domains and descriptions, encodings, the entry
// points, and the positions the scans leave.
//
// Sections: values and escapes · errors · entry points · wide encodings · positions after failed scans ·
//     strings · document after document · quote runs and nesting
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <random>

#include <string>
#include <vector>

#include "json/CJSONDeserializer.h"
#include "json/CJSONScanner.h"
#include "json/JSONErrors.h"
#include "json/testing/TestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/AllocFailure.h"

using core::Value;
using Dictionary = Value::Dictionary;
using Array = Value::Array;

namespace {

std::string operator""_s(const char* s, size_t n) {
    return std::string(s, n);
}

// --- values and escapes ------------------------------------------------------

TEST(JSONReader, Values) {
    struct Case {
        std::string text;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"true", Value(true)},
        {"false", Value(false)},
        {"null", Value()},
        {"0", Value(0.0)},
        {"-0", Value(-0.0)},
        {"3", Value(3.0)},
        {"-12.5e3", Value(-12500.0)},
        {"1E2", Value(100.0)},
        {"[1e+20,1E+2,2e-1]", Value(Array{1e20, 100.0, 0.2})},
        {"\"\"", Value("")},
        {"\"a b\"", Value("a b")},
        {"[]", Value(Array{})},
        {"{}", Value(Dictionary{})},
        {"[ ]", Value(Array{})},
        {"{ }", Value(Dictionary{})},
        {" \t\r\n [ 1 , \"x\" , [ ] , { } ] ", Value(Array{1.0, "x", Array{}, Dictionary{}})},
        {R"({"a":{"b":[true,false,null]},"c":"d"})",
         Value(Dictionary{{"a", Dictionary{{"b", Array{true, false, Value()}}}}, {"c", "d"}})},
        // A comma before the closing bracket or brace is accepted.
        {"[1,2,]", Value(Array{1.0, 2.0})},
        {"[1 , ]", Value(Array{1.0})},
        {R"({"a":1,})", Value(Dictionary{{"a", 1.0}})},
        {R"({"a":1 , })", Value(Dictionary{{"a", 1.0}})},
        // A later equal key replaces the earlier value.
        {R"({"a":1,"b":2,"a":3})", Value(Dictionary{{"a", 3.0}, {"b", 2.0}})},
        // A number is the whole run of number characters, read as its leading number.
        {"[1.5.3]", Value(Array{1.5})},
        {"[1-2]", Value(Array{1.0})},
        {"[1e,2]", Value(Array{1.0, 2.0})},
        // Raw control characters and UTF-8 inside strings are taken as they are.
        {"\"a\x01\tb\"", Value("a\x01\tb")},
        {"\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", Value("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")},
        // Anything after the top-level value is ignored.
        {"{\"a\":1} trailing", Value(Dictionary{{"a", 1.0}})},
        {"[1]]", Value(Array{1.0})},
        {"truex", Value(true)},
        {"1 2", Value(1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Outcome o = read(c.text);
        ASSERT_TRUE(o.value) << o.error.code << " " << o.error.message;
        EXPECT_EQ(*o.value, c.expected) << o.value->description();
    }
}

TEST(JSONReader, NumbersAreRealsAndBooleansAreNot) {
    Outcome three = read("3"), threePointZero = read("3.0"), yes = read("true");
    ASSERT_TRUE(three.value && threePointZero.value && yes.value);
    EXPECT_TRUE(three.value->isReal());
    EXPECT_EQ(*three.value, *threePointZero.value);
    EXPECT_TRUE(yes.value->isBool());
    EXPECT_NE(*yes.value, Value(1.0));
    // Exactly rounded, including beyond 2^53 and far exponents.
    const std::pair<const char*, double> exact[] = {
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9e-324", 4.9e-324},
        {"1e-400", 0.0},
        {"123456.789e-3", 123.456789},
        {"0.000000000000000000000000000001", 1e-30},
    };
    for (const auto& [text, value] : exact) {
        Outcome o = read(text);
        ASSERT_TRUE(o.value) << text;
        EXPECT_EQ(o.value->asReal(), value) << text;
    }
}

TEST(JSONReader, StringEscapes) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9")", "\xc3\xa9"},
        {R"("\u00E9\u20AC")", "\xc3\xa9\xe2\x82\xac"},
        {R"("\u0041b")", "Ab"},
        {R"("\u0000")", "\0"_s},
        {R"("\u007f\u0080\u07ff\u0800\uffff")", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
        // Surrogate pairs join into one character.
        {R"("\uD83D\uDE00")", "\xf0\x9f\x98\x80"},
        {R"("\udbff\udfff")", "\xf4\x8f\xbf\xbf"},
        // Lone surrogates become U+FFFD; what follows is read on its own.
        {R"("\uD83D")", "\xef\xbf\xbd"},
        {R"("\uDE00x")", "\xef\xbf\xbdx"},
        {R"("\uD83Dx")", "\xef\xbf\xbdx"},
        {R"("\uD83D\u0041")",
         "\xef\xbf\xbd"
         "A"},
        {R"("\uD83D\n")", "\xef\xbf\xbd\n"},
        {R"("\uD83D\uD83D\uDE00")", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
        {R"("\uDE00\uD83D")", "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Outcome o = read(c.text);
        ASSERT_TRUE(o.value) << o.error.message;
        EXPECT_EQ(o.value->asString(), c.expected);
    }
}

// --- errors ------------------------------------------------------------------

// Every code the reader reports, on inputs that produce it, with its domain
// and description.
TEST(JSONReader, ErrorCodes) {
    struct Case {
        std::string text;
        int code;
    };
    const std::vector<Case> cases = {
        {"{", json::kDictionaryNotTerminated},
        {"{ ", json::kDictionaryNotTerminated},
        {R"({"a":1,)", json::kDictionaryNotTerminated},
        {R"({"a":1, )", json::kDictionaryNotTerminated},
        {"{1:2}", json::kDictionaryKey},
        {"{'a':1}", json::kDictionaryKey},
        {"{,}", json::kDictionaryKey},
        {R"({"a" 1})", json::kDictionaryColon},
        {R"({"a")", json::kDictionaryColon},
        {R"({"a":})", json::kDictionaryValue},
        {R"({"a":bad})", json::kDictionaryValue},  // an unquoted word inside an object
        {R"({"a":"x)", json::kDictionaryValue},    // the inner error is replaced
        {R"({"a":1 "b":2})", json::kDictionaryComma},
        {R"({"a":1)", json::kDictionaryComma},
        {"[bad]", json::kArrayValue},  // an unquoted word inside an array
        {"[,]", json::kArrayValue},
        {"['a']", json::kArrayValue},
        {"[1 2]", json::kArrayNotDelimited},
        {"[1", json::kArrayNotDelimited},
        {"[0x10]", json::kArrayNotDelimited},
        {"[", json::kArrayNotTerminated},
        {"[ ", json::kArrayNotTerminated},
        {"[1,", json::kArrayNotTerminated},
        {"'abc'", json::kStringNotStarted},
        {R"("\u00g1")", json::kStringUnicode},
        {R"("\u12")", json::kStringUnicode},
        {R"("\u)", json::kStringUnicode},
        {R"("\uD83D\uDEx0")", json::kStringUnicode},
        {"\"\xc3(\"", json::kStringUnicode},             // a broken sequence
        {"\"\xc0\xaf\"", json::kStringUnicode},          // an overlong form
        {"\"\xed\xa0\x80\"", json::kStringUnicode},      // an encoded surrogate
        {"\"\xf4\x90\x80\x80\"", json::kStringUnicode},  // beyond U+10FFFF
        {"\"\xff\"", json::kStringUnicode},
        {"\"\xe2\x82\"", json::kStringUnicode},  // cut short by the quote
        {R"("\x")", json::kStringEscape},
        {R"("\U0041")", json::kStringEscape},
        {"-", json::kNumber},
        {"--1", json::kNumber},
        {"-e5", json::kNumber},
        {"-.e1", json::kNumber},
        {"1e999", json::kNumber},
        {"-1e400", json::kNumber},
        {"\"abc", json::kStringNotTerminated},
        {"\"", json::kStringNotTerminated},
        {"\"abc\\", json::kStringNotTerminated},
        {"\"abc\\\"", json::kStringNotTerminated},
        {"   ", json::kNoValue},
        {"xyz", json::kNoValue},
        {"tru", json::kNoValue},
        {"nul", json::kNoValue},
        {"True", json::kNoValue},
        {"+1", json::kNoValue},
        {".5", json::kNoValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Outcome o = read(c.text);
        EXPECT_FALSE(o.value);
        EXPECT_EQ(o.error.domain, json::kScannerErrorDomain);
        EXPECT_EQ(o.error.code, c.code);
        EXPECT_EQ(o.error.message, json::scannerErrorDescription(c.code));
    }
}

TEST(JSONReader, ErrorDescriptions) {
    const std::pair<int, const char*> texts[] = {
        {-1, "Could not scan dictionary. Dictionary that does not start with '{' character."},
        {-2, "Could not scan dictionary. Failed to scan a key."},
        {-3, "Could not scan dictionary. Key was not terminated with a ':' character."},
        {-4, "Could not scan dictionary. Failed to scan a value."},
        {-5, "Could not scan dictionary. Key value pairs not delimited with a ',' character."},
        {-6, "Could not scan dictionary. Dictionary not terminated by a '}' character."},
        {-8, "Could not scan array. Could not scan a value."},
        {-9, "Could not scan array. Array not terminated by a ']' character."},
        {-10, "Could not scan array. Array not terminated by a ']' character."},
        {-11, "Could not scan string constant. String not started by a '\"' character."},
        {-12, "Could not scan string constant. Unicode character could not be decoded."},
        {-13, "Could not scan string constant. Unknown escape code."},
        {-14, "Could not scan number constant."},
    };
    for (const auto& [code, text] : texts) EXPECT_EQ(json::scannerErrorDescription(code), text) << code;
    for (int code = -18; code <= -1; ++code)
        EXPECT_FALSE(json::scannerErrorDescription(code).empty()) << code;
}

TEST(JSONReader, CodesOnlyTheDirectScansReach) {
    // -7: an array scan that does not start at "[".
    auto s = CJSONScanner::scannerWithData("{}");
    core::Error error;
    Array array;
    EXPECT_FALSE(s->scanJSONArray(&array, &error));
    EXPECT_EQ(error.code, json::kArrayNotStarted);
    EXPECT_EQ(error.message, "Could not scan array. Array not started by a '[' character.");

    // -11 and -14 from the string and number scans themselves.
    auto n = CJSONScanner::scannerWithData("x");
    double d;
    EXPECT_FALSE(n->scanJSONNumberConstant(&d, &error));
    EXPECT_EQ(error.code, json::kNumber);
    std::string str;
    EXPECT_FALSE(n->scanJSONStringConstant(&str, &error));
    EXPECT_EQ(error.code, json::kStringNotStarted);
}

// --- entry points ------------------------------------------------------------

TEST(JSONReader, DeserializerEntryPoints) {
    auto deserializer = CJSONDeserializer::deserializer();
    core::Error error;
    // No data: the deserializer's own error, without a description.
    EXPECT_FALSE(deserializer->deserialize("", &error));
    EXPECT_EQ(error, (core::Error{json::kDeserializerErrorDomain, json::kDeserializerNoData, ""}));
    error = {};
    EXPECT_FALSE(deserializer->deserializeAsDictionary(std::string_view(), &error));
    EXPECT_EQ(error.domain, json::kDeserializerErrorDomain);
    EXPECT_EQ(error.code, -1);

    // A leading blank is skipped by deserialize but not by deserializeAsDictionary.
    ExactBytes blank(" {\"a\":1}");
    EXPECT_TRUE(deserializer->deserialize(blank.view(), &error));
    EXPECT_FALSE(deserializer->deserializeAsDictionary(blank.view(), &error));
    EXPECT_EQ(error.domain, json::kScannerErrorDomain);
    EXPECT_EQ(error.code, json::kDictionaryNotStarted);
    auto d = deserializer->deserializeAsDictionary(blank.view().substr(1), &error);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (Dictionary{{"a", 1.0}}));
    EXPECT_FALSE(deserializer->deserializeAsDictionary("[1]", &error));
    EXPECT_EQ(error.code, json::kDictionaryNotStarted);

    // The dictionary shortcut skips white space but wants an object.
    auto shortcut = dictionaryWithJSONData("  {\"k\":[]}", &error);
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(*shortcut, (Dictionary{{"k", Array{}}}));
    EXPECT_FALSE(dictionaryWithJSONData("[1]", &error));
    EXPECT_EQ(error.code, json::kDictionaryNotStarted);

    // Errors are optional.
    EXPECT_FALSE(deserializer->deserialize("[", nullptr));
    EXPECT_FALSE(deserializer->deserialize("", nullptr));
}

// --- wide encodings ----------------------------------------------------------

// UTF-8 text re-encoded as UTF-16 or UTF-32 in either byte order.
std::string encode(std::string_view utf8, int unitSize, bool bigEndian) {
    std::u32string points;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<uint8_t>(utf8[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            c = c << 6 | (static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        points.push_back(c);
        i += static_cast<size_t>(n);
    }
    std::string out;
    auto put = [&](uint32_t unit, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            int shift = bigEndian ? (bytes - 1 - k) * 8 : k * 8;
            out.push_back(static_cast<char>((unit >> shift) & 0xFF));
        }
    };
    for (char32_t c : points) {
        if (unitSize == 4) {
            put(c, 4);
        } else if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10), 2);
            put(0xDC00 + ((c - 0x10000) & 0x3FF), 2);
        } else {
            put(c, 2);
        }
    }
    return out;
}

TEST(JSONReader, WideEncodingsReadLikeUtf8) {
    const std::string doc =
        "{\"name\":\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\",\"list\":[1,true,null,\"\\u00e9\"]}";
    Outcome reference = read(doc);
    ASSERT_TRUE(reference.value);
    for (int unit : {2, 4})
        for (bool be : {false, true}) {
            SCOPED_TRACE(testing::Message() << "UTF-" << unit * 8 << (be ? "BE" : "LE"));
            Outcome o = read(encode(doc, unit, be));
            ASSERT_TRUE(o.value) << o.error.message;
            EXPECT_EQ(*o.value, *reference.value);
        }
    // Four bytes are enough to be seen as UTF-16; three or fewer are UTF-8.
    Outcome shortWide = read(encode("1 ", 2, false));
    ASSERT_TRUE(shortWide.value);
    EXPECT_EQ(*shortWide.value, Value(1.0));
    Outcome three = read("[1]");
    ASSERT_TRUE(three.value);

    // Wide text that does not decode.
    const std::string bad[] = {
        encode("[1]", 2, false) + "x",         // odd length
        encode("[1]", 4, true).substr(0, 11),  // a cut code unit
        "[\0\"\0\x3d\xd8\"\0]\0"_s,            // a lone high surrogate
        "[\0\0\0\x00\x00\x11\x00]\0\0\0"_s,    // beyond U+10FFFF
    };
    for (const auto& text : bad) {
        Outcome o = read(text);
        EXPECT_FALSE(o.value);
        EXPECT_EQ(o.error.code, json::kEncoding);
        EXPECT_EQ(o.error.domain, json::kScannerErrorDomain);
    }
}

// --- positions after failed scans --------------------------------------------

TEST(JSONReader, FailedScansGoBackToWhereTheyBegan) {
    struct Case {
        const char* text;
        size_t start;
        int code;
    };
    // scanJSONObject from `start`: the failed container or string restores
    // the position to its own first byte (after the skipped white space).
    const Case cases[] = {
        {"  [1, x]", 2, json::kArrayValue},
        {"  {\"a\": [1, x]}", 2, json::kDictionaryValue},
        {"  \"abc", 2, json::kStringNotTerminated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExactBytes bytes(c.text);
        auto s = CJSONScanner::scannerWithData(bytes.view());
        core::Error error;
        Value v;
        EXPECT_FALSE(s->scanJSONObject(&v, &error));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(s->scanLocation(), c.start);
    }
    // A successful scan stops right after its value.
    auto s = CJSONScanner::scannerWithData("[1] tail");
    EXPECT_TRUE(s->scanJSONObject(nullptr, nullptr));
    EXPECT_EQ(s->remainingString(), " tail");
}

// --- strings -----------------------------------------------------------------

// Strings of every length up to 48 bytes, so that the closing quote, an
// escape, a multi-byte character or a bad byte falls at every place of the
// reader's 8- and 16-byte blocks, each in a buffer of exactly its size and
// followed by nothing, by another element, or by non-ASCII bytes that are not
// part of the string.
TEST(JSONReader, StringsOfEveryLengthAndContent) {
    const std::string after[] = {"]", ",\"\\\\\"]", ",\"\xc3\xa9\xc3\xa9\"]"};
    for (size_t length = 0; length <= 48; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i) plain.push_back(static_cast<char>('a' + i % 26));
        for (size_t at = 0; at <= length; ++at) {
            struct Variant {
                std::string json, expected;
                bool ok;
            };
            const std::string head = plain.substr(0, at), tail = plain.substr(at);
            const Variant variants[] = {
                {plain, plain, true},
                {head + "\xc3\xa9" + tail, head + "\xc3\xa9" + tail, true},
                {head + "\\n" + tail, head + "\n" + tail, true},
                {head + "\\\"" + tail, head + "\"" + tail, true},
                {head + "\\u20ac" + tail, head + "\xe2\x82\xac" + tail, true},
                {head + "\xc3" + tail, "", false},  // a lead byte without its follower
                {head + "\x80" + tail, "", false},  // a follower without its lead byte
            };
            for (const Variant& v : variants)
                for (const std::string& rest : after) {
                    const std::string text = "[\"" + v.json + "\"" + rest;
                    SCOPED_TRACE(testing::PrintToString(text));
                    Outcome o = read(text);
                    ASSERT_EQ(o.value.has_value(), v.ok) << o.error.message;
                    if (!v.ok) continue;
                    const Array& a = o.value->asArray();
                    ASSERT_FALSE(a.empty());
                    EXPECT_EQ(a[0].asString(), v.expected);
                }
            // The string scan on its own, and a key.
            const std::string quoted = "\"" + variants[2].json + "\"";
            auto s = CJSONScanner::scannerWithData(quoted);
            std::string out;
            EXPECT_TRUE(s->scanJSONStringConstant(&out, nullptr));
            EXPECT_EQ(out, variants[2].expected);
            for (const Variant* keyVariant : {&variants[0], &variants[1], &variants[3]}) {
                Outcome keyed = read("{\"" + keyVariant->json + "\":1}");
                ASSERT_TRUE(keyed.value);
                EXPECT_TRUE(keyed.value->asDictionary().contains(keyVariant->expected));
            }
            Outcome badKey = read("{\"" + variants[6].json + "\":1}");
            EXPECT_FALSE(badKey.value);
            EXPECT_EQ(badKey.error.code, json::kDictionaryKey);
            // A key and its value both decoded (each into its own buffer).
            Outcome bothEscaped = read("{\"" + variants[2].json + "\":\"" + variants[4].json + "\"}");
            ASSERT_TRUE(bothEscaped.value);
            const core::Value* paired = bothEscaped.value->asDictionary().find(variants[2].expected);
            ASSERT_NE(paired, nullptr);
            EXPECT_EQ(paired->asString(), variants[4].expected);
        }
    }
}

// --- document after document -------------------------------------------------

// One deserializer reading many documents gives what a new one gives each
// time, whatever came before: documents of other shapes, failed reads that
// stopped deep inside containers, the same bytes twice.
TEST(JSONReader, ADeserializerReadsDocumentAfterDocument) {
    std::string big = "[";
    for (int i = 0; i < 5000; ++i) big += (i ? "," : "") + std::to_string(i) + ".5";
    big += "]";
    std::string records = "{\"list\":[";
    for (int i = 0; i < 300; ++i)
        records += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"name\":\"n" +
                   std::to_string(i) + "\",\"tags\":[\"a\",{\"b\":[1,2]}]}";
    records += "]}";
    const std::string documents[] = {
        records,
        big,
        "[1,[2,[3,{\"a\":[4,",
        records,
        "{\"a\":1,\"b\":{\"c\":[true,false,null]}}",
        "[{\"x\":1},{\"x\":2,\"y\":[",
        big,
        "\"text\"",
        "{\"k\":1,\"k\":2}",
        records,
    };
    auto deserializer = CJSONDeserializer::deserializer();
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& doc : documents) {
            SCOPED_TRACE(doc.substr(0, 40));
            ExactBytes bytes(doc);
            core::Error reusedError, freshError;
            auto reused = deserializer->deserialize(bytes.view(), &reusedError);
            auto fresh = CJSONDeserializer::deserializer()->deserialize(bytes.view(), &freshError);
            ASSERT_EQ(reused.has_value(), fresh.has_value());
            if (fresh) {
                EXPECT_EQ(*reused, *fresh);
                EXPECT_EQ(reused->description(), fresh->description());  // same order too
            } else {
                EXPECT_EQ(reusedError, freshError);
            }
            auto asDictionary = deserializer->deserializeAsDictionary(bytes.view(), nullptr);
            EXPECT_EQ(asDictionary.has_value(), fresh && fresh->isDictionary());
        }
}

// Containers are built at the size of the last one of their kind and depth
// and cut to fit: whatever the sizes before them (in this document or the
// last one the deserializer read), every object, and every array inside
// another array, holds exactly its elements. (The outermost open array keeps
// the reader's buffer, spare room included; an object's block has room for
// at least Dictionary::kMinimumRoom pairs.)
TEST(JSONReader, ContainersHoldExactlyTheirElements) {
    auto list = [](int count) {
        std::string s = "[";
        for (int i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(i);
        return s + "]";
    };
    auto object = [&list](int count) {
        std::string s = "{";
        for (int i = 0; i < count; ++i)
            s += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":" + list(i % 3);
        return s + "}";
    };
    // Sizes growing, shrinking and alternating at one depth, and one past
    // the largest size remembered.
    const std::vector<int> shapes[] = {{1, 2, 3, 4, 5}, {12, 12, 3, 12, 0}, {5000, 2, 5000, 4097}, {0, 0, 1}};
    std::function<void(const core::Value&, bool)> exact = [&](const core::Value& v, bool insideArray) {
        if (const auto* a = v.getArray()) {
            if (insideArray) {
                EXPECT_EQ(a->capacity(), a->size());
            }
            for (const auto& e : *a) exact(e, true);
        } else if (const auto* d = v.getDictionary()) {
            EXPECT_EQ(d->capacity(),
                      d->empty() ? 0 : std::max(d->size(), core::Value::Dictionary::kMinimumRoom));
            for (const auto& [key, value] : *d) exact(value, insideArray);
        }
    };
    auto deserializer = CJSONDeserializer::deserializer();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& sizes : shapes) {
            std::string doc = "[";
            for (size_t i = 0; i < sizes.size(); ++i)
                doc += (i ? "," : "") + list(sizes[i]) + "," + object(sizes[i] % 20) +
                       ",{\"in\":" + object(sizes[i] % 7) + "}";
            doc += "]";
            SCOPED_TRACE(doc.substr(0, 60));
            auto reused = deserializer->deserialize(doc, nullptr);
            ASSERT_TRUE(reused);
            exact(*reused, false);
            auto fresh = CJSONDeserializer::deserializer()->deserialize(doc, nullptr);
            ASSERT_TRUE(fresh);
            exact(*fresh, false);
            EXPECT_EQ(*reused, *fresh);
        }
}

// Memory running out at each allocation of a read in turn: the read throws
// std::bad_alloc, the pairs built so far (long keys and strings, nested
// objects and arrays among them) are freed once each, which the sanitizer
// checks, and the same deserializer then reads the document whole.
TEST(JSONReader, RunningOutOfMemoryAnywhereLosesNothing) {
    const std::string doc =
        R"({"a key long enough to own a block":"a string long enough to own a block","n":1,)"
        R"("inner":{"k":[1,2,{"another key long enough to own":"and another long string value"}],"x":"y"},)"
        R"("list":[{"p":"a long string value in a list entry"},{"p":2,"q":{"r":"s"}}],"last":"t"})";
    auto deserializer = CJSONDeserializer::deserializer();
    const auto whole = deserializer->deserialize(doc, nullptr);
    ASSERT_TRUE(whole);
    std::optional<Value> read;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            read.reset();
            read = deserializer->deserialize(doc, nullptr);
        },
        [&](const core::testing::FailedAllocationRun& run) {
            if (!run.fired) {
                EXPECT_TRUE(read && *read == *whole);
                return true;
            }
            EXPECT_TRUE(run.threwBadAlloc) << "allocation " << run.nth << " failed without an exception";
            const auto again = deserializer->deserialize(doc, nullptr);
            EXPECT_TRUE(again && *again == *whole) << run.nth;
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
}

// Objects in a row mostly repeat the keys before them, and the reader first
// compares each key with the one at the same place in the last object at its
// depth. Keys that differ from it in one byte anywhere (the closing quotation
// mark and the colon too), in length, in the space before the colon, or that
// need the general path (escapes, non-ASCII, long), and keys near the end of
// the data, each in an exact buffer: every object holds exactly its keys in
// order.
TEST(JSONReader, KeysLikeTheLastObjectsAreReadAsWritten) {
    std::mt19937 rng(424242);
    const std::string variants[] = {"name",           "namf",
                                    "nbme",           "nam",
                                    "names",          "na\\\\me",
                                    "n\xc3\xa9m",     "nameisquiteal",
                                    "nameisquitealo", "nameisquitealongone"};
    const std::string decoded[] = {"name",           "namf",
                                   "nbme",           "nam",
                                   "names",          "na\\me",
                                   "n\xc3\xa9m",     "nameisquiteal",
                                   "nameisquitealo", "nameisquitealongone"};
    for (int round = 0; round < 40; ++round) {
        std::string doc = "[";
        std::vector<std::vector<std::string>> expected;
        const int objects = 1 + static_cast<int>(rng() % 6);
        for (int o = 0; o < objects; ++o) {
            doc += o ? ",{" : "{";
            expected.emplace_back();
            const int pairs = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < pairs; ++k) {
                // Mostly the first key (a repeat), so that each variant follows it somewhere.
                const size_t pick = rng() % 3 ? 0 : rng() % std::size(variants);
                const std::string suffix = std::to_string(k);
                doc += (k ? ",\"" : "\"") + variants[pick] + suffix + "\"" + (rng() % 4 ? ":" : " :") +
                       std::to_string(k);
                expected.back().push_back(decoded[pick] + suffix);
            }
            doc += "}";
        }
        doc += "]";
        SCOPED_TRACE(doc);
        Outcome o = read(doc);  // the last object's keys lie near the end of the data
        ASSERT_TRUE(o.value) << o.error.message;
        const Array& objectsRead = o.value->asArray();
        ASSERT_EQ(objectsRead.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            std::vector<std::string> keys;
            for (const auto& [key, value] : objectsRead[i].asDictionary()) keys.push_back(key.str());
            EXPECT_EQ(keys, expected[i]);
        }
    }
    // One byte changed at every place of a repeated key, its quotation marks
    // and colon included: read as the changed text or refused as before.
    const std::string pair = "\"abcdefghijk\":1";
    for (size_t at = 0; at < pair.size() - 1; ++at) {
        std::string changed = pair;
        changed[at] = 'Z';
        const std::string doc = "[{" + pair + "},{" + changed + "},{" + pair + "}]";
        SCOPED_TRACE(doc);
        Outcome twice = read(doc);
        Outcome alone = read("[{" + changed + "}]");
        ASSERT_EQ(twice.value.has_value(), alone.value.has_value());
        if (!alone.value) {
            EXPECT_EQ(twice.error.code, alone.error.code);
            continue;
        }
        EXPECT_EQ(twice.value->asArray()[1], alone.value->asArray()[0]);
        EXPECT_EQ(twice.value->asArray()[2], twice.value->asArray()[0]);
    }
}

// --- quote runs and nesting --------------------------------------------------

TEST(JSONReader, NotQuoteRuns) {
    auto s = CJSONScanner::scannerWithData("abcdefghij\\k\"");
    std::string out;
    EXPECT_TRUE(s->scanNotQuoteCharactersIntoString(&out));
    EXPECT_EQ(out, "abcdefghij");
    EXPECT_FALSE(s->scanNotQuoteCharactersIntoString(&out));
    EXPECT_EQ(s->currentCharacter(), '\\');
}

TEST(JSONReader, NestingLimit) {
    auto nested = [](size_t depth, bool objects) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += objects ? "{\"a\":" : "[";
        s += "1";
        for (size_t i = 0; i < depth; ++i) s += objects ? "}" : "]";
        return s;
    };
    for (bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        EXPECT_TRUE(read(nested(CJSONScanner::kDefaultMaximumDepth, objects)).value);
        Outcome deep = read(nested(CJSONScanner::kDefaultMaximumDepth + 1, objects));
        EXPECT_FALSE(deep.value);
        // The limit passes up through every container as it is.
        EXPECT_EQ(deep.error.code, json::kNestingTooDeep);
        EXPECT_NE(deep.error.message.find("512"), std::string::npos) << deep.error.message;
    }
    // A scanner may have a lower limit.
    std::string three = nested(3, false);
    auto s = CJSONScanner::scannerWithData(three);
    s->setMaximumDepth(2);
    core::Error error;
    EXPECT_FALSE(s->scanJSONObject(nullptr, &error));
    EXPECT_EQ(error.code, json::kNestingTooDeep);
    s->setMaximumDepth(3);
    s->setScanLocation(0);
    EXPECT_TRUE(s->scanJSONObject(nullptr, &error));
    EXPECT_THROW(s->setMaximumDepth(0), core::Exception);
    EXPECT_THROW(s->setMaximumDepth(CJSONScanner::kMaximumDepthCeiling + 1), core::Exception);
}

}  // namespace
