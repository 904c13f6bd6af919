#pragma once
// CJSONScanner: the recursive-descent JSON parser over the data scanner.
//
// setData() detects the encoding from the first four bytes (UTF-32 and
// UTF-16 in either byte order, else UTF-8) and converts wide text to UTF-8,
// which the scanner then owns. Values become core::Value: objects
// dictionaries (document order kept; a later equal key replaces the
// earlier value), arrays, strings (always valid UTF-8), numbers reals (never
// integers), true and false booleans, null null.
//
// The grammar is lenient where it always was: a comma may stand before the
// closing bracket or brace, raw control characters may appear in strings,
// a number is the longest run of doubleCharacters() read as its leading
// decimal number (an exponent may carry a plus sign: 1e+20). It is strict where unsound input used to pass:
// every read stops at the end of the data, \u needs four hexadecimal digits, surrogate escapes pair into one
// character (a lone one becomes U+FFFD), strings must be valid UTF-8 and closed, nesting is limited
// (maximumDepth()).
//
// Every scan answers true or false; on failure it writes an error of the
// domain json::kScannerErrorDomain (codes in json/JSONErrors.h) through
// `error` when given, and the position goes back to where the failed
// container or string began. A failed container reports its own code in
// place of the inner one, except for the nesting limit, which passes up.
// Not thread-safe: one scanner, one thread.
#include <deque>
#include <string>
#include <vector>

#include "json/CDataScanner.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

class CJSONScanner : public CDataScanner {
public:
    static constexpr size_t kDefaultMaximumDepth = 512;
    // The largest limit setMaximumDepth() accepts. The parser recurses once
    // per level on the calling thread's stack (and a nested value is freed
    // recursively): this many levels fit a 2 MB thread stack with room for
    // the caller, even in an unoptimised build under the address sanitizer
    // (about 1.3 KB a level there).
    static constexpr size_t kMaximumDepthCeiling = 1000;

    static core::Ref<CJSONScanner> scannerWithData(std::string_view data);

    // Detects the encoding and, for UTF-16 and UTF-32, converts to UTF-8.
    // Undecodable wide text leaves no data, and every scan fails with
    // json::kEncoding.
    void setData(std::string_view data) override;

    // Any value, after white space.
    bool scanJSONObject(core::Value* out, core::Error* error);
    // An object: "{" must be the current byte (no white space skipped).
    bool scanJSONDictionary(core::Value::Dictionary* out, core::Error* error);
    // An array: "[" must be the current byte.
    bool scanJSONArray(core::Value::Array* out, core::Error* error);
    // A string, after white space.
    bool scanJSONStringConstant(std::string* out, core::Error* error);
    // A number: the run of doubleCharacters() at the position.
    bool scanJSONNumberConstant(double* out, core::Error* error);
    // The run of bytes up to the next quotation mark or backslash (or the
    // end); false when empty. The bytes are taken as they are.
    bool scanNotQuoteCharactersIntoString(std::string* out);

    // What the parser keeps between containers: the buffer in which the
    // outermost open array is built (handed over with the array when it
    // closes, then replaced by a new one of the same size), and per nesting
    // depth the size of the last array closed there, at which the next one
    // there starts, and the pairs of the object open there (an object is
    // made from them at its exact size; the room is kept for the next one,
    // up to 4,096 pairs). A reader of many documents keeps
    // it between scanners (see swapScratch()), so that the next document's
    // containers start at the right size.
    struct Scratch {
        std::vector<core::Value> outermostArray;
        bool outermostArrayOpen = false;
        std::vector<uint32_t> arraySizes;
        std::deque<std::vector<core::Value::Dictionary::PairSlot>> dictionaryPairs;
    };
    // Exchanges this scanner's kept memory with `other`; both come out with
    // no array open, their buffers empty with their room kept.
    void swapScratch(Scratch& other) noexcept;

    // Open arrays and objects allowed at once (default 512, 1 to
    // kMaximumDepthCeiling; other values throw core::Exception("InvalidArgument")).
    size_t maximumDepth() const noexcept { return maximumDepth_; }
    void setMaximumDepth(size_t depth);

protected:
    CJSONScanner() = default;

private:
    class Parser;
    template <class T, class Read>
    bool scan(T* out, core::Error* error, Read read);

    bool encodingError_ = false;
    size_t maximumDepth_ = kDefaultMaximumDepth;
    Scratch scratch_;
};
