// The data scanner: bounded reads, runs, fixed strings, numbers, searches,
// position handling, and block and line comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "json/CDataScanner.h"
#include "json/JSONErrors.h"
#include "json/NumberText.h"
#include "json/testing/TestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using json::CharacterSet;

namespace {

TEST(DataScanner, EmptyDataIsAtEndAndHasNoCurrentByte) {
    auto s = CDataScanner::scannerWithData("");
    EXPECT_TRUE(s->isAtEnd());
    EXPECT_EQ(s->currentCharacter(), CDataScanner::kEndOfData);
    EXPECT_EQ(s->scanCharacter(), CDataScanner::kEndOfData);
    EXPECT_FALSE(s->scanCharacter('a'));
    EXPECT_EQ(s->scanLocation(), 0u);
    double d = 7;
    EXPECT_FALSE(s->scanNumber(&d));
    EXPECT_EQ(d, 7);
    EXPECT_FALSE(s->scanCStyleComment(nullptr));
    EXPECT_FALSE(s->scanCPlusPlusStyleComment(nullptr));
}

TEST(DataScanner, SingleBytesAndFixedStrings) {
    ExactBytes bytes("ab\xff");
    auto s = CDataScanner::scannerWithData(bytes.view());
    EXPECT_EQ(s->currentCharacter(), 'a');
    EXPECT_FALSE(s->scanCharacter('b'));
    EXPECT_TRUE(s->scanCharacter('a'));
    EXPECT_EQ(s->scanCharacter(), 'b');
    EXPECT_EQ(s->currentCharacter(), 0xff);  // bytes are 0 to 255, never negative
    EXPECT_EQ(s->scanCharacter(), 0xff);
    EXPECT_TRUE(s->isAtEnd());
    EXPECT_EQ(s->scanCharacter(), CDataScanner::kEndOfData);

    std::string out;
    s->setScanLocation(0);
    EXPECT_FALSE(s->scanString("abcd", &out));  // longer than what remains
    EXPECT_FALSE(s->scanUTF8String("b", &out));
    EXPECT_EQ(s->scanLocation(), 0u);
    EXPECT_TRUE(s->scanUTF8String("ab", &out));
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(s->scanLocation(), 2u);
    EXPECT_EQ(s->remainingString(), "\xff");
    EXPECT_EQ(s->scanLocation(), 2u);
}

TEST(DataScanner, RunsOfCharacterSets) {
    ExactBytes bytes("  \t12ab");
    auto s = CDataScanner::scannerWithData(bytes.view());
    std::string out = "unchanged";
    auto digits = CharacterSet::characterSetWithCharactersInString("0123456789");
    EXPECT_FALSE(s->scanCharactersFromSet(digits, &out));
    EXPECT_EQ(out, "unchanged");
    s->skipWhitespace();
    EXPECT_EQ(s->scanLocation(), 3u);
    EXPECT_TRUE(s->scanCharactersFromSet(digits, &out));
    EXPECT_EQ(out, "12");
    EXPECT_FALSE(s->scanUpToCharactersFromSet(CharacterSet::characterSetWithCharactersInString("a"), &out));
    EXPECT_TRUE(s->scanUpToCharactersFromSet(digits, &out));  // runs to the end
    EXPECT_EQ(out, "ab");
    EXPECT_TRUE(s->isAtEnd());

    // Every white-space byte of the default locale, and no other.
    auto w = CDataScanner::scannerWithData(" \t\n\v\f\rx");
    w->skipWhitespace();
    EXPECT_EQ(w->currentCharacter(), 'x');
    auto nbsp = CDataScanner::scannerWithData("\xa0x");
    nbsp->skipWhitespace();
    EXPECT_EQ(nbsp->scanLocation(), 0u);
}

TEST(DataScanner, ScanUpToStringStopsOnTheMatch) {
    auto s = CDataScanner::scannerWithData("abcbcd");
    std::string out;
    EXPECT_TRUE(s->scanUpToString("bc", &out));
    EXPECT_EQ(out, "a");
    EXPECT_EQ(s->scanLocation(), 1u);            // on the first byte of the match
    EXPECT_TRUE(s->scanUpToString("bc", &out));  // nothing before it: still true
    EXPECT_EQ(out, "");
    EXPECT_EQ(s->scanLocation(), 1u);
    EXPECT_FALSE(s->scanUpToString("x", &out));
    EXPECT_EQ(s->scanLocation(), 1u);
    EXPECT_FALSE(s->scanUpToString("cdx", &out));  // would run past the end
}

TEST(DataScanner, Numbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        size_t location;  // after the scan
    };
    const Case cases[] = {
        {"-12.5e3,", true, -12500, 7},  // stops before the comma
        {"+1", false, 0, 0},            // the plus sign is not a number character
        {"-", false, 0, 0},             // no digit: no number (not zero)
        {"-.", false, 0, 0},
        {"e5", false, 0, 0},
        {".5", true, 0.5, 2},
        {"1.", true, 1, 2},
        {"1.5.3x", true, 1.5, 5},  // the whole run is consumed
        {"1e", true, 1, 2},
        {"1e-2", true, 0.01, 4},
        {"1e+2,", true, 100, 4},  // an exponent's plus sign belongs to the number
        {"1+2", true, 1, 1},      // elsewhere it does not
        {"12-3", true, 12, 4},
        {"007", true, 7, 3},
        {"1e999", false, 0, 0},  // beyond a double
        {"1e-999", true, 0, 6},  // below the smallest double: zero
        {"9007199254740993", true, 9007199254740992.0, 16},
        {"0.1", true, 0.1, 3},
        {"123456789012345678901234567890", true, 123456789012345678901234567890.0, 30},
        {"2.2250738585072011e-308", true, 2.2250738585072011e-308, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExactBytes bytes(c.text);
        auto s = CDataScanner::scannerWithData(bytes.view());
        double d = -1;
        EXPECT_EQ(s->scanNumber(&d), c.ok);
        if (c.ok) {
            EXPECT_EQ(d, c.value);
        }
        EXPECT_EQ(s->scanLocation(), c.location);
    }
    // The set of number characters can be changed.
    auto s = CDataScanner::scannerWithData("+1");
    s->setDoubleCharacters(CharacterSet::characterSetWithCharactersInString("+0123456789"));
    double d = 0;
    EXPECT_TRUE(s->scanNumber(&d));
    EXPECT_EQ(d, 1);
}

// Numbers of every length up to 25 digits, with and without a fraction and
// an exponent (up to beyond the largest and below the smallest double), read
// to the correctly rounded double, or refused when that is infinite, with the
// C library's strtod as the reference, and stopped at the right byte. Each
// number is followed by a byte that is not a number character (or by the end
// of the data), among them the neighbours of the digits in ASCII and the
// bytes 0xFA-0xFF whose sum with 6 carries out of the byte, with 0 to 9 more
// bytes after it. Then numbers on the edges of rounding: half way between
// two doubles, around the smallest and the largest.
TEST(DataScanner, NumbersOfEveryShapeAreRoundedCorrectlyAndEndInPlace) {
    auto check = [](const std::string& number, const std::string& after) {
        const std::string text = number + after;
        SCOPED_TRACE(text);
        ExactBytes bytes(text);
        auto s = CDataScanner::scannerWithData(bytes.view());
        const double expected = std::strtod(number.c_str(), nullptr);
        double d = 0;
        if (std::isinf(expected)) {
            EXPECT_FALSE(s->scanNumber(&d));
            EXPECT_EQ(s->scanLocation(), 0u);
            return;
        }
        ASSERT_TRUE(s->scanNumber(&d));
        EXPECT_EQ(d, expected);
        EXPECT_EQ(std::signbit(d), std::signbit(expected));
        EXPECT_EQ(s->scanLocation(), number.size());
    };
    std::mt19937_64 rng(20240611);
    auto digits = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
        return s;
    };
    const std::string followers[] = {"", ",", "]", " ", "/", ":", "x", "\xfa", "\xff", "\x80"};
    for (size_t intDigits = 0; intDigits <= 25; ++intDigits)
        for (size_t fracDigits : {0, 1, 3, 7, 8, 9, 16, 17, 20}) {
            if (intDigits + fracDigits == 0) continue;
            for (int form = 0; form < 6; ++form) {
                std::string number = (form & 1 ? "-" : "") + digits(intDigits);
                if (fracDigits) number += "." + digits(fracDigits);
                if (form >= 4)
                    number += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
                else if (form >= 2)
                    number += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
                const std::string& follower = followers[rng() % std::size(followers)];
                check(number, follower + digits(follower.empty() ? 0 : rng() % 10));
            }
        }
    const char* const edges[] = {
        "9007199254740993",  // half way: to even, below
        "9007199254740995",  // half way: to even, above
        "9007199254740993.0000000001",
        "1e23",
        "8.98846567431157953e307",
        "1.7976931348623157e308",   // the largest double
        "1.7976931348623158e308",   // still rounds to it
        "1.7976931348623159e308",   // infinite: refused
        "2.2250738585072011e-308",  // just below the smallest normal double
        "2.2250738585072012e-308",  // rounds up to it
        "4.9406564584124654e-324",  // the smallest subnormal
        "2.4703282292062327e-324",  // just below half of it: zero
        "2.4703282292062328e-324",  // just above half of it
        "1e-342",
        "1e-400",
        "-0.0e5",
        "18446744073709551615",
        "18446744073709551616",
        "7.2057594037927933e16",
    };
    for (const char* edge : edges) check(edge, "");
    // Nineteen-digit numbers next to the midpoint of two neighbouring doubles
    // of every magnitude, where a product a carry short rounds the wrong way.
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = rng() & 0x7FEFFFFFFFFFFFFFull;
        double below;
        std::memcpy(&below, &bits, sizeof below);
        long double middle = (static_cast<long double>(below) + std::nextafter(below, INFINITY)) / 2;
        char text[48];
        std::snprintf(text, sizeof text, "%.18Le", middle);
        check(text, "");
    }
}

// The reader's inline path for short numbers against the general one, on
// the same bytes: where the short path takes a number it must give the same
// bits and stop at the same byte; everything it leaves (exponents, more than
// 15 digits, 16 bytes of digits and points, runs that go on) is left to the
// general path. Then random short decimals of every split, sign and
// follower.
TEST(DataScanner, ShortNumbersReadAsTheGeneralPathReadsThem) {
    auto compare = [](const std::string& text, bool expectShort) {
        SCOPED_TRACE(text);
        ExactBytes bytes(text);
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.view().data());
        const uint8_t* end = p + text.size();
        double general = -1, quick = -1;
        const uint8_t* generalEnd =
            json::scanNumberRun(p, end, json::standardNumberCharacters(), true, &general);
        const uint8_t* quickEnd = json::scanShortDecimal(p, end, &quick);
        EXPECT_EQ(quickEnd != nullptr, expectShort);
        if (!quickEnd) return;
        ASSERT_NE(generalEnd, nullptr);
        EXPECT_EQ(quickEnd, generalEnd);
        uint64_t quickBits, generalBits;
        std::memcpy(&quickBits, &quick, 8);
        std::memcpy(&generalBits, &general, 8);
        EXPECT_EQ(quickBits, generalBits) << quick << " against " << general;
    };
    const struct {
        const char* text;
        bool isShort;
    } cases[] = {
        {"0", true},
        {"-0", true},  // negative zero, as the general path gives
        {"-0.0", true},
        {"0.000,", true},
        {"007", true},  // leading zeros are read, as they always were
        {"-007.50]", true},
        {"1.", true},
        {"-.5", true},
        {"1+2", true},  // a plus sign ends the number unless an exponent letter precedes it
        {"1x", true},
        {"4.35", true},  // not exact in binary: one division rounds it
        {"0.1", true},
        {"123456789012345", true},  // 15 digits
        {"-999999999999999}", true},
        {"0.0000000000001", true},  // 14 digits with the leading zero
        {"1234567.1234567 ", true},
        {"12345678.12345678", false},  // 16 digits and points: given up at once
        {"1234567890123456", false},   // 16 digits
        {"9007199254740993", false},   // 17 significant digits: half way, to even
        {"12345678901234567", false},
        {"0.000000000000001", false},
        {"0.1234567890123456", false},
        {"1e5", false},  // exponents
        {"1E5", false},
        {"1.5e-3", false},
        {"1e+20", false},
        {"1e999", false},  // beyond a double: refused by the general path
        {"1.5.3", false},  // runs that go on
        {"12-3", false},
        {"1-", false},
        {"-", false},  // no digit
        {"-.", false},
        {".", false},
        {"", false},
    };
    for (const auto& c : cases) compare(c.text, c.isShort);

    std::mt19937_64 rng(5551212);
    const char* const followers[] = {"", ",", "]", "}", " ", "x", "+", "\xff"};
    size_t taken = 0;
    for (int i = 0; i < 100000; ++i) {
        const int intDigits = static_cast<int>(rng() % 17);
        const int fracDigits = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 17);  // -1: no point
        std::string text = rng() % 2 ? "-" : "";
        for (int d = 0; d < intDigits; ++d) text.push_back(static_cast<char>('0' + rng() % 10));
        if (fracDigits >= 0) {
            text.push_back('.');
            for (int d = 0; d < fracDigits; ++d) text.push_back(static_cast<char>('0' + rng() % 10));
        }
        const int digits = intDigits + std::max(fracDigits, 0);
        const size_t numberBytes = text.size() - (text[0] == '-');
        text += followers[rng() % std::size(followers)];
        // Up to 15 bytes of digits and point are always taken; from 16 on the
        // short path may give up before reading them.
        if (digits >= 1 && digits <= json::kShortDecimalDigits && numberBytes <= 15) {
            compare(text, true);
            ++taken;
        } else if (digits == 0 || digits > json::kShortDecimalDigits) {
            compare(text, false);
        } else {
            double ignored;
            const auto* p = reinterpret_cast<const uint8_t*>(text.data());
            if (json::scanShortDecimal(p, p + text.size(), &ignored)) compare(text, true);
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(taken, 10000u);
}

TEST(DataScanner, DataAndLocation) {
    std::string text = "abc";
    auto s = CDataScanner::scannerWithData(text);
    s->setScanLocation(2);
    s->setData(text);  // the same bytes: nothing changes
    EXPECT_EQ(s->scanLocation(), 2u);
    std::string other = "xyz";
    s->setData(other);  // new bytes: back to the start
    EXPECT_EQ(s->scanLocation(), 0u);
    EXPECT_EQ(s->data(), "xyz");
    s->setScanLocation(3);
    EXPECT_TRUE(s->isAtEnd());
    core::testing::expectException([&] { s->setScanLocation(4); }, core::kRange, "");
    EXPECT_EQ(s->scanLocation(), 3u);
}

TEST(DataScanner, LineComments) {
    struct Case {
        const char* text;
        const char* comment;
        const char* rest;
    };
    const Case cases[] = {
        {"// word\r\nx", " word", "x"},  // both line-break bytes consumed
        {"//\nx", "", "x"},              // ends at once
        {"// to the end", " to the end", ""},
        {"//a\fb", "a", "b"},
        {"//a\x85z", "a", "z"},  // a byte of the value of U+0085 ends it too
        {"//a\n\n\r\nb", "a", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExactBytes bytes(c.text);
        auto s = CDataScanner::scannerWithData(bytes.view());
        std::string out = "unchanged";
        ASSERT_TRUE(s->scanCPlusPlusStyleComment(&out));
        EXPECT_EQ(out, c.comment);
        EXPECT_EQ(s->remainingString(), c.rest);
    }
    auto s = CDataScanner::scannerWithData("/ x");
    EXPECT_FALSE(s->scanCPlusPlusStyleComment(nullptr));
    EXPECT_EQ(s->scanLocation(), 0u);
}

TEST(DataScanner, BlockComments) {
    auto ok = CDataScanner::scannerWithData("/* a * b */x");
    std::string out;
    ASSERT_TRUE(ok->scanCStyleComment(&out));
    EXPECT_EQ(out, " a * b ");
    EXPECT_EQ(ok->remainingString(), "x");

    auto empty = CDataScanner::scannerWithData("/**/");
    ASSERT_TRUE(empty->scanCStyleComment(&out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(empty->isAtEnd());

    struct Bad {
        const char* text;
        const char* reason;
    };
    const Bad bad[] = {
        {"/* a /* b */", "C style comments should not be nested."},
        {"/* never closed", "Started to scan a C style comment but it wasn't terminated."},
        {"/*/", "Started to scan a C style comment but it wasn't terminated."},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        ExactBytes bytes(b.text);
        auto s = CDataScanner::scannerWithData(bytes.view());
        core::testing::expectException([&] { s->scanCStyleComment(&out); }, json::kGenericException,
                                       b.reason);
    }
}

TEST(DataScanner, LinebreakSet) {
    CharacterSet set = CharacterSet::linebreaksCharacterSet();
    for (char32_t c : {U'\n', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'}) EXPECT_TRUE(set.contains(c));
    for (char32_t c : {U' ', U'\v', U'\t', U'a', U'\u2027'}) EXPECT_FALSE(set.contains(c));
    CharacterSet fromText = CharacterSet::characterSetWithCharactersInString("a\u00e9\u2028");
    EXPECT_TRUE(fromText.containsByte(0xe9));  // a byte is tested as the character of its value
    EXPECT_TRUE(fromText.contains(U'\u2028'));
    EXPECT_FALSE(fromText.containsByte(0xc3));
}

}  // namespace
