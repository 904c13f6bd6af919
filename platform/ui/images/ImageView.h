#pragma once
// A view that shows an image, placed by the view's content mode: scale to
// fill (0), aspect fit (1) and fill (2), centre (4), the edges and corners
// (5–12, the image at its own size); a stretchable image fills its
// destination in slices (Image.h). initWithImage sizes the view to the
// image. Drawn by the compositor as textured quads (no backing store); the
// part outside the bounds shows unless the view clips to its bounds.
//
// Ownership: the view retains its image. Main thread only.
#include "platform/core/Ref.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"

namespace ui {

class ImageView : public View {
public:
    static core::Ref<ImageView> imageViewWithImage(Image* image);
    static core::Ref<ImageView> imageViewWithFrame(const gfx::Rect& frame);
    // A frame of the image's size at (0, 0); interaction off, as for labels.
    bool initWithImage(Image* image);
    bool initWithFrame(const gfx::Rect& frame) override;

    Image* image() const { return image_.get(); }
    void setImage(Image* image);

    // Multiplies the image's colours (1: as it is; a highlighted button
    // darkens its images with less).
    float brightness() const { return brightness_; }
    void setBrightness(float brightness);

    // Where the image lands in the bounds (points) for the content mode.
    gfx::Rect imageRect() const;
    // The image's size (zero without one).
    gfx::Size sizeThatFits(gfx::Size size) const override;

protected:
    ImageView() = default;

private:
    core::Ref<Image> image_;
    float brightness_ = 1;
};

// Where content of `content` size lands in `bounds` for `mode` (Redraw
// counts as scale to fill).
gfx::Rect contentRectForMode(ContentMode mode, gfx::Size content, const gfx::Rect& bounds);

}  // namespace ui
