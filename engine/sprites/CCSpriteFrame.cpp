/*
 * Builds sprite frames and carries their geometry beside a retained texture. Both factories end in
 * the four-argument initWithTexture(), which only stores its arguments and answers true, so no
 * rectangle or texture is rejected here. The shorter forms take the rectangle's size as the
 * original size.
 */
#include "engine/sprites/CCSpriteFrame.h"

#include "platform/core/Format.h"

core::Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(CCTexture2D* texture, gfx::Rect rect,
                                                         gfx::Point offset, gfx::Size originalSize) {
    return core::makeInitialised(new CCSpriteFrame, [&](CCSpriteFrame& frame) {
        return frame.initWithTexture(texture, rect, offset, originalSize);
    });
}

core::Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(CCTexture2D* texture, gfx::Rect rect,
                                                         gfx::Point offset) {
    return frameWithTexture(texture, rect, offset, rect.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, gfx::Rect rect, gfx::Point offset,
                                    gfx::Size originalSize) {
    setTexture(texture);
    rect_ = rect;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, gfx::Rect rect, gfx::Point offset) {
    return initWithTexture(texture, rect, offset, rect.size);
}

core::Ref<CCSpriteFrame> CCSpriteFrame::copy() const {
    return frameWithTexture(texture_.get(), rect_, offset_, originalSize_);
}

std::string CCSpriteFrame::description() const {
    // The name prints as 0 when the frame has no texture; the pointer is tested before it is
    // followed.
    return core::describe(this, "TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)",
                          texture_ ? int(texture_->name()) : 0, double(rect_.origin.x),
                          double(rect_.origin.y), double(rect_.size.width), double(rect_.size.height));
}
