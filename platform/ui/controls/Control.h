#pragma once
// The base of views that act when touched (buttons, switches, fields): state
// bits, touch tracking and target–action.
//
// Tracking (one touch at a time): began highlights and sends TouchDown
// (and TouchDownRepeat for a repeated tap); moved sends TouchDragEnter or
// TouchDragExit when the touch crosses the bounds grown by kTrackingMargin
// on every side, then TouchDragInside or TouchDragOutside, and highlights
// while inside; ended un-highlights, then sends TouchUpInside or
// TouchUpOutside; cancelled un-highlights and sends TouchCancel. A disabled
// control is skipped by hit testing (the touch goes to what lies below).
//
// Target–action: for each event mask, a target (held weakly: a target that
// has gone is skipped) and an action of one of three forms: (), (sender) or
// (sender, event). Actions run in the order they were added; the control is
// held during the calls, so an action may remove it.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Selector.h"
#include "platform/ui/views/View.h"

namespace ui {

// The blue of a control that is on (a switch, the selected segment): its
// white text reads at 5 : 1 on it.
inline constexpr gfx::Color kActiveTint{0.18f, 0.41f, 0.84f, 1};

using ControlEvents = uint32_t;
namespace ControlEvent {
inline constexpr ControlEvents TouchDown = 1 << 0;
inline constexpr ControlEvents TouchDownRepeat = 1 << 1;
inline constexpr ControlEvents TouchDragInside = 1 << 2;
inline constexpr ControlEvents TouchDragOutside = 1 << 3;
inline constexpr ControlEvents TouchDragEnter = 1 << 4;
inline constexpr ControlEvents TouchDragExit = 1 << 5;
inline constexpr ControlEvents TouchUpInside = 1 << 6;
inline constexpr ControlEvents TouchUpOutside = 1 << 7;
inline constexpr ControlEvents TouchCancel = 1 << 8;
inline constexpr ControlEvents ValueChanged = 1 << 12;
inline constexpr ControlEvents EditingDidBegin = 1 << 16;
inline constexpr ControlEvents EditingChanged = 1 << 17;
inline constexpr ControlEvents EditingDidEnd = 1 << 18;
inline constexpr ControlEvents EditingDidEndOnExit = 1 << 19;
inline constexpr ControlEvents AllTouchEvents = 0x00000FFF;
inline constexpr ControlEvents AllEditingEvents = 0x000F0000;
inline constexpr ControlEvents AllEvents = 0xFFFFFFFF;
}  // namespace ControlEvent

// State bits; Normal is none of them.
using ControlState = uint32_t;
namespace ControlStateBit {
inline constexpr ControlState Normal = 0;
inline constexpr ControlState Highlighted = 1 << 0;
inline constexpr ControlState Disabled = 1 << 1;
inline constexpr ControlState Selected = 1 << 2;
}  // namespace ControlStateBit

enum class ContentHorizontalAlignment : int { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ContentVerticalAlignment : int { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

// The third action form: the sender and the touch event (null when the
// action was sent by sendActionsForControlEvents).
using ControlEventSelector = core::Selector<void(core::Object* sender, Event* event)>;

class Control : public View {
public:
    static constexpr float kTrackingMargin = 30.0f;

    static core::Ref<Control> controlWithFrame(const gfx::Rect& frame);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // The state bits now.
    ControlState state() const;
    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    bool isTracking() const { return tracking_; }
    // Whether the tracked touch is inside the grown bounds.
    bool isTouchInside() const { return touchInside_; }

    // Adds an action for the events in `events`; null target or action is
    // refused with a log line. Adding the same target, action and events
    // again does nothing.
    void addTarget(core::Object* target, core::CallSelector action, ControlEvents events);
    void addTarget(core::Object* target, core::SenderSelector action, ControlEvents events);
    void addTarget(core::Object* target, ControlEventSelector action, ControlEvents events);
    // Removes `events` from the actions of `target` (null: every target)
    // named `action` (empty: every action); actions left with no events go.
    void removeTarget(const core::Object* target, const std::string& action, ControlEvents events);
    // The union of the events that have actions.
    ControlEvents allControlEvents() const;
    // The names of `target`'s actions for `event`.
    std::vector<std::string> actionsForTarget(const core::Object* target, ControlEvents event) const;
    // Sends the actions of each event in `events` (no touch event).
    void sendActionsForControlEvents(ControlEvents events);

    // Tracking hooks, in touch coordinates of this control. Begin and
    // continue answer whether to go on tracking.
    virtual bool beginTrackingWithTouch(Touch* touch, Event* event);
    virtual bool continueTrackingWithTouch(Touch* touch, Event* event);
    virtual void endTrackingWithTouch(Touch* touch, Event* event);
    virtual void cancelTrackingWithEvent(Event* event);

    View* hitTest(gfx::Point point, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void describeForDump(DumpInfo& info) const override;

protected:
    Control() = default;

    // Sends the actions of the events in `events` with `event`.
    void sendActions(ControlEvents events, Event* event);
    // Whether `touch` lies within the bounds grown by kTrackingMargin.
    bool isInsideGrownBounds(const Touch* touch) const;

private:
    using Action = std::variant<core::CallSelector, core::SenderSelector, ControlEventSelector>;
    struct TargetAction {
        core::Weak<core::Object> target;
        Action action;
        ControlEvents events;
    };
    void add(core::Object* target, Action action, const char* name, ControlEvents events);
    static const char* nameOf(const Action& action);

    std::vector<TargetAction> actions_;
    // Weak: the touch retains this control (its view) while it lives.
    core::Weak<Touch> trackedTouch_;
    ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui
