/*
 * Opens a font from bytes held in memory and answers questions about it through two libraries:
 * FreeType for metrics, charmap, tables and bitmaps, HarfBuzz for shaping. The file, data and name
 * constructors lead to an object that is filled in once by open() and keeps its metrics from then
 * on. Both libraries read data_ in place, so those bytes must neither move nor change while the
 * font lives. Calls that touch the FreeType face hold mutex_, while opening and closing a face
 * hold the library-wide lock. Code points the font lacks go to its FontFallback.
 */
#include "platform/gfx/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Format.h"
#include "platform/core/ReadFile.h"
#include "platform/gfx/FontFallback.h"
#include "platform/gfx/SystemFont.h"

namespace gfx {
namespace {

// One FreeType library for the process. Creating and destroying faces
// changes the library's list of faces, so those take this lock; each face
// has its own lock (Font::mutex_) for everything else.
std::mutex gLibraryMutex;

// The static is initialised once, even with several threads arriving together. A failed start is
// remembered as null, so open() then fails for the rest of the process.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// FreeType's matrix entries are 16.16 fixed point: 0.5 becomes 32768.
FT_Fixed toFixed(float v) {
    return FT_Fixed(std::lround(double(v) * 65536.0));
}

// Control characters and line and paragraph separators are laid out, never
// drawn: no face is looked for them.
bool isNeverDrawn(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
};

// Both libraries' objects go in the body, before the members are destroyed, because they read
// data_ in place.
Font::~Font() {
    if (shapingFont_) hb_font_destroy(shapingFont_);
    if (face_ && face_->face) {
        std::lock_guard<std::mutex> g(gLibraryMutex);
        FT_Done_Face(face_->face);
    }
}

core::Ref<Font> Font::fontWithFile(const std::string& path, int faceIndex) {
    std::optional<std::string> bytes = core::readFile(path, kMaxFontFileBytes);
    if (!bytes) return nullptr;
    return opened(std::vector<uint8_t>(bytes->begin(), bytes->end()), faceIndex, path);
}

core::Ref<Font> Font::fontWithData(std::vector<uint8_t> data, int faceIndex) {
    return opened(std::move(data), faceIndex, {});
}

core::Ref<Font> Font::opened(std::vector<uint8_t> data, int faceIndex, const std::string& path) {
    if (data.empty()) return nullptr;
    return core::makeInitialised(new Font, [&](Font& font) {
        font.data_ = std::move(data);
        font.path_ = path;
        return font.open(faceIndex);
    });
}

core::Ref<Font> Font::fontWithName(const std::string& name) {
    return SystemFont::fontForName(name);
}

bool Font::open(int faceIndex) {
    FT_Library lib = library();
    if (!lib) return false;
    face_ = std::make_unique<Face>();
    faceIndex_ = faceIndex;
    {
        std::lock_guard<std::mutex> g(gLibraryMutex);
        if (FT_New_Memory_Face(lib, data_.data(), FT_Long(data_.size()), faceIndex, &face_->face) != 0) {
            // Null tells the destructor that there is no face to close.
            face_->face = nullptr;
            return false;
        }
    }
    FT_Face f = face_->face;
    // The face stays in face_ on this failure, and the destructor closes it.
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return false;  // no scale: not a usable font
    unitsPerEm_ = f->units_per_EM;
    ascent_ = f->ascender;
    descent_ = f->descender;
    glyphCount_ = int(f->num_glyphs);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // FreeType reports version 0xFFFF for a font without a usable OS/2 table, and the two height
    // fields exist only from version 2 on.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2) {
        capHeight_ = os2->sCapHeight;
        xHeight_ = os2->sxHeight;
    }
    // Without those fields, measure the outlines of 'H' and 'x'.
    auto glyphTop = [f](FT_ULong ch) {
        FT_UInt g = FT_Get_Char_Index(f, ch);
        // Glyph 0 is the missing-glyph box, whose height would pass for a letter's.
        if (g == 0 || FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE) != 0) return 0L;
        return long(f->glyph->metrics.horiBearingY);
    };
    if (capHeight_ == 0) capHeight_ = int(glyphTop('H'));
    if (xHeight_ == 0) xHeight_ = int(glyphTop('x'));
    fallback_ = std::make_unique<FontFallback>(f->family_name ? f->family_name : "",
                                               f->style_name ? f->style_name : "", path_, faceIndex);
    return true;
}

std::string Font::postScriptName() const {
    std::lock_guard<std::mutex> g(mutex_);
    const char* ps = FT_Get_Postscript_Name(face_->face);
    if (ps) return ps;
    return face_->face->family_name ? face_->face->family_name : "";
}

// A glyph that fails gets 0 and the loop goes on, so every entry of `advances` is written even
// when the answer is false.
bool Font::glyphAdvances(const uint16_t* glyphs, size_t count, int* advances) const {
    std::lock_guard<std::mutex> g(mutex_);
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        FT_Fixed adv = 0;
        if (FT_Get_Advance(face_->face, glyphs[i], FT_LOAD_NO_SCALE, &adv) != 0) {
            ok = false;
            adv = 0;
        }
        // With FT_LOAD_NO_SCALE the advance is already in whole font units, not 16.16, so it needs
        // no shift.
        advances[i] = int(adv);
    }
    return ok;
}

uint16_t Font::glyphForCodePoint(uint32_t codePoint) const {
    std::lock_guard<std::mutex> g(mutex_);
    FT_UInt glyph = FT_Get_Char_Index(face_->face, codePoint);
    // Glyph numbers are carried in 16 bits; cutting a larger one down would name a different
    // glyph, so it counts as missing.
    return glyph > 0xFFFF ? 0 : uint16_t(glyph);
}

FaceGlyph Font::glyphWithFallback(uint32_t codePoint) {
    const uint16_t own = glyphForCodePoint(codePoint);
    if (own != 0 || isNeverDrawn(codePoint)) return {this, own};
    // mutex_ is free again by now. The search locks other fonts, so holding this one could
    // deadlock two fonts that fall back to each other.
    const FaceGlyph other = fallback_->find(codePoint);
    return other.font ? other : FaceGlyph{this, 0};
}

void glyphsWithFallback(Font& font, std::u32string_view text, float size, std::vector<FaceGlyph>* glyphs,
                        std::vector<float>* advances) {
    const size_t first = glyphs->size(), n = text.size();
    glyphs->resize(first + n);
    advances->resize(first + n);
    FaceGlyph* faceGlyphs = glyphs->data() + first;
    float* out = advances->data() + first;
    std::vector<uint16_t> ids(n);
    for (size_t i = 0; i < n; ++i) {
        faceGlyphs[i] = font.glyphWithFallback(text[i]);
        ids[i] = faceGlyphs[i].glyph;
    }
    // The font's own advances in one call; a glyph of another face is
    // measured again in its face's units.
    std::vector<int> units(n);
    font.glyphAdvances(ids.data(), n, units.data());
    // At size 16 in a face of 2048 units per em, an advance of 1024 units gives 8 pixels.
    const float scale = size / float(font.unitsPerEm());
    for (size_t i = 0; i < n; ++i) {
        Font* face = faceGlyphs[i].font;
        if (face == &font) {
            out[i] = float(units[i]) * scale;
            continue;
        }
        int unitsOfFace = 0;
        face->glyphAdvances(&ids[i], 1, &unitsOfFace);
        out[i] = float(unitsOfFace) * size / float(face->unitsPerEm());
    }
}

hb_font_t* Font::shapingFont() {
    std::lock_guard<std::mutex> g(mutex_);
    if (!shapingFont_) {
        // The blob reads the font's own bytes, which live as long as the font.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data_.data()), unsigned(data_.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, unsigned(faceIndex_));
        // The face holds its own reference to the blob, and the font below holds one to the face,
        // so dropping the local references leaves shapingFont_ as the owner of the chain.
        hb_blob_destroy(blob);
        shapingFont_ = hb_font_create(face);
        hb_face_destroy(face);
        hb_ot_font_set_funcs(shapingFont_);
        // A scale equal to the em size makes HarfBuzz answer in font units, which callers multiply
        // by size / unitsPerEm.
        hb_font_set_scale(shapingFont_, unitsPerEm_, unitsPerEm_);
        hb_font_make_immutable(shapingFont_);  // shaped from any thread
    }
    return shapingFont_;
}

std::optional<std::vector<uint8_t>> Font::copyTable(uint32_t tag) const {
    std::lock_guard<std::mutex> g(mutex_);
    FT_ULong length = 0;
    // A null buffer with length 0 only asks for the table's size; the second call fills the
    // buffer. A table that exists but is empty gives an empty vector, not nullopt.
    if (FT_Load_Sfnt_Table(face_->face, tag, 0, nullptr, &length) != 0) return std::nullopt;
    std::vector<uint8_t> bytes(length);
    if (length && FT_Load_Sfnt_Table(face_->face, tag, 0, bytes.data(), &length) != 0) return std::nullopt;
    return bytes;
}

// Splits the matrix into a whole pixel size and a remainder near scale 1. For {20.4, 0, 0, -20.4}
// the determinant is 416.16 and the scale 20.4, so ppem is 20 and FreeType's matrix gets 1.02 on
// both diagonal entries.
GlyphBitmap Font::renderGlyph(uint16_t glyph, const float m[4], float fx, float fy) const {
    GlyphBitmap out;
    const double det = std::fabs(double(m[0]) * m[3] - double(m[1]) * m[2]);
    const double scale = std::sqrt(det);
    // Written as a negated comparison so that a NaN scale is turned away too.
    if (!(scale >= 0.25) || scale > 4096) return out;  // invisible, degenerate or absurdly large
    const FT_UInt ppem = FT_UInt(std::max(1.0, std::round(scale)));

    // Held until the pixels are copied: the size, the transform and the glyph slot belong to the
    // face, and another call would overwrite them.
    std::lock_guard<std::mutex> g(mutex_);
    FT_Face f = face_->face;
    if (FT_Set_Pixel_Sizes(f, ppem, ppem) != 0) return out;
    // FreeType renders y up; the matrix maps to y down.
    const float k = 1.0f / float(ppem);
    FT_Matrix matrix{toFixed(m[0] * k), toFixed(m[1] * k), toFixed(-m[2] * k), toFixed(-m[3] * k)};
    // The offset is in 1/64 pixel with y up, so fx 0.5 becomes 32 and fy 0.25 becomes -16.
    FT_Vector delta{FT_Pos(std::lround(fx * 64)), FT_Pos(-std::lround(fy * 64))};
    FT_Set_Transform(f, &matrix, &delta);
    const bool ok = FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
                    FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0;
    // The transform stays on the face until replaced, so it is cleared before the result is
    // checked, on failure as well.
    FT_Set_Transform(f, nullptr, nullptr);
    if (!ok) return out;
    const FT_Bitmap& bm = f->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return out;
    out.left = f->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline; a top row 12 pixels above it becomes -12 here.
    out.top = -f->glyph->bitmap_top;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.coverage.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;  // pitch: offset to the next row down
        std::copy(src, src + out.width, out.coverage.begin() + size_t(y) * out.width);
    }
    return out;
}

std::string Font::description() const {
    return core::describe(this, "Name = %s | UnitsPerEm = %i", postScriptName().c_str(), unitsPerEm_);
}

}  // namespace gfx
