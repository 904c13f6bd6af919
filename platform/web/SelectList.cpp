/*
 * Shows a list of options in a popover and reports the one picked through a callback. present()
 * fills the list, chooses the starting highlight and opens the popover; when the list appears, it
 * selects that row and makes its table first responder. Keys then go from the table to
 * moveHighlight(), choose() or close(), while a tapped row goes straight to choose(). The
 * highlight moves with the keys, whereas the checkmark stays on the row that was selected at the
 * start.
 */
#include "platform/web/SelectList.h"

#include <algorithm>
#include <utility>

#include "platform/ui/text/TextInput.h"

namespace web {
namespace {

// A disabled option's text: grey, as a disabled control's.
constexpr gfx::Color kDisabledOptionText{0.6f, 0.6f, 0.6f, 1};

// The list's table, taking the keys the list answers while it is the popover
// window's first responder.
class OptionTable : public ui::TableView, public ui::TextInput {
public:
    // Sets list_ before the table is initialised. The link is weak, so the table does not keep its
    // list alive, and each key handler locks it first and does nothing if the list is gone.
    static core::Ref<OptionTable> make(const gfx::Rect& frame, SelectList* list) {
        return core::makeInitialised(new OptionTable, [&](OptionTable& t) {
            t.list_ = list;
            return t.initWithFrame(frame, ui::TableViewStyle::Plain);
        });
    }
    bool canBecomeFirstResponder() const override { return true; }
    void moveCaret(gl::Key key, uint16_t /*mods*/) override {
        if (core::Ref<SelectList> list = list_.lock()) list->moveHighlight(key);
    }
    void insertReturn() override {
        if (core::Ref<SelectList> list = list_.lock()) list->choose(list->highlighted());
    }
    // Closes without calling the callback, so cancelling reports no choice. The key counts as
    // handled even when the list is already gone.
    bool cancelOperation() override {
        if (core::Ref<SelectList> list = list_.lock()) list->close();
        return true;
    }
    // The table is a TextInput for its key commands alone, so the editing calls do nothing.
    void insertText(const std::string&) override {}
    void setMarkedText(const std::string&, int, int) override {}
    void deleteBackward() override {}
    void deleteForward() override {}
    void paste(const std::string&) override {}
    gfx::Rect caretRect() const override { return {}; }
    bool takesTypedText() const override { return false; }

private:
    OptionTable() = default;
    core::Weak<SelectList> list_;
};

}  // namespace

core::Ref<ui::Popover> SelectList::present(std::vector<std::string> labels, std::vector<bool> disabled,
                                           int selected, Chosen chosen, const gfx::Rect& anchor,
                                           ui::View* view) {
    core::Ref<SelectList> list(new SelectList);
    if (!list->initWithStyle(ui::TableViewStyle::Plain)) return nullptr;
    // Counted before the labels are moved out of the parameter.
    const int rows = int(labels.size());
    list->labels_ = std::move(labels);
    list->disabled_ = std::move(disabled);
    // An index out of range becomes -1, which matches no row, so no checkmark is shown.
    list->selected_ = selected >= 0 && selected < rows ? selected : -1;
    // The chosen row, else the first that can be chosen.
    list->highlighted_ = list->selected_;
    // Runs only when nothing is selected: with row 0 disabled and row 1 not, it stops at 1.
    for (int row = 0; row < rows && list->highlighted_ < 0; ++row)
        if (!list->isDisabled(row)) list->highlighted_ = row;
    // Still -1 when the list is empty or wholly disabled; 0 keeps the highlight a usable starting
    // point.
    list->highlighted_ = std::max(list->highlighted_, 0);
    list->chosen_ = std::move(chosen);
    core::Ref<ui::Popover> popover = ui::Popover::popoverWithContentViewController(list.get());
    if (!popover) return nullptr;
    // An empty list is still one row tall, and a long one stops growing at kMaxRowsShown.
    const float height = float(std::clamp(rows, 1, kMaxRowsShown)) * kRowHeight;
    popover->setPopoverContentSize({std::max(kMinWidth, anchor.size.width), height});
    // Set before presenting, so close() can find the popover as soon as the list is on screen.
    list->popover_ = popover;
    if (!popover->presentPopoverFromRect(anchor, view, ui::kPopoverArrowUp | ui::kPopoverArrowDown, false))
        return nullptr;
    return popover;
}

core::Ref<ui::TableView> SelectList::makeTableView(const gfx::Rect& frame, ui::TableViewStyle) {
    core::Ref<OptionTable> table = OptionTable::make(frame, this);
    // The same height present() multiplies by, so the popover fits whole rows.
    if (table) table->setRowHeight(kRowHeight);
    return table;
}

void SelectList::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // Unknown gives no direction, so this moves nothing and just selects and scrolls to the
    // starting row.
    moveHighlight(gl::Key::Unknown);
    if (ui::TableView* table = tableView()) table->becomeFirstResponder();
}

void SelectList::moveHighlight(gl::Key key) {
    const int last = int(labels_.size()) - 1;
    if (last < 0) return;
    // The next row that can be chosen in the key's direction (from an end, towards the other).
    int step = 0, from = highlighted_;
    if (key == gl::Key::Up || key == gl::Key::Left) step = -1;
    if (key == gl::Key::Down || key == gl::Key::Right) step = 1;
    // Home and End start one place outside the list, so the end row itself is tried first.
    if (key == gl::Key::Home) step = 1, from = -1;
    if (key == gl::Key::End) step = -1, from = last + 1;
    // Disabled rows are stepped over: from row 1, with row 2 disabled, Down lands on 3. There is
    // no wrapping, and if no row qualifies the highlight stays. The test on step keeps a key
    // without direction from looping for ever.
    for (int row = from + step; step != 0 && row >= 0 && row <= last; row += step)
        if (!isDisabled(row)) {
            highlighted_ = row;
            break;
        }
    if (ui::TableView* table = tableView())
        table->selectRowAtIndexPath(ui::IndexPath{0, highlighted_}, false,
                                    ui::TableViewScrollPosition::Middle);
}

core::Ref<ui::TableViewCell> SelectList::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                        const ui::IndexPath& path) {
    static constexpr const char* kReuse = "option";
    core::Ref<ui::TableViewCell> cell = table->dequeueReusableCellWithIdentifier(kReuse);
    if (!cell) cell = ui::TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, kReuse);
    cell->textLabel()->setText(labels_[size_t(path.row)]);
    // A reused cell may come from a disabled or checked row, so colour, selection style and
    // accessory are set in both cases, not just the special one.
    cell->textLabel()->setTextColor(isDisabled(path.row) ? std::optional<gfx::Color>(kDisabledOptionText)
                                                         : std::nullopt);
    cell->setSelectionStyle(isDisabled(path.row) ? ui::TableViewCellSelectionStyle::None
                                                 : ui::TableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(path.row == selected_ ? ui::TableViewCellAccessoryType::Checkmark
                                                 : ui::TableViewCellAccessoryType::None);
    return cell;
}

void SelectList::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& path) {
    choose(path.row);
}

void SelectList::choose(int index) {
    // A disabled row is ignored and the list stays open.
    if (isDisabled(index)) return;
    // Closing may drop the last reference to this list, so it is held until the method returns.
    // The callback is copied first and called after close(), when the popover has already been
    // told to go.
    const auto self = core::keepAlive(this);
    const Chosen chosen = chosen_;
    close();
    if (chosen && index >= 0 && index < int(labels_.size())) chosen(index);
}

void SelectList::close() {
    // Does nothing if the popover no longer exists, so closing twice is harmless.
    if (core::Ref<ui::Popover> popover = popover_.lock()) popover->dismissPopoverAnimated(false);
}

}  // namespace web
