// Sections: sections and rows · making cells · the table's questions · deletion · loading ·
//     the page's stack · appearance · hooks a page must supply

#include "online/dashboard/tables/OFTableControllerHelper.h"

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/loader/OFViewHelper.h"
#include "online/dashboard/tables/OFEmptyDataSetController.h"
#include "online/dashboard/tables/OFTableCellBackgroundView.h"
#include "online/dashboard/tables/OFTableView.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/tables/TableView.h"

namespace {

// A section without a page gets an empty series here and keeps it, so the page's hooks can be
// handed a reference. Asking for a row's name or record can therefore change the section.
OFPaginatedSeries& recordsOf(OFTableSectionDescription& section) {
    if (!section.page) section.setPage(OFPaginatedSeries::paginatedSeries().get());
    return *section.page;
}

// The default row pictures, loaded once (null when the bundle has none):
// rows are painted as they come into view, so no look-up per row.
struct RowPictures {
    core::Ref<ui::Image> leading = ui::Image::named("OFLeadingCellBackground.png");
    core::Ref<ui::Image> even = ui::Image::named("OFTableCellDefaultBackground.png");
    core::Ref<ui::Image> evenSelected = ui::Image::named("OFTableCellDefaultBackgroundSelected.png");
    core::Ref<ui::Image> odd = ui::Image::named("OFTableCellDefaultBackgroundOdd.png");
    core::Ref<ui::Image> oddSelected = ui::Image::named("OFTableCellDefaultBackgroundOddSelected.png");
};

const RowPictures& rowPictures() {
    static const RowPictures* const pictures = new RowPictures;  // lives for the process
    return *pictures;
}

// The casts are unchecked: both background views must already be OFTableCellBackgroundView
// objects. paintDefaultRow installs them before it calls this.
void setBackgrounds(ui::TableViewCell& cell, ui::Image* image, ui::Image* selected) {
    static_cast<OFTableCellBackgroundView*>(cell.backgroundView())->setImage(image);
    static_cast<OFTableCellBackgroundView*>(cell.selectedBackgroundView())->setImage(selected);
}

// Whether two cell names are equal, compared in line: the names are short,
// and a row's height compares one with the name measured last, where a
// call into the library's compare cost more than the compare.
bool isSameCellName(const std::string& a, const std::string& b) {
    // Equal sizes are settled first, which lets the loop use one index for both strings.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// Always throws, so the hooks at the end of this file that have a return type can end in this call
// without returning a value. The class named is that of the object at run time, which is the page
// or cell that lacks the hook.
void OFTableControllerHelper::forgotToOverride(const core::Object& self, const char* hook) {
    throw core::AssertionFailure("Controller '" + self.className() + "' forgot to override '" + hook + "'",
                                 hook, __FILE__, __LINE__);
}

bool OFTableControllerHelper::canReceiveCallbacksNow() {
    return navigationController() != nullptr;
}

// ---- sections and rows

OFTableSectionDescription* OFTableControllerHelper::sectionAt(int section) const {
    // Null for an index outside the list is an ordinary answer: a page without sections still
    // reports one section to its table, so index 0 is asked for while the list is empty. Callers
    // test for null before they use the section.
    if (section < 0 || size_t(section) >= m_sections.size()) return nullptr;
    return m_sections[size_t(section)].get();
}

OFTableSectionDescription* OFTableControllerHelper::sectionForIndexPath(const ui::IndexPath& path) const {
    return sectionAt(path.section);
}

OFTableSectionDescription* OFTableControllerHelper::sectionWithIdentifier(
    const std::string& identifier) const {
    // With duplicate identifiers the first section in table order wins.
    for (const auto& section : m_sections)
        if (section->identifier == identifier) return section.get();
    return nullptr;
}

void OFTableControllerHelper::insertSection(OFTableSectionDescription* section, size_t index) {
    // An index past the end is cut to the end: index 9 with two sections appends a third. The
    // table is not told, so the caller has to reload it.
    m_sections.insert(m_sections.begin() + ptrdiff_t(std::min(index, m_sections.size())),
                      core::keepAlive(section));
}

int OFTableControllerHelper::numCellsInSection(int index) const {
    OFTableSectionDescription* section = sectionAt(index);
    if (!section) return 0;
    auto* self = const_cast<OFTableControllerHelper*>(this);
    // A streaming page reports the length of the server's whole list, not only what is loaded, so
    // the table can be scrolled to rows whose records are still to come. The cast is there because
    // the hook is not const.
    return int(self->hasStreamingSections() ? section->countEntireItemSet() : section->countPageItems());
}

size_t OFTableControllerHelper::numCellsInTable() const {
    size_t total = 0;
    // Counts the rows of the pages held, for a streaming page too, so the total can be smaller
    // than the sum of numCellsInSection.
    for (const auto& section : m_sections) total += section->countPageItems();
    return total;
}

OFTableRowType OFTableControllerHelper::resolveRow(OFTableSectionDescription& section, size_t row,
                                                   size_t& dataRow) const {
    // Asks the streaming hook for this one row and passes the answer on. Code that handles many
    // rows asks once and calls the other overload.
    return resolveRow(section, const_cast<OFTableControllerHelper*>(this)->hasStreamingSections(), row,
                      dataRow);
}

OFTableRowType OFTableControllerHelper::resolveRow(OFTableSectionDescription& section, bool streaming,
                                                   size_t row, size_t& dataRow) {
    // A streaming list is one section of records counted over the server's
    // whole list: its rows are positions in that list, loaded or not.
    if (streaming) {
        // Set even when the row turns out invalid, so the returned type must be checked before
        // dataRow is used. With a whole list of 200, row 199 is a record and row 200 is invalid.
        dataRow = row;
        return row < section.countEntireItemSet() ? OFTableRowType::Resource : OFTableRowType::Invalid;
    }
    return section.gatherDataForRow(row, dataRow);
}

std::optional<int> OFTableControllerHelper::bottomUpCount(OFTableSectionDescription& section,
                                                          bool streaming) const {
    // No value means the rows run from the top down and need no turning. A value is the row count
    // that row numbers are turned against, so it has to come from the same counting as the rows
    // themselves.
    if (!const_cast<OFTableControllerHelper*>(this)->isNewContentShownAtBottom()) return std::nullopt;
    return int(streaming ? section.countEntireItemSet() : section.countPageItems());
}

int OFTableControllerHelper::rowIndexFor(OFTableSectionDescription& section,
                                         const ui::IndexPath& path) const {
    const bool streaming = const_cast<OFTableControllerHelper*>(this)->hasStreamingSections();
    // Translates a table row into a row index, the position in the section's own order. The two
    // differ only in a table that shows new content at the bottom. Callers treat a negative result
    // as no row, and must do so before converting it to size_t.
    return SectionRows{&section, path.section, streaming, bottomUpCount(section, streaming)}.rowIndexOf(
        path.row);
}

int OFTableControllerHelper::tableRowOfRowIndex(int section, int rowIndex) const {
    // Turning a row for a bottom table is its own inverse.
    OFTableSectionDescription* rows = sectionAt(section);
    // Without such a section there is no count to turn against, and the index comes back
    // unchanged.
    return rows ? rowIndexFor(*rows, ui::IndexPath{section, rowIndex}) : rowIndex;
}

OFTableRowType OFTableControllerHelper::cellTypeAtIndexPath(const ui::IndexPath& path) const {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    // A missing section and a row outside the turned range both end up negative, so one test
    // covers both before the unsigned conversion.
    const int row = section ? rowIndexFor(*section, path) : -1;
    if (row < 0) return OFTableRowType::Invalid;
    size_t dataRow = 0;
    return resolveRow(*section, size_t(row), dataRow);
}

core::Object* OFTableControllerHelper::recordAtIndexPath(const ui::IndexPath& path) const {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    const int row = section ? rowIndexFor(*section, path) : -1;
    // Unlike recordsOf, this look-up never creates a page: a section without one has no records to
    // offer.
    if (row < 0 || !section->page) return nullptr;
    size_t dataRow = 0;
    const OFTableRowType type = resolveRow(*section, size_t(row), dataRow);
    // Leading, trailing and static rows have no record. An expanded row does: it answers with the
    // record its data row points at.
    if (type != OFTableRowType::Resource && type != OFTableRowType::Expanded) return nullptr;
    auto* self = const_cast<OFTableControllerHelper*>(this);
    if (self->hasStreamingSections()) {
        const size_t base = loadedBaseRowIndex();
        // The loaded records are a window on the whole list. With a base of 40, position 45 is
        // loaded record 45 - 40 = 5, while position 12 lies before the window and must be refused,
        // since the unsigned subtraction would wrap to a huge number.
        if (dataRow < base) return nullptr;
        dataRow -= base;
    }
    // Positions after the window, not loaded yet, give null here, so callers have to be ready for
    // a row without a record.
    return dataRow < section->page->count() ? section->page->objectAtIndex(dataRow) : nullptr;
}

bool OFTableControllerHelper::isExpandedAtIndexPath(const ui::IndexPath& path) const {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    const int row = section ? rowIndexFor(*section, path) : -1;
    if (row < 0) return false;
    size_t dataRow = 0;
    // Only the record's own row answers for its expansion; the expanded row beneath it has another
    // type and gives false.
    if (section->gatherDataForRow(size_t(row), dataRow) != OFTableRowType::Resource) return false;
    return section->isExpanded(dataRow);
}

void OFTableControllerHelper::toggleExpansionAtIndexPath(const ui::IndexPath& path) {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    const int row = section ? rowIndexFor(*section, path) : -1;
    size_t dataRow = 0;
    // The path must name a record row. The same call fills dataRow, which the rest of the method
    // depends on.
    CORE_ASSERT(row >= 0 && section->gatherDataForRow(size_t(row), dataRow) == OFTableRowType::Resource,
                "Trying to expand a non-resource cell");
    // The expanded row follows its record in the section: its table row is
    // taken in the layout that has it (before a collapse, after an expansion).
    const bool wasExpanded = section->isExpanded(dataRow);
    // Worked out before the section changes, because a bottom table turns rows against the count.
    // With three plain records, expanding row index 0 makes the count 4 and puts the expanded row
    // at 4 - 1 - 1 = 2; collapsing it must delete row 2, which can only be computed while the
    // count is still 4.
    const int expandedRowBefore = tableRowOfRowIndex(path.section, row + 1);
    section->setExpanded(dataRow, !wasExpanded);
    ui::TableView* table = tableView();
    // The expansion is already recorded in the section, so a page without a table only misses the
    // animation.
    if (!table) return;
    if (wasExpanded)
        table->deleteRowsAtIndexPaths({{path.section, expandedRowBefore}}, true);
    else
        table->insertRowsAtIndexPaths({{path.section, tableRowOfRowIndex(path.section, row + 1)}}, true);
}

size_t OFTableControllerHelper::numItemsLoaded() const {
    // Looks at the first section only, in line with a streaming list being a single section.
    return m_sections.empty() || !m_sections[0]->page ? 0 : m_sections[0]->page->count();
}

size_t OFTableControllerHelper::loadedBaseRowIndex() const {
    // A series without a header is taken to start at the top of the list, so its positions need no
    // shift.
    if (m_sections.empty() || !m_sections[0]->page || !m_sections[0]->page->header()) return 0;
    return m_sections[0]->page->header()->currentOffset();
}

// ---- making cells

core::Ref<OFTableCellHelper> OFTableControllerHelper::loadCell(const std::string& name) {
    core::Ref<OFTableCellHelper> cell;
    // A cell maker, when set, replaces the loader for each name. Its cells then skip the class
    // check below but must still not be null.
    if (m_cellMaker) {
        cell = m_cellMaker(name);
    } else {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, this);
        cell = core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
        // Something was loaded but has the wrong base class; the message names the class found.
        // When nothing was loaded at all, the next check reports 'nil' instead.
        if (loaded && !cell)
            throw core::AssertionFailure("Expected UITableCellView named '" + name +
                                             "' to be derived from 'OFTableCellHelper' but was '" +
                                             loaded->className() + "'",
                                         "loadCell", __FILE__, __LINE__);
    }
    if (!cell)
        throw core::AssertionFailure("Expected UITableCellView named '" + name +
                                         "' to be derived from 'OFTableCellHelper' but was 'nil'",
                                     "loadCell", __FILE__, __LINE__);
    // The owner is set before any record is, so that the first changeResource already reaches this
    // page.
    cell->setOwningTable(this);
    if (ui::TableView* table = tableView()) {
        gfx::Rect frame = cell->frame();
        // The cell takes the table's width but keeps its own height. Heights are read from the
        // frame after filling, so a cell whose text wraps has to be filled at the width it will be
        // shown in.
        frame.size.width = table->bounds().width();
        cell->setFrame(frame);
    }
    return cell;
}

void OFTableControllerHelper::changeResourceForCell(core::Object* record, OFTableCellHelper* cell,
                                                    size_t rowIndex) {
    // Both paths store the record and run the cell's hook, but only the second one goes on to tell
    // the page. A streaming cell gets its row index as well.
    if (hasStreamingSections())
        cell->changeResourceWithCellIndex(record, rowIndex);
    else
        cell->changeResource(record);
}

OFTableControllerHelper::RowContent OFTableControllerHelper::describeRow(const ui::IndexPath& path) {
    // Joins the two steps for a single row: first where it lies in the section, then which cell it
    // wants. The height code calls them apart, because a row can often be measured without asking
    // for its name.
    RowContent row = locateRow(rowsOfSection(path.section), path.row);
    row.name = cellNameOf(row);
    return row;
}

OFTableControllerHelper::SectionRows OFTableControllerHelper::rowsOfSection(int index) {
    SectionRows rows;
    rows.index = index;
    rows.section = sectionAt(index);
    // From here on the section is used without further checks, so a bad index stops here with the
    // page's class in the message.
    CORE_ASSERT(rows.section,
                core::format("invalid section index %d in class %s", index, className().c_str()));
    // These hook answers are copied into the result so that many rows can be located without
    // asking the page again. They hold only as long as the section's rows do not change.
    rows.streaming = hasStreamingSections();
    rows.bottomUpCount = bottomUpCount(*rows.section, rows.streaming);
    return rows;
}

OFTableControllerHelper::RowContent OFTableControllerHelper::locateRow(const SectionRows& rows,
                                                                       int tableRow) {
    RowContent row;
    row.section = rows.section;
    OFTableSectionDescription& section = *row.section;
    // The stripe follows the table row and not the row index, so the colours alternate from the
    // top of the screen in a bottom table too. Table row 3 is odd whichever record it shows.
    row.odd = tableRow % 2 == 1;
    row.rowIndex = rows.rowIndexOf(tableRow);
    // Rows past the section's count resolve as invalid: the count is only
    // worked out to report that.
    row.type = row.rowIndex < 0 ? OFTableRowType::Invalid
                                : resolveRow(section, rows.streaming, size_t(row.rowIndex), row.dataRow);
    // A paged row outside the count gets a message with both numbers: row index 7 in a section of
    // 5 reads "expecting 7 but only have 5". A streaming row, or an invalid row inside the count,
    // falls through to the plain exception below.
    if (row.type == OFTableRowType::Invalid && !rows.streaming) {
        const size_t count = section.countPageItems();
        if (row.rowIndex < 0 || size_t(row.rowIndex) >= count)
            throw core::AssertionFailure(
                core::format("Somehow we are requesting a cell outside of the number of "
                             "rows we have. (expecting %d but only have %d)",
                             row.rowIndex, int(count)),
                "cellForIndex", __FILE__, __LINE__);
    }
    // The reason's spelling is fixed on purpose (ListsTest pins it).
    if (row.type == OFTableRowType::Invalid) throw core::Exception("NSTypeException", "Unhandledn cell type");
    return row;
}

std::string OFTableControllerHelper::cellNameOf(const RowContent& row) {
    OFTableSectionDescription& section = *row.section;
    // The name doubles as the reuse identifier and as the key of the measuring cells, so two kinds
    // of cell must not share one. Static rows get an empty name, which goes unused because their
    // cell already exists.
    switch (row.type) {
        case OFTableRowType::Leading:
            return section.leadingCellName.value_or("");
        case OFTableRowType::Resource:
            return cellControllerNameFor(recordsOf(section), row.dataRow);
        case OFTableRowType::Expanded:
            return actionCellClassName();
        case OFTableRowType::Trailing:
            return section.trailingCellName.value_or("");
        case OFTableRowType::Static:
        case OFTableRowType::Invalid:
            break;
    }
    return {};
}

core::Object* OFTableControllerHelper::recordFor(const RowContent& row) {
    switch (row.type) {
        case OFTableRowType::Leading:
        case OFTableRowType::Trailing:
            // A leading or trailing cell is given the section description as its record.
            return row.section;
        case OFTableRowType::Resource:
        case OFTableRowType::Expanded:
            // Records come through the page's hook and not straight from the series. On a
            // streaming page dataRow is a position in the whole list, so the hook must cope with
            // positions outside the loaded records.
            return resourceFor(recordsOf(*row.section), row.dataRow);
        default:
            return nullptr;
    }
}

ui::TableViewCell* OFTableControllerHelper::staticCellFor(const RowContent& row) {
    auto* cell = dynamic_cast<ui::TableViewCell*>(row.section->staticCells.at(row.dataRow).get());
    // A static cell belongs to its section and is used both for measuring and for showing. It is
    // painted again on each request because its stripe depends on the row it is in now.
    configureCell(cell, false, false, row.odd);
    return cell;
}

OFTableCellHelper* OFTableControllerHelper::measuringCellFor(const RowContent& row) {
    return measure(measuringEntryFor(row.name), row);
}

OFTableControllerHelper::MeasuringCell& OFTableControllerHelper::measuringEntryFor(const std::string& name) {
    // Rows of one list mostly share a name: the last entry answers without a search.
    if (m_lastMeasuring && isSameCellName(m_lastMeasuring->first, name)) return m_lastMeasuring->second;
    // The cache holds one cell for each name, made on first use and never shown in the table. It
    // is refilled for row after row just to read a height.
    auto cached = m_helperCellsForHeight.find(name);
    if (cached == m_helperCellsForHeight.end())
        cached = m_helperCellsForHeight.emplace(name, MeasuringCell{loadCell(name), std::nullopt}).first;
    // This points into the cache, so entries must stay where they are when others are added, and
    // whoever clears the cache must clear this pointer too, as viewDidLoad does.
    m_lastMeasuring = &*cached;
    return cached->second;
}

OFTableCellHelper* OFTableControllerHelper::measure(MeasuringCell& measuring, const RowContent& row) {
    OFTableCellHelper* cell = measuring.cell.get();
    // Once a constant height is known the cell is neither painted nor filled again, so it may
    // still hold the record of the row that was measured first.
    if (measuring.constantHeight) return cell;
    configureCell(cell, row.type == OFTableRowType::Leading, row.type == OFTableRowType::Trailing, row.odd);
    // Filling comes before the height is read, since the cell may resize itself when its record
    // changes. Outside streaming this also tells the page, so onCellResourceChanged runs for
    // measuring cells as well as for shown ones.
    changeResourceForCell(recordFor(row), cell, size_t(std::max(row.rowIndex, 0)));
    // A cell of constant height keeps the height it has now for every row.
    if (cell->hasConstantHeight()) measuring.constantHeight = cell->frame().height();
    return cell;
}

float OFTableControllerHelper::measuredRowHeight(const ui::IndexPath& path) {
    const SectionRows rows = rowsOfSection(path.section);
    return rowHeight(rows, path.row, namesCellsByRecordClass());
}

float OFTableControllerHelper::rowHeight(const SectionRows& rows, int tableRow, bool namedByClass) {
    return rowHeight(locateRow(rows, tableRow), namedByClass, rows.index, tableRow);
}

float OFTableControllerHelper::rowHeight(const RowContent& row, bool namedByClass,
                                         [[maybe_unused]] int section, [[maybe_unused]] int tableRow) {
    // A static cell brings its height in its own frame; no measuring cell or name is involved.
    if (row.type == OFTableRowType::Static) return staticCellFor(row)->frame().height();
    // A record row of the class measured last, on a page that names cells
    // by class, has that class's constant height: its name is not asked.
    const std::type_info* recordClass = nullptr;
    if (row.type == OFTableRowType::Resource && namedByClass)
        if (core::Object* record = recordFor(row)) recordClass = &typeid(*record);
    // The test for null matters because m_lastMeasuredClass is null after a reset, and two nulls
    // must not count as a match. The type objects are compared by address; should one class have
    // two, the row just takes the longer way.
    if (recordClass && recordClass == m_lastMeasuredClass) {
#ifndef NDEBUG
        // Debug builds check the promise behind the shortcut: the page must give records of one
        // class the same cell name.
        CORE_ASSERT(isSameCellName(cellNameOf(row), m_lastMeasuredClassEntry->first),
                    core::format("%s names cells by record class, but not row %d of section %d",
                                 className().c_str(), tableRow, section));
#endif
        // The height is present, because an entry is remembered further down only after its
        // constant height is known.
        return *m_lastMeasuredClassEntry->second.constantHeight;
    }
    MeasuringCell& measuring = measuringEntryFor(cellNameOf(row));
    // Read before measure, because filling the cell runs page code, and a look-up from there could
    // move m_lastMeasuring to another name.
    auto* const entry = m_lastMeasuring;  // the entry just found
    const float height =
        measuring.constantHeight ? *measuring.constantHeight : measure(measuring, row)->frame().height();
    // Only constant heights are remembered by class. A cell whose height depends on its content
    // has to be measured for each record.
    if (recordClass && measuring.constantHeight) {
        m_lastMeasuredClass = recordClass;
        m_lastMeasuredClassEntry = entry;
    }
    return height;
}

core::Ref<ui::TableViewCell> OFTableControllerHelper::cellForIndex(const ui::IndexPath& path,
                                                                   ui::TableView* table, bool measuring) {
    const RowContent row = describeRow(path);
    // Static rows leave before the reuse queue is asked, since they have no name to look under.
    if (row.type == OFTableRowType::Static) return core::keepAlive(staticCellFor(row));
    // Returns the cached measuring cell itself, so its content lasts only until the next row of
    // that name is measured.
    if (measuring) return core::keepAlive(static_cast<ui::TableViewCell*>(measuringCellFor(row)));

    const bool leading = row.type == OFTableRowType::Leading, trailing = row.type == OFTableRowType::Trailing;
    core::Ref<ui::TableViewCell> reused =
        table ? table->dequeueReusableCellWithIdentifier(row.name) : nullptr;
    // Without a table, with an empty queue, or with a queued cell of another class this is null,
    // and a new cell is loaded.
    core::Ref<OFTableCellHelper> cell(dynamic_cast<OFTableCellHelper*>(reused.get()));
    if (!cell) cell = loadCell(row.name);
    // Painting comes before the record, as it does in measure, so a cell's onResourceChanged can
    // rely on its backgrounds being set and may change them.
    configureCell(cell.get(), leading, trailing, row.odd);
    core::Object* record = recordFor(row);
    // A streaming cell is told its row index and the page is not informed. Otherwise the page
    // passes itself along, which spares a look through the cell's weak link for each row shown.
    if (hasStreamingSections())
        changeResourceForCell(record, cell.get(), size_t(std::max(row.rowIndex, 0)));
    else
        cell->changeResourceAskedBy(*this, record);
    // These hooks run last, so the page sees the cell painted and filled and can adjust either.
    if (leading) onLeadingCellWasLoaded(cell.get(), path.section);
    if (trailing) onTrailingCellWasLoaded(cell.get(), path.section);
    return core::Ref<ui::TableViewCell>(cell.get());
}

void OFTableControllerHelper::configureCell(ui::TableViewCell* cell, bool leading, bool trailing, bool odd) {
    // staticCellFor passes null when a section's object is not a table cell, so null has to be
    // accepted here.
    if (!cell) return;
    // A cell that paints itself receives the same three facts and gets none of the default
    // pictures; its background views are left alone.
    if (auto* helper = dynamic_cast<OFTableCellHelper*>(cell); helper && helper->wantsToConfigureSelf()) {
        helper->configureSelf(leading, trailing, odd);
        return;
    }
    paintDefaultRow(*cell, leading, trailing, odd);
}

void OFTableControllerHelper::paintDefaultRow(ui::TableViewCell& cell, bool leading, bool trailing,
                                              bool odd) {
    // Both views are replaced together, because setBackgrounds writes to both. A reused cell
    // normally has them already and only changes pictures.
    if (!dynamic_cast<OFTableCellBackgroundView*>(cell.backgroundView())) {
        cell.setBackgroundView(OFTableCellBackgroundView::defaultBackgroundView().get());
        cell.setSelectedBackgroundView(OFTableCellBackgroundView::defaultBackgroundView().get());
    }
    const RowPictures& pictures = rowPictures();
    // A leading row that does not respond to touch uses one picture for both states, so it never
    // looks selected. One that can be touched falls through to the striped pictures like a record
    // row.
    if (leading && !cell.isUserInteractionEnabled())
        setBackgrounds(cell, pictures.leading.get(), pictures.leading.get());
    else if (trailing && !cell.isUserInteractionEnabled())
        setBackgrounds(cell, pictures.even.get(), pictures.even.get());
    else if (odd)
        setBackgrounds(cell, pictures.odd.get(), pictures.oddSelected.get());
    else
        setBackgrounds(cell, pictures.even.get(), pictures.evenSelected.get());
}

// ---- the table's questions

int OFTableControllerHelper::numberOfSectionsInTableView(ui::TableView*) {
    // The table asks this first when it measures: the page's state, and so
    // the names its classes take, may have changed since it last measured.
    m_lastMeasuredClass = nullptr;
    m_lastMeasuredClassEntry = nullptr;
    // An empty page claims one section. numCellsInSection(0) then finds no description and answers
    // 0, so the table shows no rows.
    return m_sections.empty() ? 1 : int(m_sections.size());
}

int OFTableControllerHelper::tableViewNumberOfRowsInSection(ui::TableView*, int section) {
    return numCellsInSection(section);
}

core::Ref<ui::TableViewCell> OFTableControllerHelper::tableViewCellForRowAtIndexPath(
    ui::TableView* table, const ui::IndexPath& path) {
    return cellForIndex(path, table, false);
}

std::optional<std::string> OFTableControllerHelper::tableViewTitleForHeaderInSection(ui::TableView*,
                                                                                     int section) {
    OFTableSectionDescription* described = sectionAt(section);
    return described ? described->title : std::nullopt;
}

std::optional<float> OFTableControllerHelper::tableViewHeightForRowAtIndexPath(ui::TableView*,
                                                                               const ui::IndexPath& path) {
    // The table's question for a single row. It asks the page's hooks afresh, where the question
    // for a whole section asks them once.
    return measuredRowHeight(path);
}

bool OFTableControllerHelper::tableViewHeightsForRowsInSection(ui::TableView*, int section,
                                                               std::span<float> heights) {
    // The page's answers about the section are asked once.
    const SectionRows rows = rowsOfSection(section);
    const bool namedByClass = namesCellsByRecordClass();
    const int count = int(heights.size());
    // Turns a position in the section into a table row. In a bottom table of 5 rows, position 0
    // goes to 5 - 0 - 1 = 4 and position 4 to 0; in other tables the two are equal.
    auto tableRowOf = [&](int rowIndex) { return rows.bottomUpCount ? count - rowIndex - 1 : rowIndex; };
    int walked = 0;
    // A paged section's rows in one walk of its layout, unless the table
    // counts other rows than the section (each row then resolves, and
    // reports, on its own).
    if (!rows.streaming && (!rows.bottomUpCount || *rows.bottomUpCount == count)) {
        rows.section->forEachRow([&](OFTableRowType type, size_t dataRow) {
            // The section may hold more rows than the table asked about. Nothing may be written
            // beyond the span, so the rest of the walk does nothing.
            if (walked == count) return;
            RowContent row;
            row.section = rows.section;
            row.type = type;
            row.dataRow = dataRow;
            // The row is put together here from what the walk reports, which spares locateRow and
            // its search through the layout. Fields added to RowContent that heights depend on
            // have to be filled here too.
            row.rowIndex = walked;
            const int tableRow = tableRowOf(walked++);
            row.odd = tableRow % 2 == 1;
            heights[size_t(tableRow)] = rowHeight(row, namedByClass, section, tableRow);
        });
    }
    // Continues where the walk stopped. It does all the work for a streaming section, and for a
    // paged one it handles rows the section does not have, which locateRow then reports by
    // throwing.
    for (; walked < count; ++walked) {
        const int tableRow = tableRowOf(walked);
        heights[size_t(tableRow)] = rowHeight(rows, tableRow, namedByClass);
    }
    return true;
}

void OFTableControllerHelper::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) {
    switch (cellTypeAtIndexPath(path)) {
        case OFTableRowType::Leading:
            onLeadingCellWasClickedForSection(path.section);
            break;
        case OFTableRowType::Trailing:
            onTrailingCellWasClickedForSection(path.section);
            break;
        default:
            // Covers record, expanded and static rows alike. The record is null for a static row
            // and for a streaming position that is not loaded, so overrides of onCellWasClicked
            // must allow for null.
            onCellWasClicked(recordAtIndexPath(path), path);
            break;
    }
}

void OFTableControllerHelper::tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView* table,
                                                                                const ui::IndexPath& path) {
    // A tap on the accessory counts as a tap on the row.
    tableViewDidSelectRowAtIndexPath(table, path);
}

bool OFTableControllerHelper::tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) {
    // Streaming rows are never editable: deletion removes a record by its place in the loaded
    // page, while a streaming row is a position in the whole list.
    return allowEditing() && !hasStreamingSections() && cellTypeAtIndexPath(path) == OFTableRowType::Resource;
}

void OFTableControllerHelper::tableViewCommitEditingStyle(ui::TableView*, ui::TableViewCellEditingStyle,
                                                          const ui::IndexPath& path) {
    beginDeletion(path);
}

std::vector<std::string> OFTableControllerHelper::sectionIndexTitlesForTableView(ui::TableView*) {
    // The index stays hidden while there are no rows to jump to.
    if (!isAlphabeticalList() || numCellsInTable() == 0) return {};
    std::vector<std::string> titles;
    for (char letter = 'A'; letter <= 'Z'; ++letter) titles.emplace_back(1, letter);
    titles.emplace_back("#");
    return titles;
}

int OFTableControllerHelper::tableViewSectionForSectionIndexTitle(ui::TableView*, const std::string& title,
                                                                  int) {
    if (!isAlphabeticalList() || m_sections.empty() || title.empty()) return 0;
    // Takes the section with that title, or else the first one whose title sorts after it, so the
    // sections must be in ascending order. With A, C and F, "D" gives 2, the place of F. "Z" finds
    // nothing and gives the last section, and so does "#" without a section of that name.
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const std::string sectionTitle = m_sections[i]->title.value_or("");
        if (sectionTitle == title) return int(i);
        if (title != "#" && !sectionTitle.empty() && sectionTitle[0] > title[0]) return int(i);
    }
    return int(m_sections.size()) - 1;
}

// ---- deletion

void OFTableControllerHelper::beginDeletion(const ui::IndexPath& path) {
    // Rows without a record of their own are ignored, so the delete path below only starts from a
    // record row.
    if (cellTypeAtIndexPath(path) != OFTableRowType::Resource) return;
    // Set before either branch, because confirmDelete takes its row from here and not from an
    // argument.
    m_deletingIndexPath = path;
    if (!shouldConfirmResourceDeletion()) {
        confirmDelete();
        return;
    }
    // Replacing the member also retires a sheet that is still open: its answer no longer matches
    // m_deleteSheet and is ignored.
    m_deleteSheet =
        ui::ActionSheet::sheetWithTitle(resourceDeletePromptText(recordAtIndexPath(path)), this,
                                        resourceDeleteCancelText(), resourceDeleteConfirmText(), {});
    if (m_deleteSheet && isViewLoaded()) m_deleteSheet->showInView(view());
}

void OFTableControllerHelper::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) {
    if (sheet != m_deleteSheet.get()) return;
    // Only the destructive button deletes. Should both indexes be the same, the press counts as a
    // cancel. Any other button forgets the row.
    if (index == sheet->destructiveButtonIndex() && index != sheet->cancelButtonIndex())
        confirmDelete();
    else
        m_deletingIndexPath.reset();
    // The sheet is released last, after its button indexes have been read, since this may be the
    // last reference to it.
    m_deleteSheet = nullptr;
}

void OFTableControllerHelper::confirmDelete() {
    if (!m_deletingIndexPath) return;
    const ui::IndexPath path = *m_deletingIndexPath;
    // Cleared before the work starts, so a second confirmation without a new beginDeletion finds
    // no row and does nothing.
    m_deletingIndexPath.reset();
    OFTableSectionDescription* section = sectionForIndexPath(path);
    const int row = section ? rowIndexFor(*section, path) : -1;
    size_t dataRow = 0;
    // The path is resolved again because time may have passed while the sheet was open. A row that
    // is gone, or no longer a record, ends the deletion without touching the list.
    if (row < 0 || !section->page ||
        section->gatherDataForRow(size_t(row), dataRow) != OFTableRowType::Resource ||
        dataRow >= section->page->count())
        return;
    const bool wasExpanded = section->isExpanded(dataRow);
    // The table rows as the section has them before the record goes.
    std::vector<ui::IndexPath> rows{path};
    // An expanded record takes its extra row along, so the table has to delete two rows.
    if (wasExpanded) rows.push_back({path.section, tableRowOfRowIndex(path.section, row + 1)});
    // The reference keeps the record alive after the section lets go of it, so that
    // onResourceWasDeleted can still use it.
    core::Ref<core::Object> record = section->removeRecordAt(dataRow);
    // The section has lost the record by now, so when the table asks for its row count it gets the
    // new one.
    if (ui::TableView* table = tableView()) table->deleteRowsAtIndexPaths(rows, true);
    onResourceWasDeleted(record.get());
}

// ---- loading

OFDelegate OFTableControllerHelper::onSuccessDelegate() {
    // Answers enter through dataLoadedWrapper and not through onDataLoaded directly, so that the
    // loading indicator, header and empty view are looked after on each load.
    return OFDelegate(this, CORE_SELECTOR(OFTableControllerHelper, dataLoadedWrapper));
}

OFDelegate OFTableControllerHelper::onFailureDelegate() {
    return OFDelegate(this, CORE_SELECTOR(OFTableControllerHelper, dataFailedLoading));
}

void OFTableControllerHelper::refreshData() {
    onRefreshingData();
    // The indicator is for an answer still awaited: one given before
    // doIndexAction returns (data at hand) would only flash it in and out.
    m_awaitingAnswer = true;
    // A record source answers before this call returns: it invokes the success delegate, which
    // clears m_awaitingAnswer in dataLoadedWrapperIncremental, and no indicator is shown. Without
    // a source the page's doIndexAction has to start the request and later use one of the two
    // delegates.
    if (!answerFromRecordSource(1, onSuccessDelegate()))
        doIndexAction(onSuccessDelegate(), onFailureDelegate());
    if (m_awaitingAnswer) showLoadingScreen();
}

bool OFTableControllerHelper::answerFromRecordSource(uint32_t page, const OFDelegate& success) {
    if (!m_recordSource) return false;
    const core::Ref<OFPaginatedSeries> records = m_recordSource(page);
    // The answer takes the same path as one from the server, so a source that returns null ends as
    // an empty list in dataLoadedWrapper.
    success.invoke(records.get());
    return true;
}

bool OFTableControllerHelper::shouldRefresh() {
    // Having no sections stands for not loaded yet, so a page whose last load came back empty asks
    // again each time it appears.
    return m_sections.empty() || shouldAlwaysRefreshWhenShown();
}

void OFTableControllerHelper::dataLoadedWrapper(core::Object* series, core::Object*) {
    core::Ref<OFPaginatedSeries> page(dynamic_cast<OFPaginatedSeries*>(series));
    // Null or an object of another class becomes an empty series, so onDataLoaded is always given
    // a real one from here.
    if (!page) page = OFPaginatedSeries::paginatedSeries();
    dataLoadedWrapperIncremental(page.get(), false);
}

void OFTableControllerHelper::dataLoadedWrapperIncremental(OFPaginatedSeries* series, bool incremental) {
    m_awaitingAnswer = false;
    hideLoadingScreen();
    // The page builds its sections in this hook, which is why the test for an empty page comes
    // after it. The header follows the hook too, so its name may depend on the data.
    onDataLoaded(series, incremental);
    createAndDisplayTableHeader();
    if (m_sections.empty()) {
        if (shouldDisplayEmptyDataSet()) {
            core::Ref<ui::ViewController> own = noDataFoundViewController();
            // The message is asked for only when the page has no controller of its own, since the
            // default noDataFoundMessage throws.
            displayEmptyDataSet(own, own ? std::string() : noDataFoundMessage());
        }
        reloadTableData();
    } else {
        // With sections present this only takes the empty view away; it does not reload the table.
        removeEmptyDataSet();
    }
}

void OFTableControllerHelper::dataFailedLoading(core::Object*, core::Object*) {
    m_awaitingAnswer = false;
    // A failed load leaves the sections and any empty view as they were, so records shown before
    // stay on screen.
    hideLoadingScreen();
}

void OFTableControllerHelper::refreshDataIncrementally(const OFResourceRecords& records) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (const auto& record : records)
        if (isNotificationResourceValid(record.get())) series->addObject(record.get());
    dataLoadedWrapperIncremental(series.get(), true);
}

void OFTableControllerHelper::createSectionLeadingAndTrailingCells() {
    for (size_t i = 0; i < m_sections.size(); ++i) {
        OFTableSectionDescription& section = *m_sections[i];
        // The page is asked only while the section has no name, so one set when the section was
        // built is kept. If the hook gives none either, it is asked again on the next reload.
        if (!section.leadingCellName) section.leadingCellName = leadingCellControllerNameForSection(int(i));
        if (!section.trailingCellName)
            section.trailingCellName = trailingCellControllerNameForSection(int(i));
    }
}

void OFTableControllerHelper::reloadTableData() {
    // The names must be there before the table starts asking, because cellNameOf reads them for
    // leading and trailing rows. Code that calls reloadData on the table itself skips this step.
    createSectionLeadingAndTrailingCells();
    if (ui::TableView* table = tableView()) table->reloadData();
}

void OFTableControllerHelper::displayEmptyDataSet(core::Ref<ui::ViewController> controller,
                                                  const std::string& message) {
    // Comes first because the new controller is stored in the same member, and the old view has to
    // leave the table's footer before that.
    removeEmptyDataSet();
    if (controller) {
        m_emptyController = std::move(controller);
    } else {
        m_emptyMessage = message;
        m_emptyController = OFEmptyDataSetController::emptyDataSetWithMessage(message, this);
    }
    ui::TableView* table = tableView();
    // Without a table the controller is kept, so emptyDataSetView can still give its view, but
    // nothing is placed.
    if (!table) return;
    // Called by hand, because the controller's view is only lent to the footer and the controller
    // is not shown through a stack here.
    m_emptyController->viewWillAppear(false);
    ui::View* footer = m_emptyController->view();
    // The footer is made as large as the table's bounds: in a 320 by 400 table it becomes 320 by
    // 400, keeping its own y.
    footer->setFrame(
        gfx::makeRect(0, footer->frame().origin.y, table->bounds().width(), table->bounds().height()));
    table->setTableFooterView(footer);
    onTableFooterCreated(m_emptyController.get());
    table->reloadData();
}

void OFTableControllerHelper::removeEmptyDataSet() {
    m_emptyMessage.reset();
    // Without an empty view of ours the footer is left alone, since it may belong to the page.
    if (!m_emptyController) return;
    m_emptyController = nullptr;
    if (ui::TableView* table = tableView()) table->setTableFooterView(nullptr);
}

ui::View* OFTableControllerHelper::emptyDataSetView() const {
    return m_emptyController ? m_emptyController->view() : nullptr;
}

core::Ref<ui::View> OFTableControllerHelper::createPlainTableSectionHeader(int index) {
    OFTableSectionDescription* section = sectionAt(index);
    // A missing title and an empty one are treated alike, and the section gets no header view.
    if (!section || !section->title || section->title->empty()) return nullptr;
    return titledSectionHeader("PlainTableSectionHeader", *section->title);
}

core::Ref<ui::View> OFTableControllerHelper::titledSectionHeader(const std::string& viewName,
                                                                 const std::string& title) {
    core::Ref<ui::View> header = OFControllerLoader::loadView(viewName);
    if (!header) {
        // Stands in when no layout of that name can be loaded: 320 wide, with a label inset by 10
        // on each side, as 10 + 300 + 10 = 320.
        header = ui::View::viewWithFrame(gfx::Rect{0, 0, 320, kTitledSectionHeaderHeight});
        core::Ref<ui::Label> label =
            ui::Label::labelWithFrame(gfx::Rect{10, 0, 300, kTitledSectionHeaderHeight});
        label->setTag(1);
        header->addSubview(label.get());
    }
    // Tag 1 is the agreement with the layouts: the title goes into the label carrying it. A layout
    // without such a label is returned as it was loaded.
    if (auto* label = dynamic_cast<ui::Label*>(OFViewHelper::findViewByTag(header.get(), 1)))
        label->setText(title);
    return header;
}

// ---- the page's stack

bool OFTableControllerHelper::isShowingLoadingScreen() const {
    OFNavigationController* nav = OFPageContext::dashboardNavigationController(*this);
    // A page outside a dashboard stack has no indicator to show, so the answer is false.
    return nav && nav->isShowingLoadingIndicator();
}

void OFTableControllerHelper::showLoadingScreen() {
    OFPageContext::showLoadingIndicator(*this, textToShowWhileLoading());
}

void OFTableControllerHelper::hideLoadingScreen() {
    OFPageContext::hideLoadingIndicator(*this);
}

OFUser* OFTableControllerHelper::getPageContextUser() const {
    return OFPageContext::contextUser(*this);
}

OFUser* OFTableControllerHelper::getPageComparisonUser() const {
    return OFPageContext::comparisonUser(*this);
}

OFResource* OFTableControllerHelper::getPageContextGame() const {
    return OFPageContext::contextGame(*this);
}

bool OFTableControllerHelper::isInHiddenTab() const {
    return OFPageContext::isInHiddenTab(*this);
}

void OFTableControllerHelper::setBadgeValue(int value) {
    OFPageContext::setBadgeValue(*this, m_owningItem, value);
}

core::Ref<ui::TableView> OFTableControllerHelper::makeTableView(const gfx::Rect& frame,
                                                                ui::TableViewStyle style) {
    core::Ref<OFTableView> table = OFTableView::tableViewWithFrame(frame, style);
    // The rows' own pictures part them: no separator lines.
    if (table) table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    return table;
}

bool OFTableControllerHelper::isScrolledToHead() {
    ui::TableView* table = tableView();
    // A table without rows in view counts as being at its head, so callers need no special case
    // for it.
    if (m_sections.empty() || !table) return true;
    const std::vector<ui::IndexPath> visible = table->indexPathsForVisibleRows();
    if (visible.empty()) return true;
    if (isNewContentShownAtBottom()) {
        const int last = int(m_sections.size()) - 1;
        // The head of a bottom table is the last row of the last section. With two sections, the
        // second holding 8 rows, the last visible path has to be section 1, row 7.
        return visible.back() == ui::IndexPath{last, numCellsInSection(last) - 1};
    }
    return visible.front() == ui::IndexPath{0, 0};
}

void OFTableControllerHelper::scrollToTableHead(bool animated) {
    ui::TableView* table = tableView();
    if (m_sections.empty() || !table) return;
    // The head is the footer or the last row for tables that grow at the
    // bottom, else the header or the first row.
    std::optional<gfx::Rect> target;
    if (isNewContentShownAtBottom()) {
        const int last = int(m_sections.size()) - 1;
        if (ui::View* footer = table->tableFooterView())
            target = footer->frame();
        else if (const int rows = numCellsInSection(last); rows > 0)
            target = table->rectForRowAtIndexPath({last, rows - 1});
    } else if (ui::View* header = table->tableHeaderView()) {
        target = header->frame();
    } else if (numCellsInSection(0) > 0) {
        target = table->rectForRowAtIndexPath({0, 0});
    }
    // The target stays empty when there is neither a header or footer nor a row to aim at, and
    // then the table does not move.
    if (target) table->scrollRectToVisible(*target, animated);
}

// ---- appearance

void OFTableControllerHelper::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The cached cells were made for the previous view and its width. The three pointers below
    // point into this cache or depend on it, so they have to be reset together with it.
    m_helperCellsForHeight.clear();
    m_lastMeasuring = nullptr;
    m_lastMeasuredClass = nullptr;
    m_lastMeasuredClassEntry = nullptr;
    view()->setBackgroundColor(ui::Color::clearColor());
    view()->setOpaque(false);
    core::Ref<ui::View> container = backgroundView();
    ui::TableView* table = tableView();
    // Without a background view the table stays the page's own view and the rest is not needed.
    if (!container || !table) return;
    container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    container->setAutoresizesSubviews(true);
    gfx::Rect frame = table->frame();
    // The table moves into the container and is placed relative to it, so its old offset would
    // shift it.
    frame.origin = {0, 0};
    table->setFrame(frame);
    // Once the container is the page's view, the base class may no longer find the table through
    // it. This reference keeps the table alive and is what tableView() falls back on.
    m_myTableView = core::keepAlive(table);
    m_containerView = container;
    container->addSubview(table);
    setView(container.get());
}

ui::TableView* OFTableControllerHelper::tableView() {
    // Three places are tried in order: the base class, the wrapper of a framed stack, and the
    // table kept when viewDidLoad put it in a container. Code in this class should ask here, and
    // must expect null before the view is loaded.
    if (ui::TableView* table = TableViewController::tableView()) return table;
    // In a framed stack the page's view is the wrapper round the table.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(view()))
        if (auto* table = dynamic_cast<ui::TableView*>(wrapper->wrappedView())) return table;
    return m_myTableView.get();
}

void OFTableControllerHelper::createAndDisplayTableHeader() {
    ui::TableView* table = tableView();
    if (std::optional<std::string> name = tableHeaderControllerName()) {
        // The header is built once and kept for later loads, so a refresh does not replace it. If
        // loading fails the member stays null and the next call tries again.
        if (m_headerController) return;
        m_headerView = nullptr;
        m_headerController = OFControllerLoader::load(*name, this);
        if (!m_headerController) return;
        // The page's hook runs before the header is resized and placed, so content added there is
        // already in it when it is fitted.
        onTableHeaderCreated(m_headerController.get());
        // In a framed stack the page's view is the wrapper: the header fits
        // the page's own view inside it.
        if (auto* fitting = dynamic_cast<OFTableControllerHeader*>(m_headerController.get())) {
            auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(view());
            fitting->resizeView(wrapper ? wrapper->wrappedView() : view());
        }
        if (table) table->setTableHeaderView(m_headerController->view());
    } else if (std::optional<std::string> viewName = tableHeaderViewName()) {
        if (m_headerView) return;
        m_headerController = nullptr;
        m_headerView = OFControllerLoader::loadView(*viewName, this);
        if (!m_headerView) return;
        // Null tells the page that its header is a bare view without a controller.
        onTableHeaderCreated(nullptr);
        if (table) table->setTableHeaderView(m_headerView.get());
    } else if (table && table->tableHeaderView()) {
        table->setTableHeaderView(nullptr);
    }
}

void OFTableControllerHelper::observeRefreshNotification() {
    // Ends the earlier registration first, so a page that appears twice without disappearing in
    // between does not handle each notification twice.
    stopObservingRefreshNotification();
    if (!shouldRefreshAfterNotification()) return;
    // The name is kept so that removal uses the one registered, even if the hook gives another
    // name later.
    m_observedNotification = notificationToRefreshAfter();
    // The registration ends with the page, so the handler never outlives it.
    core::NotificationCenter::defaultCenter().addObserver(
        this, *m_observedNotification, nullptr, [this](core::Notification* note) {
            // Anything but a series of records is not the poller's: ignored.
            if (auto* records = dynamic_cast<OFPaginatedSeries*>(note->object()))
                refreshDataIncrementally(records->objects());
        });
}

void OFTableControllerHelper::stopObservingRefreshNotification() {
    if (!m_observedNotification) return;
    core::NotificationCenter::defaultCenter().removeObserver(this, *m_observedNotification);
    m_observedNotification.reset();
}

void OFTableControllerHelper::viewWillAppear(bool animated) {
    ui::TableView* table = tableView();
    // A table with content is not reloaded on return, which keeps its scroll position; only the
    // selection left from the last tap is cleared.
    if (table && !m_sections.empty()) {
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, animated);
    } else if (table) {
        table->reloadData();
    }
    observeRefreshNotification();
    // A page that does not load by itself shows a message in place of rows until it is asked to
    // load. The test is the one viewDidAppear uses, with autoLoadData the other way round, so only
    // one of the two acts for the same answers.
    if (!autoLoadData() && shouldRefresh()) {
        createAndDisplayTableHeader();
        displayEmptyDataSet(nullptr, dataNotLoadedYetMessage());
    }
}

void OFTableControllerHelper::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // Loading waits until the page has appeared, when its stack is in place for the loading
    // indicator. Coming back to a page that has sections loads nothing unless it always refreshes
    // when shown.
    if (autoLoadData() && shouldRefresh()) refreshData();
}

void OFTableControllerHelper::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    OFViewHelper::resignFirstResponder(view());  // the keyboard goes with the page
    // The indicator is hidden even if the answer is still on its way. The request itself is not
    // cancelled here, so its delegate can still be invoked later.
    hideLoadingScreen();
    stopObservingRefreshNotification();
}

// ---- hooks a page must supply when it is used that way

void OFTableControllerHelper::doIndexAction(const OFDelegate&, const OFDelegate&) {
    // Reached from refreshData when the page has no record source, so a page with a source can do
    // without this hook.
    forgotToOverride(*this, "doIndexAction");
}
void OFTableControllerHelper::onDataLoaded(OFPaginatedSeries*, bool) {
    // Needed by each page that loads data, from a record source, the server or a notification,
    // since the three meet in dataLoadedWrapperIncremental.
    forgotToOverride(*this, "onDataLoaded");
}
std::string OFTableControllerHelper::cellControllerNameFor(OFPaginatedSeries&, size_t) {
    // Needed as soon as a section shows record rows; pages with only static cells never get here.
    forgotToOverride(*this, "cellControllerNameFor");
}
core::Object* OFTableControllerHelper::resourceFor(OFPaginatedSeries&, size_t) {
    // Asked for record rows and for the expanded rows beneath them, both when measuring and when
    // showing.
    forgotToOverride(*this, "resourceFor");
}
std::string OFTableControllerHelper::actionCellClassName() {
    // Only a section with an expanded record leads here, through cellNameOf.
    forgotToOverride(*this, "actionCellClassName");
}
void OFTableControllerHelper::actionPressedForTag(int, const ui::IndexPath&) {
    // Called by an action cell when one of its buttons is pressed, with the button's tag and the
    // cell's row.
    forgotToOverride(*this, "actionPressedForTag");
}
std::string OFTableControllerHelper::noDataFoundMessage() {
    // Reached when a load leaves no sections, the page wants an empty view and it offers no
    // controller for it.
    forgotToOverride(*this, "noDataFoundMessage");
}
