#pragma once
// The platform's named fonts: a font name and a point size, found through
// fontconfig.
//
// Names the game's code uses are mapped to free fonts from Debian with a
// similar look (docs/pictures-and-text.md): "Marker Felt" (and its
// MarkerFelt-Thin/-Wide faces) → Comic Neue; "Helvetica", "Arial" and the
// system font → DejaVu Sans (with its Bold, Oblique and Bold Oblique faces
// for the "-Bold", "-Oblique", "-BoldOblique" names and the bold and italic
// system fonts); "Courier" → DejaVu Sans Mono. Any other name is handed to
// fontconfig as it stands, which picks its closest match (the default sans
// font when nothing is close), so a named font is only missing when no font
// is installed at all.
//
// Thread-safe. Loaded font files are kept for the life of the process.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Font.h"

namespace gfx {

class SystemFont : public core::Object {
public:
    // Null when no font file can be found for the name, or size <= 0.
    static core::Ref<SystemFont> fontWithName(const std::string& name, float pointSize);
    static core::Ref<SystemFont> systemFontOfSize(float pointSize);
    static core::Ref<SystemFont> boldSystemFontOfSize(float pointSize);
    static core::Ref<SystemFont> italicSystemFontOfSize(float pointSize);

    // The font file for a name (shared; null when none is found).
    static core::Ref<Font> fontForName(const std::string& name);
    // The face `index` of a font file, loaded once and kept for the process
    // (the faces text falls back to); null when it cannot be loaded.
    static core::Ref<Font> fontForFile(const std::string& file, int index);
    // The fontconfig pattern a name is looked up with.
    static std::string patternForName(const std::string& name);

    // The name as asked for.
    const std::string& fontName() const { return name_; }
    float pointSize() const { return pointSize_; }
    Font* font() const { return font_.get(); }
    core::Ref<SystemFont> fontWithSize(float pointSize) const;

    // In points: ceil of the font's ascent, floor of its descent (negative),
    // and their difference, the height of one line.
    float ascender() const;
    float descender() const;
    float lineHeight() const { return ascender() - descender(); }

    std::string description() const override;

protected:
    SystemFont() = default;

private:
    std::string name_;
    float pointSize_ = 0;
    core::Ref<Font> font_;
};

}  // namespace gfx
