// The shell's common screens on the page stage (manual clock): the loading
// screen's timing, the error screens made by name, the message screen's
// ways to continue, and the common cells and header from their files.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFLoadingController.h"
#include "online/pages/OFPages.h"
#include "online/pages/shell/OFCommonTableCells.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFPlainTableHeaderController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/pages/testing/PageStage.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

// Each test puts screens on a stage, drives them through the calls a user or the app would make,
// moves the clock by hand, and then reads frames, alphas, log lines or the top of the navigation
// stack. Pages made here are held in a Ref where a check still needs them after they have left the
// stack. The stage comes from the base class, so the tests share helpers but build their own
// screens.
class ShellScreens : public pagestesting::PageStage {
protected:
    core::Ref<ui::ViewController> plainPage(const std::string& title) {
        core::Ref<ui::ViewController> page = ui::ViewController::viewController();
        page->setTitle(title);
        return page;
    }
    // Animation checks depend on this: a read straight after a call sees the transition at its
    // start, and a read after advance() sees it that many seconds on.
    void advance(double seconds) { stage().driver().advance(seconds); }
    // The alpha the view shows now (its animations applied).
    static float shownAlpha(ui::View& view) { return view.layer()->presentationAt(core::clockNow()).alpha; }
};

// The waits and the final alpha come from the view's own constants, so the test follows them if
// they change, while the numbers in its name do not.
TEST_F(ShellScreens, TheLoadingScreenDimsTo075In025SecondsAndIsGone05SecondsAfterHide) {
    show(plainPage("Scores").get());
    OFFramedNavigationController* stack = stage().navigation();
    stack->showLoadingIndicator();
    OFLoadingView* view = stack->loadingIndicator()->loadingView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->leftView(), nullptr) << "the file's outlets and the edges";
    EXPECT_TRUE(view->isAppearing());
    advance(OFLoadingView::kAppearSeconds / 2);
    // Read through the layer's presentation because the value is wanted in mid-animation. The band
    // from 0.1 to 0.65 is wide on purpose: it shows that the dimming is under way without tying
    // the test to one easing curve.
    const float halfway = shownAlpha(*view->backgroundView());
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.65f);
    advance(OFLoadingView::kAppearSeconds / 2);
    EXPECT_NEAR(shownAlpha(*view->backgroundView()), OFLoadingView::kDimAlpha, 1e-4);
    // The alpha has reached its end after exactly kAppearSeconds, but the flag is read one 60th of
    // a second later, which leaves a frame for the view to notice that the animation is over.
    advance(1.0 / 60);
    EXPECT_FALSE(view->isAppearing());
    const gfx::Rect panel = view->contentContainer()->frame();
    EXPECT_FLOAT_EQ(panel.maxY(), view->bounds().height()) << "resting on the bottom edge";
    EXPECT_FLOAT_EQ(panel.midX(), view->bounds().width() / 2);
    EXPECT_FLOAT_EQ(view->leftView()->frame().maxX(), view->centerImage()->frame().origin.x);
    // Edges are whole 30-point tiles: a centre at x 95 has 4 tiles from x -25.
    view->centerImage()->setFrame(gfx::makeRect(95, 0, 120, 56));
    // Layout is run by hand so that the edges follow the new centre before they are read. On the
    // left, 95 / 30 is a little over 3, so 4 tiles are needed: 4 * 30 = 120 wide, starting at 95 -
    // 120 = -25 and partly off the view.
    view->layoutSubviews();
    EXPECT_EQ(view->leftView()->frame(), gfx::makeRect(-25, 0, 120, 56));
    // The right edge starts where the centre ends, 95 + 120 = 215. In a 320-point view 105 points
    // remain there, which again rounds up to 4 tiles, or 120.
    EXPECT_EQ(view->rightView()->frame(), gfx::makeRect(215, 0, 120, 56));

    // Hiding takes the view out of its superview, which may drop the last other reference to it.
    // This one keeps the pointer good for the checks that follow.
    const core::Ref<OFLoadingView> kept = core::keepAlive(view);
    stack->hideLoadingIndicator();
    // Stops 0.05 seconds short of the end; the next step of 0.1 lands 0.05 past it. The two checks
    // thus bracket the moment of removal.
    advance(OFLoadingView::kDisappearSeconds - 0.05);
    EXPECT_NE(kept->superview(), nullptr) << "still fading";
    advance(0.1);
    EXPECT_EQ(kept->superview(), nullptr);
}

TEST_F(ShellScreens, AHideDuringTheAppearWaitsForItsEndAndASecondHideIsIgnored) {
    show(plainPage("Scores").get());
    core::Ref<OFLoadingController> loading = OFLoadingController::loadingControllerWithText("ignored");
    // The controller is used here without the navigation stack's showLoadingIndicator(), so the
    // test adds its view to the hierarchy itself.
    stage().navigation()->view()->addSubview(loading->view());
    loading->showLoadingScreen();
    int gone = 0;
    OFLoadingView* view = loading->loadingView();
    // No time has passed since showLoadingScreen(), so the appear is still running and this
    // request can only be queued.
    view->playDisappearTransition([&] { ++gone; });
    // The callbacks add different amounts so that the total tells which ran: 1 is the first alone,
    // 10 the second alone, 11 both, and 2 the first run twice.
    view->playDisappearTransition([&] { gone += 10; });
    EXPECT_TRUE(view->isDisappearQueued());
    // The extra 0.02 is just over one 60th of a second, enough for a frame after the appear has
    // ended, on which the queued disappear starts.
    advance(OFLoadingView::kAppearSeconds + 0.02);
    EXPECT_TRUE(view->isDisappearing());
    advance(OFLoadingView::kDisappearSeconds + 0.05);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(view->superview(), nullptr);

    core::Ref<OFLoadingController> still = OFLoadingController::loadingControllerWithText("");
    stage().navigation()->view()->addSubview(still->view());
    // With false there is no animation, so the view's own alpha can be read with no advance() in
    // between.
    still->showLoadingScreen(false);
    EXPECT_FLOAT_EQ(still->loadingView()->backgroundView()->alpha(), OFLoadingView::kDimAlpha) << "at once";
}

TEST_F(ShellScreens, TheDeadEndShowsErrorAndItsMessageAndTheOfflineButtonOnlyWhenAsked) {
    show(plainPage("Scores").get());
    core::Ref<OFDeadEndErrorController> plain =
        OFDeadEndErrorController::deadEndErrorWithMessage("No scores.");
    ASSERT_NE(plain, nullptr);
    show(plain.get());
    EXPECT_EQ(plain->title(), "Error");
    EXPECT_EQ(plain->messageView()->text(), "No scores.");
    // The button exists in both variants and is merely hidden in this one, so code that uses
    // offlineButton() has to look at isHidden(), not at null.
    ASSERT_NE(plain->offlineButton(), nullptr);
    EXPECT_TRUE(plain->offlineButton()->isHidden());

    core::Ref<OFDeadEndErrorController> offline =
        OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton("Cannot connect.");
    show(offline.get());
    EXPECT_FALSE(offline->offlineButton()->isHidden());
}

// The server's upgrade text runs to nine lines: the message grows to hold
// all of it (no ellipsis) and the offline button moves below it; a short
// message keeps the file's place.
TEST_F(ShellScreens, TheDeadEndsMessageGrowsToHoldItsWholeTextAboveTheButton) {
    show(plainPage("Scores").get());
    core::Ref<OFDeadEndErrorController> brief =
        OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton("No scores.");
    show(brief.get());
    // A short text leaves the layout alone, so the frames of this first screen serve as the
    // reference for the places given in the interface file.
    const gfx::Rect filePlace = brief->messageView()->frame();
    const gfx::Rect fileButton = brief->offlineButton()->frame();

    const std::string upgrade =
        "A new version of Varnotrek is out, and this one can no longer reach ZaruZudiv. Please update "
        "Varnotrek to keep posting your scores, receiving your friends' challenges and chatting in the "
        "forums. Your scores on this device are kept and sent once you have updated.";
    for (const std::string& message : {std::string("No scores."), upgrade}) {
        SCOPED_TRACE(message);
        core::Ref<OFDeadEndErrorController> screen =
            OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(message);
        show(screen.get());
        const ui::Label* label = screen->messageView();
        // Measures the text at the label's present width with a height limit far beyond need, so
        // the answer is the full wrapped height. A label lower than that would have to cut the
        // text.
        const gfx::Size whole = label->sizeThatFits({label->bounds().width(), 10000});
        EXPECT_GE(label->bounds().height(), whole.height) << "the whole text";
        EXPECT_GE(screen->offlineButton()->frame().minY(), label->frame().maxY()) << "the button below it";
        // The label may grow upwards to make room, but must not run off the top of the screen.
        EXPECT_GE(label->frame().minY(), 0);
        if (message != upgrade) {
            EXPECT_EQ(label->frame(), filePlace);
            EXPECT_EQ(screen->offlineButton()->frame(), fileButton);
        }
    }
}

TEST_F(ShellScreens, MustBeOnlinePopsItselfOnANonZeroStatusOnly) {
    show(plainPage("Scores").get());
    core::Ref<OFDeadEndErrorController> made =
        OFDeadEndErrorController::mustBeOnlineErrorWithMessage("Go online.");
    // The factory returns the base type, so the cast also checks that the derived class was made.
    // The Ref in made keeps the object alive after the pop, when offline is still compared.
    auto* offline = dynamic_cast<OFMustBeOnlineErrorController*>(made.get());
    ASSERT_NE(offline, nullptr);
    show(offline);
    EXPECT_EQ(offline->title(), "You're Offline");
    EXPECT_TRUE(offline->navigationItem()->hidesBackButton());
    offline->onReachabilityStatusChanged(0);
    // Without the wait a pop wrongly started by status 0 could go unseen, as it might still be in
    // progress when the top controller is read.
    advance(0.5);
    EXPECT_EQ(stage().navigation()->topViewController(), offline);
    offline->onReachabilityStatusChanged(2);
    advance(0.5);
    EXPECT_NE(stage().navigation()->topViewController(), offline);
}

TEST_F(ShellScreens, TheMaintenanceNoticeShowsTheServersTextOrNothing) {
    show(plainPage("Scores").get());
    core::Ref<OFServerMaintenanceNoticeController> notice =
        OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
            "<server_interruption_notice>Back at 14:00 UTC.</server_interruption_notice>");
    ASSERT_NE(notice, nullptr);
    show(notice.get());
    EXPECT_EQ(notice->title(), "Maintenance");
    EXPECT_EQ(notice->messageView()->text(), "Back at 14:00 UTC.");
    EXPECT_TRUE(notice->navigationItem()->hidesBackButton());
    ASSERT_NE(notice->messageView()->font(), nullptr);
    EXPECT_FLOAT_EQ(notice->messageView()->font()->pointSize(), 14);
    // Data without the notice element still gives a controller, not null, and its message is
    // empty. Callers therefore can't use null to tell that the server sent no text.
    const core::Ref<OFServerMaintenanceNoticeController> bare =
        OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData("Service unavailable");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->message(), "");
}

TEST_F(ShellScreens, ContinueReturnsTheFirstWayThatApplies) {
    core::Ref<ui::ViewController> root = plainPage("Root");
    core::Ref<ui::ViewController> middle = plainPage("Middle");
    show(root.get());
    show(middle.get());
    // This page lies between the message and the page to return to. Going back to Middle therefore
    // skips one, which tells it apart from a plain one-step pop, which would end on Form.
    show(plainPage("Form").get());

    // A screen to return to wins over the action.
    core::Ref<OFShowMessageAndReturnController> done =
        OFShowMessageAndReturnController::messageWithTitle("Password Reset", "Check your mail.");
    ASSERT_NE(done, nullptr);
    int ran = 0;
    // Both ways are set at once so that the click has to choose; ran staying 0 shows that the
    // action was passed over.
    done->setControllerToPopTo(middle.get());
    done->setContinueInvocation([&] { ++ran; });
    show(done.get());
    EXPECT_EQ(done->messageTitleLabel()->text(), "Password Reset");
    done->clickedContinue();
    advance(0.5);
    EXPECT_EQ(stage().navigation()->topViewController(), middle.get());
    EXPECT_EQ(ran, 0);
    // The target is cleared once used, which is why the next click on the same screen gets as far
    // as the action.
    EXPECT_EQ(done->controllerToPopTo(), nullptr);

    // Then the action; then the root.
    done->clickedContinue();
    // The screen has already left the stack and is kept by the test's Ref. The action runs inside
    // the click, so no time needs to pass.
    EXPECT_EQ(ran, 1);
    // Neither a target nor an action is set here. The stack is Root, Middle, then this message, so
    // ending on Root shows that Continue goes all the way down and not just one page back.
    core::Ref<OFShowMessageAndReturnController> last =
        OFShowMessageAndReturnController::messageWithTitle("", "");
    show(last.get());
    last->clickedContinue();
    advance(0.5);
    EXPECT_EQ(stage().navigation()->topViewController(), root.get());
}

// Return presses the single Continue while the message shows, as a tap
// would; once it has gone, Return is no longer its.
TEST_F(ShellScreens, ReturnPressesContinueWhileTheMessageShows) {
    core::Ref<ui::ViewController> root = plainPage("Root");
    show(root.get());
    core::Ref<OFShowMessageAndReturnController> done =
        OFShowMessageAndReturnController::messageWithTitle("Account Created", "Welcome.");
    ASSERT_NE(done, nullptr);
    int ran = 0;
    // With no controller to pop to, Continue comes to this action, so ran counts the Return
    // presses that reached the button.
    done->setContinueInvocation([&] { ++ran; });
    show(done.get());
    advance(0.5);
    stage().driver().key(gl::Key::Return);
    EXPECT_EQ(ran, 1);

    // An empty function counts as no action, so the next Return takes the last way, back to the
    // root.
    done->setContinueInvocation({});  // continues back to the root
    stage().driver().key(gl::Key::Return);
    advance(0.5);
    EXPECT_EQ(stage().navigation()->topViewController(), root.get());
    stage().driver().key(gl::Key::Return);
    EXPECT_EQ(ran, 1);
}

// In the first-run frame the message takes the whole frame while it shows
// and gives it back as it goes.
TEST_F(ShellScreens, TheMessageMakesTheFirstRunFrameFullScreenWhileItShows) {
    core::Ref<ui::ViewController> form = plainPage("Form");
    core::Ref<OFIntroNavigationController> flow =
        OFIntroNavigationController::controllerWithRootViewController(form.get());
    // The flow has its own navigation controller and goes straight into the window, beside the
    // stage's stack; the message is later pushed on the flow's controller, not with show().
    stage().window()->addSubview(flow->view());
    advance(0.1);
    ASSERT_EQ(OFIntroNavigationController::activeIntroNavigationController(), flow.get());
    EXPECT_FALSE(flow->fullscreenFrame());
    core::Ref<OFShowMessageAndReturnController> done =
        OFShowMessageAndReturnController::messageWithTitle("Account Created", "Welcome.");
    ASSERT_NE(done, nullptr);
    flow->navController()->pushViewController(done.get(), false);
    advance(0.5);
    EXPECT_TRUE(flow->fullscreenFrame());
    // No target and no action are set, so Continue falls back to the flow's root, which is the
    // form.
    done->clickedContinue();  // back to the form
    advance(0.5);
    EXPECT_FALSE(flow->fullscreenFrame());
    // The test put this view into the window itself, so it also takes it out.
    flow->view()->removeFromSuperview();
}

// A page opens another by type: the class's own name constant, its interface
// file first; a name that makes nothing or another class answers null with
// one log line naming it.
TEST_F(ShellScreens, PagesLoadByTypeAndAMissingOrOtherClassAnswersNullWithOneLine) {
    {
        // The inner block ends this capture before the failing cases open theirs, so their log
        // lines can't mix with the ones checked here.
        core::LogCapture log;
        core::Ref<OFDeadEndErrorController> deadEnd = OFPages::load<OFDeadEndErrorController>();
        ASSERT_NE(deadEnd, nullptr);
        // typeid on a reference gives the object's real class. This rules out a derived page such
        // as OFMustBeOnlineErrorController, which would also fit the Ref and pass the null check.
        const OFDeadEndErrorController& made = *deadEnd;
        EXPECT_EQ(typeid(made), typeid(OFDeadEndErrorController));
        ASSERT_NE(deadEnd->messageView(), nullptr) << "made from its interface file, outlets set";
        EXPECT_NE(OFPages::load<OFMustBeOnlineErrorController>(), nullptr);
        // The name asks for the derived page while the type asks for its base; the load accepts
        // this because the check is "is a", not an exact match.
        EXPECT_NE(OFPages::load<OFDeadEndErrorController>(OFMustBeOnlineErrorController::kName), nullptr)
            << "a page is also its base";
        EXPECT_TRUE(log.lines().empty());
    }
    struct Case {
        const char* name;
        const char* line;
    };
    // The first name makes nothing. The second makes a real page, but not the
    // OFShowMessageAndReturnController asked for, so it is refused and the line says so.
    for (const Case& c : {Case{"NoSuchPage", "OFPages: no page named NoSuchPage"},
                          Case{OFDeadEndErrorController::kName,
                               "OFPages: the page named DeadEndError is of another class"}}) {
        core::LogCapture log{c.line};
        EXPECT_EQ(OFPages::load<OFShowMessageAndReturnController>(c.name), nullptr) << c.name;
        // Comparing the whole list checks the count as well as the text: a second line, or none,
        // fails.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.name;
    }
}

TEST_F(ShellScreens, TheCommonCellsAndHeaderLoadFromTheirFilesWithTheirOutlets) {
    core::Ref<ui::TableViewCell> made = OFControllerLoader::loadCell("DefaultLeading");
    // The loader returns the base cell type. The cast gives null both when nothing was loaded and
    // when the file made another class, so one assert covers the two.
    auto* leading = dynamic_cast<OFDefaultLeadingCell*>(made.get());
    ASSERT_NE(leading, nullptr);
    ASSERT_NE(leading->headerLabel(), nullptr);
    ASSERT_NE(leading->headerContainerView(), nullptr);
    ASSERT_NE(leading->leftIconView(), nullptr);
    ASSERT_NE(leading->rightIconView(), nullptr);
    ASSERT_NE(leading->secondFromRightIconView(), nullptr);

    leading->populateRightIconsAsComparison(nullptr);
    EXPECT_FALSE(leading->rightIconView()->isHidden());
    EXPECT_TRUE(leading->secondFromRightIconView()->isHidden()) << "only the local player's picture";
    // The header ends one icon gap to the left of the first visible icon, here the right one, as
    // the second icon is hidden.
    EXPECT_FLOAT_EQ(leading->headerContainerView()->frame().maxX(),
                    leading->rightIconView()->frame().origin.x - OFDefaultLeadingCell::kIconGap);
    // With both icons gone the header takes back their room: 320 less 10 on either side is 300.
    leading->disableBothRightIconViews();
    EXPECT_FLOAT_EQ(leading->headerContainerView()->frame().width(), 300) << "x 10 in a 320-wide cell";
    leading->onClickedLeftIcon();  // no target: nothing

    const core::Ref<ui::TableViewCell> messageCell = OFControllerLoader::loadCell("PlainMessageTrailing");
    auto* message = dynamic_cast<OFPlainMessageTrailingCell*>(messageCell.get());
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->messageLabel(), nullptr);
    const core::Ref<ui::TableViewCell> viewAllCell = OFControllerLoader::loadCell("TrailingViewAll");
    auto* viewAll = dynamic_cast<OFTrailingViewAllCell*>(viewAllCell.get());
    ASSERT_NE(viewAll, nullptr);
    EXPECT_NE(viewAll->viewAllLabel(), nullptr);

    core::Ref<OFPlainTableHeaderController> header = OFPages::load<OFPlainTableHeaderController>();
    auto* plain = header.get();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->headerLabel(), nullptr);
    ASSERT_NE(plain->bgView(), nullptr);
    core::Ref<ui::View> table = ui::View::viewWithFrame(gfx::makeRect(0, 0, 300, 400));
    // The table is only measured; the frame that changes is that of the header's own view. It
    // takes the table's width of 300 and is 60 high, whatever the table's height of 400.
    plain->resizeView(table.get());
    EXPECT_EQ(plain->view()->frame(), gfx::makeRect(0, 0, 300, 60));
}

}  // namespace
