/*
 * Builds the strip from a bar, a clipping area and a close button, then runs one label at a time
 * across the clipping area. setText either parks the text until didMoveToWindow finds a window or
 * starts a linear animation, and scrollDidStop ends it and tells the delegate. m_scrollInProgress
 * is the gate between the two ends: while it is set, new text is dropped, so the delegate's
 * callback is the moment to give the next message.
 */
#include "online/dashboard/ticker/OFTickerView.h"

#include "platform/core/Clock.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/Device.h"

namespace {

constexpr int kBarLeftCap = 40;
constexpr float kMessageFontSize = 10;

// The large screen's pictures carry the suffix before the extension: "OFTickerBar" becomes
// "OFTickerBarIPad.png" there and "OFTickerBar.png" elsewhere.
std::string tickerPicture(const char* stem) {
    return std::string(stem) + (ui::Screen::mainScreen().isLargeScreen() ? "IPad" : "") + ".png";
}

// The message's face: the italic system font, or the plain one without it.
core::Ref<gfx::SystemFont> messageFont() {
    core::Ref<gfx::SystemFont> italic = gfx::SystemFont::italicSystemFontOfSize(kMessageFontSize);
    return italic ? italic : gfx::SystemFont::systemFontOfSize(kMessageFontSize);
}

}  // namespace

bool OFTickerView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    build();
    return true;
}

bool OFTickerView::initWithCoder(ui::Coder& coder) {
    if (!View::initWithCoder(coder)) return false;
    build();
    return true;
}

void OFTickerView::build() {
    const bool large = ui::Screen::mainScreen().isLargeScreen();
    const float w = bounds().size.width, h = bounds().size.height;
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);

    core::Ref<ui::Image> close = ui::Image::named(tickerPicture("OFTickerClose"));
    // Without the close picture the width is 0: the bar then spans the whole strip and the button
    // has no area.
    const float closeWidth = close ? close->size().width : 0;
    core::Ref<ui::Image> bar = ui::Image::named(tickerPicture("OFTickerBar"));
    core::Ref<ui::ImageView> barView =
        ui::ImageView::imageViewWithImage(bar ? bar->stretchable(kBarLeftCap, 0).get() : nullptr);
    barView->setFrame(gfx::makeRect(0, 0, w - closeWidth, h));
    addSubview(barView.get());

    // Both sizes stop 29 points short of the right end: a 320-point strip on a small screen gets
    // an area from 25 to 291.
    m_cropView = ui::View::viewWithFrame(gfx::makeRect(large ? 34 : 25, 0, w - (large ? 63 : 54), h));
    m_cropView->setClipsToBounds(true);
    m_cropView->setBackgroundColor(ui::Color::clearColor());
    m_cropView->setOpaque(false);
    addSubview(m_cropView.get());

    m_closeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_closeButton->setFrame(gfx::makeRect(w - closeWidth, 0, closeWidth, h));
    m_closeButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                       ui::Autoresizing::FlexibleRightMargin);
    m_closeButton->setImage(close.get(), ui::ControlStateBit::Normal);
    m_closeButton->setAccessibilityLabel("Close");  // a picture only: named for assistive tools and scripts
    m_closeButton->addTarget(this, CORE_SELECTOR(OFTickerView, closePressed),
                             ui::ControlEvent::TouchUpInside);
    addSubview(m_closeButton.get());
}

void OFTickerView::setText(const std::string& text) {
    if (m_scrollInProgress) return;
    if (!window()) {
        // Nothing moves outside a window (an animation there ends at once):
        // the message waits for the strip to show; later ones are dropped,
        // as while one scrolls.
        if (!m_waitingText) m_waitingText = text;
        return;
    }
    // Drops any parked text, since this message takes its place.
    m_waitingText.reset();
    m_scrollInProgress = true;
    if (m_label) m_label->removeFromSuperview();

    m_label = messageLabel(text, bounds().size.height);
    const float textWidth = m_label->frame().size.width;
    const float w = bounds().size.width;
    m_cropView->addSubview(m_label.get());
    // Set outside the animation block, so the label jumps here at once; the transform set inside
    // the block is the one that animates.
    m_label->setTransform(transform().translated(w, 0));  // just past the right edge

    m_scrollStartedAt = core::clockNow();
    // The distance is the strip's width plus the text's, which keeps the speed constant: a
    // 180-point text on a 320-point strip takes 500 / 75, about 6.7 seconds.
    m_scrollSeconds = (textWidth + w) / kPointsPerSecond;
    ui::ViewAnimation::beginAnimations("scrollText", nullptr);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::Linear);
    ui::ViewAnimation::setAnimationDuration(m_scrollSeconds);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFTickerView, scrollDidStop));
    m_label->setTransform(transform().translated(-textWidth, 0));  // gone past the left edge
    ui::ViewAnimation::commitAnimations();
    // Called last, when the label, start time and duration are all in place for the observer to
    // read.
    if (m_scrollObserver) m_scrollObserver(*this);
}

core::Ref<ui::Label> OFTickerView::messageLabel(const std::string& text, float height) {
    // The same font measures and draws the text, so the label's width, and with it the scroll's
    // length, matches what is shown.
    core::Ref<gfx::SystemFont> font = messageFont();
    core::Ref<ui::Label> label =
        ui::Label::labelWithFrame(gfx::makeRect(0, 0, gfx::sizeWithFont(text, font.get()).width, height));
    label->setFont(font.get());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setOpaque(false);
    label->setTextColor(gfx::Color::white());
    label->setShadowColor(gfx::Color::gray(0.5f));
    label->setShadowOffset(gfx::Size{0, -1});
    label->setText(text);
    return label;
}

void OFTickerView::didMoveToWindow() {
    ui::View::didMoveToWindow();
    if (!window() || !m_waitingText) return;
    // Moved into a local first: setText resets m_waitingText, and a reference into it would dangle
    // there.
    const std::string text = std::move(*m_waitingText);
    m_waitingText.reset();
    setText(text);
}

std::string OFTickerView::text() const {
    return m_label ? m_label->text() : std::string();
}

void OFTickerView::scrollDidStop(const std::string&, bool, void*) {
    // The gate opens and the label goes before the delegate is called, so the delegate can call
    // setText from textFinishedScrolling. Whether the animation ran to its end is not looked at:
    // an interrupted scroll counts as over too.
    m_scrollInProgress = false;
    if (m_label) m_label->removeFromSuperview();
    m_label = nullptr;
    m_delegate.call([](OFTickerViewDelegate& d) { d.textFinishedScrolling(); });
}

void OFTickerView::closePressed() {
    // The strip does not hide itself; what closing means is left to the delegate.
    m_delegate.call([](OFTickerViewDelegate& d) { d.onXPressed(); });
}

void OFTickerView::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFTickerView, ui::View>("OFTickerView");
}
