/*
 * Runs a table page whose rows come from section descriptions: a leading cell, static cells,
 * records with optional expanded rows, and a trailing cell. refreshData asks the page's
 * doIndexAction for records; the answer passes through dataLoadedWrapper to onDataLoaded, where
 * the page fills sections_. The table's questions are then answered by resolving an index path to
 * a row kind and a data index, from which cellForIndex picks a cell name and record. A streaming
 * list instead counts rows over the server's whole list, of which only a part is loaded.
 */
#include "online/dashboard/OFTableControllerHelper.h"

#include "online/dashboard/OFControllerLoader.h"
#include "online/dashboard/OFTableCellBackgroundView.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// Gives a section without a page an empty one, so the page's hooks can take the series by
// reference.
OFPaginatedSeries& recordsOf(OFTableSectionDescription& section) {
    if (!section.page) section.setPage(OFPaginatedSeries::paginatedSeries().get());
    return *section.page;
}

// The default row pictures, loaded once (null when the bundle has none):
// rows are painted as they come into view, so no look-up per row.
ui::Image* rowPicture(const char* name) {
    // Allocated once and never freed, so the pictures outlive every cell that shows them. The
    // transparent comparator lets find take the plain C string.
    static std::map<std::string, core::Ref<ui::Image>, std::less<>>* pictures =
        new std::map<std::string, core::Ref<ui::Image>, std::less<>>;
    auto found = pictures->find(name);
    if (found == pictures->end()) found = pictures->emplace(name, ui::Image::named(name)).first;
    return found->second.get();
}

// Precondition: both background views are OFTableCellBackgroundView, because the casts are
// unchecked.
void setBackgrounds(ui::TableViewCell& cell, const char* image, const char* selected) {
    static_cast<OFTableCellBackgroundView*>(cell.backgroundView())->setImage(rowPicture(image));
    static_cast<OFTableCellBackgroundView*>(cell.selectedBackgroundView())->setImage(rowPicture(selected));
}

}  // namespace

// Throws and never returns, which is why hooks with a result can call it and have no return
// statement.
void OFTableControllerHelper::forgotToOverride(const core::Object& self, const char* hook) {
    throw core::AssertionFailure("Controller '" + self.className() + "' forgot to override '" + hook + "'",
                                 hook, __FILE__, __LINE__);
}

bool OFTableControllerHelper::canReceiveCallbacksNow() {
    return navigationController() != nullptr;
}

// ---- sections and rows

OFTableSectionDescription* OFTableControllerHelper::sectionAt(int section) const {
    // The negative test must come first: converted to size_t, -1 would become a huge number.
    if (section < 0 || size_t(section) >= sections_.size()) return nullptr;
    return sections_[size_t(section)].get();
}

OFTableSectionDescription* OFTableControllerHelper::sectionForIndexPath(const ui::IndexPath& path) const {
    return sectionAt(path.section);
}

OFTableSectionDescription* OFTableControllerHelper::sectionWithIdentifier(
    const std::string& identifier) const {
    for (const auto& section : sections_)
        if (section->identifier == identifier) return section.get();
    return nullptr;
}

// An index beyond the end appends: index 7 with 3 sections inserts at 3.
void OFTableControllerHelper::insertSection(OFTableSectionDescription* section, size_t index) {
    sections_.insert(sections_.begin() + ptrdiff_t(std::min(index, sections_.size())),
                     core::keepAlive(section));
}

// The const_cast is there because the page's hooks are not const. A missing section has 0 rows,
// which numberOfSectionsInTableView relies on when it reports one section for an empty page.
int OFTableControllerHelper::numCellsInSection(int index) const {
    OFTableSectionDescription* section = sectionAt(index);
    if (!section) return 0;
    auto* self = const_cast<OFTableControllerHelper*>(this);
    return int(self->hasStreamingSections() ? section->countEntireItemSet() : section->countPageItems());
}

// Counts what the pages hold, even for a streaming list, whereas numCellsInSection then counts the
// whole list.
size_t OFTableControllerHelper::numCellsInTable() const {
    size_t total = 0;
    for (const auto& section : sections_) total += section->countPageItems();
    return total;
}

// Answers the kind of row and sets dataRow to its index within that kind, for example into
// staticCells or the page's records. dataRow means nothing when the answer is Invalid.
OFTableRowType OFTableControllerHelper::resolveRow(OFTableSectionDescription& section, size_t row,
                                                   size_t& dataRow) const {
    // A streaming list is one section of records counted over the server's
    // whole list: its rows are positions in that list, loaded or not.
    if (const_cast<OFTableControllerHelper*>(this)->hasStreamingSections()) {
        dataRow = row;
        return row < section.countEntireItemSet() ? OFTableRowType::Resource : OFTableRowType::Invalid;
    }
    return section.gatherDataForRow(row, dataRow);
}

// With new content at the bottom the rows are turned over: of 5 rows, path row 0 becomes 4 and
// path row 4 becomes 0. Path row 5 gives -1, so callers must check for a negative result before
// converting it to size_t.
int OFTableControllerHelper::rowIndexFor(OFTableSectionDescription& section,
                                         const ui::IndexPath& path) const {
    auto* self = const_cast<OFTableControllerHelper*>(this);
    if (!self->isNewContentShownAtBottom()) return path.row;
    const int count =
        int(self->hasStreamingSections() ? section.countEntireItemSet() : section.countPageItems());
    return count - path.row - 1;
}

OFTableRowType OFTableControllerHelper::cellTypeAtIndexPath(const ui::IndexPath& path) const {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    const int row = section ? rowIndexFor(*section, path) : -1;
    if (row < 0) return OFTableRowType::Invalid;
    size_t dataRow = 0;
    return resolveRow(*section, size_t(row), dataRow);
}

// Null for leading, static, trailing and invalid rows, and for a streaming row whose record is not
// loaded. Callers must expect null.
core::Object* OFTableControllerHelper::recordAtIndexPath(const ui::IndexPath& path) const {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    const int row = section ? rowIndexFor(*section, path) : -1;
    if (row < 0 || !section->page) return nullptr;
    size_t dataRow = 0;
    const OFTableRowType type = resolveRow(*section, size_t(row), dataRow);
    if (type != OFTableRowType::Resource && type != OFTableRowType::Expanded) return nullptr;
    auto* self = const_cast<OFTableControllerHelper*>(this);
    if (self->hasStreamingSections()) {
        // A streaming dataRow is a position in the whole list, while the page starts at its
        // header's offset. With base 20, row 23 is the page's record 3, and row 12 lies before the
        // page and gives null.
        const size_t base = loadedBaseRowIndex();
        if (dataRow < base) return nullptr;
        dataRow -= base;
    }
    return dataRow < section->page->count() ? section->page->objectAtIndex(dataRow) : nullptr;
}

bool OFTableControllerHelper::isExpandedAtIndexPath(const ui::IndexPath& path) const {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    if (!section || path.row < 0) return false;
    size_t dataRow = 0;
    if (section->gatherDataForRow(size_t(path.row), dataRow) != OFTableRowType::Resource) return false;
    // The flags may be fewer than the records; a record without a flag counts as collapsed.
    return dataRow < section->expandedViews.size() && section->expandedViews[dataRow];
}

void OFTableControllerHelper::toggleExpansionAtIndexPath(const ui::IndexPath& path) {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    size_t dataRow = 0;
    CORE_ASSERT(section && path.row >= 0 &&
                    section->gatherDataForRow(size_t(path.row), dataRow) == OFTableRowType::Resource,
                "Trying to expand a non-resource cell");
    // The flags are indexed unchecked just below, so they must first be matched up with the
    // records.
    section->matchupExpandedViews();
    const bool wasExpanded = section->expandedViews[dataRow];
    // The flag changes before the table is told, because the table counts its rows again and the
    // new count must agree with the inserted or deleted row. Expanding row 3 inserts row 4;
    // collapsing it deletes row 4.
    section->expandedViews[dataRow] = !wasExpanded;
    ui::TableView* table = tableView();
    if (!table) return;
    const ui::IndexPath below{path.section, path.row + 1};
    if (wasExpanded)
        table->deleteRowsAtIndexPaths({below}, true);
    else
        table->insertRowsAtIndexPaths({below}, true);
}

// Looks at the first section only, as does loadedBaseRowIndex, since a streaming list has just
// one.
size_t OFTableControllerHelper::numItemsLoaded() const {
    return sections_.empty() || !sections_[0]->page ? 0 : sections_[0]->page->count();
}

size_t OFTableControllerHelper::loadedBaseRowIndex() const {
    if (sections_.empty() || !sections_[0]->page || !sections_[0]->page->header()) return 0;
    return sections_[0]->page->header()->currentOffset();
}

// ---- making cells

core::Ref<OFTableCellHelper> OFTableControllerHelper::loadCell(const std::string& name) {
    core::Ref<OFTableCellHelper> cell;
    if (cellMaker_) {
        cell = cellMaker_(name);
    } else {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, this);
        cell = core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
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
    cell->setOwningTable(this);
    if (ui::TableView* table = tableView()) {
        gfx::Rect frame = cell->frame();
        // The cell takes the table's width before it gets a record, so a height that depends on
        // wrapped text is worked out at the width it will be shown at.
        frame.size.width = table->bounds().width();
        cell->setFrame(frame);
    }
    return cell;
}

// Streaming cells also learn their position in the list. The record may be null there, when the
// row is counted but not loaded.
void OFTableControllerHelper::changeResourceForCell(core::Object* record, OFTableCellHelper* cell,
                                                    size_t rowIndex) {
    if (hasStreamingSections())
        cell->changeResourceWithCellIndex(record, rowIndex);
    else
        cell->changeResource(record);
}

// Makes or reuses the cell for a row. When measuring, it fills a private cell kept per name and
// leaves the table's reuse queue alone, so asking for a height never uses up a cell meant for the
// screen. Static cells are the exception: both uses return the same object.
core::Ref<ui::TableViewCell> OFTableControllerHelper::cellForIndex(const ui::IndexPath& path,
                                                                   ui::TableView* table, bool measuring) {
    OFTableSectionDescription* section = sectionForIndexPath(path);
    CORE_ASSERT(section,
                core::format("invalid section index %d in class %s", path.section, className().c_str()));
    const bool streaming = hasStreamingSections();
    // Striping follows the row's place on screen, not the turned-over index, so the top row is
    // even in either order.
    const bool odd = path.row % 2 == 1;
    const int rowIndex = rowIndexFor(*section, path);
    size_t dataRow = 0;
    // Rows past the section's count resolve as invalid: the count is only
    // worked out (it walks the section) to report that.
    const OFTableRowType type =
        rowIndex < 0 ? OFTableRowType::Invalid : resolveRow(*section, size_t(rowIndex), dataRow);
    // An invalid row in a streaming list skips this message and ends in the exception of the
    // switch below.
    if (type == OFTableRowType::Invalid && !streaming) {
        const size_t count = section->countPageItems();
        if (rowIndex < 0 || size_t(rowIndex) >= count)
            throw core::AssertionFailure(
                core::format("Somehow we are requesting a cell outside of the number of "
                             "rows we have. (expecting %d but only have %d)",
                             rowIndex, int(count)),
                "cellForIndex", __FILE__, __LINE__);
    }

    std::string name;
    core::Object* record = nullptr;
    switch (type) {
        case OFTableRowType::Leading:
            name = section->leadingCellName.value_or("");
            // Leading and trailing cells receive the section description itself as their record.
            record = section;
            break;
        case OFTableRowType::Static: {
            // Static cells are ready made by the page, so they skip loading, reuse and the change
            // of record. at() throws if dataRow is outside the list.
            core::Ref<ui::TableViewCell> cell(
                dynamic_cast<ui::TableViewCell*>(section->staticCells.at(dataRow).get()));
            configureCell(cell.get(), false, false, odd);
            return cell;
        }
        case OFTableRowType::Resource:
            name = cellControllerNameFor(recordsOf(*section), dataRow);
            record = resourceFor(recordsOf(*section), dataRow);
            break;
        case OFTableRowType::Expanded:
            name = actionCellClassName();
            // An expanded row shows the same record as the row it belongs to, in the page's action
            // cell.
            record = resourceFor(recordsOf(*section), dataRow);
            break;
        case OFTableRowType::Trailing:
            name = section->trailingCellName.value_or("");
            record = section;
            break;
        case OFTableRowType::Invalid:
            throw core::Exception("NSTypeException", "Unhandled cell type");
    }
    const bool leading = type == OFTableRowType::Leading, trailing = type == OFTableRowType::Trailing;

    if (measuring) {
        auto cached = helperCellsForHeight_.find(name);
        const bool wasCached = cached != helperCellsForHeight_.end();
        // loadCell runs before emplace, so a failed load throws and leaves no empty entry in the
        // cache.
        if (!wasCached) cached = helperCellsForHeight_.emplace(name, loadCell(name)).first;
        OFTableCellHelper* cell = cached->second.get();
        // A constant-height cell is filled once, on its first measuring; later rows of that name
        // reuse its height without the cost of a new record. Other cells are filled again for each
        // row, as their height may depend on it.
        if (wasCached && cell->hasConstantHeight()) return cached->second;
        configureCell(cell, leading, trailing, odd);
        changeResourceForCell(record, cell, size_t(std::max(rowIndex, 0)));
        return cached->second;
    }

    core::Ref<ui::TableViewCell> reused = table ? table->dequeueReusableCellWithIdentifier(name) : nullptr;
    // A dequeued cell of another type is treated as none, and a new one is loaded.
    core::Ref<OFTableCellHelper> cell(dynamic_cast<OFTableCellHelper*>(reused.get()));
    if (!cell) cell = loadCell(name);
    configureCell(cell.get(), leading, trailing, odd);
    if (streaming)
        changeResourceForCell(record, cell.get(), size_t(std::max(rowIndex, 0)));
    else
        cell->changeResource(record);
    // These hooks run after the record is set, so what the page changes in the cell is not
    // overwritten. They run only for cells to be shown, not when measuring.
    if (leading) onLeadingCellWasLoaded(cell.get(), path.section);
    if (trailing) onTrailingCellWasLoaded(cell.get(), path.section);
    return core::Ref<ui::TableViewCell>(cell.get());
}

// Paints a cell's backgrounds for its place in the table. A cell that wants to configure itself
// takes over the whole task, and null is ignored, which covers a static entry that is not a table
// cell.
void OFTableControllerHelper::configureCell(ui::TableViewCell* cell, bool leading, bool trailing, bool odd) {
    if (!cell) return;
    if (auto* helper = dynamic_cast<OFTableCellHelper*>(cell); helper && helper->wantsToConfigureSelf()) {
        helper->configureSelf(leading, trailing, odd);
        return;
    }
    // Done once per cell: a reused cell keeps its two views, and only their pictures change below.
    if (!dynamic_cast<OFTableCellBackgroundView*>(cell->backgroundView())) {
        cell->setBackgroundView(OFTableCellBackgroundView::defaultBackgroundView().get());
        cell->setSelectedBackgroundView(OFTableCellBackgroundView::defaultBackgroundView().get());
    }
    // A leading or trailing cell that takes no touches shows one picture for both states, so
    // selecting it changes nothing. One that does take touches falls through to the odd and even
    // pictures.
    if (leading && !cell->isUserInteractionEnabled())
        setBackgrounds(*cell, "OFLeadingCellBackground.png", "OFLeadingCellBackground.png");
    else if (trailing && !cell->isUserInteractionEnabled())
        setBackgrounds(*cell, "OFTableCellDefaultBackground.png", "OFTableCellDefaultBackground.png");
    else if (odd)
        setBackgrounds(*cell, "OFTableCellDefaultBackgroundOdd.png",
                       "OFTableCellDefaultBackgroundOddSelected.png");
    else
        setBackgrounds(*cell, "OFTableCellDefaultBackground.png", "OFTableCellDefaultBackgroundSelected.png");
}

// ---- the table's questions

int OFTableControllerHelper::numberOfSectionsInTableView(ui::TableView*) {
    // A page without sections still reports one, and numCellsInSection gives that one 0 rows.
    return sections_.empty() ? 1 : int(sections_.size());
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

// The height is read from the measuring cell, after cellForIndex has filled it with the row's
// record where needed.
std::optional<float> OFTableControllerHelper::tableViewHeightForRowAtIndexPath(ui::TableView* table,
                                                                               const ui::IndexPath& path) {
    core::Ref<ui::TableViewCell> cell = cellForIndex(path, table, true);
    return cell->frame().height();
}

void OFTableControllerHelper::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) {
    switch (cellTypeAtIndexPath(path)) {
        case OFTableRowType::Leading:
            onLeadingCellWasClickedForSection(path.section);
            break;
        case OFTableRowType::Trailing:
            onTrailingCellWasClickedForSection(path.section);
            break;
        // Static, expanded and invalid rows come here as well as records, so onCellWasClicked can
        // be given null.
        default:
            onCellWasClicked(recordAtIndexPath(path), path);
            break;
    }
}

void OFTableControllerHelper::tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView* table,
                                                                                const ui::IndexPath& path) {
    tableViewDidSelectRowAtIndexPath(table, path);
}

bool OFTableControllerHelper::tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) {
    // Streaming lists are kept out because confirmDelete finds its record by the page's own rows,
    // not by positions in the whole list.
    return allowEditing() && !hasStreamingSections() && cellTypeAtIndexPath(path) == OFTableRowType::Resource;
}

void OFTableControllerHelper::tableViewCommitEditingStyle(ui::TableView*, ui::TableViewCellEditingStyle,
                                                          const ui::IndexPath& path) {
    // The editing style is not looked at: each commit is taken as a request to delete.
    beginDeletion(path);
}

// Gives 27 titles, A to Z and then #, whether or not a section exists for each.
// tableViewSectionForSectionIndexTitle finds the nearest one.
std::vector<std::string> OFTableControllerHelper::sectionIndexTitlesForTableView(ui::TableView*) {
    if (!isAlphabeticalList() || numCellsInTable() == 0) return {};
    std::vector<std::string> titles;
    for (char letter = 'A'; letter <= 'Z'; ++letter) titles.emplace_back(1, letter);
    titles.emplace_back("#");
    return titles;
}

// Picks the section with that title, or else the first that starts with a later letter, so the
// sections must be in alphabetical order. With sections A, D and M, C gives 1 and Z gives the
// last, 2. A # without its own section also gives the last.
int OFTableControllerHelper::tableViewSectionForSectionIndexTitle(ui::TableView*, const std::string& title,
                                                                  int) {
    if (!isAlphabeticalList() || sections_.empty() || title.empty()) return 0;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const std::string sectionTitle = sections_[i]->title.value_or("");
        if (sectionTitle == title) return int(i);
        if (title != "#" && !sectionTitle.empty() && sectionTitle[0] > title[0]) return int(i);
    }
    return int(sections_.size()) - 1;
}

// ---- deletion

void OFTableControllerHelper::beginDeletion(const ui::IndexPath& path) {
    if (cellTypeAtIndexPath(path) != OFTableRowType::Resource) return;
    // Remembered because the sheet answers later; confirmDelete reads the path from here, whether
    // it is called at once or from the sheet.
    deletingIndexPath_ = path;
    if (!shouldConfirmResourceDeletion()) {
        confirmDelete();
        return;
    }
    deleteSheet_ =
        ui::ActionSheet::sheetWithTitle(resourceDeletePromptText(recordAtIndexPath(path)), this,
                                        resourceDeleteCancelText(), resourceDeleteConfirmText(), {});
    if (deleteSheet_ && isViewLoaded()) deleteSheet_->showInView(view());
}

void OFTableControllerHelper::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, int32_t index) {
    // An answer from any sheet but the current one is ignored, so it cannot delete the row chosen
    // since.
    if (sheet != deleteSheet_.get()) return;
    // An index that is both the destructive and the cancel button counts as a cancel.
    if (index == sheet->destructiveButtonIndex() && index != sheet->cancelButtonIndex())
        confirmDelete();
    else
        deletingIndexPath_.reset();
    deleteSheet_ = nullptr;
}

void OFTableControllerHelper::confirmDelete() {
    if (!deletingIndexPath_) return;
    const ui::IndexPath path = *deletingIndexPath_;
    // Cleared before the work starts, so a second call, even one from onResourceWasDeleted, does
    // nothing.
    deletingIndexPath_.reset();
    OFTableSectionDescription* section = sectionForIndexPath(path);
    size_t dataRow = 0;
    // The row is resolved again, because the page's data may have changed while the sheet was
    // open. If the path no longer leads to a record, nothing is deleted.
    if (!section || !section->page || path.row < 0 ||
        section->gatherDataForRow(size_t(path.row), dataRow) != OFTableRowType::Resource ||
        dataRow >= section->page->count())
        return;
    OFPaginatedSeries& page = *section->page;
    // Kept alive here because the page lets go of it below, yet onResourceWasDeleted still needs
    // it at the end.
    core::Ref<core::Object> record = core::keepAlive(page.objectAtIndex(dataRow));
    const bool wasExpanded = dataRow < section->expandedViews.size() && section->expandedViews[dataRow];
    // The flags and the header are saved before setObjects and put back after it, so they hold
    // whatever setObjects does to them. The deleted record's flag goes too, or later flags would
    // slip onto the wrong records: with flags 0, 1, 1, deleting record 1 leaves 0, 1.
    std::vector<bool> expanded = section->expandedViews;
    if (dataRow < expanded.size()) expanded.erase(expanded.begin() + ptrdiff_t(dataRow));
    OFResourceRecords records = page.objects();
    records.erase(records.begin() + ptrdiff_t(dataRow));
    core::Ref<OFPaginatedSeriesHeader> header = core::keepAlive(page.header());
    page.setObjects(std::move(records));
    page.setHeader(header.get());
    section->expandedViews = std::move(expanded);
    if (ui::TableView* table = tableView()) {
        // The page has already changed, so the rows removed must match its new count. Deleting an
        // expanded row 3 takes away rows 3 and 4; a collapsed one takes away row 3 alone.
        std::vector<ui::IndexPath> rows{path};
        if (wasExpanded) rows.push_back({path.section, path.row + 1});
        table->deleteRowsAtIndexPaths(rows, true);
    }
    onResourceWasDeleted(record.get());
}

// ---- loading

OFDelegate OFTableControllerHelper::onSuccessDelegate() {
    return OFDelegate(this, CORE_SELECTOR(OFTableControllerHelper, dataLoadedWrapper));
}

OFDelegate OFTableControllerHelper::onFailureDelegate() {
    return OFDelegate(this, CORE_SELECTOR(OFTableControllerHelper, dataFailedLoading));
}

// The loading screen goes up before the request, so that an answer arriving at once can still take
// it down.
void OFTableControllerHelper::refreshData() {
    showLoadingScreen();
    onRefreshingData();
    doIndexAction(onSuccessDelegate(), onFailureDelegate());
}

// A page that already has sections is not loaded again when it reappears, unless it asks for that.
bool OFTableControllerHelper::shouldRefresh() {
    return sections_.empty() || shouldAlwaysRefreshWhenShown();
}

void OFTableControllerHelper::dataLoadedWrapper(core::Object* series, core::Object*) {
    core::Ref<OFPaginatedSeries> page(dynamic_cast<OFPaginatedSeries*>(series));
    // Null or an object of another type becomes an empty series, so onDataLoaded is not handed a
    // null series from here.
    if (!page) page = OFPaginatedSeries::paginatedSeries();
    dataLoadedWrapperIncremental(page.get(), false);
}

// Both full and incremental loads end here. onDataLoaded must come before the test, as it is what
// fills sections_. When there are sections, only the empty message is removed, and reloading the
// table is left to onDataLoaded.
void OFTableControllerHelper::dataLoadedWrapperIncremental(OFPaginatedSeries* series, bool incremental) {
    hideLoadingScreen();
    onDataLoaded(series, incremental);
    if (sections_.empty()) {
        if (shouldDisplayEmptyDataSet()) displayEmptyDataSet(noDataFoundMessage());
        reloadTableData();
    } else {
        removeEmptyDataSet();
    }
}

void OFTableControllerHelper::dataFailedLoading(core::Object*, core::Object*) {
    // Sections from an earlier load stay as they were, so a failed refresh does not empty the
    // page.
    hideLoadingScreen();
}

// Adds records that arrive without a request. Those the page does not find valid are left out, and
// onDataLoaded is still called if none remain.
void OFTableControllerHelper::refreshDataIncrementally(const OFResourceRecords& records) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (const auto& record : records)
        if (isNotificationResourceValid(record.get())) series->addObject(record.get());
    dataLoadedWrapperIncremental(series.get(), true);
}

// Only names not yet set are asked for, so a name given by the page wins. The hooks are asked
// again at each reload for names still unset.
void OFTableControllerHelper::createSectionLeadingAndTrailingCells() {
    for (size_t i = 0; i < sections_.size(); ++i) {
        OFTableSectionDescription& section = *sections_[i];
        if (!section.leadingCellName) section.leadingCellName = leadingCellControllerNameForSection(int(i));
        if (!section.trailingCellName)
            section.trailingCellName = trailingCellControllerNameForSection(int(i));
    }
}

void OFTableControllerHelper::reloadTableData() {
    // Must come before reloadData, since cellForIndex reads these names as the table asks for its
    // cells.
    createSectionLeadingAndTrailingCells();
    if (ui::TableView* table = tableView()) table->reloadData();
}

void OFTableControllerHelper::displayEmptyDataSet(const std::string& message) {
    removeEmptyDataSet();
    // Set after removeEmptyDataSet, which clears it, and before the table test, so the message is
    // remembered even without a table.
    emptyMessage_ = message;
    ui::TableView* table = tableView();
    if (!table) return;
    const gfx::Rect bounds = table->bounds();
    // The label starts below the table's content, so it does not cover a header, and is as large
    // as the visible table.
    core::Ref<ui::Label> label =
        ui::Label::labelWithFrame(gfx::Rect{0, table->contentSize().height, bounds.width(), bounds.height()});
    label->setText(message);
    emptyView_ = core::Ref<ui::View>(label.get());
    table->addSubview(emptyView_.get());
}

void OFTableControllerHelper::removeEmptyDataSet() {
    emptyMessage_.reset();
    if (emptyView_) emptyView_->removeFromSuperview();
    emptyView_ = nullptr;
}

// The head is where new content appears: the first row, or the last row of the last section when
// new content is at the bottom. With 2 sections and 5 rows in the second, that is section 1, row
// 4. A table with nothing visible counts as being at its head.
bool OFTableControllerHelper::isScrolledToHead() {
    ui::TableView* table = tableView();
    if (sections_.empty() || !table) return true;
    const std::vector<ui::IndexPath> visible = table->indexPathsForVisibleRows();
    if (visible.empty()) return true;
    if (isNewContentShownAtBottom()) {
        const int last = int(sections_.size()) - 1;
        return visible.back() == ui::IndexPath{last, numCellsInSection(last) - 1};
    }
    return visible.front() == ui::IndexPath{0, 0};
}

void OFTableControllerHelper::scrollToTableHead(bool animated) {
    ui::TableView* table = tableView();
    if (sections_.empty() || !table) return;
    if (isNewContentShownAtBottom()) {
        const int last = int(sections_.size()) - 1;
        // An empty section has no row to scroll to: the row index would be -1.
        if (const int rows = numCellsInSection(last); rows > 0)
            table->scrollToRowAtIndexPath({last, rows - 1}, ui::TableViewScrollPosition::Bottom, animated);
    } else if (numCellsInSection(0) > 0) {
        table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, animated);
    }
}

// ---- appearance

void OFTableControllerHelper::viewDidLoad() {
    TableViewController::viewDidLoad();
    // Measuring cells took their width from the table at loading, so those made for an earlier
    // view are dropped.
    helperCellsForHeight_.clear();
    view()->setBackgroundColor(ui::Color::clearColor());
    view()->setOpaque(false);
}

void OFTableControllerHelper::viewWillAppear(bool animated) {
    ui::TableView* table = tableView();
    if (table && !sections_.empty()) {
        // Coming back to the page clears the row that was touched to leave it.
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, animated);
    } else if (table) {
        table->reloadData();
    }
    // A page that does not load by itself says so here; one that does starts its request in
    // viewDidAppear.
    if (!autoLoadData() && shouldRefresh()) displayEmptyDataSet(dataNotLoadedYetMessage());
}

void OFTableControllerHelper::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (autoLoadData() && shouldRefresh()) refreshData();
}

void OFTableControllerHelper::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    hideLoadingScreen();
}

// ---- hooks a page must supply when it is used that way

void OFTableControllerHelper::doIndexAction(const OFDelegate&, const OFDelegate&) {
    forgotToOverride(*this, "doIndexAction");
}
void OFTableControllerHelper::onDataLoaded(OFPaginatedSeries*, bool) {
    forgotToOverride(*this, "onDataLoaded");
}
std::string OFTableControllerHelper::cellControllerNameFor(OFPaginatedSeries&, size_t) {
    forgotToOverride(*this, "cellControllerNameFor");
}
core::Object* OFTableControllerHelper::resourceFor(OFPaginatedSeries&, size_t) {
    forgotToOverride(*this, "resourceFor");
}
std::string OFTableControllerHelper::actionCellClassName() {
    forgotToOverride(*this, "actionCellClassName");
}
void OFTableControllerHelper::actionPressedForTag(int, const ui::IndexPath&) {
    forgotToOverride(*this, "actionPressedForTag");
}
std::string OFTableControllerHelper::noDataFoundMessage() {
    forgotToOverride(*this, "noDataFoundMessage");
}
