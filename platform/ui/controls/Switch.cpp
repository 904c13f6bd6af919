/*
 * Paints a two-state control from a single flag and flips that flag when a touch ends inside it.
 * setOn changes the flag and asks for a redraw, and drawRect later picks colours, knob position
 * and text from it. endTrackingWithTouch also goes through setOn, then sends ValueChanged itself,
 * so a change made from code stays silent.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"

namespace ui {

core::Ref<Switch> Switch::switchWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new Switch, [&](Switch& s) { return s.initWithFrame(frame); });
}

bool Switch::initWithFrame(const gfx::Rect& frame) {
    // Only the origin survives: a 200 × 50 frame at (10, 20) becomes 94 × 27 at (10, 20).
    if (!Control::initWithFrame(gfx::makeRect(frame.origin.x, frame.origin.y, kWidth, kHeight))) return false;
    setOpaque(false);
    setDrawsContent(true);
    return true;
}

void Switch::setSwitchFrame(const gfx::Rect& frame) {
    setFrame(gfx::makeRect(frame.origin.x, frame.origin.y, kWidth, kHeight));
}

void Switch::setOn(bool on, bool) {
    if (on == on_) return;
    on_ = on;
    setNeedsDisplay();
}

gfx::Size Switch::sizeThatFits(gfx::Size) const {
    return {kWidth, kHeight};
}

void Switch::endTrackingWithTouch(Touch* touch, Event* event) {
    Control::endTrackingWithTouch(touch, event);
    if (!isTouchInside()) return;
    // Flipped before the send, so an action that reads isOn() gets the new value.
    setOn(!on_);
    sendActions(ControlEvent::ValueChanged, event);
}

void Switch::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    // Half a point in on each side keeps the 1 point outline, centred on its path, within the
    // bounds.
    const gfx::Rect track = bounds().insetBy(0.5f, 0.5f);
    const float radius = 6;
    c->setFillColor(on_ ? kActiveTint : gfx::Color::gray(0.93f, 1));
    c->beginPath();
    c->addRoundedRect(track, radius, radius);
    c->fillPath();
    c->setStrokeColor(gfx::Color::gray(0.55f, 1));
    c->setLineWidth(1);
    c->beginPath();
    c->addRoundedRect(track, radius, radius);
    c->strokePath();
    // The knob sits at the end away from the label.
    const float knobWidth = 40;
    // With the track running from 0.5 to 93.5, the knob starts at 53.5 when on and at 0.5 when
    // off.
    const gfx::Rect knob =
        gfx::makeRect(on_ ? track.maxX() - knobWidth : track.minX(), track.minY(), knobWidth, track.height());
    c->setFillColor(gfx::Color::gray(isHighlighted() ? 0.85f : 0.98f, 1));
    c->beginPath();
    c->addRoundedRect(knob, radius, radius);
    c->fillPath();
    c->beginPath();
    c->addRoundedRect(knob, radius, radius);
    c->strokePath();
    const core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(15);
    // The text is centred in the 93 - 40 = 53 points the knob leaves free.
    const gfx::Rect label = on_ ? gfx::makeRect(track.minX(), 5, track.width() - knobWidth, 20)
                                : gfx::makeRect(track.minX() + knobWidth, 5, track.width() - knobWidth, 20);
    c->setFillColor(on_ ? gfx::Color::white() : gfx::Color::gray(0.45f, 1));
    gfx::drawInRect(on_ ? "ON" : "OFF", label, font.get(), gfx::LineBreakMode::Clip,
                    gfx::TextAlignment::Center);
}

void Switch::describeForDump(DumpInfo& info) const {
    Control::describeForDump(info);
    if (on_) info.flags.push_back("on");
}

}  // namespace ui
