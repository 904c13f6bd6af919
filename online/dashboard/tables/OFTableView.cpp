/*
 * Creates the table and sends touches on a row to the content view of its cell.
 */
#include "online/dashboard/tables/OFTableView.h"

#include "platform/ui/tables/TableViewCell.h"

core::Ref<OFTableView> OFTableView::tableViewWithFrame(const gfx::Rect& frame, ui::TableViewStyle style) {
    return core::makeInitialised(new OFTableView,
                                 [&](OFTableView& t) { return t.initWithFrame(frame, style); });
}

ui::View* OFTableView::hitTest(gfx::Point point, ui::Event* event) {
    if (!isDecelerating() && !isEditing() && pointInside(point, event)) {
        // A point on no row, or on a row without a cell, falls through to the table's own hit
        // test.
        if (const std::optional<ui::IndexPath> row = indexPathForRowAtPoint(point))
            if (ui::TableViewCell* cell = cellForRowAtIndexPath(*row)) return cell->contentView();
    }
    return ui::TableView::hitTest(point, event);
}
