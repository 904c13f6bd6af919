#pragma once
// Internal to platform/web (FormControls.cpp): the options of a page's
// `select` as a list in a popover pointing at the control, the chosen one
// ticked. A tap on a row chooses it; from the keyboard, Up and Down (Left
// and Right too) move the highlight, Home and End go to the first and last
// row, Return chooses the highlighted row and Escape closes the list
// without a choice. Choosing tells the owner, then closes the list. A
// disabled option's row is greyed and cannot be chosen: taps and Return
// pass it by, and the highlight steps over it.
//
// Ownership: the popover holds the list while it is up; the owner keeps the
// popover to close it (close()) when its page goes. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/popover/Popover.h"

namespace web {

class SelectList : public ui::TableViewController {
public:
    static constexpr float kRowHeight = 40;
    static constexpr float kMinWidth = 200;
    static constexpr int kMaxRowsShown = 7;

    using Chosen = std::function<void(int index)>;
    // The popover showing `labels` beside `anchor` (in `view`, which must be
    // in a window), those `disabled` marks (by index; the rest when it is
    // shorter are not) greyed, `selected` ticked and highlighted; null when
    // it cannot be shown.
    static core::Ref<ui::Popover> present(std::vector<std::string> labels, std::vector<bool> disabled,
                                          int selected, Chosen chosen, const gfx::Rect& anchor,
                                          ui::View* view);

    int highlighted() const { return highlighted_; }
    // Moves the highlight as the key asks.
    void moveHighlight(gl::Key key);
    // Chooses a row (out of range: closes without a choice; a disabled row: nothing).
    void choose(int index);
    void close();

    void viewDidAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return int(labels_.size()); }
    core::Ref<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                const ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& path) override;

protected:
    SelectList() = default;
    core::Ref<ui::TableView> makeTableView(const gfx::Rect& frame, ui::TableViewStyle style) override;

private:
    bool isDisabled(int row) const {
        return row >= 0 && size_t(row) < disabled_.size() && disabled_[size_t(row)];
    }

    std::vector<std::string> labels_;
    std::vector<bool> disabled_;
    int selected_ = -1;
    int highlighted_ = -1;
    Chosen chosen_;
    core::Weak<ui::Popover> popover_;
};

}  // namespace web
