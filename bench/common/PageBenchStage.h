#pragma once
// The stage of the dashboard pages' benchmarks: the main run loop, the
// game's bundle as the build draws it (every benchmark depends on
// game_assets), the page classes registered for the controller loader with
// the dashboard's prefix and suffix, and a shown 320 × 480 headless window
// on its driver. Made once, on first use, and kept for the process
// (benchmarks run one after another on the main thread).
//
// The client context the pages ask (OFClientContext::current) is the
// caller's: shared(client) makes it current on every call that names
// one (borrowed: the caller keeps it alive for the process); without one the
// current context is left as it is.
#include "online/client/front/OFClientContext.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace bench {

struct PageBenchStage {
    static PageBenchStage& shared(OFClientContext* client = nullptr) {
        static PageBenchStage* stage = new PageBenchStage;  // lives for the process
        if (client) OFClientContext::setCurrent(client);
        return *stage;
    }
    OFDashboardState dashboardState;  // the dashboard's and the loader's while the bench runs
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;

private:
    PageBenchStage() {
        core::RunLoop::initMain();
        core::testing::useBuildAssetsAsMainBundle();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        OFPages::registerClasses();
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::blackColor());
        window->makeKeyAndVisible();
        driver.frame();
    }
};

}  // namespace bench
