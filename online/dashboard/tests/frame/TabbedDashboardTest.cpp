// The dashboard's main screen as a configured tab bar controller: three
// image tabs on a 36-point bar in the variant's widths, lazily made stacks
// (plain titled pages until the dashboard's pages exist), the offline and
// online modes, hidden-tab marks and error screens onto the selected stack.
#include <gtest/gtest.h>

#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

class TabbedDashboard : public ::testing::Test {
protected:
    void SetUp() override {
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(VT_GAME_BUNDLE).get());
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        OFControllerLoader::reset();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window = nullptr;
        OFControllerLoader::reset();
        core::UserDefaults::resetStandard();
        core::Bundle::setMainBundle(nullptr);
    }
    core::Ref<OFTabbedDashboardController> shown() {
        core::Ref<OFTabbedDashboardController> d = OFTabbedDashboardController::dashboard();
        window->addSubview(d->view());
        ui.frame();
        return d;
    }

    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
};

TEST_F(TabbedDashboard, ThreeImageTabsFillTheBarInTheVariantsWidths) {
    struct Case {
        const char* what;
        OFControllerLoader::Device device;
        float width;
    };
    const Case cases[] = {
        {"portrait", {false, false}, 106},
        {"landscape", {false, true}, 160},
        {"large screen", {true, true}, 213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OFControllerLoader::setDeviceQuery([&c] { return c.device; });
        core::Ref<OFTabbedDashboardController> d = shown();
        OFTabBar* bar = d->tabBar();
        EXPECT_EQ(bar->style, 2);
        EXPECT_EQ(bar->frame(), gfx::makeRect(0, 444, 320, 36));
        EXPECT_FALSE(bar->changeZOrderOnTap);
        ASSERT_EQ(bar->items().size(), 3u);
        const char* names[] = {"GameProfile", "MyRuzez", "GameDiscovery"};
        bar->layoutIfNeeded();
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bar->items()[i]->viewControllerName(), names[i]);
            EXPECT_EQ(bar->items()[i]->frame(), gfx::makeRect(c.width * float(i), 0, c.width, 36)) << i;
            EXPECT_NE(bar->items()[i]->backgroundView()->image(), nullptr) << "the inactive picture " << i;
        }
        EXPECT_EQ(bar->items()[0]->disabledViewControllerName(), "EnableZaruZudivInDashboard");
        EXPECT_EQ(d->selectedTab(), "") << "nothing loads before a tab shows";
        for (const auto& item : bar->items()) EXPECT_EQ(item->viewController(), nullptr);
        d->view()->removeFromSuperview();
    }
}

TEST_F(TabbedDashboard, OfflineTabsWaitAndGoingOnlineRebuildsTheGameTab) {
    core::Ref<OFTabbedDashboardController> d = shown();
    OFTabBar* bar = d->tabBar();
    EXPECT_TRUE(bar->items()[1]->isDisabled()) << "built offline (no client)";
    EXPECT_TRUE(bar->items()[2]->isDisabled());
    EXPECT_FALSE(bar->items()[0]->isDisabled());

    d->showTabViewControllerNamed(OFTabbedDashboardController::offlineTab());
    // Held weakly: the rebuilt stack may take the freed one's address, so
    // only the old one's end tells that the stack was made again.
    core::Weak<OFNavigationController> game(d->navigationController());
    ASSERT_NE(game.lock(), nullptr);
    EXPECT_EQ(game.lock()->topViewController()->title(), "GameProfile")
        << "a titled page until the page exists";
    bar->items()[1]->didTapTabItem();
    EXPECT_EQ(d->selectedTab(), "GameProfile") << "a disabled tab ignores taps";

    d->setOnlineMode();
    EXPECT_FALSE(bar->items()[1]->isDisabled());
    EXPECT_FALSE(bar->items()[2]->isDisabled());
    EXPECT_EQ(d->selectedTab(), "GameProfile");
    ASSERT_NE(d->navigationController(), nullptr);
    EXPECT_EQ(game.lock(), nullptr) << "the game tab's stack is made again";
}

TEST_F(TabbedDashboard, OtherStacksAreMarkedHiddenAndErrorsGoOntoTheSelectedOne) {
    core::Ref<OFTabbedDashboardController> d = shown();
    d->setOnlineMode();
    d->showTabViewControllerNamed("GameProfile");
    OFNavigationController* game = d->navigationController();
    d->showTabViewControllerNamed("MyRuzez");
    OFNavigationController* mine = d->navigationController();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(game->isInHiddenTab());
    EXPECT_FALSE(mine->isInHiddenTab());

    core::Ref<ui::ViewController> error = ui::ViewController::viewController();
    d->navigationTarget().pushViewController(error.get(), false);
    EXPECT_EQ(mine->topViewController(), error.get());
    EXPECT_EQ(d->navigationTarget().lastViewController(), error.get());
    EXPECT_EQ(game->viewControllers().size(), 1u);

    d->showTabViewControllerNamed("GameProfile");
    EXPECT_FALSE(game->isInHiddenTab());
    EXPECT_TRUE(mine->isInHiddenTab());
    EXPECT_EQ(d->navigationTarget().lastViewController(), game->topViewController());
}

}  // namespace
