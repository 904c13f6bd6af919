#pragma once
// Error domains and codes of the JSON reader, and the exception name of the
// scanner's and writer's generic failures.
//
// Codes -1 to -14 are the reader's historical codes; -15 to -18 cover the
// failures it used to leave undefined or unreported (see docs/json.md).
#include <string>

namespace json {

inline constexpr const char* kScannerErrorDomain = "CJSONScannerErrorDomain";
inline constexpr const char* kDeserializerErrorDomain = "CJSONDeserializerErrorDomain";
// Name of the exceptions raised by the comment scanners and the writer.
inline constexpr const char* kGenericException = "Generic";

enum ScannerError : int {
    kDictionaryNotStarted = -1,
    kDictionaryKey = -2,
    kDictionaryColon = -3,
    kDictionaryValue = -4,
    kDictionaryComma = -5,
    kDictionaryNotTerminated = -6,
    kArrayNotStarted = -7,
    kArrayValue = -8,
    kArrayNotDelimited = -9,
    kArrayNotTerminated = -10,
    kStringNotStarted = -11,
    kStringUnicode = -12,
    kStringEscape = -13,
    kNumber = -14,
    kStringNotTerminated = -15,  // the data ends inside a string
    kNestingTooDeep = -16,       // more open arrays and objects than the scanner's limit
    kEncoding = -17,             // UTF-16 or UTF-32 data that does not decode
    kNoValue = -18,              // no value where one must be (end of data, unknown word)
};

// The deserializer's error for missing or empty data (no description).
inline constexpr int kDeserializerNoData = -1;

// The one-line description of a scanner error code ("" for unknown codes).
// `depthLimit` is quoted by kNestingTooDeep.
std::string scannerErrorDescription(int code, size_t depthLimit = 512);

}  // namespace json
