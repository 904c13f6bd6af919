// Typed text: the display's text input following the first responder, and
// a text field taking keys, commits and IME compositions through the
// application, with its delegate's say in every change; in a window, the key
// that enters the first field typed once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/testing/ChildTest.h"
#include "platform/gl/Display.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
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
    EXPECT_TRUE(type("Zo"));  // no first responder yet: the window's field takes it
    ASSERT_TRUE(field->isFirstResponder());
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

// A pasted text (or a commit) brings no control character into a box: the
// one-line field keeps none, the multi-line view keeps its tabs and breaks.
TEST_F(UiTextInput, PastedControlCharactersAreDroppedAsTheBoxAllows) {
    Ref<ui::TextView> view = ui::TextView::textViewWithFrame(makeRect(20, 200, 280, 100));
    window->addSubview(view);
    struct Case {
        const char* what;
        std::string pasted;
        std::string inField;
        std::string inView;
    };
    const Case cases[] = {
        {"a NUL", std::string("ab\0cd", 5), "abcd", "abcd"},
        {"bell, escape, backspace and delete", "a\a\x1b[2Jb\bc\x7f", "a[2Jbc", "a[2Jbc"},
        {"a tab", "a\tb", "ab", "a\tb"},
        {"line breaks", "a\r\nb\rc\nd", "abcd", "a\nb\nc\nd"},
        {"vertical tab and form feed", "a\vb\fc", "abc", "abc"},
        {"printable text untouched", "Zo\u00eb \u0645", "Zo\u00eb \u0645", "Zo\u00eb \u0645"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gl::Display::setClipboardText(c.pasted);
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_TRUE(key(gl::Key::Character, gl::KeyMod::Ctrl, 'v'));
        EXPECT_EQ(field->text(), c.inField);
        view->setText("");
        ASSERT_TRUE(view->becomeFirstResponder());
        EXPECT_TRUE(key(gl::Key::Character, gl::KeyMod::Ctrl, 'v'));
        EXPECT_EQ(view->text(), c.inView);
        type(c.pasted);  // typed or committed text is cleaned alike
        EXPECT_EQ(view->text(), c.inView + c.inView);
    }
}

// Typing while no field is edited is not lost: the window's first field in
// reading order takes it. A letter or digit key brings its character when
// the display's text input was off (no text event follows it); committed
// text goes in whole. A key with Ctrl or Alt, or a window without fields,
// takes nothing.
TEST_F(UiTextInput, TypingWithNoFieldEditedEntersTheFirstField) {
    Ref<TextField> above = TextField::textFieldWithFrame(makeRect(40, 60, 200, 20));
    window->addSubview(above);
    struct Case {
        const char* what;
        bool textInputOn;
        std::vector<gl::KeyEvent> keys;
        std::string committed;  // a text event after the keys
        bool taken;
        std::string typed;  // into the first field
    };
    const auto keyOf = [](char32_t c, uint16_t mods = gl::KeyMod::None) {
        gl::KeyEvent e;
        e.key = gl::Key::Character;
        e.character = c;
        e.mods = mods;
        return e;
    };
    const Case cases[] = {
        {"a letter", false, {keyOf('h')}, "i", true, "hi"},
        {"a capital", false, {keyOf('h', gl::KeyMod::Shift)}, "", true, "H"},
        {"a digit", false, {keyOf('7')}, "", true, "7"},
        {"a shifted digit only focuses", false, {keyOf('7', gl::KeyMod::Shift)}, "", true, ""},
        {"with Ctrl", false, {keyOf('h', gl::KeyMod::Ctrl)}, "", false, ""},
        {"text input on: the text event brings it", true, {keyOf('z')}, "Zo\u00eb", true, "Zo\u00eb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        above->setText("");
        field->setText("");
        if (ui::Responder* first = window->firstResponder().get()) first->resignFirstResponder();
        if (c.textInputOn) gl::Display::startTextInput({});
        bool taken = false;
        for (const gl::KeyEvent& k : c.keys) taken = app().handleInput(k) || taken;
        if (!c.committed.empty()) taken = type(c.committed) || taken;
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(above->isFirstResponder(), c.taken);
        EXPECT_EQ(above->text(), c.typed);
        EXPECT_EQ(field->text(), "");
    }
    above->resignFirstResponder();
    above->removeFromSuperview();
    field->removeFromSuperview();
    EXPECT_FALSE(key(gl::Key::Character, gl::KeyMod::None, 'h')) << "a window without fields";
    EXPECT_FALSE(type("h"));
}

// In a window SDL makes text of every key press, so the key that enters
// the first field brings its own text event after it: typed once ("hi",
// not "hhi"), a shifted digit too. The window must be the first thing the
// process opens: the body runs in a child process under the offscreen
// video driver.
TEST(UiTextInputInAWindow, TheKeyThatEntersTheFirstFieldIsTypedOnce) {
    constexpr const char* kChild = "VT_UI_TYPING_IN_A_WINDOW_CHILD";
    if (!std::getenv(kChild)) {
        EXPECT_EQ(
            core::testing::runTestInChild("UiTextInputInAWindow.TheKeyThatEntersTheFirstFieldIsTypedOnce",
                                          {std::string(kChild) + "=1", "SDL_VIDEODRIVER=offscreen"}),
            0);
        return;
    }
    ASSERT_TRUE(gl::Display::openWindow("typing test", 320, 480));
    ASSERT_TRUE(gl::Display::keysComeAsText());
    gl::Display::setInputHandler(
        [](const gl::InputEvent& e) { ui::Application::sharedApplication().handleInput(e); });
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    Ref<TextField> field = TextField::textFieldWithFrame(makeRect(40, 115, 200, 20));
    window->addSubview(field);
    const auto press = [](SDL_Keycode key, Uint16 mods, const char* text) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mods;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        e = {};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    const struct {
        SDL_Keycode key;
        Uint16 mods;
        const char* text;
        const char* typed;
    } cases[] = {{SDLK_h, KMOD_NONE, "h", "h"}, {SDLK_1, KMOD_LSHIFT, "!", "!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field->setText("");
        field->resignFirstResponder();
        ASSERT_FALSE(gl::Display::isTextInputActive());
        press(c.key, c.mods, c.text);
        press(SDLK_i, KMOD_NONE, "i");
        gl::Display::pumpEvents();
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_EQ(field->text(), std::string(c.typed) + "i");
    }
    field->resignFirstResponder();
    ui::Application::sharedApplication().setKeyWindow(nullptr);
    gl::Display::setInputHandler(nullptr);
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

// The desktop's editing keys: Ctrl+A, Shift with the caret keys, Ctrl for
// words, typing over the selection. Each step is a key, then text typed.
TEST_F(UiTextInput, SelectionAndWordKeysEditAsADesktopFieldDoes) {
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Step {
        gl::Key key;
        uint16_t mods;
        const char* typed;  // then typed, "" for none
        const char* text;
        ui::editing::Selection selection;  // {anchor, caret} after the step
    };
    constexpr uint16_t kShift = gl::KeyMod::Shift, kCtrl = gl::KeyMod::Ctrl, kNone = gl::KeyMod::None;
    const Step steps[] = {
        // The suggested name replaced whole, not appended to.
        {gl::Key::Character, kCtrl, "Rita Road", "Rita Road", {9, 9}},
        {gl::Key::Left, kCtrl, "", "Rita Road", {5, 5}},
        {gl::Key::Left, kCtrl | kShift, "", "Rita Road", {5, 0}},
        {gl::Key::Right, kNone, "", "Rita Road", {5, 5}},  // a selection collapses to its end
        {gl::Key::Right, kShift, "", "Rita Road", {5, 6}},
        {gl::Key::End, kShift, "", "Rita Road", {5, 9}},
        {gl::Key::Home, kShift, "", "Rita Road", {5, 0}},
        {gl::Key::Left, kNone, "", "Rita Road", {0, 0}},  // ... and to its start
        {gl::Key::Right, kCtrl, "", "Rita Road", {4, 4}},
        {gl::Key::Right, kCtrl, "", "Rita Road", {9, 9}},
        {gl::Key::Left, kShift, "", "Rita Road", {9, 8}},
        {gl::Key::Left, kShift, "st", "Rita Rost", {9, 9}},  // typing replaces the selection
        {gl::Key::Backspace, kCtrl, "", "Rita ", {5, 5}},
        {gl::Key::Backspace, kCtrl, "", "", {0, 0}},
        {gl::Key::Backspace, kCtrl, "Ann, the 2nd", "Ann, the 2nd", {12, 12}},
        {gl::Key::Home, kNone, "", "Ann, the 2nd", {0, 0}},
        {gl::Key::Delete, kCtrl, "", ", the 2nd", {0, 0}},
        {gl::Key::Delete, kCtrl, "", " 2nd", {0, 0}},
        {gl::Key::Right, kShift, "", " 2nd", {0, 1}},
        {gl::Key::Delete, kNone, "", "2nd", {0, 0}},  // Delete takes the selection
        {gl::Key::End, kNone, "", "2nd", {3, 3}},
        {gl::Key::Left, kShift, "", "2nd", {3, 2}},
        {gl::Key::Backspace, kNone, "", "2n", {2, 2}},  // so does Backspace
    };
    field->setText("Player 2");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_TRUE(key(s.key, s.mods, s.key == gl::Key::Character ? U'a' : 0));
        if (*s.typed) type(s.typed);
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->selection(), s.selection);
    }
    // A word beyond ASCII moves and deletes whole; the caret never splits a character.
    field->setText("caf\xC3\xA9 \xD7\xA9\xD7\xA8\xD7\x94");  // café שרה
    key(gl::Key::Left, kCtrl);
    EXPECT_EQ(field->caretPosition(), 6u);
    key(gl::Key::Backspace, kCtrl);
    EXPECT_EQ(field->text(), "\xD7\xA9\xD7\xA8\xD7\x94");
}

TEST_F(UiTextInput, CopyCutAndPasteGoThroughTheClipboard) {
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("Ann Rally");
    gl::Display::setClipboardText("before");
    EXPECT_TRUE(key(gl::Key::Character, gl::KeyMod::Ctrl, 'c'));
    EXPECT_EQ(gl::Display::clipboardText(), "before") << "nothing selected, nothing copied";

    field->setSelection(0, 3);
    key(gl::Key::Character, gl::KeyMod::Ctrl, 'c');
    EXPECT_EQ(gl::Display::clipboardText(), "Ann");
    EXPECT_EQ(field->text(), "Ann Rally");
    field->setSelection(9, 3);  // anchored at the end, extended back
    key(gl::Key::Character, gl::KeyMod::Ctrl, 'x');
    EXPECT_EQ(gl::Display::clipboardText(), " Rally");
    EXPECT_EQ(field->text(), "Ann");
    key(gl::Key::Character, gl::KeyMod::Ctrl, 'a');
    gl::Display::setClipboardText("Rita Road");
    key(gl::Key::Character, gl::KeyMod::Ctrl, 'v');
    EXPECT_EQ(field->text(), "Rita Road") << "a paste replaces the selection";

    // A password is never copied or cut out.
    field->setSecureTextEntry(true);
    field->setText("hunter2");
    key(gl::Key::Character, gl::KeyMod::Ctrl, 'a');
    for (char32_t letter : {U'c', U'x'}) {
        key(gl::Key::Character, gl::KeyMod::Ctrl, letter);
        EXPECT_EQ(gl::Display::clipboardText(), "Rita Road");
        EXPECT_EQ(field->text(), "hunter2");
    }
    key(gl::Key::Backspace, gl::KeyMod::Ctrl);  // the whole selection
    EXPECT_EQ(field->text(), "");
}

TEST_F(UiTextInput, AFieldWithAMaximumLengthRefusesMoreInput) {
    Ref<FieldDelegate> delegate = FieldDelegate::make();
    field->setDelegate(delegate.get());
    field->setMaxLength(10);
    ASSERT_TRUE(field->becomeFirstResponder());
    type("Rita Roadster");
    EXPECT_EQ(field->text(), "Rita Roads") << "a longer commit is cut to fit";
    const size_t asked = delegate->replacements.size();
    type("x");
    EXPECT_EQ(field->text(), "Rita Roads");
    EXPECT_EQ(delegate->replacements.size(), asked) << "a full field refuses what is typed";
    key(gl::Key::Left, gl::KeyMod::Shift);
    type("ter");
    EXPECT_EQ(field->text(), "Rita Roadt") << "what replaces a selection has its room";

    // UTF-16 units: a character beyond U+FFFF takes two, and is never split.
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {"123456789", "\xF0\x9F\x98\x80", "123456789"},
        {"12345678", "\xF0\x9F\x98\x80!", "12345678\xF0\x9F\x98\x80"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "abc",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "ab"},  // units, not bytes: eight two-byte letters leave room for two
    };
    field->setDelegate(static_cast<FieldDelegate*>(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        field->setText(c.before);
        type(c.typed);
        EXPECT_EQ(field->text(), c.after);
    }
    field->setText("Ann Rally the 2nd");
    EXPECT_EQ(field->text(), "Ann Rally ");
    field->setMaxLength(3);
    EXPECT_EQ(field->text(), "Ann");
}
