// The account screens and forms on their own, without a server: the
// new-account and existing-account screens' variants, the bar they slide,
// the enable page, where passwords may go, and the known credentials.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/pages/account/OFAccountSetupBaseController.h"
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFUsersCredentialCell.h"
#include "online/pages/social/OFKnownCredentials.h"
#include "online/services/users/OFCredentials.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

// Passwords go only to an https server or a loopback one.
TEST(AccountForms, PasswordsGoOnlyOverHttpsOrToTheLoopbackHost) {
    struct Case {
        const char* url;
        bool safe;
    };
    for (const Case& c : {Case{"https://api.zz.test/", true}, Case{"http://127.0.0.1:8080/", true},
                          Case{"http://localhost/", true}, Case{"http://[::1]:99/", true},
                          Case{"http://api.zz.test/", false}, Case{"http://127.0.0.1.example.org/", false},
                          Case{"http://localhost.example.org/", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OFAccountSetupBaseController::isSafeForPasswords(c.url), c.safe);
    }
}

// The new-account screen's layout variants: on a large screen the frame
// decoration goes and the content moves up 5 points; inside the full-screen
// dashboard the decoration and the intro's stripes go, the content moves up
// 32 points (no first-run frame here), the bottom view rests on the bottom
// and the content view becomes the screen's view. The local player's
// default picture shows.
TEST(AccountScreens, TheNewAccountScreensVariantsMoveAndHideTheirViews) {
    ui::ClassRegistry registry;
    OFNewAccountController::registerClasses(registry);
    using C = OFNewAccountController;
    struct Case {
        const char* what;
        void (C::*variant)();
        float shift;
        std::vector<int32_t> hidden;
        bool contentIsTheView;
    };
    const Case cases[] = {
        {"large screen", &C::hideContentFrame, C::kContentFrameShift, {C::kFrameDecorationTag}, false},
        {"inside the dashboard",
         &C::hideIntroFlowViews,
         C::kIntroFlowShift,
         {C::kFrameDecorationTag, C::kIntroTopStripeTag, C::kIntroBottomStripeTag},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<core::Object> made = registry.find("OFNewAccountController")->make();
        auto* screen = dynamic_cast<C*>(made.get());
        ASSERT_NE(screen, nullptr);
        screen->view();
        ui::View* content = screen->contentView();
        const float nameFieldY = screen->nameEntryField()->frame().origin.y;
        (screen->*c.variant)();
        EXPECT_FLOAT_EQ(screen->nameEntryField()->frame().origin.y, nameFieldY - c.shift);
        for (int32_t tag : {C::kFrameDecorationTag, C::kIntroTopStripeTag, C::kIntroBottomStripeTag}) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), tag) != c.hidden.end();
            EXPECT_EQ(content->viewWithTag(tag)->isHidden(), hidden) << tag;
        }
        EXPECT_EQ(screen->view() == content, c.contentIsTheView);
        if (c.contentIsTheView) {
            const ui::View* bottom = content->viewWithTag(C::kBottomViewTag);
            EXPECT_FLOAT_EQ(bottom->frame().maxY(), content->bounds().size.height);
        }
        screen->viewWillAppear(false);
        EXPECT_NE(screen->profileImageView()->image(), nullptr) << "the local player's default picture";
    }
}

// The existing-account screen: one account shows its gamer score as a
// plain number and its picture; several accounts get "Edit" / "Done", which
// turns the chooser's editing on and off.
TEST(AccountScreens, TheExistingAccountScreenShowsTheScoreAndEditsTheChooser) {
    ui::ClassRegistry registry;
    OFExistingAccountController::registerClasses(registry);
    core::Ref<core::Object> one = registry.find("OFExistingAccountController")->make();
    auto* single = dynamic_cast<OFExistingAccountController*>(one.get());
    ASSERT_NE(single, nullptr);
    core::Ref<OFUser> ann = OFUser::user();
    ann->setName("Ann");
    ann->setText("gamer_score", "1250");
    single->setAccountUser(ann.get());
    single->view();
    single->viewWillAppear(false);
    EXPECT_EQ(single->scoreLabel()->text(), "1250");
    ASSERT_NE(single->profileImageView(), nullptr);
    EXPECT_NE(single->profileImageView()->image(), nullptr);
    EXPECT_EQ(single->editButton(), nullptr);

    core::Ref<core::Object> several = registry.find("OFExistingAccountMultipleController")->make();
    auto* multiple = dynamic_cast<OFExistingAccountController*>(several.get());
    ASSERT_NE(multiple, nullptr);
    multiple->view();
    ASSERT_NE(multiple->editButton(), nullptr);
    ui::TableView* table = multiple->selectUserWidget()->widgetController()->tableView();
    for (const auto& [title, editing] : {std::pair{"Done", true}, std::pair{"Edit", false}}) {
        multiple->editButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(multiple->editButton()->titleForState(ui::ControlStateBit::Normal), title);
        EXPECT_EQ(multiple->editButton()->titleForState(ui::ControlStateBit::Highlighted), title);
        EXPECT_EQ(table->isEditing(), editing) << title;
    }
}

// The account screens that hide their stack's bar slide it up out of sight
// over half a second when they appear and back down to y = 4 when they go
// (another page pushed over them): hidden at once on the way out, shown at
// once on the way in. A new-account screen not asked to hide the bar leaves
// it where it stands.
TEST(AccountScreens, TheAccountScreensSlideTheBarOutAndBackInHalfASecond) {
    ui::testing::Driver ui;
    ui::ClassRegistry registry;
    OFExistingAccountController::registerClasses(registry);
    OFNewAccountController::registerClasses(registry);
    OFLinkSocialNetworksController::registerClasses(registry);
    struct Case {
        const char* className;
        bool hideNavigationBar;  // for the new-account screen
        bool slides;
    };
    const Case cases[] = {
        {"OFExistingAccountController", false, true},    {"OFExistingAccountMultipleController", false, true},
        {"OFNewAccountController", true, true},          {"OFNewAccountController", false, false},
        {"OFLinkSocialNetworksController", false, true},
    };
    constexpr float kTop = OFExistingAccountController::kBarTop;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + (c.hideNavigationBar ? " hiding the bar" : ""));
        core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        core::Ref<ui::NavigationController> stack =
            ui::NavigationController::navigationControllerWithRootViewController(
                ui::ViewController::viewController().get());
        window->addSubview(stack->view());
        stack->viewWillAppear(false);
        stack->viewDidAppear(false);
        ui::NavigationBar* bar = stack->navigationBar();
        const float height = bar->frame().size.height;
        const auto shownTop = [bar] { return bar->presentation().center.y - bar->bounds().size.height / 2; };

        core::Ref<core::Object> made = registry.find(c.className)->make();
        auto* screen = dynamic_cast<ui::ViewController*>(made.get());
        ASSERT_NE(screen, nullptr);
        if (auto* created = dynamic_cast<OFNewAccountController*>(screen))
            created->setHideNavigationBar(c.hideNavigationBar);
        stack->pushViewController(screen, false);
        if (!c.slides) {
            ui.advance(0.6);
            EXPECT_FALSE(bar->isHidden());
            EXPECT_FLOAT_EQ(bar->frame().origin.y, 0);
            continue;
        }
        // Out: hidden at once, from y = 4 up to 4 - h.
        EXPECT_TRUE(bar->isHidden());
        EXPECT_FLOAT_EQ(bar->frame().origin.y, kTop - height);
        EXPECT_FLOAT_EQ(shownTop(), kTop);
        ui.advance(0.45);
        EXPECT_GT(shownTop(), kTop - height) << "still sliding after 0.45 s";
        ui.advance(0.05);
        EXPECT_FLOAT_EQ(shownTop(), kTop - height);

        // In: shown at once, from 4 - h down to 4.
        stack->pushViewController(ui::ViewController::viewController().get(), false);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_FLOAT_EQ(bar->frame().origin.y, kTop);
        EXPECT_FLOAT_EQ(shownTop(), kTop - height);
        ui.advance(0.25);
        EXPECT_GT(shownTop(), kTop - height);
        EXPECT_LT(shownTop(), kTop);
        ui.advance(0.25);
        EXPECT_FLOAT_EQ(shownTop(), kTop);
    }
}

// The known credentials answer by their exact type; an unknown type
// answers nothing from every getter. The credential cell shows the cell text
// (hidden when the type has none).
// The enable page offers the game's leaderboards beside the enable button;
// a game without leaderboards shows the enable button alone, centred
// between where the two stood, at their height.
TEST(AccountForms, TheEnablePageWithoutLeaderboardsShowsTheEnableButtonAloneCentred) {
    ui::ClassRegistry registry;
    OFEnableZaruZudivInDashboardController::registerClasses(registry);
    for (const bool boards : {true, false}) {
        SCOPED_TRACE(boards ? "leaderboards" : "none");
        core::Ref<core::Object> made = registry.find("OFEnableZaruZudivInDashboardController")->make();
        auto* page = dynamic_cast<OFEnableZaruZudivInDashboardController*>(made.get());
        ASSERT_NE(page, nullptr);
        core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Varnotrek");
        game->setText("has_leaderboards", boards ? "true" : "false");
        page->setGameProfileInfo(game.get());
        page->view();
        const gfx::Point enable = page->enableZaruZudivButton()->center();
        const gfx::Point leaderboards = page->leaderboardsButton()->center();
        page->viewWillAppear(false);
        EXPECT_EQ(page->leaderboardsButton()->isHidden(), !boards);
        EXPECT_FALSE(page->enableZaruZudivButton()->isHidden());
        const gfx::Point expected =
            boards ? enable : gfx::Point{(enable.x + leaderboards.x) / 2, leaderboards.y};
        EXPECT_FLOAT_EQ(page->enableZaruZudivButton()->center().x, expected.x);
        EXPECT_FLOAT_EQ(page->enableZaruZudivButton()->center().y, expected.y);
    }
}

TEST(AccountForms, KnownCredentialsAnswerByTypeAndFillTheirCell) {
    using Text = std::optional<std::string>;
    struct Case {
        const char* type;
        Text image, form, text;
    };
    const Case cases[] = {
        {"twitter", "ZaruZudivAccountSetupTwitterConnectButton.png", "TwitterAccountLogin", {}},
        {"fbauth", "ZaruZudivAccountSetupFBAuthButton.png", "FanbaseAccountLogin", {}},
        {"http_basic", {}, {}, "Create New Password"},
        {"Twitter", {}, {}, {}},
        {"", {}, {}, {}},
    };
    ui::ClassRegistry registry;
    OFUsersCredentialCell::registerClasses(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const OFKnownCredential* known = OFKnownCredentials::find(c.type);
        EXPECT_EQ(known != nullptr, c.image || c.text);
        EXPECT_EQ(OFKnownCredentials::image(c.type), c.image);
        EXPECT_EQ(OFKnownCredentials::formName(c.type), c.form);
        EXPECT_EQ(OFKnownCredentials::cellText(c.type), c.text);

        core::Ref<core::Object> made = registry.find("OFUsersCredentialCell")->make();
        auto* cell = dynamic_cast<OFUsersCredentialCell*>(made.get());
        ASSERT_NE(cell, nullptr);
        core::Ref<ui::Label> label = ui::Label::labelWithFrame(gfx::makeRect(0, 0, 200, 20));
        label->setTag(OFUsersCredentialCell::kTextTag);
        label->setText("stale");
        cell->addSubview(label.get());
        core::Ref<OFUsersCredential> record = OFUsersCredential::credential();
        record->setText("credential_type", c.type);
        cell->onResourceChanged(record.get());
        EXPECT_EQ(label->text(), c.text.value_or(""));
        EXPECT_EQ(label->isHidden(), !c.text);
    }
}

}  // namespace
