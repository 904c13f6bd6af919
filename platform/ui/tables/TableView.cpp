// Sections: geometry · cells on screen · updates · selection · touches · editing

#include "platform/ui/tables/TableView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Exception.h"
#include "platform/core/Selector.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace ui {

// The strip of section index titles at the right edge: a touch or a drag
// over it scrolls the table to the section of the title under the finger.
class TableView::IndexStrip : public View {
public:
    // The table is set before the view is initialised. The height of 0 is provisional; tile()
    // gives the strip its real frame on each pass while it is visible.
    static core::Ref<IndexStrip> make(TableView* table) {
        return core::makeInitialised(new IndexStrip, [&](IndexStrip& s) {
            s.table_ = table;
            return s.initWithFrame(gfx::makeRect(0, 0, kIndexStripWidth, 0));
        });
    }
    void setTitles(std::vector<std::string> titles) {
        titles_ = std::move(titles);
        markDirty();
    }
    const std::vector<std::string>& titles() const { return titles_; }
    // The title index under a point of the strip, clamped to the titles.
    int titleIndexAt(float y) const {
        const float h = bounds().size.height;
        // The -1 makes jump() do nothing.
        if (titles_.empty() || h <= 0) return -1;
        // With 26 titles on a strip 520 points high, y = 105 gives 5.25 and so title 5. A finger
        // dragged above or below the strip stays on the first or last title.
        return std::clamp(int(y / h * float(titles_.size())), 0, int(titles_.size()) - 1);
    }
    // The base class isn't called, so a finger on the strip jumps between sections and doesn't
    // drag the table.
    void touchesBegan(const TouchSet& touches, Event*) override { jump(touches); }
    void touchesMoved(const TouchSet& touches, Event*) override { jump(touches); }
    void touchesEnded(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}
    void describeForDump(DumpInfo& info) const override {
        View::describeForDump(info);
        std::string all;
        for (const std::string& t : titles_) all += t;
        info.text = all;
    }

private:
    void jump(const TouchSet& touches) {
        Touch* touch = touches.anyObject();
        if (!touch || !table_) return;
        const int index = titleIndexAt(touch->locationInView(this).y);
        if (index < 0) return;
        // The data source is called below and may release the table, which in turn owns this
        // strip.
        const core::Ref<TableView> keep(table_);
        const std::string& title = titles_[size_t(index)];
        // Without an answer from a data source, title n stands for section n.
        const int section = table_->dataSource_.ask(index, [&](TableViewDataSource& s) {
            return s.tableViewSectionForSectionIndexTitle(table_, title, index);
        });
        // The section comes from the data source and is checked before it is used as an index.
        if (section < 0 || section >= table_->numberOfSections()) return;
        const float y = table_->sections_[size_t(section)].top;
        // Clamped, so a section near the end may stop below the top edge. The jump is immediate,
        // because a drag over the strip would keep restarting an animation.
        table_->setContentOffset(table_->clampedOffset({table_->contentOffset().x, y}), false);
    }

    TableView* table_ = nullptr;  // the table owns the strip
    std::vector<std::string> titles_;
};

TableView::TableView() = default;

core::Ref<TableView> TableView::tableViewWithFrame(const gfx::Rect& frame, TableViewStyle style) {
    return core::makeInitialised(new TableView, [&](TableView& t) { return t.initWithFrame(frame, style); });
}

bool TableView::initWithFrame(const gfx::Rect& frame, TableViewStyle style) {
    if (!ScrollView::initWithFrame(frame)) return false;
    // Must precede measure(), which takes the title heights and section gaps from the style.
    style_ = style;
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::colorWithRed(0.77f, 0.8f, 0.85f, 1)
                                                        : Color::colorWithWhite(1, 1));
    measure();
    return true;
}

TableView::~TableView() {
    // The timer holds the table weakly, but left alone it would still fire once with nothing to
    // do.
    if (fadeTimer_) fadeTimer_->invalidate();
}

void TableView::setRowHeight(float height) {
    rowHeight_ = height;
    // Row positions are stored as running sums, so a new height takes effect only through a new
    // measurement. The reload also drops the selection.
    reloadData();
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle style) {
    separatorStyle_ = style;
    // Rows that aren't on screen need no update: tile() passes each new cell through placeCell().
    for (auto& [path, cell] : visible_) placeCell(*cell, path);
}

void TableView::setSeparatorColor(std::optional<Color> color) {
    separatorColor_ = color;
    for (auto& [path, cell] : visible_) placeCell(*cell, path);
}

// ---- geometry

std::vector<int> TableView::rowCounts() const {
    std::vector<int> counts;
    counts.reserve(sections_.size());
    // rowTops holds one entry more than there are rows: the top of each row, then the end of the
    // last. Rows of 44 and 60 points give {0, 44, 104}, which is two rows.
    for (const Section& s : sections_) counts.push_back(int(s.rowTops.size()) - 1);
    return counts;
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return int(sections_[size_t(section)].rowTops.size()) - 1;
}

// Asks the data source and delegate for the counts, titles and heights and lays the sections out
// from top to bottom, with y as the running edge. It creates no cells; that is left to tile(). The
// caller must deal with visible_, whose paths may no longer match the new sections.
void TableView::measure() {
    TableViewDataSource* source = dataSource_.get();
    // No data source, or a negative count, gives an empty table.
    const int count = source ? std::max(0, source->numberOfSectionsInTableView(this)) : 0;
    const bool grouped = style_ == TableViewStyle::Grouped;
    const float titleHeight = grouped ? kGroupedTitleHeight : kPlainTitleHeight;
    sections_.assign(size_t(count), Section{});
    // Each call takes a new number. If measures_ has changed after a callback, a nested measure()
    // has already filled sections_, and this older pass must not overwrite it.
    const unsigned measuring = ++measures_;
    float y = 0;
    if (tableHeaderView_) {
        // Edge views are stretched to the table's width but keep the height they came with.
        tableHeaderView_->setFrame(
            gfx::makeRect(0, 0, bounds().size.width, tableHeaderView_->frame().height()));
        y = tableHeaderView_->frame().height();
    }
    for (int s = 0; s < count; ++s) {
        // Filled apart and moved in after the source and delegate have
        // answered: one of them may reload the table meanwhile.
        Section sec;
        sec.top = y;
        sec.headerTitle = source->tableViewTitleForHeaderInSection(this, s);
        sec.footerTitle = source->tableViewTitleForFooterInSection(this, s);
        // The height used when the delegate gives none: a title's height if there is a title,
        // otherwise a gap in a grouped table and nothing in a plain one.
        const float header = sec.headerTitle ? titleHeight : (grouped ? kGroupedSectionGap : 0);
        const float footer = sec.footerTitle ? titleHeight : (grouped ? kGroupedSectionGap : 0);
        sec.headerHeight =
            tableDelegate_
                .ask(std::optional<float>(),
                     [&](TableViewDelegate& d) { return d.tableViewHeightForHeaderInSection(this, s); })
                .value_or(header);
        sec.footerHeight =
            tableDelegate_
                .ask(std::optional<float>(),
                     [&](TableViewDelegate& d) { return d.tableViewHeightForFooterInSection(this, s); })
                .value_or(footer);
        const int rows = std::max(0, source->tableViewNumberOfRowsInSection(this, s));
        sec.rowTops.resize(size_t(rows) + 1);
        // The heights are first written to slots 1 and up, then turned into running sums in place.
        // Heights of 44, 60 and 44 become {0, 44, 104, 148}.
        measureRows(s, std::span<float>(sec.rowTops).subspan(1));
        if (measures_ != measuring) return;  // a reload inside laid the sections out anew
        sec.rowTops[0] = 0;
        // A negative height counts as 0, so the tops never decrease. The binary searches in tile()
        // and indexPathForRowAtPoint() depend on that order.
        for (size_t r = 1; r < sec.rowTops.size(); ++r)
            sec.rowTops[r] = sec.rowTops[r - 1] + std::max(0.0f, sec.rowTops[r]);
        y = sec.bottom();
        sections_[size_t(s)] = std::move(sec);
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame(
            gfx::makeRect(0, y, bounds().size.width, tableFooterView_->frame().height()));
        y += tableFooterView_->frame().height();
    }
    setContentSize({bounds().size.width, y});

    std::vector<std::string> titles;
    if (source) titles = source->sectionIndexTitlesForTableView(this);
    // The strip is created the first time there are titles. Later it is only hidden or shown,
    // never removed.
    if (!titles.empty() && !indexStrip_) {
        indexStrip_ = IndexStrip::make(this);
        addSubview(indexStrip_.get());
    }
    if (indexStrip_) {
        indexStrip_->setHidden(titles.empty());
        indexStrip_->setTitles(std::move(titles));
    }
}

void TableView::measureRows(int section, std::span<float> heights) {
    if (heights.empty()) return;  // a section without rows asks nothing, as row by row
    // Rows for which the delegate has no answer keep this default.
    std::fill(heights.begin(), heights.end(), rowHeight_);
    // The delegate is held for the whole section.
    tableDelegate_.call([&](TableViewDelegate& d) {
        // A delegate that fills the whole span at once returns true and spares one call per row.
        // Otherwise each row is asked for separately.
        if (d.tableViewHeightsForRowsInSection(this, section, heights)) return;
        for (size_t r = 0; r < heights.size(); ++r)
            if (const std::optional<float> h = d.tableViewHeightForRowAtIndexPath(this, {section, int(r)}))
                heights[r] = *h;
    });
}

bool TableView::validPath(const IndexPath& path) const {
    return path.section >= 0 && path.section < numberOfSections() && path.row >= 0 &&
           path.row < numberOfRowsInSection(path.section);
}

float TableView::rowX() const {
    return style_ == TableViewStyle::Grouped ? kGroupedInset : 0;
}

float TableView::rowWidth() const {
    return std::max(0.0f, bounds().size.width - 2 * rowX());
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& path) const {
    // An invalid path gives an empty rectangle, whereas scrollToRowAtIndexPath() throws for one.
    if (!validPath(path)) return gfx::makeRect(0, 0, 0, 0);
    const Section& s = sections_[size_t(path.section)];
    const float top = s.rowsTop() + s.rowTops[size_t(path.row)];
    return gfx::makeRect(rowX(), top, rowWidth(),
                         s.rowTops[size_t(path.row) + 1] - s.rowTops[size_t(path.row)]);
}

gfx::Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return gfx::makeRect(0, 0, 0, 0);
    const Section& s = sections_[size_t(section)];
    return gfx::makeRect(0, s.top, bounds().size.width, s.bottom() - s.top);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point point) const {
    // Finds the first section ending below the point. Bottoms are exclusive, so a point exactly on
    // a boundary belongs to the section after it.
    const auto sec = std::partition_point(sections_.begin(), sections_.end(),
                                          [&](const Section& s) { return s.bottom() <= point.y; });
    // Points in a section's header, and past its last row in the footer, belong to no row.
    if (sec == sections_.end() || point.y < sec->rowsTop()) return std::nullopt;
    const float y = point.y - sec->rowsTop();
    if (y >= sec->rowTops.back()) return std::nullopt;
    // The row is the one before the first top greater than y. With tops {0, 44, 104, 148}, y = 44
    // finds 104 at index 2 and so row 1. A row of height 0 is never the answer, since its
    // successor has the same top.
    const auto next = std::upper_bound(sec->rowTops.begin(), sec->rowTops.end(), y);
    return IndexPath{int(sec - sections_.begin()), int(next - sec->rowTops.begin()) - 1};
}

// ---- cells on screen

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    paths.reserve(visible_.size());
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> cells;
    cells.reserve(visible_.size());
    for (const auto& [path, cell] : visible_) cells.push_back(cell.get());
    return cells;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path) const {
    const auto it = visible_.find(path);
    // Only rows on screen have a cell here, so callers must expect null even for a valid path.
    return it == visible_.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [path, c] : visible_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

core::Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    const auto it = reuse_.find(identifier);
    // Null tells the data source to create a cell of its own.
    if (it == reuse_.end() || it->second.empty()) return nullptr;
    // The cell queued last is taken first. During reloadData() it may still be a subview of the
    // table, and tile() adds it again in its new place.
    core::Ref<TableViewCell> cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(core::Ref<TableViewCell> cell) {
    cell->removeFromSuperview();
    reuse_[cell->reuseIdentifier()].push_back(std::move(cell));
}

// Brings a cell fully in line with its row. A reused cell still carries the frame, editing state
// and selection of the row it showed before, so they are set even when they are off.
void TableView::placeCell(TableViewCell& cell, const IndexPath& path) {
    cell.table_ = core::Weak<TableView>(this);
    cell.setFrame(rectForRowAtIndexPath(path));
    cell.separatorView()->setHidden(separatorStyle_ == TableViewSeparatorStyle::None);
    if (separatorColor_) cell.separatorView()->setBackgroundColor(separatorColor_);
    cell.setEditing(editing_, false);
    // selected_ is empty when nothing is selected, and then equals no path.
    cell.setSelected(selected_ == path, false);
}

// Makes the cells match the visible strip [top, bottom): it lists the rows in it, queues cells
// that left, asks for those that are missing and then places headers, footers and the index strip.
// Running it again at the same offset asks for no new cells.
void TableView::tile() {
    const gfx::Rect b = bounds();
    const float top = b.origin.y, bottom = b.origin.y + b.size.height;

    // The rows on screen, in order.
    scratchPaths_.clear();
    auto sec = std::partition_point(sections_.begin(), sections_.end(),
                                    [&](const Section& s) { return s.bottom() <= top; });
    for (; sec != sections_.end() && sec->top < bottom; ++sec) {
        const float base = sec->rowsTop();
        // The search leaves out the closing entry, which is no row. With tops {0, 44, 88, 132} and
        // the edge at 50 it finds 88, and the step back gives row 1, which contains the edge. An
        // edge inside the header finds the first row and takes no step back.
        auto row = std::upper_bound(sec->rowTops.begin(), sec->rowTops.end() - 1, top - base);
        if (row != sec->rowTops.begin()) --row;
        for (; row + 1 < sec->rowTops.end() && base + *row < bottom; ++row) {
            // Skips a row that ends at or above the edge, such as the last row when only the
            // section's footer is still visible.
            if (base + *(row + 1) <= top) continue;
            scratchPaths_.push_back({int(sec - sections_.begin()), int(row - sec->rowTops.begin())});
        }
    }

    // Cells that left go to the queue first, so new rows can take them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // The binary search works because the paths were collected in ascending section and row
        // order.
        if (std::binary_search(scratchPaths_.begin(), scratchPaths_.end(), it->first)) {
            ++it;
            continue;
        }
        enqueue(std::move(it->second));
        // Taken before extract(), which unlinks the node that it points to.
        const auto next = std::next(it);
        spareNodes_.push_back(visible_.extract(it));  // kept so the next row needs no allocation
        it = next;
    }

    TableViewDataSource* source = dataSource_.get();
    auto delegate = tableDelegate_.hold();  // one lock for every new row's willDisplayCell
    for (const IndexPath& path : scratchPaths_) {
        // A row already on screen keeps its cell, so scrolling asks the data source only for rows
        // that come into view.
        if (visible_.find(path) != visible_.end() || !source) continue;
        core::Ref<TableViewCell> cell = source->tableViewCellForRowAtIndexPath(this, path);
        if (!cell)
            throw core::Exception("InvalidCell", "the data source gave no cell for section " +
                                                     std::to_string(path.section) + " row " +
                                                     std::to_string(path.row));
        // Set up before the delegate is told, so the delegate sees the final frame and its own
        // changes to the cell aren't overwritten.
        placeCell(*cell, path);
        delegate.call([&](TableViewDelegate& d) { d.tableViewWillDisplayCell(this, cell.get(), path); });
        // On top in row order; a cell a reload kept in the table only moves
        // there (no walk), so overlapping rows stack as they did before.
        addSubview(cell.get());
        if (spareNodes_.empty()) {
            visible_.emplace(path, std::move(cell));
        } else {
            auto node = std::move(spareNodes_.back());
            spareNodes_.pop_back();
            // The key of a map node can be changed only while the node is outside the map, as it
            // is here.
            node.key() = path;
            node.mapped() = std::move(cell);
            visible_.insert(std::move(node));
        }
    }

    // Runs after the rows have been added, so that new headers and footers lie above them.
    placeSupplementaries(top, bottom);
    if (indexStrip_ && !indexStrip_->isHidden()) {
        // Positioned from the bounds' origin, which moves as the table scrolls; this keeps the
        // strip still at the right edge. It is raised last because cells and pinned headers may
        // have been put on top.
        indexStrip_->setFrame(gfx::makeRect(b.origin.x + b.size.width - kIndexStripWidth, top,
                                            kIndexStripWidth, b.size.height));
        bringSubviewToFront(indexStrip_.get());
    }
}

TableView::Supplementary::Made TableView::makeSupplementary(int section, bool header) {
    // A view from the delegate comes first, then a label made from the title. With neither, the
    // result holds no view and the space stays empty.
    core::Ref<View> view = tableDelegate_.ask(core::Ref<View>(), [&](TableViewDelegate& d) {
        return header ? d.tableViewViewForHeaderInSection(this, section)
                      : d.tableViewViewForFooterInSection(this, section);
    });
    // A plain table's own views span its width, as the rows they pin over
    // do (an opaque header hides what passes under it); a grouped table's
    // start at the text's inset, as its titles.
    const float titleInset = style_ == TableViewStyle::Grouped ? kGroupedInset + 10 : 10;
    if (view) return {view, style_ == TableViewStyle::Plain ? 0 : titleInset};
    const Section& s = sections_[size_t(section)];
    const std::optional<std::string>& title = header ? s.headerTitle : s.footerTitle;
    if (!title) return {};
    core::Ref<Label> label = Label::labelWithFrame(gfx::makeRect(0, 0, 0, 0));
    label->setText(*title);
    if (style_ == TableViewStyle::Plain)
        label->setBackgroundColor(Color::colorWithWhite(0.85f, 1));
    else
        label->setBackgroundColor(std::nullopt);
    return {label, titleInset};
}

void TableView::placeSupplementaries(float top, float bottom) {
    for (auto it = supplementaries_.begin(); it != supplementaries_.end();) {
        const int s = it->first;
        // The first test must come first: after a change the map can name a section that no longer
        // exists in sections_.
        const bool gone = s >= numberOfSections() || sections_[size_t(s)].bottom() <= top ||
                          sections_[size_t(s)].top >= bottom;
        if (!gone) {
            ++it;
            continue;
        }
        if (it->second.header) it->second.header->removeFromSuperview();
        if (it->second.footer) it->second.footer->removeFromSuperview();
        it = supplementaries_.erase(it);
    }
    auto sec = std::partition_point(sections_.begin(), sections_.end(),
                                    [&](const Section& s) { return s.bottom() <= top; });
    const float width = bounds().size.width;
    for (; sec != sections_.end() && sec->top < bottom; ++sec) {
        const int s = int(sec - sections_.begin());
        // A section on screen keeps its views, and the delegate isn't asked again until it has
        // scrolled away and come back.
        if (supplementaries_.find(s) != supplementaries_.end()) continue;
        // The entry is created even if neither view follows. It records that the section has been
        // handled, so later passes don't ask again.
        Supplementary& sup = supplementaries_[s];
        // With a height of 0 the delegate isn't even asked for a view.
        if (sec->headerHeight > 0) {
            Supplementary::Made made = makeSupplementary(s, true);
            if ((sup.header = made.view)) {
                sup.header->setFrame(gfx::makeRect(made.x, sec->top, width - made.x, sec->headerHeight));
                addSubview(sup.header.get());
            }
        }
        if (sec->footerHeight > 0) {
            Supplementary::Made made = makeSupplementary(s, false);
            if ((sup.footer = made.view)) {
                sup.footer->setFrame(gfx::makeRect(made.x, sec->bottom() - sec->footerHeight, width - made.x,
                                                   sec->footerHeight));
                addSubview(sup.footer.get());
            }
        }
    }
    // Pinning is done on every pass, since it depends on the offset even when no section has come
    // or gone.
    if (style_ == TableViewStyle::Plain) pinHeaders(top);
}

void TableView::pinHeaders(float top) {
    // A plain table's header stays at the top edge while its section's rows
    // pass under it, until the section's end pushes it up.
    const float edge = top + contentInset().top;
    for (auto& [s, sup] : supplementaries_) {
        if (!sup.header) continue;
        const Section& sec = sections_[size_t(s)];
        // For a section from 100 to 400 with a header of 20, an edge at 50 leaves the header at
        // 100, an edge at 250 puts it at 250, and an edge at 390 stops it at 380, where the next
        // section pushes it out. The max() keeps the upper limit from falling below the lower one,
        // as std::clamp requires.
        const float y = std::clamp(edge, sec.top, std::max(sec.top, sec.bottom() - sec.headerHeight));
        gfx::Rect frame = sup.header->frame();
        if (frame.origin.y != y) {
            frame.origin.y = y;
            sup.header->setFrame(frame);
        }
        // Only a header moved from its natural place can cover rows and needs raising. One that is
        // already the last subview is left alone, which saves reordering on each scroll step.
        if (y > sec.top && subviews().back() != sup.header) bringSubviewToFront(sup.header.get());
    }
}

View* TableView::headerViewForSection(int section) const {
    const auto it = supplementaries_.find(section);
    return it == supplementaries_.end() ? nullptr : it->second.header.get();
}

View* TableView::footerViewForSection(int section) const {
    const auto it = supplementaries_.find(section);
    return it == supplementaries_.end() ? nullptr : it->second.footer.get();
}

View* TableView::indexStrip() const {
    // A hidden strip counts as none, so hitTest() lets touches at the right edge through to the
    // rows.
    return indexStrip_ && !indexStrip_->isHidden() ? indexStrip_.get() : nullptr;
}

void TableView::replaceEdgeView(core::Ref<View>& slot, View* view) {
    // Setting the same view again does nothing, not even a reload.
    if (view == slot.get()) return;
    if (slot) slot->removeFromSuperview();
    slot = core::keepAlive(view);
    if (view) addSubview(view);
    // The edge view's height shifts the sections, so everything is measured again; measure() also
    // gives the view its frame.
    reloadData();
}

void TableView::setTableHeaderView(View* view) {
    replaceEdgeView(tableHeaderView_, view);
}

void TableView::setTableFooterView(View* view) {
    replaceEdgeView(tableFooterView_, view);
}

void TableView::reloadData() {
    // The cells stay subviews while queued: a cell taken back for a new row
    // needs no walk of its tree out of the window and in again.
    for (auto& [path, cell] : visible_) {
        // The reference is copied here before the next line moves it into the reuse queue. This
        // list remembers which queued cells are still subviews.
        queuedInTable_.push_back(cell);
        reuse_[cell->reuseIdentifier()].push_back(std::move(cell));
    }
    while (!visible_.empty()) spareNodes_.push_back(visible_.extract(visible_.begin()));
    for (auto& [s, sup] : supplementaries_) {
        if (sup.header) sup.header->removeFromSuperview();
        if (sup.footer) sup.footer->removeFromSuperview();
    }
    supplementaries_.clear();
    // After a reload the same path may name a different row, so neither the selection nor a
    // pending touch is carried over.
    selected_.reset();
    touchedRow_.reset();
    // The data source runs inside this block and tile() throws if it gives no cell. Either way the
    // queued cells must be detached, or they would stay visible in the table without belonging to
    // a row.
    try {
        measure();
        tile();
    } catch (...) {
        detachQueuedCells();
        throw;
    }
    detachQueuedCells();
}

void TableView::detachQueuedCells() {
    // Queued cells that no row took back leave the table now.
    for (const core::Ref<TableViewCell>& cell : queuedInTable_) {
        // A cell that a row took back during tile() is in visible_ again and must stay.
        const bool shown = std::any_of(visible_.begin(), visible_.end(),
                                       [&](const auto& entry) { return entry.second.get() == cell.get(); });
        if (!shown && cell->superview() == this) cell->removeFromSuperview();
    }
    queuedInTable_.clear();
}

void TableView::setContentOffset(gfx::Point offset) {
    ScrollView::setContentOffset(offset);
    // Drags, timer steps and wheel moves arrive through this override, and this is where they
    // bring new rows in. It tiles even when the offset is unchanged and the base class returned
    // early.
    tile();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // A new width changes only how wide the rows are. Their heights are kept from the last
    // measure() and aren't asked for again.
    if (contentSize().width != bounds().size.width)
        setContentSize({bounds().size.width, contentSize().height});
    for (auto& [path, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(path));
    tile();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position,
                                       bool animated) {
    if (!validPath(path))
        throw core::Exception("InvalidIndexPath", "no row " + std::to_string(path.row) + " in section " +
                                                      std::to_string(path.section));
    const gfx::Rect r = rectForRowAtIndexPath(path);
    const float h = bounds().size.height;
    // For a row at 440 of height 44 in a view 400 high, Top gives 440, Middle gives 440 + 22 - 200
    // = 262 and Bottom gives 484 - 400 = 84. The result is clamped, so rows near either end may
    // not reach the position asked for.
    float y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::None:
            scrollRectToVisible(r, animated);
            return;
        case TableViewScrollPosition::Top:
            y = r.origin.y;
            break;
        case TableViewScrollPosition::Middle:
            y = r.origin.y + r.size.height / 2 - h / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = r.origin.y + r.size.height - h;
            break;
    }
    setContentOffset(clampedOffset({contentOffset().x, y}), animated);
}

// ---- updates

void TableView::checkCounts(const std::vector<int>& before, const std::vector<IndexPath>& paths,
                            int sign) const {
    // Starts from the old counts, adds sign for each path and compares the result with the new
    // counts. Counts {3, 2} with one row deleted from each section must now read {2, 1}. The
    // number of sections may not change.
    std::vector<int> expected = before;
    bool ok = expected.size() == sections_.size();
    for (const IndexPath& p : paths) {
        if (!ok || p.section < 0 || size_t(p.section) >= expected.size()) {
            ok = false;
            break;
        }
        expected[size_t(p.section)] += sign;
    }
    if (ok && expected == rowCounts()) {
        for (const IndexPath& p : paths) {
            // Deleted rows are old rows; inserted rows are new rows.
            const int limit = sign < 0 ? before[size_t(p.section)] : expected[size_t(p.section)];
            if (p.row < 0 || p.row >= limit) ok = false;
        }
    }
    if (!ok || expected != rowCounts())
        throw core::Exception("InconsistentUpdate", std::string("the rows after ") +
                                                        (sign < 0 ? "deleting" : "inserting") +
                                                        " do not match the data source's counts");
}

// The data source must have removed the rows before this call. The paths use the numbering from
// before the deletion, whichever order they come in.
void TableView::deleteRowsAtIndexPaths(std::vector<IndexPath> paths, bool animated) {
    std::sort(paths.begin(), paths.end());
    // A path given twice would be subtracted twice in checkCounts(). The sorting also serves the
    // searches in moved().
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // Must be read before measure() replaces the sections with the new ones.
    const std::vector<int> before = rowCounts();
    measure();
    try {
        checkCounts(before, paths, -1);
    } catch (...) {
        // sections_ is already new while the cells still have old paths. Reloading brings the two
        // together before the exception leaves.
        reloadData();
        throw;
    }
    // Maps an old path to its new one, or to nothing if the row was deleted. With rows 1 and 3
    // deleted, row 4 has two deletions before it in its section and becomes row 2.
    auto moved = [&](IndexPath p) -> std::optional<IndexPath> {
        if (std::binary_search(paths.begin(), paths.end(), p)) return std::nullopt;
        const auto first = std::lower_bound(paths.begin(), paths.end(), IndexPath{p.section, 0});
        const auto last = std::lower_bound(paths.begin(), paths.end(), p);
        p.row -= int(last - first);
        return p;
    };
    // Built as a separate map, because renumbering in place could run into the path of a row not
    // yet moved.
    decltype(visible_) remapped;
    for (auto& [path, cell] : visible_) {
        if (const std::optional<IndexPath> to = moved(path))
            remapped.emplace(*to, std::move(cell));
        else if (animated)
            fadeOut(std::move(cell));
        else
            enqueue(std::move(cell));
    }
    visible_ = std::move(remapped);
    if (selected_) selected_ = moved(*selected_);
    // Surviving cells jump to their new places at once; only the deleted ones fade.
    for (auto& [path, cell] : visible_) placeCell(*cell, path);
    // Fills the space with rows that moved up into view.
    tile();
}

// The paths use the numbering after the insertion, and the data source must already contain the
// new rows.
void TableView::insertRowsAtIndexPaths(std::vector<IndexPath> paths, bool animated) {
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    const std::vector<int> before = rowCounts();
    measure();
    try {
        checkCounts(before, paths, +1);
    } catch (...) {
        reloadData();
        throw;
    }
    auto moved = [&](IndexPath p) {
        // Relies on ascending order. Inserting at 1 and 2 moves old row 1 first to 2 and then to
        // 3, since each comparison uses the row as shifted so far. In descending order it would
        // stop at 2.
        for (const IndexPath& in : paths)
            if (in.section == p.section && in.row <= p.row) ++p.row;
        return p;
    };
    decltype(visible_) remapped;
    for (auto& [path, cell] : visible_) remapped.emplace(moved(path), std::move(cell));
    visible_ = std::move(remapped);
    if (selected_) selected_ = moved(*selected_);
    for (auto& [path, cell] : visible_) placeCell(*cell, path);
    tile();
    // Comes after tile(), because only then do the inserted rows on screen have cells to fade in.
    if (animated) fadeIn(paths);
}

void TableView::reloadRowsAtIndexPaths(std::vector<IndexPath> paths, bool animated) {
    const std::vector<int> before = rowCounts();
    measure();
    try {
        // With no paths, this checks only that each section still has as many rows as before.
        checkCounts(before, {}, 0);
    } catch (...) {
        reloadData();
        throw;
    }
    for (const IndexPath& p : paths) {
        auto it = visible_.find(p);
        // A row off screen needs nothing, as its cell is requested when it scrolls into view. A
        // path listed twice ends here the second time.
        if (it == visible_.end()) continue;
        core::Ref<TableViewCell> old = std::move(it->second);
        // With its entry gone the row counts as missing, so tile() asks the data source for a new
        // cell.
        visible_.erase(it);
        if (animated)
            fadeOut(std::move(old));
        else
            enqueue(std::move(old));
    }
    tile();
    if (animated) fadeIn(paths);
}

void TableView::fadeIn(const std::vector<IndexPath>& paths) {
    for (const IndexPath& p : paths) {
        TableViewCell* cell = cellForRowAtIndexPath(p);
        if (!cell) continue;
        // Set outside the animation block, so it takes effect as the starting value. Only the
        // change to 1 is animated.
        cell->setAlpha(0);
        ViewAnimation::beginAnimations("insertRow", nullptr);
        ViewAnimation::setAnimationDuration(kRowAnimationDuration);
        cell->setAlpha(1);
        ViewAnimation::commitAnimations();
    }
}

void TableView::fadeOut(core::Ref<TableViewCell> cell) {
    ViewAnimation::beginAnimations("deleteRow", nullptr);
    ViewAnimation::setAnimationDuration(kRowAnimationDuration);
    cell->setAlpha(0);
    ViewAnimation::commitAnimations();
    cell->setUserInteractionEnabled(false);
    // The cell has left visible_ but stays a subview while it fades. It isn't in the reuse queue
    // yet, so no row can take it in the middle of the fade.
    fading_.push_back(std::move(cell));
    // One timer serves all fading cells. A new fade restarts it, so earlier cells wait in the
    // table until the last one is done.
    if (fadeTimer_) fadeTimer_->invalidate();
    fadeTimer_ = core::Timer::scheduledTimer(
        kRowAnimationDuration,
        [weak = core::Weak<TableView>(this)](core::Timer*) {
            if (const core::Ref<TableView> table = weak.lock()) table->finishFades();
        },
        false);
}

void TableView::finishFades() {
    fadeTimer_ = nullptr;
    // Moved to a local list first, so that fading_ is already empty and can take new cells while
    // these are queued.
    std::vector<core::Ref<TableViewCell>> done = std::move(fading_);
    fading_.clear();
    for (core::Ref<TableViewCell>& cell : done) {
        // Undoes what fadeOut() set; otherwise the cell would ignore touches in its next row.
        cell->setUserInteractionEnabled(true);
        enqueue(std::move(cell));
    }
}

// ---- selection

void TableView::selectRowAtIndexPath(const IndexPath& path, bool animated, TableViewScrollPosition position) {
    if (!validPath(path)) return;
    // At most one row is selected, so the previous one is cleared first, without animation.
    if (selected_ && *selected_ != path) deselectRowAtIndexPath(*selected_, false);
    // Recorded even if the row is off screen; placeCell() shows the selection when the row gets a
    // cell. The delegate isn't told here, only in selectFromTouch().
    selected_ = path;
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    if (selected_ != path) return;
    selected_.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(false, animated);
}

void TableView::selectFromTouch(const IndexPath& path) {
    const auto keep = core::keepAlive(this);
    // The delegate may return another path to redirect the selection, or none to refuse it.
    // Without a delegate the touched row is used.
    const std::optional<IndexPath> target = tableDelegate_.ask(
        std::optional<IndexPath>(path),
        [&](TableViewDelegate& d) { return d.tableViewWillSelectRowAtIndexPath(this, path); });
    // Checked again because the path may be the delegate's own, or the delegate may have reloaded
    // the table meanwhile.
    if (!target || !validPath(*target)) return;
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    tableDelegate_.call([&](TableViewDelegate& d) { d.tableViewDidSelectRowAtIndexPath(this, *target); });
}

// ---- touches

View* TableView::hitTest(gfx::Point point, Event* event) {
    // Tested first, because ScrollView::hitTest() answers the table itself for points over its
    // subviews and the strip would never get a touch.
    if (View* strip = indexStrip()) {
        const gfx::Point p = convertPointToView(point, strip);
        if (strip->pointInside(p, event)) return strip;
    }
    return ScrollView::hitTest(point, event);
}

// Decides what a new touch means, in this order: dismiss an open Delete button, leave the touch to
// a control, ask for deletion in editing mode, or highlight the row. Only the last sets
// touchedRow_, which a swipe or a selection needs later.
void TableView::touchDidBegin(gfx::Point location) {
    touchedRow_.reset();
    swiped_ = false;
    // Kept in window coordinates, to be compared with locationInView(nullptr) in touchesMoved().
    swipeStart_ = convertPointToWindow(location);
    const std::optional<IndexPath> row = indexPathForRowAtPoint(location);
    // A tap anywhere but on the Delete button takes the confirmation away.
    if (const std::optional<IndexPath> confirming = indexPathShowingDeleteConfirmation()) {
        // Can't be null, since the path was just found among the visible cells.
        TableViewCell* cell = cellForRowAtIndexPath(*confirming);
        if (!contentTarget() || !contentTarget()->isDescendantOfView(cell->deleteConfirmationButton())) {
            // Claiming the touch means that the tap which closes the button neither selects a row
            // nor starts a drag.
            claimTouch();
            hideDeleteConfirmation();
            return;
        }
    }
    if (!row) return;
    if (dynamic_cast<Control*>(contentTarget())) return;  // a button in the row takes the tap
    TableViewCell* cell = cellForRowAtIndexPath(*row);
    if (!cell) return;
    if (editing_) {
        // The editing control at the row's left asks for the Delete button.
        const gfx::Point inCell = convertPointToView(location, cell);
        if (inCell.x < TableViewCell::kEditingControlWidth &&
            dataSource_.ask(false, [&](TableViewDataSource& s) {
                return s.tableViewCanEditRowAtIndexPath(this, *row);
            })) {
            claimTouch();
            cell->showDeleteConfirmation(this);
        }
        // In editing mode touchedRow_ stays empty, so a tap on a row selects nothing.
        return;
    }
    if (!allowsSelection_) return;
    touchedRow_ = row;
    cell->setHighlighted(true, false);
}

void TableView::touchDidStartDragging() {
    if (!touchedRow_) return;
    if (TableViewCell* cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false, false);
    // With no touched row left, lifting the finger selects nothing. The swipe in touchesMoved()
    // calls this method for the same effect.
    touchedRow_.reset();
}

void TableView::touchDidEndWithoutDragging(gfx::Point) {
    if (!touchedRow_) return;
    const IndexPath row = *touchedRow_;
    // Cleared before selectFromTouch(), whose delegate calls may reload the table or change its
    // rows.
    touchedRow_.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(row)) cell->setHighlighted(false, false);
    selectFromTouch(row);
}

void TableView::touchesMoved(const TouchSet& touches, Event* event) {
    Touch* touch = touches.anyObject();
    if (touch && touchedRow_ && !swiped_ && !isDragging()) {
        const gfx::Point p = touch->locationInView(nullptr);
        const float dx = p.x - swipeStart_.x, dy = p.y - swipeStart_.y;
        // Copied, because touchDidStartDragging() below clears touchedRow_ before the row is used
        // again.
        const IndexPath row = *touchedRow_;
        // A swipe needs 10 points sideways and more than twice the vertical movement: (12, 5)
        // counts, (12, 7) doesn't. It is tested before the base class runs, which would start a
        // scroll at the same distance.
        if (std::fabs(dx) >= kDragThreshold && std::fabs(dx) > 2 * std::fabs(dy) &&
            dataSource_.ask(false, [&](TableViewDataSource& s) {
                return s.supportsRowDeletion() && s.tableViewCanEditRowAtIndexPath(this, row);
            })) {
            swiped_ = true;
            touchDidStartDragging();
            // The content gets its cancel first, and then the touch is claimed. From there the
            // base class ignores the moves and the lift, so the swipe can't turn into a scroll or
            // a selection.
            cancelContentTouches();
            claimTouch();
            if (TableViewCell* cell = cellForRowAtIndexPath(row)) cell->showDeleteConfirmation(this);
            return;
        }
    }
    ScrollView::touchesMoved(touches, event);
}

// ---- editing

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Cells that appear later get the state from placeCell().
    for (auto& [path, cell] : visible_) cell->setEditing(editing, animated);
}

std::optional<IndexPath> TableView::indexPathShowingDeleteConfirmation() const {
    // Only cells on screen are searched; a row that has scrolled away isn't reported.
    for (const auto& [path, cell] : visible_)
        if (cell->showingDeleteConfirmation()) return path;
    return std::nullopt;
}

void TableView::hideDeleteConfirmation() {
    for (auto& [path, cell] : visible_) cell->hideDeleteConfirmation();
}

void TableView::commitDelete(TableViewCell* cell) {
    const auto keep = core::keepAlive(this);
    // Looked up before the data source is called, which may renumber the rows. A cell that is
    // fading out is no longer in visible_, has no path and therefore commits nothing.
    const std::optional<IndexPath> path = indexPathForCell(cell);
    cell->hideDeleteConfirmation();
    if (!path) return;
    // The table removes no row itself here; the data source changes its data and then tells the
    // table, for instance through deleteRowsAtIndexPaths().
    dataSource_.call([&](TableViewDataSource& s) {
        if (s.supportsRowDeletion())
            s.tableViewCommitEditingStyle(this, TableViewCellEditingStyle::Delete, *path);
    });
}

void TableView::accessoryTapped(TableViewCell* cell) {
    const auto keep = core::keepAlive(this);
    // A cell that no longer belongs to a row reports nothing.
    if (const std::optional<IndexPath> path = indexPathForCell(cell))
        tableDelegate_.call(
            [&](TableViewDelegate& d) { d.tableViewAccessoryButtonTappedForRowWithIndexPath(this, *path); });
}

void TableView::describeForDump(DumpInfo& info) const {
    ScrollView::describeForDump(info);
    std::ostringstream s;
    s << "rows=[";
    // Writes the row count of each section, so a table with sections of 3 and 2 rows shows
    // rows=[3,2].
    for (size_t i = 0; i < sections_.size(); ++i) s << (i ? "," : "") << sections_[i].rowTops.size() - 1;
    s << ']';
    info.props.push_back(s.str());
    if (style_ == TableViewStyle::Grouped) info.flags.push_back("grouped");
    if (editing_) info.flags.push_back("editing");
}

}  // namespace ui
