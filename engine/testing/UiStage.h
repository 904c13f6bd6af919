#pragma once
// UiStage: the scene stage (SceneStage.h) with the UI on top: the headless
// UI driver (platform/ui/testing/Driver.h) and its compositor over the
// director's GL view, on one manual clock, in one start-up path.
//
//   enginetest::UiStage stage;                    // 320 × 480, timer director
//   stage.director()->runWithScene(scene);
//   stage.frame();                                // a director frame, composed
//   stage.ui().tap({160, 240});                   // through the window's entry
//   EXPECT_EQ(stage.ui().pixel(10, 10), ...);     // the composed screen
//
// Frames: each step draws one director frame (its present composes at
// once), then turns the run loop once (timers, animations, the UI's frame
// timer). The stage's window is shown and key.
//
// Ownership and threads as for SceneStage; the driver's clock is the stage's.
#include <memory>

#include "engine/testing/SceneStage.h"
#include "platform/ui/testing/Driver.h"

namespace enginetest {

struct UiStageOptions {
    SceneStageOptions stage;
    // The driver's screen and target; the screen takes the stage's size.
    ui::testing::DriverOptions ui;
};

class UiStage {
public:
    explicit UiStage(UiStageOptions options = {});
    ~UiStage();
    UiStage(const UiStage&) = delete;
    UiStage& operator=(const UiStage&) = delete;

    SceneStage& stage() { return *stage_; }
    ui::testing::Driver& ui() { return *driver_; }
    CCDirector* director() const { return stage_->director(); }
    EAGLView* view() const { return stage_->view(); }
    ui::Window* window() const { return stage_->window(); }

    // One director frame, composed, then one turn of the run loop.
    void frame() { driver_->frame(); }
    // Frames covering `seconds`.
    void advance(double seconds) { driver_->advance(seconds); }

private:
    class EngineDriver;
    std::unique_ptr<ui::testing::Driver> driver_;
    std::unique_ptr<SceneStage> stage_;
};

}  // namespace enginetest
