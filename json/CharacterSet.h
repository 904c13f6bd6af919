#pragma once
// A set of Unicode characters for the data scanner. The scanner tests a byte
// as the character of the same value (0 to 255), so membership of those is a
// bit table; larger characters are kept in a short list.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace json {

class CharacterSet {
public:
    CharacterSet() = default;
    // The characters of a UTF-8 text (invalid bytes count as themselves).
    static CharacterSet characterSetWithCharactersInString(std::string_view utf8);
    // Blank, tab, line feed, vertical tab, form feed, carriage return.
    static CharacterSet whitespaceCharacterSet();
    // U+000A, U+000C, U+000D, U+0085, U+2028, U+2029.
    static CharacterSet linebreaksCharacterSet();

    bool containsByte(uint8_t b) const noexcept { return bytes_[b]; }
    bool contains(char32_t c) const noexcept;
    void add(char32_t c);

    friend bool operator==(const CharacterSet&, const CharacterSet&) = default;

private:
    std::array<bool, 256> bytes_{};
    std::vector<char32_t> wide_;
};

}  // namespace json
