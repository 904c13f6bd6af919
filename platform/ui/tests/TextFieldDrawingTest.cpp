// What a text field draws into its backing store: the placeholder in grey,
// the text in its colour and alignment, bullets for secure text (the same
// pixels whatever the text), the caret while editing and the line under
// marked text, and a long text scrolled to keep the caret in view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;

namespace {

constexpr int kWidth = 200, kHeight = 30;

// An RGBA context flipped to top-down coordinates, current while it lives:
// what the compositor gives drawRect.
struct Canvas {
    Canvas()
        : ctx(gfx::BitmapContext::create(nullptr, kWidth, kHeight, 8, kWidth * 4, gfx::ColorSpace::RGB,
                                         gfx::AlphaInfo::PremultipliedLast)) {
        ctx->translateCTM(0, float(kHeight));
        ctx->scaleCTM(1, -1);
        gfx::pushContext(ctx.get());
    }
    ~Canvas() { gfx::popContext(); }
    const uint8_t* at(int x, int y) const { return ctx->data() + (y * kWidth + x) * 4; }
    std::vector<uint8_t> pixels() const { return {ctx->data(), ctx->data() + kWidth * kHeight * 4}; }
    // The inked columns' range, or {-1, -1}.
    std::pair<int, int> inkedColumns() const {
        int first = -1, last = -1;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                if (at(x, y)[3] > 0) {
                    if (first < 0) first = x;
                    last = x;
                }
        return {first, last};
    }
    // Whether every inked pixel is (r, g, b) up to its coverage, and some is.
    bool inkedOnlyIn(uint8_t r, uint8_t g, uint8_t b) const {
        bool any = false;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint8_t* p = ctx->data() + i * 4;
            if (p[3] == 0) continue;
            any = true;
            if (std::abs(p[0] - r * p[3] / 255) > 2 || std::abs(p[1] - g * p[3] / 255) > 2 ||
                std::abs(p[2] - b * p[3] / 255) > 2)
                return false;
        }
        return any;
    }
    Ref<gfx::BitmapContext> ctx;
};

Ref<ui::TextField> fieldWith(const std::string& text) {
    Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(makeRect(0, 0, kWidth, kHeight));
    field->setFont(gfx::SystemFont::systemFontOfSize(17));
    field->setText(text);
    return field;
}

}  // namespace

TEST(UiTextFieldDrawing, PlaceholderTextColourAndAlignment) {
    {
        Ref<ui::TextField> field = fieldWith("");
        field->setPlaceholder("Name");
        Canvas canvas;
        field->drawRect(field->bounds());
        EXPECT_TRUE(canvas.inkedOnlyIn(179, 179, 179));  // 70 % grey
        EXPECT_FALSE(field->needsDisplay());
    }
    {
        Ref<ui::TextField> field = fieldWith("Zo");
        field->setPlaceholder("Name");
        field->setTextColor(ui::Color::blueColor());
        Canvas canvas;
        field->drawRect(field->bounds());
        EXPECT_TRUE(canvas.inkedOnlyIn(0, 0, 255));  // the text, not the placeholder; no caret
    }
    struct Case {
        gfx::TextAlignment alignment;
        int minFirst, maxFirst;  // where the ink starts
    };
    const float width = gfx::sizeWithFont("Zo", gfx::SystemFont::systemFontOfSize(17)).width;
    const Case cases[] = {
        {gfx::TextAlignment::Left, 0, 3},
        {gfx::TextAlignment::Center, int((kWidth - width) / 2) - 1, int((kWidth - width) / 2) + 3},
        {gfx::TextAlignment::Right, kWidth - int(width) - 1, kWidth - int(width) + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        Ref<ui::TextField> field = fieldWith("Zo");
        field->setTextAlignment(c.alignment);
        Canvas canvas;
        field->drawRect(field->bounds());
        const auto [first, last] = canvas.inkedColumns();
        EXPECT_GE(first, c.minFirst);
        EXPECT_LE(first, c.maxFirst);
        EXPECT_LT(last, kWidth);
    }
}

TEST(UiTextFieldDrawing, SecureTextDrawsTheSameWhateverItIs) {
    std::vector<uint8_t> drawn[2];
    const char* texts[2] = {"abc", "xyz"};
    for (int i = 0; i < 2; ++i) {
        Ref<ui::TextField> field = fieldWith(texts[i]);
        field->setSecureTextEntry(true);
        Canvas canvas;
        field->drawRect(field->bounds());
        drawn[i] = canvas.pixels();
        EXPECT_TRUE(canvas.inkedOnlyIn(0, 0, 0));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST(UiTextFieldDrawing, TheCaretWhileEditingAndTheLineUnderMarkedText) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    Ref<ui::TextField> field = fieldWith("ab");
    window->addSubview(field);

    Canvas idle;
    field->drawRect(field->bounds());
    const auto idleColumns = idle.inkedColumns();
    ASSERT_TRUE(field->becomeFirstResponder());
    Canvas editing;
    field->drawRect(field->bounds());
    const gfx::Rect caret = field->caretRect();
    EXPECT_GT(editing.inkedColumns().second, idleColumns.second);  // the caret after the text
    EXPECT_GT(editing.at(int(caret.midX()), int(caret.midY()))[3], 200);

    field->setMarkedText("cd", 2, 0);
    Canvas marked;
    field->drawRect(field->bounds());
    // The underline spans the composition, below the text, and not the committed text.
    const gfx::Rect withMarked = field->caretRect();
    const int underline = int(withMarked.maxY()) - 1;
    const float markedWidth = gfx::sizeWithFont("cd", field->font()).width;
    EXPECT_GT(marked.at(int(withMarked.minX() - markedWidth / 2), underline)[3], 200);
    EXPECT_EQ(marked.at(1, underline)[3], 0);
    ui::Application::sharedApplication().setKeyWindow(nullptr);
}

// An empty field being edited: its caret stands before the placeholder,
// not over its first letter (left), nor over its last (right). The
// placeholder's grey ink is as much as when the field is idle, and none of
// it lies in the caret's columns.
TEST(UiTextFieldDrawing, TheCaretOfAnEmptyFieldLeavesThePlaceholderWhole) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    // Grey ink: a pixel whose colour has no blue cast (the caret is blue).
    const auto greyColumns = [](const Canvas& canvas) {
        std::vector<int> pixelsInColumn(kWidth, 0);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                const uint8_t* p = canvas.at(x, y);
                if (p[3] > 0 && std::abs(p[2] - p[0]) <= 8) ++pixelsInColumn[size_t(x)];
            }
        return pixelsInColumn;
    };
    for (const gfx::TextAlignment alignment : {gfx::TextAlignment::Left, gfx::TextAlignment::Right}) {
        SCOPED_TRACE(static_cast<int>(alignment));
        Ref<ui::TextField> field = fieldWith("");
        field->setPlaceholder("Message");
        field->setTextAlignment(alignment);
        window->addSubview(field);
        Canvas idle;
        field->drawRect(field->bounds());
        const std::vector<int> idleGrey = greyColumns(idle);
        ASSERT_TRUE(field->becomeFirstResponder());
        Canvas editing;
        field->drawRect(field->bounds());
        const std::vector<int> editingGrey = greyColumns(editing);
        const gfx::Rect caret = field->caretRect();
        for (int x = int(caret.minX()); x < int(std::ceil(caret.maxX())); ++x)
            EXPECT_EQ(editingGrey[size_t(x)], 0) << "placeholder ink under the caret at " << x;
        EXPECT_EQ(std::accumulate(editingGrey.begin(), editingGrey.end(), 0),
                  std::accumulate(idleGrey.begin(), idleGrey.end(), 0));
        field->resignFirstResponder();
        field->removeFromSuperview();
    }
    ui::Application::sharedApplication().setKeyWindow(nullptr);
}

// Right-to-left and mixed text: the caret moves by the logical text (Left
// and Right step a character back and forth in the stored order) and stands
// as far from the text's start as the text before it is wide, so it never
// leaves the drawn text's columns, and deleting through the text is safe.
TEST(UiTextFieldDrawing, TheCaretStaysWithinRightToLeftText) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    for (const char* text : {"سارة حداد", "שרה כהן", "Ann سارة שרה", "สมชาย"}) {
        SCOPED_TRACE(text);
        Ref<ui::TextField> field = fieldWith(text);
        window->addSubview(field);
        int inkFrom = 0;
        {
            Canvas idle;
            field->drawRect(field->bounds());
            inkFrom = idle.inkedColumns().first;
        }
        ASSERT_GE(inkFrom, 0);
        ASSERT_TRUE(field->becomeFirstResponder());
        field->moveCaret(gl::Key::Home, gl::KeyMod::None);
        float previous = -1;
        for (;;) {
            const gfx::Rect caret = field->caretRect();
            EXPECT_GE(caret.minX(), float(inkFrom) - 3);
            EXPECT_LE(caret.minX(), float(inkFrom) + gfx::sizeWithFont(text, field->font()).width);
            EXPECT_GE(caret.minX(), previous) << "further along the text, further from its start";
            previous = caret.minX();
            const size_t at = field->caretPosition();
            field->moveCaret(gl::Key::Right, gl::KeyMod::None);
            if (field->caretPosition() == at) break;
        }
        EXPECT_EQ(field->caretPosition(), std::string(text).size());
        while (!field->text().empty()) {
            field->deleteBackward();
            Canvas canvas;
            field->drawRect(field->bounds());
        }
        field->removeFromSuperview();
    }
    ui::Application::sharedApplication().setKeyWindow(nullptr);
}

// A text longer than the field scrolls sideways while editing: the caret
// shows at every step of the caret keys through it, Home and End, a
// selection and a press, left-to-right and right-to-left; a press lands
// where the caret is drawn; the view moves only when the caret would leave
// it; the end of the text shows with the caret after it; and once editing
// ends the field draws what an idle one does (the text from its start).
TEST(UiTextFieldDrawing, ALongTextScrollsToKeepTheCaretInView) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    for (const char* text : {"Meet me at the coast road after the third tunnel, by the lighthouse",
                             "نلتقي عند طريق الساحل بعد النفق الثالث قرب المنارة القديمة"}) {
        SCOPED_TRACE(text);
        Ref<ui::TextField> field = fieldWith(text);
        ASSERT_GT(gfx::sizeWithFont(text, field->font()).width, 2.0f * kWidth);
        window->addSubview(field);
        std::vector<uint8_t> idle;
        {
            Canvas canvas;
            field->drawRect(field->bounds());
            idle = canvas.pixels();
        }
        ASSERT_TRUE(field->becomeFirstResponder());
        const auto expectCaretShown = [&](const char* after) {
            const gfx::Rect caret = field->caretRect();
            EXPECT_GE(caret.minX(), 0) << after;
            EXPECT_LE(caret.maxX(), float(kWidth)) << after;
            EXPECT_EQ(field->offsetAtPoint({caret.midX(), caret.midY()}), field->caretPosition()) << after;
        };
        {
            Canvas canvas;
            field->drawRect(field->bounds());
            const gfx::Rect caret = field->caretRect();
            EXPECT_GE(caret.minX(), float(kWidth) - 2 * ui::editing::kCaretWidth) << "the caret at the end";
            // The last letters show just before it.
            EXPECT_GE(canvas.inkedColumns().first, 0);
            bool inkBeforeCaret = false;
            for (int x = int(caret.minX()) - 12; x < int(caret.minX()); ++x)
                for (int y = 0; y < kHeight; ++y) inkBeforeCaret = inkBeforeCaret || canvas.at(x, y)[3] > 0;
            EXPECT_TRUE(inkBeforeCaret) << "the text's end drawn before the caret";
        }
        field->moveCaret(gl::Key::Home, gl::KeyMod::None);
        EXPECT_EQ(field->caretPosition(), 0u);
        expectCaretShown("Home");
        EXPECT_LE(field->caretRect().minX(), 1.0f);
        size_t steps = 0;
        for (float previous = -1;; ++steps) {
            const size_t at = field->caretPosition();
            field->moveCaret(gl::Key::Right, gl::KeyMod::None);
            if (field->caretPosition() == at) break;
            expectCaretShown("Right");
            EXPECT_GE(field->caretRect().minX(), previous) << "the view moves only at the edge";
            previous = field->caretRect().minX();
        }
        EXPECT_GT(steps, 20u);
        // Back from the end: the caret walks left while the view stays.
        const float atEnd = field->caretRect().minX();
        field->moveCaret(gl::Key::Left, gl::KeyMod::None);
        EXPECT_LT(field->caretRect().minX(), atEnd);
        field->moveCaret(gl::Key::Home, gl::KeyMod::Shift);
        expectCaretShown("Shift+Home");
        field->moveCaret(gl::Key::End, gl::KeyMod::None);
        expectCaretShown("End");
        field->moveCaret(gl::Key::Left, gl::KeyMod::Ctrl);
        expectCaretShown("Ctrl+Left");
        const size_t pressed = field->offsetAtPoint({20, 15});
        field->setCaretPosition(pressed);
        EXPECT_EQ(field->offsetAtPoint({field->caretRect().midX(), 15}), pressed) << "a press stays put";
        field->resignFirstResponder();
        Canvas canvas;
        field->drawRect(field->bounds());
        EXPECT_TRUE(canvas.pixels() == idle) << "not editing, the text shows from its start";
        field->removeFromSuperview();
    }
    ui::Application::sharedApplication().setKeyWindow(nullptr);
}

// A change and the redraw after it lay the field's text out once: the
// measuring for the alignment, the drawing, the selection and the caret
// share one shaping of the string (five before). A redraw with nothing
// changed, or only the caret or selection, shapes nothing; a change of the
// text or the font lays it out anew, drawing what a new field with the
// same text and font draws.
TEST(UiTextFieldDrawing, ARedrawShapesItsTextOnceAndAgainOnlyWhenTheTextOrFontChanges) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    const std::string name = "\u0633\u0627\u0631\u0629 \u062D\u062F\u0627\u062F";  // سارة حداد
    Ref<ui::TextField> field = fieldWith(name);
    field->setTextAlignment(gfx::TextAlignment::Center);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The picture of a new field holding `text` in `font`, editing with the caret at its end.
    const auto freshPicture = [&](const std::string& text, float size) {
        Ref<ui::TextField> fresh = fieldWith(text);
        fresh->setFont(gfx::SystemFont::systemFontOfSize(size));
        fresh->setTextAlignment(gfx::TextAlignment::Center);
        window->addSubview(fresh);
        EXPECT_TRUE(fresh->becomeFirstResponder());
        Canvas canvas;
        fresh->drawRect(fresh->bounds());
        fresh->removeFromSuperview();
        EXPECT_TRUE(field->becomeFirstResponder());
        return canvas.pixels();
    };
    struct Step {
        const char* what;
        void (*change)(ui::TextField&);
        size_t shaped;
        float fontSize;  // 0: no picture to compare
    };
    const Step steps[] = {
        {"the text set", [](ui::TextField& f) { f.setText(f.text() + " "); }, 1, 17},
        {"a redraw with nothing changed", [](ui::TextField&) {}, 0, 0},
        {"a letter typed", [](ui::TextField& f) { f.insertText("\u0629"); }, 1, 17},
        {"a word selected", [](ui::TextField& f) { f.setSelection(0, 8); }, 0, 0},
        {"the caret moved", [](ui::TextField& f) { f.setCaretPosition(f.text().size()); }, 0, 0},
        {"a larger font", [](ui::TextField& f) { f.setFont(gfx::SystemFont::systemFontOfSize(20)); }, 1, 20},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t before = gfx::shapingWorkOnThisThread().texts;
        step.change(*field);  // the caret's place may be asked for at once (TextInput::update)
        std::vector<uint8_t> drawn;
        {
            Canvas canvas;
            field->drawRect(field->bounds());
            drawn = canvas.pixels();
        }
        EXPECT_EQ(gfx::shapingWorkOnThisThread().texts - before, step.shaped);
        if (step.fontSize > 0) {
            EXPECT_EQ(drawn, freshPicture(field->text(), step.fontSize));
        }
    }
    ui::Application::sharedApplication().setKeyWindow(nullptr);
}
