/*
 * Reads a text font description into character rectangles, offsets and kerning pairs, and lays out
 * strings as sprites cut from the font's page image. A label gets its configuration from a cache
 * keyed by file name, loads the image that configuration names, and then builds its characters.
 * Each UTF-16 unit of the string has one child sprite, tagged with its index, and later strings
 * reuse these sprites. Colour and opacity are kept in the label as well as in the sprites, because
 * every layout applies them again.
 */
#include "engine/labels/CCBitmapFontAtlas.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/director/CCConfiguration.h"
#include "engine/support/CCFileUtils.h"
#include "engine/ttfont/ZAttributedString.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

namespace {

// The file-name → configuration cache; the director's end() and
// purgeCachedData() empty it (engine::installEngineServices()).
std::unordered_map<std::string, core::Ref<CCBitmapFontConfiguration>>& configurations() {
    // The map is created on first use and never destroyed, so no destructor of it runs at program
    // exit; emptying it is left to purgeCachedData().
    static auto* cache = [] {
        auto* c = new std::unordered_map<std::string, core::Ref<CCBitmapFontConfiguration>>;
        c->reserve(3);
        return c;
    }();
    return *cache;
}

// The pieces of a line after each "=".
std::vector<std::string_view> pieces(std::string_view line) {
    // The results are views into `line`, so the caller's string must outlive them. A piece runs up
    // to the next "=" and so includes the name of the next key: "char id=65 x=10" gives "65 x" and
    // "10".
    std::vector<std::string_view> out;
    size_t eq = line.find('=');
    while (eq != std::string_view::npos) {
        const size_t next = line.find('=', eq + 1);
        out.push_back(
            line.substr(eq + 1, next == std::string_view::npos ? std::string_view::npos : next - eq - 1));
        eq = next;
    }
    return out;
}

// The integer at the start of a piece: blanks, an optional sign, digits;
// 0 without digits; clamped to 32 bits.
int32_t leadingInt(std::string_view piece) {
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    int64_t v = 0;
    // The value is held at 2147483648, one above the largest int32_t, so a long run of digits
    // can't overflow and −2147483648 can still be formed. The cast to unsigned char is needed
    // because isdigit is undefined for negative values.
    for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i)
        v = std::min<int64_t>(v * 10 + (piece[i] - '0'), int64_t(INT32_MAX) + 1);
    v = negative ? -v : v;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Value k (from 1) of a line.
int32_t value(const std::vector<std::string_view>& p, size_t k) {
    // A value that the line doesn't have reads as 0, so short lines need no check by the callers.
    return k - 1 < p.size() ? leadingInt(p[k - 1]) : 0;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// ---------------------------------------------------------------------------
// Configuration

core::Ref<CCBitmapFontConfiguration> CCBitmapFontConfiguration::configurationWithFNTFile(
    const std::string& fntFile) {
    return core::makeInitialised(new CCBitmapFontConfiguration,
                                 [&](CCBitmapFontConfiguration& c) { return c.initWithFNTfile(fntFile); });
}

bool CCBitmapFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    // Kerning pairs are added without replacing, so amounts left from an earlier load would win
    // over those of the new file.
    purgeKerningDictionary();
    const std::string path = CCFileUtils::fullPathFromRelativePath(fntFile);
    const std::optional<std::string> text = core::readFile(path, kMaxFontDescriptionBytes);
    if (!text) {
        core::log("CCBitmapFontAtlas: cannot read the font description %s", fntFile.c_str());
        return false;
    }
    // The full path is handed on, since the page image is looked up relative to it.
    return parseConfigFile(*text, path);
}

bool CCBitmapFontConfiguration::parseConfigFile(const std::string& text, const std::string& fntFile) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        // Without a further line break the rest becomes empty and the loop ends after this line. A
        // carriage return stays at the end of the line, where leadingInt stops in front of it.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // This test has to come before the one for "char", which would also match the "chars
        // count" line and store it as a character.
        if (startsWith(line, "info face") || startsWith(line, "chars c")) continue;
        if (startsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            parseImageFileName(line, fntFile);
        } else if (startsWith(line, "char")) {
            ccBitmapFontDef def;
            parseCharacterDefinition(line, &def);
            // The id was checked while parsing, before it is used as an index here. A character
            // listed twice keeps its last definition, unlike a kerning pair.
            bitmapFontArray_[def.charID] = def;
        } else if (startsWith(line, "kernings count")) {
            parseKerningCapacity(line);
        } else if (startsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    // The flag is set by a page line even if its image could not be resolved, so this fails only
    // when no such line was found.
    if (!namesPage_) {
        core::log("CCBitmapFontAtlas: %s names no page image", fntFile.c_str());
        return false;
    }
    return true;
}

void CCBitmapFontConfiguration::parseCommonArguments(const std::string& line) {
    const auto p = pieces(line);
    // Values are taken by position and the key names aren't checked: 1 is the line height, 3 and 4
    // the page size, 5 the number of pages. A negative height becomes 0 before the cast to
    // unsigned.
    commonHeight_ = uint32_t(std::max(0, value(p, 1)));
    const int maxSize = CCConfiguration::sharedConfiguration()->maxTextureSize();
    CORE_ASSERT(value(p, 3) <= maxSize, "CCBitmapFontAtlas: page can't be larger than supported");
    CORE_ASSERT(value(p, 4) <= maxSize, "CCBitmapFontAtlas: page can't be larger than supported");
    CORE_ASSERT(value(p, 5) == 1, "CCBitfontAtlas: only supports 1 page");
}

void CCBitmapFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    const auto p = pieces(line);
    CORE_ASSERT(value(p, 1) == 0, "XXX: BitmapFontAtlas only supports 1 page");
    // In `page id=0 file="a.png"` the second piece is the quoted name.
    std::string_view file = p.size() >= 2 ? p[1] : std::string_view();
    const size_t open = file.find('"');
    // Without an opening quote `close` is also npos, so the assert below catches a missing quote
    // on either side as well as an empty name.
    const size_t close = open == std::string_view::npos ? open : file.find('"', open + 1);
    CORE_ASSERT(close != std::string_view::npos && close > open + 1,
                "BitmapFontAtlas file could not be found");
    const std::string name(file.substr(open + 1, close - open - 1));
    // The image lies next to the description; a missing or refused one
    // leaves no name, and the label made from it is null.
    namesPage_ = true;
    atlasName_ = CCFileUtils::resolveReferenced(fntFile, name).value_or("");
}

void CCBitmapFontConfiguration::parseCharacterDefinition(const std::string& line, ccBitmapFontDef* def) {
    const auto p = pieces(line);
    const int32_t id = value(p, 1);
    // Checked while still signed, because a negative id would turn into a huge index after the
    // cast.
    CORE_ASSERT(id >= 0 && uint32_t(id) < kCCBitmapFontAtlasMaxChars,
                "BitmpaFontAtlas: CharID bigger than supported");
    def->charID = uint32_t(id);
    // The order is fixed: id, x, y, width, height, x offset, y offset, advance. "char id=65 x=10
    // y=20 width=12 height=16" gives character 65 a rectangle of 12 × 16 at (10,20).
    def->rect = gfx::makeRect(float(value(p, 2)), float(value(p, 3)), float(value(p, 4)), float(value(p, 5)));
    def->xOffset = value(p, 6);
    def->yOffset = value(p, 7);
    def->xAdvance = value(p, 8);
}

void CCBitmapFontConfiguration::parseKerningEntry(const std::string& line) {
    const auto p = pieces(line);
    // The first character takes the high 16 bits and the second the low ones: 65 and 86 give 65 ×
    // 65536 + 86 = 4259926. kerningAmount must build the key in the same way.
    const uint32_t key = uint32_t(value(p, 1)) << 16 | (uint32_t(value(p, 2)) & 0xFFFF);
    kerning_.emplace(key, value(p, 3));  // a pair listed again keeps its first amount
}

void CCBitmapFontConfiguration::parseInfoArguments(const std::string& line) {
    // info face="x" size=.. bold=.. italic=.. charset="" unicode=.. stretchH=.. smooth=.. aa=..
    // padding=a,b,c,d
    const size_t at = line.find("padding=");
    if (at == std::string::npos) return;
    int32_t v[4] = {0, 0, 0, 0};
    std::string_view rest = std::string_view(line).substr(at + 8);
    for (int i = 0; i < 4; ++i) {
        // leadingInt stops at the comma, so the rest of the line needn't be cut off first.
        v[i] = leadingInt(rest);
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    padding_ = {v[0], v[1], v[2], v[3]};
}

const ccBitmapFontDef* CCBitmapFontConfiguration::definition(uint32_t code) const {
    // The pointer leads into the configuration's own table, so it must not be used after the
    // configuration is gone. Codes past the table give null.
    return code < kCCBitmapFontAtlasMaxChars ? &bitmapFontArray_[code] : nullptr;
}

int32_t CCBitmapFontConfiguration::kerningAmount(uint32_t first, uint32_t second) const {
    // Most pairs have no entry; they count as an amount of 0.
    auto it = kerning_.find(first << 16 | (second & 0xFFFF));
    return it == kerning_.end() ? 0 : it->second;
}

std::string CCBitmapFontConfiguration::description() const {
    const size_t slash = atlasName_.find_last_of('/');
    const std::string image = slash == std::string::npos ? atlasName_ : atlasName_.substr(slash + 1);
    return core::describe(this, "Kernings:%d | Image = %s", int(kerning_.size()), image.c_str());
}

CCBitmapFontConfiguration* FNTConfigLoadFile(const std::string& fntFile) {
    auto& cache = configurations();
    auto it = cache.find(fntFile);
    // The pointer is borrowed from the cache, and the key is the name as passed, not the full
    // path, so two spellings of one file are loaded twice.
    if (it != cache.end()) return it->second.get();
    core::Ref<CCBitmapFontConfiguration> c = CCBitmapFontConfiguration::configurationWithFNTFile(fntFile);
    // A failed load isn't stored, so the next call tries the file again.
    if (!c) return nullptr;
    return cache.emplace(fntFile, std::move(c)).first->second.get();
}

// ---------------------------------------------------------------------------
// Label

core::Ref<CCBitmapFontAtlas> CCBitmapFontAtlas::bitmapFontAtlasWithString(const std::string& text,
                                                                          const std::string& fntFile) {
    return core::makeInitialised(
        new CCBitmapFontAtlas, [&](CCBitmapFontAtlas& label) { return label.initWithString(text, fntFile); });
}

void CCBitmapFontAtlas::purgeCachedData() {
    // The next label reads its description from disk again, whatever font it uses.
    configurations().clear();
}

bool CCBitmapFontAtlas::initWithString(const std::string& text, const std::string& fntFile) {
    configuration_.reset(FNTConfigLoadFile(fntFile));
    CORE_ASSERT(configuration_ != nullptr, "Error creating config for BitmapFontAtlas");
    // Counted in UTF-16 units, as createFontChars makes one sprite for each; an empty text still
    // asks for room for one.
    const uint32_t length = uint32_t(ZUtf16FromUtf8(text).size());
    if (configuration_->atlasName().empty() ||
        !initWithFile(configuration_->atlasName(), std::max<uint32_t>(length, 1))) {
        core::log("CCBitmapFontAtlas: cannot load the page image %s", configuration_->atlasName().c_str());
        return false;
    }
    // These fields must be set before setString, since the layout copies them into every sprite.
    // The premultiplied flag can be read only now that initWithFile has loaded the texture.
    opacity_ = 255;
    color_ = ccc3(255, 255, 255);
    setContentSize(gfx::kSizeZero);
    opacityModifyRGB_ = textureAtlas()->texture()->hasPremultipliedAlpha();
    // The base method is called directly because the label's own one would run a layout, and there
    // is no text yet.
    CCNode::setAnchorPoint({0.5f, 0.5f});
    setString(text);
    return true;
}

void CCBitmapFontAtlas::setString(const std::string& text) {
    string_ = text;
    // All characters are hidden first and the layout shows those it needs. Going from "HELLO" to
    // "HI" reuses sprites 0 and 1 and leaves 2 to 4 hidden for a later, longer text.
    eachCharacter([](CCSprite* c) { c->setVisible(false); });
    createFontChars();
}

int32_t CCBitmapFontAtlas::kerningAmountForFirst(uint32_t first, uint32_t second) const {
    return configuration_->kerningAmount(first, second);
}

void CCBitmapFontAtlas::createFontChars() {
    const std::u16string text = ZUtf16FromUtf8(string_);
    int32_t x = 0;
    // Stands for "no character before": the first lookup finds no kerning unless the font lists a
    // pair with 65535.
    uint32_t previous = 65535;
    float width = 0;
    const int32_t height = int32_t(configuration_->commonHeight());
    for (uint32_t i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        // This must hold before the definition is read below, as definition() returns null for
        // codes outside the table and the result is dereferenced.
        CORE_ASSERT(c < kCCBitmapFontAtlasMaxChars, "BitmapFontAtlas: character outside bounds");
        const int32_t kerning = kerningAmountForFirst(previous, c);
        const ccBitmapFontDef& def = *configuration_->definition(c);
        auto* fontChar = static_cast<CCSprite*>(getChildByTag(int32_t(i)));
        if (fontChar) {
            fontChar->setTextureRect(def.rect);
            fontChar->setVisible(true);
            // A reused sprite may still carry an older opacity. It is reset here because the line
            // at the end of the loop sets the opacity only when it differs from 255.
            fontChar->setOpacity(255);
        } else {
            core::Ref<CCSprite> made = CCSprite::spriteWithSpriteSheet(this, def.rect);
            addChild(made.get(), 0, int32_t(i));
            fontChar = made.get();
        }
        // The position is the centre of the character. Offsets in the description count down from
        // the top of the line while y goes up here, hence the subtraction: with height 32, y
        // offset 4 and a rectangle 16 high, y is 28 − 8 = 20.
        gfx::Point position{float(x + def.xOffset) + def.rect.size.width * 0.5f,
                            float(height - def.yOffset) - def.rect.size.height * 0.5f};
        position.x += float(kerning);
        fontChar->setPosition(position);
        // Kerning goes into the advance too, so the characters that follow move along. With x =
        // 20, advance 13 and kerning −2, the next character starts from 31.
        const int32_t advance = def.xAdvance + kerning;
        x += advance;
        width += float(advance);
        previous = c;
        fontChar->setOpacityModifyRGB(opacityModifyRGB_);
        fontChar->setColor(color_);
        if (opacity_ != 255) fontChar->setOpacity(opacity_);
    }
    // An empty text leaves the content size as it was, which is zero for a label just initialised.
    if (!text.empty()) setContentSize({width, float(height)});
}

void CCBitmapFontAtlas::setColor(ccColor3B color) {
    // Kept as well as passed on, so that sprites made by a later setString get the same colour.
    color_ = color;
    eachCharacter([&](CCSprite* c) { c->setColor(color); });
}

void CCBitmapFontAtlas::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    eachCharacter([&](CCSprite* c) { c->setOpacity(opacity); });
}

void CCBitmapFontAtlas::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    eachCharacter([&](CCSprite* c) { c->setOpacityModifyRGB(modify); });
}

void CCBitmapFontAtlas::setAnchorPoint(gfx::Point anchorPoint) {
    if (anchorPoint == anchorPoint_) return;
    CCNode::setAnchorPoint(anchorPoint);
    // No hiding pass is needed as in setString: the text is unchanged, so the layout finds the
    // same tags and reuses their sprites.
    createFontChars();
}
