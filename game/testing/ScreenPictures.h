#pragma once
// A bundle folder with the pictures the menu, high-score and instructions
// screens name, each one flat colour of its own at its proposed size (the
// full-screen ones inside a dark 8-point frame), for
// tests that run before the game's own art is in the bundle. Installed as
// the main bundle for the object's lifetime (the previous one comes back).
//
//   game::testing::ScreenPictures pictures;
//   core::Ref<CCScene> menu = game::Menu::scene();
//   EXPECT_EQ(stage.pixel(160, 240), pictures.colourOf("mainscreen2.png"));
//
// Throws std::runtime_error when the folder cannot be written. Main thread.
#include <cstdint>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/core/Ref.h"
#include "platform/core/testing/TempDir.h"

namespace game::testing {

class ScreenPictures {
public:
    ScreenPictures();
    ~ScreenPictures();
    ScreenPictures(const ScreenPictures&) = delete;
    ScreenPictures& operator=(const ScreenPictures&) = delete;

    const std::string& path() const { return dir_.path(); }
    // The picture's colour as 0xRRGGBBAA (as SceneStage::pixel answers it).
    static uint32_t colourOf(const std::string& file);

private:
    core::testing::TempDir dir_;
    core::Ref<core::Bundle> previous_;
};

}  // namespace game::testing
