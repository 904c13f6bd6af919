// One tap's road from the window to a menu item's call-back: an SDL window
// (the offscreen video driver, so no display server is needed) receives
// synthetic mouse and finger events; the display pumps them to the GL view
// that the director attached on the stage (SceneStage), which hands them to
// the touch dispatcher, the menu and its item.
//
// The window must be the first thing the process opens, so the test body
// runs in a child process of its own with the offscreen driver selected.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenu.h"
#include "engine/nodes/CCScene.h"
#include "engine/testing/SceneStage.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/gl/Display.h"

using core::Ref;

namespace {

constexpr const char* kChildMarker = "VT_MENU_END_TO_END_CHILD";

using core::testing::runTestInChild;

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushFinger(Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 7;
    event.tfinger.x = x;  // normalised to the window
    event.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The game's side: a target whose method the item calls.
class Game : public core::Object {
public:
    static Ref<Game> make() { return Ref<Game>(new Game); }
    void play(core::Object* sender) {
        ++plays;
        lastSender = sender;
    }
    int plays = 0;
    core::Object* lastSender = nullptr;
};

}  // namespace

TEST(MenuEndToEnd, SyntheticWindowEventsActivateAMenuItem) {
    if (!std::getenv(kChildMarker)) {
        EXPECT_EQ(runTestInChild("MenuEndToEnd.SyntheticWindowEventsActivateAMenuItem",
                                 {std::string(kChildMarker) + "=1", "SDL_VIDEODRIVER=offscreen"}),
                  0);
        return;
    }

    // The window first, then the stage starts in it: main loop, director,
    // GL view, the window's pointer events routed to the view.
    ASSERT_TRUE(gl::Display::openWindow("menu test", 320, 480));
    enginetest::SceneStage stage;
    CCDirector* director = stage.director();

    // A menu of one 80 × 40 item in the middle of the window.
    Ref<Game> game = Game::make();
    Ref<CCMenuItem> item = CCMenuItem::itemWithTarget(game.get(), CORE_SELECTOR(Game, play));
    item->setContentSize({80, 40});
    Ref<CCMenu> menu = CCMenu::menuWithItems({item.get()});
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(menu);
    director->runWithScene(scene);
    stage.frames(1);  // the scene starts running: the menu registers
    ASSERT_TRUE(menu->isRunning());

    // A mouse click in the middle, one beside the item, and a finger tap.
    pushMouse(SDL_MOUSEBUTTONDOWN, 160, 240);
    pushMouse(SDL_MOUSEBUTTONUP, 161, 242);
    gl::Display::pumpEvents();
    EXPECT_EQ(game->plays, 1);
    EXPECT_EQ(game->lastSender, item.get());

    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    pushMouse(SDL_MOUSEBUTTONUP, 10, 10);
    gl::Display::pumpEvents();
    EXPECT_EQ(game->plays, 1);

    pushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
    pushFinger(SDL_FINGERUP, 0.5f, 0.5f);
    gl::Display::pumpEvents();
    EXPECT_EQ(game->plays, 2);
    EXPECT_EQ(director->openGLView()->liveTouchCount(), 0u);
}
