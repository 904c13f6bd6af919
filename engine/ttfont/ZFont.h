#pragma once
// A TrueType font at a point size, with its metrics in points.
//
// The font file itself (gfx::Font) is shared; a ZFont only adds the size and
// the ratio of points per font unit. The family, full and PostScript names
// come from the font's 'name' table on first use (read with bounds checks: a
// missing or malformed table gives no name).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/SystemFont.h"

class ZFont : public core::Object {
public:
    // Null for a null font, or one whose units per em is 0.
    static core::Ref<ZFont> fontWithCGFont(gfx::Font* font, float size);
    // The named system font's file at its point size (asserts a non-null argument).
    static core::Ref<ZFont> fontWithUIFont(const gfx::SystemFont* uiFont);

    bool initWithCGFont(gfx::Font* font, float size);
    // Not valid for ZFont: asserts "-init is not valid for ZFont".
    bool init();

    // The receiver itself for its own size; else the same font at `size` (> 0, asserted).
    core::Ref<ZFont> fontWithSize(float size);
    // The same font file (identity) at an equal size.
    bool isEqual(const ZFont* other) const;

    gfx::Font* cgFont() const { return font_.get(); }
    float pointSize() const { return pointSize_; }
    float ratio() const { return ratio_; }
    float ascender() const;
    float descender() const;
    float leading() const { return ascender() - descender(); }
    float xHeight() const;
    float capHeight() const;

    // Name-table entries 1, 4 and 6 (empty when the font has none).
    std::string familyName();
    std::string fontName();
    std::string postScriptName();
    // The first entry with this name ID in an accepted encoding (Unicode,
    // Macintosh Roman, Windows Unicode BMP), as UTF-8; nothing when none.
    std::optional<std::string> copyNameTableEntryForID(uint16_t nameID) const;

    std::string description() const override;

protected:
    ZFont() = default;

private:
    std::string cachedName(std::string& cache, uint16_t id);

    core::Ref<gfx::Font> font_;
    float pointSize_ = 0;
    float ratio_ = 0;
    std::string familyName_;
    std::string fontName_;
    std::string postScriptName_;
};
