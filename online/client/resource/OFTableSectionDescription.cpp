/*
 * Maps the rows of a table section to its cells and records, and merges or removes records while
 * their expanded state follows them. That state is held twice, as one flag per record and as a
 * sorted list of expanded indices; setPage, setExpanded, removeRecordAt and the merge change both
 * together. Row lookup and counting search the sorted list, so an index left stale there would
 * shift the rows below it. The page can also be replaced or grown from outside, so the row methods
 * first top up the flags.
 */
#include "online/client/resource/OFTableSectionDescription.h"

#include <algorithm>

#include "online/client/resource/OFResource.h"
#include "platform/core/LeadingNumber.h"

namespace {

// Gives 0 for a null record, an object that is not a resource, or a resource without an id; the
// merge reads 0 as "cannot be compared".
long long identifierOf(const core::Object* record) {
    auto* resource = dynamic_cast<const OFResource*>(record);
    return resource && resource->resourceId() ? core::integerValue(*resource->resourceId()) : 0;
}

}  // namespace

core::Ref<OFTableSectionDescription> OFTableSectionDescription::sectionWithTitle(
    std::optional<std::string> title, OFPaginatedSeries* page) {
    core::Ref<OFTableSectionDescription> section(new OFTableSectionDescription);
    section->title = std::move(title);
    section->setPage(page);
    return section;
}

core::Ref<OFTableSectionDescription> OFTableSectionDescription::sectionWithTitleAndStaticCells(
    std::optional<std::string> title, std::vector<core::Ref<core::Object>> cells) {
    core::Ref<OFTableSectionDescription> section(new OFTableSectionDescription);
    section->title = std::move(title);
    section->staticCells = std::move(cells);
    return section;
}

core::Ref<OFTableSectionDescription> OFTableSectionDescription::sectionWithTitleAndCell(
    std::optional<std::string> title, core::Object* record) {
    // The temporary series lives until the end of this statement, by which time setPage has taken
    // its own reference.
    return sectionWithTitle(std::move(title), OFPaginatedSeries::paginatedSeriesWithObject(record).get());
}

void OFTableSectionDescription::setPage(OFPaginatedSeries* newPage) {
    page = core::keepAlive(newPage);
    // Flags and list are indices into the old page, so both go before new flags are made for the
    // new one.
    m_expandedViews.clear();
    m_expandedRecords.clear();
    matchupExpandedViews();
}

void OFTableSectionDescription::matchupExpandedViews() {
    if (m_expandedViews.size() < recordCount()) m_expandedViews.resize(recordCount(), false);
}

void OFTableSectionDescription::setExpanded(size_t record, bool expanded) {
    if (record >= m_expandedViews.size()) {
        if (!expanded) return;
        m_expandedViews.resize(record + 1, false);
    }
    // An unchanged flag must stop here: going on would insert an index twice, or erase one that is
    // not in the list.
    if (m_expandedViews[record] == expanded) return;
    m_expandedViews[record] = expanded;
    // The list is sorted, so this is the insertion point when expanding and the index itself when
    // collapsing.
    auto at = std::lower_bound(m_expandedRecords.begin(), m_expandedRecords.end(), record);
    if (expanded)
        m_expandedRecords.insert(at, record);
    else
        m_expandedRecords.erase(at);
}

core::Ref<core::Object> OFTableSectionDescription::removeRecordAt(size_t record) {
    if (record >= recordCount()) return {};
    core::Ref<core::Object> removed = core::keepAlive(page->objectAtIndex(record));
    OFResourceRecords records = page->objects();
    records.erase(records.begin() + ptrdiff_t(record));
    // Held across setObjects so that the same header can be put back afterwards.
    core::Ref<OFPaginatedSeriesHeader> header = core::keepAlive(page->header());
    page->setObjects(std::move(records));
    page->setHeader(header.get());
    // Collapsing first takes the record's own index out of the list; the later ones then move down
    // by one. With records 1 and 3 expanded, removing record 1 leaves 3, which becomes 2.
    setExpanded(record, false);
    if (record < m_expandedViews.size()) m_expandedViews.erase(m_expandedViews.begin() + ptrdiff_t(record));
    for (size_t& e : m_expandedRecords)
        if (e > record) --e;
    return removed;
}

size_t OFTableSectionDescription::expandedLoaded() const {
    // Indices at or past the record count are left out: with 1, 4 and 9 expanded and 5 records
    // loaded, the answer is 2.
    return size_t(std::lower_bound(m_expandedRecords.begin(), m_expandedRecords.end(), recordCount()) -
                  m_expandedRecords.begin());
}

// dataRow is written only for static, resource and expanded rows; for the others the caller's
// value stays. Example: a leading cell, one static cell and three records with 0 and 2 expanded
// give seven rows. Row 5 becomes r = 3 once the first two cells are taken off; one expanded row
// lies above it, so it is record 3 - 1 = 2. Row 6 becomes r = 4, which equals 2 + 1 + 1, the
// expanded row of record 2.
OFTableRowType OFTableSectionDescription::gatherDataForRow(size_t row, size_t& dataRow) {
    matchupExpandedViews();
    size_t r = row;
    if (leadingCellName) {
        if (r == 0) return OFTableRowType::Leading;
        --r;
    }
    if (r < staticCells.size()) {
        dataRow = r;
        return OFTableRowType::Static;
    }
    r -= staticCells.size();
    // Record d's row is d plus the expanded records before it; the expanded
    // row of the k-th expanded record e is e + k + 1. Count the expanded rows
    // at or above r (their rows rise strictly with k).
    const size_t records = recordCount();
    const size_t expanded = expandedLoaded();
    size_t lo = 0, hi = expanded;
    while (lo < hi) {
        const size_t k = (lo + hi) / 2;
        if (m_expandedRecords[k] + k + 1 <= r)
            lo = k + 1;
        else
            hi = k;
    }
    // After the search lo is the number of expanded rows at or above r, so only the last of them
    // can be r itself.
    if (lo > 0 && m_expandedRecords[lo - 1] + lo == r) {
        dataRow = m_expandedRecords[lo - 1];
        return OFTableRowType::Expanded;
    }
    const size_t d = r - lo;
    if (d < records) {
        dataRow = d;
        return OFTableRowType::Resource;
    }
    return trailingCellName && r == records + expanded ? OFTableRowType::Trailing : OFTableRowType::Invalid;
}

size_t OFTableSectionDescription::countWithAssumption(size_t items) {
    matchupExpandedViews();
    // Only expanded records already loaded add a row, even when items is the server's total.
    return items + (leadingCellName ? 1 : 0) + (trailingCellName ? 1 : 0) + expandedLoaded();
}

size_t OFTableSectionDescription::countPageItems() {
    return countWithAssumption(recordCount() + staticCells.size());
}

size_t OFTableSectionDescription::countEntireItemSet() {
    const size_t total = page && page->header() ? page->header()->totalObjects() : 0;
    return countWithAssumption(total);
}

bool OFTableSectionDescription::isRowFirstObject(size_t row) const {
    return row == (leadingCellName ? 1u : 0u);
}

bool OFTableSectionDescription::isRowLastObject(size_t row) {
    // Without records on the server no row is a record, so none is the last.
    if (!page || !page->header() || page->header()->totalObjects() == 0) return false;
    const size_t rows = countEntireItemSet();
    const size_t trailing = trailingCellName ? 1 : 0;
    // The first test keeps the unsigned subtraction from wrapping. With a leading and a trailing
    // cell, a total of 10 and nothing expanded, there are 12 rows and the last object is row 10.
    return rows >= trailing + 1 && row == rows - trailing - 1;
}

// Example: with 9, 8, 7 here and 11, 10, 9, 8 in the other page, the result is 11, 10. Descending
// order lets 11 and 10 stop at the first comparison; 9 is found, which ends the whole walk, so 8
// is not looked at.
OFResourceRecords OFTableSectionDescription::arrayWithoutDuplicates(const OFTableSectionDescription& other,
                                                                    bool sortedDescending) const {
    OFResourceRecords unique;
    if (!other.page) return unique;
    for (const auto& candidate : other.page->objects()) {
        const long long id = identifierOf(candidate.get());
        if (id == 0) {
            unique.push_back(candidate);
            continue;
        }
        for (const auto& existing : page ? page->objects() : OFResourceRecords{}) {
            const long long here = identifierOf(existing.get());
            if (sortedDescending && id > here) break;
            if (id == here) return unique;  // this one and the rest are loaded already
        }
        unique.push_back(candidate);
    }
    return unique;
}

size_t OFTableSectionDescription::addContentsOfSectionWhereUnique(const OFTableSectionDescription& other,
                                                                  bool sortedDescending, bool prepend) {
    if (!page) {
        // Both sections then hold the same page object, so a later change to its records shows in
        // both.
        setPage(other.page.get());
        return recordCount();
    }
    OFResourceRecords unique = arrayWithoutDuplicates(other, sortedDescending);
    if (unique.empty()) return 0;
    core::Ref<OFPaginatedSeriesHeader> header =
        OFPaginatedSeriesHeader::paginationHeaderClonedFrom(other.page ? other.page->header() : nullptr);
    OFResourceRecords merged;
    if (prepend) {
        merged = unique;
        merged.insert(merged.end(), page->objects().begin(), page->objects().end());
    } else {
        merged = page->objects();
        merged.insert(merged.end(), unique.begin(), unique.end());
    }
    // Flags follow their records: prepended records start collapsed.
    if (prepend) {
        // Flags and indices move by the same amount: with 0 and 2 expanded, prepending three
        // records makes them 3 and 5. Appending needs no shift, because the current records keep
        // their indices.
        m_expandedViews.insert(m_expandedViews.begin(), unique.size(), false);
        for (size_t& e : m_expandedRecords) e += unique.size();
    }
    page->setObjects(std::move(merged));
    page->setHeader(header.get());
    matchupExpandedViews();
    return unique.size();
}

core::Ref<OFTableSectionCellDescription> OFTableSectionCellDescription::cellController(
    std::string controllerName, core::Object* resource) {
    core::Ref<OFTableSectionCellDescription> cell(new OFTableSectionCellDescription);
    cell->controllerName = std::move(controllerName);
    cell->resource = core::keepAlive(resource);
    return cell;
}
