// The dialogs' motion on the driver's stepped clock: the bounce on showing,
// the fade on closing, the web view growing for the keyboard on a small
// screen in landscape, and the dashboard dialog's large-screen placement
// and keyboard slide (driver at 768 × 1024).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "online/fanbase/OFFBDialog.h"
#include "online/fanbase/tests/network/FanbaseNet.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/Window.h"

namespace fanbasetest {
namespace {

using testserver::FanbaseState;

// Counts success, cancel and error together, so a second report of one closing shows as 2
// whichever kind it is.
class Closings final : public FBDialogDelegate {
public:
    void dialogDidSucceed(FBDialog*) override { ++count; }
    void dialogDidCancel(FBDialog*) override { ++count; }
    void dialogDidFailWithError(FBDialog*, const core::Error&) override { ++count; }
    int count = 0;
};

// The size of the title bar's font (the dialog's one label).
float titleFontSize(const FBDialog& dialog) {
    for (const auto& view : dialog.subviews())
        if (auto* label = dynamic_cast<ui::Label*>(view.get())) return label->font()->pointSize();
    return 0;
}

void postKeyboard(const char* notice) {
    core::NotificationCenter::defaultCenter().postNotificationName(notice);
}

// The driver at the fixture's screen size, a window over all of it, and the
// fake's login page as a form that stays open.
class DialogMotion : public FanbaseNet {
protected:
    // Both the driver and the window take their size from here, so an override changes the whole
    // fixture.
    virtual gfx::Size screenSize() const { return {320, 480}; }
    void SetUp() override {
        // The driver is made first and let go last, so the window and the session live and die
        // while it exists.
        m_ui = std::make_unique<ui::testing::Driver>(ui::testing::DriverOptions{.screen = screenSize()});
        FanbaseNet::SetUp();
        // In its default mode the fake page finishes the login by itself, which would close the
        // dialog in the middle of a motion.
        srv().model().fanbase().setPageMode("login", FanbaseState::PageMode::Form);
        m_window = ui::Window::windowWithFrame(gfx::Rect{{0, 0}, screenSize()});
        m_window->makeKeyAndVisible();
        m_session = proxySession();
    }
    void TearDown() override {
        // The application object is shared, so an orientation left set would carry over into the
        // next test.
        ui::Application::sharedApplication().setStatusBarOrientation(ui::Orientation::Portrait);
        m_session = nullptr;
        m_window = nullptr;
        FanbaseNet::TearDown();
        m_ui = nullptr;
    }
    // A plain host view of `size` in the window's top left corner.
    core::Ref<ui::View> host(gfx::Size size) {
        core::Ref<ui::View> view = ui::View::viewWithFrame(gfx::Rect{{0, 0}, size});
        m_window->addSubview(view.get());
        return view;
    }
    // One second outlasts both the bounce, done within 0.6 s, and the fade, done within 0.45 s, as
    // the tests below measure.
    void settle() { m_ui->advance(1); }

    std::unique_ptr<ui::testing::Driver> m_ui;
    core::Ref<ui::Window> m_window;
    core::Ref<FBSession> m_session;
};

TEST_F(DialogMotion, ShowingBouncesInThroughLargerAndSmallerToItsSize) {
    auto dialog = FBLoginDialog::loginDialogWithSession(m_session.get());
    dialog->show(m_window.get());
    const float first = dialog->presentation().transform.a;
    // The trough starts above any scale expected, so the first frame that does not set a new peak
    // replaces it.
    float peak = first, troughAfterPeak = 10;
    for (int frame = 0; frame < 36; ++frame) {  // 0.6 s
        m_ui->advance(1.0 / 60);
        const float scale = dialog->presentation().transform.a;
        // A new peak discards the trough, so the small scales on the way up do not count: 0.04,
        // 0.6, 1.1, 0.9, 1.0 gives peak 1.1 and trough 0.9.
        if (scale > peak) {
            peak = scale;
            troughAfterPeak = 10;
        } else {
            troughAfterPeak = std::min(troughAfterPeak, scale);
        }
    }
    EXPECT_LT(first, 0.05f) << "it starts as a dot";
    EXPECT_NEAR(peak, 1.1f, 0.02f);
    EXPECT_NEAR(troughAfterPeak, 0.9f, 0.02f);
    EXPECT_EQ(dialog->presentation().transform, gfx::AffineTransform::identity());
    EXPECT_EQ(dialog->transform(), gfx::AffineTransform::identity());
    EXPECT_EQ(dialog->frame(), gfx::makeRect(10, 10, 300, 460));
    EXPECT_EQ(titleFontSize(*dialog), 14);
}

TEST_F(DialogMotion, AnAnimatedCloseFadesOutThenLeavesAndTellsTheDelegateOnce) {
    auto dialog = FBLoginDialog::loginDialogWithSession(m_session.get());
    Closings closings;
    dialog->setDelegate(&closings);
    dialog->show(m_window.get());
    settle();
    dialog->cancel();
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(dialog->superview(), m_window.get()) << "it stays while it fades";
    m_ui->advance(0.15);
    const float halfway = dialog->presentation().alpha;
    // The wide bounds prove that the fade is under way without fixing its curve.
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.9f);
    dialog->cancel();  // the close button while it fades
    // A different outcome during the fade must not be reported either; the count stays at the one
    // from the first cancel().
    dialog->dismissWithError(core::Error{"test", 1, "late"}, true);
    EXPECT_EQ(closings.count, 1);
    m_ui->advance(0.3);
    EXPECT_EQ(dialog->superview(), nullptr);

    // Without animation it leaves at once.
    dialog->show(m_window.get());
    settle();
    // Showing it again must undo the alpha the fade left behind.
    EXPECT_EQ(dialog->presentation().alpha, 1.0f);
    dialog->dismissWithSuccess(false, false);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_EQ(closings.count, 2);
}

TEST_F(DialogMotion, TheKeyboardGrowsTheWebViewOverTheTitleOnlyInLandscape) {
    struct Case {
        const char* what;
        gfx::Size host;
        bool grows;
    };
    // The cases differ in the host's shape, not in the status bar's orientation, which is not set
    // here.
    for (const Case c : {Case{"portrait", {320, 480}, false}, Case{"landscape", {480, 320}, true}}) {
        SCOPED_TRACE(c.what);
        core::Ref<ui::View> view = host(c.host);
        auto dialog = FBLoginDialog::loginDialogWithSession(m_session.get());
        dialog->show(view.get());
        settle();
        const gfx::Rect normal = dialog->webView()->frame();
        // The web view starts below the border and the title bar, so its top less the border is
        // the title's height.
        const float titleHeight = normal.origin.y - FBDialog::kBorderWidth;
        // A negative inset grows each side: with a title of 30 points the top rises by 50, the
        // bottom drops by 50, and left and right move out by 20.
        const gfx::Rect grown = c.grows ? normal.insetBy(-20, -20 - titleHeight) : normal;

        postKeyboard(ui::kKeyboardWillShowNotification);
        EXPECT_TRUE(dialog->isShowingKeyboard());
        EXPECT_EQ(dialog->webView()->frame(), grown);
        postKeyboard(ui::kKeyboardWillShowNotification);  // a second notice
        dialog->layoutSubviews();                         // a page load lays out again
        // Neither the second notice nor the layout may grow the frame again or put it back.
        EXPECT_EQ(dialog->webView()->frame(), grown);
        postKeyboard(ui::kKeyboardWillHideNotification);
        EXPECT_FALSE(dialog->isShowingKeyboard());
        EXPECT_EQ(dialog->webView()->frame(), normal);
        postKeyboard(ui::kKeyboardWillHideNotification);
        EXPECT_EQ(dialog->webView()->frame(), normal);

        // Once gone, the dialog hears no more notices.
        dialog->dismiss(false);
        postKeyboard(ui::kKeyboardWillShowNotification);
        EXPECT_FALSE(dialog->isShowingKeyboard());
        view->removeFromSuperview();
    }
}

class LargeScreenDialog : public DialogMotion {
protected:
    // The on-screen keyboard's device: a page's first field is not focused
    // as it opens (as at a desktop), so only the keyboard notices these
    // tests post slide the dialog.
    const ui::testing::KeyboardMode m_screenKeyboard{"screen"};

    gfx::Size screenSize() const override { return {768, 1024}; }
    core::Ref<OFFBDialog> shownInView(ui::View* view, int orientation) {
        // Set before showing, because showInView() reads the orientation as it places the dialog.
        ui::Application::sharedApplication().setStatusBarOrientation(
            static_cast<ui::Orientation>(orientation));
        auto dialog = OFFBDialog::dialogWithSession(m_session.get());
        dialog->showInView(view);
        // Waits out the bounce, whose scale would otherwise show in frame().
        settle();
        return dialog;
    }
};

// A plain FBLoginDialog is used, so neither the narrowing nor the slide of OFFBDialog applies. The
// size fits sixty percent of the host less 20, cut to whole points: 768 gives 460.8, then 440;
// 1004 gives 602.4, then 582.
TEST_F(LargeScreenDialog, TheDialogTakesSixTenthsOfTheHostAndIgnoresTheKeyboard) {
    ASSERT_TRUE(ui::Screen::mainScreen().isLargeScreen());
    core::Ref<ui::View> view = host({768, 1004});
    auto dialog = FBLoginDialog::loginDialogWithSession(m_session.get());
    dialog->show(view.get());
    settle();
    EXPECT_EQ(dialog->bounds().size, (gfx::Size{440, 582}));
    EXPECT_EQ(dialog->center(), (gfx::Point{384, 502}));
    EXPECT_EQ(titleFontSize(*dialog), 18);
    const gfx::Rect web = dialog->webView()->frame();
    postKeyboard(ui::kKeyboardWillShowNotification);
    EXPECT_EQ(dialog->webView()->frame(), web);
    EXPECT_EQ(dialog->frame(), gfx::makeRect(164, 211, 440, 582));
}

TEST_F(LargeScreenDialog, InALandscapeDashboardTheDialogIsNarrowedAndOrientationThreeShiftsIt) {
    core::Ref<ui::View> view = host({1024, 748});
    // The plain placement: 594 × 428 centred.
    const gfx::Rect plain = gfx::makeRect(512 - 297, 374 - 214, 594, 428);
    struct Case {
        int orientation;
        gfx::Rect frame;
    };
    // Orientation 1 keeps the plain frame although the host is wide: the status bar decides, not
    // the host. The others keep the height and the plain left edge of 215, moved to 265 for
    // orientation 3.
    for (const Case c :
         {Case{1, plain}, Case{3, gfx::makeRect(plain.origin.x + 50, plain.origin.y, 400, 428)},
          Case{4, gfx::makeRect(plain.origin.x, plain.origin.y, 400, 428)}}) {
        SCOPED_TRACE(c.orientation);
        auto dialog = shownInView(view.get(), c.orientation);
        EXPECT_EQ(dialog->frame(), c.frame);
        // The web view follows the narrower frame.
        EXPECT_EQ(dialog->webView()->frame().maxX(), c.frame.size.width - FBDialog::kBorderWidth - 1);
        dialog->dismiss(false);
    }
}

TEST_F(LargeScreenDialog, TheKeyboardSlidesTheDialogOnceTowardTheTopOfTheScreen) {
    // This host fills the unturned window, so host, window and screen share one space and the
    // slide arrives unchanged.
    core::Ref<ui::View> view = host({768, 1024});
    struct Case {
        int orientation;
        gfx::Point slide;  // in the window, which is not turned
    };
    for (const Case c : {Case{1, {0, -150}}, Case{2, {0, 150}}, Case{3, {150, 0}}, Case{4, {-150, 0}}}) {
        SCOPED_TRACE(c.orientation);
        auto dialog = shownInView(view.get(), c.orientation);
        const gfx::Point start = dialog->center();
        postKeyboard(ui::kKeyboardWillShowNotification);
        // The second notice finds m_isSlidUp set and does nothing; without that check the dialog
        // would end 300 points away.
        postKeyboard(ui::kKeyboardWillShowNotification);
        EXPECT_TRUE(dialog->isSlidUp());
        EXPECT_EQ(dialog->center(), (gfx::Point{start.x + c.slide.x, start.y + c.slide.y}));
        dialog->moveUp(true);
        EXPECT_EQ(dialog->center(), (gfx::Point{start.x + c.slide.x, start.y + c.slide.y}));
        postKeyboard(ui::kKeyboardWillHideNotification);
        EXPECT_FALSE(dialog->isSlidUp());
        EXPECT_EQ(dialog->center(), start);
        dialog->moveUp(false);
        EXPECT_EQ(dialog->center(), start);
        dialog->dismiss(false);
    }
}

TEST_F(LargeScreenDialog, InAHostTurnedForTheDashboardTheSlideIsAlongTheHostsVertical) {
    // The dashboard's view turned for orientation 3 (a quarter turn).
    core::Ref<ui::View> turned = ui::View::viewWithFrame(gfx::makeRect(0, 0, 1024, 768));
    // Turned about its centre and placed at the window's middle, the 1024 × 768 view covers the
    // 768 × 1024 window exactly.
    turned->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi_v<float> / 2));
    turned->setCenter({384, 512});
    m_window->addSubview(turned.get());
    auto dialog = shownInView(turned.get(), 3);
    const gfx::Point start = dialog->center();
    dialog->moveUp(true);
    EXPECT_NEAR(dialog->center().x, start.x, 0.01f);
    // On the screen the slide is {150, 0}; in the turned host that is 150 points up. The tolerance
    // allows for the rounding of a float rotation.
    EXPECT_NEAR(dialog->center().y, start.y - 150, 0.01f);
}

}  // namespace
}  // namespace fanbasetest
