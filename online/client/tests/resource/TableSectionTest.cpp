// Table section descriptions: which row is what (leading, static, record,
// expanded, trailing, invalid), the row counts, the last-object rule against
// the server's total, and merging a newer copy of a section without
// duplicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/testing/TestRecords.h"

namespace {

using clienttesting::Score;

// Builds a page of Score records in the given order, each id stored as decimal text. A total of 0
// leaves the page without any header, which is not the same as a header that reports 0 objects.
core::Ref<OFPaginatedSeries> pageOf(const std::vector<int>& ids, uint32_t total = 0) {
    auto page = OFPaginatedSeries::paginatedSeries();
    for (int id : ids) {
        auto record = Score::create();
        static_cast<Score&>(*record).setResourceId(std::to_string(id));
        page->addObject(record.get());
    }
    // Of the five header values only the last varies; the tests read it back through
    // totalObjects().
    if (total) page->setHeader(OFPaginatedSeriesHeader::withValues(0, 1, 2, 25, total).get());
    return page;
}

// Reads the ids back in page order. Each object must be a Score with a numeric id: the cast is
// unchecked, the id is dereferenced, and stoi throws on text that is no number.
std::vector<int> idsOf(const OFPaginatedSeries& page) {
    std::vector<int> ids;
    for (const auto& record : page.objects())
        ids.push_back(std::stoi(*static_cast<Score&>(*record).resourceId()));
    return ids;
}

// "type:index", the index for static, resource and expanded rows.
std::string rowText(OFTableRowType type, size_t data) {
    // Indexed by the enum's numeric value, so the names must stay in the order of OFTableRowType,
    // with one entry for each type.
    const char* names[] = {"leading", "static", "resource", "expanded", "trailing", "invalid"};
    std::string text = names[static_cast<int>(type)];
    if (type == OFTableRowType::Static || type == OFTableRowType::Resource ||
        type == OFTableRowType::Expanded)
        text += ":" + std::to_string(data);
    return text;
}

// rowText of each row up to `rows`.
std::vector<std::string> rowsOf(OFTableSectionDescription& section, size_t rows) {
    std::vector<std::string> out;
    for (size_t row = 0; row < rows; ++row) {
        // The start value is an index that no case here expects, so a static, resource or expanded
        // row whose index was left unset reads as "static:99" and fails the comparison.
        size_t data = 99;
        const OFTableRowType type = section.gatherDataForRow(row, data);
        out.push_back(rowText(type, data));
    }
    return out;
}

// Each case lists its expected rows and ends them with exactly one "invalid", the first row past
// the section. The list is therefore one longer than pageItems, and both the row lookups and the
// walk are checked against it.
TEST(TableSection, RowsResolveInEveryLayout) {
    struct Case {
        const char* what;
        bool leading, trailing;
        int staticCells;
        std::vector<int> records;
        std::vector<size_t> expanded;
        std::vector<std::string> rows;
        // Cells, records and expanded rows together, without the invalid row. The last case has 2
        // cells, 5 records and 3 expanded rows, which makes 10.
        size_t pageItems;
    };
    // An expanded row follows its record and pushes the later ones down. In the last case record 3
    // is found at row 5: one leading cell, records 0 to 2 and the expanded row of record 1 come
    // before it.
    const Case cases[] = {
        {"leading, trailing, three records, the first expanded",
         true,
         true,
         0,
         {1, 2, 3},
         {0},
         {"leading", "resource:0", "expanded:0", "resource:1", "resource:2", "trailing", "invalid"},
         6},
        {"no trailing cell: the row after the last record is invalid",
         false,
         false,
         0,
         {1, 2},
         {},
         {"resource:0", "resource:1", "invalid"},
         2},
        {"the last record expanded",
         false,
         true,
         0,
         {1, 2},
         {1},
         {"resource:0", "resource:1", "expanded:1", "trailing", "invalid"},
         4},
        {"empty page with leading and trailing cells",
         true,
         true,
         0,
         {},
         {},
         {"leading", "trailing", "invalid"},
         2},
        {"static cells before records and a trailing cell",
         true,
         true,
         2,
         {7, 8},
         {},
         {"leading", "static:0", "static:1", "resource:0", "resource:1", "trailing", "invalid"},
         6},
        {"static cells alone", false, false, 3, {}, {}, {"static:0", "static:1", "static:2", "invalid"}, 3},
        {"expanded records apart and side by side",
         true,
         true,
         0,
         {1, 2, 3, 4, 5},
         {1, 3, 4},
         {"leading", "resource:0", "resource:1", "expanded:1", "resource:2", "resource:3", "expanded:3",
          "resource:4", "expanded:4", "trailing", "invalid"},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto section = OFTableSectionDescription::sectionWithTitle("S", pageOf(c.records).get());
        if (c.leading) section->leadingCellName = "Leading";
        if (c.trailing) section->trailingCellName = "Trailing";
        // Only the number of static cells matters here, so plain Score objects fill the places.
        for (int i = 0; i < c.staticCells; ++i) section->staticCells.push_back(Score::create());
        // The flag is set by record index, not by row, so leading and static cells do not shift
        // it.
        for (size_t e : c.expanded) section->setExpanded(e, true);
        EXPECT_EQ(rowsOf(*section, c.rows.size()), c.rows);
        EXPECT_EQ(section->countPageItems(), c.pageItems);
        // The walk over every row meets the same rows, the invalid one past them aside.
        std::vector<std::string> walked;
        section->forEachRow([&](OFTableRowType type, size_t data) { walked.push_back(rowText(type, data)); });
        // The end() - 1 cuts the closing "invalid", which the walk does not visit; a new case has
        // to end with that entry too.
        EXPECT_EQ(walked, std::vector<std::string>(c.rows.begin(), c.rows.end() - 1));
    }
}

// Flags run parallel to the records. With records 1 and 3 expanded, removing record 1 drops its
// flag, and the flag of id 4 moves from index 3 to index 2 along with its record.
TEST(TableSection, RemovingARecordTakesItsFlagAndShiftsTheOthers) {
    auto section = OFTableSectionDescription::sectionWithTitle("S", pageOf({1, 2, 3, 4}, 9).get());
    section->setExpanded(1, true);
    section->setExpanded(3, true);
    // The returned reference keeps the record alive once the page has let go of it, so its id can
    // still be read.
    core::Ref<core::Object> removed = section->removeRecordAt(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*static_cast<Score&>(*removed).resourceId(), "2");
    EXPECT_EQ(idsOf(*section->page), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(section->page->header()->totalObjects(), 9u);  // the header stays
    EXPECT_EQ(rowsOf(*section, 5),
              (std::vector<std::string>{"resource:0", "resource:1", "resource:2", "expanded:2", "invalid"}));
    EXPECT_FALSE(section->removeRecordAt(3));  // past the loaded records

    // Records taken away behind the section's back: their flags count for
    // nothing, and the rows stop at the records that are there.
    section->page->setObjects({section->page->objects()[0]});
    EXPECT_EQ(section->countPageItems(), 1u);
    EXPECT_EQ(rowsOf(*section, 2), (std::vector<std::string>{"resource:0", "invalid"}));
}

// These calls take rows, so the leading cell shifts the records by one: the first record is at row
// 1, and the last of the server's 10 is at row 10. The entire set is 10 records plus 2 cells, 12.
TEST(TableSection, FirstAndLastObjectsFollowTheServersTotal) {
    auto section = OFTableSectionDescription::sectionWithTitle("S", pageOf({1, 2, 3}, 10).get());
    section->leadingCellName = "Leading";
    section->trailingCellName = "More";
    EXPECT_TRUE(section->isRowFirstObject(1));
    EXPECT_FALSE(section->isRowFirstObject(0));
    EXPECT_EQ(section->countEntireItemSet(), 12u);
    EXPECT_FALSE(section->isRowLastObject(3));  // the last loaded record, not the last on the server
    EXPECT_TRUE(section->isRowLastObject(10));
    section->setPage(pageOf({1}).get());  // no header: nothing beyond the cells
    EXPECT_FALSE(section->isRowLastObject(0));
}

TEST(TableSection, MergingAddsOnlyWhatIsNotLoadedAndResetsNothingWhenThereIsNone) {
    struct Case {
        const char* what;
        std::vector<int> here, incoming;
        bool descending, prepend;
        size_t added;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"newer records on top", {7, 6}, {9, 8, 7}, true, true, 2, {9, 8, 7, 6}},
        {"the same page again", {9, 8, 7, 6}, {7, 6}, true, true, 0, {9, 8, 7, 6}},
        {"older records appended", {9, 8}, {7, 6}, true, false, 2, {9, 8, 7, 6}},
        {"id 0 is never a duplicate", {0, 5}, {0, 4}, false, false, 2, {0, 5, 0, 4}},
        {"the first duplicate drops the rest", {3, 5}, {1, 5, 2}, false, false, 1, {3, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The totals differ, 4 here and 40 incoming, to show whose header the section holds after
        // the merge: the incoming one if a record was added, its own if none was.
        auto section = OFTableSectionDescription::sectionWithTitle("S", pageOf(c.here, 4).get());
        // Prepending moves this flag. In the first case it starts at index 1 of {7, 6}; two
        // records go in front, so it must be found at index 3.
        section->setExpanded(c.here.size() - 1, true);
        auto incoming = OFTableSectionDescription::sectionWithTitle("S", pageOf(c.incoming, 40).get());
        EXPECT_EQ(section->addContentsOfSectionWhereUnique(*incoming, c.descending, c.prepend), c.added);
        EXPECT_EQ(idsOf(*section->page), c.after);
        EXPECT_EQ(section->page->header()->totalObjects(), c.added ? 40u : 4u);
        // The expanded record keeps its flag wherever the merge put it.
        ASSERT_EQ(section->expandedViews().size(), c.after.size());
        EXPECT_TRUE(section->isExpanded(c.prepend ? c.added + c.here.size() - 1 : c.here.size() - 1));
        // No case has leading, trailing or static cells, so the count is the records plus the one
        // expanded row.
        EXPECT_EQ(section->countPageItems(), c.after.size() + 1);
    }
    // A section made without records must accept a merge as well, and hold a page with the added
    // records afterwards.
    auto empty = OFTableSectionDescription::sectionWithTitleAndStaticCells("S", {});
    auto incoming = OFTableSectionDescription::sectionWithTitle("S", pageOf({3, 2}).get());
    EXPECT_EQ(empty->addContentsOfSectionWhereUnique(*incoming, true, false), 2u);
    EXPECT_EQ(idsOf(*empty->page), (std::vector<int>{3, 2}));
}

TEST(TableSection, CellDescriptionsAndOneRecordSections) {
    auto record = Score::create();
    auto cell = OFTableSectionCellDescription::cellController("ScoreCell", record.get());
    EXPECT_EQ(cell->controllerName, "ScoreCell");
    // Compares addresses: the cell refers to the record itself, not to a copy.
    EXPECT_EQ(cell->resource.get(), record.get());
    auto section = OFTableSectionDescription::sectionWithTitleAndCell("One", cell.get());
    EXPECT_EQ(section->page->count(), 1u);
    // The flags match the one-record page from the start, with no setExpanded call before.
    EXPECT_EQ(section->expandedViews().size(), 1u);
}

}  // namespace
