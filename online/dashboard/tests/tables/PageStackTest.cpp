// A table page in its dashboard stack: the stack's loading indicator (its
// view over the stack) while a request runs and the room it makes under
// the list for the panel, the empty-data page as the
// table's footer, what the page asks of its framed stack (users, game,
// hidden tab, badge), a tap on a row reaching the page, the keyboard going
// with the page, the head of the table with its header, and touches on a
// cell going to its content.
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFLoadingController.h"
#include "online/dashboard/frame/OFTabBar.h"
#include "online/dashboard/tables/OFEmptyDataSetController.h"
#include "online/dashboard/tables/OFTableView.h"
#include "online/dashboard/testing/DashboardStage.h"
#include "online/dashboard/tests/tables/TablePagesFixture.h"
#include "platform/ui/text/TextField.h"

using namespace tables_test;

namespace {

ui::testing::DriverOptions onClock(core::ManualClock& clock) {
    ui::testing::DriverOptions options;
    options.clock = &clock;
    return options;
}

// The loading screen's appear, then its fade-out, and a frame.
constexpr double kLoadingInAndOut = OFLoadingView::kAppearSeconds + OFLoadingView::kDisappearSeconds + 0.05;

class PageInStack : public TablePages {
protected:
    PageInStack() : stage(onClock(clock)) {}
    // The page as the root of the stage's framed dashboard stack: the stack
    // shown makes the page appear (its first request).
    void showInStack() {
        stage.show(page.get());
        stack = stage.navigation();
    }
    // The indicator's view while it is over the stack's view, else null.
    ui::View* indicatorOverTheStack() {
        OFLoadingController* indicator = stack->loadingIndicator();
        return indicator && indicator->view()->isDescendantOfView(stack->view()) ? indicator->view()
                                                                                 : nullptr;
    }

    // The first loading view in `view`'s tree, or null.
    static OFLoadingView* loadingViewIn(ui::View* view) {
        if (auto* loading = dynamic_cast<OFLoadingView*>(view)) return loading;
        for (const auto& sub : view->subviews())
            if (OFLoadingView* loading = loadingViewIn(sub.get())) return loading;
        return nullptr;
    }

    dashboardtesting::DashboardStage stage;
    OFFramedNavigationController* stack = nullptr;
};

TEST_F(PageInStack, TheStacksLoadingIndicatorIsOverItWhileTheRequestRuns) {
    showInStack();
    ASSERT_EQ(page->requests, std::vector<std::string>{"index"});
    ui::View* shown = indicatorOverTheStack();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(stack->loadingIndicator()->spinner()->isAnimating());
    EXPECT_TRUE(page->isShowingLoadingScreen());
    const core::Ref<ui::View> first = core::keepAlive(shown);
    answer(players(10, 3).get());
    EXPECT_FALSE(page->isShowingLoadingScreen());
    stage.driver().advance(kLoadingInAndOut);
    EXPECT_EQ(first->superview(), nullptr) << "the answer takes the indicator away";
    EXPECT_EQ(indicatorOverTheStack(), nullptr);

    page->reloadDataFromServer();
    const core::Ref<ui::View> second = core::keepAlive(indicatorOverTheStack());
    ASSERT_NE(second, nullptr);
    fail();
    stage.driver().advance(kLoadingInAndOut);
    EXPECT_EQ(second->superview(), nullptr) << "so does a failure";
    EXPECT_FALSE(page->isShowingLoadingScreen());
}

// A 40-row page reloading under the stack's indicator, from part way down
// and from its end: the list's bottom inset grows by how far the resting
// panel covers the list, so its last row can rest wholly above the panel;
// a list part way down does not move, one at its end follows it (the
// loading screen keeps the player's touches from the list); the answer
// takes the room away again and the list is back in its old range.
TEST_F(PageInStack, WhileTheIndicatorShowsTheLastRowRestsClearOfItsPanel) {
    const auto inWindow = [](ui::View* view, const gfx::Rect& rect) {
        return view->convertRectToView(rect, nullptr);
    };
    const struct Case {
        const char* what;
        bool atTheEnd;
    } cases[] = {{"part way down", false}, {"at its end", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newPage();
        showInStack();
        answer(players(40, 40).get());
        stage.driver().advance(kLoadingInAndOut);
        ui::TableView* list = table();
        const ui::EdgeInsets before = list->contentInset();
        const gfx::Point endBefore = list->maximumContentOffset();
        const gfx::Point start = c.atTheEnd ? endBefore : gfx::Point{0, 200};
        list->setContentOffset(start);

        page->reloadDataFromServer();
        stage.driver().advance(ui::ScrollView::kAnimationDuration + 0.05);
        ASSERT_TRUE(page->isShowingLoadingScreen());
        ui::View* panel = stack->loadingIndicator()->loadingView()->contentContainer();
        const float panelTop = inWindow(panel, panel->bounds()).minY();
        const float listBottom = inWindow(list, list->bounds()).maxY();
        ASSERT_LT(panelTop, listBottom) << "the panel covers the list's bottom";
        EXPECT_EQ(list->contentInset().bottom, before.bottom + listBottom - panelTop);
        EXPECT_EQ(list->contentOffset(), c.atTheEnd ? list->maximumContentOffset() : start);
        list->setContentOffset(list->maximumContentOffset());
        EXPECT_EQ(inWindow(list, list->rectForRowAtIndexPath({0, rows() - 1})).maxY(), panelTop)
            << "scrolled to its end, the last row rests on the panel";

        answer(players(40, 40).get());
        stage.driver().advance(kLoadingInAndOut);
        EXPECT_EQ(list->contentInset(), before);
        EXPECT_EQ(list->contentOffset(), endBefore) << "back in range, at its old end";
    }
}

TEST_F(PageInStack, ARequestAnsweredBeforeItReturnsShowsNoIndicator) {
    struct Case {
        const char* what;
        core::Ref<OFPaginatedSeries> answer;  // null: a failure
        int rows;
    } cases[] = {
        {"records", players(10, 3), 3},
        {"an empty list", OFPaginatedSeries::paginatedSeries(), 0},
        {"a failure", nullptr, 0},
    };
    for (const Case& c : cases) {
        newPage();
        page->answersAtOnce = c.answer;
        showInStack();
        EXPECT_EQ(page->requests, std::vector<std::string>{"index"}) << c.what;
        EXPECT_FALSE(page->isShowingLoadingScreen()) << c.what;
        // Not even on its way out: the indicator was never put over the stack.
        EXPECT_EQ(loadingViewIn(stack->view()), nullptr) << c.what;
        EXPECT_EQ(rows(), c.rows) << c.what;
    }
}

TEST_F(PageInStack, ATapOnARowReachesThePageWithItsRecord) {
    showInStack();
    answer(players(10, 3).get());
    EXPECT_EQ(stage.rowTexts(), (std::vector<std::string>{"player 10", "player 9", "player 8"}));
    stage.tapRow(1);
    EXPECT_EQ(page->clicked, std::vector<std::string>{"player 9"});
}

TEST_F(TablePages, OutsideADashboardStackNoIndicatorIsShown) {
    show();
    EXPECT_FALSE(page->isShowingLoadingScreen());
    answer(players(10, 3).get());
    EXPECT_EQ(rows(), 3);
}

TEST_F(TablePages, AnEmptyAnswerShowsTheEmptyDataPageAsTheTablesFooter) {
    show();
    answer(OFPaginatedSeries::paginatedSeries().get());
    auto* empty = dynamic_cast<OFEmptyDataSetController*>(page->emptyDataSetController());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), "No data results were found");
    EXPECT_EQ(table()->tableFooterView(), empty->view());
    EXPECT_EQ(empty->view()->frame().width(), table()->bounds().width());
    EXPECT_EQ(page->footersCreated, std::vector<ui::ViewController*>{empty});

    // The page's own page instead: shown as it is, no message asked.
    newPage();
    page->ownEmptyPage = ui::ViewController::viewController();
    show();
    answer(OFPaginatedSeries::paginatedSeries().get());
    EXPECT_EQ(page->emptyDataSetController(), page->ownEmptyPage.get());
    EXPECT_EQ(table()->tableFooterView(), page->ownEmptyPage->view());
    EXPECT_EQ(page->footersCreated, std::vector<ui::ViewController*>{page->ownEmptyPage.get()});
    EXPECT_EQ(page->messagesAsked, 0);

    // Records take the footer away.
    page->reloadDataFromServer();
    answer(players(10, 2).get());
    EXPECT_EQ(table()->tableFooterView(), nullptr);
    EXPECT_EQ(page->emptyDataSetController(), nullptr);
}

TEST_F(PageInStack, ThePageAsksItsStackForItsUsersGameHiddenTabAndBadge) {
    EXPECT_EQ(page->getPageContextUser(), nullptr);
    EXPECT_FALSE(page->isInHiddenTab());
    showInStack();
    core::Ref<OFUser> me = OFUser::user(), rival = OFUser::user();
    core::Ref<OFResource> game = OFUser::user();  // any record stands for the game
    stack->setCurrentUser(me.get());
    stack->setComparisonUser(rival.get());
    stack->setCurrentGameContext(game.get());
    EXPECT_EQ(page->getPageContextUser(), me.get());
    EXPECT_EQ(page->getPageComparisonUser(), rival.get());
    EXPECT_EQ(page->getPageContextGame(), game.get());
    EXPECT_FALSE(page->isInHiddenTab());
    stack->setIsInHiddenTab(true);
    EXPECT_TRUE(page->isInHiddenTab());

    // The badge goes to the stack's tab in a stack, else to the page's own.
    core::Ref<OFTabBar> bar = OFTabBar::tabBarWithFrame(gfx::makeRect(0, 0, 320, 36));
    core::Ref<OFTabBarItem> stackTab =
        OFTabBarItem::item(bar.get(), "Stack", "Stack", nullptr, nullptr, nullptr);
    core::Ref<OFTabBarItem> ownTab = OFTabBarItem::item(bar.get(), "Own", "Own", nullptr, nullptr, nullptr);
    stack->setOwningTabBarItem(stackTab.get());
    page->setOwningTabBarItem(ownTab.get());
    EXPECT_EQ(page->owningTabBarItem(), ownTab.get());
    page->setBadgeValue(4);
    EXPECT_EQ(stackTab->badgeView()->value(), 4);
    EXPECT_EQ(ownTab->badgeView()->value(), 0);
    newPage();
    page->setOwningTabBarItem(ownTab.get());
    page->setBadgeValue(2);
    EXPECT_EQ(ownTab->badgeView()->value(), 2);
}

TEST_F(TablePages, LeavingThePageTakesTheKeyboardAway) {
    show();
    core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(gfx::makeRect(0, 0, 200, 30));
    page->view()->addSubview(field.get());
    ASSERT_TRUE(field->becomeFirstResponder());
    page->viewWillDisappear(false);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TablePages, TheHeadOfTheTableIsItsHeaderWhenItHasOne) {
    show();
    answer(players(40, 40).get());
    table()->setTableHeaderView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 60)).get());
    table()->setContentOffset(gfx::Point{0, 900});
    page->scrollToTableHead(false);
    EXPECT_EQ(table()->contentOffset().y, 0) << "the header shows, not only the first row";
    table()->setTableHeaderView(nullptr);
    table()->setContentOffset(gfx::Point{0, 900});
    page->scrollToTableHead(false);
    EXPECT_EQ(table()->contentOffset().y, table()->rectForRowAtIndexPath({0, 0}).minY());
}

TEST_F(TablePages, ATouchOnACellGoesToItsContentUnlessTheTableEdits) {
    show();
    answer(players(10, 5).get());
    ASSERT_NE(dynamic_cast<OFTableView*>(table()), nullptr);
    table()->layoutSubviews();
    const gfx::Rect row = table()->rectForRowAtIndexPath({0, 1});
    const gfx::Point inRow{row.minX() + 40, row.midY()};
    ui::TableViewCell* cell = table()->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(table()->hitTest(inRow, nullptr), cell->contentView());
    table()->setEditing(true, false);
    EXPECT_NE(table()->hitTest(inRow, nullptr), cell->contentView());
}

}  // namespace
