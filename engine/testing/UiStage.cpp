#include "engine/testing/UiStage.h"

#include "platform/core/RunLoop.h"

namespace enginetest {

// Each step is a director frame (which composes through the present hook),
// then a turn of the run loop.
class UiStage::EngineDriver : public ui::testing::Driver {
public:
    EngineDriver(ui::testing::DriverOptions options, UiStage* owner) : Driver(options), owner_(owner) {}

protected:
    void step() override {
        owner_->stage_->frames(1);
        core::RunLoop::main()->runOnce(false);
    }

private:
    UiStage* owner_;
};

UiStage::UiStage(UiStageOptions options) {
    options.ui.screen = options.stage.size;
    driver_ = std::make_unique<EngineDriver>(options.ui, this);
    options.stage.clock = &driver_->clock();
    stage_ = std::make_unique<SceneStage>(options.stage);
    stage_->window()->makeKeyAndVisible();
}

UiStage::~UiStage() {
    stage_.reset();  // the director ends before the compositor goes
    driver_.reset();
}

}  // namespace enginetest
