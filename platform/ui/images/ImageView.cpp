/*
 * Holds an image for display and works out where it lies in the view; no pixels are drawn here.
 * imageRect passes the content mode, the image's size in points and the bounds to
 * contentRectForMode, which is plain geometry without state. The setters mark the view dirty only
 * when the value differs, and they leave the frame alone.
 */
#include "platform/ui/images/ImageView.h"

#include <algorithm>

namespace ui {

gfx::Rect contentRectForMode(ContentMode mode, gfx::Size content, const gfx::Rect& bounds) {
    const float bw = bounds.size.width, bh = bounds.size.height, cw = content.width, ch = content.height;
    const float x0 = bounds.origin.x, y0 = bounds.origin.y;
    // Fraction 0 aligns the left or top edges, 1 the right or bottom ones. Larger content sticks
    // out: 100 wide in 60, centred, starts 20 left of the bounds.
    auto at = [&](float fx, float fy) {  // the content at its size, aligned by fractions
        return gfx::makeRect(x0 + (bw - cw) * fx, y0 + (bh - ch) * fy, cw, ch);
    };
    switch (mode) {
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // Empty content has no aspect ratio, and the divisions below would be by zero.
            if (cw <= 0 || ch <= 0) return bounds;
            const float sx = bw / cw, sy = bh / ch;
            // For 100 × 50 content in 200 × 200 the ratios are 2 and 4: fit gives 200 × 100,
            // placed 50 down, and fill gives 400 × 200, starting 100 to the left.
            const float s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            const float w = cw * s, h = ch * s;
            return gfx::makeRect(x0 + (bw - w) / 2, y0 + (bh - h) / 2, w, h);
        }
        case ContentMode::Center:
            return at(0.5f, 0.5f);
        case ContentMode::Top:
            return at(0.5f, 0);
        case ContentMode::Bottom:
            return at(0.5f, 1);
        case ContentMode::Left:
            return at(0, 0.5f);
        case ContentMode::Right:
            return at(1, 0.5f);
        case ContentMode::TopLeft:
            return at(0, 0);
        case ContentMode::TopRight:
            return at(1, 0);
        case ContentMode::BottomLeft:
            return at(0, 1);
        case ContentMode::BottomRight:
            return at(1, 1);
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            break;
    }
    return bounds;
}

core::Ref<ImageView> ImageView::imageViewWithImage(Image* image) {
    return core::makeInitialised(new ImageView, [&](ImageView& v) { return v.initWithImage(image); });
}

core::Ref<ImageView> ImageView::imageViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new ImageView, [&](ImageView& v) { return v.initWithFrame(frame); });
}

bool ImageView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setAccessibilityTraits(AccessibilityTrait::Image);
    // Image views start with touches off; a caller that wants them has to turn them on after init.
    setUserInteractionEnabled(false);
    return true;
}

bool ImageView::initWithImage(Image* image) {
    // A null image is accepted and gives a view of zero size.
    const gfx::Size size = image ? image->size() : gfx::Size{};
    if (!initWithFrame(gfx::makeRect(0, 0, size.width, size.height))) return false;
    image_ = core::Ref<Image>(image);
    return true;
}

void ImageView::setImage(Image* image) {
    // Comparing pointers is enough because an Image does not change once made.
    if (image == image_.get()) return;
    image_ = core::Ref<Image>(image);
    markDirty();
}

void ImageView::setBrightness(float brightness) {
    if (brightness == brightness_) return;
    brightness_ = brightness;
    markDirty();
}

gfx::Rect ImageView::imageRect() const {
    if (!image_) return bounds();
    return contentRectForMode(contentMode(), image_->size(), bounds());
}

// The proposed size is ignored: the answer is the image's own size in points, or zero without an
// image.
gfx::Size ImageView::sizeThatFits(gfx::Size) const {
    return image_ ? image_->size() : gfx::Size{};
}

}  // namespace ui
