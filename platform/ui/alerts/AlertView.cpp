/*
 * Builds, sizes, places and runs a modal alert panel with a one-line title, a wrapped message and
 * buttons. make() initialises the sheet, then fills in its texts and buttons; show() hands over to
 * the ModalSheet base, whose placeInWindow() hook sets a frame from panelHeight() and panelTop().
 * panelHeight() and layoutSubviews() work out the same rows separately, so a change to one needs
 * its match in the other. A tap runs buttonPressed(), which tells the delegate and dismisses, and
 * sheetDidDisappear() reports the end with the index kept in dismissIndex_.
 */
#include "platform/ui/alerts/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace ui {
namespace {

const gfx::Color kTextColour{1, 1, 1, 1};
const gfx::Color kShadowColour{0, 0, 0, 0.5f};

// The message: paragraphs (split at line breaks) start on a 19-point grid,
// each wrapped to the width and centred.
class AlertMessage : public Label {
public:
    static core::Ref<AlertMessage> make() {
        core::Ref<AlertMessage> m(new AlertMessage);
        m->initWithFrame(gfx::Rect{});
        m->setFont(gfx::SystemFont::systemFontOfSize(AlertView::kMessageSize).get());
        m->setTextColor(kTextColour);
        m->setShadowColor(kShadowColour);
        // Zero lifts the limit on lines: the panel grows with the message instead of cutting it.
        m->setNumberOfLines(0);
        m->setTextAlignment(gfx::TextAlignment::Center);
        m->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        return m;
    }
    void drawTextInRect(const gfx::Rect& rect) override {
        if (!gfx::currentContext()) return;
        gfx::currentContext()->setFillColor(currentTextColor());
        float y = rect.origin.y;
        forEachParagraph(text(), [&](const std::string& paragraph) {
            const int lines = paragraphLines(paragraph, font());
            gfx::drawInRect(
                paragraph,
                gfx::makeRect(rect.origin.x, y, rect.size.width, float(lines) * font()->lineHeight()), font(),
                gfx::LineBreakMode::WordWrap, gfx::TextAlignment::Center);
            // Steps by the fixed grid and not by the font's line height, so that the paragraphs
            // fill the height that panelHeight() and layoutSubviews() reserve. Within a wrapped
            // paragraph the lines follow the font's own spacing.
            y += float(lines) * AlertView::kMessageLineHeight;
        });
    }
    template <class F>
    static void forEachParagraph(const std::string& text, F&& f) {
        size_t start = 0;
        // Empty text still yields one empty paragraph, which is why messageLineCount() tests for
        // an empty message first.
        while (true) {
            const size_t end = text.find('\n', start);
            f(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;  // a final break starts one more, empty paragraph
        }
    }
    static int paragraphLines(const std::string& paragraph, const gfx::SystemFont* font) {
        // An empty paragraph still takes a row, so blank lines in the message show as gaps.
        if (paragraph.empty() || !font) return 1;
        // The width must stay equal to the label's width in layoutSubviews(), or the counted lines
        // would differ from the drawn ones. The huge height leaves wrapping unlimited.
        const gfx::Size s =
            gfx::sizeWithFont(paragraph, font, {AlertView::kWidth - 2 * AlertView::kMargin, 1e6f},
                              gfx::LineBreakMode::WordWrap);
        // Rounds to the nearest line so that a small error in the measured height doesn't add or
        // lose one: 56.9 over a line height of 19 gives 3.
        return std::max(1, int(std::lround(s.height / font->lineHeight())));
    }

protected:
    AlertMessage() = default;
};

// A stretchable rounded button picture, light (other buttons) or dark (cancel).
core::Ref<Image> buttonImage(bool cancel) {
    static core::Ref<Image> images[2];
    core::Ref<Image>& slot = images[cancel ? 1 : 0];
    if (slot) return slot;
    constexpr int kSize = 21;
    auto c = gfx::BitmapContext::create(nullptr, kSize, kSize, 8, kSize * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->setFillColor(cancel ? gfx::Color{0.05f, 0.08f, 0.2f, 0.6f} : gfx::Color{1, 1, 1, 0.22f});
    // The half-pixel inset puts the 1-pixel stroke on whole pixels: centred on 0.5 it covers 0 to
    // 1, and on 20.5 it covers 20 to 21.
    c->addRoundedRect(gfx::makeRect(0.5f, 0.5f, kSize - 1, kSize - 1), 7, 7);
    c->fillPath();
    c->setStrokeColor(gfx::Color{1, 1, 1, 0.7f});
    c->setLineWidth(1);
    c->addRoundedRect(gfx::makeRect(0.5f, 0.5f, kSize - 1, kSize - 1), 7, 7);
    c->strokePath();
    // Caps of 10 on a 21-pixel picture leave one middle pixel to stretch (10 + 1 + 10), and they
    // hold the corners of radius 7, which keep their shape at any button size.
    slot = Image::withImage(c->createImage().get())->stretchable(10, 10);
    return slot;
}

}  // namespace

void AlertViewDelegate::alertViewClickedButtonAtIndex(AlertView*, int32_t) {}
void AlertViewDelegate::alertViewWillDismissWithButtonIndex(AlertView*, int32_t) {}
void AlertViewDelegate::alertViewDidDismissWithButtonIndex(AlertView*, int32_t) {}

core::Ref<AlertView> AlertView::make(std::string title, std::string message,
                                     std::optional<std::string> cancel, std::vector<std::string> others) {
    core::Ref<AlertView> alert =
        core::makeInitialised(new AlertView, [](AlertView& a) { return a.initWithFrame(gfx::Rect{}); });
    if (!alert) return nullptr;
    alert->setTitle(std::move(title));
    alert->setMessage(std::move(message));
    // The cancel button is added first and so gets index 0, whatever its place on screen. With two
    // others the indices are 0, 1 and 2, while the stack shows 1, 2 and then 0.
    if (cancel) alert->cancelIndex_ = alert->addButtonWithTitle(std::move(*cancel));
    for (std::string& other : others) alert->addButtonWithTitle(std::move(other));
    return alert;
}

bool AlertView::initWithFrame(const gfx::Rect& frame) {
    if (!ModalSheet::initWithFrame(frame)) return false;
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
        // The alert moves when the keyboard shows and when it hides; both notifications go to one
        // handler, which reads the keyboard's end frame.
        core::NotificationCenter::defaultCenter().addObserver(
            this, name, nullptr, [this](core::Notification* n) { keyboardWillMove(n->userInfo()); });
    }
    // drawRect() fills a translucent plate with rounded corners, so what lies behind the panel
    // must still be drawn.
    setOpaque(false);
    setDrawsContent(true);
    titleLabel_ = Label::labelWithFrame(gfx::Rect{});
    titleLabel_->setFont(gfx::SystemFont::boldSystemFontOfSize(kTitleSize).get());
    titleLabel_->setTextColor(kTextColour);
    titleLabel_->setShadowColor(kShadowColour);
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    // One line: a longer title shrinks to fit before it is truncated.
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumFontSize(kTitleMinimumSize);
    addSubview(titleLabel_.get());
    messageLabel_ = AlertMessage::make();
    addSubview(messageLabel_.get());
    return true;
}

// Writes to titleLabel_, so it may run only after initWithFrame() has made the label; setMessage()
// depends on messageLabel_ in the same way.
void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    messageLabel_->setText(message_);
    setNeedsLayout();
}

int32_t AlertView::addButtonWithTitle(std::string title) {
    // Taken before the push, so it is the button's place in buttons_. The tag carries it to
    // buttonPressed().
    const int32_t index = int32_t(buttons_.size());
    core::Ref<Button> b = Button::buttonWithType(ButtonType::Custom);
    b->setTitle(std::move(title), ControlStateBit::Normal);
    b->setTitleColor(kTextColour, ControlStateBit::Normal);
    b->setTitleShadowColor(kShadowColour, ControlStateBit::Normal);
    b->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(kTitleSize).get());
    b->setTag(index);
    b->addTarget(this, CORE_SELECTOR(AlertView, buttonPressed), ControlEvent::TouchUpInside);
    buttons_.push_back(b);
    addSubview(b.get());
    setNeedsLayout();
    return index;
}

std::string AlertView::buttonTitleAtIndex(int32_t index) const {
    const Button* b = buttonAtIndex(index);
    return b ? b->titleForState(ControlStateBit::Normal).value_or("") : "";
}

// Any index outside the array gives null, including the -1 that stands for no button, so callers
// must test the result.
Button* AlertView::buttonAtIndex(int32_t index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)].get() : nullptr;
}

// Counts rows over all paragraphs. When nothing wraps, "a\n\nb" gives 3 and "a\n" gives 2, because
// a final break opens an empty paragraph.
int AlertView::messageLineCount(const std::string& message) {
    if (message.empty()) return 0;
    const core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(kMessageSize);
    int lines = 0;
    AlertMessage::forEachParagraph(
        message, [&](const std::string& p) { lines += AlertMessage::paragraphLines(p, font.get()); });
    return lines;
}

// The text ends under the message if there is one, else under the title. Two buttons share a row;
// three take three rows with two gaps between them. Without buttons a single spacing closes the
// panel, which also avoids a negative gap count.
float AlertView::panelHeight() const {
    const int lines = messageLineCount(message_);
    const float textBottom =
        lines > 0 ? kMessageTop + float(lines) * kMessageLineHeight : kTitleTop + kTitleHeight;
    const int n = numberOfButtons();
    const int rows = n == 2 ? 1 : n;
    if (rows == 0) return textBottom + kSpacing;
    return textBottom + kSpacing + float(rows) * kButtonHeight + float(rows - 1) * kButtonGap + kSpacing;
}

void AlertView::layoutSubviews() {
    const float inner = kWidth - 2 * kMargin;
    titleLabel_->setFrame(gfx::makeRect(kMargin, kTitleTop, inner, kTitleHeight));
    const int lines = messageLineCount(message_);
    messageLabel_->setHidden(lines == 0);
    messageLabel_->setFrame(gfx::makeRect(kMargin, kMessageTop, inner, float(lines) * kMessageLineHeight));
    const float textBottom =
        lines > 0 ? kMessageTop + float(lines) * kMessageLineHeight : kTitleTop + kTitleHeight;
    float y = textBottom + kSpacing;
    const int n = numberOfButtons();
    // The pictures are chosen here and not in addButtonWithTitle(), because cancelIndex_ is
    // assigned after that call returns.
    for (int32_t i = 0; i < n; ++i) {
        buttons_[size_t(i)]->setBackgroundImage(buttonImage(i == cancelIndex_).get(),
                                                ControlStateBit::Normal);
    }
    if (n == 2) {
        const float w = (inner - kButtonGap) / 2;
        // The cancel button on the left; without one, index 0 is.
        const int32_t left = cancelIndex_ >= 0 ? cancelIndex_ : 0;
        buttons_[size_t(left)]->setFrame(gfx::makeRect(kMargin, y, w, kButtonHeight));
        // With exactly two buttons the indices are 0 and 1, so 1 - left is the other one.
        buttons_[size_t(1 - left)]->setFrame(gfx::makeRect(kMargin + w + kButtonGap, y, w, kButtonHeight));
        return;
    }
    // Stacked: the others in order, the cancel button last.
    for (int32_t i = 0; i < n; ++i) {
        if (i == cancelIndex_) continue;
        buttons_[size_t(i)]->setFrame(gfx::makeRect(kMargin, y, inner, kButtonHeight));
        y += kButtonHeight + kButtonGap;
    }
    // The loop has left y just below the other buttons, so the cancel button takes the last row,
    // or the first if it is alone.
    if (cancelIndex_ >= 0)
        buttons_[size_t(cancelIndex_)]->setFrame(gfx::makeRect(kMargin, y, inner, kButtonHeight));
}

void AlertView::drawRect(const gfx::Rect& rect) {
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c) return;
    // The border is 2 wide and centred on the plate's edge, so an inset of 1 keeps its outer half
    // inside the view.
    const gfx::Rect plate =
        gfx::makeRect(rect.origin.x + 1, rect.origin.y + 1, rect.size.width - 2, rect.size.height - 2);
    c->setFillColor(gfx::Color{0.06f, 0.12f, 0.32f, 0.9f});
    c->addRoundedRect(plate, 10, 10);
    c->fillPath();
    c->setStrokeColor(gfx::Color{0.85f, 0.88f, 1, 0.9f});
    c->setLineWidth(2);
    c->addRoundedRect(plate, 10, 10);
    c->strokePath();
}

// Centres the panel in the room above the keyboard. On a 480-point screen a panel 140 high sits at
// 170; a full-width keyboard whose top is at 264 moves it to (264 - 140) / 2 = 62. A panel 300
// high would come to -18 there and is held at 0, so its title stays on screen. A keyboard frame
// that starts at the screen's bottom changes nothing.
float AlertView::panelTop(const Window& window, const gfx::Rect& keyboard) const {
    const gfx::Rect screen = window.bounds();
    float bottom = screen.height();
    // Only a keyboard along the bottom edge leaves less room below.
    if (keyboard.size.height > 0 && keyboard.size.width >= screen.width())
        bottom = std::min(bottom, keyboard.origin.y);
    return std::max(0.0f, std::floor((bottom - panelHeight()) / 2));
}

void AlertView::placeInWindow(Window* window) {
    const gfx::Rect screen = window->bounds();
    const float h = panelHeight();
    // Takes account of a keyboard that is already up, for which no new notification need arrive.
    const gfx::Rect keyboard = Keyboard::coveredFrame();
    setFrame(
        gfx::makeRect(std::round((screen.width() - kWidth) / 2), panelTop(*window, keyboard), kWidth, h));
    // Asked for explicitly, since a frame of unchanged size would not by itself mark the view for
    // layout.
    setNeedsLayout();
    layoutIfNeeded();
}

void AlertView::keyboardWillMove(const core::Value& userInfo) {
    // Notifications can also arrive while the alert is not shown; placeInWindow() works out the
    // position afresh at the next showing.
    Window* w = window();
    if (!isVisible() || !w) return;
    const float top = panelTop(*w, keyboardRectFromUserInfo(userInfo, kKeyboardFrameEndUserInfoKey));
    const gfx::Rect frame = this->frame();
    // Skips an empty animation when the keyboard's move leaves the panel where it is.
    if (frame.origin.y == top) return;
    ViewAnimation::beginAnimations("AlertAboveKeyboard", nullptr);
    ViewAnimation::setAnimationDuration(Keyboard::kSlideDuration);
    // If the keyboard moves again in mid-slide, the panel goes on from where it is seen instead of
    // jumping to the earlier target.
    ViewAnimation::setAnimationBeginsFromCurrentState(true);
    setFrame(gfx::makeRect(frame.origin.x, top, frame.size.width, frame.size.height));
    ViewAnimation::commitAnimations();
}

void AlertView::show() {
    presentSheet();
}

void AlertView::buttonPressed(core::Object* sender) {
    // The delegate may drop the last outside reference to the alert in its click handler, and the
    // dismissal below still needs the object.
    const auto keep = core::keepAlive(this);
    auto* button = dynamic_cast<Button*>(sender);
    // Ignores a null sender and a tap that arrives when the alert is no longer visible, so the
    // click is not reported then.
    if (!button || !isVisible()) return;
    const int32_t index = button->tag();
    delegate_.call([&](AlertViewDelegate& d) { d.alertViewClickedButtonAtIndex(this, index); });
    dismissWithClickedButtonIndex(index, true);
}

// Also the way to dismiss from code: it makes no click call, and an alert that is not visible
// ignores it. The index is stored before the delegate is told, and the will-dismiss call comes
// before the sheet starts to go.
void AlertView::dismissWithClickedButtonIndex(int32_t index, bool animated) {
    if (!isVisible()) return;
    const auto keep = core::keepAlive(this);
    dismissIndex_ = index;
    delegate_.call([&](AlertViewDelegate& d) { d.alertViewWillDismissWithButtonIndex(this, index); });
    dismissSheet(animated);
}

// Runs once the sheet has gone and passes on the index stored by dismissWithClickedButtonIndex().
// The extra reference covers a delegate that releases the alert here.
void AlertView::sheetDidDisappear() {
    const auto keep = core::keepAlive(this);
    delegate_.call([&](AlertViewDelegate& d) { d.alertViewDidDismissWithButtonIndex(this, dismissIndex_); });
}

}  // namespace ui
