/*
 * Draws a ring of spokes whose brightest one is worked out from the time since the start.
 * startAnimating() notes the time and starts a repeating timer; each tick asks for a redraw only
 * when the leading spoke differs from the one last drawn. Because the position comes from the
 * clock and not from counting ticks, a late tick skips spokes but does not slow the turn.
 */
#include "platform/ui/controls/ActivityIndicator.h"

#include <cmath>
#include <numbers>

#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Timer.h"
#include "platform/gfx/BitmapContext.h"

namespace ui {

core::Ref<ActivityIndicator> ActivityIndicator::indicatorWithStyle(ActivityIndicatorStyle style) {
    return core::makeInitialised(new ActivityIndicator, [&](ActivityIndicator& a) {
        // The style must be set before initWithFrame(), which takes the size from it.
        a.style_ = style;
        return a.initWithFrame(gfx::kRectZero);
    });
}

float ActivityIndicator::sizeOf(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? kLargeSize : kSmallSize;
}

bool ActivityIndicator::initWithFrame(const gfx::Rect& frame) {
    const float size = sizeOf(style_);
    const gfx::Size given = frame.size;
    // One side of zero or less is enough to use the style's size: a frame 50 wide and 0 high
    // becomes 20 by 20 for White.
    const bool empty = given.width <= 0 || given.height <= 0;
    if (!View::initWithFrame(empty ? gfx::makeRect(frame.origin.x, frame.origin.y, size, size) : frame))
        return false;
    setOpaque(false);
    setDrawsContent(true);
    setUserInteractionEnabled(false);
    setHidden(hidesWhenStopped_ && !animating_);
    return true;
}

ActivityIndicator::~ActivityIndicator() {
    // Stops the timer now instead of at its next firing, when the callback would find the
    // indicator gone.
    if (timer_) timer_->invalidate();
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    // Read before the resize and set again after it, so the spinner stays in place whatever the
    // resize does to it.
    const gfx::Point c = center();
    const float size = sizeOf(style);
    setBounds(gfx::makeRect(0, 0, size, size));
    setCenter(c);
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
    // A second start changes nothing, so the turn does not jump back to the first spoke.
    if (animating_) return;
    animating_ = true;
    startedAt_ = core::clockNow();
    // Matches no spoke, so the first tick asks for a redraw if nothing has been drawn by then.
    drawnSpoke_ = -1;
    setHidden(false);
    setNeedsDisplay();
    // The timer holds the indicator weakly: a spinner that goes stops.
    timer_ = core::Timer::scheduledTimer(
        kTurnSeconds / kSpokes,
        [weak = core::Weak<ActivityIndicator>(this)](core::Timer* t) {
            if (core::Ref<ActivityIndicator> a = weak.lock())
                a->tick(t);
            else
                t->invalidate();
        },
        true);
}

void ActivityIndicator::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While the spinner turns, the new setting is only stored; stopAnimating() applies it.
    if (!animating_) setHidden(hides);
}

int ActivityIndicator::leadingSpoke() const {
    if (!animating_) return 0;
    const double turns = (core::clockNow() - startedAt_) / kTurnSeconds;
    // After 1.3 s, 1.3 turns * 12 = 15.6, floored to 15, and 15 % 12 gives spoke 3, the same as
    // after 0.3 s.
    return int(std::floor(turns * kSpokes)) % kSpokes;
}

void ActivityIndicator::tick(core::Object*) {
    if (leadingSpoke() != drawnSpoke_) setNeedsDisplay();
}

void ActivityIndicator::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    // Stored even if there is no context to draw in, since tick() compares against it and the loop
    // below shades by it.
    drawnSpoke_ = leadingSpoke();
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    // The spokes keep the style's size, centred in whatever frame was given.
    const float size = sizeOf(style_);
    const float cx = bounds().width() / 2, cy = bounds().height() / 2;
    // For the 20-point size the spokes run from 5.4 to 9.6 points off the centre, and their width
    // of 1.8 is raised to 2.
    const float inner = size * 0.27f, outer = size * 0.48f;
    const float width = std::max(2.0f, size * 0.09f);
    const float shade = style_ == ActivityIndicatorStyle::Gray ? 0.35f : 1.0f;
    c->setLineWidth(width);
    c->setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is brightest; those behind it fade.
        const int behind = (drawnSpoke_ - i + kSpokes) % kSpokes;
        // The leading spoke gets 1.0 and the one furthest behind, 11 steps, gets 0.2. With spoke 3
        // leading, spoke 4 is (3 - 4 + 12) % 12 = 11 behind; adding kSpokes keeps the remainder
        // from going negative. Stopped, all spokes are equally dim.
        const float alpha = animating_ ? 1.0f - 0.8f * float(behind) / float(kSpokes - 1) : 0.5f;
        const float angle = float(i) * 2 * std::numbers::pi_v<float> / kSpokes;
        // With y pointing down, the minus sign puts spoke 0 at the top and the others clockwise:
        // spoke 3, at a quarter turn, has dx = 1 and dy = 0.
        const float dx = std::sin(angle), dy = -std::cos(angle);
        c->setStrokeColor(gfx::Color{shade, shade, shade, alpha});
        c->beginPath();
        c->moveToPoint(cx + dx * inner, cy + dy * inner);
        c->addLineToPoint(cx + dx * outer, cy + dy * outer);
        c->strokePath();
    }
}

void ActivityIndicator::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    if (!animating_) return;
    info.flags.push_back("animating");
    // Left out while stopped, where the spoke is 0 and says nothing.
    info.props.push_back(core::format("spoke=%d", leadingSpoke()));
}

}  // namespace ui
