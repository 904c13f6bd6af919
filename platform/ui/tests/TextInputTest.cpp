// Typed text: the display's text input following the first responder, and
// a text field taking keys, commits and IME compositions through the
// application, with its delegate's say in every change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl/Display.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using ui::TextField;

namespace {

// Records the delegate calls; refuses what it is told to.
class FieldDelegate : public core::Object, public ui::TextFieldDelegate {
public:
    static Ref<FieldDelegate> make() { return Ref<FieldDelegate>(new FieldDelegate); }
    bool shouldChangeCharactersInRange(TextField*, ui::TextRange range, const std::string& text) override {
        ranges.push_back(range);
        replacements.push_back(text);
        return text.find_first_of("0123456789") == std::string::npos;  // no digits
    }
    bool textFieldShouldBeginEditing(TextField*) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField*) override { calls.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField*) override { calls.push_back("didEnd"); }
    bool textFieldShouldReturn(TextField* field) override {
        calls.push_back("shouldReturn");
        field->resignFirstResponder();
        return true;
    }
    std::vector<ui::TextRange> ranges;
    std::vector<std::string> replacements;
    std::vector<std::string> calls;
    bool allowBegin = true;
};

class UiTextInput : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        field = TextField::textFieldWithFrame(makeRect(40, 115, 200, 20));
        window->addSubview(field);
    }
    void TearDown() override {
        ui::Application::sharedApplication().setKeyWindow(nullptr);
        gl::Display::stopTextInput();
    }
    static bool type(const std::string& text) { return app().handleInput(gl::TextEvent{text, 0}); }
    static bool compose(const std::string& text) {
        return app().handleInput(gl::EditingEvent{text, 0, 0, 0});
    }
    static bool key(gl::Key k, uint16_t mods = gl::KeyMod::None, char32_t character = 0) {
        gl::KeyEvent e;
        e.key = k;
        e.mods = mods;
        e.character = character;
        return app().handleInput(e);
    }
    static ui::Application& app() { return ui::Application::sharedApplication(); }

    Ref<ui::Window> window;
    Ref<TextField> field;
};

}  // namespace

TEST_F(UiTextInput, TheDisplaysTextInputFollowsTheFirstResponder) {
    Ref<TextField> second = TextField::textFieldWithFrame(makeRect(40, 200, 200, 20));
    window->addSubview(second);
    EXPECT_FALSE(gl::Display::isTextInputActive());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(gl::Display::isTextInputActive());
    const gfx::Rect caret = gl::Display::textInputRect();
    EXPECT_TRUE(field->frame().intersects(caret)) << gfx::toString(caret);

    ASSERT_TRUE(second->becomeFirstResponder());  // field to field: stays on, the rect moves
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(gl::Display::isTextInputActive());
    EXPECT_TRUE(second->frame().intersects(gl::Display::textInputRect()));

    // Another window becomes key: its first responder takes no text.
    Ref<ui::Window> other = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    other->makeKeyAndVisible();
    EXPECT_FALSE(gl::Display::isTextInputActive());
    app().resignKeyWindow(other);  // the previous key window returns, with its field
    EXPECT_EQ(app().keyWindow(), window.get());
    EXPECT_TRUE(gl::Display::isTextInputActive());

    EXPECT_TRUE(second->resignFirstResponder());
    EXPECT_FALSE(gl::Display::isTextInputActive());
    // A field leaving its window resigns.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(gl::Display::isTextInputActive());
}

TEST_F(UiTextInput, TypedTextAndBackspaceEditByCodePoint) {
    EXPECT_FALSE(type("ignored"));  // no first responder yet
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(type("Zo"));
    EXPECT_TRUE(type("\xC3\xAB"));  // ë
    EXPECT_EQ(field->text(), "Zo\xC3\xAB");
    EXPECT_TRUE(key(gl::Key::Backspace));
    EXPECT_EQ(field->text(), "Zo");

    struct Step {
        gl::Key key;
        const char* typed;  // then typed at the caret
        const char* text;
    };
    const Step steps[] = {
        {gl::Key::Home, "A", "AZo"},
        {gl::Key::End, "!", "AZo!"},
        {gl::Key::Left, "\xE2\x82\xAC", "AZo\xE2\x82\xAC!"},
        {gl::Key::Left, "-", "AZo-\xE2\x82\xAC!"},
        {gl::Key::Right, "+", "AZo-\xE2\x82\xAC+!"},
        {gl::Key::Delete, "", "AZo-\xE2\x82\xAC+"},
        {gl::Key::Home, "", "AZo-\xE2\x82\xAC+"},
        {gl::Key::Delete, "", "Zo-\xE2\x82\xAC+"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        key(s.key);
        if (*s.typed) type(s.typed);
        EXPECT_EQ(field->text(), s.text);
    }
    EXPECT_FALSE(key(gl::Key::Escape));  // not the field's: left to the application
}

TEST_F(UiTextInput, MarkedTextShowsUntilCommitted) {
    ASSERT_TRUE(field->becomeFirstResponder());
    type("ab");
    key(gl::Key::Left);
    EXPECT_TRUE(compose("\xE3\x81\x8B"));  // か, in composition at the caret
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->markedText(), "\xE3\x81\x8B");
    EXPECT_EQ(field->displayText(),
              "a\xE3\x81\x8B"
              "b");
    key(gl::Key::Backspace);  // the IME's own editing: the text is untouched
    EXPECT_EQ(field->text(), "ab");
    type("\xE4\xBB\xAE");  // 仮 commits and replaces the composition
    EXPECT_EQ(field->text(),
              "a\xE4\xBB\xAE"
              "b");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->displayText(), field->text());

    compose("x");
    compose("");  // the composition was abandoned
    EXPECT_EQ(field->displayText(), field->text());
}

TEST_F(UiTextInput, ALongCommitArrivesInPiecesInOrder) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // 40 bytes: SDL hands them on as 31 + 9, cut at a code point.
    const std::string whole = "Caf\xC3\xA9 au lait, tr\xC3\xA8s chaud, merci bien!!";
    ASSERT_EQ(whole.size(), 40u);
    type(whole.substr(0, 31));
    type(whole.substr(31));
    EXPECT_EQ(field->text(), whole);
    EXPECT_EQ(field->caretPosition(), whole.size());
}

TEST_F(UiTextInput, TheDelegateSeesUtf16RangesAndCanVeto) {
    Ref<FieldDelegate> delegate = FieldDelegate::make();
    field->setDelegate(delegate.get());
    ASSERT_TRUE(field->becomeFirstResponder());
    type("\xF0\x9F\x98\x80");  // 😀: two UTF-16 units
    type("a");
    type("42");  // vetoed
    key(gl::Key::Backspace);
    EXPECT_EQ(field->text(), "\xF0\x9F\x98\x80");
    const std::vector<ui::TextRange> ranges = {{0, 0}, {2, 0}, {3, 0}, {2, 1}};
    EXPECT_EQ(delegate->ranges, ranges);
    EXPECT_EQ(delegate->replacements, (std::vector<std::string>{"\xF0\x9F\x98\x80", "a", "42", ""}));
    key(gl::Key::Backspace);
    EXPECT_EQ(delegate->ranges.back(), (ui::TextRange{0, 2}));
    EXPECT_EQ(field->text(), "");

    // Return asks the delegate, which ends editing here.
    key(gl::Key::Return);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didBegin", "shouldReturn", "didEnd"}));
    EXPECT_FALSE(gl::Display::isTextInputActive());

    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    delegate = nullptr;  // held weakly: the field goes on without it
    EXPECT_TRUE(field->becomeFirstResponder());
    type("7");
    EXPECT_EQ(field->text(), "7");
}

TEST_F(UiTextInput, PasteDropsLineBreaksAndTheLengthIsCapped) {
    ASSERT_TRUE(field->becomeFirstResponder());
    gl::Display::setClipboardText("one\ntwo\r\n");
    EXPECT_TRUE(key(gl::Key::Character, gl::KeyMod::Ctrl, 'v'));
    EXPECT_EQ(field->text(), "onetwo");
    EXPECT_FALSE(key(gl::Key::Character, gl::KeyMod::None, 'v'));  // a plain v comes as text

    struct Case {
        const char* what;
        size_t before;  // bytes of 'a' already there
        std::string typed;
        size_t after;
    };
    const Case cases[] = {
        {"fits", TextField::kMaxBytes - 2, "\xC3\xAB", TextField::kMaxBytes},
        {"a two-byte letter does not fit in one byte", TextField::kMaxBytes - 1, "\xC3\xAB",
         TextField::kMaxBytes - 1},
        {"cut at a code point", TextField::kMaxBytes - 3, "\xC3\xAB\xC3\xAB", TextField::kMaxBytes - 1},
        {"full", TextField::kMaxBytes, "b", TextField::kMaxBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->setText(std::string(c.before, 'a'));
        type(c.typed);
        EXPECT_EQ(field->text().size(), c.after);
    }
    field->setText(std::string(TextField::kMaxBytes + 10, 'a'));
    EXPECT_EQ(field->text().size(), TextField::kMaxBytes);
    field->setText("bad \xFF byte");
    EXPECT_EQ(field->text(), "bad \xEF\xBF\xBD byte");
}

TEST_F(UiTextInput, SecureTextNeverShows) {
    field->setSecureTextEntry(true);
    field->setText("hunter\xC3\xA9");
    EXPECT_EQ(field->displayText(),
              "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->description().find("hunter"), std::string::npos);
    const std::string dumped = ui::testing::dump(window);
    EXPECT_EQ(dumped.find("hunter"), std::string::npos);
    EXPECT_NE(dumped.find("secure len=7"), std::string::npos) << dumped;
}
