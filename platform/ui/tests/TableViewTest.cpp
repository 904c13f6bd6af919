// Table views: the data source's and delegate's calls, heights as prefix
// sums, cells only for rows on screen and their reuse, updates with their
// count checks, reloads that keep the cells they take back in the table,
// scrolling to a row, selection by touch, swipe-to-delete, the
// index strip and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/tests/ScrollInput.h"

using core::Ref;
using gfx::makeRect;
using gfx::Point;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

namespace {

std::string label(const IndexPath& p) {
    return std::to_string(p.section) + "." + std::to_string(p.row);
}

// A cell that counts its moves into and out of a window.
class CountingCell : public TableViewCell {
public:
    static Ref<CountingCell> make() {
        return core::makeInitialised(new CountingCell, [](CountingCell& cell) {
            return cell.initWithStyle(ui::TableViewCellStyle::Default, "row");
        });
    }
    void didMoveToWindow() override { ++windowMoves; }
    int windowMoves = 0;

protected:
    CountingCell() = default;
};

// Rows per section as the test sets them (setRows); each row's item names
// the row it first had ("s.r"), and moves with it through inserts and deletes.
class Source : public core::Object, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView*) override { return sections; }
    int tableViewNumberOfRowsInSection(TableView*, int s) override { return int(items.at(size_t(s)).size()); }
    Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& p) override {
        if (p.row == failingRow) return nullptr;
        Ref<TableViewCell> cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = Ref<TableViewCell>(CountingCell::make().get());
            made.insert(cell.get());
        }
        cell->textLabel()->setText(item(p));
        if (p.row == accessoryRow)
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
        ++asked;
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int s) override {
        return withTitles ? std::optional<std::string>("Section " + std::to_string(s)) : std::nullopt;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView*) override { return indexTitles; }
    int tableViewSectionForSectionIndexTitle(TableView*, const std::string& title, int index) override {
        return title == "#" ? sections - 1 : index;
    }
    bool supportsRowDeletion() const override { return deletes; }
    bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath& p) override { return p.row != 0; }
    void tableViewCommitEditingStyle(TableView* table, ui::TableViewCellEditingStyle,
                                     const IndexPath& p) override {
        log.push_back("commit " + label(p));
        erase(p);
        table->deleteRowsAtIndexPaths({p}, true);
    }

    std::optional<float> tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& p) override {
        ++rowHeightsAsked;
        if (!varied) return std::nullopt;
        return 20.0f + float(p.row % 3) * 10;
    }
    // In batches: 25 and 35 by turns, every fourth row left at the table's
    // height; the first batch may reload the table from inside.
    bool tableViewHeightsForRowsInSection(TableView* table, int, std::span<float> heights) override {
        ++batchesAsked;
        if (!batched) return false;
        if (reloadInsideBatch) {
            reloadInsideBatch = false;
            table->reloadData();
        }
        for (size_t r = 0; r < heights.size(); ++r)
            if (r % 4 != 3) heights[r] = 25.0f + float(r % 2) * 10;
        return true;
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath& p) override {
        if (p.row == refusedRow) return std::nullopt;
        if (p.row == redirectedRow) return IndexPath{p.section, 0};
        return p;
    }
    void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& p) override {
        log.push_back("select " + label(p));
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView*, const IndexPath& p) override {
        log.push_back("accessory " + label(p));
    }
    void tableViewWillDisplayCell(TableView*, TableViewCell* cell, const IndexPath& p) override {
        displayed.push_back(label(p));
        EXPECT_EQ(cell->textLabel()->text(), item(p));
    }

    void setRows(std::vector<int> counts) {
        sections = int(counts.size());
        items.assign(counts.size(), {});
        for (size_t s = 0; s < counts.size(); ++s)
            for (int r = 0; r < counts[s]; ++r) items[s].push_back(label({int(s), r}));
    }
    const std::string& item(const IndexPath& p) const {
        return items.at(size_t(p.section)).at(size_t(p.row));
    }
    void erase(const IndexPath& p) {
        items.at(size_t(p.section)).erase(items[size_t(p.section)].begin() + p.row);
    }
    void insert(const IndexPath& p, std::string text) {
        items.at(size_t(p.section)).insert(items[size_t(p.section)].begin() + p.row, std::move(text));
    }

    int sections = 1;
    std::vector<std::vector<std::string>> items{1};
    bool varied = false;
    bool batched = false;
    bool reloadInsideBatch = false;
    int rowHeightsAsked = 0, batchesAsked = 0;
    bool withTitles = false;
    bool deletes = false;
    int refusedRow = -1, redirectedRow = -1, accessoryRow = -1;
    int failingRow = -1;  // answered with no cell
    std::vector<std::string> indexTitles;
    std::set<TableViewCell*> made;
    int asked = 0;
    std::vector<std::string> log;
    std::vector<std::string> displayed;
};

// A 320 × 440 plain table at (0, 20), its source and delegate.
class UiTable : public ui_scroll_test::ScrollInput {
protected:
    UiTable() {
        source = Ref<Source>(new Source);
        source->setRows({10});
    }
    void show(ui::TableViewStyle style = ui::TableViewStyle::Plain) {
        table = TableView::tableViewWithFrame(makeRect(0, 20, 320, 440), style);
        window->addSubview(table.get());
        table->setDataSource(source.get());
        table->setTableDelegate(source.get());
    }
    // The texts of the cells on screen, which must match their rows.
    void expectCellsMatchRows() {
        const std::vector<IndexPath> paths = table->indexPathsForVisibleRows();
        const std::vector<TableViewCell*> cells = table->visibleCells();
        ASSERT_EQ(paths.size(), cells.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(cells[i]->textLabel()->text(), source->item(paths[i]));
            EXPECT_EQ(table->indexPathForCell(cells[i]), paths[i]);
            EXPECT_EQ(table->cellForRowAtIndexPath(paths[i]), cells[i]);
            EXPECT_EQ(cells[i]->frame(), table->rectForRowAtIndexPath(paths[i]));
        }
    }
    // A window point over the middle of a row.
    Point over(const IndexPath& p) {
        const gfx::Rect r = table->rectForRowAtIndexPath(p);
        return table->convertPointToWindow({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    }

    Ref<Source> source;
    Ref<TableView> table;
};

}  // namespace

TEST_F(UiTable, ThirtyThousandRowsMakeOnlyTheCellsOnScreenAndReuseThem) {
    source->setRows({10000, 10000, 10000});
    show();
    const size_t onScreen = table->visibleCells().size();
    EXPECT_EQ(onScreen, 10u);  // 440 / 44
    size_t most = onScreen;
    // Scroll by uneven steps, so rows are often cut at both edges.
    for (float y = 0; y < 3000; y += 7) {
        table->setContentOffset({0, y});
        most = std::max(most, table->visibleCells().size());
    }
    expectCellsMatchRows();
    EXPECT_LE(source->made.size(), most + 1);
    // Far away, by a drag and by a jump into the last section.
    drag({160, 400}, {160, 100});
    step(3);
    table->scrollToRowAtIndexPath({2, 9999}, ui::TableViewScrollPosition::Bottom, false);
    expectCellsMatchRows();
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{2, 9999}));
    EXPECT_LE(source->made.size(), most + 1);
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->contentSize().height, 30000 * 44.0f);
}

TEST_F(UiTable, HeightsAreSummedOnceAndFindRowsBothWays) {
    source->setRows({7, 5});
    source->varied = true;  // 20, 30, 40, 20, …
    source->withTitles = true;
    show();
    float y = 0;
    for (int s = 0; s < 2; ++s) {
        y += TableView::kPlainTitleHeight;
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            SCOPED_TRACE(label({s, r}));
            const float h = 20.0f + float(r % 3) * 10;
            EXPECT_EQ(table->rectForRowAtIndexPath({s, r}), makeRect(0, y, 320, h));
            EXPECT_EQ(table->indexPathForRowAtPoint({5, y}), (IndexPath{s, r}));
            EXPECT_EQ(table->indexPathForRowAtPoint({5, y + h - 0.5f}), (IndexPath{s, r}));
            y += h;
        }
    }
    EXPECT_EQ(table->contentSize().height, y);
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 5}), std::nullopt);  // a header
    EXPECT_EQ(table->indexPathForRowAtPoint({5, y + 1}), std::nullopt);
    ASSERT_NE(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(ui::testing::dump(table->headerViewForSection(0)).find("\"Section 0\"") != std::string::npos,
              true);
}

// A delegate answering a section's heights at once is asked once per
// section and never per row; one that does not is asked row by row; a
// reload from inside the answer leaves the sections its own measure made.
TEST_F(UiTable, ASectionsHeightsComeInOneAnswerOrRowByRow) {
    struct Case {
        const char* name;
        bool batched, reloadInside;
        int batches, perRow;  // questions asked by the first layout
    };
    const Case cases[] = {
        {"row by row", false, false, 2, 7 + 5},
        {"in batches", true, false, 2, 0},
        {"reloaded inside", true, true, 1 + 2, 0},  // the outer measure stops after its first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (table) table->removeFromSuperview();
        source->setRows({7, 5});
        source->varied = true;
        source->batched = c.batched;
        source->reloadInsideBatch = c.reloadInside;
        source->rowHeightsAsked = source->batchesAsked = 0;
        table = TableView::tableViewWithFrame(makeRect(0, 20, 320, 440), ui::TableViewStyle::Plain);
        window->addSubview(table.get());
        table->setTableDelegate(source.get());  // no source yet: nothing asked
        table->setDataSource(source.get());
        EXPECT_EQ(source->batchesAsked, c.batches);
        EXPECT_EQ(source->rowHeightsAsked, c.perRow);
        float y = 0;
        for (int s = 0; s < 2; ++s) {
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
                SCOPED_TRACE(label({s, r}));
                const float h = !c.batched   ? 20.0f + float(r % 3) * 10
                                : r % 4 == 3 ? TableView::kDefaultRowHeight
                                             : 25.0f + float(r % 2) * 10;
                EXPECT_EQ(table->rectForRowAtIndexPath({s, r}), makeRect(0, y, 320, h));
                y += h;
            }
        }
        EXPECT_EQ(table->contentSize().height, y);
        expectCellsMatchRows();
    }
}

TEST_F(UiTable, ASourceWithoutSectionsGivesOneAndADeadSourceNone) {
    class OneSection : public core::Object, public ui::TableViewDataSource {
    public:
        int tableViewNumberOfRowsInSection(TableView*, int) override { return 3; }
        Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) override {
            return TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, "x");
        }
    };
    Ref<OneSection> one(new OneSection);
    table = TableView::tableViewWithFrame(makeRect(0, 0, 320, 400), ui::TableViewStyle::Grouped);
    table->setDataSource(one.get());
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    // Grouped rows are inset from both sides, sections apart.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}),
              makeRect(TableView::kGroupedInset, TableView::kGroupedSectionGap, 300, 44));
    EXPECT_NE(ui::testing::dump(table.get()).find("content=(320,152) rows=[3]"), std::string::npos)
        << ui::testing::dump(table.get());
    one = nullptr;  // held weakly
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
}

TEST_F(UiTable, InsertAndDeleteMoveTheCellsOnScreenAndFadeTheChangedRows) {
    source->setRows({20});
    show();
    TableViewCell* third = table->cellForRowAtIndexPath({0, 3});
    TableViewCell* second = table->cellForRowAtIndexPath({0, 1});
    table->selectRowAtIndexPath({0, 5}, false, ui::TableViewScrollPosition::None);

    source->erase({0, 2});
    source->erase({0, 1});
    table->deleteRowsAtIndexPaths({{0, 1}, {0, 2}}, true);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), third);  // the same cell, moved up two rows
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_EQ(second->superview(), table.get());  // fading out
    EXPECT_EQ(table->indexPathForCell(second), std::nullopt);
    step(TableView::kRowAnimationDuration + 0.05);
    EXPECT_EQ(second->superview(), nullptr);  // then queued for reuse
    expectCellsMatchRows();

    source->insert({0, 0}, "new");
    const int askedBefore = source->asked;
    table->insertRowsAtIndexPaths({{0, 0}}, true);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), third);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    TableViewCell* inserted = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->alpha(), 1);  // the model; the fade shows in presentation
    EXPECT_LT(inserted->presentation().alpha, 1);
    EXPECT_GT(source->asked, askedBefore);
    expectCellsMatchRows();

    struct Bad {
        const char* what;
        int rowsAfter;  // the source's rows (the table has 19)
        std::vector<IndexPath> paths;
        bool insert;
    };
    const Bad bad[] = {
        {"deleting without the source changing", 19, {{0, 3}}, false},
        {"inserting more than the source added", 20, {{0, 0}, {0, 1}}, true},
        {"a row past the old end", 19, {{0, 25}}, false},
        {"a section that does not exist", 20, {{4, 0}}, true},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        source->setRows({b.rowsAfter});
        try {
            if (b.insert)
                table->insertRowsAtIndexPaths(b.paths, false);
            else
                table->deleteRowsAtIndexPaths(b.paths, false);
            ADD_FAILURE() << "accepted";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.name(), "InconsistentUpdate");
        }
        EXPECT_EQ(table->numberOfRowsInSection(0), b.rowsAfter);  // reloaded from the source
        expectCellsMatchRows();
    }
}

TEST_F(UiTable, ScrollToRowPlacesItWhereAsked) {
    source->setRows({1000});
    show();
    const IndexPath row{0, 500};
    const float top = 500 * 44.0f;
    struct Case {
        ui::TableViewScrollPosition position;
        float from;
        float expected;
    };
    const Case cases[] = {
        {ui::TableViewScrollPosition::Top, 0, top},
        {ui::TableViewScrollPosition::Middle, 0, top + 22 - 220},
        {ui::TableViewScrollPosition::Bottom, 0, top + 44 - 440},
        {ui::TableViewScrollPosition::None, 0, top + 44 - 440},     // from above: least movement
        {ui::TableViewScrollPosition::None, 30000, top},            // from below
        {ui::TableViewScrollPosition::None, top - 100, top - 100},  // already shown
    };
    for (const Case& c : cases) {
        table->setContentOffset({0, c.from});
        table->scrollToRowAtIndexPath(row, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expected) << int(c.position);
        EXPECT_NE(table->cellForRowAtIndexPath(row), nullptr);
    }
    table->scrollToRowAtIndexPath({0, 999}, ui::TableViewScrollPosition::Top, true);
    step(ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(table->contentOffset().y, 1000 * 44.0f - 440);  // clamped to the end
    EXPECT_THROW(table->scrollToRowAtIndexPath({0, 1000}, ui::TableViewScrollPosition::Top, false),
                 core::Exception);
}

TEST_F(UiTable, ATapSelectsADragDoesNotAndWillSelectDecides) {
    source->refusedRow = 4;
    source->redirectedRow = 6;
    source->accessoryRow = 8;
    show();
    struct Case {
        const char* what;
        IndexPath row;
        bool dragged;
        std::vector<std::string> log;
        std::optional<IndexPath> selected;
    };
    const Case cases[] = {
        {"a tap selects", {0, 2}, false, {"select 0.2"}, IndexPath{0, 2}},
        {"a tap on another row moves the selection", {0, 3}, false, {"select 0.3"}, IndexPath{0, 3}},
        {"a drag does not select", {0, 5}, true, {}, IndexPath{0, 3}},
        {"willSelect null refuses", {0, 4}, false, {}, IndexPath{0, 3}},
        {"willSelect picks another row", {0, 6}, false, {"select 0.0"}, IndexPath{0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->log.clear();
        const Point at = over(c.row);
        press(at);
        if (!c.dragged) {
            EXPECT_TRUE(table->cellForRowAtIndexPath(c.row)->isHighlighted());  // on down
            release(at);
        } else {
            move({at.x, at.y - 4});
            move({at.x, at.y - 30});
            EXPECT_FALSE(table->cellForRowAtIndexPath(c.row)->isHighlighted());
            release({at.x, at.y - 30});
            table->setContentOffset({0, 0});
        }
        EXPECT_EQ(source->log, c.log);
        EXPECT_EQ(table->indexPathForSelectedRow(), c.selected);
        for (TableViewCell* cell : table->visibleCells()) {
            EXPECT_EQ(cell->isSelected(), table->indexPathForCell(cell) == c.selected);
            EXPECT_FALSE(cell->isHighlighted());
        }
    }
    // The accessory button reports its row and selects nothing.
    source->log.clear();
    ui::Button* accessory = table->cellForRowAtIndexPath({0, 8})->accessoryButton();
    ASSERT_NE(accessory, nullptr);
    const Point a = accessory->convertPointToWindow({14, 15});
    press(a);
    release(a);
    EXPECT_EQ(source->log, std::vector<std::string>{"accessory 0.8"});
    // Deselection, animated: the model at once, the fade over frames.
    table->deselectRowAtIndexPath({0, 0}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());
}

TEST_F(UiTable, SwipeToDeleteShowsTheButtonAndCommits) {
    source->deletes = true;
    show();
    // Row 0 cannot be edited: a swipe there does nothing.
    drag(over({0, 0}), {over({0, 0}).x - 80, over({0, 0}).y}, 4);
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), std::nullopt);

    const Point row3 = over({0, 3});
    drag(row3, {row3.x - 80, row3.y + 3}, 4);
    ASSERT_EQ(table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 3}));
    EXPECT_EQ(table->contentOffset().y, 0);  // the swipe did not scroll
    EXPECT_TRUE(source->log.empty());        // nor select

    // A tap elsewhere only takes the button away.
    press(over({0, 6}));
    release(over({0, 6}));
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), std::nullopt);
    EXPECT_TRUE(source->log.empty());

    drag(row3, {row3.x - 80, row3.y}, 4);
    ui::Button* del = table->cellForRowAtIndexPath({0, 3})->deleteConfirmationButton();
    ASSERT_NE(del, nullptr);
    const Point d = del->convertPointToWindow({10, 10});
    press(d);
    release(d);
    EXPECT_EQ(source->log, std::vector<std::string>{"commit 0.3"});
    EXPECT_EQ(table->numberOfRowsInSection(0), 9);
    step(TableView::kRowAnimationDuration + 0.05);
    expectCellsMatchRows();

    // A source that cannot delete offers no button.
    source->deletes = false;
    drag(row3, {row3.x - 80, row3.y}, 4);
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), std::nullopt);
    // Editing mode: the control at a row's left asks for the button.
    source->deletes = true;
    table->setEditing(true, false);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isEditing());
    const gfx::Rect r = table->rectForRowAtIndexPath({0, 2});
    const Point control = table->convertPointToWindow({r.origin.x + 10, r.origin.y + 20});
    press(control);
    release(control);
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), (IndexPath{0, 2}));
}

TEST_F(UiTable, TheIndexStripJumpsToTheSectionOfTheTitle) {
    source->setRows({50, 50, 50, 50});
    source->withTitles = true;
    source->indexTitles = {"A", "B", "C", "#"};
    show();
    ui::View* strip = table->indexStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->frame().origin.x, 320 - TableView::kIndexStripWidth);
    struct Case {
        float stripY;  // in the strip, 440 tall: 110 per title
        int section;
    };
    const Case cases[] = {{120, 1}, {10, 0}, {250, 2}, {430, 3}};
    for (const Case& c : cases) {
        const Point at = strip->convertPointToWindow({8, c.stripY});
        press(at);
        release(at);
        EXPECT_EQ(table->contentOffset().y, table->rectForSection(c.section).origin.y) << c.stripY;
        // The strip stays at the right edge of what shows.
        EXPECT_EQ(strip->frame().origin.y, table->contentOffset().y);
    }
    source->indexTitles.clear();
    table->reloadData();
    EXPECT_EQ(table->indexStrip(), nullptr);
}

TEST_F(UiTable, WillDisplayCellComesOnceForEachRowAsItShows) {
    source->setRows({100});
    show();
    std::vector<std::string> expected;
    for (int r = 0; r < 10; ++r) expected.push_back(label({0, r}));
    EXPECT_EQ(source->displayed, expected);
    source->displayed.clear();
    table->setContentOffset({0, 10});  // row 10 comes in at the bottom; none leaves fully
    table->setContentOffset({0, 20});
    EXPECT_EQ(source->displayed, std::vector<std::string>{"0.10"});
    source->displayed.clear();
    table->setContentOffset({0, 0});  // row 10 leaves; nothing new shows
    EXPECT_TRUE(source->displayed.empty());
    table->setContentOffset({0, 44 * 3});
    EXPECT_EQ(source->displayed, (std::vector<std::string>{"0.10", "0.11", "0.12"}));
}

namespace {

TEST_F(UiTable, PlainHeadersStayAtTheTopUntilTheNextSectionPushesThemUp) {
    source->withTitles = true;
    source->setRows({10, 10, 10});  // sections of 22 + 440 points
    show();
    struct Case {
        float offset;
        float header0;  // y, or -1 when section 0 is off screen
        float header1;  // y, or -1
    };
    const Case cases[] = {
        {0, 0, -1},       // in place; the next section is below the screen
        {100, 100, 462},  // pinned while its rows pass under it; the next one in place
        {430, 430, 462},  // still pinned
        {450, 440, 462},  // pushed up by the section's end
        {500, -1, 500},   // the next one pinned
        {300, 300, 462},  // and back again
    };
    for (const Case& k : cases) {
        table->setContentOffset({0, k.offset});
        for (int s : {0, 1}) {
            const float want = s == 0 ? k.header0 : k.header1;
            ui::View* header = table->headerViewForSection(s);
            if (want < 0) {
                EXPECT_EQ(header, nullptr) << "offset " << k.offset << " section " << s;
                continue;
            }
            ASSERT_NE(header, nullptr) << "offset " << k.offset << " section " << s;
            EXPECT_EQ(header->frame().origin.y, want) << "offset " << k.offset << " section " << s;
        }
        if (k.offset > 0 && k.header0 > 0) {
            EXPECT_EQ(table->subviews().back().get(), table->headerViewForSection(0))  // above the cells
                << "offset " << k.offset;
        }
    }

    // Grouped tables leave their headers in place.
    table->removeFromSuperview();
    show(ui::TableViewStyle::Grouped);
    table->setContentOffset({0, 100});
    ASSERT_NE(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, 0);
}

TEST_F(UiTable, AHeaderViewPushesTheRowsDownAndReloadedRowsFadeOverTheirOldCells) {
    show();
    Ref<ui::View> header = ui::View::viewWithFrame(makeRect(5, 7, 100, 30));
    table->setTableHeaderView(header.get());
    EXPECT_EQ(header->superview(), table.get());
    EXPECT_EQ(header->frame(), makeRect(0, 0, 320, 30));  // the table's width, its own height
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, 30);
    EXPECT_EQ(table->contentSize().height, 30 + 10 * TableView::kDefaultRowHeight);
    expectCellsMatchRows();
    table->setTableHeaderView(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, 0);

    // Row 2 changes in the source: its old cell fades out over the new one.
    TableViewCell* old = table->cellForRowAtIndexPath({0, 2});
    source->items[0][2] = "changed";
    table->reloadRowsAtIndexPaths({{0, 2}}, true);
    TableViewCell* fresh = table->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->textLabel()->text(), "changed");
    EXPECT_LT(fresh->presentation().alpha, 1);
    EXPECT_EQ(old->superview(), table.get());  // still fading
    step(TableView::kRowAnimationDuration + 0.05);
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(fresh->presentation().alpha, 1);
    expectCellsMatchRows();

    source->setRows({12});  // counts changed: not a reload of rows
    try {
        table->reloadRowsAtIndexPaths({{0, 1}}, false);
        ADD_FAILURE() << "accepted";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.name(), "InconsistentUpdate");
    }
    expectCellsMatchRows();
}

}  // namespace

TEST_F(UiTable, AReloadKeepsTheCellsItTakesBackInTheTableAndLetsTheRestGo) {
    show();
    std::vector<CountingCell*> cells;
    for (TableViewCell* cell : table->visibleCells()) cells.push_back(static_cast<CountingCell*>(cell));
    ASSERT_EQ(cells.size(), 10u);
    auto moves = [&] {
        int total = 0;
        for (CountingCell* cell : cells) total += cell->windowMoves;
        return total;
    };
    auto inTable = [&] {
        return std::count_if(cells.begin(), cells.end(),
                             [&](CountingCell* cell) { return cell->superview() == table.get(); });
    };
    const int movesBefore = moves();

    // The same rows again: every cell is taken back where it is.
    source->setRows({10});
    table->reloadData();
    expectCellsMatchRows();
    EXPECT_EQ(moves(), movesBefore);
    EXPECT_EQ(inTable(), 10);
    EXPECT_EQ(source->made.size(), 10u);

    // Fewer rows: the cells no row took back leave the table (and its window).
    source->setRows({3});
    table->reloadData();
    expectCellsMatchRows();
    EXPECT_EQ(inTable(), 3);
    EXPECT_EQ(moves(), movesBefore + 7);

    // A source that fails mid-reload leaves no queued cell in the table.
    source->setRows({10});
    table->reloadData();
    source->failingRow = 4;
    EXPECT_THROW(table->reloadData(), core::Exception);
    const std::vector<TableViewCell*> shown = table->visibleCells();
    for (CountingCell* cell : cells) {
        if (cell->superview() == table.get()) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), cell), shown.end());
        }
    }
}
