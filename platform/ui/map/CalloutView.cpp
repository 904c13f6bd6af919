/*
 * Lays out and paints the callout bubble for a selected annotation view. showFor takes in the
 * texts and accessories and settles the size; placeArrowAt then reads that width to set the bubble
 * over a point and to find where along it the arrow sits. drawRect paints from the two results,
 * the bounds and arrowX_, so a change to either asks for a redraw. The callout must therefore be
 * filled before it is placed.
 */
#include "platform/ui/map/CalloutView.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/map/AnnotationView.h"

namespace ui {
namespace {

constexpr float kAccessoryGap = 8;
constexpr float kArrowHalfWidth = 10;
constexpr float kTitleSize = 15;
constexpr float kSubtitleSize = 12;
constexpr gfx::Color kBubbleColour{0.12f, 0.13f, 0.16f, 1};
constexpr gfx::Color kRimColour{0.55f, 0.58f, 0.62f, 0.9f};
constexpr gfx::Color kSubtitleColour{0.82f, 0.84f, 0.88f, 1};

core::Ref<Label> calloutLabel(float size, bool bold, gfx::Color colour) {
    core::Ref<Label> label = Label::labelWithFrame(gfx::Rect{});
    label->setFont(
        (bold ? gfx::SystemFont::boldSystemFontOfSize(size) : gfx::SystemFont::systemFontOfSize(size)).get());
    label->setTextColor(colour);
    label->setOpaque(false);
    return label;
}

}  // namespace

core::Ref<CalloutView> CalloutView::callout() {
    return core::makeInitialised(new CalloutView,
                                 [](CalloutView& v) { return v.initWithFrame(gfx::Rect{}); });
}

bool CalloutView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setDrawsContent(true);
    setOpaque(false);
    title_ = calloutLabel(kTitleSize, true, gfx::Color::white());
    subtitle_ = calloutLabel(kSubtitleSize, false, kSubtitleColour);
    addSubview(title_.get());
    addSubview(subtitle_.get());
    return true;
}

// The old accessory is taken out only if it is still a subview here, as another owner may have
// moved it elsewhere meanwhile. The same view again is left alone.
void CalloutView::setAccessory(core::Ref<View>& slot, View* view) {
    if (slot.get() == view) return;
    if (slot && slot->superview() == this) slot->removeFromSuperview();
    slot = core::Ref<View>(view);
    if (slot) addSubview(slot.get());
}

void CalloutView::showFor(AnnotationView* view, float maxWidth) {
    setAccessory(left_, view ? view->leftCalloutAccessoryView() : nullptr);
    setAccessory(right_, view ? view->rightCalloutAccessoryView() : nullptr);
    MapAnnotation* annotation = view ? view->annotation() : nullptr;
    const std::string title = annotation ? annotation->title() : std::string();
    const std::string subtitle = annotation ? annotation->subtitle() : std::string();
    if (title_->text() != title) title_->setText(title);
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);

    const float leftWidth = left_ ? left_->frame().width() + kAccessoryGap : 0;
    const float rightWidth = right_ ? right_->frame().width() + kAccessoryGap : 0;
    const gfx::Size titleSize = title_->sizeThatFitsText({0, kBodyHeight});
    const gfx::Size subtitleSize =
        subtitle.empty() ? gfx::Size{} : subtitle_->sizeThatFitsText({0, kBodyHeight});
    const float chrome = 2 * kPadding + leftWidth + rightWidth;
    // A title 100.4 wide without accessories gives ceil(20 + 100.4) = 121. The upper limit is
    // raised to kMinWidth when maxWidth is smaller, since std::clamp needs its limits in order.
    const float width = std::clamp(std::ceil(chrome + std::max(titleSize.width, subtitleSize.width)),
                                   kMinWidth, std::max(kMinWidth, maxWidth));
    // When the cap bites, the texts give way and not the accessories: a 32 wide left view makes
    // the chrome 60, so a cap of 100 leaves 40 for text.
    const float textWidth = std::max(0.0f, width - chrome);
    const float textX = kPadding + leftWidth;
    if (subtitle.empty()) {
        title_->setFrame(
            gfx::makeRect(textX, (kBodyHeight - titleSize.height) / 2, textWidth, titleSize.height));
        subtitle_->setHidden(true);
    } else {
        title_->setFrame(gfx::makeRect(textX, 5, textWidth, titleSize.height));
        subtitle_->setFrame(
            gfx::makeRect(textX, kBodyHeight - 5 - subtitleSize.height, textWidth, subtitleSize.height));
        subtitle_->setHidden(false);
    }
    auto centreVertically = [](View* accessory, float x) {
        const gfx::Size s = accessory->frame().size;
        accessory->setFrame(gfx::makeRect(x, std::round((kBodyHeight - s.height) / 2), s.width, s.height));
    };
    if (left_) centreVertically(left_.get(), kPadding);
    if (right_) centreVertically(right_.get(), width - kPadding - right_->frame().width());
    gfx::Rect b = bounds();
    // The bubble's picture depends on the size and the arrow alone, so new texts at an unchanged
    // size need no redraw of the bubble.
    if (b.size.width != width || b.size.height != kBodyHeight + kArrowHeight) {
        b.size = {width, kBodyHeight + kArrowHeight};
        setBounds(b);
        setNeedsDisplay();
    }
}

// Needs the width showFor has set: at kMinWidth the arrow's limits are 18 and 42, while at zero
// width they would cross.
void CalloutView::placeArrowAt(gfx::Point tip, float minX, float maxX) {
    const float width = bounds().size.width;
    float left = tip.x - width / 2;
    // A bubble wider than the range stays centred on the tip, as the clamp's limits would be out
    // of order.
    if (width <= maxX - minX) left = std::clamp(left, minX, maxX - width);
    left = std::round(left);
    // The arrow stays on the bubble's straight edge.
    const float arrowX =
        std::clamp(tip.x - left, kCornerRadius + kArrowHalfWidth, width - kCornerRadius - kArrowHalfWidth);
    if (arrowX != arrowX_) {
        arrowX_ = arrowX;
        setNeedsDisplay();
    }
    // The centre goes half the height, 29 points, above the tip, so the bottom edge meets it. Tip
    // (100, 200) at width 121: left rounds from 39.5 to 40 and the centre is (100.5, 171).
    setCenter({left + width / 2, tip.y - (kBodyHeight + kArrowHeight) / 2});
}

void CalloutView::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    const float width = bounds().size.width;
    gfx::Path bubble;
    // The half point inset keeps the one point rim inside the bounds.
    bubble.addRoundedRect(gfx::makeRect(0.5f, 0.5f, width - 1, kBodyHeight - 1), kCornerRadius,
                          kCornerRadius);
    gfx::Path arrow;
    arrow.moveTo({arrowX_ - kArrowHalfWidth, kBodyHeight - 1.5f});
    arrow.lineTo({arrowX_, kBodyHeight + kArrowHeight - 0.5f});
    arrow.lineTo({arrowX_ + kArrowHalfWidth, kBodyHeight - 1.5f});
    arrow.close();
    c->setStrokeColor(kRimColour);
    c->setLineWidth(1);
    // Both rims are stroked before both fills: the fills then cover the rim where the arrow
    // overlaps the bubble, and the two read as one shape.
    for (const gfx::Path* shape : {&bubble, &arrow}) {
        c->beginPath();
        c->addPath(*shape);
        c->strokePath();
    }
    c->setFillColor(kBubbleColour);
    for (const gfx::Path* shape : {&bubble, &arrow}) {
        c->beginPath();
        c->addPath(*shape);
        c->fillPath();
    }
}

}  // namespace ui
