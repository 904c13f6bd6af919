// Deleting and tapping rows in sections with a leading cell or an expanded
// row: the record the user touched is the one removed and reported.
#include "online/dashboard/tests/tables/TablePagesFixture.h"

#include "platform/core/Exception.h"

using namespace tables_test;

namespace {

// Reads the names from the first section's records rather than from the cells, so it shows what
// the page holds and not what the table has drawn. Each record has to be an OFUser, as the cast's
// result is used directly.
std::vector<std::string> namesShown(PlayerList& page) {
    std::vector<std::string> names;
    for (core::Object* record : page.sections().at(0)->page->objects())
        names.push_back(dynamic_cast<OFUser*>(record)->name());
    return names;
}

}  // namespace

// Each case picks a row by its place in the table and names the record that must go. With row 0
// expanded the table shows player 3, its expanded row, player 2, player 1, so row 2 means player
// 2. From the bottom the order is player 1, 2, 3; expanding row 2 puts the extra row there and
// moves player 3 to row 3.
TEST_F(TablePages, DeletionRemovesTheTouchedRecordBehindALeadingCellOrAnExpandedRow) {
    struct Case {
        const char* name;
        bool leading;
        int expandRow;  // -1: none
        int deleteRow;
        const char* removed;
        int rowsGone = 1;  // 2 with the expanded row below the record
        bool bottomUp = false;
    };
    // Records 3, 2, 1 ("player 3" first; last in a list shown from the bottom).
    const Case cases[] = {
        {"plain rows", false, -1, 1, "player 2"},
        {"behind a leading cell", true, -1, 1, "player 3"},
        {"behind a leading cell, last", true, -1, 3, "player 1"},
        {"below an expanded row", false, 0, 2, "player 2"},
        {"the expanded record itself", false, 0, 0, "player 3", 2},
        {"a list shown from the bottom", false, -1, 0, "player 1", 1, true},
        // The expanded row comes between the record (now at the table's
        // end) and the rows above it.
        {"from the bottom, the expanded record", false, 2, 3, "player 3", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newPage();
        page->editable = true;
        page->bottomUp = c.bottomUp;
        if (c.leading) page->leadingName = "Lead";
        show();
        answer(players(3, 3).get());
        // expandRow counts rows before the expansion, while deleteRow counts them after it.
        if (c.expandRow >= 0) page->toggleExpansionAtIndexPath({0, c.expandRow});
        // Taken after the expansion, so that the extra row is part of the count: deleting the
        // expanded record takes 4 rows to 2.
        const int before = rows();

        ASSERT_TRUE(page->tableViewCanEditRowAtIndexPath(table(), {0, c.deleteRow}));
        page->tableViewCommitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {0, c.deleteRow});
        EXPECT_EQ(page->deleted, std::vector<std::string>{c.removed});
        std::vector<std::string> left = namesShown(*page);
        EXPECT_EQ(std::count(left.begin(), left.end(), c.removed), 0);
        EXPECT_EQ(left.size(), 2u);
        EXPECT_EQ(rows(), before - c.rowsGone);
        page->view()->removeFromSuperview();
    }
}

TEST_F(TablePages, OnlyRecordRowsCanBeDeletedOrExpanded) {
    expectLog("Trying to expand a non-resource cell");  // the assertion the test provokes
    page->editable = true;
    page->leadingName = "Lead";
    show();
    answer(players(3, 3).get());
    // The rows are now the leading cell, player 3, its expanded row, player 2 and player 1.
    page->toggleExpansionAtIndexPath({0, 1});

    EXPECT_FALSE(page->tableViewCanEditRowAtIndexPath(table(), {0, 0})) << "leading";
    EXPECT_FALSE(page->tableViewCanEditRowAtIndexPath(table(), {0, 2})) << "expanded";
    // The deletions are sent although the page has just refused to edit these rows, so the commit
    // has to turn them down by itself.
    page->tableViewCommitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {0, 0});
    page->tableViewCommitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {0, 2});
    EXPECT_TRUE(page->deleted.empty());
    EXPECT_EQ(namesShown(*page).size(), 3u);
    EXPECT_THROW(page->toggleExpansionAtIndexPath({0, 0}), core::AssertionFailure);

    page->editable = false;
    // Row 1 is a record and could be edited before, so only the page's switch can be the reason
    // for the refusal.
    EXPECT_FALSE(page->tableViewCanEditRowAtIndexPath(table(), {0, 1}));
}

TEST_F(TablePages, ConfirmedDeletionAsksAboutTheTouchedRecordAndDeletesOnce) {
    page->editable = true;
    page->confirmDeletion = true;
    page->leadingName = "Lead";
    show();
    answer(players(3, 3).get());

    // Row 2 is the second record because the leading cell takes row 0. The title shows that the
    // offset is already taken off when the question is asked, not just when the record is deleted.
    page->tableViewCommitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {0, 2});
    ASSERT_NE(page->deleteConfirmation(), nullptr);
    EXPECT_EQ(page->deleteConfirmation()->title(), "remove player 2?");
    page->actionSheetClickedButtonAtIndex(page->deleteConfirmation(),
                                          page->deleteConfirmation()->cancelButtonIndex());
    EXPECT_TRUE(page->deleted.empty());
    // Cancelling must also forget the pending row, or a later confirmation could delete a record
    // the user had decided to keep.
    EXPECT_FALSE(page->deletingIndexPath());

    page->tableViewCommitEditingStyle(table(), ui::TableViewCellEditingStyle::Delete, {0, 2});
    ui::ActionSheet* sheet = page->deleteConfirmation();
    page->actionSheetClickedButtonAtIndex(sheet, sheet->destructiveButtonIndex());
    // The button has already carried out the deletion, so this second confirmation must find
    // nothing pending; otherwise another name would be added to the list.
    page->confirmDelete();
    EXPECT_EQ(page->deleted, std::vector<std::string>{"player 2"});
}

TEST_F(TablePages, TapsReachTheRecordOfTheRowAndTheLeadingRowItsOwnHook) {
    page->leadingName = "Lead";
    show();
    answer(players(3, 3).get());
    page->toggleExpansionAtIndexPath({0, 1});
    // Five taps give four clicks: row 0 goes to the leading hook, and rows 1 and 2 both report
    // player 3.
    for (int row : {0, 1, 2, 3, 4}) tap({0, row});
    // Leading row: its own hook; the expanded row belongs to the record above.
    EXPECT_EQ(page->clicked, (std::vector<std::string>{"player 3", "player 3", "player 2", "player 1"}));
}
