#pragma once
// A page shown in a floating panel with an arrow pointing at what opened it
// (a rectangle of a view, or a navigation bar's button), for large screens.
// The panel sits in a window of its own above the normal windows and below
// alerts and the keyboard; it does not dim what is around it.
//
// Presenting: the arrow goes the first permitted way (up, down, left,
// right: the panel below, above, right of or left of the anchor) where the
// panel fits on screen with kScreenMargin to spare; when none fits, the way
// with the most room, the panel shrunk to it. The panel is kept on screen
// and the arrow at the anchor's middle, as far as the panel's straight
// edge allows. The content page gets the appearance calls; while the panel
// is up its window is key (text fields in it type), and the key window
// from before comes back after. Animated, it fades in and out over
// kFadeDuration.
//
// A touch outside the panel asks the delegate's should-dismiss (true by
// default), then dismisses it animated and, once gone, tells
// popoverControllerDidDismissPopover. dismissPopoverAnimated (the program's
// own dismissal) tells nothing. Presenting a popover that is up moves it.
//
// Interface code finds the class by its name "Popover" in the class
// registry (registerPopoverClasses); an interface file cannot make one
// (there is nothing to decode: initWithCoder refuses).
//
// Ownership: a popover that is up is retained by its window until it is
// gone, so the opener need not keep it; it retains its content page; the
// delegate is weak. Main thread.
#include <cstdint>
#include <optional>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/views/WeakDelegate.h"
#include "platform/ui/views/Window.h"

namespace ui {

class BarButtonItem;
class ClassRegistry;
class Coder;
class Popover;
class View;

// Arrow directions as a mask: where the arrow points from the panel.
enum PopoverArrowDirection : uint32_t {
    kPopoverArrowUp = 1,
    kPopoverArrowDown = 2,
    kPopoverArrowLeft = 4,
    kPopoverArrowRight = 8,
    kPopoverArrowAny = 15,
};

inline constexpr WindowLevel kWindowLevelPopover = 1000;

class PopoverDelegate {
public:
    // Asked before a touch outside dismisses the popover.
    virtual bool popoverControllerShouldDismissPopover(Popover*) { return true; }
    // After a touch outside dismissed it (not after dismissPopoverAnimated).
    virtual void popoverControllerDidDismissPopover(Popover*) {}

protected:
    ~PopoverDelegate() = default;
};

// Where a panel goes (screen points).
struct PopoverLayout {
    gfx::Rect panel;         // the frame, the arrow outside it
    gfx::Point arrowTip;     // on the anchor's edge
    uint32_t direction = 0;  // one PopoverArrowDirection bit
    gfx::Size contentSize;   // what the content page gets
};

class Popover : public core::Object {
public:
    static constexpr float kBorder = 8;  // the frame around the content
    static constexpr float kCornerRadius = 10;
    static constexpr float kArrowHeight = 13;
    static constexpr float kArrowBase = 30;
    static constexpr float kScreenMargin = 10;
    static constexpr double kFadeDuration = 0.2;
    static constexpr gfx::Size kDefaultContentSize{320, 480};

    static core::Ref<Popover> popoverWithContentViewController(ViewController* content);
    Popover() = default;
    // False for a null page.
    bool initWithContentViewController(ViewController* content);
    // Interface files: refused (a popover is made in code around a page).
    bool initWithCoder(Coder& coder);
    void awakeFromNib() {}

    ViewController* contentViewController() const { return content_.get(); }
    void setContentViewController(ViewController* content);
    // The content page's size (before any shrinking to fit the screen).
    gfx::Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(gfx::Size size);

    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    PopoverDelegate* delegate() const { return delegate_.get(); }

    // `rect` in `view`'s coordinates; `view` must be in a window. False,
    // logged, when it is not, or there is no content or permitted direction.
    bool presentPopoverFromRect(const gfx::Rect& rect, View* view, uint32_t permittedArrowDirections,
                                bool animated);
    // From the button the item shows in its bar (which must be in a window).
    bool presentPopoverFromBarButtonItem(BarButtonItem* item, uint32_t permittedArrowDirections,
                                         bool animated);
    // Nothing when it is not up.
    void dismissPopoverAnimated(bool animated);

    // Up and not fading out.
    bool isPopoverVisible() const { return window_ != nullptr && !leaving_; }
    // The direction of the arrow shown (one bit), or 0 when not up.
    uint32_t popoverArrowDirection() const { return isPopoverVisible() ? layout_.direction : 0; }
    // The panel view (frame and arrow) while up, else null.
    View* panelView() const;

    // Takes every popover down at once, telling nobody (test drivers end
    // with it, so the next test starts clean).
    static void removeAll();

    // The placement rule above; `anchor` and `screen` in screen points.
    static PopoverLayout layoutFor(const gfx::Rect& anchor, gfx::Size contentSize, const gfx::Rect& screen,
                                   uint32_t permittedArrowDirections);

    // Used by its window: a touch began outside the panel.
    void touchedOutside();
    // The fade's end (a view-animation did-stop selector).
    void fadeDidStop(const std::string& name, bool finished, void* context);

protected:
    ~Popover() override;

private:
    void finishDismiss();

    core::Ref<ViewController> content_;
    gfx::Size contentSize_ = kDefaultContentSize;
    WeakDelegate<PopoverDelegate> delegate_;
    core::Ref<Window> window_;  // while up; it retains this popover
    PopoverLayout layout_;
    bool leaving_ = false;
    bool tellDelegate_ = false;  // the dismissal came from a touch outside
};

// Registers Popover under "Popover".
void registerPopoverClasses(ClassRegistry& registry);

}  // namespace ui
