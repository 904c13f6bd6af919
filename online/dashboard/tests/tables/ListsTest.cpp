// Lists: the empty-data footer, records added by a notification (inserted
// in long lists, at the end of one counted from the bottom, reloaded in
// short and paged ones), streamed windows, and a page's hooks checked when
// compiling, and one that forgets a hook it needs.
#include "online/dashboard/tests/tables/TablePagesFixture.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include "online/dashboard/tables/OFTableSingleControllerHelper.h"
#include "online/dashboard/tables/OFTableStaticControllerHelper.h"
#include "platform/core/Exception.h"

using namespace tables_test;

// Runs three replies without records, a new page for each. What decides the footer is whether a
// section is left after empty ones are dropped: a leading cell keeps its section, so that page has
// content although it has no records.
TEST_F(TablePages, AnEmptySectionListShowsTheFooterAnEmptySectionDoesNot) {
    struct Case {
        const char* name;
        bool sectioned;
        std::optional<std::string> leading;
        bool footer;
    };
    const Case cases[] = {
        {"no records", false, std::nullopt, true},
        {"a section without records is dropped", true, std::nullopt, true},
        {"a section kept by its leading cell", true, "Lead", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newPage();
        page->leadingName = c.leading;
        show();
        core::Ref<OFPaginatedSeries> reply = OFPaginatedSeries::paginatedSeries();
        // Without this section the reply holds nothing at all; with it the reply holds one object
        // whose own list is empty, so counting the reply's objects would not be enough to find it
        // empty.
        if (c.sectioned)
            reply->addObject(OFTableSectionDescription::sectionWithTitle("Empty", players(0, 0).get()).get());
        answer(reply.get());
        EXPECT_EQ(page->emptyDataSetMessage().has_value(), c.footer);
        if (c.footer) {
            EXPECT_EQ(*page->emptyDataSetMessage(), "No data results were found");
            EXPECT_EQ(page->emptyDataSetView()->superview(), table());
        }
        page->view()->removeFromSuperview();
    }
}

// The rows' own pictures part them: a page's table draws no separator lines.
TEST_F(TablePages, RowsShowNoSeparatorLines) {
    show();
    answer(players(10, 3).get());
    EXPECT_EQ(table()->separatorStyle(), ui::TableViewSeparatorStyle::None);
    ui::TableViewCell* cell = table()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->separatorView()->isHidden());
}

TEST_F(TablePages, AFilledReplyRemovesTheFooterAndABadReplyKeepsWhatIsShown) {
    show();
    answer(OFPaginatedSeries::paginatedSeries().get());
    ASSERT_TRUE(page->emptyDataSetMessage());
    page->reloadDataFromServer();
    answer(players(10, 3).get());
    EXPECT_FALSE(page->emptyDataSetMessage());
    EXPECT_EQ(rows(), 3);

    // The second reload fails with 3 rows on show. A page that cleared its list when a request
    // starts would have 0 rows at the check below.
    page->reloadDataFromServer();
    fail();
    EXPECT_EQ(rows(), 3);
}

TEST_F(TablePages, NotifiedRecordsAreInsertedInLongListsAndReloadShortAndPagedOnes) {
    struct Case {
        const char* name;
        int records;
        bool paged;
        bool reloads;
    };
    // The record count is read for the unpaged cases alone; the paged case gets its 25 from
    // leaderboardPage, the first page of 95 records.
    const Case cases[] = {
        {"short list", 5, false, true},
        {"long list", 40, false, false},
        {"paged list", 25, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newPage();
        show();
        answer(c.paged ? leaderboardPage(1, 95, 25).get() : players(100, c.records).get());
        // Both counts are taken after the first answer, so the checks below measure just what the
        // notification changes: two more rows, and whether the reload counter rose at all.
        const int before = rows();
        const int reloads = page->reloads;

        page->refreshDataIncrementally({player(102), player(101)});
        EXPECT_EQ(rows(), before + 2);
        EXPECT_EQ(page->reloads > reloads, c.reloads);
        if (!c.paged) {
            // Newest first: the notified records lead the list.
            EXPECT_EQ(textAt({0, 0}), "player 102");
            // The old first row has moved down by two: 102 and 101 keep the order they were passed
            // in and stand at rows 0 and 1.
            EXPECT_EQ(textAt({0, 2}), "player 100");
        }
        if (!c.paged) {
            page->refreshDataIncrementally({player(101)});
            EXPECT_EQ(rows(), before + 2) << "a record already shown is not added again";
        }
        page->view()->removeFromSuperview();
    }
}

// A long list counted from the bottom gets notified records as rows at its
// end: the rows shown keep their cells, records and places (a frame redraws
// only the new rows), and the new rows show the new records.
TEST_F(TablePages, NotifiedRecordsJoinALongBottomUpListAtItsEndWithoutMovingTheRowsShown) {
    // Set before the page is shown. The same 40 records then run upwards, with player 61 at row 0
    // and player 100 at row 39.
    page->bottomUp = true;
    show();
    answer(players(100, 40).get());
    ASSERT_EQ(rows(), 40);
    table()->layoutSubviews();
    // A snapshot of a visible row. The pointer identifies the cell for the later lookup, while
    // text and frame are copies that the refresh cannot change.
    struct Shown {
        ui::TableViewCell* cell;
        std::string text;
        gfx::Rect frame;
    };
    std::vector<Shown> before;
    for (ui::TableViewCell* cell : table()->visibleCells())
        before.push_back({cell, cell->textLabel()->text(), cell->frame()});
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().text, "player 100") << "scrolled to the newest record, the last row";

    page->refreshDataIncrementally({player(102), player(101)});
    // Lays the table out again before cells are looked up, so the comparison sees the state after
    // the insert and not a pending one.
    table()->layoutSubviews();
    EXPECT_EQ(rows(), 42);
    for (const Shown& shown : before) {
        SCOPED_TRACE(shown.text);
        // Looked up by cell, not by row number: a cell reused for another row still gives a path,
        // and then its text or frame fails to match.
        const std::optional<ui::IndexPath> path = table()->indexPathForCell(shown.cell);
        if (!path) continue;  // scrolled out of sight
        EXPECT_EQ(shown.cell->textLabel()->text(), shown.text);
        EXPECT_EQ(shown.cell->frame(), shown.frame);
        // A missing record, or one that is not an OFUser, becomes an empty name below and fails
        // the comparison instead of crashing the test.
        auto* record = dynamic_cast<OFUser*>(page->recordAtIndexPath(*path));
        EXPECT_EQ(record ? record->name() : "", shown.text) << "the row's cell shows the row's record";
    }
    EXPECT_EQ(textAt({0, 41}), "player 102");
    EXPECT_EQ(textAt({0, 40}), "player 101");
    EXPECT_EQ(textAt({0, 39}), "player 100");
    EXPECT_EQ(textAt({0, 0}), "player 61");
}

// The offset asked for is the first visible row less five, but not below zero: row 12 gives 7 and
// row 500 gives 495, while row 3 gives 0.
TEST_F(TablePages, AStreamingListAsksForTheWindowFiveRowsAboveTheFirstVisible) {
    page->streaming = true;
    show();
    core::Ref<OFPaginatedSeries> window = players(1000, 25);
    // The reply carries 25 records, yet the table gets 1000 rows, so the row count comes from this
    // header and not from the records received.
    window->setHeader(OFPaginatedSeriesHeader::withValues(0, 1, 40, 25, 1000).get());
    answer(window.get());
    EXPECT_EQ(rows(), 1000) << "sized to the server's total, no load-more row";

    struct Case {
        int firstVisible;
        const char* asked;
    };
    for (const Case& c :
         {Case{0, "offset 0"}, Case{3, "offset 0"}, Case{12, "offset 7"}, Case{500, "offset 495"}}) {
        SCOPED_TRACE(c.firstVisible);
        table()->scrollToRowAtIndexPath({0, c.firstVisible}, ui::TableViewScrollPosition::Top, false);
        table()->layoutSubviews();
        // Called directly, so the test need not wait for the delay that scrolling puts before a
        // request.
        page->downloadCurrentStreamingPage();
        EXPECT_EQ(page->requests.back(), c.asked);
    }
    // Just the first window, rows 0 to 24, has been answered so far; the request for offset 495 is
    // still open.
    EXPECT_EQ(textAt({0, 480}), "") << "rows outside the loaded window are placeholders";

    // Records count down from 505 and the window starts at row 495, so row 500 shows player 505 -
    // 5 = 500.
    core::Ref<OFPaginatedSeries> later = players(505, 25);
    later->setHeader(OFPaginatedSeriesHeader::withValues(495, 20, 40, 25, 1000).get());
    answer(later.get());
    EXPECT_EQ(rows(), 1000);
    EXPECT_EQ(textAt({0, 500}), "player 500");
}

// A row asked for past a list's rows is a programming error: past a paged
// list's count an assertion with the row and the count; past a streaming
// list's whole set the unhandled cell type, in its own words.
TEST_F(TablePages, ACellAskedForPastTheRowsIsAProgrammingError) {
    struct Case {
        bool streaming;
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {false, core::kInternalInconsistency,
         "Somehow we are requesting a cell outside of the number of rows we have. (expecting 7 but only "
         "have "},
        {true, "NSTypeException", "Unhandledn cell type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newPage();
        page->streaming = c.streaming;
        show();
        core::Ref<OFPaginatedSeries> three = players(0, 3);
        three->setHeader(OFPaginatedSeriesHeader::withValues(0, 1, 1, 3, 3).get());
        answer(three.get());
        try {
            // Asked of the page itself with row 7, while the reply holds 3 records. Both kinds of
            // list must throw, but with different exception names.
            page->tableViewCellForRowAtIndexPath(table(), {0, 7});
            ADD_FAILURE() << "no exception";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.name(), c.name);
            // Matches a part of the reason, so the paged case can leave out the count that follows
            // "only have".
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
        page->view()->removeFromSuperview();
    }
}

// A request waits until rows stop coming into view. Three scrolls 0.05 s apart each restart the
// wait, and the pause after the last one lets a single request out.
TEST_F(TablePages, RowsComingIntoViewPushTheStreamingRequestBackToOne) {
    page->streaming = true;
    show();
    core::Ref<OFPaginatedSeries> window = players(1000, 25);
    window->setHeader(OFPaginatedSeriesHeader::withValues(0, 1, 40, 25, 1000).get());
    answer(window.get());
    const size_t asked = page->requests.size();
    for (int row : {30, 60, 90}) {
        table()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        table()->layoutSubviews();
        // The clock moves by hand, and work that has come due is run by the run loop, so both
        // steps are needed after each scroll.
        clock.advance(0.05);
        core::RunLoop::main()->runOnce(false);
    }
    EXPECT_EQ(page->requests.size(), asked) << "still scrolling: nothing asked yet";
    clock.advance(0.2);
    core::RunLoop::main()->runOnce(false);
    ASSERT_EQ(page->requests.size(), asked + 1);
    // The offset follows the last scroll: 90 - 5 = 85. Rows 30 and 60 never lead to a request.
    EXPECT_EQ(page->requests.back(), "offset 85");
    EXPECT_FALSE(page->hasPendingStreamingRequest());
}

namespace {

// The helpers' hooks checked when compiling: a page without a pure hook
// cannot be made; a registered list page names its empty-data page and, when
// it streams, its streamed request (OFListHooksSupplied, asked by
// ui::ClassRegistry::add; a registration that fails it does not compile:
// Dashboard.ARegisteredPageLackingARequiredHookDoesNotCompile).
class Mapless : public OFTableSequenceControllerHelper {
public:
    void doIndexAction(const OFDelegate&, const OFDelegate&) override {}
};
class Unasking : public OFTableSequenceControllerHelper {
public:
    void populateResourceMap(OFResourceControllerMap&) override {}
};
// Has both pure hooks, so it can be made, but says nothing about its empty-data page. The classes
// derived from it add one answer at a time.
class Forgetful : public Unasking {
public:
    static core::Ref<Forgetful> make() {
        core::Ref<Forgetful> page(new Forgetful);
        page->initWithStyle(ui::TableViewStyle::Plain);
        return page;
    }
    // Answers at once with no records.
    void doIndexAction(const OFDelegate& success, const OFDelegate&) override {
        // Success is invoked before the call returns, so a test reaches the empty-data step
        // without answering a request itself.
        success.invoke(OFPaginatedSeries::paginatedSeries().get());
    }
    bool canReceiveCallbacksNow() override { return true; }
};
class Messaged : public Forgetful {
public:
    std::string noDataFoundMessage() override { return "None"; }
};
// Returning null does not matter here: the check is made when compiling, so it can see that the
// hook is overridden but not what it returns.
class OwnEmptyPage : public Forgetful {
public:
    core::Ref<ui::ViewController> noDataFoundViewController() override { return nullptr; }
};
class NoEmptyPage : public Forgetful {
public:
    bool shouldDisplayEmptyDataSet() override { return false; }
};
// Derives from Messaged so that the empty-data rule is already met and the streaming hooks alone
// decide the check.
class Streaming : public Messaged {
public:
    bool hasStreamingSections() override { return true; }
};
// Supplies the streamed request but not the cell name, which shows that one of the two is not
// enough.
class StreamingWithoutName : public Streaming {
public:
    void doIndexActionWithOffset(uint32_t, const OFDelegate&, const OFDelegate&) override {}
};
class StreamingNamed : public StreamingWithoutName {
public:
    std::string cellControllerNameForStreamingCells() override { return "Placeholder"; }
};
class Single : public OFTableSingleControllerHelper {
public:
    Sections tableSectionDescriptionsForResource(core::Object*) override { return {}; }
};
class Unbuilt : public OFTableStaticControllerHelper {};

static_assert(std::is_abstract_v<Mapless> && std::is_abstract_v<Unasking>, "a list maps and asks");
static_assert(std::is_abstract_v<Single>, "a single-record page asks for its record");
static_assert(std::is_abstract_v<Unbuilt>, "a static page builds its sections");
// Being abstract cannot catch this class, since no pure hook is left open; that is why the
// separate check on the next assertion exists.
static_assert(!std::is_abstract_v<Forgetful>);
static_assert(!OFListHooksSupplied<Forgetful>, "no empty-data page named");
static_assert(OFListHooksSupplied<Messaged> && OFListHooksSupplied<OwnEmptyPage> &&
              OFListHooksSupplied<NoEmptyPage>);
static_assert(!OFListHooksSupplied<Streaming> && !OFListHooksSupplied<StreamingWithoutName>,
              "a streaming list names its streamed request and cell");
static_assert(OFListHooksSupplied<StreamingNamed>);
// The base class's own constant must agree with the check, for a page that passes it and for one
// that does not.
static_assert(OFTableSequenceControllerHelper::kRegistrable<Messaged> &&
              !OFTableSequenceControllerHelper::kRegistrable<Forgetful>);

}  // namespace

// A page made without registration meets what the check would have said
// when the hook is reached.
TEST_F(TablePages, AnUnregisteredListWithoutItsEmptyDataMessageSaysWhichHookItForgot) {
    // Made through its own make(), which does not go through the registry, so the compile-time
    // check is not asked.
    core::Ref<Forgetful> forgetful = Forgetful::make();
    forgetful->view();
    try {
        // Appearing starts the load, which is answered at once with no records; the page then
        // needs its message, and the assertion comes out through this call.
        forgetful->viewDidAppear(false);
        FAIL() << "no assertion";
    } catch (const core::AssertionFailure& failure) {
        EXPECT_NE(failure.message().find("forgot to override 'noDataFoundMessage'"), std::string::npos)
            << failure.message();
        // The message must name the class as well as the hook, so that the page at fault can be
        // found.
        EXPECT_NE(failure.message().find("Forgetful"), std::string::npos) << failure.message();
    }
}

TEST_F(TablePages, WithoutACellMakerCellsComeFromTheLoaderAndAnUnknownNameIsAProgrammingError) {
    // Removes the maker before the page is shown, leaving the loader as the source of cells; it
    // finds none named 'Player'.
    page->setCellMaker(nullptr);
    show();
    try {
        // Rows exist once this answer arrives, so the first cell is asked for here and not in
        // show(), which stays outside the try block.
        answer(players(3, 3).get());
        FAIL() << "no assertion";
    } catch (const core::AssertionFailure& failure) {
        EXPECT_NE(failure.message().find("Expected UITableCellView named 'Player'"), std::string::npos)
            << failure.message();
    }
}
