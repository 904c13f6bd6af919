// A text field under the mouse on the headless driver: a press puts the
// caret at the boundary nearest to it (right-to-left text by the same
// order the caret is drawn in), a drag selects (inside a scroll view too,
// which then does not scroll), a double press selects the word and a
// triple one the whole text, and the selection shows as a highlight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/StringDrawing.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::TextField;
using ui::editing::Selection;

constexpr float kFieldX = 20, kFieldY = 100;

struct FieldScreen {
    FieldScreen() {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        field = TextField::textFieldWithFrame(makeRect(kFieldX, kFieldY, 280, 30));
        field->setFont(gfx::SystemFont::systemFontOfSize(17));
        window->addSubview(field.get());
    }
    ~FieldScreen() { ui::Application::sharedApplication().setKeyWindow(nullptr); }
    // The screen point where the caret stands before byte `offset`, as drawn.
    gfx::Point caretPoint(size_t offset) {
        const Selection kept = field->selection();
        field->setCaretPosition(offset);
        const gfx::Rect caret = field->caretRect();
        field->setSelection(kept.anchor, kept.caret);
        return field->convertPointToWindow({caret.minX(), caret.midY()});
    }
    // Presses far apart in time, so none counts as a double press.
    void click(gfx::Point p) {
        ui.advance(1);
        ui.tap(p);
    }
    ui::testing::Driver ui;
    Ref<ui::Window> window;
    Ref<TextField> field;
};

}  // namespace

TEST(UiTextFieldPointer, APressPutsTheCaretWhereItIs) {
    FieldScreen s;
    s.field->setText("Player 2");
    const float y = kFieldY + 15;
    // The first press focuses the field and places the caret at once.
    s.click({s.caretPoint(3).x + 2, y});
    EXPECT_TRUE(s.field->isEditing());
    EXPECT_EQ(s.field->selection(), Selection::at(3));
    struct Case {
        float x;
        size_t caret;
    };
    const float afterText = kFieldX + gfx::sizeWithFont("Player 2", s.field->font()).width;
    const Case cases[] = {
        {s.caretPoint(0).x + 1, 0}, {s.caretPoint(6).x - 1, 6}, {s.caretPoint(7).x + 1, 7},
        {afterText + 40, 8},        {kFieldX + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        s.click({c.x, y});
        EXPECT_EQ(s.field->selection(), Selection::at(c.caret));
    }
    // Right-to-left and mixed text: every boundary's drawn caret, pressed,
    // gives that boundary back.
    for (const char* text :
         {"\xD7\xA9\xD7\xA8\xD7\x94 \xD7\x9B\xD7\x94\xD7\x9F", "Ann \xD8\xB3\xD8\xA7\xD8\xB1\xD8\xA9"}) {
        SCOPED_TRACE(text);
        s.field->setText(text);
        for (size_t at = 0;; at = ui::utf8::nextBoundary(s.field->text(), at)) {
            s.click(s.caretPoint(at));
            EXPECT_EQ(s.field->caretPosition(), at);
            if (at == s.field->text().size()) break;
        }
    }
}

TEST(UiTextFieldPointer, DragsAndRepeatedPressesSelectAndTheSelectionShows) {
    FieldScreen s;
    s.field->setText("Rita Road");
    const float y = kFieldY + 15;
    s.ui.advance(1);
    s.ui.drag({s.caretPoint(2).x, y}, {s.caretPoint(7).x, y});
    EXPECT_EQ(s.field->selection(), (Selection{2, 7}));
    s.ui.advance(1);
    s.ui.drag({s.caretPoint(9).x, y}, {kFieldX - 10, y});  // backwards, past the field's start
    EXPECT_EQ(s.field->selection(), (Selection{9, 0}));

    // The highlight lies behind the selected letters only.
    s.click({s.caretPoint(5).x, y});
    s.ui.tap({s.caretPoint(6).x, y});  // a double press: the word "Road"
    EXPECT_EQ(s.field->selection(), (Selection{5, 9}));
    s.ui.frame();
    const auto highlighted = [&](float fromX, float toX) {
        int count = 0, all = 0;
        for (float x = fromX; x < toX; x += 1)
            for (float dy = -8; dy <= 8; dy += 2) {
                const uint32_t p = s.ui.pixel(x, y + dy);
                ++all;
                if (std::abs(int(p >> 24) - 181) <= 3 && std::abs(int((p >> 16) & 0xFF) - 214) <= 3 &&
                    ((p >> 8) & 0xFF) >= 250)
                    ++count;
            }
        return all ? float(count) / float(all) : 0;
    };
    EXPECT_GT(highlighted(s.caretPoint(5).x + 1, s.caretPoint(9).x - 1), 0.3f);
    EXPECT_EQ(highlighted(kFieldX, s.caretPoint(5).x - 1), 0.0f);
    s.ui.tap({s.caretPoint(6).x, y});  // a triple press: everything
    EXPECT_EQ(s.field->selection(), (Selection{0, 9}));

    // In a scroll view the drag selects; the content stays where it was.
    Ref<ui::ScrollView> scroll = ui::ScrollView::scrollViewWithFrame(makeRect(0, 200, 320, 200));
    scroll->setContentSize({320, 1000});
    s.window->addSubview(scroll.get());
    Ref<TextField> inner = TextField::textFieldWithFrame(makeRect(kFieldX, 20, 280, 30));
    inner->setFont(gfx::SystemFont::systemFontOfSize(17));
    inner->setText("Ann Rally the 2nd");
    scroll->addSubview(inner.get());
    s.ui.advance(1);
    const float innerY = 200 + 20 + 15;
    s.ui.drag({kFieldX + 200, innerY}, {kFieldX + 1, innerY + 40});
    EXPECT_TRUE(inner->isEditing());
    EXPECT_EQ(inner->selection(), (Selection{inner->offsetAtPoint({200, 15}), 0}));
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 0}));
}
