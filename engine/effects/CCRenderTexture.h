#pragma once
// CCRenderTexture: a node that owns an off-screen framebuffer whose colour
// attachment is a texture, shown through a child sprite (flipped upright).
// Between begin() and end() everything drawn lands in the texture, so a
// picture persists from frame to frame; clear() fills it; the content can be
// read back as an image and saved to the documents folder.
//
// begin() and end() are paired and not nested (one saved binding). The node
// owns the framebuffer; the sprite (a child) owns the texture. Main thread
// only, with the GL context current.
#include <cstdint>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/sprites/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "platform/gfx/Image.h"

// Formats of saveBuffer.
inline constexpr int32_t kCCImageFormatJPG = 0;
inline constexpr int32_t kCCImageFormatPNG = 1;

class CCRenderTexture : public CCNode {
public:
    static core::Ref<CCRenderTexture> renderTextureWithWidth(int32_t width, int32_t height);
    // A square power-of-two RGBA8888 texture (at least 8) covering width ×
    // height; throws "Render Texture" when the framebuffer is incomplete.
    // Asserts positive sizes.
    bool initWithWidth(int32_t width, int32_t height);

    // Redirects drawing (in display coordinates) into the texture.
    void begin();
    // Back to the framebuffer bound before begin, over the whole display.
    void end();
    // Fills the texture with the colour (channels 0 to 1).
    void clear(float r, float g, float b, float a);

    // The content as an image of the content size, top row first; null when
    // its buffers cannot be allocated.
    core::Ref<gfx::Image> getUIImageFromBuffer();
    // As JPEG.
    bool saveBuffer(const std::string& name);
    // `name` is a plain file name in the documents folder (a name that would
    // reach outside it is refused); format 1 PNG, anything else JPEG
    // (quality 1.0). Written atomically; false when nothing was written.
    bool saveBuffer(const std::string& name, int32_t format);

    CCSprite* sprite() const { return sprite_; }
    void setSprite(CCSprite* sprite) { sprite_ = sprite; }
    CCTexture2D* texture() const { return texture_; }

protected:
    CCRenderTexture() = default;
    ~CCRenderTexture() override;

private:
    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
    CCTexture2D* texture_ = nullptr;  // retained by the sprite
    CCSprite* sprite_ = nullptr;      // a child
};
