#pragma once
// A vertical list of rows in sections, in a scroll view: plain (rows edge
// to edge, title headers) or grouped (rows inset 10 points, sections apart).
//
// Rows come from the data source (counts, cells, titles, the index strip,
// editing) and the delegate (heights, selection, accessories, header and
// footer views, willDisplayCell); both are held weakly. Heights are asked
// once per reload (a section's in one answer when the delegate gives one,
// else row by row) and kept as prefix sums, so finding the rows on screen is
// a binary search. Only rows on screen have cells: a cell that leaves the
// screen goes to the reuse queue of its identifier, and the source takes it
// back with dequeueReusableCell() before making a new one, so scrolling
// through any number of rows makes at most the cells on screen plus one.
//
// Plain tables keep the header of the section at the top edge pinned there
// while its rows scroll under it; the section's end pushes it up. The
// delegate's header and footer views of a plain table span its width (an
// opaque one hides the rows under it); title headers, and a grouped table's
// views, start at the text's inset.
//
// Touches: a touch on a row highlights it; lifting without a drag selects
// it (unless willSelect answers null); a drag of 10 points scrolls instead
// and unhighlights. A horizontal swipe over an editable row shows its Delete
// button; tapping it sends commitEditingStyle(Delete). The index strip at
// the right edge (when the source gives index titles) scrolls to the
// section of the title under the finger.
//
// Updates: reloadData() asks everything again (the cells on screen stay in
// the table while it does: those the source takes back from the queue for
// the new rows are not moved out of the window and back; the rest leave at
// its end); insertRows/deleteRows expect
// the source already changed, check the counts (core::Exception
// "InconsistentUpdate" when they do not add up), move the cells on screen to
// their new rows and fade the inserted and deleted ones over 0.3 s.
//
// Main thread only.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/render/ScrollLayer.h"
#include "platform/ui/tables/IndexPath.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/tables/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle : int { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewSeparatorStyle : int { None = 0, SingleLine = 1 };

// Rows and cells: numberOfRowsInSection and cellForRowAtIndexPath are
// required; the rest have defaults.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // 1 when the source does not say.
    virtual int numberOfSectionsInTableView(TableView*) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView*, int section) = 0;
    virtual core::Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView*, int) {
        return std::nullopt;
    }
    // The index strip's titles; empty: no strip.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView*) { return {}; }
    // The section a strip title jumps to; the title's index by default.
    virtual int tableViewSectionForSectionIndexTitle(TableView*, const std::string&, int index) {
        return index;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath&) {
        return supportsRowDeletion();
    }
    // A source that can delete rows says so; only then are rows editable
    // by default and commitEditingStyle called.
    virtual bool supportsRowDeletion() const { return false; }
    virtual void tableViewCommitEditingStyle(TableView*, TableViewCellEditingStyle, const IndexPath&) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Row height; nullopt: the table's rowHeight().
    virtual std::optional<float> tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) {
        return std::nullopt;
    }
    // A section's row heights in one answer (asked for sections that have
    // rows): `heights` has an entry per row,
    // each the table's rowHeight() on entry, for the delegate to write over.
    // False (the default): not answered, and each row is asked above.
    virtual bool tableViewHeightsForRowsInSection(TableView*, int /*section*/, std::span<float> /*heights*/) {
        return false;
    }
    virtual std::optional<float> tableViewHeightForHeaderInSection(TableView*, int) { return std::nullopt; }
    virtual std::optional<float> tableViewHeightForFooterInSection(TableView*, int) { return std::nullopt; }
    // The row to select instead, or nullopt to refuse; the row itself by default.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath& path) {
        return path;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView*, const IndexPath&) {}
    // Views in place of the title headers and footers; null: the title's.
    virtual core::Ref<View> tableViewViewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual core::Ref<View> tableViewViewForFooterInSection(TableView*, int) { return nullptr; }
    virtual void tableViewWillDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}
};

// The compositor keeps the rows in a scroll layer (ScrollLayer.h): a scroll
// frame draws the rows newly shown and the rows whose cells changed.
class TableView : public ScrollView, public RetainedScrollContent {
public:
    static constexpr float kDefaultRowHeight = 44;
    static constexpr float kPlainTitleHeight = 22;
    static constexpr float kGroupedTitleHeight = 36;
    static constexpr float kGroupedSectionGap = 10;
    static constexpr float kGroupedInset = 10;
    static constexpr float kIndexStripWidth = 16;
    static constexpr double kRowAnimationDuration = 0.3;

    static core::Ref<TableView> tableViewWithFrame(const gfx::Rect& frame, TableViewStyle style);
    using ScrollView::initWithFrame;
    virtual bool initWithFrame(const gfx::Rect& frame, TableViewStyle style);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    bool retainsScrollContent() const override { return true; }

    template <class T>
    void setDataSource(T* source) {
        dataSource_.set(source);
        reloadData();
    }
    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    template <class T>
    void setTableDelegate(T* delegate) {
        tableDelegate_.set(delegate);
        setDelegate(delegate);
        reloadData();
    }
    TableViewDelegate* tableDelegate() const { return tableDelegate_.get(); }

    float rowHeight() const { return rowHeight_; }
    void setRowHeight(float height);
    TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewSeparatorStyle style);
    std::optional<Color> separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> color);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }

    // The view above the first section (null for none): laid out at the
    // content's top, the table's width and its own height; the sections
    // start below it. Setting one replaces (and removes) the old one.
    View* tableHeaderView() const { return tableHeaderView_.get(); }
    void setTableHeaderView(View* view);
    // The view below the last section (null for none), laid out the same way
    // under the sections; it counts in the content's height.
    View* tableFooterView() const { return tableFooterView_.get(); }
    void setTableFooterView(View* view);

    // ---- rows
    void reloadData();
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    // Content rects.
    gfx::Rect rectForRowAtIndexPath(const IndexPath& path) const;
    gfx::Rect rectForSection(int section) const;
    // The row at a content point, or nullopt.
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // Cells on screen, by row order.
    std::vector<TableViewCell*> visibleCells() const;
    // The cell of a row on screen, or null.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // A queued cell with the identifier (prepared for reuse), or null.
    core::Ref<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    // ---- updates (the source has changed already)
    void insertRowsAtIndexPaths(std::vector<IndexPath> paths, bool animated);
    void deleteRowsAtIndexPaths(std::vector<IndexPath> paths, bool animated);
    // The rows' cells are asked for again (the counts stay); animated, the
    // old cell fades out over the new one fading in.
    void reloadRowsAtIndexPaths(std::vector<IndexPath> paths, bool animated);

    // ---- selection
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const IndexPath& path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);

    // ---- editing
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    // The row showing its Delete button, if any.
    std::optional<IndexPath> indexPathShowingDeleteConfirmation() const;
    // The index strip, while the source gives titles.
    View* indexStrip() const;
    // Header and footer views of sections on screen, or null.
    View* headerViewForSection(int section) const;
    View* footerViewForSection(int section) const;

    View* hitTest(gfx::Point point, Event* event) override;
    void setContentOffset(gfx::Point offset) override;
    using ScrollView::setContentOffset;
    void layoutSubviews() override;
    void describeForDump(DumpInfo& info) const override;

protected:
    TableView();  // out of line: the index strip is private to TableView.cpp
    void touchDidBegin(gfx::Point location) override;
    void touchDidStartDragging() override;
    void touchDidEndWithoutDragging(gfx::Point location) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;

private:
    // Puts `view` in the header's or footer's place (the old one removed).
    void replaceEdgeView(core::Ref<View>& slot, View* view);
    friend class TableViewCell;
    class IndexStrip;
    struct Section {
        float top = 0;  // content y of the section's start
        float headerHeight = 0;
        float footerHeight = 0;
        std::vector<float> rowTops;  // prefix sums, rows + 1 entries, from the first row's top
        std::optional<std::string> headerTitle, footerTitle;
        float rowsTop() const { return top + headerHeight; }
        float bottom() const { return rowsTop() + rowTops.back() + footerHeight; }
    };
    struct Supplementary {
        core::Ref<View> header, footer;
        struct Made {
            core::Ref<View> view;
            float x = 0;  // where it starts; it reaches the right edge
        };
    };

    void measure();
    // The heights of a section's rows, from the delegate (rowHeight() for
    // those it does not give).
    void measureRows(int section, std::span<float> heights);
    void tile();
    void enqueue(core::Ref<TableViewCell> cell);
    void placeCell(TableViewCell& cell, const IndexPath& path);
    void placeSupplementaries(float top, float bottom);
    void pinHeaders(float top);
    Supplementary::Made makeSupplementary(int section, bool header);
    bool validPath(const IndexPath& path) const;
    float rowX() const;
    float rowWidth() const;
    void selectFromTouch(const IndexPath& path);
    void commitDelete(TableViewCell* cell);
    void accessoryTapped(TableViewCell* cell);
    void hideDeleteConfirmation();
    // Ends a reload: the queued cells no row took back leave the table.
    void detachQueuedCells();
    void fadeOut(core::Ref<TableViewCell> cell);
    void fadeIn(const std::vector<IndexPath>& paths);
    void finishFades();
    void checkCounts(const std::vector<int>& before, const std::vector<IndexPath>& paths, int sign) const;
    std::vector<int> rowCounts() const;

    TableViewStyle style_ = TableViewStyle::Plain;
    WeakDelegate<TableViewDataSource> dataSource_;
    WeakDelegate<TableViewDelegate> tableDelegate_;
    float rowHeight_ = kDefaultRowHeight;
    TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_;
    bool allowsSelection_ = true;
    bool editing_ = false;

    std::vector<Section> sections_;
    // Counts measures, so that one a delegate started inside another (by
    // reloading the table) is seen to have replaced the sections.
    unsigned measures_ = 0;
    std::map<IndexPath, core::Ref<TableViewCell>> visible_;
    // Map nodes of rows that left, reused for rows that come (no allocation
    // per row while scrolling).
    std::vector<std::map<IndexPath, core::Ref<TableViewCell>>::node_type> spareNodes_;
    std::unordered_map<std::string, std::vector<core::Ref<TableViewCell>>> reuse_;
    std::map<int, Supplementary> supplementaries_;
    std::vector<core::Ref<TableViewCell>> fading_;
    core::Ref<core::Timer> fadeTimer_;
    core::Ref<IndexStrip> indexStrip_;
    core::Ref<View> tableHeaderView_;
    core::Ref<View> tableFooterView_;
    std::vector<IndexPath> scratchPaths_;
    // Cells queued by reloadData while still in the table, until it ends.
    std::vector<core::Ref<TableViewCell>> queuedInTable_;

    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_;
    gfx::Point swipeStart_;
    bool swiped_ = false;
};

}  // namespace ui
