// Sections: making and properties · editing · touches and drawing
#include "platform/ui/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Format.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/ui/views/View.h"

namespace ui {
namespace {

constexpr float kBorderInset = 7;  // text inset inside a rounded border
constexpr float kCornerRadius = 5;

}  // namespace

// ---- making and properties ----

core::Ref<TextField> TextField::textFieldWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new TextField, [&](TextField& f) { return f.initWithFrame(frame); });
}

bool TextField::initWithFrame(const gfx::Rect& frame) {
    if (!Control::initWithFrame(frame)) return false;
    // textRect() uses font_ without a null check, so a font must be set from the start; setFont()
    // keeps to this by putting the default in place of null.
    font_ = gfx::SystemFont::systemFontOfSize(editing::kDefaultFontSize);
    setOpaque(false);
    setDrawsContent(true);
    return true;
}

void TextField::setText(const std::string& text) {
    // The editor's setText() does not call its host, so the redraw has to be asked for here.
    editor_.setText(text);
    setNeedsDisplay();
}

void TextField::setMaxLength(size_t units) {
    // The cap goes in first because setText() below cuts to it. A text of 8 units under a new cap
    // of 5 is cut to at most 5, its caret goes to the end and marked text is dropped; a text that
    // already fits keeps its caret and composition.
    editor_.setMaxUnits(units);
    if (units != 0 && utf8::utf16Length(text()) > units) setText(std::string(text()));
}

void TextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void TextField::setFont(gfx::SystemFont* font) {
    font_ = font ? core::Ref<gfx::SystemFont>(font)
                 : gfx::SystemFont::systemFontOfSize(editing::kDefaultFontSize);
    setNeedsDisplay();
}

void TextField::setTextColor(std::optional<Color> color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
    // The selection holds offsets into the plain text, not the bullets, so it stays valid when
    // this is switched.
    editor_.setSecure(secure);
    setNeedsDisplay();
}

void TextField::setCaretPosition(size_t offset) {
    setSelection(offset, offset);
}

void TextField::setSelection(size_t anchor, size_t caret) {
    // No redraw is asked for here: the editor reports to EditorHost::selectionDidChange(), which
    // does it.
    editor_.setSelection(anchor, caret);
}

void TextField::selectAll() {
    editor_.selectAll();
}

std::string TextField::selectedText() const {
    return editor_.selectedText();
}

std::string TextField::displayText() const {
    return editor_.displayText();
}

size_t TextField::characterCount() const {
    // Code points, not the UTF-16 units of maxLength(): a character beyond U+FFFF counts one here
    // and two there.
    return utf8::codePointCount(text());
}

// ---- editing ----

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate and the action handlers run inside this method and may drop the last outside
    // reference to the field; self keeps it whole until the return.
    const auto self = core::keepAlive(this);
    if (!canBecomeFirstResponder()) return false;
    if (!delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldBeginEditing(this); }))
        return false;
    if (!Control::becomeFirstResponder()) return false;
    // Set once Control has agreed, and before the caret moves: scrolling, the highlight and the
    // drawn caret all depend on editing_, not on the first responder state.
    editing_ = true;
    editor_.setSelection(text().size(), text().size());
    delegate_.call([&](TextFieldDelegate& d) { d.textFieldDidBeginEditing(this); });
    sendActions(ControlEvent::EditingDidBegin, nullptr);
    TextInput::update();  // the caret moved after becoming first responder
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldEndEditing(this); }))
        return false;
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    // The editor drops the marked text and the selection without calling its host, hence the
    // redraw below. Both are done before the delegate hears of the end, so it finds the field
    // settled and isEditing() false.
    editor_.endEditing();
    setNeedsDisplay();
    delegate_.call([&](TextFieldDelegate& d) { d.textFieldDidEndEditing(this); });
    sendActions(ControlEvent::EditingDidEnd, nullptr);
    return true;
}

bool TextField::EditorHost::shouldChangeText(TextRange range, const std::string& text) {
    return field.delegateAllowsChange(range, text);
}

bool TextField::delegateAllowsChange(TextRange range, const std::string& text) {
    const auto self = core::keepAlive(this);
    return delegate_.ask(
        true, [&](TextFieldDelegate& d) { return d.shouldChangeCharactersInRange(this, range, text); });
}

void TextField::EditorHost::textDidChange() {
    field.setNeedsDisplay();
    field.sendActions(ControlEvent::EditingChanged, nullptr);
}

void TextField::EditorHost::selectionDidChange() {
    field.setNeedsDisplay();
    // A selection set by code on a field without focus must not disturb the input state of
    // whichever view has it.
    if (field.isFirstResponder()) TextInput::update();
}

editing::Selection TextField::EditorHost::largerUnitAt(size_t) const {
    // The field has one line, so a third press takes the whole text wherever it lands.
    return {0, field.text().size()};
}

void TextField::insertText(const std::string& text) {
    // The editor is a member of the field and goes on using its own state after the delegate and
    // the action handlers have run. Without this reference, a handler that released the field
    // would destroy the editor in the middle of its call.
    const auto self = core::keepAlive(this);
    editor_.insertText(text);
}

// The IME's own start and length are ignored: the caret is shown after the whole composition.
void TextField::setMarkedText(const std::string& text, int, int) {
    const auto self = core::keepAlive(this);
    editor_.setMarkedText(text);
}

void TextField::deleteBackward() {
    // The first flag picks the direction, the second whole words; the four deletions differ in
    // nothing else.
    editor_.deleteAtCaret(false, false);
}

void TextField::deleteForward() {
    editor_.deleteAtCaret(true, false);
}

void TextField::deleteWordBackward() {
    editor_.deleteAtCaret(false, true);
}

void TextField::deleteWordForward() {
    editor_.deleteAtCaret(true, true);
}

void TextField::moveCaret(gl::Key key, uint16_t mods) {
    // The answer is dropped: a key the editor does not handle, or one pressed during a
    // composition, does nothing here.
    editor_.moveCaret(key, mods);
}

void TextField::insertReturn() {
    const auto self = core::keepAlive(this);
    // Return neither alters the text nor ends editing by itself. The field keeps the focus unless
    // the delegate or a handler of this action resigns it.
    if (delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldReturn(this); }))
        sendActions(ControlEvent::EditingDidEndOnExit, nullptr);
}

void TextField::paste(const std::string& text) {
    const auto self = core::keepAlive(this);
    editor_.paste(text);
}

// ---- touches and drawing ----

void TextField::touchesBegan(const TouchSet& touches, Event* event) {
    const auto self = core::keepAlive(this);
    Control::touchesBegan(touches, event);
    Touch* touch = touches.anyObject();
    // A press that focuses the field starts its own count: one on another
    // view just before is no double press here.
    const int presses = editing_ && touch ? touch->tapCount() : 1;
    // A field already focused gets true at once, so second and third presses pass. When focus is
    // refused, the caret stays where it was. This call sets editing_, so the press count above has
    // to be read before it.
    if (!touch || !becomeFirstResponder()) return;
    editor_.press(offsetAtPoint(touch->locationInView(this)), presses);
}

void TextField::touchesMoved(const TouchSet& touches, Event* event) {
    const auto self = core::keepAlive(this);
    Control::touchesMoved(touches, event);
    Touch* touch = touches.anyObject();
    // A point outside the box still gives an offset, that of the nearest caret stop, hidden ones
    // included. Dragging past an edge thus moves the caret into the hidden text, and the scroll
    // follows it.
    if (touch && editing_) editor_.dragTo(offsetAtPoint(touch->locationInView(this)));
}

void TextField::touchesEnded(const TouchSet& touches, Event* event) {
    editor_.release();
    Control::touchesEnded(touches, event);
}

void TextField::touchesCancelled(const TouchSet& touches, Event* event) {
    // A cancelled touch ends the drag like a lifted one; what was selected so far stays selected.
    editor_.release();
    Control::touchesCancelled(touches, event);
}

size_t TextField::offsetAtPoint(gfx::Point point) const {
    const gfx::LaidOutText& display = laidOutDisplay();
    const std::vector<float>& stops = display.caretStops();
    const float x = point.x - textOriginX(display);
    // Every stop is compared, so their order across does not matter, as with right-to-left text. A
    // tie keeps the earlier stop: with stops at 0, 10 and 18, x = 14 is 4 from both of the last
    // two and gives 1. With no stops the answer is 0.
    size_t nearest = 0;
    for (size_t i = 1; i < stops.size(); ++i)
        if (std::abs(stops[i] - x) < std::abs(stops[nearest] - x)) nearest = i;
    // Stops are counted in code points, and a bullet stands for one code point, so the same index
    // finds the byte in the plain text when the field is secure.
    return utf8::offsetOfCodePoint(text(), nearest);
}

const gfx::LaidOutText& TextField::laidOutDisplay() const {
    // The result belongs to layout_, so use it only until the text, the marked text, the secure
    // flag or the font changes.
    return layout_.of(displayText(), font_.get());
}

float TextField::xAtOffset(size_t offset) const {
    // The layout counts bytes of what is displayed, so a secure field's offset is turned into the
    // size of the bullets before it. With a three-byte bullet, offset 2 in "abcd" becomes 6.
    const gfx::LaidOutText& display = laidOutDisplay();
    const size_t shown =
        isSecureTextEntry() ? editing::bullets(std::string_view(text()).substr(0, offset)).size() : offset;
    return textOriginX(display) + display.widthBefore(std::min(shown, display.text().size()));
}

gfx::Rect TextField::textRect() const {
    const float inset = borderStyle_ == TextBorderStyle::None ? 0 : kBorderInset;
    const gfx::Rect r = bounds();
    const float lineHeight = font_->lineHeight();
    // One line high and centred: a 40-point field with a 16-point line starts its text 12 below
    // the top. The width stops at 0 for a field narrower than its two insets.
    return gfx::makeRect(r.minX() + inset, r.minY() + (r.height() - lineHeight) / 2,
                         std::max(0.0f, r.width() - 2 * inset), lineHeight);
}

float TextField::textOriginX(const gfx::LaidOutText& display) const {
    return alignedOriginX(display) - scrollX(display);
}

size_t TextField::displayBytesBeforeCaret(const gfx::LaidOutText& display) const {
    const size_t caret = editor_.caret();
    const size_t before =
        isSecureTextEntry() ? editing::bullets(std::string_view(text()).substr(0, caret)).size() : caret;
    // The caret follows the composition: with "abc", the caret at 2 and "xy" marked, the display
    // is "abxyc" and the answer is 4. The bounds keep the result within the laid-out text.
    return std::min(std::min(before, display.text().size()) + editor_.marked().size(), display.text().size());
}

float TextField::scrollX(const gfx::LaidOutText& display) const {
    const gfx::Rect r = textRect();
    const float start = alignedOriginX(display) - r.minX();
    // The caret's own width counts, so that it still shows after the last letter. Right-aligned
    // text that fits therefore overflows by one caret width, as its end touches the box's edge.
    const float overflow = start + display.size().width + editing::kCaretWidth - r.width();
    if (!editing_ || overflow <= 0) return scroll_ = 0;
    // The caret's left edge, from the box's left edge, unscrolled.
    const float caret = start + display.widthBefore(displayBytesBeforeCaret(display));
    // First bring the caret in from the left, then from the right. Take a box of 100, a
    // left-aligned text of 150 and a caret 2 wide: with the caret at the end the scroll is 52;
    // moving it to 80 changes nothing; moving it to 30 makes the scroll 30. Asked again with
    // nothing changed, the answer is the same, which drawing relies on as it asks several times.
    scroll_ = std::min(scroll_, caret);
    scroll_ = std::max(scroll_, caret + editing::kCaretWidth - r.width());
    // std::clamp needs its upper bound to be no less than the lower; the early return above
    // guarantees that overflow is positive here.
    return scroll_ = std::clamp(scroll_, 0.0f, overflow);
}

float TextField::alignedOriginX(const gfx::LaidOutText& display) const {
    const gfx::Rect r = textRect();
    // Capped at the box, so a text too long for it starts at the left edge under every alignment.
    // A text of 150 centred in 100 would otherwise start 25 left of the box. One of 40 starts at
    // 30 centred and at 60 on the right.
    const float width = std::min(display.size().width, r.width());
    switch (alignment_) {
        case gfx::TextAlignment::Center:
            return r.minX() + (r.width() - width) / 2;
        case gfx::TextAlignment::Right:
            return r.maxX() - width;
        case gfx::TextAlignment::Left:
            break;
    }
    return r.minX();
}

gfx::Rect TextField::placeholderRect(const gfx::Rect& textBox) const {
    // While the caret shows, it stands at the placeholder's leading edge
    // (left or right): the placeholder steps aside by the caret and a
    // point so its first letter stays whole. Centred, the caret sits
    // mid-word and nothing moves.
    if (!editing_ || !editor_.selection().empty()) return textBox;
    const float aside = editing::kCaretWidth + 1;
    switch (alignment_) {
        case gfx::TextAlignment::Left:
            return gfx::makeRect(textBox.minX() + aside, textBox.minY(), textBox.width() - aside,
                                 textBox.height());
        case gfx::TextAlignment::Right:
            // The left edge stays and the right one comes in, which moves the right-aligned words
            // away from the caret.
            return gfx::makeRect(textBox.minX(), textBox.minY(), textBox.width() - aside, textBox.height());
        case gfx::TextAlignment::Center:
            break;
    }
    return textBox;
}

gfx::Rect TextField::caretRect() const {
    const gfx::LaidOutText& display = laidOutDisplay();
    // The caret stands after the characters before it and the marked text
    // as they are laid out in the whole text: with right-to-left or joined
    // letters, a prefix shaped alone would be narrower or wider than in place.
    const float x = textOriginX(display) + display.widthBefore(displayBytesBeforeCaret(display));
    const gfx::Rect r = textRect();
    // Without scrolling, a long text can put the caret beyond the box; it is then held at the
    // right edge.
    return gfx::makeRect(std::min(x, r.maxX() - editing::kCaretWidth), r.minY(), editing::kCaretWidth,
                         r.height());
}

void TextField::drawRect(const gfx::Rect&) {
    // Cleared before the context is looked for, so the request is used up even when there is
    // nothing to draw into.
    clearNeedsDisplay();
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context) return;
    const gfx::Rect r = bounds();
    if (borderStyle_ == TextBorderStyle::RoundedRect) {
        // A stroke lies half on each side of its path: moved in by half, the 1-wide line covers 0
        // to 1 instead of running over the field's edge.
        const gfx::Rect box = r.insetBy(0.5f, 0.5f);
        context->setFillColor(gfx::Color::white());
        context->beginPath();
        context->addRoundedRect(box, kCornerRadius, kCornerRadius);
        context->fillPath();
        context->setStrokeColor(gfx::Color::gray(0.6f, 1));
        context->setLineWidth(1);
        context->beginPath();
        context->addRoundedRect(box, kCornerRadius, kCornerRadius);
        context->strokePath();
    }
    const gfx::Rect textBox = textRect();
    const gfx::LaidOutText& display = laidOutDisplay();
    const editing::Selection selected = editor_.selection();
    if (editing_ && !selected.empty()) {
        // The highlight is filled before the text so the letters lie over it, and is cut to the
        // box. In a box from 7 to 107, a selection from -20 to 40 fills 7 to 40; one scrolled
        // wholly out of sight gets width 0.
        const float from = std::max(textBox.minX(), xAtOffset(selected.from()));
        const float to = std::min(textBox.maxX(), xAtOffset(selected.to()));
        context->setFillColor(editing::kSelectionColor);
        context->fillRect(gfx::makeRect(from, textBox.minY(), std::max(0.0f, to - from), textBox.height()));
    }
    // Tests what is displayed, not text(): a composition in an empty field already hides the
    // placeholder.
    if (display.text().empty() && !placeholder_.empty()) {
        context->setFillColor(gfx::Color::gray(0.7f, 1));
        gfx::drawInRect(placeholder_, placeholderRect(textBox), font_.get(),
                        gfx::LineBreakMode::TailTruncation, alignment_);
    } else {
        context->setFillColor(textColor_.value_or(Color::blackColor()).rgba());
        const float x = textOriginX(display);
        // Scrolled, the text's start runs out of the box on the left: cut there.
        const bool scrolled = x < textBox.minX();
        if (scrolled) {
            context->saveGState();
            context->clipToRect(gfx::makeRect(textBox.minX(), r.minY(), textBox.width(), r.height()));
        }
        // x already holds the alignment and the scroll, so the text is drawn left aligned from it.
        // In a box from 7 to 107 scrolled by 52, x is -45 and the width 152, which still ends at
        // the box's right edge.
        display.drawInRect(gfx::makeRect(x, textBox.minY(), textBox.maxX() - x, textBox.height()),
                           gfx::LineBreakMode::Clip, gfx::TextAlignment::Left);
        // Lifts the clip again, so the underline and the caret below are not cut by it.
        if (scrolled) context->restoreGState();
    }
    const gfx::Rect caret = caretRect();
    if (!editor_.marked().empty()) {
        // The composition is underlined from its start to the caret after it.
        const float markedWidth = gfx::sizeWithFont(editor_.marked(), font_.get()).width;
        context->setFillColor(textColor_.value_or(Color::blackColor()).rgba());
        context->fillRect(gfx::makeRect(caret.minX() - markedWidth, textBox.maxY() - 1, markedWidth, 1));
    }
    // A selection is shown by its highlight alone, with no caret beside it.
    if (editing_ && selected.empty()) {
        context->setFillColor(gfx::Color{0.26f, 0.42f, 0.95f, 1});
        context->fillRect(caret);
    }
}

void TextField::describeForDump(DumpInfo& info) const {
    Control::describeForDump(info);
    if (!placeholder_.empty()) info.props.push_back("placeholder=" + quotedForDump(placeholder_));
    // A secure field gives its length in place of its text; the placeholder above is a label, not
    // what was typed, and is written in both cases.
    if (isSecureTextEntry())
        info.props.push_back(core::format("secure len=%zu", characterCount()));
    else
        info.text = text();
}

std::string TextField::description() const {
    const gfx::Rect f = frame();
    // Never the text: a secure field's would leak, and the others need not show.
    return core::describe(this, "frame = (%g %g; %g %g); length = %zu", f.origin.x, f.origin.y, f.size.width,
                          f.size.height, characterCount());
}

}  // namespace ui
