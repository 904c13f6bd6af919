#pragma once
// The title screen and main menu, run as the scene's root. The first menu of
// the process shows the splash picture, which preloads the game's sounds and
// (from its first tick on) the run's pictures, and waits for a tap; after
// the tap, and on every later show, it shows the menu picture with three
// buttons (play, high scores, instructions), the blinking
// stamp and the menu music.
//
// The delayed calls after the tap (the stamp after 1.5 s, the music after
// 4.0 s) run on the main run loop and keep the layer alive until they have
// run, also when the player left the menu in between.
//
// Main thread.
#include "engine/menus/CCMenu.h"
#include "engine/nodes/CCScene.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/Ref.h"

namespace game {

inline constexpr const char* kMenuMusic = "car racing background music.mp3";
inline constexpr const char* kGameMusic = "bgmusic.mp3";
inline constexpr const char* kSplashEffect = "Flyby2.mp3";
inline constexpr const char* kButtonEffect = "pickup.caf";
inline constexpr double kStampDelay = 1.5;
inline constexpr double kMenuMusicDelay = 4.0;
inline constexpr float kStampBlinkSeconds = 0.7f;
inline constexpr int kStampBlinks = 3;

class Menu : public CCLayer {
public:
    static core::Ref<Menu> node();
    // A scene whose root is a new menu.
    static core::Ref<CCScene> scene();
    bool init() override;

    // Whether this process has shown the splash (the next menu shows none).
    static bool splashShown();
    // Tests that start the game over in one process put it back.
    static void setSplashShown(bool shown);

    // The splash's action: the menu replaces the splash.
    void showMenu();
    // Starts the menu music unless some music plays.
    void startMusicNow(core::Object* sender);
    // Adds the stamp, blinking.
    void addStamp(core::Object* sender);
    // Once, on the splash's first tick (after its first frame, so the
    // loading never delays that frame): the run's pictures start loading
    // in the background.
    void preloadTheRun(float);
    void startGame();
    void displayHighScore();
    void displayInstructions();

protected:
    Menu() = default;

private:
    void buildMenuPicture();

    core::Ref<CCMenu> menu_;  // the splash's one-item menu, first show only
};

}  // namespace game
