#pragma once
// One OpenGL ES 2-D texture: pixels uploaded from raw data, images, rendered
// text or PVRTC data, with the texture's size in pixels and the part of it
// that holds content (maxS, maxT), filter operations and two immediate-mode
// drawing operations.
//
// Sizes made from images and text are powers of two; the content fills the
// first rows and columns and the rest is transparent padding. A texture is
// immutable after its initialiser apart from maxS, maxT and the GL filters.
//
// Threads: textures are made on the main thread (the texture cache's loader
// threads decode, the main thread uploads); the class-wide default format is
// read without a lock.
#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

// The pixel formats; 0 is no format (textures made from PVRTC data).
enum class CCTexture2DPixelFormat : int32_t {
    RGBA8888 = 1,
    RGB565 = 2,
    A8 = 3,
    RGBA4444 = 4,
    RGB5A1 = 5,
};

struct ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

// x rounded up to a power of two: 1 → 1, 3 → 4, 1025 → 2048, 0 → 0.
uint32_t nextPOT(uint32_t x);

class CCTexture2D : public core::Object {
public:
    // An uninitialised texture, for the initialisers below.
    static core::Ref<CCTexture2D> alloc();
    // Convenience forms of the initialisers below; null on failure.
    static core::Ref<CCTexture2D> textureWithData(const void* data, CCTexture2DPixelFormat format,
                                                  uint32_t pixelsWide, uint32_t pixelsHigh,
                                                  gfx::Size contentSize);
    static core::Ref<CCTexture2D> textureWithImage(const gfx::Image* image);
    static core::Ref<CCTexture2D> textureWithString(const std::string& text, gfx::Size dimensions,
                                                    gfx::TextAlignment alignment, const std::string& fontName,
                                                    float fontSize);
    static core::Ref<CCTexture2D> textureWithString(const std::string& text, const std::string& fontName,
                                                    float fontSize);
    static core::Ref<CCTexture2D> textureWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha,
                                                       int length);
    static core::Ref<CCTexture2D> textureWithPVRTCFile(const std::string& path);

    // Creates the GL texture and uploads level 0 (unpack alignment 1). A
    // format outside the enumeration asserts with an empty message.
    bool initWithData(const void* data, CCTexture2DPixelFormat format, uint32_t pixelsWide,
                      uint32_t pixelsHigh, gfx::Size contentSize);
    // Rounds the image's size up to powers of two; false when there is no
    // image or a side exceeds the configuration's maximum texture size.
    bool initWithImage(const gfx::Image* image);
    // Draws the image into a bitmap of the given size and uploads it in the
    // format its kind calls for (asserts "Invalid pixel format" for a bad
    // default format).
    bool initPremultipliedATextureWithImage(const gfx::Image* image, uint32_t pixelsWide,
                                            uint32_t pixelsHigh);
    // As initWithImage, but the texture's storage is made without its pixels
    // (glTexImage2D of no data): the caller fills every row with
    // uploadImageRows before the texture is drawn, for its texels are
    // undefined until then. False as initWithImage.
    bool initStorageWithImage(const gfx::Image* image);
    // Uploads rows [firstRow, firstRow + rows) of the texture of `image` (the
    // image the texture was made from by initStorageWithImage; the padding
    // included) with one glTexSubImage2D and returns the bytes uploaded. The
    // texture's context, or one of its share group, is current.
    size_t uploadImageRows(const gfx::Image& image, uint32_t firstRow, uint32_t rows);
    // The bytes of one row of the texture's pixels (pixelsWide × the format's
    // bytes per pixel).
    size_t bytesPerRow() const;
    // An A8 texture of the text drawn white in a power-of-two box at least
    // 1×1 (the content size stays `dimensions`); false when a side exceeds
    // the maximum texture size. A TrueType font of the font manager is
    // used when it knows the name, else the system font of that name.
    bool initWithString(const std::string& text, gfx::Size dimensions, gfx::TextAlignment alignment,
                        const std::string& fontName, float fontSize);
    // Measures the text first and centres it.
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);
    // Square PVRTC data of `length` pixels at mipmap `level`. Uploaded as
    // compressed data where the GL supports PVRTC, else decoded to RGBA.
    bool initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length);
    // A PVR file with all its levels; false when it cannot be read.
    bool initWithPVRTCFile(const std::string& path);

    GLuint name() const { return name_; }
    // The context the texture was made in.
    gl::Context* context() const { return context_.get(); }
    gfx::Size contentSize() const { return size_; }
    uint32_t pixelsWide() const { return width_; }
    uint32_t pixelsHigh() const { return height_; }
    CCTexture2DPixelFormat pixelFormat() const { return format_; }
    float maxS() const { return maxS_; }
    void setMaxS(float v) { maxS_ = v; }
    float maxT() const { return maxT_; }
    void setMaxT(float v) { maxT_ = v; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }

    // The format of textures made from images with alpha or 8-bit components.
    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();

    // Filters. NPOT textures must clamp to the edge (asserted).
    void setTexParameters(const ccTexParams* params);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    // Asserts "Mimpap texture only works in POT textures" for NPOT textures.
    void generateMipmap();

    // Immediate-mode drawing; the caller has enabled the vertex and texture
    // coordinate arrays and texturing.
    void drawAtPoint(gfx::Point point);
    void drawInRect(gfx::Rect rect);

    std::string description() const override;

protected:
    CCTexture2D() = default;
    ~CCTexture2D() override;

private:
    void adoptName(GLuint name);
    // The format and alpha kind a texture made from `image` gets; asserts
    // "Invalid pixel format" for a bad default format.
    static CCTexture2DPixelFormat formatForImage(const gfx::Image& image, bool* premultiplied);

    GLuint name_ = 0;
    gfx::Size size_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    CCTexture2DPixelFormat format_ = CCTexture2DPixelFormat(0);
    float maxS_ = 0;
    float maxT_ = 0;
    bool hasPremultipliedAlpha_ = false;
    core::Ref<gl::Context> context_;  // where the texture was made (its deletion needs the share group)
};
