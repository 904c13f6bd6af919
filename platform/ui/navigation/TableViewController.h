#pragma once
// A page that is one table: its view is a TableView (made in loadView with
// the style given to initWithStyle) whose data source and delegate are the
// controller. Subclasses answer the rows; the base has none.
//
// tableView() answers the view while it is a table, and null once the page
// has put something else in its place (a container holding the table);
// such a page keeps its own link to the table. The table reloads its data
// the first time the page appears; later appearances only deselect the
// selected row.
//
// Ownership: the page owns its view; the table holds the page weakly as
// source and delegate. Main thread.
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/tables/TableView.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static core::Ref<TableViewController> tableViewControllerWithStyle(TableViewStyle style);
    bool init() override { return initWithStyle(TableViewStyle::Plain); }
    virtual bool initWithStyle(TableViewStyle style);
    // Interface files: style="plain" or "grouped".
    bool initWithCoder(Coder& coder) override;

    TableViewStyle style() const { return style_; }
    // The view while it is a table (loads it), else null; a subclass that
    // keeps its table elsewhere answers it.
    virtual TableView* tableView();

    void viewWillAppear(bool animated) override;

    // ---- the source's required answers: no rows
    int tableViewNumberOfRowsInSection(TableView*, int) override { return 0; }
    core::Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& path) override;

protected:
    TableViewController() = default;
    void loadView() override;
    // The table loadView makes (a subclass may answer its own kind).
    virtual core::Ref<TableView> makeTableView(const gfx::Rect& frame, TableViewStyle style);

private:
    TableViewStyle style_ = TableViewStyle::Plain;
    bool appearedOnce_ = false;
};

}  // namespace ui
