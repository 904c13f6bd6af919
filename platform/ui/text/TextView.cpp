/*
 * Shows and edits wrapped text in a scroll view by pairing a TextEditor, which holds the text,
 * caret and selection, with three subviews that draw them. Keys and touches become byte offsets or
 * edits passed to editor_, whose host callbacks then lead to refresh(), the one place that
 * rebuilds the label, content size, caret frame and selection bands. Offsets into text() are bytes
 * while the drawn lines count code points of the display text, so the geometry helpers convert
 * between the two. refresh() must run after a change to text, font, alignment or width, because
 * caretRect() and scrolling read the caretFrame_ it stores.
 */
#include "platform/ui/text/TextView.h"

// Sections: the view · editing · touches · lines and layout

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/text/Utf8Text.h"

namespace ui {
namespace {

// The selection's band on each drawn line it covers, behind the text.
class SelectionBands : public View {
public:
    static core::Ref<SelectionBands> make() {
        return core::makeInitialised(new SelectionBands,
                                     [](SelectionBands& v) { return v.initWithFrame(gfx::kRectZero); });
    }
    // In the view's own coordinates.
    void setBands(std::vector<gfx::Rect> bands) {
        // refresh() hands over bands on every layout and caret move, so an unchanged list returns
        // here without a redraw.
        if (bands == bands_) return;
        bands_ = std::move(bands);
        setDrawsContent(!bands_.empty());
        setNeedsDisplay();
    }
    void drawRect(const gfx::Rect&) override {
        clearNeedsDisplay();
        gfx::BitmapContext* context = gfx::currentContext();
        // Without a current context nothing is drawn, though the display flag is already cleared.
        if (!context) return;
        context->setFillColor(editing::kSelectionColor);
        for (const gfx::Rect& band : bands_) context->fillRect(band);
    }

private:
    SelectionBands() = default;
    std::vector<gfx::Rect> bands_;
};

}  // namespace

// --- the view ----------------------------------------------------------------------

core::Ref<TextView> TextView::textViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new TextView, [&](TextView& v) { return v.initWithFrame(frame); });
}

bool TextView::initWithFrame(const gfx::Rect& frame) {
    // The base class comes first, and content_ may still be null while it runs; refresh() returns
    // early in that state.
    if (!ScrollView::initWithFrame(frame)) return false;
    setBackgroundColor(Color::whiteColor());
    if (content_) return true;  // again from an interface file: the parts exist
    selectionView_ = SelectionBands::make();
    selectionView_->setOpaque(false);
    selectionView_->setUserInteractionEnabled(false);
    // The order of the three addSubview calls is the stacking order: bands at the back, the text
    // over them, the caret in front.
    addSubview(selectionView_.get());
    content_ = Label::labelWithFrame(gfx::kRectZero);
    content_->setFont(gfx::SystemFont::systemFontOfSize(editing::kDefaultFontSize).get());
    content_->setNumberOfLines(0);
    content_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // None of the three parts takes touches, so a press on the text or caret reaches the text
    // view's own touch methods.
    content_->setUserInteractionEnabled(false);
    addSubview(content_.get());
    caretView_ = View::viewWithFrame(gfx::kRectZero);
    caretView_->setBackgroundColor(Color::colorWithRed(0.26f, 0.42f, 0.95f, 1));
    caretView_->setHidden(true);
    caretView_->setUserInteractionEnabled(false);
    addSubview(caretView_.get());
    refresh();
    return true;
}

void TextView::setText(const std::string& text) {
    editor_.setText(text);
    refresh();
}

void TextView::setFont(gfx::SystemFont* font) {
    content_->setFont(font);
    refresh();
}

void TextView::setTextColor(std::optional<Color> color) {
    // Colour moves no glyphs, so unlike the font and alignment setters this one needs no
    // refresh().
    content_->setTextColor(color.value_or(Color::blackColor()).rgba());
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    content_->setTextAlignment(alignment);
    // The label realigns itself, but the caret and the bands are placed from the alignment in
    // pointBefore() and have to be worked out again.
    refresh();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setSecureTextEntry(bool secure) {
    editor_.setSecure(secure);
    refresh();
}

std::string TextView::displayText() const {
    return editor_.displayText();
}

void TextView::setSelection(size_t anchor, size_t caret) {
    editor_.setSelection(anchor, caret);
}

// --- editing -----------------------------------------------------------------------

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate calls below may drop the last outside reference to the view; this one keeps it
    // alive until the method returns.
    const auto self = core::keepAlive(this);
    if (!canBecomeFirstResponder()) return false;
    if (!delegate_.ask(true, [&](TextViewDelegate& d) { return d.textViewShouldBeginEditing(this); }))
        return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    // Set only once the delegate and the base class have both agreed, and before the selection
    // moves, because refresh() shows the caret and bands only while this is true.
    editing_ = true;
    editor_.setSelection(text().size(), text().size());
    delegate_.call([&](TextViewDelegate& d) { d.textViewDidBeginEditing(this); });
    // Comes last so that the display's text input starts from the caret as it stands after the
    // selection and the delegate have had their turn.
    TextInput::update();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true, [&](TextViewDelegate& d) { return d.textViewShouldEndEditing(this); }))
        return false;
    if (!ScrollView::resignFirstResponder()) return false;
    editing_ = false;
    // If focus goes while a press is down, the rest of that press is passed on to the scroll view
    // instead of extending a selection.
    pressing_ = false;
    editor_.endEditing();
    // Runs after editing_ is cleared, which is what hides the caret and removes the bands.
    refresh();
    delegate_.call([&](TextViewDelegate& d) { d.textViewDidEndEditing(this); });
    return true;
}

bool TextView::EditorHost::shouldChangeText(TextRange range, const std::string& text) {
    return view.delegate_.ask(
        true, [&](TextViewDelegate& d) { return d.shouldChangeTextInRange(&view, range, text); });
}

void TextView::EditorHost::textDidChange() {
    // An edit moves the caret, so the next Up or Down has to take its place across afresh.
    view.goalX_.reset();
    view.refresh();
    // refresh() has to come first, since it sets the caretFrame_ scrolled to here. The delegate is
    // told last and so finds the view already up to date.
    view.scrollRectToVisible(view.caretFrame_, false);
    view.delegate_.call([&](TextViewDelegate& d) { d.textViewDidChange(&view); });
}

void TextView::EditorHost::selectionDidChange() {
    view.refresh();
    view.scrollRectToVisible(view.caretFrame_, false);
    // A moved caret is reported to the display so that the IME's window can follow it; without
    // focus there is nothing to report.
    if (view.isFirstResponder()) TextInput::update();
}

editing::Selection TextView::EditorHost::largerUnitAt(size_t offset) const {
    const std::string& text = view.text();
    // Offset 0 is handled apart because offset - 1 would wrap round and search the whole text. In
    // "ab\ncd\nef", offset 4 finds the breaks at 2 and 5 and gives {3, 5}, which is "cd" without
    // its line break.
    const size_t start = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    const size_t end = text.find('\n', offset);
    return {start == std::string::npos ? 0 : start + 1, end == std::string::npos ? text.size() : end};
}

void TextView::insertText(const std::string& text) {
    // An edit asks and tells the delegate, which may let go of the view; the reference keeps the
    // view and its editor alive until the edit is done. The other editing methods do the same.
    const auto self = core::keepAlive(this);
    editor_.insertText(text);
}

void TextView::setMarkedText(const std::string& text, int, int) {
    const auto self = core::keepAlive(this);
    editor_.setMarkedText(text);
}

void TextView::deleteBackward() {
    const auto self = core::keepAlive(this);
    // The first flag chooses forward deletion, the second deletion by word.
    editor_.deleteAtCaret(false, false);
}

void TextView::deleteForward() {
    const auto self = core::keepAlive(this);
    editor_.deleteAtCaret(true, false);
}

void TextView::deleteWordBackward() {
    const auto self = core::keepAlive(this);
    editor_.deleteAtCaret(false, true);
}

void TextView::deleteWordForward() {
    const auto self = core::keepAlive(this);
    editor_.deleteAtCaret(true, true);
}

void TextView::moveCaret(gl::Key key, uint16_t mods) {
    // While marked text shows, the drawn lines include it but text() does not, so positions
    // counted in one would not match the other. The caret stays put until the composition ends.
    if (!editor_.marked().empty()) return;
    const bool extend = (mods & gl::KeyMod::Shift) != 0, ctrl = (mods & gl::KeyMod::Ctrl) != 0;
    if (key == gl::Key::Up || key == gl::Key::Down) {
        const editing::Selection moved = selectionAfterLineMove(key == gl::Key::Up ? -1 : 1, extend);
        const std::optional<float> goal = goalX_;
        editor_.setSelection(moved.anchor, moved.caret);
        // Put back after the host callbacks have run, so a series of Up and Down keeps aiming at
        // one x. From x 100, Down onto a line ending at x 40 stops at its end, and the next Down
        // aims at 100 again.
        goalX_ = goal;
        return;
    }
    // Any key other than Up and Down gives up the remembered x.
    goalX_.reset();
    if ((key == gl::Key::Home || key == gl::Key::End) && !ctrl) {
        const editing::Selection moved = selectionAtLineEnd(key == gl::Key::End, extend);
        editor_.setSelection(moved.anchor, moved.caret);
        return;
    }
    editor_.moveCaret(key, mods);
}

void TextView::selectAll() {
    editor_.selectAll();
}

std::string TextView::selectedText() const {
    return editor_.selectedText();
}

void TextView::insertReturn() {
    if (!editor_.marked().empty()) return;
    const auto self = core::keepAlive(this);
    editor_.insertText("\n");
}

void TextView::paste(const std::string& text) {
    const auto self = core::keepAlive(this);
    editor_.paste(text);
}

// --- touches -----------------------------------------------------------------------

void TextView::touchesBegan(const TouchSet& touches, Event* event) {
    Touch* touch = touches.anyObject();
    if (!touch || !editable_) return ScrollView::touchesBegan(touches, event);
    const auto self = core::keepAlive(this);
    // A press that focuses the view starts its own count.
    const int presses = editing_ ? touch->tapCount() : 1;
    // Focusing puts the caret at the end of the text, so it must come before the press places it.
    // When focus is refused, the touch goes to the scroll view as an ordinary one.
    if (!becomeFirstResponder()) return ScrollView::touchesBegan(touches, event);
    pressing_ = true;
    goalX_.reset();
    // The offset is worked out after focusing, because the delegate may have changed the text when
    // editing began.
    editor_.press(offsetAtPoint(touch->locationInView(this)), presses);
}

void TextView::touchesMoved(const TouchSet& touches, Event* event) {
    // A press belongs wholly to the text or wholly to the scroll view, as pressing_ decides; the
    // end and cancel methods split on it in the same way.
    if (!pressing_) return ScrollView::touchesMoved(touches, event);
    Touch* touch = touches.anyObject();
    if (touch && editing_) editor_.dragTo(offsetAtPoint(touch->locationInView(this)));
}

void TextView::touchesEnded(const TouchSet& touches, Event* event) {
    if (!pressing_) return ScrollView::touchesEnded(touches, event);
    pressing_ = false;
    editor_.release();
}

void TextView::touchesCancelled(const TouchSet& touches, Event* event) {
    if (!pressing_) return ScrollView::touchesCancelled(touches, event);
    pressing_ = false;
    editor_.release();
}

// --- lines and layout ---------------------------------------------------------------

float TextView::contentWidth() const {
    // Never below 1, even when the margins leave no room: a view 10 wide would give 10 - 16 = -6.
    return std::max(1.0f, bounds().width() - 2 * kMargin);
}

const std::vector<gfx::LaidOutText::CaretLine>& TextView::drawnLines() const {
    return content_->laidOutText().caretLines(contentWidth());
}

size_t TextView::lineOf(size_t index) const {
    const auto& lines = drawnLines();
    // The last line that starts at or before the index.
    const auto after =
        std::upper_bound(lines.begin(), lines.end(), index,
                         [](size_t i, const gfx::LaidOutText::CaretLine& l) { return i < l.begin; });
    return after == lines.begin() ? 0 : size_t(after - lines.begin()) - 1;
}

gfx::Point TextView::pointBefore(size_t index) const {
    const auto& lines = drawnLines();
    const size_t line = lineOf(index);
    const gfx::LaidOutText::CaretLine& l = lines[line];
    const float lineWidth = l.stops.back();
    // stops[k] is the x before the line's k-th code point, and the last stop is the line's width.
    // An index past l.end, such as one beyond the characters the line draws, is held to the line's
    // end. At least one drawn line is needed, even for empty text.
    const float x = l.stops[std::min(index, l.end) - l.begin];
    float start = 0;
    switch (content_->textAlignment()) {
        case gfx::TextAlignment::Center:
            start = std::floor((contentWidth() - lineWidth) / 2);
            break;
        case gfx::TextAlignment::Right:
            start = contentWidth() - lineWidth;
            break;
        case gfx::TextAlignment::Left:
            break;
    }
    // A line wider than the content would give a negative start when centred or right aligned; it
    // begins at the left margin instead.
    return {kMargin + std::max(0.0f, start) + x, kMargin + float(line) * content_->font()->lineHeight()};
}

size_t TextView::indexNear(size_t line, float x) const {
    const gfx::LaidOutText::CaretLine& l = drawnLines()[line];
    // Taking the start from pointBefore() brings in the margin and alignment, so x is compared in
    // content coordinates. With start 8 and stops 0, 10, 20, an x of 22 is 14, 4 and 6 away and
    // picks stop 1; a tie keeps the earlier stop.
    const float start = pointBefore(l.begin).x;
    size_t nearest = 0;
    for (size_t k = 1; k < l.stops.size(); ++k)
        if (std::abs(start + l.stops[k] - x) < std::abs(start + l.stops[nearest] - x)) nearest = k;
    return l.begin + nearest;
}

size_t TextView::offsetAtPoint(gfx::Point point) const {
    const auto& lines = drawnLines();
    const float lineHeight = content_->font()->lineHeight();
    const float row = lineHeight > 0 ? std::floor((point.y - kMargin) / lineHeight) : 0;
    // Clamped while still a float, since a negative row would not survive the cast to size_t.
    // Points above the text use the first line and points below it the last.
    const size_t line = size_t(std::clamp(row, 0.0f, float(lines.size() - 1)));
    // Lines count code points and text() is bytes: in "hé!" code point 2 is byte 3. Counting this
    // way also holds for secure entry, whose bullets differ in bytes from the characters they
    // stand for.
    return utf8::offsetOfCodePoint(text(), indexNear(line, point.x));
}

editing::Selection TextView::selectionAfterLineMove(int lines, bool extend) {
    const editing::Selection selection = editor_.selection();
    const size_t caret = utf8::codePointCount(std::string_view(text()).substr(0, selection.caret));
    const size_t line = lineOf(caret);
    // Taken from the caret only on the first Up or Down of a series; later ones reuse it.
    if (!goalX_) goalX_ = pointBefore(caret).x;
    size_t to = 0;  // above the first line: the text's start
    if (lines < 0 && line == 0)
        to = 0;
    else if (lines > 0 && line + 1 >= drawnLines().size())
        to = text().size();
    else
        to = utf8::offsetOfCodePoint(text(), indexNear(line + size_t(lines), *goalX_));
    return extend ? editing::Selection{selection.anchor, to} : editing::Selection::at(to);
}

editing::Selection TextView::selectionAtLineEnd(bool end, bool extend) const {
    const editing::Selection selection = editor_.selection();
    const size_t caret = utf8::codePointCount(std::string_view(text()).substr(0, selection.caret));
    const gfx::LaidOutText::CaretLine& l = drawnLines()[lineOf(caret)];
    const size_t to = utf8::offsetOfCodePoint(text(), end ? l.end : l.begin);
    return extend ? editing::Selection{selection.anchor, to} : editing::Selection::at(to);
}

gfx::Rect TextView::caretRect() const {
    return caretFrame_;
}

void TextView::refresh() {
    // A layout can come before initWithFrame has made the label.
    if (!content_) return;
    const gfx::SystemFont* font = content_->font();
    const float width = contentWidth(), lineHeight = font->lineHeight();
    content_->setText(displayText());
    // Read after setText, so the lines are those of the new display text.
    const auto& lines = drawnLines();
    const float height = float(lines.size()) * lineHeight;
    content_->setFrame(gfx::makeRect(kMargin, kMargin, width, std::ceil(height)));
    setContentSize({bounds().width(), std::ceil(height) + 2 * kMargin});

    const gfx::Point caret = pointBefore(editor_.caretInDisplay());
    // At the right edge the caret is pulled in by its own width so that it stays inside the
    // content.
    caretFrame_ = gfx::makeRect(std::min(caret.x, kMargin + width - editing::kCaretWidth), caret.y,
                                editing::kCaretWidth, lineHeight);
    const editing::Selection selected = editor_.selection();
    caretView_->setHidden(!editing_ || !selected.empty());
    caretView_->setFrame(caretFrame_);

    // The selection: a band on each drawn line from its first selected
    // character to its last (to the line's end past a wrap or a break).
    std::vector<gfx::Rect> bands;
    if (editing_ && !selected.empty() && editor_.marked().empty()) {
        const std::string_view all(text());
        const size_t from = utf8::codePointCount(all.substr(0, selected.from()));
        const size_t to = utf8::codePointCount(all.substr(0, selected.to()));
        for (size_t line = lineOf(from), last = lineOf(to); line <= last; ++line) {
            const gfx::LaidOutText::CaretLine& l = lines[line];
            const float left = pointBefore(std::max(from, l.begin)).x;
            // With lines covering 0 to 5 and 6 to 11 and a selection from 3 to 8, the first band
            // runs from 3 to the right edge, as 8 is past 5, and the second from 6 to 8.
            const float right = to <= l.end ? pointBefore(to).x : kMargin + width;
            // A selection that ends just where a line begins has no width there and adds no band.
            if (right > left)
                bands.push_back(
                    gfx::makeRect(left, kMargin + float(line) * lineHeight, right - left, lineHeight));
        }
    }
    // The bands' view starts at the content's origin, so content coordinates from pointBefore()
    // serve as its own without conversion.
    selectionView_->setFrame(gfx::makeRect(0, 0, bounds().width(), std::ceil(height) + 2 * kMargin));
    // The cast holds because initWithFrame, the only place that sets selectionView_, makes it a
    // SelectionBands.
    static_cast<SelectionBands*>(selectionView_.get())->setBands(std::move(bands));
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // A new width wraps the text differently, so the lines, caret and bands are all rebuilt.
    refresh();
}

std::string TextView::description() const {
    const gfx::Rect f = frame();
    // Gives the length in code points and not the text, so secure entry is not written out here.
    return core::describe(this, "frame = (%g %g; %g %g); length = %zu", f.origin.x, f.origin.y, f.size.width,
                          f.size.height, utf8::codePointCount(text()));
}

void TextView::describeForDump(DumpInfo& info) const {
    ScrollView::describeForDump(info);
    if (isSecureTextEntry())
        info.props.push_back(core::format("secure len=%zu", utf8::codePointCount(text())));
}

}  // namespace ui
