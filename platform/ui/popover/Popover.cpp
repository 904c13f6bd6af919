// Sections: the panel and its window · placement · presenting · dismissing
#include "platform/ui/popover/Popover.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

namespace ui {
namespace {

// --- the panel and its window ----------------------------------------------

constexpr gfx::Color kFrameColour{0.11f, 0.14f, 0.22f, 0.97f};
constexpr gfx::Color kEdgeColour{0.50f, 0.55f, 0.66f, 1};

// The frame with its arrow, drawn around the content page's view.
class PopoverPanel : public View {
public:
    static core::Ref<PopoverPanel> make() {
        core::Ref<PopoverPanel> panel(new PopoverPanel);
        panel->initWithFrame({});
        panel->setDrawsContent(true);
        // The corners and the space beside the arrow are never painted, so the view has to let
        // what lies behind show through.
        panel->setOpaque(false);
        panel->setBackgroundColor(Color::clearColor());
        return panel;
    }

    // Spans the panel and its arrow; remembers both in its own points.
    void place(const PopoverLayout& layout) {
        // The view's frame is the smallest rectangle holding both the panel and the arrow tip. A
        // panel at (100, 60) of 200 by 150 with its tip at (150, 45) gives a frame at (100, 45) of
        // 200 by 165, a panel_ at (0, 15) and a tip_ at (50, 0).
        gfx::Rect frame = layout.panel;
        const float minX = std::min(frame.minX(), layout.arrowTip.x);
        const float minY = std::min(frame.minY(), layout.arrowTip.y);
        const float maxX = std::max(frame.maxX(), layout.arrowTip.x);
        const float maxY = std::max(frame.maxY(), layout.arrowTip.y);
        frame = gfx::makeRect(minX, minY, maxX - minX, maxY - minY);
        setFrame(frame);
        panel_ = gfx::makeRect(layout.panel.minX() - minX, layout.panel.minY() - minY, layout.panel.width(),
                               layout.panel.height());
        tip_ = {layout.arrowTip.x - minX, layout.arrowTip.y - minY};
        direction_ = layout.direction;
        // The arrow can move or change sides while the frame keeps its size, so the drawing is
        // renewed on each placement.
        setNeedsDisplay();
    }
    // The content's place in the panel view.
    gfx::Rect contentFrame() const {
        // Relative to this view and read from panel_, so place() must have run first. The border
        // taken off here is the one layoutFor added around the content size.
        return gfx::makeRect(panel_.minX() + Popover::kBorder, panel_.minY() + Popover::kBorder,
                             std::max(0.0f, panel_.width() - 2 * Popover::kBorder),
                             std::max(0.0f, panel_.height() - 2 * Popover::kBorder));
    }
    bool pointInside(gfx::Point point, Event*) const override {
        // Only the panel's rectangle counts, not the strip of the frame that holds the arrow. The
        // right and bottom edges are exclusive.
        return point.x >= panel_.minX() && point.x < panel_.maxX() && point.y >= panel_.minY() &&
               point.y < panel_.maxY();
    }

    // Touches on the frame, or that the content left unhandled, end here:
    // only a touch outside the panel dismisses it.
    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}

    void drawRect(const gfx::Rect&) override {
        gfx::BitmapContext* c = gfx::currentContext();
        if (!c) return;
        // Half a point in, so the edge's line stays inside the view.
        const gfx::Rect r = gfx::makeRect(panel_.minX() + 0.5f, panel_.minY() + 0.5f, panel_.width() - 1,
                                          panel_.height() - 1);
        // The outline is built once for the fill and again for the stroke; each call begins a new
        // path, so both follow the same shape.
        outline(*c, r);
        c->setFillColor(kFrameColour);
        c->fillPath();
        outline(*c, r);
        c->setStrokeColor(kEdgeColour);
        c->setLineWidth(1);
        c->strokePath();
    }

private:
    PopoverPanel() = default;

    // The rounded panel with the arrow on its edge, clockwise from the top left.
    void outline(gfx::BitmapContext& c, const gfx::Rect& r) const {
        const float k = Popover::kCornerRadius;
        const float a = Popover::kArrowBase / 2;
        c.beginPath();
        c.moveToPoint(r.minX() + k, r.minY());
        // Each side adds its arrow between its two corners, with the base points given in the
        // direction of travel: left to right on top, downwards on the right, right to left at the
        // bottom, upwards on the left. Swapping a pair would make the outline cross itself.
        if (direction_ == kPopoverArrowUp) arrow(c, {tip_.x - a, r.minY()}, {tip_.x + a, r.minY()});
        c.addArcToPoint(r.maxX(), r.minY(), r.maxX(), r.minY() + k, k);
        if (direction_ == kPopoverArrowRight) arrow(c, {r.maxX(), tip_.y - a}, {r.maxX(), tip_.y + a});
        c.addArcToPoint(r.maxX(), r.maxY(), r.maxX() - k, r.maxY(), k);
        if (direction_ == kPopoverArrowDown) arrow(c, {tip_.x + a, r.maxY()}, {tip_.x - a, r.maxY()});
        c.addArcToPoint(r.minX(), r.maxY(), r.minX(), r.maxY() - k, k);
        if (direction_ == kPopoverArrowLeft) arrow(c, {r.minX(), tip_.y + a}, {r.minX(), tip_.y - a});
        c.addArcToPoint(r.minX(), r.minY(), r.minX() + k, r.minY(), k);
        c.closePath();
    }
    void arrow(gfx::BitmapContext& c, gfx::Point from, gfx::Point to) const {
        c.addLineToPoint(from.x, from.y);
        // The base points lie on the inset edge of the panel, while the tip is the exact point
        // place() stored, so the arrow reaches the anchor.
        c.addLineToPoint(tip_.x, tip_.y);
        c.addLineToPoint(to.x, to.y);
    }

    gfx::Rect panel_;
    gfx::Point tip_;
    uint32_t direction_ = 0;
};

// Covers the screen above the normal windows: a touch that reaches it
// missed the panel.
class PopoverWindow : public Window {
public:
    static core::Ref<PopoverWindow> make(Popover* popover) {
        core::Ref<PopoverWindow> window(new PopoverWindow);
        window->initWithFrame(Screen::mainScreen().bounds());
        // The window retains the popover and the popover retains the window. This cycle keeps a
        // presented popover alive even when its maker lets go of it, and it lasts until
        // finishDismiss() calls letGoOfPopover().
        window->popover_ = core::keepAlive(popover);
        window->setWindowLevel(kWindowLevelPopover);
        window->setBackgroundColor(Color::clearColor());
        window->setOpaque(false);
        return window;
    }
    void touchesBegan(const TouchSet&, Event*) override {
        if (popover_) popover_->touchedOutside();
    }
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}
    // Lets go of the popover (its dismissal is done).
    void letGoOfPopover() { popover_ = nullptr; }

private:
    PopoverWindow() = default;
    core::Ref<Popover> popover_;
};

// The popovers up (each retained by its window meanwhile).
std::vector<Popover*>& popoversUp() {
    // Allocated once and never freed, so the list stays usable while other static objects are
    // destroyed at exit.
    static auto* up = new std::vector<Popover*>;
    return *up;
}

PopoverPanel* panelOf(Window* window) {
    // Relies on the panel being the window's first subview. A window just made has none yet, and
    // the null result tells presentPopoverFromRect to add one.
    if (!window || window->subviews().empty()) return nullptr;
    return dynamic_cast<PopoverPanel*>(window->subviews().front().get());
}

// --- placement -------------------------------------------------------------

constexpr std::array<uint32_t, 4> kDirectionsInOrder = {kPopoverArrowUp, kPopoverArrowDown, kPopoverArrowLeft,
                                                        kPopoverArrowRight};

// The room a panel has for each direction: along the arrow's axis, the space
// beyond the anchor; across it, the whole usable area.
gfx::Size roomFor(uint32_t direction, const gfx::Rect& anchor, const gfx::Rect& area) {
    // An up arrow means the panel sits below its anchor, and a left arrow that it sits to the
    // right. With the area ending at y 470 and the anchor at y 60, the room for an up arrow is 410
    // less the arrow's height. A result may be negative when the anchor is close to the edge.
    switch (direction) {
        case kPopoverArrowUp:
            return {area.width(), area.maxY() - anchor.maxY() - Popover::kArrowHeight};
        case kPopoverArrowDown:
            return {area.width(), anchor.minY() - Popover::kArrowHeight - area.minY()};
        case kPopoverArrowLeft:
            return {area.maxX() - anchor.maxX() - Popover::kArrowHeight, area.height()};
        default:
            return {anchor.minX() - Popover::kArrowHeight - area.minX(), area.height()};
    }
}

float clampTo(float value, float low, float high) {
    // std::clamp is undefined when the bounds are crossed, as they are for the arrow on a panel
    // shorter than two corner distances. The low bound wins then: clampTo(5, 10, 4) gives 10.
    return high < low ? low : std::clamp(value, low, high);
}

}  // namespace

PopoverLayout Popover::layoutFor(const gfx::Rect& anchor, gfx::Size contentSize, const gfx::Rect& screen,
                                 uint32_t permittedArrowDirections) {
    const gfx::Rect area =
        gfx::makeRect(screen.minX() + kScreenMargin, screen.minY() + kScreenMargin,
                      screen.width() - 2 * kScreenMargin, screen.height() - 2 * kScreenMargin);
    const gfx::Size wanted{contentSize.width + 2 * kBorder, contentSize.height + 2 * kBorder};
    uint32_t chosen = 0;
    // Starts below zero so that the first permitted direction is taken even if nothing fits there.
    // A direction of 0 can then only come from a mask that permits none of the four.
    float bestArea = -1;
    for (uint32_t direction : kDirectionsInOrder) {
        if (!(permittedArrowDirections & direction)) continue;
        const gfx::Size room = roomFor(direction, anchor, area);
        // The first permitted direction with room for the whole panel wins, in the order up, down,
        // left, right, even if a later one has more room.
        if (wanted.width <= room.width && wanted.height <= room.height) {
            chosen = direction;
            break;
        }
        // When nothing fits whole, the direction that shows the largest part of the panel is kept.
        // For a wanted 320 by 400, a room of 460 by 300 scores 96000 and one of 200 by 480 scores
        // 80000, so the first is chosen. On a tie the earlier direction stays.
        const float fitted = std::max(0.0f, std::min(wanted.width, room.width)) *
                             std::max(0.0f, std::min(wanted.height, room.height));
        if (fitted > bestArea) {
            bestArea = fitted;
            chosen = direction;
        }
    }
    PopoverLayout layout;
    layout.direction = chosen;
    const gfx::Size room = roomFor(chosen, anchor, area);
    // The panel shrinks to the room but never below its two borders, so the content size worked
    // out from it cannot be negative.
    const float width = std::max(2 * kBorder, std::min(wanted.width, room.width));
    const float height = std::max(2 * kBorder, std::min(wanted.height, room.height));
    layout.contentSize = {width - 2 * kBorder, height - 2 * kBorder};
    const float edge = kCornerRadius + kArrowBase / 2;  // the arrow keeps off the corners
    const bool vertical = chosen == kPopoverArrowUp || chosen == kPopoverArrowDown;
    float x = 0, y = 0;
    if (vertical) {
        // Centred on the anchor, then pushed back into the usable area. With an area from x 10 to
        // 310, a width of 200 and an anchor centred at 290, the wanted x of 190 becomes 110.
        x = clampTo(anchor.midX() - width / 2, area.minX(), area.maxX() - width);
        y = chosen == kPopoverArrowUp ? anchor.maxY() + kArrowHeight : anchor.minY() - kArrowHeight - height;
        // The tip keeps pointing at the anchor's middle after the panel has been pushed aside, as
        // far as the corners allow. Its y is the anchor's edge itself, and the panel starts one
        // arrow height away.
        layout.arrowTip = {clampTo(anchor.midX(), x + edge, x + width - edge),
                           chosen == kPopoverArrowUp ? anchor.maxY() : anchor.minY()};
    } else {
        y = clampTo(anchor.midY() - height / 2, area.minY(), area.maxY() - height);
        x = chosen == kPopoverArrowLeft ? anchor.maxX() + kArrowHeight : anchor.minX() - kArrowHeight - width;
        layout.arrowTip = {chosen == kPopoverArrowLeft ? anchor.maxX() : anchor.minX(),
                           clampTo(anchor.midY(), y + edge, y + height - edge)};
    }
    layout.panel = gfx::makeRect(x, y, width, height);
    return layout;
}

// --- presenting ------------------------------------------------------------

core::Ref<Popover> Popover::popoverWithContentViewController(ViewController* content) {
    return core::makeInitialised(new Popover,
                                 [&](Popover& p) { return p.initWithContentViewController(content); });
}

Popover::~Popover() = default;

bool Popover::initWithContentViewController(ViewController* content) {
    if (!content) return false;
    content_ = core::keepAlive(content);
    return true;
}

bool Popover::initWithCoder(Coder&) {
    core::log("Popover: an interface file cannot make a popover; make one around a page in code");
    return false;
}

void Popover::setContentViewController(ViewController* content) {
    // The appearance calls already went to the current page, and dismissal sends its own to
    // content_, so a swap now would split them between two pages.
    if (isPopoverVisible()) {
        core::log("Popover: the page of a popover that is up stays");
        return;
    }
    content_ = core::keepAlive(content);
}

void Popover::setPopoverContentSize(gfx::Size size) {
    // Negative sizes become zero. The size is only stored here: a popover that is up takes it on
    // when it is presented again.
    contentSize_ = {std::max(0.0f, size.width), std::max(0.0f, size.height)};
}

View* Popover::panelView() const {
    return window_ ? panelOf(window_.get()) : nullptr;
}

bool Popover::presentPopoverFromBarButtonItem(BarButtonItem* item, uint32_t permittedArrowDirections,
                                              bool animated) {
    View* button = item ? item->view() : nullptr;
    // The item can be anchored to only through a view that is in a window; that view's whole
    // bounds then serve as the anchor.
    if (!button || !button->window()) {
        core::log("Popover: the bar button item is not on screen; nothing is presented");
        return false;
    }
    return presentPopoverFromRect(button->bounds(), button, permittedArrowDirections, animated);
}

bool Popover::presentPopoverFromRect(const gfx::Rect& rect, View* view, uint32_t permittedArrowDirections,
                                     bool animated) {
    if (!content_) {
        core::log("Popover: no page to show; nothing is presented");
        return false;
    }
    Window* anchorWindow = view ? view->window() : nullptr;
    if (!anchorWindow) {
        core::log("Popover: the anchor view is in no window; nothing is presented");
        return false;
    }
    // Checked before any state changes, as layoutFor would otherwise return a layout with no
    // direction and so no arrow.
    if (!(permittedArrowDirections & kPopoverArrowAny)) {
        core::log("Popover: no arrow direction permitted; nothing is presented");
        return false;
    }
    // Presenting during the fade-out completes that dismissal first, with its callbacks. window_
    // is empty afterwards, so what follows is a fresh presentation and not a move of the departing
    // window.
    if (leaving_) finishDismiss();
    // Window points are screen points offset by the window's origin.
    gfx::Rect anchor = view->convertRectToView(rect, nullptr);
    anchor.origin.x += anchorWindow->frame().minX();
    anchor.origin.y += anchorWindow->frame().minY();
    layout_ = layoutFor(anchor, contentSize_, Screen::mainScreen().bounds(), permittedArrowDirections);

    // Presenting a popover that is already up only moves it: the same window and panel are reused
    // with a new layout.
    const bool moving = window_ != nullptr;
    if (!moving) window_ = PopoverWindow::make(this);
    PopoverPanel* panel = panelOf(window_.get());
    // Holds the new panel until the window has it as a subview. The raw pointer alone would be
    // left dangling as soon as make()'s result was gone.
    core::Ref<PopoverPanel> made;
    if (!panel) {
        made = PopoverPanel::make();
        panel = made.get();
        window_->addSubview(panel);
    }
    panel->place(layout_);
    View* contentView = content_->view();
    // Must follow place(), since contentFrame() is computed from the panel rectangle stored there.
    contentView->setFrame(panel->contentFrame());
    // After a move the page is still in the panel, so it gets no second round of appearance calls
    // and no fade.
    if (moving) return true;

    // The page is told before its view joins the panel; viewDidAppear follows once the window is
    // visible, or when the fade-in stops.
    content_->viewWillAppear(animated);
    panel->addSubview(contentView);
    window_->makeKeyAndVisible();
    popoversUp().push_back(this);
    // Without a fade no fadeDidStop will come, so the page is told here that it has appeared.
    if (!animated || !ViewAnimation::areAnimationsEnabled()) {
        content_->viewDidAppear(false);
        return true;
    }
    // Set before the animation block opens, so that it is the starting value of the fade and not a
    // part of it.
    panel->setAlpha(0);
    ViewAnimation::beginAnimations("PopoverFadeIn", nullptr);
    ViewAnimation::setAnimationDuration(kFadeDuration);
    ViewAnimation::setAnimationDelegate(this);
    ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(Popover, fadeDidStop));
    panel->setAlpha(1);
    ViewAnimation::commitAnimations();
    return true;
}

// --- dismissing ------------------------------------------------------------

void Popover::touchedOutside() {
    if (!isPopoverVisible()) return;
    // The delegate may let go of the popover while it is being asked, and this object is still
    // used afterwards.
    const auto self = core::keepAlive(this);
    if (!delegate_.ask(true,
                       [&](PopoverDelegate& d) { return d.popoverControllerShouldDismissPopover(this); }))
        return;
    // Set only on this path, so the delegate hears of a dismissal made by a touch outside but not
    // of one made by calling dismissPopoverAnimated() directly.
    tellDelegate_ = true;
    dismissPopoverAnimated(true);
}

void Popover::dismissPopoverAnimated(bool animated) {
    // A second call during the fade-out does nothing, even one without animation. Since leaving_
    // is set before the page is told, a call made from viewWillDisappear also returns here.
    if (!window_ || leaving_) return;
    leaving_ = true;
    content_->viewWillDisappear(animated);
    PopoverPanel* panel = panelOf(window_.get());
    // With nothing to fade, the dismissal is finished within this call. Otherwise the window and
    // its hold on the popover stay until fadeDidStop() runs.
    if (!animated || !panel || !ViewAnimation::areAnimationsEnabled()) {
        finishDismiss();
        return;
    }
    ViewAnimation::beginAnimations("PopoverFadeOut", nullptr);
    ViewAnimation::setAnimationDuration(kFadeDuration);
    ViewAnimation::setAnimationDelegate(this);
    ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(Popover, fadeDidStop));
    panel->setAlpha(0);
    ViewAnimation::commitAnimations();
}

void Popover::fadeDidStop(const std::string& name, bool, void*) {
    if (name == "PopoverFadeIn") {
        // The popover may have been dismissed before its fade-in stopped; the page is then not
        // told that it appeared.
        if (isPopoverVisible()) content_->viewDidAppear(true);
    } else if (leaving_) {
        finishDismiss();
    }
}

void Popover::finishDismiss() {
    // Needs window_ and content_ to be set. The window may hold the last reference to this popover
    // and drops it below, so this one keeps the object alive to the end of the method.
    const auto self = core::keepAlive(this);
    // The state is reset before any callback runs: with window_ empty, a page or delegate that
    // presents the popover again gets a new window, while this local keeps the old one for the
    // steps below.
    const core::Ref<Window> window = std::move(window_);
    leaving_ = false;
    std::erase(popoversUp(), this);
    // Asking for the view could load it, so a page whose view is not loaded is left alone.
    if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
    content_->viewDidDisappear(false);
    window->setHidden(true);
    Application::sharedApplication().resignKeyWindow(window.get());
    // The cast holds because window_ is only ever filled from PopoverWindow::make(). This call
    // breaks the ownership cycle between the two.
    static_cast<PopoverWindow*>(window.get())->letGoOfPopover();
    if (tellDelegate_) {
        // Cleared before the call so that the flag does not carry over to a later dismissal. The
        // delegate is told last, when the window is already hidden.
        tellDelegate_ = false;
        delegate_.call([&](PopoverDelegate& d) { d.popoverControllerDidDismissPopover(this); });
    }
}

void Popover::removeAll() {
    // Works on a copy, because finishDismiss() erases each popover from the list while this loop
    // runs.
    const std::vector<Popover*> up = popoversUp();
    for (Popover* popover : up) {
        // Removal this way is silent for the delegates, even if a touch outside had already begun
        // the dismissal, and it skips the fade.
        popover->tellDelegate_ = false;
        popover->leaving_ = true;
        popover->finishDismiss();
    }
}

void registerPopoverClasses(ClassRegistry& registry) {
    // A popover made by class name starts without a page, and presenting it is refused until
    // setContentViewController() supplies one.
    registry.add<Popover>("Popover", [] { return core::Ref<Popover>(new Popover); });
}

}  // namespace ui
