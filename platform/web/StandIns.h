#pragma once
// Internal to platform/web (FormControls.cpp): the form controls near the
// part shown that have no ui control (those past
// FormControls::kMaxLiveControls) drawn as they look, all into this one
// view and so one backing store however many there are, rather than shown
// as nothing. Each stand-in is a picture of its control: the owner makes a
// ui control set from the page's model (its value, its tick, its chosen
// option), never placed in a window, and this view draws it through the
// toolkit's own drawing (ui::Layer::renderInContext), so a stand-in looks
// as its live control does. The view takes no touches: a tap falls to the
// page view beneath it, whose owner makes the control live there
// (FormControls::tapAt).
//
// Work: the owner gives only the stand-ins that overlap this view (the part
// shown and a margin around it); of those, one wholly under the opaque
// parts of stand-ins after it in page order (drawn over it, as a page
// draws a later box over an earlier), or under a later one of the same box
// and opaque part (the same outline), is left out; the store is drawn again
// only when the stand-ins given or the view's frame change. drawnLastTime()
// counts what the last drawing drew.
//
// Ownership: the owner keeps this view and places it in its host; the
// controls made for a drawing are released at its end. Main thread only.
#include <functional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/views/View.h"

namespace web {

class StandIns : public ui::View {
public:
    struct Item {
        size_t control = 0;  // the owner's index of the control, handed to its Look
        gfx::Rect frame;     // in the superview's points
        // The frame inset by this much is opaque (covers what is under it);
        // negative: none of it is.
        float opaqueInset = -1;
        friend bool operator==(const Item&, const Item&) = default;
    };
    // The ui control showing the owner's control `control` at its frame's size.
    using Look = std::function<core::Ref<ui::View>(size_t control)>;
    static core::Ref<StandIns> make(Look look);

    // Shows `items` (page order) over `frame` (the superview's points);
    // hidden when there are none. Draws again only on a change.
    void show(const gfx::Rect& frame, std::vector<Item> items);
    // The stand-ins given (for tests and benchmarks).
    size_t given() const { return items_.size(); }
    // The stand-ins the last drawing of the store drew.
    size_t drawnLastTime() const { return drawn_; }

    void drawRect(const gfx::Rect& rect) override;

protected:
    StandIns() = default;

private:
    // Which items to draw: those with a part no later item's opaque part covers.
    std::vector<bool> uncovered() const;

    Look look_;
    std::vector<Item> items_;
    size_t drawn_ = 0;
};

}  // namespace web
