#pragma once
// CCSpriteFrame: a rectangle of a texture with the trimming information that
// places it: the offset of the trimmed rectangle's centre from the untrimmed
// image's centre, and the untrimmed size. All in pixels; the rectangle's
// origin is the image's top left, y downwards.
//
// A frame retains its texture (which may be null when the image was missing).
// Copies share the texture. Main thread only.
#include <string>

#include "engine/textures/CCTexture2D.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

class CCSpriteFrame : public core::Object {
public:
    static core::Ref<CCSpriteFrame> frameWithTexture(CCTexture2D* texture, gfx::Rect rect, gfx::Point offset,
                                                     gfx::Size originalSize);
    // Original size = the rectangle's size.
    static core::Ref<CCSpriteFrame> frameWithTexture(CCTexture2D* texture, gfx::Rect rect, gfx::Point offset);

    bool initWithTexture(CCTexture2D* texture, gfx::Rect rect, gfx::Point offset, gfx::Size originalSize);
    bool initWithTexture(CCTexture2D* texture, gfx::Rect rect, gfx::Point offset);

    gfx::Rect rect() const { return rect_; }
    void setRect(gfx::Rect rect) { rect_ = rect; }
    gfx::Point offset() const { return offset_; }
    void setOffset(gfx::Point offset) { offset_ = offset; }
    gfx::Size originalSize() const { return originalSize_; }
    void setOriginalSize(gfx::Size size) { originalSize_ = size; }
    CCTexture2D* texture() const { return texture_.get(); }
    void setTexture(CCTexture2D* texture) { texture_.reset(texture); }

    // A new frame with the same texture, rectangle, offset and original size.
    core::Ref<CCSpriteFrame> copy() const;

    // "<CCSpriteFrame = 0A1B2C3D | TextureName=3, Rect = (0.00,0.00,32.00,32.00)>"
    std::string description() const override;

protected:
    CCSpriteFrame() = default;

private:
    gfx::Rect rect_;
    gfx::Point offset_;
    gfx::Size originalSize_;
    core::Ref<CCTexture2D> texture_;
};
