#pragma once
// Malformed and hostile JSON texts, by name, for the hostile-input table of
// json_tests and for fuzz seed corpora. None reads as a value: each must
// fail with a clear error. Large ones are built by code.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace json::testing {

// `levels` arrays each holding the next, closed (or left open).
inline std::string nestedArrays(size_t levels, bool closed = true) {
    return std::string(levels, '[') + (closed ? std::string(levels, ']') : std::string());
}

// `levels` objects each holding the next under the key "a", closed (or left open).
inline std::string nestedObjects(size_t levels, bool closed = true) {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += "{\"a\":";
    text += "0";
    if (closed) text += std::string(levels, '}');
    return text;
}

// `pairs` arrays each holding an object holding the next array, closed.
inline std::string nestedArraysAndObjects(size_t pairs) {
    std::string text;
    for (size_t i = 0; i < pairs; ++i) text += "[{\"k\":";
    text += "0";
    for (size_t i = 0; i < pairs; ++i) text += "}]";
    return text;
}

inline std::vector<std::pair<std::string, std::string>> hostileJsonTexts() {
    const size_t kDeep = 100000;
    return {
        // nesting far beyond any limit
        {"ArraysOpenedDeep", nestedArrays(kDeep, false)},
        {"ArraysNestedDeep", nestedArrays(kDeep)},
        {"ObjectsOpenedDeep", nestedObjects(kDeep, false)},
        {"ArraysAndObjectsNestedDeep", nestedArraysAndObjects(kDeep)},
        // invalid UTF-8, inside and outside strings
        {"Utf8LoneContinuation", "\"\x80\""},
        {"Utf8CutSequence", "\"\xc3\""},
        {"Utf8BadSecondByte", "\"\xe2\x28\xa1\""},
        {"Utf8BadFourByte", "\"\xf0\x28\x8c\x28\""},
        {"Utf8FiveBytes", "\"\xf8\x88\x80\x80\x80\""},
        {"Utf8ByteOrderBytes", "\"\xfe\xff\""},
        {"Utf8OutsideString", "\xc3\xa9"},
        {"Utf8InArray", "[\xff]"},
        {"Utf8OverlongKey", "{\"\xc0\x80\":1}"},
        // escapes cut at the end of the data
        {"EscapeU", "\"\\u"},
        {"EscapeU0", "\"\\u0"},
        {"EscapeU00", "\"\\u00"},
        {"EscapeU004", "\"\\u004"},
        {"EscapeUUnclosed", "\"\\u0041"},
        {"SurrogateThenU", "\"\\uD83D\\u"},
        {"SurrogateThenShortEscape", "\"\\uD83D\\uDE0"},
        {"Backslash", "\"\\"},
        // huge and malformed numbers
        {"NumberHuge", "1" + std::string(400, '0')},
        {"NumberHugeNegative", "-" + std::string(400, '9')},
        {"NumberHugeExponent", "1e99999999999999999999"},
        {"NumberMinusE", "-e"},
        {"NumberMinusDot", "-."},
        {"NumberTwoMinus", "--"},
        // literals cut short, stray bytes, NUL bytes
        {"LiteralT", "t"},
        {"LiteralFals", "fals"},
        {"LiteralN", "n"},
        {"LiteralInArray", "[tru]"},
        {"ControlByte", "\x01"},
        {"NulByte", std::string(1, '\0')},
        {"NulInArray", std::string("[\0]", 3)},
        {"CloseBracket", "]"},
        {"CloseBrace", "}"},
        {"Colon", ":"},
        {"Comma", ","},
        // wide text that does not decode
        {"Utf32LoneSurrogate", std::string("\0\0\0[\0\0\xd8\x00", 8)},
        {"Utf32Cut", std::string("{\0\0\0", 4) + "x"},
    };
}

}  // namespace json::testing
