/*
 * Turns the touches on a control into highlight changes and action calls. The touch handlers
 * follow the one touch held in trackedTouch_: a begin sets it, an end or a cancel clears it, and
 * moves of other touches are dropped. Each handler runs its tracking hook first, then sets the
 * highlight, then calls sendActions, so an action sees the new state. sendActions reads the list
 * that add and removeTarget edit, and works on a copy, so an action may call either.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace ui {

core::Ref<Control> Control::controlWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new Control, [&](Control& c) { return c.initWithFrame(frame); });
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    markDirty();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    markDirty();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    markDirty();
}

ControlState Control::state() const {
    // The flags combine by OR: highlighted and selected give 1 | 4 = 5, and an enabled control
    // with neither gives 0, Normal. enabled_ is stored the other way round from its bit.
    return (highlighted_ ? ControlStateBit::Highlighted : 0) | (enabled_ ? 0 : ControlStateBit::Disabled) |
           (selected_ ? ControlStateBit::Selected : 0);
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    horizontalAlignment_ = alignment;
    setNeedsLayout();
    markDirty();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    verticalAlignment_ = alignment;
    setNeedsLayout();
    markDirty();
}

// ---- target–action ----

const char* Control::nameOf(const Action& action) {
    return std::visit([](const auto& selector) { return selector.name(); }, action);
}

void Control::add(core::Object* target, Action action, const char* name, ControlEvents events) {
    const bool hasAction = std::visit([](const auto& s) { return static_cast<bool>(s); }, action);
    // An entry with no events would never match in sendActions, so it is refused like a missing
    // target or an empty selector.
    if (!target || !hasAction || events == 0) {
        core::log("ui: addTarget without a target, an action or events (\"%s\") ignored", name);
        return;
    }
    for (TargetAction& existing : actions_) {
        // Entries are the same only if target, form and name all agree. Equal names in the () and
        // (sender) forms stay two entries, and both are called.
        if (existing.target.address() == target && existing.action.index() == action.index() &&
            std::strcmp(nameOf(existing.action), name) == 0) {
            // Merging keeps the entry's place in the calling order. TouchDown (0x01) added first
            // and TouchUpInside (0x40) later leave one entry with 0x41.
            existing.events |= events;
            return;
        }
    }
    actions_.push_back({core::Weak<core::Object>(target), std::move(action), events});
}

void Control::addTarget(core::Object* target, core::CallSelector action, ControlEvents events) {
    add(target, action, action.name(), events);
}
void Control::addTarget(core::Object* target, core::SenderSelector action, ControlEvents events) {
    add(target, action, action.name(), events);
}
void Control::addTarget(core::Object* target, ControlEventSelector action, ControlEvents events) {
    add(target, action, action.name(), events);
}

void Control::removeTarget(const core::Object* target, const std::string& action, ControlEvents events) {
    for (TargetAction& entry : actions_) {
        if (target && entry.target.address() != target) continue;
        if (!action.empty() && action != nameOf(entry.action)) continue;
        // Only the given bits go: 0x41 less TouchUpInside (0x40) leaves 0x01, and the entry stays.
        entry.events &= ~events;
    }
    // Also drops entries whose target has gone, whether or not they matched the arguments.
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [](const TargetAction& e) { return e.events == 0 || e.target.expired(); }),
                   actions_.end());
}

ControlEvents Control::allControlEvents() const {
    ControlEvents all = 0;
    for (const TargetAction& entry : actions_)
        if (!entry.target.expired()) all |= entry.events;
    return all;
}

std::vector<std::string> Control::actionsForTarget(const core::Object* target, ControlEvents event) const {
    std::vector<std::string> names;
    for (const TargetAction& entry : actions_)
        if (entry.target.address() == target && (entry.events & event) && !entry.target.expired())
            names.emplace_back(nameOf(entry.action));
    return names;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    sendActions(events, nullptr);
}

void Control::sendActions(ControlEvents events, Event* event) {
    // An action may release the last outside reference to this control, and the loop still passes
    // `this` as the sender.
    const auto self = core::keepAlive(this);
    // The list may change during an action: send to what was there before.
    const std::vector<TargetAction> actions = actions_;
    // Goes from the lowest bit up and stops when the shift pushes the bit out and leaves 0. With
    // TouchDown and TouchDownRepeat, every TouchDown action runs before the first repeat action,
    // and an entry for both is called twice.
    for (ControlEvents bit = 1; bit != 0; bit <<= 1) {
        if (!(events & bit)) continue;
        for (const TargetAction& entry : actions) {
            if (!(entry.events & bit)) continue;
            // The strong reference holds the target through its own call. Locking here, not before
            // the loop, skips a target that an earlier action let go.
            core::Ref<core::Object> target = entry.target.lock();
            if (!target) continue;
            struct Send {
                core::Object* target;
                Control* sender;
                Event* event;
                void operator()(const core::CallSelector& s) const { s(target); }
                void operator()(const core::SenderSelector& s) const { s(target, sender); }
                void operator()(const ControlEventSelector& s) const { s(target, sender, event); }
            };
            std::visit(Send{target.get(), this, event}, entry.action);
        }
    }
}

void Control::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    if (highlighted_) info.flags.emplace_back("highlighted");
    if (selected_) info.flags.emplace_back("selected");
    if (!enabled_) info.flags.emplace_back("disabled");
}

// ---- tracking ----

bool Control::isInsideGrownBounds(const Touch* touch) const {
    // A negative inset grows the rectangle: bounds of 100 × 40 at the origin become 160 × 100
    // starting at (-30, -30).
    const gfx::Rect grown = bounds().insetBy(-kTrackingMargin, -kTrackingMargin);
    return grown.containsPoint(touch->locationInView(this));
}

bool Control::beginTrackingWithTouch(Touch*, Event*) {
    return true;
}
bool Control::continueTrackingWithTouch(Touch*, Event*) {
    return true;
}
void Control::endTrackingWithTouch(Touch*, Event*) {}
void Control::cancelTrackingWithEvent(Event*) {}

View* Control::hitTest(gfx::Point point, Event* event) {
    // Returning null leaves out the subviews too. The touch handlers don't test enabled_, so
    // disabling a control during a touch doesn't end its tracking.
    if (!enabled_) return nullptr;
    return View::hitTest(point, event);
}

void Control::touchesBegan(const TouchSet& touches, Event* event) {
    Touch* touch = touches.anyObject();
    // A second touch is ignored until the first has ended, was cancelled or no longer exists.
    if (!touch || !trackedTouch_.expired()) return;
    const auto self = core::keepAlive(this);
    trackedTouch_ = core::Weak<Touch>(touch);
    touchInside_ = true;
    // A false answer only stops the later continue, end and cancel hooks; the highlight and the
    // events go on as usual.
    tracking_ = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    ControlEvents events = ControlEvent::TouchDown;
    if (touch->tapCount() > 1) events |= ControlEvent::TouchDownRepeat;
    sendActions(events, event);
}

void Control::touchesMoved(const TouchSet& touches, Event* event) {
    const core::Ref<Touch> tracked = trackedTouch_.lock();
    Touch* touch = tracked.get();
    if (!touch || !touches.contains(touch)) return;
    const auto self = core::keepAlive(this);
    // Read before the update below, because the enter and exit events depend on the change between
    // the two values.
    const bool wasInside = touchInside_;
    touchInside_ = isInsideGrownBounds(touch);
    if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
    setHighlighted(touchInside_);
    ControlEvents events = touchInside_ ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (touchInside_ != wasInside) {
        // The crossing first, then where the touch is now.
        sendActions(touchInside_ ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit, event);
    }
    sendActions(events, event);
}

void Control::touchesEnded(const TouchSet& touches, Event* event) {
    const core::Ref<Touch> tracked = trackedTouch_.lock();
    Touch* touch = tracked.get();
    if (!touch || !touches.contains(touch)) return;
    const auto self = core::keepAlive(this);
    // Cleared before the hook and the actions, so they find the control free for a new touch.
    // `tracked` keeps the old touch alive until the handler returns.
    trackedTouch_ = core::Weak<Touch>();
    touchInside_ = isInsideGrownBounds(touch);
    if (tracking_) endTrackingWithTouch(touch, event);
    tracking_ = false;
    setHighlighted(false);
    sendActions(touchInside_ ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside, event);
    // Reset only after the actions have run, so that they can still ask isTouchInside where the
    // touch ended.
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& touches, Event* event) {
    const core::Ref<Touch> tracked = trackedTouch_.lock();
    Touch* touch = tracked.get();
    if (!touch || !touches.contains(touch)) return;
    const auto self = core::keepAlive(this);
    trackedTouch_ = core::Weak<Touch>();
    if (tracking_) cancelTrackingWithEvent(event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActions(ControlEvent::TouchCancel, event);
}

}  // namespace ui
