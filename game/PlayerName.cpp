#include "game/PlayerName.h"

namespace game {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
size_t sequenceLength(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, min = 0x10000;
    else
        return 0;
    if (i + length > s.size()) return 0;
    char32_t cp = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string cutPlayerName(const std::string& utf8, size_t units) {
    std::string out;
    size_t used = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = sequenceLength(utf8, i);
        const size_t cost = length == 4 ? 2 : 1;  // beyond U+FFFF: a surrogate pair
        if (used + cost > units) break;
        out += length ? utf8.substr(i, length) : std::string("\xEF\xBF\xBD");
        used += cost;
        i += length ? length : 1;
    }
    return out;
}

}  // namespace game
