// The JSON writer: the text of each kind of value, string escapes, refused
// values, and a round trip of generated values through the writer and the
// reader, with an independent parser accepting every text and agreeing on
// its content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"
#include "json/JSONErrors.h"
#include "json/Utf8.h"
#include "json/testing/TestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Value;
using Dictionary = Value::Dictionary;
using Array = Value::Array;

namespace {

// Takes a serializer on every call and lets its exceptions through, which the tests for refused
// values rely on.
std::string write(const Value& v) {
    return CJSONSerializer::serializer()->serializeObject(v);
}

TEST(JSONWriter, TextOfEachKind) {
    struct Case {
        Value value;
        std::string text;
    };
    // The integer 1 and the real 1.0 share the text "1", so a reader cannot tell from the text
    // which kind was written. The empty containers and -0.0 are listed because their text is easy
    // to lose or shorten.
    const std::vector<Case> cases = {
        {Value(), "null"},
        {Value(true), "true"},
        {Value(false), "false"},
        {Value(1), "1"},  // an integer stays an integer; a boolean is never one
        {Value(1.0), "1"},
        {Value(2.5), "2.5"},
        {Value(-7), "-7"},
        {Value(INT64_MIN), "-9223372036854775808"},
        {Value(0.1), "0.1"},
        {Value(1e20), "1e+20"},
        {Value(-0.0), "-0"},
        {Value(5e-324), "5e-324"},
        {Value(Array{}), "[]"},
        {Value(Dictionary{}), "{}"},
        {Value(Array{5, 5}), "[5,5]"},
        {Value(Array{Value(), Array{true}, Dictionary{{"k", "v"}}}), R"([null,[true],{"k":"v"}])"},
        // Pairs in the dictionary's own order, no white space.
        {Value(Dictionary{{"b", 1}, {"a", Array{}}, {"c", Dictionary{}}}), R"({"b":1,"a":[],"c":{}})"},
        {Value("a/b"), R"("a\/b")"},
        {Value(Value::Data{'h', 'i', '"'}), R"("hi\"")"},  // data is written as its UTF-8 text
        {Value("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x80\xa8\x7f"),
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x80\xa8\x7f\""},
    };
    for (const auto& c : cases) EXPECT_EQ(write(c.value), c.text) << c.value.description();

    // The entry points for single kinds are called directly as well, since write() goes through
    // serializeObject alone. serializeNumber takes a boolean too and gives "true", not "1".
    auto serializer = CJSONSerializer::serializer();
    EXPECT_EQ(serializer->serializeNull(), "null");
    EXPECT_EQ(serializer->serializeNumber(Value(true)), "true");
    EXPECT_EQ(serializer->serializeNumber(Value(12)), "12");
    EXPECT_EQ(serializer->serializeString("q\""), R"("q\"")");
    EXPECT_EQ(serializer->serializeArray(Array{1, "x"}), R"([1,"x"])");
    EXPECT_EQ(serializer->serializeDictionary(Dictionary{{"a", Value()}}), R"({"a":null})");
}

TEST(JSONWriter, EveryControlCharacterIsEscaped) {
    for (int c = 0; c < 0x20; ++c) {
        std::string expected;
        switch (c) {
            case '\b':
                expected = "\\b";
                break;
            case '\f':
                expected = "\\f";
                break;
            case '\n':
                expected = "\\n";
                break;
            case '\t':
                expected = "\\t";
                break;
            default: {
                // The escape takes six characters and the terminator one, so eight bytes are
                // enough for every value of c below 0x20.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                expected = buf;
            }
        }
        // The count-and-character constructor is needed for c == 0: a string built from a C string
        // would end at the zero byte and be empty.
        EXPECT_EQ(write(Value(std::string(1, static_cast<char>(c)))), "\"" + expected + "\"") << c;
    }
    EXPECT_EQ(write(Value("a\rb")), R"("a\u000db")");  // carriage return too
    // The input is two characters, a backslash and a quote, and each gets its own backslash, so
    // four characters stand between the outer quotes.
    EXPECT_EQ(write(Value(R"(\")")), R"("\\\"")");
    // Keys get the same escapes.
    EXPECT_EQ(write(Value(Dictionary{{"a\r\"", 1}})), R"({"a\u000d\"":1})");
}

// Strings of every length around the 15 bytes a value holds in place, with
// a byte that needs an escape or a UTF-8 check at every place, as values and
// as keys, against an escape written byte by byte; many of them in one array,
// so that pieces land at every distance from the end of the writer's block.
TEST(JSONWriter, StringsOfEveryLengthWithASpecialByteAnywhere) {
    auto escaped = [](const std::string& s) {
        std::string out = "\"";
        // The bytes must be read as unsigned: where char is signed, 0xc3 would be negative, pass
        // the test for c < 0x20 and be escaped instead of copied.
        for (unsigned char c : s) {
            if (c == '"' || c == '\\' || c == '/') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    };
    // The first five need an escape. 0x7f and the two-byte and three-byte characters must be
    // copied unchanged.
    const std::string specials[] = {"\x01", "\n", "\"", "\\", "/", "\x7f", "\xc3\xa9", "\xe2\x82\xac"};
    Array all;
    std::string allText = "[";
    for (size_t length = 0; length <= 20; ++length) {
        const std::string plain(length, 'k');
        // The last position, at == length, puts the special after all the plain bytes. Lengths 0
        // to 20 give 231 positions, and with eight specials 1848 strings of 1 to 23 bytes.
        for (size_t at = 0; at <= length; ++at)
            for (const std::string& special : specials) {
                const std::string s = plain.substr(0, at) + special + plain.substr(at);
                SCOPED_TRACE(testing::PrintToString(s));
                EXPECT_EQ(write(Value(s)), escaped(s));
                EXPECT_EQ(write(Value(Dictionary{{s, 1}})), "{" + escaped(s) + ":1}");
                EXPECT_EQ(write(Value(plain)), escaped(plain));
                // A lone lead byte or a byte that cannot start a character.
                for (const char* bad : {"\xc3", "\xff"}) {
                    // 0xc3 needs a continuation byte after it but is followed by 'k' or, at the
                    // last position, by the end of the string, so both ways of cutting a character
                    // short are tried. 0xff occurs nowhere in valid UTF-8.
                    const std::string broken = plain.substr(0, at) + bad + plain.substr(at);
                    core::testing::expectException([&] { write(Value(broken)); }, json::kGenericException,
                                                   "Could not serialize");
                    // The same broken bytes as a key must be refused too, even though the value
                    // beside them is fine.
                    core::testing::expectException(
                        [&] {
                            write(Value(Dictionary{{broken, 1}}));
                        },
                        json::kGenericException, "Could not serialize");
                }
                all.emplace_back(s);
                // The size is 1 while only the opening bracket is there, so the first element gets
                // no comma before it.
                allText += (allText.size() > 1 ? "," : "") + escaped(s);
            }
    }
    EXPECT_EQ(write(Value(all)), allText + "]");
}

// A refusal must come from any depth, and its reason names the refused value itself, not its
// container: -inf inside a dictionary is reported as '-inf', and a date inside an array as type
// 'date'.
TEST(JSONWriter, ValuesWithoutJsonTextRaise) {
    struct Case {
        Value value;
        const char* reasonStart;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {Value(Value::Date{0}), "Cannot serialize data of type 'date'"},
        {Value(Array{1, Value::Date{0}}), "Cannot serialize data of type 'date'"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "Could not serialize object 'nan'"},
        {Value(inf), "Could not serialize object 'inf'"},
        {Value(Dictionary{{"x", -inf}}), "Could not serialize object '-inf'"},
        {Value("ok \xff"), "Could not serialize object '\"ok \xff\"'"},
        {Value("\xed\xa0\x80"), "Could not serialize object"},  // an encoded surrogate
        {Value(Value::Data{0xc3}), "Could not serialize object '<c3>'"},
        {Value(Dictionary{{"\xc3", 1}}), "Could not serialize object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        core::testing::expectException([&] { write(c.value); }, json::kGenericException, c.reasonStart);
    }
    // serializeNumber goes by the kind of the value, so the string "1" is refused although it
    // reads as a number.
    EXPECT_THROW(CJSONSerializer::serializer()->serializeNumber(Value("1")), core::Exception);
    EXPECT_THROW(CJSONSerializer::serializer()->serializeString("\x80"), core::Exception);
    // A long value is quoted shortly.
    try {
        // The bad byte comes last, after 10000 good ones, so a reason quoting the whole value
        // would be far over the limit of 300 characters.
        write(Value(Array{std::string(10000, 'a') + "\xff"}));
        // Reached only when write() returns normally; without it a missing exception would let the
        // test pass.
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_LT(e.reason().size(), 300u);
    }
}

// --- Round trip ------------------------------------------------------------

std::string randomString(std::mt19937& rng) {
    // Code points picked for their edges: characters with escapes, zero, the last control
    // character, the line separators U+2028 and U+2029, the last three-byte code point U+FFFF and
    // the last one of all, U+10FFFF.
    static const char32_t kSpecial[] = {U'"',   U'\\',  U'/',   U'\b',   U'\f',   U'\n',  U'\r',
                                        U'\t',  0,      0x1f,   0x7f,    0xe9,    0x20ac, 0x2028,
                                        0x2029, 0xfffd, 0xffff, 0x1f600, 0x10ffff};
    std::string s;
    // Zero to eleven characters of up to four bytes each, so the strings fall on both sides of the
    // 15 bytes held in place.
    size_t len = rng() % 12;
    for (size_t i = 0; i < len; ++i) {
        char32_t c;
        switch (rng() % 4) {
            case 0:
                c = kSpecial[rng() % std::size(kSpecial)];
                break;
            case 1:
                // Gives 0x20 to 0x7e, the printable ASCII characters.
                c = static_cast<char32_t>(0x20 + rng() % 0x5f);
                break;
            case 2:
                c = rng() % 0x20;
                break;
            default:
                // Surrogates are drawn again, because the writer refuses their encoding and the
                // round trip would fail on a value that has no JSON text.
                do c = static_cast<char32_t>(rng() % 0x110000);
                while (c >= 0xd800 && c <= 0xdfff);
        }
        json::appendUtf8(s, c);
    }
    return s;
}

// Mixes three sorts of reals: exact multiples of 1/64 up to about 33.5 million in size, evenly
// spread values within a million of zero, and any finite bit pattern, which brings in very large,
// very small and subnormal numbers.
double randomReal(std::mt19937& rng) {
    switch (rng() % 3) {
        case 0:
            return static_cast<double>(static_cast<int32_t>(rng())) / 64;
        case 1:
            return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
        default: {
            double d;
            do {
                uint64_t bits = static_cast<uint64_t>(rng()) << 32 | rng();
                // Copying the bytes turns the bit pattern into a double without breaking the
                // aliasing rules.
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
    }
}

Value randomValue(std::mt19937& rng, int depth) {
    // From depth 4 on only the five scalar kinds can be drawn. Containers therefore occur at
    // depths 0 to 3, and the recursion ends.
    switch (rng() % (depth >= 4 ? 5 : 7)) {
        case 0:
            return Value();
        case 1:
            return Value(rng() % 2 == 0);
        case 2: {
            // Integers that a double holds exactly (the reader gives reals).
            int64_t limit = int64_t{1} << 53;
            return Value(std::uniform_int_distribution<int64_t>(-limit, limit)(rng));
        }
        case 3:
            return Value(randomReal(rng));
        case 4:
            return Value(randomString(rng));
        case 5: {
            Array a;
            for (size_t n = rng() % 6; n > 0; --n) a.push_back(randomValue(rng, depth + 1));
            return Value(std::move(a));
        }
        default: {
            Dictionary d;
            for (size_t n = rng() % 6; n > 0; --n) d.set(randomString(rng), randomValue(rng, depth + 1));
            return Value(std::move(d));
        }
    }
}

// Rebuilds the parsed tree as a Value by recursion. The parser keeps object keys sorted, so pairs
// may come back in another order than they were written, and the comparison in the test relies on
// that order not counting.
Value fromIndependentParser(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return Value();
        case nlohmann::json::value_t::boolean:
            return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Value(j.get<int64_t>());
        // The parser stores a whole number without a minus sign as unsigned and one with it as
        // signed, so 5 arrives here and -5 in the case above.
        case nlohmann::json::value_t::number_unsigned:
            return Value(j.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return Value(j.get<double>());
        case nlohmann::json::value_t::string:
            return Value(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            Array a;
            for (const auto& e : j) a.push_back(fromIndependentParser(e));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            Dictionary d;
            for (const auto& [key, value] : j.items()) d.set(key, fromIndependentParser(value));
            return Value(std::move(d));
        }
        default:
            ADD_FAILURE() << "unexpected type";
            return Value();
    }
}

TEST(JSONWriter, GeneratedValuesRoundTripAndAnIndependentParserAgrees) {
    // The fixed seed repeats the same sequence of draws on every run, so a failing round can be
    // reproduced.
    std::mt19937 rng(20240611);
    auto deserializer = CJSONDeserializer::deserializer();
    for (int round = 0; round < 2000; ++round) {
        Value original = randomValue(rng, 0);
        std::string text = write(original);
        SCOPED_TRACE(text);

        core::Error error;
        std::optional<Value> back = deserializer->deserialize(text, &error);
        // This must be an ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(back) << error.message;
        ASSERT_EQ(*back, original) << back->description();

        nlohmann::json independent;
        try {
            independent = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            // FAIL leaves the test at once, so a null left over from the failed parse is not
            // compared with the original.
            FAIL() << "independent parser refused the text: " << e.what();
        }
        EXPECT_EQ(fromIndependentParser(independent), original);
    }
}

}  // namespace
