/*
 * Supplies text inputs that look after their own keyboard, height and border. The default field
 * makes its delegate when one of its two switches is first turned on; that delegate listens for
 * the keyboard and resizes a scroll view close above the field. The growing field lays a
 * whole-line text view over a text field that serves as its border, acts as the text view's
 * delegate, passes editing events to an outer delegate and recomputes its height from the text.
 * The framed and multi-line views have their border drawn by a separate view, which must be kept
 * in step with their frame or scroll offset.
 */
#include "online/dashboard/forms/OFTextFields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "online/dashboard/forms/OFKeyboardFit.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace {

bool largeScreen() {
    return ui::Screen::mainScreen().isLargeScreen();
}

}  // namespace

// ---- the default text field and its delegate ----

core::Ref<OFDefaultTextFieldDelegate> OFDefaultTextFieldDelegate::delegateForField(
    OFDefaultTextField* owner) {
    core::Ref<OFDefaultTextFieldDelegate> d(new OFDefaultTextFieldDelegate);
    d->m_owner = owner;
    // The observer blocks hold the delegate weakly. A strong reference would keep it alive through
    // its own observers, and the destructor that removes them would not run.
    core::Weak<OFDefaultTextFieldDelegate> weak(d.get());
    auto& center = core::NotificationCenter::defaultCenter();
    d->m_showObserver =
        center.addObserverForName(ui::kKeyboardDidShowNotification, nullptr, [weak](core::Notification* n) {
            if (auto self = weak.lock()) self->keyboardDidShow(n->userInfo());
        });
    d->m_hideObserver =
        center.addObserverForName(ui::kKeyboardDidHideNotification, nullptr, [weak](core::Notification*) {
            if (auto self = weak.lock()) self->keyboardDidHide();
        });
    return d;
}

OFDefaultTextFieldDelegate::~OFDefaultTextFieldDelegate() {
    auto& center = core::NotificationCenter::defaultCenter();
    if (m_showObserver) center.removeObserver(m_showObserver.get());
    if (m_hideObserver) center.removeObserver(m_hideObserver.get());
}

bool OFDefaultTextFieldDelegate::textFieldShouldReturn(ui::TextField* field) {
    if (closeKeyboardOnReturn && field) field->resignFirstResponder();
    return true;
}

// Looks at the parent and then the grandparent, no further. That matches OFRectInScrollView, which
// adds the origin of one view between field and scroll view. Null without an owner, without a
// parent, or when neither is a scroll view.
ui::ScrollView* OFDefaultTextFieldDelegate::getScrollView() const {
    ui::View* parent = m_owner ? m_owner->superview() : nullptr;
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(parent)) return scroll;
    return dynamic_cast<ui::ScrollView*>(parent ? parent->superview() : nullptr);
}

// Needs an owner. Callers come here after getScrollView has found a scroll view, which it cannot
// do without one.
gfx::Rect OFDefaultTextFieldDelegate::ownerRect(ui::ScrollView& scroll) const {
    return OFRectInScrollView(*m_owner, scroll);
}

// Covers the focus moving to this field while the keyboard is already up, when keyboardDidShow has
// nothing more to do.
void OFDefaultTextFieldDelegate::textFieldDidBeginEditing(ui::TextField*) {
    ui::ScrollView* scroll = manageScrollViewOnFocus ? getScrollView() : nullptr;
    if (scroll) scroll->scrollRectToVisible(ownerRect(*scroll), true);
}

void OFDefaultTextFieldDelegate::keyboardDidShow(const core::Value& userInfo) {
    // A second show notification while the keyboard is up must stop here: it would save the
    // already shrunken height as the one to restore.
    if (!manageScrollViewOnFocus || m_isKeyboardShown) return;
    m_isKeyboardShown = true;  // also without a scroll view
    ui::ScrollView* scroll = getScrollView();
    ui::Window* window = scroll ? scroll->window() : nullptr;
    if (!window) return;
    const gfx::Size keyboard = ui::keyboardSizeFromUserInfo(userInfo);
    m_viewHeightWithoutKeyboard = scroll->frame().size.height;
    // The scroll view's top in window coordinates, since the keyboard's height is taken off the
    // window's height below.
    const float top = scroll->superview()
                          ? scroll->superview()->convertPointToView(scroll->frame().origin, nullptr).y
                          : scroll->frame().origin.y;
    // The new height reaches from the scroll view's top to the keyboard's top: a window of 480, a
    // keyboard of 216 and a top of 64 leave 200.
    OFAnimateScrollViewHeight(*scroll, window->bounds().size.height - keyboard.height - top,
                              ownerRect(*scroll));
}

// Restores the height saved by keyboardDidShow, with no rectangle to scroll to. The flag is
// cleared even when no scroll view is found, so the next show is handled afresh.
void OFDefaultTextFieldDelegate::keyboardDidHide() {
    if (!manageScrollViewOnFocus || !m_isKeyboardShown) return;
    m_isKeyboardShown = false;
    if (ui::ScrollView* scroll = getScrollView())
        OFAnimateScrollViewHeight(*scroll, m_viewHeightWithoutKeyboard, std::nullopt);
}

core::Ref<OFDefaultTextField> OFDefaultTextField::fieldWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFDefaultTextField,
                                 [&](OFDefaultTextField& f) { return f.initWithFrame(frame); });
}

OFDefaultTextField::~OFDefaultTextField() {
    // The delegate may outlive the field if something else holds it. With both switches off, its
    // keyboard and focus handlers return before they reach for the owner.
    if (m_delegate) m_delegate->closeKeyboardOnReturn = m_delegate->manageScrollViewOnFocus = false;
}

// Makes and installs the delegate at the first switch turned on, taking the place of any delegate
// set before. Turning a switch off on a field that has none creates nothing and returns false, so
// the setters then skip their write.
bool OFDefaultTextField::prepareDelegate(bool value) {
    if (value && !m_delegate) {
        m_delegate = OFDefaultTextFieldDelegate::delegateForField(this);
        setDelegate(m_delegate.get());
    }
    return m_delegate != nullptr;
}

void OFDefaultTextField::setCloseKeyboardOnReturn(bool on) {
    if (prepareDelegate(on)) m_delegate->closeKeyboardOnReturn = on;
}

void OFDefaultTextField::setManageScrollViewOnFocus(bool on) {
    if (prepareDelegate(on)) m_delegate->manageScrollViewOnFocus = on;
}

// ---- whole-line text view ----

core::Ref<OFTextView> OFTextView::textViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFTextView, [&](OFTextView& v) { return v.initWithFrame(frame); });
}

void OFTextView::setContentSize(gfx::Size size) {
    // Rounds down to whole lines, so scrolling does not end on a part of one: with a line height
    // of 15, a height of 50 becomes 45. Until a line height is set the size passes unchanged,
    // which also avoids dividing by zero.
    if (m_lineHeight > 0) size.height = std::floor(size.height / m_lineHeight) * m_lineHeight;
    ui::TextView::setContentSize(size);
}

// The caller's insets are ignored; the fixed ones for the screen size are applied whatever is
// asked for.
void OFTextView::setContentInset(const ui::EdgeInsets&) {
    ui::TextView::setContentInset(largeScreen() ? ui::EdgeInsets{0, 0, 3, 0} : ui::EdgeInsets{3, 0, 3, 0});
}

// ---- framed text view ----

core::Ref<OFDefaultTextView> OFDefaultTextView::textViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFDefaultTextView,
                                 [&](OFDefaultTextView& v) { return v.initWithFrame(frame); });
}

void OFDefaultTextView::didMoveToSuperview() {
    ui::TextView::didMoveToSuperview();
    // The frame picture is a sibling below the text view, not a subview, so it does not scroll
    // with the text. It therefore has to be put into each new parent here. On removal there is no
    // parent and nothing is done.
    ui::View* parent = superview();
    if (!parent) return;
    if (!m_background) {
        core::Ref<ui::Image> picture = ui::Image::named(kFramePicture);
        // The 7 point caps keep the corners in shape while the middle stretches. Without the
        // picture the image view is simply empty.
        m_background =
            ui::ImageView::imageViewWithImage(picture ? picture->stretchable(7, 7).get() : nullptr);
    }
    m_background->setFrame(frame());
    parent->insertSubviewBelowSubview(m_background.get(), this);
}

void OFDefaultTextView::setFrame(const gfx::Rect& frame) {
    ui::TextView::setFrame(frame);
    // Reads the frame back from the view instead of using the argument, so the picture follows
    // what the base class really stored.
    if (m_background && m_background->superview()) m_background->setFrame(this->frame());
}

void OFDefaultTextView::layoutSubviews() {
    ui::TextView::layoutSubviews();
    if (m_background && m_background->superview()) m_background->setFrame(frame());
}

// Use this to take the view off the page: removing the text view alone would leave its frame
// picture behind in the parent.
void OFDefaultTextView::removeWithBackground() {
    if (m_background) m_background->removeFromSuperview();
    removeFromSuperview();
}

// ---- the growing field ----

core::Ref<OFExpandableSinglelineTextField> OFExpandableSinglelineTextField::fieldWithFrame(
    const gfx::Rect& frame, int minLines, int maxLines) {
    return core::makeInitialised(new OFExpandableSinglelineTextField,
                                 [&](OFExpandableSinglelineTextField& f) {
                                     if (!f.initWithFrame(frame)) return false;
                                     // The line limits must be set before setUp, which raises them
                                     // to at least 1. A field from an interface file reaches setUp
                                     // through awakeFromNib instead.
                                     f.m_minLines = minLines;
                                     f.m_maxLines = maxLines;
                                     f.setUp();
                                     return true;
                                 });
}

void OFExpandableSinglelineTextField::awakeFromNib() {
    ui::View::awakeFromNib();
    setUp();
}

void OFExpandableSinglelineTextField::setUp() {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::fontWithName("Helvetica", largeScreen() ? 13.f : 12.f);
    // Measured without a width limit, so the sample stays on one line and its height is the height
    // of a line.
    m_lineHeight = gfx::sizeWithFont("ABCDEFGHIJKLMNOPQRSTUVWXYZ", font.get(), gfx::Size{FLT_MAX, 0}).height;
    m_minLines = std::max(m_minLines, 1);
    m_maxLines = std::max(m_maxLines, 1);
    m_shouldModifySize = true;
    setBackgroundColor(std::nullopt);
    const gfx::Rect inside{{0, 0}, bounds().size};
    const uint32_t flexible = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;
    m_textField = ui::TextField::textFieldWithFrame(inside);
    // This field provides the rounded border and nothing else; it takes no touches, so it cannot
    // get the focus in place of the text view.
    m_textField->setUserInteractionEnabled(false);
    m_textField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_textField->setAutoresizingMask(flexible);
    m_textView = OFTextView::textViewWithFrame(inside);
    m_textView->setDelegate(this);
    m_textView->setAutoresizingMask(flexible);
    m_textView->setBackgroundColor(std::nullopt);
    m_textView->setFont(font.get());
    m_textView->setLineHeight(m_lineHeight);
    m_textView->setAutocorrectionType(ui::TextAutocorrectionType::No);
    m_textView->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    addSubview(m_textField.get());
    addSubview(m_textView.get());
    bringSubviewToFront(m_textView.get());
}

const std::string& OFExpandableSinglelineTextField::text() const {
    // The method returns a reference, so the empty text has to outlive the call.
    static const std::string empty;
    return m_textView ? m_textView->text() : empty;
}

void OFExpandableSinglelineTextField::setText(const std::string& text) {
    if (!m_textView) return;
    m_textView->setText(text);
    resizeFor(text);
}

bool OFExpandableSinglelineTextField::shouldChangeTextInRange(ui::TextView* view, ui::TextRange range,
                                                              const std::string& replacement) {
    // The outer delegate is asked first; when it refuses, the text stays and so does the height.
    if (!m_outerDelegate.ask(true, [&](ui::TextViewDelegate& d) {
            return d.shouldChangeTextInRange(view, range, replacement);
        }))
        return false;
    // The view still holds the old text, so the coming text is built here and the field is resized
    // before the change lands. The limits matter because replace throws for a start past the end:
    // on "hello", location 9 becomes 5, and location 3 with length 9 removes the last two
    // characters.
    std::string text = view ? view->text() : std::string();
    const size_t at = std::min(range.location, text.size());
    text.replace(at, std::min(range.length, text.size() - at), replacement);
    resizeFor(text);
    return true;
}

bool OFExpandableSinglelineTextField::textViewShouldBeginEditing(ui::TextView* view) {
    return m_outerDelegate.ask(true,
                               [&](ui::TextViewDelegate& d) { return d.textViewShouldBeginEditing(view); });
}

// This field occupies the text view's delegate slot, so editing events would end here if they were
// not passed on. The outer delegate receives the inner text view, not this field.
void OFExpandableSinglelineTextField::textViewDidBeginEditing(ui::TextView* view) {
    m_outerDelegate.call([&](ui::TextViewDelegate& d) { d.textViewDidBeginEditing(view); });
}

bool OFExpandableSinglelineTextField::textViewShouldEndEditing(ui::TextView* view) {
    return m_outerDelegate.ask(true,
                               [&](ui::TextViewDelegate& d) { return d.textViewShouldEndEditing(view); });
}

void OFExpandableSinglelineTextField::textViewDidEndEditing(ui::TextView* view) {
    m_outerDelegate.call([&](ui::TextViewDelegate& d) { d.textViewDidEndEditing(view); });
}

void OFExpandableSinglelineTextField::textViewDidChange(ui::TextView* view) {
    m_outerDelegate.call([&](ui::TextViewDelegate& d) { d.textViewDidChange(view); });
}

void OFExpandableSinglelineTextField::resizeFor(const std::string& text) {
    if (m_shouldModifySize && m_textView) {
        const float width = std::max(0.f, m_textView->bounds().size.width - 14);
        // The added space gives the last line something to measure, so empty text or text ending
        // in a line break still counts that line.
        float height = gfx::sizeWithFont(text + " ", m_textView->font(), gfx::Size{width, FLT_MAX}).height;
        height = std::min(height, static_cast<float>(m_maxLines) * m_lineHeight);
        // The minimum is applied last and wins if it exceeds the maximum. With a line height of 15
        // and limits of 1 and 4, six lines measure 90 and are cut to 60, which makes the frame 67
        // high, or 75 on a large screen. Past the maximum the text view scrolls.
        height = std::max(height, static_cast<float>(m_minLines) * m_lineHeight);
        gfx::Rect frame = this->frame();
        frame.size.height = height + (largeScreen() ? 15.f : 7.f);
        setFrame(frame);
    }
    // Sent after every call, even when the height came out the same or resizing is switched off.
    if (m_resizeDelegate) m_resizeDelegate->multilineTextFieldDidResize(this);
}

// The focus belongs to the inner text view, so the responder calls go there. Before setUp has made
// it, all three answer false.
bool OFExpandableSinglelineTextField::becomeFirstResponder() {
    return m_textView && m_textView->becomeFirstResponder();
}

bool OFExpandableSinglelineTextField::resignFirstResponder() {
    return m_textView && m_textView->resignFirstResponder();
}

bool OFExpandableSinglelineTextField::canBecomeFirstResponder() const {
    return m_textView && m_textView->canBecomeFirstResponder();
}

// ---- the multi-line field ----

core::Ref<OFMultilineTextField> OFMultilineTextField::fieldWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFMultilineTextField, [&](OFMultilineTextField& f) {
        if (!f.initWithFrame(frame)) return false;
        // Called by hand so that a field made in code gets the same border as one loaded from an
        // interface file.
        f.awakeFromNib();
        return true;
    });
}

void OFMultilineTextField::awakeFromNib() {
    ui::TextView::awakeFromNib();
    m_background = ui::TextField::textFieldWithFrame(gfx::Rect{{0, 0}, bounds().size});
    m_background->setUserInteractionEnabled(false);
    m_background->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_background->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_background.get());
    // The border is a subview of the text view itself, so it has to lie at the back or it would
    // cover the text.
    sendSubviewToBack(m_background.get());
}

void OFMultilineTextField::setContentInset(const ui::EdgeInsets& inset) {
    ui::EdgeInsets forced = inset;
    // The top inset is fixed at 4; the other sides keep the caller's values.
    forced.top = 4;
    ui::TextView::setContentInset(forced);
}

void OFMultilineTextField::setContentOffset(gfx::Point offset) {
    ui::TextView::setContentOffset(offset);
    // The border would scroll away with the text, so its origin is moved to the offset and it
    // appears to stand still: an offset of y 37.6 puts it at y 37, on a whole point. There is no
    // border until awakeFromNib has run, hence the test.
    if (m_background) {
        gfx::Rect frame = m_background->frame();
        frame.origin = gfx::Point{std::floor(offset.x), std::floor(offset.y)};
        m_background->setFrame(frame);
    }
}
