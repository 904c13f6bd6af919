#pragma once
// Bitmap-font labels: a text description of a font (an FNT file) lists, for
// each character code, a rectangle of one page image with offsets and an
// advance, plus optional kerning pairs. CCBitmapFontConfiguration holds one
// parsed description; the process-wide cache keeps them by file name as
// given; CCBitmapFontAtlas is a sprite sheet over the page image with one
// sprite per character, laid out on one line.
//
// The description is read line by line; a line is known by how it begins
// ("common lineHeight", "page id", "char", "kerning first"; "info face",
// "chars c" and "kernings count" are skipped) and its values are taken by
// position: the integer at the start of each piece after an "=". Character
// codes are 0..2047; one page (id 0); page sizes up to the GL's maximum
// texture size. The page image is looked up next to the description file.
// A file that cannot be read, or has no page line, makes no configuration
// (one log line says why); format violations assert with their messages.
//
// Ownership: the cache retains its configurations; each label retains its
// own, so purging the cache (the director's purge hooks) leaves labels
// working. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/labels/CCLabel.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/sprites/CCSpriteSheet.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

// One character of a bitmap font, in page-image pixels (origin top left).
struct ccBitmapFontDef {
    uint32_t charID = 0;
    gfx::Rect rect;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
};

struct ccBitmapFontPadding {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr uint32_t kCCBitmapFontAtlasMaxChars = 2048;

class CCBitmapFontConfiguration : public core::Object {
public:
    // Null when the file cannot be read or names no page image.
    static core::Ref<CCBitmapFontConfiguration> configurationWithFNTFile(const std::string& fntFile);
    // The largest font description read: the text lists a few thousand glyphs at most.
    static constexpr size_t kMaxFontDescriptionBytes = size_t(16) << 20;
    bool initWithFNTfile(const std::string& fntFile);

    // Parses the whole description (each step below is one kind of line);
    // false when it names no page image. `fntFile` is the path the text was
    // read from: the page image is looked for in its folder.
    bool parseConfigFile(const std::string& text, const std::string& fntFile);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const std::string& fntFile);
    void parseCharacterDefinition(const std::string& line, ccBitmapFontDef* def);
    void parseKerningCapacity(const std::string&) {}
    void parseKerningEntry(const std::string& line);
    // Padding from an "info" line (the file parser does not call it).
    void parseInfoArguments(const std::string& line);
    void purgeKerningDictionary() { kerning_.clear(); }

    // The definition of a code (all zero when the file has none), or null
    // for a code beyond the table.
    const ccBitmapFontDef* definition(uint32_t code) const;
    uint32_t commonHeight() const { return commonHeight_; }
    ccBitmapFontPadding padding() const { return padding_; }
    // The page image's path, found next to the description (inside the
    // bundle, CCFileUtils::resolveReferenced); empty when the page it names
    // is missing or refused.
    const std::string& atlasName() const { return atlasName_; }
    // The amount for the pair (0 when not listed). When a file lists a pair
    // twice the first one applies.
    int32_t kerningAmount(uint32_t first, uint32_t second) const;
    size_t kerningCount() const { return kerning_.size(); }

    // "<CCBitmapFontConfiguration = 0A1B2C3D | Kernings:3 | Image = font.png>"
    std::string description() const override;

protected:
    CCBitmapFontConfiguration() = default;

private:
    std::array<ccBitmapFontDef, kCCBitmapFontAtlasMaxChars> bitmapFontArray_{};
    uint32_t commonHeight_ = 0;
    ccBitmapFontPadding padding_;
    std::string atlasName_;
    bool namesPage_ = false;                         // a "page" line was read
    std::unordered_map<uint32_t, int32_t> kerning_;  // key: first << 16 | second, unsigned
};

// The cached configuration for the file name (parsed on a miss); null when
// it cannot be made.
CCBitmapFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

class CCBitmapFontAtlas : public CCSpriteSheet, public CCLabelProtocol, public CCRGBAProtocol {
public:
    static core::Ref<CCBitmapFontAtlas> bitmapFontAtlasWithString(const std::string& text,
                                                                  const std::string& fntFile);
    // Asserts "Error creating config for BitmapFontAtlas" when the
    // description cannot be read; false when its page image cannot be loaded.
    bool initWithString(const std::string& text, const std::string& fntFile);

    // Empties the configuration cache; labels keep theirs.
    static void purgeCachedData();

    // Hides every character sprite, then lays the new text out. Sprites are
    // reused by index; those beyond the new text stay hidden.
    void setString(const std::string& text) override;
    const std::string& string() const { return string_; }
    void createFontChars();
    // For two UTF-16 code units; 0 when the pair is not listed.
    int32_t kerningAmountForFirst(uint32_t first, uint32_t second) const;
    CCBitmapFontConfiguration* configuration() const { return configuration_.get(); }

    // --- colour (CCRGBAProtocol): sent on to every character
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setOpacityModifyRGB(bool modify) override;

    // Lays the text out again when the point changes.
    void setAnchorPoint(gfx::Point anchorPoint) override;

protected:
    CCBitmapFontAtlas() = default;

private:
    // Calls f with every character sprite (the children), in order.
    template <class F>
    void eachCharacter(F f) {
        if (!children_) return;
        for (uint32_t i = 0; i < children_->count(); ++i)
            f(static_cast<CCSprite*>(children_->objectAtIndex(i)));
    }

    std::string string_;
    core::Ref<CCBitmapFontConfiguration> configuration_;
    uint8_t opacity_ = 0;
    ccColor3B color_;
    bool opacityModifyRGB_ = false;
};
