/*
 * Holds what a map shows for one annotation: its picture, offsets, callout settings and selection.
 * The picture lives in a subview made on demand, and the view's bounds follow its size. Setters
 * that affect placement store their value and then go through mapNeedsLayout(), so the map does
 * the arranging. pinImage() separately draws a pin picture in a given colour.
 */
#include "platform/ui/map/AnnotationView.h"

#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/map/MapView.h"
#include "platform/ui/views/Device.h"

namespace ui {

core::Ref<AnnotationView> AnnotationView::annotationViewWithAnnotation(MapAnnotation* annotation,
                                                                       const std::string& reuseIdentifier) {
    return core::makeInitialised(new AnnotationView, [&](AnnotationView& v) {
        return v.initWithAnnotation(annotation, reuseIdentifier);
    });
}

bool AnnotationView::initWithAnnotation(MapAnnotation* annotation, const std::string& reuseIdentifier) {
    // On failure the annotation and identifier stay unset and the false result is passed back to
    // makeInitialised().
    if (!initWithFrame(gfx::Rect{})) return false;
    annotation_ = core::Ref<MapAnnotation>(annotation);
    reuseIdentifier_ = reuseIdentifier;
    setOpaque(false);
    return true;
}

Image* AnnotationView::image() const {
    return imageView_ ? imageView_->image() : nullptr;
}

void AnnotationView::setImage(Image* image) {
    if (!image) {
        if (imageView_) imageView_->removeFromSuperview();
        imageView_ = nullptr;
        return;
    }
    const gfx::Size size = image->size();
    if (!imageView_) {
        imageView_ = ImageView::imageViewWithImage(image);
        // Index 0 puts the picture behind any other subviews.
        insertSubviewAtIndex(imageView_.get(), 0);
    }
    imageView_->setImage(image);
    imageView_->setFrame(gfx::makeRect(0, 0, size.width, size.height));
    // Only the size changes; the bounds origin is kept.
    gfx::Rect b = bounds();
    b.size = size;
    setBounds(b);
    mapNeedsLayout();
}

void AnnotationView::setCenterOffset(gfx::Point offset) {
    centerOffset_ = offset;
    mapNeedsLayout();
}

void AnnotationView::setCalloutOffset(gfx::Point offset) {
    calloutOffset_ = offset;
    mapNeedsLayout();
}

void AnnotationView::setCanShowCallout(bool can) {
    canShowCallout_ = can;
    mapNeedsLayout();
}

void AnnotationView::setLeftCalloutAccessoryView(View* view) {
    // The accessory is only held here, not added as a subview; the same goes for the right one.
    leftAccessory_ = core::Ref<View>(view);
    mapNeedsLayout();
}

void AnnotationView::setRightCalloutAccessoryView(View* view) {
    rightAccessory_ = core::Ref<View>(view);
    mapNeedsLayout();
}

void AnnotationView::setSelected(bool selected, bool) {
    selected_ = selected;
}

void AnnotationView::mapNeedsLayout() const {
    // The setters may run while the view belongs to no map, in which case there is nothing to lay
    // out.
    if (!map_) return;
    map_->setNeedsLayout();
    map_->markDirty();
}

core::Ref<Image> AnnotationView::pinImage(const gfx::Color& colour) {
    const float scale = Screen::mainScreen().scale();
    // Rounding up keeps a fractional edge inside the bitmap: 10.5 points at scale 1 take 11
    // pixels.
    const int w = int(std::ceil(kPinSize.width * scale)), h = int(std::ceil(kPinSize.height * scale));
    core::Ref<gfx::BitmapContext> c = gfx::BitmapContext::create(
        nullptr, w, h, 8, w * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    if (!c) return nullptr;
    // Moves the origin to the top and flips y. At scale 2, a point at y = 10 lands at h - 20.
    c->translateCTM(0, float(h));
    c->scaleCTM(scale, -scale);  // points, y down
    const float cx = kPinSize.width / 2, radius = 7.5f;
    // The needle, then the head with a darker rim and a highlight.
    c->setFillColor(gfx::Color::gray(0.35f));
    // The needle starts at y = 15 and is painted first, so the head, whose rim reaches down to
    // 16.5, covers its top.
    c->fillRect(gfx::makeRect(cx - 1, 2 * radius, 2, kPinSize.height - 2 * radius));
    c->setFillColor(gfx::Color{colour.r * 0.6f, colour.g * 0.6f, colour.b * 0.6f, 1});
    c->beginPath();
    c->addEllipseInRect(gfx::makeRect(cx - radius - 0.5f, 0.5f, 2 * radius + 1, 2 * radius + 1));
    c->fillPath();
    c->setFillColor(colour);
    c->beginPath();
    // This ellipse is 14 points across inside a rim of 16, which leaves 1 point of the darker
    // colour all round.
    c->addEllipseInRect(gfx::makeRect(cx - radius + 0.5f, 1.5f, 2 * radius - 1, 2 * radius - 1));
    c->fillPath();
    c->setFillColor(gfx::Color{1, 1, 1, 0.6f});
    c->beginPath();
    c->addEllipseInRect(gfx::makeRect(cx - 4.5f, 3.5f, 4, 4));
    c->fillPath();
    return Image::withImage(c->createImage().get(), scale);
}

void AnnotationView::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    if (selected_) info.flags.push_back("selected");
    if (!enabled_) info.flags.push_back("disabled");
    if (!reuseIdentifier_.empty()) info.props.push_back("reuse=" + quotedForDump(reuseIdentifier_));
    if (annotation_) {
        const std::string title = annotation_->title();
        // A non-empty title replaces any text the base class put in; an empty one leaves it.
        if (!title.empty()) info.text = title;
    }
}

}  // namespace ui
