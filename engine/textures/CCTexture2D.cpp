/*
 * Creates GL textures from raw pixels, images, text and PVRTC data, and draws them as quads.
 * Images and text are rendered to a bitmap in memory and end in initWithData, which creates the GL
 * name, uploads level 0 and records the sizes; the two PVRTC initialisers bypass it and fill in
 * the size fields themselves. On each path adoptName stores the name with the current context,
 * which the destructor needs. An image's storage can also be made empty and then filled in bands
 * of rows. The drawing methods use maxS_ and maxT_, the share of the texture that holds content,
 * to leave the padding out.
 */
#include "engine/textures/CCTexture2D.h"

// Sections: creation from data · images · text · PVRTC · filters · drawing.

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/director/CCConfiguration.h"
#include "engine/support/PVRTC.h"
#include "engine/textures/CCPVRTexture.h"
#include "engine/textures/TexturePixels.h"
#include "engine/ttfont/FontManager.h"
#include "engine/ttfont/TTFontStringDrawing.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/SystemFont.h"

namespace {

// A change affects only images loaded afterwards: each texture keeps the format it got in format_,
// and text is A8 whatever this holds.
std::atomic<CCTexture2DPixelFormat> gDefaultAlphaPixelFormat{CCTexture2DPixelFormat::RGBA8888};

// Zero counts as a power of two here, because nextPOT(0) wraps round to 0.
bool isPOT(uint32_t v) {
    return v == nextPOT(v);
}

// The text's dimension as a texture side: truncated, then 1 or a power of
// two (doubling from 1); never 0, so an empty text still makes a texture.
uint32_t textSide(float dimension) {
    // Truncation comes first, so 100.7 becomes 100 and then 128, while 0.5, zero and negative
    // values become 0 and end as 1.
    const uint32_t v = dimension > 0 ? uint32_t(dimension) : 0;
    if (v == 1 || (v != 0 && (v & (v - 1)) == 0)) return v;
    // The bound on p stops the doubling at 2^31; one more shift would give 0 and the loop would
    // never end.
    uint32_t p = 1;
    while (p < v && p < (1u << 31)) p <<= 1;
    return v == 0 ? 1 : p;
}

// The platform font for a name, or the system font when none is found.
core::Ref<gfx::SystemFont> platformFont(const std::string& name, float size) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::fontWithName(name, size);
    return font ? font : gfx::SystemFont::systemFontOfSize(size > 0 ? size : 12);
}

}  // namespace

// Subtracting 1 first keeps exact powers unchanged. The shifts then copy the highest set bit into
// every lower one, and the final add carries into the next power. For 5: 4 is 100 in binary, the
// shifts make it 111, and 7 + 1 is 8. Above 2^31 the result wraps to 0.
uint32_t nextPOT(uint32_t x) {
    x = x - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

// --- Creation from data -------------------------------------------------------------

namespace {

// A pixel format's GL internal format and type; {0, 0} outside the enumeration.
struct GLPixelFormat {
    GLenum internal = 0;
    GLenum type = 0;
};
// OpenGL ES 1 and 2 want the format of the supplied pixels to equal the internal format, so one
// value serves both arguments of glTexImage2D.
GLPixelFormat glPixelFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case CCTexture2DPixelFormat::RGBA8888:
            return {GL_RGBA, GL_UNSIGNED_BYTE};
        case CCTexture2DPixelFormat::RGB565:
            return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case CCTexture2DPixelFormat::A8:
            return {GL_ALPHA, GL_UNSIGNED_BYTE};
        case CCTexture2DPixelFormat::RGBA4444:
            return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        case CCTexture2DPixelFormat::RGB5A1:
            return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    }
    return {};
}

}  // namespace

core::Ref<CCTexture2D> CCTexture2D::alloc() {
    return core::Ref<CCTexture2D>(new CCTexture2D);
}

core::Ref<CCTexture2D> CCTexture2D::textureWithData(const void* data, CCTexture2DPixelFormat format,
                                                    uint32_t pixelsWide, uint32_t pixelsHigh,
                                                    gfx::Size contentSize) {
    return core::makeInitialised(new CCTexture2D, [&](CCTexture2D& t) {
        return t.initWithData(data, format, pixelsWide, pixelsHigh, contentSize);
    });
}
core::Ref<CCTexture2D> CCTexture2D::textureWithImage(const gfx::Image* image) {
    return core::makeInitialised(new CCTexture2D, [&](CCTexture2D& t) { return t.initWithImage(image); });
}
core::Ref<CCTexture2D> CCTexture2D::textureWithString(const std::string& text, gfx::Size dimensions,
                                                      gfx::TextAlignment alignment,
                                                      const std::string& fontName, float fontSize) {
    return core::makeInitialised(new CCTexture2D, [&](CCTexture2D& t) {
        return t.initWithString(text, dimensions, alignment, fontName, fontSize);
    });
}
core::Ref<CCTexture2D> CCTexture2D::textureWithString(const std::string& text, const std::string& fontName,
                                                      float fontSize) {
    return core::makeInitialised(new CCTexture2D,
                                 [&](CCTexture2D& t) { return t.initWithString(text, fontName, fontSize); });
}
core::Ref<CCTexture2D> CCTexture2D::textureWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha,
                                                         int length) {
    return core::makeInitialised(new CCTexture2D, [&](CCTexture2D& t) {
        return t.initWithPVRTCData(data, level, bpp, hasAlpha, length);
    });
}
core::Ref<CCTexture2D> CCTexture2D::textureWithPVRTCFile(const std::string& path) {
    return core::makeInitialised(new CCTexture2D, [&](CCTexture2D& t) { return t.initWithPVRTCFile(path); });
}

// Makes this object the owner of a GL name. Call it while the context the name was created in is
// current, since that context is captured for the destructor, and on an object that holds no name
// yet, since name_ is simply overwritten.
void CCTexture2D::adoptName(GLuint name) {
    name_ = name;
    context_ = core::Ref<gl::Context>(gl::Context::currentContext());
}

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat format, uint32_t pixelsWide,
                               uint32_t pixelsHigh, gfx::Size contentSize) {
    const auto [internal, type] = glPixelFormat(format);
    CORE_ASSERT(internal != 0, "");
    GLuint name = 0;
    glGenTextures(1, &name);
    adoptName(name);
    glBindTexture(GL_TEXTURE_2D, name_);
    // Must follow adoptName, because setTexParameters binds name_. GL's default minifying filter
    // expects mipmaps, so with level 0 alone the texture would be incomplete until a plain filter
    // is set.
    setAntiAliasTexParameters();
    // Rows of 1- and 2-byte pixels need not be 4-byte multiples.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null `data`, as initStorageWithImage passes, reserves the storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, internal,
                 type, data);
    size_ = contentSize;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    format_ = format;
    // Content 100 pixels wide in a 128-pixel texture gives 100 / 128 = 0.78125. The test for zero
    // avoids a division by zero.
    maxS_ = pixelsWide ? contentSize.width / float(pixelsWide) : 0;
    maxT_ = pixelsHigh ? contentSize.height / float(pixelsHigh) : 0;
    // Raw pixels count as not premultiplied. The image initialisers set their own value after this
    // call returns; set before it, the value would be lost here.
    hasPremultipliedAlpha_ = false;
    return true;
}

CCTexture2D::~CCTexture2D() {
    if (name_ != 0 && context_) {
        // The scope is limited to this block, and the delete is skipped when no context of the
        // share group could be made active.
        gl::ContextScope scope(context_.get(), gl::ContextScope::Needs::ShareGroup);
        if (scope.active()) glDeleteTextures(1, &name_);
    }
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) {
    gDefaultAlphaPixelFormat = format;
}
CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() {
    return gDefaultAlphaPixelFormat;
}

// --- Images --------------------------------------------------------------------------

namespace {

// The power-of-two size of an image's texture in `w` and `h`; false when
// there is no image or a side exceeds the maximum texture size.
bool imageTextureSize(const gfx::Image* image, uint32_t* w, uint32_t* h) {
    if (!image) return false;
    *w = nextPOT(uint32_t(image->width()));
    *h = nextPOT(uint32_t(image->height()));
    // The rounded sides are compared, not the image's own: an image 1100 pixels wide counts as
    // 2048 against the limit.
    const uint32_t maxSize = uint32_t(CCConfiguration::sharedConfiguration()->maxTextureSize());
    return *w <= maxSize && *h <= maxSize;
}

}  // namespace

bool CCTexture2D::initWithImage(const gfx::Image* image) {
    uint32_t w = 0, h = 0;
    // The && matters: the image is dereferenced in the second call, and the first has already
    // turned down a null one.
    return imageTextureSize(image, &w, &h) && initPremultipliedATextureWithImage(image, w, h);
}

CCTexture2DPixelFormat CCTexture2D::formatForImage(const gfx::Image& image, bool* premultiplied) {
    const bool hasAlpha = image.hasAlpha();
    CCTexture2DPixelFormat format = defaultAlphaPixelFormat();
    // An image without a colour space becomes A8 whatever the default is. An opaque image with 5
    // bits per component becomes RGB565, while an opaque one with 8 bits keeps the default.
    if (image.colorSpace() == gfx::ColorSpace::None)
        format = CCTexture2DPixelFormat::A8;
    else if (!hasAlpha && image.bitsPerComponent() < 8)
        format = CCTexture2DPixelFormat::RGB565;

    // The alpha kind a bitmap context of the format would get: premultiplied
    // for the formats that keep alpha when the image has it.
    *premultiplied = false;
    switch (format) {
        case CCTexture2DPixelFormat::RGBA8888:
        case CCTexture2DPixelFormat::RGBA4444:
        case CCTexture2DPixelFormat::RGB5A1:
            *premultiplied = hasAlpha;
            break;
        // Also reached when the default itself is one of these two; then even an image with alpha
        // is not marked premultiplied.
        case CCTexture2DPixelFormat::RGB565:
        case CCTexture2DPixelFormat::A8:
            break;
        // Only a default set to a value outside the enumeration gets here, as the other choices
        // above are fixed enumerators.
        default:
            CORE_ASSERT(false, "Invalid pixel format");
    }
    return format;
}

// Expects a non-null image and sides already checked against the maximum; initWithImage settles
// both through imageTextureSize.
bool CCTexture2D::initPremultipliedATextureWithImage(const gfx::Image* image, uint32_t W, uint32_t H) {
    bool premultiplied = false;
    const CCTexture2DPixelFormat format = formatForImage(*image, &premultiplied);
    // Drawn, padded and packed in one pass (TexturePixels.h).
    const TexturePixels pixels = TexturePixels::fromImage(*image, format, W, H, premultiplied);
    initWithData(pixels.data(), format, W, H, gfx::Size{float(image->width()), float(image->height())});
    hasPremultipliedAlpha_ = premultiplied;
    return true;
}

bool CCTexture2D::initStorageWithImage(const gfx::Image* image) {
    uint32_t w = 0, h = 0;
    if (!imageTextureSize(image, &w, &h)) return false;
    bool premultiplied = false;
    // Format and alpha kind are decided once and stored in the texture. uploadImageRows reads them
    // back from there, so a change of the class default between two bands cannot mix formats.
    const CCTexture2DPixelFormat format = formatForImage(*image, &premultiplied);
    initWithData(nullptr, format, w, h, gfx::Size{float(image->width()), float(image->height())});
    hasPremultipliedAlpha_ = premultiplied;
    return true;
}

size_t CCTexture2D::uploadImageRows(const gfx::Image& image, uint32_t firstRow, uint32_t rows) {
    if (rows == 0) return 0;
    // Rows are counted in the padded texture: an image 100 rows high in a 128-row texture needs
    // bands covering all 128.
    const TexturePixels band =
        TexturePixels::fromImageRows(image, format_, width_, height_, firstRow, rows, hasPremultipliedAlpha_);
    const auto [internal, type] = glPixelFormat(format_);
    // Other textures may have been bound since the previous band, so the binding and the unpack
    // alignment are set again each time.
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(firstRow), GLsizei(width_), GLsizei(rows), internal, type,
                    band.data());
    return band.size();
}

size_t CCTexture2D::bytesPerRow() const {
    // Padding is counted: an RGBA8888 texture 128 pixels wide takes 512 bytes per row even if its
    // content is only 100 wide.
    return size_t(width_) * TexturePixels::bytesPerPixel(format_);
}

// --- Text ------------------------------------------------------------------------------

bool CCTexture2D::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    gfx::Size dim;
    // The font is looked up in the same order as in the overload that draws, so the box is
    // measured with the font that fills it.
    if (core::Ref<ZFont> font = FontManager::sharedManager()->zFontWithName(fontName, fontSize))
        dim = TTFontStringDrawing::sizeWithZFont(text, font.get());
    else
        dim = gfx::sizeWithFont(text, platformFont(fontName, fontSize).get());
    return initWithString(text, dim, gfx::TextAlignment::Center, fontName, fontSize);
}

bool CCTexture2D::initWithString(const std::string& text, gfx::Size dimensions, gfx::TextAlignment alignment,
                                 const std::string& fontName, float fontSize) {
    // A box of 100x20 gives a 128x32 texture. `dimensions` itself is left as it is and becomes the
    // content size, so maxS_ is 0.78125 and maxT_ is 0.625.
    const uint32_t width = textSide(dimensions.width), height = textSide(dimensions.height);
    const uint32_t maxSize = uint32_t(CCConfiguration::sharedConfiguration()->maxTextureSize());
    if (width > maxSize || height > maxSize) {
        core::log("CCTexture2D: text texture of %ux%u exceeds the maximum texture size %u", width, height,
                  maxSize);
        return false;
    }
    // One byte per pixel, which the context draws into directly. Zero is the transparent
    // background, and the grey level of each glyph pixel becomes its alpha in the A8 texture.
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    core::Ref<gfx::BitmapContext> ctx = gfx::BitmapContext::create(
        pixels.data(), int(width), int(height), 8, int(width), gfx::ColorSpace::Gray, gfx::AlphaInfo::None);
    if (!ctx) return false;
    ctx->setGrayFillColor(1.0f, 1.0f);
    // Together with the scale below this maps y to height - y: in a bitmap 64 high, y = 10 lands
    // at 54. The translation must come first, or the flipped text would fall outside the bitmap.
    ctx->translateCTM(0, float(height));
    ctx->scaleCTM(1, -1);  // text is laid out from the top-left
    // The text drawing calls take no context argument and draw into the pushed one, so the push
    // must precede them and the pop must follow on every path.
    gfx::pushContext(ctx.get());
    const gfx::Rect rect = gfx::makeRect(0, 0, dimensions.width, dimensions.height);
    if (core::Ref<ZFont> font = FontManager::sharedManager()->zFontWithName(fontName, fontSize))
        TTFontStringDrawing::drawInRect(text, rect, font.get(), gfx::LineBreakMode::WordWrap, alignment);
    else
        gfx::drawInRect(text, rect, platformFont(fontName, fontSize).get(), gfx::LineBreakMode::WordWrap,
                        alignment);
    gfx::popContext();
    initWithData(pixels.data(), CCTexture2DPixelFormat::A8, width, height, dimensions);
    return true;
}

// --- PVRTC ------------------------------------------------------------------------------

bool CCTexture2D::initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length) {
    if (!data || length <= 0) return false;
    // Any `bpp` other than 4 is handled as 2 bits per pixel.
    const bool four = bpp == 4;
    GLuint name = 0;
    glGenTextures(1, &name);
    // Adopted before the upload, so that the destructor still deletes the name if decoding fails
    // below.
    adoptName(name);
    glBindTexture(GL_TEXTURE_2D, name_);
    setAntiAliasTexParameters();
    const uint32_t side = uint32_t(length);
    // The product is formed in 64 bits so that squaring a large side does not overflow before the
    // division. A side of 64 at 4 bits gives 64 * 64 * 4 / 8 = 2048 bytes; a side of 4 gives 8,
    // raised to the 32-byte minimum of a PVRTC level.
    GLsizei size = GLsizei(std::max<uint64_t>(uint64_t(side) * side * (four ? 4 : 2) / 8, 32));
    if (CCConfiguration::sharedConfiguration()->supportsPVRTC()) {
        const GLenum format = hasAlpha ? (four ? kGLCompressedRGBAPVRTC4 : kGLCompressedRGBAPVRTC2)
                                       : (four ? kGLCompressedRGBPVRTC4 : kGLCompressedRGBPVRTC2);
        glCompressedTexImage2D(GL_TEXTURE_2D, level, format, GLsizei(side), GLsizei(side), 0, size, data);
    } else {
        // No PVRTC in this GL: decode the level to RGBA.
        std::vector<uint8_t> rgba(size_t(side) * side * 4);
        const size_t available = std::max<size_t>(size_t(size), pvrtcLevelSize(side, side, four ? 4 : 2));
        if (!pvrtcDecode(static_cast<const uint8_t*>(data), available, side, side, four ? 4 : 2,
                         rgba.data())) {
            core::log("CCTexture2D: cannot decode PVRTC data of %ux%u", side, side);
            return false;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // `hasAlpha` selects only among the compressed formats; decoded pixels go up as RGBA
        // either way.
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, GLsizei(side), GLsizei(side), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.data());
    }
    size_ = gfx::Size{float(side), float(side)};
    width_ = height_ = side;
    maxS_ = maxT_ = 1.0f;
    hasPremultipliedAlpha_ = false;
    return true;
}

bool CCTexture2D::initWithPVRTCFile(const std::string& path) {
    core::Ref<CCPVRTexture> pvr = CCPVRTexture::pvrTextureWithContentsOfFile(path);
    if (!pvr) return false;
    // Two objects refer to the name from here on. Without this flag, pvr.reset() below would
    // delete the texture this object has just taken over.
    pvr->setRetainName(true);
    adoptName(pvr->name());
    maxS_ = maxT_ = 1.0f;
    width_ = pvr->width();
    height_ = pvr->height();
    size_ = gfx::Size{float(width_), float(height_)};
    pvr.reset();
    // The linear filter reads level 0 only; the file's smaller levels come into use once
    // setTexParameters is given a mipmap filter.
    setAntiAliasTexParameters();
    return true;
}

// --- Filters ---------------------------------------------------------------------------

void CCTexture2D::setTexParameters(const ccTexParams* p) {
    // OpenGL ES restricts textures with other than power-of-two sides to clamped wrapping, so
    // repeat modes are accepted only when both sides are powers of two.
    CORE_ASSERT(
        (isPOT(width_) && isPOT(height_)) || (p->wrapS == GL_CLAMP_TO_EDGE && p->wrapT == GL_CLAMP_TO_EDGE),
        "GL_CLAMP_TO_EDGE should be used in NPOT textures");
    // Parameters apply to the bound texture, so it is bound first; it stays bound when the method
    // returns.
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(p->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(p->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(p->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(p->wrapT));
}

// Clamping on both axes passes the size check in setTexParameters for any size, so the
// initialisers can call this before width_ and height_ are set.
void CCTexture2D::setAntiAliasTexParameters() {
    const ccTexParams p{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&p);
}

void CCTexture2D::setAliasTexParameters() {
    const ccTexParams p{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&p);
}

void CCTexture2D::generateMipmap() {
    CORE_ASSERT(isPOT(width_) && isPOT(height_), "Mimpap texture only works in POT textures");
    glBindTexture(GL_TEXTURE_2D, name_);
    // The smaller levels are computed from level 0, so the pixels must be uploaded first. The
    // filters stay as they are: a mipmap filter has to be chosen separately for the new levels to
    // show.
    glGenerateMipmapOES(GL_TEXTURE_2D);
}

// --- Drawing ------------------------------------------------------------------------------

void CCTexture2D::drawAtPoint(gfx::Point point) {
    // The corners are listed in strip order: the two at the lower y, then the two at the higher.
    // The first pair takes maxT_ and the second 0, which puts the texture's first row at the
    // higher y.
    const GLfloat coordinates[] = {0, maxT_, maxS_, maxT_, 0, 0, maxS_, 0};
    // Gives back the content size: 128 * 0.78125 = 100. A new value from setMaxS or setMaxT
    // therefore changes the size drawn as well as the part sampled.
    const GLfloat width = GLfloat(width_) * maxS_, height = GLfloat(height_) * maxT_;
    const GLfloat vertices[] = {point.x, point.y,          0, width + point.x, point.y,          0,
                                point.x, height + point.y, 0, width + point.x, height + point.y, 0};
    glBindTexture(GL_TEXTURE_2D, name_);
    // GL keeps only the pointers until glDrawArrays reads them, so the local arrays must live
    // until that call has been made.
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CCTexture2D::drawInRect(gfx::Rect rect) {
    const GLfloat coordinates[] = {0, maxT_, maxS_, maxT_, 0, 0, maxS_, 0};
    const GLfloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Two coordinates per vertex here, against three in drawAtPoint, so the size given to
    // glVertexPointer has to match. The content is stretched to fill `rect`, whatever its own
    // size.
    const GLfloat vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    glBindTexture(GL_TEXTURE_2D, name_);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string CCTexture2D::description() const {
    return core::describe(this, "Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)", int(name_),
                          int(width_), int(height_), double(maxS_), double(maxT_));
}
