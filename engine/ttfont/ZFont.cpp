/*
 * Turns a shared font's metrics from font units into points and looks up its names. Both factories
 * end in initWithCGFont, which must succeed before anything else is used: the metric getters
 * multiply by the ratio it sets, and they and the name getters dereference font_ without a check.
 * The name getters share cachedName, which searches the font's table through
 * copyNameTableEntryForID and keeps what it finds in the object.
 */
#include "engine/ttfont/ZFont.h"

#include <cmath>

#include "engine/ttfont/ZAttributedString.h"
#include "platform/core/ByteOrder.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace {

constexpr uint32_t kNameTag = 0x6E616D65;  // 'name'

// Mac OS Roman, 0x80–0xFF.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

core::Ref<ZFont> ZFont::fontWithCGFont(gfx::Font* font, float size) {
    return core::makeInitialised(new ZFont, [&](ZFont& f) { return f.initWithCGFont(font, size); });
}

core::Ref<ZFont> ZFont::fontWithUIFont(const gfx::SystemFont* uiFont) {
    CORE_ASSERT(uiFont != nullptr, "Invalid parameter not satisfying: uiFont != nil");
    core::Ref<gfx::Font> font = gfx::Font::fontWithName(uiFont->fontName());
    // If no font was found under that name, the null pointer is refused by initWithCGFont.
    return fontWithCGFont(font.get(), uiFont->pointSize());
}

bool ZFont::initWithCGFont(gfx::Font* font, float size) {
    // A font without units per em has no scale: refuse it rather than divide by zero.
    if (!font || font->unitsPerEm() <= 0) return false;
    font_ = core::Ref<gfx::Font>(font);
    pointSize_ = size;
    // Points per font unit: size 16 with 2048 units per em gives 0.0078125, so an ascent of 1900
    // is 14.84 points, which ascender() rounds up to 15.
    ratio_ = size / float(font->unitsPerEm());
    return true;
}

bool ZFont::init() {
    CORE_ASSERT(false, "-init is not valid for ZFont");
    return false;
}

core::Ref<ZFont> ZFont::fontWithSize(float size) {
    // Compared before the assertion, so asking for the current size returns this object whatever
    // that size is.
    if (size == pointSize_) return core::Ref<ZFont>(this);
    CORE_ASSERT(size > 0.0f, "Invalid parameter not satisfying: fontSize > 0.0");
    return fontWithCGFont(font_.get(), size);
}

bool ZFont::isEqual(const ZFont* other) const {
    return other && other->font_.get() == font_.get() && other->pointSize_ == pointSize_;
}

float ZFont::ascender() const {
    return std::ceil(ratio_ * float(font_->ascent()));
}
float ZFont::descender() const {
    // Rounds down where ascender() rounds up: a descent of -3.2 becomes -4, so leading() spans at
    // least the unrounded height.
    return std::floor(ratio_ * float(font_->descent()));
}
float ZFont::xHeight() const {
    return std::ceil(ratio_ * float(font_->xHeight()));
}
float ZFont::capHeight() const {
    return std::ceil(ratio_ * float(font_->capHeight()));
}

std::string ZFont::cachedName(std::string& cache, uint16_t id) {
    // An empty string means nothing found yet, so a font lacking the entry is searched again on
    // each call.
    if (cache.empty()) {
        if (std::optional<std::string> name = copyNameTableEntryForID(id)) cache = *name;
    }
    return cache;
}

std::string ZFont::familyName() {
    return cachedName(familyName_, 1);
}
std::string ZFont::fontName() {
    return cachedName(fontName_, 4);
}
std::string ZFont::postScriptName() {
    return cachedName(postScriptName_, 6);
}

std::optional<std::string> ZFont::copyNameTableEntryForID(uint16_t nameID) const {
    std::optional<std::vector<uint8_t>> table = font_->copyTable(kNameTag);
    if (!table) return std::nullopt;
    const std::vector<uint8_t>& t = *table;
    if (t.size() < 6 || core::loadBigEndian16(&t[0]) != 0) return std::nullopt;  // too short, or not format 0
    const size_t count = core::loadBigEndian16(&t[2]);
    const size_t storage = core::loadBigEndian16(&t[4]);
    for (size_t i = 0; i < count; ++i) {
        const size_t rec = 6 + i * 12;
        // The count comes from the font data and may promise more records than the table holds;
        // later ones would lie further out still, so stop.
        if (rec + 12 > t.size()) break;
        const uint16_t platform = core::loadBigEndian16(&t[rec]),
                       encoding = core::loadBigEndian16(&t[rec + 2]), id = core::loadBigEndian16(&t[rec + 6]);
        const size_t length = core::loadBigEndian16(&t[rec + 8]),
                     offset = core::loadBigEndian16(&t[rec + 10]);
        if (id != nameID) continue;
        const bool utf16 = platform == 0 || (platform == 3 && encoding == 1);
        const bool roman = platform == 1 && encoding == 0;
        if (!utf16 && !roman) continue;
        // Three 16-bit values cannot overflow size_t. Skipping, not stopping, lets a later record
        // with the same ID still answer.
        if (storage + offset + length > t.size()) continue;  // outside the table: skip the record
        const uint8_t* s = &t[storage + offset];
        std::u16string text;
        if (utf16) {
            // An odd last byte is dropped: length 5 reads the pairs at 0 and 2.
            for (size_t k = 0; k + 1 < length; k += 2) text.push_back(char16_t(core::loadBigEndian16(s + k)));
        } else {
            // Bytes under 0x80 are ASCII; the rest index the table from 0, so 0xFF takes entry
            // 127.
            for (size_t k = 0; k < length; ++k)
                text.push_back(s[k] < 0x80 ? char16_t(s[k]) : kMacRoman[s[k] - 0x80]);
        }
        return ZUtf8FromUtf16(text);
    }
    return std::nullopt;
}

std::string ZFont::description() const {
    // Asks the font itself for its name, so this const method leaves the cache alone, and it also
    // works before initialisation.
    return core::describe(this, "Font = %s | PointSize = %g",
                          font_ ? font_->postScriptName().c_str() : "(null)", double(pointSize_));
}
