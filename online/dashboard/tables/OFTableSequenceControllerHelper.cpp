/*
 * Turns downloaded series of records into table sections and keeps the table in step with them. A
 * download enters through onDataLoaded, which has sectionsFromResources build sections, may lift
 * one record out for the header, and then replaces, merges or streams the result into m_sections.
 * Cell lookups go the other way, from a row to a record to a cell name through the map that
 * viewDidLoad fills. In streaming mode the table's rows outnumber the records held, so rows are
 * translated by the loaded base row. Section header and footer callbacks read the views stored on
 * the sections, and a last group of hooks has to be overridden by lists that use them.
 */
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"

#include "online/client/resource/OFResource.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFViewHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerLoadMoreCell.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/tables/TableView.h"

namespace {

// The table row of record `recordIndex` in the section, or -1.
int rowOfRecord(OFTableSectionDescription& section, size_t recordIndex) {
    const size_t rows = section.countPageItems();
    for (size_t row = 0; row < rows; ++row) {
        size_t dataRow = 0;
        // Rows of other kinds also take up row numbers, so a record's index can differ from its
        // row; only Resource rows are compared.
        if (section.gatherDataForRow(row, dataRow) == OFTableRowType::Resource && dataRow == recordIndex)
            return int(row);
    }
    return -1;
}

}  // namespace

OFTableSequenceControllerHelper::~OFTableSequenceControllerHelper() {
    // The countdown must not outlive the helper it was started for.
    if (m_countdown) m_countdown->invalidate();
}

void OFTableSequenceControllerHelper::viewDidLoad() {
    OFTableControllerHelper::viewDidLoad();
    // Loading the view again starts paging from scratch: a countdown left from the previous view
    // is stopped, and the page count and loading flag are cleared before the cell map is rebuilt.
    if (m_countdown) m_countdown->invalidate();
    m_countdown = nullptr;
    m_isLoadingNextPage = false;
    m_numLoadedPages = 0;
    m_resourceMap = OFResourceControllerMap::map();
    populateResourceMap(*m_resourceMap);
}

// ---- records and cells

core::Object* OFTableSequenceControllerHelper::resourceFor(OFPaginatedSeries& records, size_t row) {
    // Without streaming, a row is simply an index into the records, and a row past the end gives
    // null.
    if (!hasStreamingSections()) return row < records.count() ? records.objectAtIndex(row) : nullptr;
    const size_t base = loadedBaseRowIndex(), loaded = numItemsLoaded();
    // Here row counts from the start of the whole list, while records holds just the loaded
    // window. With base 40 and 20 loaded, row 45 gives record 5, and rows 39 and 60 give null.
    // Testing row < base first matters because the subtraction is unsigned and would wrap.
    if (row < base || row >= base + loaded || row - base >= records.count()) return nullptr;
    return records.objectAtIndex(row - base);
}

std::string OFTableSequenceControllerHelper::cellControllerNameFor(OFPaginatedSeries& records, size_t row) {
    core::Object* record = resourceFor(records, row);
    // A streaming row whose record isn't loaded still needs a cell, so it gets the list's
    // placeholder name.
    if (hasStreamingSections() && !record) return cellControllerNameForStreamingCells();
    // Before viewDidLoad there is no map, and the name comes back empty, as it does for a record
    // the map doesn't know.
    const std::string* name = m_resourceMap ? m_resourceMap->nameFor(record) : nullptr;
    return name ? *name : std::string();
}

core::Object* OFTableSequenceControllerHelper::resourceAtIndexPath(const ui::IndexPath& path) const {
    return sectionForIndexPath(path) ? recordAtIndexPath(path) : nullptr;
}

std::optional<ui::IndexPath> OFTableSequenceControllerHelper::firstIndexPathForResource(
    const core::Object* record) const {
    auto* wanted = dynamic_cast<const OFResource*>(record);
    // Records are matched by resourceId rather than by pointer, so a separately downloaded copy is
    // found too. A record without an id can't be matched.
    if (!wanted || !wanted->resourceId()) return std::nullopt;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const OFTableSectionDescription& section = *m_sections[s];
        if (!section.page) continue;
        for (size_t i = 0; i < section.page->count(); ++i) {
            auto* candidate = dynamic_cast<const OFResource*>(section.page->objectAtIndex(i));
            // A leading cell takes row 0 and pushes the records down by one: record 2 is then at
            // row 3.
            if (candidate && candidate->resourceId() == wanted->resourceId())
                return ui::IndexPath{int(s), int(i) + (section.leadingCellName ? 1 : 0)};
        }
    }
    return std::nullopt;
}

core::Ref<OFTableCellHelper> OFTableSequenceControllerHelper::loadCell(const std::string& name) {
    // The load-more cell is built by its own factory and needs this table as its owner; other
    // names go to the base loader.
    if (name != OFTableSequenceControllerLoadMoreCell::kControllerName)
        return OFTableControllerHelper::loadCell(name);
    core::Ref<OFTableSequenceControllerLoadMoreCell> cell =
        OFTableSequenceControllerLoadMoreCell::loadMoreCell();
    cell->setOwningTable(this);
    return core::Ref<OFTableCellHelper>(cell.get());
}

void OFTableSequenceControllerHelper::configureCell(ui::TableViewCell* cell, bool leading, bool trailing,
                                                    bool odd) {
    // A trailing load-more cell skips the base class's row configuration.
    if (trailing && dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(cell)) return;
    OFTableControllerHelper::configureCell(cell, leading, trailing, odd);
}

// ---- downloads into sections

OFTableControllerHelper::Sections OFTableSequenceControllerHelper::sectionsFromResources(
    OFPaginatedSeries* series) {
    // Metadata belongs to the latest download, so it is cleared even when the series is null or
    // empty.
    m_metaData.clear();
    if (series && series->tableMetaDataObjects()) m_metaData = *series->tableMetaDataObjects();
    if (!series || series->count() == 0) return {};
    // The first object decides how the series is read: if it isn't a section, the whole series is
    // taken as plain records for one untitled section.
    if (!dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0))) {
        // The section gets its own series, because onDataLoaded may later take records out of the
        // page or add to it.
        core::Ref<OFPaginatedSeries> copy = OFPaginatedSeries::paginatedSeriesFromSeries(*series);
        return {OFTableSectionDescription::sectionWithTitle(std::nullopt, copy.get())};
    }
    Sections kept;
    for (size_t i = 0; i < series->count(); ++i) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(i));
        if (!section) continue;
        const bool hasRecords = section->page && section->page->count() > 0;
        // The leading cell is asked for by the index the section will have once empty ones are
        // dropped. If the first section is dropped, the second is asked about as section 0.
        if (hasRecords || !section->staticCells.empty() ||
            leadingCellControllerNameForSection(int(kept.size())))
            kept.push_back(core::keepAlive(section));
    }
    return kept;
}

void OFTableSequenceControllerHelper::onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // Both flags are read before anything changes, since the steps below replace the sections and
    // can move the scroll position.
    const bool firstLoad = m_sections.empty();
    const bool wasAtHead = isScrolledToHead();
    onBeforeResourcesProcessed(series);
    Sections fresh = sectionsFromResources(series);
    onSectionsCreated(fresh);

    // The header record is taken from page 1 alone; later pages keep their first record as an
    // ordinary row.
    if (usesHeaderResource() && series && series->header() && series->header()->currentPage() == 1) {
        const int index = headerResourceSectionIndex();
        if (index >= 0 && size_t(index) < fresh.size() && fresh[size_t(index)]->page &&
            fresh[size_t(index)]->page->count() > 0) {
            OFTableSectionDescription& section = *fresh[size_t(index)];
            // The record and the page's header are held here because setObjects below replaces the
            // list that contains the record, and the header is then put back on the page.
            core::Ref<core::Object> headerRecord = core::keepAlive(section.page->objectAtIndex(0));
            OFResourceRecords rest(section.page->objects().begin() + 1, section.page->objects().end());
            core::Ref<OFPaginatedSeriesHeader> header = core::keepAlive(section.page->header());
            section.page->setObjects(std::move(rest));
            section.page->setHeader(header.get());
            section.matchupExpandedViews();
            onHeaderResourceDownloaded(headerRecord.get());
            // A section left without records is removed, which moves the sections after it up by
            // one index.
            if (section.page->count() == 0) fresh.erase(fresh.begin() + index);
        }
    }

    ui::TableView* table = tableView();
    if (!firstLoad && incremental) {
        // Streaming swaps in the new window without a reload. Cells that already exist are given
        // their new records in place: with offset 40, object 3 goes to row 43. Rows without a cell
        // are passed over.
        if (allowPagination() && fresh.size() == m_sections.size() && hasStreamingSections()) {
            m_sections = std::move(fresh);
            OFTableSectionDescription& last = *m_sections.back();
            const int lastIndex = int(m_sections.size()) - 1;
            const uint32_t offset =
                last.page && last.page->header() ? last.page->header()->currentOffset() : 0;
            for (size_t i = 0; last.page && i < last.page->count() && table; ++i) {
                const int row = int(offset + i);
                if (auto* cell =
                        dynamic_cast<OFTableCellHelper*>(table->cellForRowAtIndexPath({lastIndex, row})))
                    changeResourceForCell(last.page->objectAtIndex(i), cell, size_t(row));
            }
        } else if (!fresh.empty()) {
            // Only the last sections are merged, and the count returned covers just the records
            // that weren't already there.
            OFTableSectionDescription& into = *m_sections.back();
            const bool paginated = isDataPaginated();
            const size_t added = into.addContentsOfSectionWhereUnique(*fresh.back(), true, !paginated);
            if (paginated) {
                reloadTableData();
            } else if (added > 0) {
                // A short list that fits on screen is reloaded whole; otherwise rows are inserted
                // singly.
                const bool fitsOnScreen = !table || table->contentSize().height <= table->frame().height();
                if (fitsOnScreen && into.page->count() < kShortListRecords) {
                    reloadTableData();
                } else {
                    // The rows where the prepended records went: the table's
                    // end when the list grows at the bottom, so the rows
                    // shown keep their cells and places.
                    const int lastIndex = int(m_sections.size()) - 1;
                    std::vector<ui::IndexPath> rows;
                    // The added records are at indices 0 to added - 1 of the page. Each index is
                    // turned into a section row and then into the table's own row, so this must
                    // run after the merge.
                    for (size_t k = 0; k < added; ++k)
                        rows.push_back({lastIndex, tableRowOfRowIndex(lastIndex, rowOfRecord(into, k))});
                    table->insertRowsAtIndexPaths(std::move(rows), true);
                }
            }
        }
    } else {
        m_sections = std::move(fresh);
        if (!m_sections.empty()) reloadTableData();
    }

    // The reader is returned to the head only if already there, so a download doesn't pull them
    // away from rows further down.
    if (wasAtHead)
        scrollToTableHead(!firstLoad);
    else if (table)
        table->flashScrollIndicators();
    // Called last, so an override sees the new sections already in place.
    onResourcesDownloaded(series);
}

void OFTableSequenceControllerHelper::reloadTableData() {
    // Pagination controls are refreshed before each reload, so they match the sections about to be
    // shown.
    createAndDisplayPaginationControls();
    OFTableControllerHelper::reloadTableData();
}

// ---- section headers and footers

core::Ref<ui::View> OFTableSequenceControllerHelper::tableViewViewForHeaderInSection(ui::TableView* table,
                                                                                     int index) {
    OFTableSectionDescription* section = sectionAt(index);
    if (!section) return nullptr;
    // A view already stored on the section wins. One created below is stored there as well, so
    // later calls return the same view and the height callback can measure it.
    if (auto* view = dynamic_cast<ui::View*>(section->headerView.get())) return core::keepAlive(view);
    if (table && table->style() == ui::TableViewStyle::Plain && usePlainTableSectionHeaders()) {
        core::Ref<ui::View> header = createPlainTableSectionHeader(index);
        section->headerView = core::Ref<core::Object>(header.get());
        return header;
    }
    return nullptr;
}

std::optional<float> OFTableSequenceControllerHelper::tableViewHeightForHeaderInSection(ui::TableView* table,
                                                                                        int index) {
    OFTableSectionDescription* section = sectionAt(index);
    if (!section) return 0.f;
    // The stored view's own height comes first; the fixed title height applies only while no view
    // is stored and the title isn't empty.
    if (auto* view = dynamic_cast<ui::View*>(section->headerView.get())) return view->frame().height();
    if (table && table->style() == ui::TableViewStyle::Plain && !usePlainTableSectionHeaders()) return 0.f;
    return section->title && !section->title->empty() ? kTitledSectionHeaderHeight : 0.f;
}

core::Ref<ui::View> OFTableSequenceControllerHelper::tableViewViewForFooterInSection(ui::TableView*,
                                                                                     int index) {
    OFTableSectionDescription* section = sectionAt(index);
    auto* view = section ? dynamic_cast<ui::View*>(section->footerView.get()) : nullptr;
    return core::keepAlive(view);
}

std::optional<float> OFTableSequenceControllerHelper::tableViewHeightForFooterInSection(ui::TableView*,
                                                                                        int index) {
    OFTableSectionDescription* section = sectionAt(index);
    auto* view = section ? dynamic_cast<ui::View*>(section->footerView.get()) : nullptr;
    // Without a footer view the footer takes no space.
    return view ? view->frame().height() : 0.f;
}

// ---- hooks a list must supply

void OFTableSequenceControllerHelper::doIndexActionWithPage(uint32_t, const OFDelegate&, const OFDelegate&) {
    // The base versions of these hooks just report the missing override by name, so a list must
    // supply the ones its paging mode calls.
    forgotToOverride(*this, "doIndexActionWithPage");
}
void OFTableSequenceControllerHelper::doIndexActionWithOffset(uint32_t, const OFDelegate&,
                                                              const OFDelegate&) {
    forgotToOverride(*this, "doIndexActionWithOffset");
}
std::string OFTableSequenceControllerHelper::cellControllerNameForStreamingCells() {
    // No return statement follows, so this relies on forgotToOverride never coming back.
    forgotToOverride(*this, "cellControllerNameForStreamingCells");
}
