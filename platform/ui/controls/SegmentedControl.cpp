/*
 * Shows a row of segments, each a title or an image in its own child view, and reports a touch
 * that ends on an enabled one as ValueChanged. segmentRect is the one source of geometry: layout,
 * hit testing, the selection fill and the dividers all use it, so their edges agree. Edits alter
 * segments_, selected_ or the style and then call changed, which requests both layout (frames and
 * title colours) and drawing (background, fill and lines). Indices shift as segments come and go,
 * and selected_ is moved along with them.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"

namespace ui {
namespace {

constexpr float kSegmentWidth = 100;
constexpr float kHeight = 44;
constexpr float kBarHeight = 30;
constexpr float kRadius = 7;

}  // namespace

core::Ref<SegmentedControl> SegmentedControl::segmentedControlWithItems(std::vector<Item> items) {
    return core::makeInitialised(new SegmentedControl,
                                 [&](SegmentedControl& s) { return s.initWithItems(std::move(items)); });
}

bool SegmentedControl::initWithFrame(const gfx::Rect& frame) {
    if (!Control::initWithFrame(frame)) return false;
    // drawRect leaves the area outside the rounded corners unpainted.
    setOpaque(false);
    setDrawsContent(true);
    return true;
}

bool SegmentedControl::initWithItems(std::vector<Item> items) {
    const float height = style_ == SegmentedControlStyle::Bar ? kBarHeight : kHeight;
    // Three items start 300 wide. The style is read here once for the height;
    // setSegmentedControlStyle later changes the fonts but not the frame.
    if (!initWithFrame(gfx::makeRect(0, 0, kSegmentWidth * float(items.size()), height))) return false;
    for (Item& item : items) insert(std::move(item), numberOfSegments());
    return true;
}

// Builds the child view for the segment's current item, replacing the old one, so it must run
// again whenever the item or the style changes. The new view gets its frame and title colour in
// the next layoutSubviews.
void SegmentedControl::makeView(Segment& segment) {
    if (segment.view) segment.view->removeFromSuperview();
    if (const auto* title = std::get_if<std::string>(&segment.item)) {
        core::Ref<Label> label = Label::labelWithFrame(gfx::kRectZero);
        label->setText(*title);
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setFont(
            gfx::SystemFont::boldSystemFontOfSize(style_ == SegmentedControlStyle::Bar ? 12 : 14).get());
        label->setBackgroundColor(Color::clearColor());
        segment.view = label;
    } else {
        core::Ref<ImageView> image =
            ImageView::imageViewWithImage(std::get<core::Ref<Image>>(segment.item).get());
        image->setContentMode(ContentMode::Center);
        segment.view = image;
    }
    // Touches are meant for the control, which works out the segment from the point.
    segment.view->setUserInteractionEnabled(false);
    addSubview(segment.view.get());
    setNeedsLayout();
}

// Layout is needed even when only the selection changes, because layoutSubviews sets the title
// colours.
void SegmentedControl::changed() {
    setNeedsLayout();
    setNeedsDisplay();
    markDirty();
}

void SegmentedControl::insert(Item item, int32_t index) {
    // Out-of-range positions are moved to the nearest end: with three segments, 9 appends at 3 and
    // -1 inserts at 0.
    index = std::clamp(index, 0, numberOfSegments());
    // Width 0 means the segment shares the space that fixed widths leave.
    Segment segment{std::move(item), 0, true, nullptr};
    makeView(segment);
    segments_.insert(segments_.begin() + index, std::move(segment));
    // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2, and
    // inserting at 2 leaves it.
    if (selected_ >= index) ++selected_;
    changed();
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int32_t index) {
    insert(title, index);
}

void SegmentedControl::insertSegmentWithImage(Image* image, int32_t index) {
    insert(core::Ref<Image>(image), index);
}

void SegmentedControl::removeSegmentAtIndex(int32_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].view->removeFromSuperview();
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection; removing 0 while 2 is selected makes it
    // 1. No action is sent in either case.
    if (selected_ == index)
        selected_ = kNoSegment;
    else if (selected_ > index)
        --selected_;
    changed();
}

// Works from the end, so nothing has to shift, and the selection clears when its own segment goes.
void SegmentedControl::removeAllSegments() {
    while (!segments_.empty()) removeSegmentAtIndex(numberOfSegments() - 1);
}

// An empty string can mean a bad index, an image segment or an empty title.
std::string SegmentedControl::titleForSegmentAtIndex(int32_t index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    const auto* title = std::get_if<std::string>(&segments_[size_t(index)].item);
    return title ? *title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int32_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].item = title;
    makeView(segments_[size_t(index)]);
    changed();
}

Image* SegmentedControl::imageForSegmentAtIndex(int32_t index) const {
    if (index < 0 || index >= numberOfSegments()) return nullptr;
    const auto* image = std::get_if<core::Ref<Image>>(&segments_[size_t(index)].item);
    return image ? image->get() : nullptr;
}

void SegmentedControl::setImage(Image* image, int32_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].item = core::Ref<Image>(image);
    makeView(segments_[size_t(index)]);
    changed();
}

void SegmentedControl::setWidth(float width, int32_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    // Zero, or a negative width raised to zero, puts the segment back to sharing.
    segments_[size_t(index)].width = std::max(0.0f, width);
    changed();
}

// Disabling stops touches from choosing the segment; it doesn't clear an existing selection, and
// code can still select it.
void SegmentedControl::setEnabled(bool enabled, int32_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[size_t(index)].enabled = enabled;
    changed();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int32_t index) const {
    return index >= 0 && index < numberOfSegments() && segments_[size_t(index)].enabled;
}

// Selecting from code sends no ValueChanged. An index out of range is ignored, while kNoSegment
// clears the selection.
void SegmentedControl::setSelectedSegmentIndex(int32_t index) {
    if (index != kNoSegment && (index < 0 || index >= numberOfSegments())) return;
    if (index == selected_) return;
    selected_ = index;
    changed();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style) {
    style_ = style;
    for (Segment& segment : segments_) makeView(segment);
    changed();
}

void SegmentedControl::setTintColor(std::optional<Color> tint) {
    tint_ = tint;
    changed();
}

gfx::Rect SegmentedControl::segmentRect(int32_t index) const {
    if (index < 0 || index >= numberOfSegments()) return gfx::kRectZero;
    float fixed = 0;
    int shared = 0;
    for (const Segment& s : segments_) {
        fixed += s.width;
        if (s.width == 0) ++shared;
    }
    // In 320 points with one segment fixed at 100 and two at 0, each of those two gets (320 - 100)
    // / 2 = 110. Fixed widths beyond the bounds leave them 0.
    const float share = shared ? std::max(0.0f, bounds().width() - fixed) / float(shared) : 0;
    float x = 0;
    for (int32_t i = 0; i < index; ++i)
        x += segments_[size_t(i)].width > 0 ? segments_[size_t(i)].width : share;
    const float w = segments_[size_t(index)].width > 0 ? segments_[size_t(index)].width : share;
    // Rounding both edges, not the width, leaves no gaps or overlaps: three equal segments in 100
    // points have edges 0, 33, 67 and 100, so widths 33, 34 and 33.
    return gfx::makeRect(std::round(x), 0, std::round(x + w) - std::round(x), bounds().height());
}

int32_t SegmentedControl::segmentAtPoint(gfx::Point point) const {
    if (point.y < 0 || point.y >= bounds().height()) return kNoSegment;
    for (int32_t i = 0; i < numberOfSegments(); ++i) {
        const gfx::Rect r = segmentRect(i);
        // The right edge is excluded, so a point on a shared edge belongs to the segment on its
        // right.
        if (point.x >= r.minX() && point.x < r.maxX()) return i;
    }
    return kNoSegment;
}

void SegmentedControl::endTrackingWithTouch(Touch* touch, Event* event) {
    Control::endTrackingWithTouch(touch, event);
    const int32_t index = touch ? segmentAtPoint(touch->locationInView(this)) : kNoSegment;
    if (index == kNoSegment || !segments_[size_t(index)].enabled) return;
    // An action may release the control, and the momentary case still uses members after sending.
    const auto self = core::keepAlive(this);
    if (momentary_) {
        // The index is set while the actions run, so that they can read which segment was tapped,
        // and is cleared afterwards. Tapping the same segment again therefore sends again.
        selected_ = index;
        sendActions(ControlEvent::ValueChanged, event);
        selected_ = kNoSegment;
        changed();
        return;
    }
    // Outside momentary mode, a tap on the segment already selected sends nothing.
    if (index == selected_) return;
    selected_ = index;
    // State is updated before the actions go out, so a handler sees the new selection, and a
    // change it makes itself isn't overwritten.
    changed();
    sendActions(ControlEvent::ValueChanged, event);
}

void SegmentedControl::layoutSubviews() {
    for (int32_t i = 0; i < numberOfSegments(); ++i) {
        Segment& s = segments_[size_t(i)];
        s.view->setFrame(segmentRect(i).insetBy(4, 2));
        // Only titles are coloured; image segments look the same selected or not. Selected white
        // takes precedence over the disabled grey.
        if (auto* label = dynamic_cast<Label*>(s.view.get()))
            label->setTextColor(
                i == selected_ ? gfx::Color::white()
                               : (s.enabled ? gfx::Color{0.3f, 0.3f, 0.35f, 1} : gfx::Color::gray(0.7f, 1)));
    }
}

void SegmentedControl::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    const gfx::Rect box = bounds().insetBy(0.5f, 0.5f);
    c->saveGState();
    c->beginPath();
    c->addRoundedRect(box, kRadius, kRadius);
    // The fills below are plain rectangles; this clip rounds the end segments.
    c->clip();
    c->setFillColor(gfx::Color::gray(0.96f, 1));
    c->fillRect(bounds());
    if (selected_ != kNoSegment) {
        c->setFillColor(tint_ ? tint_->rgba() : kActiveTint);
        c->fillRect(segmentRect(selected_));
    }
    c->setFillColor(gfx::Color::gray(0.6f, 1));
    // Starts at 1 because each line sits on a segment's left edge, giving two lines for three
    // segments. They come after the selection fill so that it doesn't cover them.
    for (int32_t i = 1; i < numberOfSegments(); ++i)
        c->fillRect(gfx::makeRect(segmentRect(i).minX(), 0, 1, bounds().height()));
    // The clip has to go before the stroke, or it would cut off the outer half of the border.
    c->restoreGState();
    c->setStrokeColor(gfx::Color::gray(0.55f, 1));
    c->setLineWidth(1);
    c->beginPath();
    c->addRoundedRect(box, kRadius, kRadius);
    c->strokePath();
}

void SegmentedControl::describeForDump(DumpInfo& info) const {
    Control::describeForDump(info);
    info.props.push_back(core::format("segments=%d", numberOfSegments()));
    if (selected_ != kNoSegment) info.props.push_back(core::format("selected=%d", selected_));
    if (momentary_) info.flags.push_back("momentary");
}

}  // namespace ui
