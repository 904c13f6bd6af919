#pragma once
// CDataScanner: a forward scanner over a block of bytes, the lexical layer
// under the JSON reader. It reads single bytes, runs of bytes from a
// character set, fixed strings and numbers, skips white space and block and
// line comments. Its position can be read and set, so callers can backtrack
// after a failed attempt.
//
// Bytes are characters: a byte is tested against a character set as the
// character of the same value (0 to 255). Out-strings hold the scanned bytes
// as they are (UTF-8 text).
//
// The scanner does not copy the data: the caller keeps the bytes alive and
// unchanged while the scanner uses them. Every read is bounded by the end of
// the data: at the end there is no current byte (kEndOfData).
//
// Failed scans answer false and leave the position unchanged. The comment
// scanners raise core::Exception("Generic", reason) on malformed comments.
// Not thread-safe: one scanner, one thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "json/CharacterSet.h"
#include "platform/core/Ref.h"

class CDataScanner : public core::Object {
public:
    // What currentCharacter() and scanCharacter() answer at the end.
    static constexpr int kEndOfData = -1;

    static core::Ref<CDataScanner> scannerWithData(std::string_view data);
    bool init();

    std::string_view data() const noexcept { return {reinterpret_cast<const char*>(start_), length_}; }
    // New bytes (not the same bytes as now): the position goes back to the
    // start. Setting the same bytes changes nothing.
    virtual void setData(std::string_view data);

    size_t scanLocation() const noexcept { return static_cast<size_t>(current_ - start_); }
    // Throws core::Exception("Range") beyond the end of the data.
    void setScanLocation(size_t location);
    bool isAtEnd() const noexcept { return current_ >= end_; }

    // The byte at the position (0 to 255), not consumed; kEndOfData at the end.
    int currentCharacter() const noexcept { return current_ < end_ ? *current_ : kEndOfData; }
    // The byte at the position, consumed; kEndOfData (nothing moves) at the end.
    int scanCharacter() noexcept { return current_ < end_ ? *current_++ : kEndOfData; }
    // True, and consumed, when the byte at the position is `c`.
    bool scanCharacter(char c) noexcept {
        if (current_ < end_ && *current_ == static_cast<uint8_t>(c)) {
            ++current_;
            return true;
        }
        return false;
    }

    // True when the remaining bytes begin with the zero-terminated `text`;
    // the position moves past it and `out` (when given) receives it.
    bool scanUTF8String(const char* text, std::string* out);
    // The same with any bytes.
    bool scanString(std::string_view text, std::string* out);
    // The longest run of bytes in `set`; false when empty.
    bool scanCharactersFromSet(const json::CharacterSet& set, std::string* out);
    // The longest run of bytes not in `set`; false when empty.
    bool scanUpToCharactersFromSet(const json::CharacterSet& set, std::string* out);
    // Searches the remaining bytes for `text`: false (nothing moves) when
    // absent, else `out` receives the bytes before it and the position stops
    // on its first byte (true even when nothing comes before it).
    bool scanUpToString(std::string_view text, std::string* out);
    // The run of doubleCharacters() at the position (with a "+" right after
    // an exponent letter), read as its longest leading decimal number. False (nothing moves) when no such
    // byte follows, when the run holds no number (a lone "-") and when the number is too large for a double.
    bool scanNumber(double* out);
    // Moves past blanks, tabs, line feeds, vertical tabs, form feeds and
    // carriage returns.
    void skipWhitespace() noexcept {
        while (current_ < end_ && isWhitespace(*current_)) ++current_;
    }
    // The bytes from the position to the end (nothing consumed).
    std::string remainingString() const;

    // The characters of a number, "0123456789eE-." after init().
    const json::CharacterSet& doubleCharacters() const noexcept { return doubleCharacters_; }
    void setDoubleCharacters(json::CharacterSet set);

    // Block comment "/* ... */": false unless "/*" follows; `out` receives
    // the text between the markers. Raises "Started to scan a C style comment
    // but it wasn't terminated." without "*/" and "C style comments should
    // not be nested." when the text holds "/*".
    bool scanCStyleComment(std::string* out);
    // Line comment "// ...": false unless "//" follows; `out` receives the
    // text up to the next line break (empty when there is none), and the run
    // of line-break bytes that follows (0x0A, 0x0C, 0x0D, 0x85) is consumed.
    bool scanCPlusPlusStyleComment(std::string* out);

    std::string description() const override;

    static bool isWhitespace(uint8_t b) noexcept { return b == ' ' || (b >= '\t' && b <= '\r'); }

protected:
    CDataScanner() = default;

    // Scans bytes this scanner owns (converted text): they live as long as
    // the scanner or until the next setData().
    void setOwnedData(std::string&& bytes);

    const uint8_t* start_ = nullptr;
    const uint8_t* end_ = nullptr;
    const uint8_t* current_ = nullptr;
    size_t length_ = 0;
    json::CharacterSet doubleCharacters_;
    bool standardNumberCharacters_ = false;  // doubleCharacters_ is the default set

private:
    void assignBytes(const char* p, size_t n);
    std::string owned_;
};
