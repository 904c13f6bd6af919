/*
 * Maps a scanner error code to a fixed English sentence that says what was being read and what
 * went wrong; one of the sentences also quotes a number.
 */
#include "json/JSONErrors.h"

#include "platform/core/Format.h"

namespace json {

// Knows codes of the scanner's domain only. The deserializer's kDeserializerNoData is also -1, so
// passing it here would give the text of kDictionaryNotStarted; check the domain before calling.
std::string scannerErrorDescription(int code, size_t depthLimit) {
    switch (code) {
        case kDictionaryNotStarted:
            return "Could not scan dictionary. Dictionary that does not start with '{' character.";
        case kDictionaryKey:
            return "Could not scan dictionary. Failed to scan a key.";
        case kDictionaryColon:
            return "Could not scan dictionary. Key was not terminated with a ':' character.";
        case kDictionaryValue:
            return "Could not scan dictionary. Failed to scan a value.";
        case kDictionaryComma:
            return "Could not scan dictionary. Key value pairs not delimited with a ',' character.";
        case kDictionaryNotTerminated:
            return "Could not scan dictionary. Dictionary not terminated by a '}' character.";
        case kArrayNotStarted:
            return "Could not scan array. Array not started by a '[' character.";
        case kArrayValue:
            return "Could not scan array. Could not scan a value.";
        // Both codes share one text, so a caller that must tell a missing comma from a missing
        // bracket has to compare the codes.
        case kArrayNotDelimited:
        case kArrayNotTerminated:
            return "Could not scan array. Array not terminated by a ']' character.";
        case kStringNotStarted:
            return "Could not scan string constant. String not started by a '\"' character.";
        case kStringUnicode:
            return "Could not scan string constant. Unicode character could not be decoded.";
        case kStringEscape:
            return "Could not scan string constant. Unknown escape code.";
        case kNumber:
            return "Could not scan number constant.";
        case kStringNotTerminated:
            return "Could not scan string constant. String not terminated by a '\"' character.";
        // The only case that reads depthLimit. Pass the limit in force, or the text quotes the
        // default and ends in "deeper than 512 levels."
        case kNestingTooDeep:
            return core::format(
                "Could not scan value. Arrays and dictionaries nested deeper than %zu levels.", depthLimit);
        case kEncoding:
            return "Could not decode the data. Invalid UTF-16 or UTF-32 text.";
        case kNoValue:
            return "Could not scan value. No JSON value at this position.";
        // Zero and unlisted codes end here, so a new code needs its own case above or its errors
        // carry no description.
        default:
            return "";
    }
}

}  // namespace json
