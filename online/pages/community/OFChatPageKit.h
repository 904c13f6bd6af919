#pragma once
// What the chat room and the conversation page share: a page whose table
// grows at the bottom over a message bar, and which polls while it shows.
//   - the keyboard: the table's offset moved by an amount without passing
//     the table's end or its top, and the framed stack making room for the
//     keyboard on a small screen;
//   - the message bar: its views faded in and out (0.25 s), the bottom
//     plate it sits on (the large screen's picture, else a plain view), and
//     the line on its way to the server, emptied from the field as it goes
//     and put back when the send fails (with anything typed since after it);
//   - the rows: measured heights kept per record, for the table width they
//     were measured at.
// Main thread only.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/tables/TableView.h"

namespace OFChatPageKit {

// The keyboard's height from a keyboard notification's user info (0 without one).
float keyboardHeight(const core::Value& userInfo);
// Moves the table's content by `dy`: y = min(y + dy, content height - table
// height), never above 0.
void adjustTableOffsetY(ui::TableView& table, float dy, bool animated);
// The offset that puts the table's last row at its bottom edge (0 when
// everything fits).
float endOffsetY(const ui::TableView& table);
// The table shows its end (within half a point).
bool showsEnd(const ui::TableView& table);
// After the table got smaller for the keyboard: a table that showed its end
// before (or was scrolling to it: an animated offset read mid-way would
// leave the newest rows under the message bar) shows its end again, without
// animation; any other moves by `dy` as adjustTableOffsetY does.
void keepEndOrAdjust(ui::TableView& table, bool showedEnd, float dy);

// The page's animated scroll to its newest (last) row, remembered while it
// runs: the page tells ended() when the table's scroll animation ends or
// the player drags it.
class EndScroll {
public:
    // Scrolls to the last of `rows` rows, its bottom at the table's, animated.
    void scrollToLastRow(ui::TableView& table, int rows);
    void ended() { m_underWay = false; }
    // The table shows its end or is on its way there; forgets the way.
    bool takeShowedEnd(const ui::TableView& table);

private:
    bool m_underWay = false;
};
// The page's framed stack makes room for a keyboard of `height` (or gives
// it back); nothing outside a framed stack.
void fitFramedStackToKeyboard(ui::ViewController& page, bool shown, float height);
// Sets `alpha` on each view (null ones skipped), over 0.25 s when animated.
void fadeViews(std::initializer_list<ui::View*> views, float alpha, bool animated);
// The view the stack shows under the page: `bar` on the large screen's
// plate, else in a plain view of its size. `plate` keeps the one made; a
// bar already on it answers the same plate.
ui::View* bottomPlateFor(ui::View* bar, core::Ref<ui::View>& plate);

// The line being sent from a text field.
class LineInFlight {
public:
    // Remembers `text` (already read into the request); the caller empties the field.
    void take(std::string text) { m_line = std::move(text); }
    // The send succeeded: forget the line.
    void clear() { m_line.clear(); }
    // The send failed: the field gets the line back, before what was typed since.
    std::string restoredText(const std::string& typedSince);
    bool isEmpty() const { return m_line.empty(); }

private:
    std::string m_line;
};

// Measured row heights by record (each record kept alive while cached).
class RowHeights {
public:
    // The cached height of `record` at `width`; a new width forgets every height.
    std::optional<float> find(const core::Object* record, float width);
    void store(const core::Object* record, float height);
    // The cached height of `record`, else what `measure()` answers (kept when it answers one).
    template <class Measure>
    std::optional<float> heightOr(const core::Object* record, float width, Measure&& measure) {
        if (std::optional<float> known = find(record, width)) return known;
        std::optional<float> height = measure();
        if (height) store(record, *height);
        return height;
    }
    // A section's heights for `page`'s table (a table page's answer to
    // tableViewHeightsForRowsInSection): each row's cached height for its
    // record (page.recordAtIndexPath), else page.measuredRowHeight's (kept).
    template <class Page>
    bool fillSection(Page& page, ui::TableView* table, int section, std::span<float> heights) {
        const float width = table ? table->frame().size.width : 0;
        for (size_t r = 0; r < heights.size(); ++r) {
            const ui::IndexPath path{section, int(r)};
            if (std::optional<float> height = heightOr(page.recordAtIndexPath(path), width, [&] {
                    return std::optional<float>(page.measuredRowHeight(path));
                }))
                heights[r] = *height;
        }
        return true;
    }
    void clear() { m_heights.clear(); }

private:
    std::unordered_map<const core::Object*, std::pair<core::Ref<core::Object>, float>> m_heights;
    float m_width = 0;
};

}  // namespace OFChatPageKit
