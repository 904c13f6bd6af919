// The multi-line text view edited as a desktop edits text, through mouse
// and key events on the headless driver: a press places the caret on the
// drawn line under it, a drag selects across lines, a double press selects
// a word by Unicode's word boundaries and a triple one the line; Ctrl+A,
// Shift with the arrows, Up and Down by drawn line, Home and End of the
// drawn line, and Ctrl+C/X/V through the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "platform/gl/Display.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::TextView;
using ui::editing::Selection;

constexpr uint16_t kShift = gl::KeyMod::Shift, kCtrl = gl::KeyMod::Ctrl;

struct ViewScreen {
    explicit ViewScreen(const std::string& text) {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        view = TextView::textViewWithFrame(makeRect(20, 40, 280, 300));
        view->setFont(gfx::SystemFont::systemFontOfSize(17));
        view->setText(text);
        window->addSubview(view.get());
    }
    ~ViewScreen() { ui::Application::sharedApplication().setKeyWindow(nullptr); }
    // The screen point in the middle of the caret drawn before byte `offset`.
    gfx::Point caretPoint(size_t offset) {
        const Selection kept = view->selection();
        view->setSelection(offset, offset);
        const gfx::Rect caret = view->caretRect();
        view->setSelection(kept.anchor, kept.caret);
        return view->convertPointToWindow({caret.minX(), caret.midY()});
    }
    // Presses far apart in time, so none counts as a double press.
    void click(gfx::Point p) {
        ui.advance(1);
        ui.tap(p);
    }
    // `times` presses in a row at `p`.
    void clicks(gfx::Point p, int times) {
        ui.advance(1);
        for (int i = 0; i < times; ++i) ui.tap(p);
    }
    std::string selected() const {
        const Selection s = view->selection();
        return view->text().substr(s.from(), s.to() - s.from());
    }
    ui::testing::Driver ui;
    Ref<ui::Window> window;
    Ref<TextView> view;
};

// "abcdef", "ab" and "abcdef" on three lines: byte 14 is before the second
// "e". A paragraph long enough to wrap follows.
constexpr const char* kLines =
    "abcdef\nab\nabcdef\none two three four five six seven eight nine ten eleven twelve";

}  // namespace

TEST(TextViewEditing, APressPlacesTheCaretOnTheDrawnLineAndADragSelectsAcrossLines) {
    ViewScreen s(kLines);
    for (const size_t offset : {size_t(2), size_t(8), size_t(14), size_t(40)}) {
        SCOPED_TRACE(offset);
        s.click(s.caretPoint(offset));
        EXPECT_TRUE(s.view->isEditing());
        EXPECT_EQ(s.view->selection(), Selection::at(offset));
    }
    s.ui.advance(1);
    s.ui.drag(s.caretPoint(2), s.caretPoint(14));
    EXPECT_EQ(s.view->selection(), (Selection{2, 14}));
    EXPECT_EQ(s.selected(), "cdef\nab\nabcd");
}

TEST(TextViewEditing, RepeatedPressesSelectAWordByUnicodesBoundariesThenTheLine) {
    struct Case {
        const char* what;
        std::string text;
        size_t at;  // byte pressed
        const char* word;
    };
    const Case cases[] = {
        {"guillemets stay out", "Il a dit «Bonjour» hier", 12, "Bonjour"},
        {"an apostrophe stays in", "don't stop", 1, "don't"},
        {"a Thai line is several words", "สวัสดีครับ", 0, "สวัสดี"},
        {"a Chinese line is several words", "我们今天去北京", 0, "我们"},
        {"blanks are a piece of their own", "one   two", 4, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewScreen s(c.text + "\nnext line");
        const gfx::Point at = s.caretPoint(c.at);
        s.clicks({at.x + 1, at.y}, 2);
        EXPECT_EQ(s.selected(), c.word);
    }
    ViewScreen s(kLines);
    const gfx::Point at = s.caretPoint(8);
    s.clicks({at.x + 1, at.y}, 3);
    EXPECT_EQ(s.selected(), "ab");
}

TEST(TextViewEditing, CaretKeysMoveByDrawnLineAndShiftExtends) {
    ViewScreen s(kLines);
    s.click(s.caretPoint(14));
    // Up and Down keep the place across: through the short line and back.
    const struct {
        gl::Key key;
        uint16_t mods;
        Selection after;
    } steps[] = {
        {gl::Key::Up, 0, Selection::at(9)},
        {gl::Key::Up, 0, Selection::at(4)},
        {gl::Key::Down, 0, Selection::at(9)},
        {gl::Key::Down, 0, Selection::at(14)},
        {gl::Key::Up, kShift, Selection{14, 9}},
        {gl::Key::Right, kShift, Selection{14, 10}},
        {gl::Key::Left, 0, Selection::at(10)},
        {gl::Key::End, 0, Selection::at(16)},
        {gl::Key::Home, kShift, Selection{16, 10}},
        {gl::Key::Up, 0, Selection::at(7)},
        {gl::Key::Up, 0, Selection::at(0)},
        {gl::Key::Up, 0, Selection::at(0)},
        {gl::Key::End, kCtrl, Selection::at(std::string(kLines).size())},
    };
    for (const auto& step : steps) {
        s.ui.key(step.key, step.mods);
        EXPECT_EQ(s.view->selection(), step.after) << "after key " << int(step.key) << " mods " << step.mods;
    }
    // Home and End go to the ends of the drawn line, not of the paragraph.
    const size_t end = s.view->text().size();
    s.ui.key(gl::Key::Home);
    const size_t lineStart = s.view->caretPosition();
    ASSERT_GT(lineStart, s.view->text().rfind('\n') + 1) << "the paragraph wraps; its last line starts later";
    EXPECT_EQ(s.view->text()[lineStart - 1], ' ');
    s.ui.key(gl::Key::Up);
    EXPECT_LT(s.view->caretPosition(), lineStart);
    EXPECT_GT(s.view->caretPosition(), s.view->text().rfind('\n'));
    s.ui.key(gl::Key::End);
    ASSERT_LT(s.view->caretPosition(), end);
    EXPECT_EQ(s.view->text()[s.view->caretPosition()], ' ') << "the wrapped line ends at its blank";
    s.ui.key(gl::Key::Down);
    s.ui.key(gl::Key::End);
    EXPECT_EQ(s.view->caretPosition(), end);
}

TEST(TextViewEditing, SelectAllCopyCutAndPasteGoThroughTheClipboardAndTypingReplacesTheSelection) {
    ViewScreen s("first\nsecond");
    s.click(s.caretPoint(12));
    for (int i = 0; i < 3; ++i) s.ui.key(gl::Key::Left, kShift);
    EXPECT_EQ(s.selected(), "ond");
    s.ui.key(gl::Key::Character, kCtrl, 'c');
    EXPECT_EQ(gl::Display::clipboardText(), "ond");
    EXPECT_EQ(s.view->text(), "first\nsecond");
    s.ui.key(gl::Key::Character, kCtrl, 'x');
    EXPECT_EQ(s.view->text(), "first\nsec");
    s.ui.key(gl::Key::Home, kCtrl);
    s.ui.key(gl::Key::Character, kCtrl, 'v');
    EXPECT_EQ(s.view->text(), "ondfirst\nsec");
    s.ui.key(gl::Key::Character, kCtrl, 'a');
    EXPECT_EQ(s.selected(), "ondfirst\nsec");
    s.ui.type("x");
    EXPECT_EQ(s.view->text(), "x");
    EXPECT_EQ(s.view->selection(), Selection::at(1));
}
