// The window's SDL events as input events: a window under the offscreen
// video driver receives pushed SDL events, and pumpEvents hands each to the
// input handler as its variant; text reaches it only while text input is on
// (start/stopTextInput), counted from the event that turned it on.
//
// The window must be the first thing the process opens, so the test body
// runs in a child process of its own with the offscreen driver selected.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/testing/ChildTest.h"
#include "platform/gl/Display.h"

namespace {

constexpr const char* kChildMarker = "VT_GL_INPUT_EVENTS_CHILD";

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    push(e);
}

void pushKey(Uint32 type, SDL_Keycode key, Uint16 mods = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mods;
    push(e);
}

}  // namespace

TEST(DisplayInput, SdlEventsBecomeInputEvents) {
    if (!std::getenv(kChildMarker)) {
        EXPECT_EQ(
            core::testing::runTestInChild("DisplayInput.SdlEventsBecomeInputEvents",
                                          {std::string(kChildMarker) + "=1", "SDL_VIDEODRIVER=offscreen"}),
            0);
        return;
    }
    ASSERT_TRUE(gl::Display::openWindow("input test", 320, 480));
    // A desktop: no screen keyboard, so SDL keeps turning keys into text while
    // the display's text input is off.
    ASSERT_FALSE(gl::Display::needsScreenKeyboard());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_FALSE(gl::Display::isTextInputActive());

    std::vector<gl::InputEvent> events;
    gl::Display::setInputHandler([&](const gl::InputEvent& e) { events.push_back(e); });

    // Text typed before a field asks is dropped; text SDL read in the same
    // batch as the click that focuses a field (here a key whose handler turns
    // text input on) arrives.
    pushText("lost");
    pushKey(SDL_KEYDOWN, SDLK_TAB);
    pushText("kept");
    gl::Display::setKeyHandler(
        [](const gl::KeyEvent&) { gl::Display::startTextInput(gfx::makeRect(40, 115, 200, 20)); });
    gl::Display::pumpEvents();
    gl::Display::setKeyHandler(nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<gl::KeyEvent>(events[0]));
    const auto* kept = std::get_if<gl::TextEvent>(&events[1]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->text, "kept");
    EXPECT_TRUE(gl::Display::isTextInputActive());
    events.clear();

    pushText("Zo\xC3\xAB");
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, "\xE3\x81\x8B", sizeof e.edit.text);
    e.edit.start = 1;
    e.edit.length = 0;
    push(e);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_LCTRL);
    pushKey(SDL_KEYUP, SDLK_v);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = -2.5f;
    e.wheel.mouseX = 100;
    e.wheel.mouseY = 200;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
    e = {};
    e.type = SDL_QUIT;
    push(e);
    gl::Display::pumpEvents();

    ASSERT_EQ(events.size(), 6u);
    const auto* text = std::get_if<gl::TextEvent>(&events[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Zo\xC3\xAB");
    const auto* editing = std::get_if<gl::EditingEvent>(&events[1]);
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->text, "\xE3\x81\x8B");
    EXPECT_EQ(editing->start, 1);
    const auto* backspace = std::get_if<gl::KeyEvent>(&events[2]);
    ASSERT_NE(backspace, nullptr);
    EXPECT_EQ(backspace->key, gl::Key::Backspace);
    EXPECT_EQ(backspace->mods, gl::KeyMod::Ctrl);
    EXPECT_TRUE(backspace->pressed);
    EXPECT_EQ(backspace->character, 0u);
    const auto* v = std::get_if<gl::KeyEvent>(&events[3]);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->key, gl::Key::Character);
    EXPECT_EQ(v->character, U'v');
    EXPECT_FALSE(v->pressed);
    const auto* wheel = std::get_if<gl::WheelEvent>(&events[4]);
    ASSERT_NE(wheel, nullptr);
    EXPECT_FLOAT_EQ(wheel->dy, -2.5f);
    EXPECT_FLOAT_EQ(wheel->x, 100);
    EXPECT_FLOAT_EQ(wheel->y, 200);
    EXPECT_TRUE(std::holds_alternative<gl::QuitEvent>(events[5]));
    EXPECT_TRUE(gl::Display::quitRequested());

    gl::Display::stopTextInput();
    EXPECT_FALSE(gl::Display::isTextInputActive());
    pushText("late");
    gl::Display::pumpEvents();
    EXPECT_EQ(events.size(), 6u);
    gl::Display::setInputHandler(nullptr);
}
