// The crawler where there is nothing to crawl: a scene that never opens the
// dashboard ends the crawl with a finding rather than waiting for good.
#include <gtest/gtest.h>

#include "app/Crawler.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

TEST(Crawler, WithoutADashboardTheCrawlEndsWithAFinding) {
    core::testing::expectLog("crawl found: no dashboard showed to crawl in");
    core::testing::expectLog("crawl done: 0 screens reached");
    ui::testing::Driver ui;
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    app::CrawlOptions options;
    options.start = {"Home"};
    app::Crawler crawler(options);
    uint64_t frames = 0;
    for (; frames < 10'000 && !crawler.finished(); ++frames) {
        ui.frame();
        crawler.check(frames);
    }
    EXPECT_TRUE(crawler.finished()) << "still waiting after " << frames << " frames";
    EXPECT_FALSE(crawler.ok());
    EXPECT_LT(frames, 2'000u);
}

}  // namespace
