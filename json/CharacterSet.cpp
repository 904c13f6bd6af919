/*
 * Decodes UTF-8 text into sets, and splits membership at 256 between a direct table lookup and a
 * linear search of a list.
 */
#include "json/CharacterSet.h"

#include <algorithm>

namespace json {

CharacterSet CharacterSet::characterSetWithCharactersInString(std::string_view s) {
    CharacterSet set;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<uint8_t>(s[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: C3 A9 starts as 3 and ends as 3 << 6 | 0x29 =
        // U+00E9.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto cont = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            ok = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        // A truncated or broken sequence adds its first byte alone, and decoding resumes at the
        // very next byte.
        if (!ok) {
            c = b;
            extra = 0;
        }
        set.add(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return set;
}

CharacterSet CharacterSet::whitespaceCharacterSet() {
    return characterSetWithCharactersInString(" \t\n\v\f\r");
}

CharacterSet CharacterSet::linebreaksCharacterSet() {
    CharacterSet set;
    for (char32_t c : {U'\n', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'}) set.add(c);
    return set;
}

bool CharacterSet::contains(char32_t c) const noexcept {
    if (c < 256) return bytes_[c];
    return std::find(wide_.begin(), wide_.end(), c) != wide_.end();
}

void CharacterSet::add(char32_t c) {
    if (c < 256)
        bytes_[c] = true;
    else if (!contains(c))
        wide_.push_back(c);
}

}  // namespace json
