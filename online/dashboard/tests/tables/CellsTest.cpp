// Cells and their backgrounds: who hears of a record change, the default
// painting by row kind, redrawing only on change, rounded corners, which
// backgrounds share one picture, and
// row heights measured with one cached cell per controller name.
#include "online/dashboard/tests/tables/TablePagesFixture.h"

#include <algorithm>

#include "online/dashboard/tables/OFTableCellBackgroundView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/images/Image.h"

using namespace tables_test;

// The plain call tells the owning page once, so the count goes from 0 to 1. The form with a cell
// index swaps the record and leaves the count at 1. Both forms must still reach the cell itself,
// which is why its own change count ends at 2.
TEST_F(TablePages, ChangeResourceTellsThePageAndTheStreamingFormDoesNot) {
    core::Ref<PlayerCell> cell = PlayerCell::make("Player");
    cell->setOwningTable(page.get());
    cell->changeResource(player(7).get());
    EXPECT_EQ(page->resourceNotices, 1);
    EXPECT_EQ(cell->textLabel()->text(), "player 7");
    cell->changeResourceWithCellIndex(player(8).get(), 3);
    EXPECT_EQ(page->resourceNotices, 1);
    EXPECT_EQ(cell->textLabel()->text(), "player 8");
    EXPECT_EQ(cell->changes, 2);

    // Asked by a page: its owner is told, whichever page asks.
    core::Ref<PlayerList> other = PlayerList::make();
    // Two more calls raise the owner's count from 1 to 3, although the second is asked by a page
    // that doesn't own the cell. The asker's own count staying at 0 shows that ownership, not the
    // caller, decides who hears of the change.
    cell->changeResourceAskedBy(*page, player(10).get());
    cell->changeResourceAskedBy(*other, player(11).get());
    EXPECT_EQ(page->resourceNotices, 3);
    EXPECT_EQ(other->resourceNotices, 0);
    EXPECT_EQ(cell->textLabel()->text(), "player 11");

    page = nullptr;  // the cell holds its page weakly
    // With the owner gone both forms must still run, with no page to tell. The asking page isn't
    // told in its place, so its count stays at 0.
    cell->changeResource(player(9).get());
    cell->changeResourceAskedBy(*other, player(12).get());
    EXPECT_EQ(cell->owningTable(), nullptr);
    EXPECT_EQ(other->resourceNotices, 0);
}

TEST_F(TablePages, BackgroundSettersRedrawOnlyOnChange) {
    core::Ref<OFTableCellBackgroundView> view = OFTableCellBackgroundView::defaultBackgroundView();
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->edgeStyle(), OFTableCellBackgroundView::kEdgeNone);
    // The flag is cleared before each check, so that what is read afterwards can only come from
    // the setters called in between.
    view->clearNeedsDisplay();
    view->setEdgeStyle(2);
    EXPECT_TRUE(view->needsDisplay());
    view->clearNeedsDisplay();
    // The style is already 2 and the view was not tiled, so neither call changes what would be
    // drawn and neither may mark the view.
    view->setEdgeStyle(2);
    view->setTileImage(false);
    EXPECT_FALSE(view->needsDisplay());
}

TEST_F(TablePages, RoundedEdgesLeaveTheCornersOfTheirStyleUnpainted) {
    // A picture of 4 by 4 pixels with 4 bytes each, all 255, is fully opaque. A pixel the view
    // paints therefore ends with alpha above 0, and one it leaves out keeps alpha 0.
    const std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    core::Ref<gfx::Image> white = gfx::Image::imageWithRGBA(rgba.data(), 4, 4);
    ASSERT_NE(white, nullptr);
    struct Case {
        int style;
        bool topCorners, bottomCorners;  // painted
    };
    // Style 0 cuts the top corners, 1 the bottom ones, 2 all four, and 3 none.
    for (const Case& c :
         {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}, Case{3, true, true}}) {
        SCOPED_TRACE(c.style);
        core::Ref<OFTableCellBackgroundView> view =
            OFTableCellBackgroundView::viewWithImageName(gfx::makeRect(0, 0, 300, 44), "", c.style);
        view->setImage(ui::Image::withImage(white.get()).get());
        core::Ref<gfx::BitmapContext> context = gfx::BitmapContext::create(
            nullptr, 300, 44, 8, 300 * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
        // Moving up by the height of 44 and then flipping y maps the view's y = 0 to the context's
        // y = 44 and y = 44 to 0. Row 0 of the bitmap's data is then the view's top row, which the
        // corner checks below count on. The two calls can't be swapped without changing the
        // offset.
        context->translateCTM(0, 44);
        context->scaleCTM(1, -1);  // view points: y down
        // drawRect is given only a rectangle, so it draws into whichever context is current. The
        // push has to be matched by the pop, or later drawing would still land in this bitmap.
        gfx::pushContext(context.get());
        view->drawRect(gfx::makeRect(0, 0, 300, 44));
        gfx::popContext();
        // Reads the alpha byte, the fourth of each pixel because alpha is stored last. With 1200
        // bytes to a row, painted(299, 43) looks at 43 * 1200 + 299 * 4 + 3 = 52799, the last byte
        // of the 52800 in the bitmap.
        auto painted = [&](int x, int y) {
            return context->data()[size_t(y) * size_t(context->bytesPerRow()) + size_t(x) * 4 + 3] > 0;
        };
        EXPECT_EQ(painted(0, 0), c.topCorners);
        EXPECT_EQ(painted(299, 0), c.topCorners);
        EXPECT_EQ(painted(0, 43), c.bottomCorners);
        EXPECT_EQ(painted(299, 43), c.bottomCorners);
        // The middle is checked for each style because a view that painted nothing would otherwise
        // pass the case where all four corners are empty.
        EXPECT_TRUE(painted(150, 22));
    }
}

TEST_F(TablePages, BackgroundsShareAPictureOnlyWhenTheyDrawTheSame) {
    const std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    core::Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(rgba.data(), 4, 4);
    core::Ref<ui::Image> picture = ui::Image::withImage(pixels.get());
    // Both pictures wrap the same pixels and differ only as objects, so the last case below shows
    // that equal content isn't enough for sharing.
    core::Ref<ui::Image> other = ui::Image::withImage(pixels.get());
    // Builds a new view on each call, so equal keys can only come from equal settings and not from
    // asking the same view twice. The key is turned into an optional pair to make it comparable;
    // it carries a plain pointer to the source, and both pictures outlive the comparisons.
    auto keyOf = [](ui::Image* image, int style, bool tiled, float originY = 0) {
        core::Ref<OFTableCellBackgroundView> view =
            OFTableCellBackgroundView::viewWithImageName(gfx::makeRect(0, 0, 300, 44), "", style);
        view->setImage(image);
        view->setTileImage(tiled);
        // An originY other than 0 stands for bounds that have been scrolled; the size stays at 300
        // by 44.
        view->setBounds(gfx::makeRect(0, originY, 300, 44));
        std::optional<ui::SharedPictureKey> key = view->sharedPictureKey();
        return key ? std::optional<std::pair<core::Object*, uint32_t>>({key->source, key->variant})
                   : std::nullopt;
    };
    const auto plain = keyOf(picture.get(), OFTableCellBackgroundView::kEdgeNone, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(keyOf(picture.get(), OFTableCellBackgroundView::kEdgeNone, false), plain);
    EXPECT_EQ(keyOf(picture.get(), 7, false), plain);  // any other style draws the plain rectangle
    struct Case {
        const char* what;
        std::optional<std::pair<core::Object*, uint32_t>> key;
    };
    // Each case differs from the plain key in one setting only: the edge style, the tiling or the
    // picture. The cases are compared with the plain key, not with one another.
    for (const Case& c :
         {Case{"top corners", keyOf(picture.get(), OFTableCellBackgroundView::kEdgeTop, false)},
          Case{"bottom corners", keyOf(picture.get(), OFTableCellBackgroundView::kEdgeBottom, false)},
          Case{"all corners", keyOf(picture.get(), OFTableCellBackgroundView::kEdgeAll, false)},
          Case{"tiled", keyOf(picture.get(), OFTableCellBackgroundView::kEdgeNone, true)},
          Case{"another picture", keyOf(other.get(), OFTableCellBackgroundView::kEdgeNone, false)}}) {
        SCOPED_TRACE(c.what);
        // An empty key would also be unequal to the plain one, so the test first makes sure that
        // there is a key at all.
        ASSERT_TRUE(c.key);
        EXPECT_NE(c.key, plain);
    }
    // No picture, or bounds scrolled away from the origin: a store of its own.
    EXPECT_FALSE(keyOf(nullptr, OFTableCellBackgroundView::kEdgeNone, false));
    EXPECT_FALSE(keyOf(picture.get(), OFTableCellBackgroundView::kEdgeNone, false, 5));
}

TEST_F(TablePages, RowsArePaintedByKindUnlessTheCellPaintsItself) {
    core::Ref<PlayerCell> cell = PlayerCell::make("Player");
    page->configureCell(cell.get(), false, false, true);
    auto* background = dynamic_cast<OFTableCellBackgroundView*>(cell->backgroundView());
    ASSERT_NE(background, nullptr);
    EXPECT_NE(dynamic_cast<OFTableCellBackgroundView*>(cell->selectedBackgroundView()), nullptr);
    // One call on the cell has to reach both the normal and the selected background, so that the
    // row keeps its shape when it is selected.
    cell->setEdgeStyle(0);
    EXPECT_EQ(background->edgeStyle(), 0);
    EXPECT_EQ(static_cast<OFTableCellBackgroundView*>(cell->selectedBackgroundView())->edgeStyle(), 0);

    // A configured cell keeps its background views.
    page->configureCell(cell.get(), false, false, false);
    // The pointer is compared, not the look: configuring again with another last argument must
    // leave the same view object in place.
    EXPECT_EQ(cell->backgroundView(), background);
}

TEST_F(TablePages, HeightsComeFromOneMeasuringCellPerControllerName) {
    show();
    // The answer holds 200 records, far more than fit on the screen. If measuring made a cell for
    // each row, the number of cells made would go past 200 and break the bound below, which allows
    // only two more than are visible.
    answer(players(500, 200).get());
    const int onScreen = int(table()->visibleCells().size());
    EXPECT_GT(onScreen, 0);
    // Cells on screen, one for measuring, none per row measured.
    EXPECT_LE(page->cellsMade, onScreen + 2);
    EXPECT_EQ(rows(), 200);
}

TEST_F(TablePages, RowsOfOneRecordClassTakeTheConstantHeightOfTheirOwnName) {
    // Constant-height cells for two record classes mixed, then the page's
    // mode renaming the players' cell: every row has its own name's height.
    page->constantHeights = true;
    page->heightByName = {{"Player", 44}, {"Game", 90}, {"Wide", 60}};
    show();
    core::Ref<OFPaginatedSeries> mixed = OFPaginatedSeries::paginatedSeries();
    // Games are at rows 2, 4 and 5, so both classes occur alone and side by side, and a height
    // carried over from the row before would show up.
    const bool isGame[] = {false, false, true, false, true, true, false};
    for (const bool game : isGame)
        mixed->addObject(game ? static_cast<core::Object*>(OFDashboardSamples::gameProfileInfo().get())
                              : player(1).get());
    answer(mixed.get());
    // Game rows are expected at 90 on each call; only the players' height is passed in. The row
    // count is asserted first because the loop indexes the seven flags by row.
    auto expectHeights = [&](float playerHeight) {
        ASSERT_EQ(rows(), 7);
        for (int row = 0; row < 7; ++row)
            EXPECT_EQ(table()->rectForRowAtIndexPath({0, row}).height(), isGame[row] ? 90 : playerHeight)
                << "row " << row;
    };
    expectHeights(44);
    // The records stay the same and only the name of the players' cell changes, so a height
    // remembered by record class would still give 44 instead of 60 after the reload.
    page->playerCellName = "Wide";
    table()->reloadData();
    expectHeights(60);
}

TEST_F(TablePages, EachRowIsAsHighAsTheCellOfItsName) {
    // Rows of three names mixed: the leading row, records, and the action
    // row under an expanded record; counted from the top, or from the
    // bottom as a chat's are; measured row by row, or once per name.
    struct Case {
        const char* what;
        bool bottomUp, constant;
    };
    for (const Case& c :
         {Case{"from the top", false, false}, Case{"from the top, constant", false, true},
          Case{"from the bottom", true, false}, Case{"from the bottom, constant", true, true}}) {
        SCOPED_TRACE(c.what);
        // Each case gets a page of its own, so the previous page's view has to leave its parent
        // first. Asking whether the view is loaded avoids touching it on a page that was never
        // shown.
        if (page->isViewLoaded()) page->view()->removeFromSuperview();
        newPage();
        page->heightByName = {{"Lead", 70}, {"Player", 44}, {"Actions", 30}};
        page->leadingName = "Lead";
        page->bottomUp = c.bottomUp;
        page->constantHeights = c.constant;
        show();
        answer(players(10, 4).get());
        // The expansion is set on the section by record index, where 1 is the second record. This
        // goes past the page, so the table has to be reloaded before it shows the extra row.
        page->sections()[0]->setExpanded(1, true);
        table()->reloadData();
        // One leading row, four records and one action row make six. The action row is at index 3,
        // right after the second record at index 2.
        std::vector<float> expected = {70, 44, 44, 30, 44, 44};
        // Counted from the bottom, the whole order turns round to 44, 44, 30, 44, 44, 70: the
        // action row is now at row 2, just before its record at row 3, and the leading row comes
        // last.
        if (c.bottomUp) std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(rows(), 6);
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(table()->rectForRowAtIndexPath({0, row}).height(), expected[size_t(row)])
                << "row " << row;
    }
}
