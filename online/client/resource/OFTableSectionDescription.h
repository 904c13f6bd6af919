#pragma once
// One section of a dashboard table: a title, an optional identifier, a page
// of records, an optional leading and trailing cell (by cell controller
// name), optional header and footer views, optional ready-made static cells,
// and one expanded flag per record. The section alone decides how many rows
// it shows and what each row is (gatherDataForRow). The decoding of a
// sectioned reply makes one per "resource_section".
//
// Rows, top to bottom: the leading cell; the static cells; each record's row
// followed by its expanded row when its flag is set; the trailing cell. The
// static cells are counted before the records, so a section may hold both.
//
// Replace the page through setPage() (it resets the expanded flags), and
// expand, collapse or remove records through the section: it keeps the
// sorted list of expanded records beside the flags, so counting rows and
// mapping a row to its record cost O(log e) for e expanded records (O(1)
// when none is), not a walk over the section for every row.
// Views and cells are the dashboard's objects, held here as core::Objects.
//
// Main thread.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "online/client/resource/OFPaginatedSeries.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

enum class OFTableRowType { Leading = 0, Static = 1, Resource = 2, Expanded = 3, Trailing = 4, Invalid = 5 };

// Final: a decoded series finds its sections by exact type (typeid), a cheap
// test on every record, where a dynamic_cast walks each record's bases.
class OFTableSectionDescription final : public core::Object {
public:
    static core::Ref<OFTableSectionDescription> sectionWithTitle(std::optional<std::string> title,
                                                                 OFPaginatedSeries* page);
    static core::Ref<OFTableSectionDescription> sectionWithTitleAndStaticCells(
        std::optional<std::string> title, std::vector<core::Ref<core::Object>> cells);
    // A page of one record.
    static core::Ref<OFTableSectionDescription> sectionWithTitleAndCell(std::optional<std::string> title,
                                                                        core::Object* record);

    // Keeps the page; every record starts collapsed.
    void setPage(OFPaginatedSeries* newPage);
    // Adds collapsed flags until there is one per record; never removes any.
    void matchupExpandedViews();
    // One flag per record (collapsed unless set); a flag past the loaded
    // records is kept but counts for nothing.
    const std::vector<bool>& expandedViews() const { return m_expandedViews; }
    bool isExpanded(size_t record) const {
        return record < m_expandedViews.size() && m_expandedViews[record];
    }
    // Grows the flags up to `record` when needed.
    void setExpanded(size_t record, bool expanded);
    // Removes the loaded record at `record` and its flag, keeping the page's
    // header; answers the record (none past the loaded records).
    core::Ref<core::Object> removeRecordAt(size_t record);

    // What row `row` is, and for static, resource and expanded rows the index
    // of its cell or record.
    OFTableRowType gatherDataForRow(size_t row, size_t& dataRow);
    // Every row shown for what is loaded, top to bottom, in one pass:
    // visit(type, dataRow) as gatherDataForRow answers row by row (dataRow
    // 0 for the leading and trailing cells).
    template <class Visit>
    void forEachRow(Visit&& visit) {
        matchupExpandedViews();
        if (leadingCellName) visit(OFTableRowType::Leading, size_t(0));
        for (size_t i = 0; i < staticCells.size(); ++i) visit(OFTableRowType::Static, i);
        auto expanded = m_expandedRecords.begin();
        for (size_t d = 0, records = recordCount(); d < records; ++d) {
            visit(OFTableRowType::Resource, d);
            if (expanded != m_expandedRecords.end() && *expanded == d) {
                visit(OFTableRowType::Expanded, d);
                ++expanded;
            }
        }
        if (trailingCellName) visit(OFTableRowType::Trailing, size_t(0));
    }
    // Rows shown for what is loaded, and for every record the server has.
    size_t countPageItems();
    size_t countEntireItemSet();
    bool isRowFirstObject(size_t row) const;
    // Judged against the server's total, not what is loaded (no row is the
    // last object when the page has no total).
    bool isRowLastObject(size_t row);

    // Merges a newer copy of the section: the other page's records not
    // loaded yet go before (prepend) or after the current ones, and the
    // other page's header replaces this one's. Answers how many were added;
    // with none, nothing changes. A section without a page takes the other
    // page whole.
    size_t addContentsOfSectionWhereUnique(const OFTableSectionDescription& other, bool sortedDescending,
                                           bool prepend);
    // The other page's records up to the first one already here (by id read
    // as a whole number; id 0 is never a duplicate). With descending order
    // the search for a duplicate stops at the first smaller id here.
    OFResourceRecords arrayWithoutDuplicates(const OFTableSectionDescription& other,
                                             bool sortedDescending) const;

    std::optional<std::string> title;       // absent when the reply had no "name"
    std::optional<std::string> identifier;  // absent when the reply had no "identifier"
    core::Ref<OFPaginatedSeries> page;
    std::optional<std::string> leadingCellName;
    std::optional<std::string> trailingCellName;
    core::Ref<core::Object> headerView;
    core::Ref<core::Object> footerView;
    std::vector<core::Ref<core::Object>> staticCells;

protected:
    OFTableSectionDescription() = default;

private:
    size_t countWithAssumption(size_t items);
    size_t recordCount() const { return page ? page->count() : 0; }
    // Expanded records among the loaded ones.
    size_t expandedLoaded() const;

    std::vector<bool> m_expandedViews;
    std::vector<size_t> m_expandedRecords;  // indices whose flag is set, ascending
};

// A record and the name of the cell controller that shows it.
class OFTableSectionCellDescription : public core::Object {
public:
    static core::Ref<OFTableSectionCellDescription> cellController(std::string controllerName,
                                                                   core::Object* resource);
    core::Ref<core::Object> resource;
    std::string controllerName;

protected:
    OFTableSectionCellDescription() = default;
};
