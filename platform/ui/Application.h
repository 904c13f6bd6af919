#pragma once
// The application's settings that the engine and the game touch: the status
// bar's visibility and orientation. There is no status bar on Linux; the
// settings are recorded and the frame reported in screen coordinates as the
// device would: 20 points high across the screen in portrait, 20 wide along
// it in landscape, and an empty frame when hidden (where along the screen it
// sits is not modelled). Threads: main thread only.
#include "platform/gfx/Geometry.h"

namespace ui {

// The device orientations, numbered as the engine numbers them.
enum class Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

class Application {
  public:
    static Application& sharedApplication();

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    Orientation statusBarOrientation() const { return statusBarOrientation_; }
    // `animated` is accepted and has no effect.
    void setStatusBarOrientation(Orientation orientation, bool animated = false);
    gfx::Rect statusBarFrame() const;

    static constexpr float kStatusBarThickness = 20.0f;

  private:
    Application() = default;
    bool statusBarHidden_ = false;
    Orientation statusBarOrientation_ = Orientation::Portrait;
};

}  // namespace ui
