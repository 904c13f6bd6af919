#pragma once
// The dashboard's table view: while the table neither decelerates nor edits,
// a touch on a cell goes to that cell's content view (the cell's own
// controls answer the touch, not the scrolling table); otherwise the
// table's own hit testing applies. The table pages make theirs of this kind.
// Main thread only.
#include "platform/ui/tables/TableView.h"

class OFTableView : public ui::TableView {
public:
    static core::Ref<OFTableView> tableViewWithFrame(const gfx::Rect& frame, ui::TableViewStyle style);
    ui::View* hitTest(gfx::Point point, ui::Event* event) override;

protected:
    OFTableView() = default;
};
