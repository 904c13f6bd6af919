/*
 * Builds a table as the page's view, wires the controller up as its data source and delegate, and
 * handles loading and deselecting rows as the page appears. Subclasses supply the rows, and may
 * supply the table too through makeTableView.
 */
#include "platform/ui/navigation/TableViewController.h"

#include "platform/ui/layout/Coder.h"
#include "platform/ui/layout/LayoutValues.h"

namespace ui {

core::Ref<TableViewController> TableViewController::tableViewControllerWithStyle(TableViewStyle style) {
    return core::makeInitialised(new TableViewController,
                                 [&](TableViewController& c) { return c.initWithStyle(style); });
}

bool TableViewController::initWithStyle(TableViewStyle style) {
    style_ = style;
    return true;
}

bool TableViewController::initWithCoder(Coder& coder) {
    if (!ViewController::initWithCoder(coder)) return false;
    // Without a style attribute, style_ keeps the value it already had.
    if (auto style = coder.take("style")) {
        const auto value = layout::parseEnum(*style, {{"plain", 0}, {"grouped", 1}});
        if (!value) coder.fail(coder.node(), "bad table style \"" + *style + "\"");
        style_ = TableViewStyle(*value);
    }
    return true;
}

core::Ref<TableView> TableViewController::makeTableView(const gfx::Rect& frame, TableViewStyle style) {
    return TableView::tableViewWithFrame(frame, style);
}

void TableViewController::loadView() {
    // Goes through the virtual makeTableView, so a subclass can change the kind of table and keep
    // the wiring below.
    core::Ref<TableView> table = makeTableView(gfx::makeRect(0, 0, 320, 460), style_);
    table->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(table.get());
    table->setDataSource(this);
    table->setTableDelegate(this);
}

TableView* TableViewController::tableView() {
    return dynamic_cast<TableView*>(view());
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    TableView* table = tableView();
    // Returns before appearedOnce_ is set, so the first reload waits for an appearance that has a
    // table.
    if (!table) return;
    if (!appearedOnce_) {
        appearedOnce_ = true;
        table->reloadData();
    } else if (auto selected = table->indexPathForSelectedRow()) {
        table->deselectRowAtIndexPath(*selected, animated);
    }
}

core::Ref<TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(TableView* table,
                                                                             const IndexPath&) {
    core::Ref<TableViewCell> cell = table->dequeueReusableCellWithIdentifier("Cell");
    // Made with the same identifier that is asked for above, so the cell can be found for reuse.
    if (!cell) cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "Cell");
    return cell;
}

}  // namespace ui
