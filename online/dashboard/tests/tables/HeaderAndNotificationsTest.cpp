// A list page's table header by controller name (made once, fitted to the
// page, dropped when the page names none), the container that holds the
// table, the poller's notifications merged while the page shows, and the
// load-more row fading into the first new record after a page.
#include <filesystem>
#include <fstream>

#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tests/tables/TablePagesFixture.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/layout/ClassRegistry.h"

using namespace tables_test;

namespace {

// The page listens for this name and the tests post under it, so both sides must use the same
// constant.
constexpr const char* kDiscovered = "PlayersDiscovered";

// Makes its 100 by 60 view in code, so no layout file is needed. Instead of resizing anything it
// remembers which view it was asked to fit, which leaves its height at 60 for the tests that
// measure where the rows start. The remembered pointer isn't owned and serves only for comparison.
class HeaderController : public ui::ViewController, public OFTableControllerHeader {
public:
    void loadView() override { setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 100, 60)).get()); }
    void resizeView(ui::View* pageView) override { fittedTo = pageView; }
    ui::View* fittedTo = nullptr;
};

// The player list with a header, a container or notifications, as asked.
class DressedList : public PlayerList {
public:
    // The constructor is protected, so pages are made here, where the style and the cell maker are
    // set before anyone can use the page. The maker answers any controller name with a PlayerCell
    // of that name.
    static core::Ref<DressedList> make() {
        core::Ref<DressedList> page(new DressedList);
        page->initWithStyle(ui::TableViewStyle::Plain);
        page->setCellMaker([](const std::string& name) {
            return core::Ref<OFTableCellHelper>(PlayerCell::make(name).get());
        });
        return page;
    }
    // The hooks below read the fields at each call, so a test can change a header name between two
    // loads and see the page react to it.
    std::optional<std::string> tableHeaderControllerName() override { return headerName; }
    std::optional<std::string> tableHeaderViewName() override { return headerViewName; }
    void onTableHeaderCreated(ui::ViewController* header) override { created.push_back(header); }
    core::Ref<ui::View> backgroundView() override { return container; }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string notificationToRefreshAfter() override { return kDiscovered; }

    std::optional<std::string> headerName, headerViewName;
    core::Ref<ui::View> container;
    // Gets one entry for each header made, which is how the tests count them. The entry is null
    // when the header is a view without a controller.
    std::vector<ui::ViewController*> created;

protected:
    DressedList() = default;
};

class DressedPages : public TablePages {
protected:
    DressedPages() {
        // The registered name is the prefix "OF", then the page's name "TestHeader", then
        // "Controller". All three have to agree for the loader to find the class.
        ui::ClassRegistry::shared().add<HeaderController, ui::ViewController>("OFTestHeaderController");
        OFControllerLoader::setClassNamePrefix("OF");
        // The fixture has already made a plain page. It is released before the dressed one takes
        // its place, and both references then point to the same object, so that inherited helpers
        // such as show() and answer() work on the dressed list.
        release(*page);
        dressed = DressedList::make();
        page = dressed;
    }
    // One test points the main bundle at the temporary folder. This body runs before the members
    // are destroyed, so the bundle is unset while the folder still exists.
    ~DressedPages() override { core::Bundle::setMainBundle(nullptr); }
    void post(core::Object* records) {
        core::NotificationCenter::defaultCenter().postNotificationName(kDiscovered, records);
    }
    OFControllerLoader::Settings loaderSettings;  // the loader's for the test
    core::testing::TempDir dir;
    core::Ref<DressedList> dressed;
};

}  // namespace

TEST_F(DressedPages, TheHeaderControllerIsMadeOnceFittedAndDroppedWhenNoneIsNamed) {
    dressed->headerName = "TestHeader";
    show();
    answer(players(3, 3).get());
    ASSERT_EQ(dressed->created.size(), 1u);
    auto* header = dynamic_cast<HeaderController*>(dressed->tableHeaderController());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->fittedTo, page->view());
    EXPECT_EQ(table()->tableHeaderView(), header->view());
    // The header controller's view is 60 high, so the first row starts at 60.
    EXPECT_EQ(table()->rectForRowAtIndexPath({0, 0}).origin.y, 60) << "the rows start below it";

    page->reloadDataFromServer();
    answer(players(3, 3).get());
    EXPECT_EQ(dressed->created.size(), 1u) << "kept across loads";
    EXPECT_EQ(dressed->tableHeaderController(), header);

    // Clearing the name does nothing by itself; the header goes with the next load, when the page
    // finds no name.
    dressed->headerName.reset();
    page->reloadDataFromServer();
    answer(players(3, 3).get());
    EXPECT_EQ(table()->tableHeaderView(), nullptr);
}

// In a framed stack the page's view is the wrapper round its table, inset
// from its edges: the header fits the table's view, not the wider wrapper.
TEST_F(DressedPages, AHeaderInAFramedStackFitsTheWrappedViewNotTheWrapper) {
    dressed->headerName = "TestHeader";
    page->view()->setFrame(gfx::makeRect(0, 20, 320, 440));
    core::Ref<OFFramedContentWrapperView> wrapper =
        OFFramedContentWrapperView::wrapperWithWrappedView(page->view());
    wrapper->setContentInsets(OFEdgeInsets{8, 12, 8, 12});
    // Taken before setView, because from then on page->view() answers the wrapper and the inner
    // view could no longer be reached that way.
    ui::View* wrapped = page->view();
    page->setView(wrapper.get());
    window->addSubview(wrapper.get());
    page->viewWillAppear(false);
    page->viewDidAppear(false);
    answer(players(3, 3).get());
    auto* header = dynamic_cast<HeaderController*>(dressed->tableHeaderController());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->fittedTo, wrapped);
}

TEST_F(DressedPages, AHeaderViewByNameComesFromItsFileOnce) {
    const std::filesystem::path ui = std::filesystem::path(dir.path()) / "ui";
    std::filesystem::create_directories(ui);
    // The file name is the header's name "Banner", the suffix "Of" set below and the extension.
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the loader looks for it.
    std::ofstream(ui / "BannerOf.layout")
        << R"(<layout version="1"><object id="b" class="View" frame="0 0 320 40"/></layout>)";
    // The page's pictures (the cells' backgrounds) stay at hand: whether they
    // are looked up here depends on what the tests before this one cached.
    for (const auto& picture : std::filesystem::directory_iterator(core::Bundle::mainBundle()->bundlePath()))
        if (picture.path().extension() == ".png")
            std::filesystem::create_symlink(picture.path(),
                                            std::filesystem::path(dir.path()) / picture.path().filename());
    // This has to come after the loop above, which still lists the pictures of the bundle used
    // until now.
    core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
    OFControllerLoader::setAssetFileSuffix("Of");
    dressed->headerViewName = "Banner";
    show();
    answer(players(3, 3).get());
    ui::View* header = dressed->tableHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(table()->tableHeaderView(), header);
    EXPECT_EQ(table()->rectForRowAtIndexPath({0, 0}).origin.y, 40);
    // The hook ran once and was given null, because a view loaded by name comes without a
    // controller.
    EXPECT_EQ(dressed->created, std::vector<ui::ViewController*>{nullptr});
    page->reloadDataFromServer();
    answer(players(3, 3).get());
    EXPECT_EQ(dressed->tableHeaderView(), header) << "kept across loads";
}

TEST_F(DressedPages, AContainerHoldsTheTableAndThePageStillReachesIt) {
    dressed->container = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 440));
    page->view()->setFrame(gfx::makeRect(0, 20, 320, 440));
    EXPECT_EQ(page->view(), dressed->container.get());
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->superview(), dressed->container.get());
    // The table's place is relative to the container. The container carries the offset of 20, so
    // the table must stay at 0 or the page would be moved down twice.
    EXPECT_EQ(table()->frame().origin, (gfx::Point{0, 0}));
    window->addSubview(page->view());
    page->viewWillAppear(false);
    page->viewDidAppear(false);
    answer(players(3, 3).get());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(textAt({0, 2}), "player 1");
}

TEST_F(DressedPages, PolledRecordsAreMergedOnlyWhileThePageShows) {
    show();
    answer(players(3, 3).get());
    // Three rows and two new records make 5, with the newest on top.
    post(players(5, 2).get());  // players 5 and 4, newer: on top
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(textAt({0, 0}), "player 5");
    post(page.get());  // not a series of records: ignored
    EXPECT_EQ(rows(), 5);

    page->viewWillDisappear(false);
    post(players(7, 2).get());
    EXPECT_EQ(rows(), 5) << "gone from the screen";
    page->viewWillAppear(false);
    // The same two records are sent again now that the page is back, and this time they are
    // merged: 5 + 2 = 7.
    post(players(7, 2).get());
    EXPECT_EQ(rows(), 7);
}

TEST_F(TablePages, TheLoadMoreRowFadesIntoTheFirstNewRecord) {
    show();
    answer(leaderboardPage(1).get());
    const ui::IndexPath loadMore = page->paginationCellIndexPath();
    // The first page's 25 records fill rows 0 to 24, so the load-more row is row 25.
    ASSERT_EQ(loadMore.row, 25);
    // The table has a cell only for rows in view, so the load-more row is scrolled in and laid out
    // before its cell is asked for.
    table()->scrollToRowAtIndexPath(loadMore, ui::TableViewScrollPosition::Bottom, false);
    table()->layoutSubviews();
    ui::TableViewCell* old = table()->cellForRowAtIndexPath(loadMore);
    ASSERT_NE(old, nullptr);
    tap(loadMore);
    answer(leaderboardPage(2).get());

    // The same index path now means something else: row 25 holds record 26, the first of the
    // second page.
    ui::TableViewCell* first = table()->cellForRowAtIndexPath(loadMore);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textLabel()->text(), "26. Driver 26   2590 Kms");
    // The presentation is what shows on the screen at this moment; an alpha below 1 means that the
    // fade has begun and not ended.
    EXPECT_LT(first->presentation().alpha, 1);
    // Moves the stepped clock on one frame at a time and lets the run loop fire what is due
    // without waiting. The extra 0.05 s carries it past the end of the animation, so that rounding
    // in the steps can't leave the last frame out.
    for (double t = 0; t < ui::TableView::kRowAnimationDuration + 0.05; t += ui::FrameTimer::kInterval) {
        clock.advance(ui::FrameTimer::kInterval);
        core::RunLoop::current()->runOnce(false);
    }
    EXPECT_EQ(first->presentation().alpha, 1);
    EXPECT_NE(old->superview(), table()) << "the old row has faded out";
}
