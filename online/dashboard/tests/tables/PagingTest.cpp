// Paged lists: the load-more row's texts page by page through 95 records,
// taps while a page loads or after the last one, a failed page that is
// asked for again, and a page answered by a record source instead.
#include "online/dashboard/tables/OFTableCellBackgroundView.h"
#include "online/dashboard/tests/tables/TablePagesFixture.h"
#include "platform/ui/controls/Label.h"

using namespace tables_test;

namespace {

OFTableSequenceControllerLoadMoreCell* loadMoreCell(PlayerList& page) {
    const ui::IndexPath path = page.paginationCellIndexPath();
    page.tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, false);
    page.tableView()->layoutSubviews();
    return dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(
        page.tableView()->cellForRowAtIndexPath(path));
}

}  // namespace

TEST_F(TablePages, NinetyFiveRecordsPageThroughTheLoadMoreRow) {
    show();
    ASSERT_EQ(page->requests, std::vector<std::string>{"index"});
    answer(leaderboardPage(1).get());

    struct Step {
        int rowsShown;
        const char* main;
        const char* secondary;
    };
    const Step steps[] = {{25, "Load 25 More", "Showing 25 of 95"},
                          {50, "Load 25 More", "Showing 50 of 95"},
                          {75, "Load 20 More", "Showing 75 of 95"},
                          {95, "No More To Load", "Showing 95 of 95"}};
    for (uint32_t n = 1; n <= 4; ++n) {
        const Step& step = steps[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(rows(), step.rowsShown + 1);  // the records and the load-more row
        OFTableSequenceControllerLoadMoreCell* cell = loadMoreCell(*page);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->mainText(), step.main);
        EXPECT_EQ(cell->secondaryText(), step.secondary);
        if (n == 4) break;
        tap(page->paginationCellIndexPath());
        EXPECT_EQ(page->requests.back(), "page " + std::to_string(n + 1));
        EXPECT_EQ(loadMoreCell(*page)->mainText(), "Loading");
        answer(leaderboardPage(n + 1).get());
    }
    // Every record once, in server order.
    EXPECT_EQ(textAt({0, 0}), "1. Driver 1   3515 Kms");
    EXPECT_EQ(textAt({0, 94}), "95. Driver 95   37 Kms");

    const size_t asked = page->requests.size();
    tap(page->paginationCellIndexPath());
    EXPECT_EQ(page->requests.size(), asked) << "nothing is left to load";
}

TEST_F(TablePages, TheLoadMoreRowWearsTheListsRowLook) {
    show();
    answer(leaderboardPage(1).get());
    OFTableSequenceControllerLoadMoreCell* cell = loadMoreCell(*page);
    ASSERT_NE(cell, nullptr);
    const auto pictureOf = [](ui::TableViewCell* row) -> ui::Image* {
        auto* background = row ? dynamic_cast<OFTableCellBackgroundView*>(row->backgroundView()) : nullptr;
        return background ? background->image() : nullptr;
    };
    // The row pictures of the records above it: the load-more row wears one
    // of them, with light text, not a bare white row.
    ui::Image* const loadMore = pictureOf(cell);
    ASSERT_NE(loadMore, nullptr);
    EXPECT_TRUE(loadMore == pictureOf(page->tableView()->cellForRowAtIndexPath({0, 23})) ||
                loadMore == pictureOf(page->tableView()->cellForRowAtIndexPath({0, 24})));
    auto* main = static_cast<ui::Label*>(
        cell->contentView()->viewWithTag(OFTableSequenceControllerLoadMoreCell::kMainLabelTag));
    EXPECT_EQ(main->textColor(), gfx::Color::white());
}

TEST_F(TablePages, ASecondTapWhileAPageLoadsDoesNothing) {
    show();
    answer(leaderboardPage(1).get());
    tap(page->paginationCellIndexPath());
    tap(page->paginationCellIndexPath());
    EXPECT_EQ(page->requests, (std::vector<std::string>{"index", "page 2"}));
    EXPECT_TRUE(page->isLoadingNextPage());

    answer(leaderboardPage(2).get());
    EXPECT_FALSE(page->isLoadingNextPage());
    tap(page->paginationCellIndexPath());
    EXPECT_EQ(page->requests.back(), "page 3");
}

TEST_F(TablePages, AFailedPageIsReportedAndAskedForAgain) {
    show();
    answer(leaderboardPage(1).get());
    tap(page->paginationCellIndexPath());
    fail();

    EXPECT_EQ(page->alerts,
              std::vector<std::string>{"ZaruZudiv was unable to load more items. Please try again"});
    EXPECT_FALSE(page->isLoadingNextPage());
    EXPECT_EQ(rows(), 26) << "the rows shown stay";
    EXPECT_EQ(loadMoreCell(*page)->mainText(), "Load 25 More");

    tap(page->paginationCellIndexPath());
    EXPECT_EQ(page->requests, (std::vector<std::string>{"index", "page 2", "page 2"}));
}

TEST_F(TablePages, ATapOnTheTrailingRowOfAnEarlierSectionDoesNothing) {
    show();
    core::Ref<OFPaginatedSeries> sectioned = OFPaginatedSeries::paginatedSeries();
    for (int s = 0; s < 2; ++s) {
        core::Ref<OFTableSectionDescription> section =
            OFTableSectionDescription::sectionWithTitle("S" + std::to_string(s), leaderboardPage(1).get());
        sectioned->addObject(section.get());
    }
    answer(sectioned.get());
    page->onTrailingCellWasClickedForSection(0);
    EXPECT_EQ(page->requests, std::vector<std::string>{"index"});
    page->onTrailingCellWasClickedForSection(1);
    EXPECT_EQ(page->requests.back(), "page 2");
}

// A page given a record source (a scene's sample records) loads from it and
// never requests: the first load and every "load more" ask the source for
// their page number, each answered before the call returns (no loading row
// left turning), and a reload starts again from page 1.
TEST_F(TablePages, ARecordSourceAnswersEveryLoadInPlaceOfTheRequests) {
    std::vector<uint32_t> asked;
    page->setRecordSource([&asked](uint32_t n) {
        asked.push_back(n);
        return leaderboardPage(n);
    });
    show();
    EXPECT_EQ(asked, std::vector<uint32_t>{1});
    EXPECT_EQ(rows(), 26);
    for (uint32_t n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        tap(page->paginationCellIndexPath());
        EXPECT_EQ(asked.back(), n);
        EXPECT_FALSE(page->isLoadingNextPage());
    }
    EXPECT_EQ(rows(), 96);
    EXPECT_EQ(loadMoreCell(*page)->mainText(), "No More To Load");
    EXPECT_EQ(textAt({0, 94}), "95. Driver 95   37 Kms");

    page->reloadDataFromServer();
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3, 4, 1}));
    EXPECT_EQ(rows(), 26);
    EXPECT_TRUE(page->requests.empty()) << "the page's request hooks are never called";
}
