// Controls: tracking a touch against the bounds grown by 30 points, the
// events each step sends, and target–action with weak targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using gfx::Point;
using ui::Control;
namespace CE = ui::ControlEvent;

namespace {

// Pairs an event with the short name that the expected lists use for it.
struct Named {
    ui::ControlEvents event;
    const char* name;
};
// The touch events that tracking can send. Tracked makes one listener per entry, so an event
// missing here would go unseen by the tests.
constexpr Named kEventNames[] = {
    {CE::TouchDown, "down"},
    {CE::TouchDownRepeat, "repeat"},
    {CE::TouchDragInside, "dragInside"},
    {CE::TouchDragOutside, "dragOutside"},
    {CE::TouchDragEnter, "enter"},
    {CE::TouchDragExit, "exit"},
    {CE::TouchUpInside, "upInside"},
    {CE::TouchUpOutside, "upOutside"},
    {CE::TouchCancel, "cancel"},
};

// Records which event sent it: one target per event, so the selector's
// target tells the event.
class ControlEventLog : public core::Object {
public:
    // The log and the name are kept as plain pointers: the vector must outlive the listener, and
    // the name should be a string literal.
    static Ref<ControlEventLog> make(std::vector<std::string>* log, const char* name) {
        Ref<ControlEventLog> l(new ControlEventLog);
        l->log_ = log;
        l->name_ = name;
        return l;
    }
    void fire(core::Object*, ui::Event*) { log_->push_back(name_); }
    // The suffix shows which form of action was called: "()" for none, "(sender)" for the sender
    // alone. The form with the event adds nothing.
    void fireBare() { log_->push_back(std::string(name_) + "()"); }
    void fireSender(core::Object* sender) {
        log_->push_back(std::string(name_) + (sender ? "(sender)" : "(null)"));
    }

private:
    std::vector<std::string>* log_ = nullptr;
    const char* name_ = "";
};

// Runs touches through a window to one control and keeps the events and the highlight after each
// step. The listeners are held here because the control keeps its targets weakly. They write to
// this object's own log by address, so a Tracked must not be copied or moved.
class Tracked {
public:
    Tracked() {
        window_ = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        control_ = Control::controlWithFrame(makeRect(100, 100, 100, 40));
        window_->addSubview(control_);
        for (const Named& n : kEventNames) {
            listeners_.push_back(ControlEventLog::make(&log, n.name));
            control_->addTarget(listeners_.back(), ui::ControlEventSelector(&ControlEventLog::fire, "fire"),
                                n.event);
        }
    }
    // Plays `steps` of one touch (window points) through the control.
    void play(const std::vector<std::pair<ui::TouchPhase, Point>>& steps, int tapCount = 1) {
        double t = 1;
        for (const auto& [phase, where] : steps) {
            // Began makes a new touch and later phases update that same one, so a list of steps
            // must open with Began. Otherwise there is no touch to update.
            if (phase == ui::TouchPhase::Began) {
                touch_ = ui::Touch::touchInView(control_, where, t);
                // The tap count has to be set before the event is sent, as the control reads it
                // while handling the touch.
                touch_->setTapCount(tapCount);
            } else {
                touch_->update(phase, where, t);
            }
            ui::TouchSet set(touch_.get());
            Ref<ui::Event> event = ui::Event::eventWithTouches(set, t);
            window_->sendEvent(set, event.get());
            // Sampled once per step, after the event has been delivered, so the list has as many
            // entries as there are steps.
            highlighted.push_back(control_->isHighlighted());
            t += 0.1;
        }
    }
    Control& control() { return *control_; }
    std::vector<std::string> log;
    std::vector<bool> highlighted;

private:
    Ref<ui::Window> window_;
    Ref<Control> control_;
    Ref<ui::Touch> touch_;
    std::vector<Ref<ControlEventLog>> listeners_;
};

using P = ui::TouchPhase;

}  // namespace

// Checks the events and the highlight of whole touches, from the first contact to the release or
// cancel.
TEST(UiControl, TrackingSendsTheEventsOfEachStep) {
    // The control covers x 100–200, y 100–140; grown by 30: x 70–230, y 70–170.
    struct Case {
        const char* what;
        std::vector<std::pair<P, Point>> steps;
        // The events of all steps in one list. A step can add more than one, so this need not be
        // as long as the steps.
        std::vector<std::string> events;
        std::vector<bool> highlighted;
    };
    // A move that crosses the grown edge sends two events, the crossing first: x 240 is past 230
    // and gives "exit" and "dragOutside", while the next move to 250 gives only "dragOutside". In
    // the same way y 175 is past 170, and 165 is back within it, giving "enter" and "dragInside".
    const Case cases[] = {
        {"a tap", {{P::Began, {150, 120}}, {P::Ended, {150, 120}}}, {"down", "upInside"}, {true, false}},
        {"released within the margin still counts inside",
         {{P::Began, {150, 120}}, {P::Moved, {225, 120}}, {P::Ended, {225, 120}}},
         {"down", "dragInside", "upInside"},
         {true, true, false}},
        {"dragged out and released outside",
         {{P::Began, {150, 120}}, {P::Moved, {240, 120}}, {P::Moved, {250, 120}}, {P::Ended, {250, 120}}},
         {"down", "exit", "dragOutside", "dragOutside", "upOutside"},
         {true, false, false, false}},
        {"out and back in",
         {{P::Began, {150, 120}}, {P::Moved, {150, 175}}, {P::Moved, {150, 165}}, {P::Ended, {150, 165}}},
         {"down", "exit", "dragOutside", "enter", "dragInside", "upInside"},
         {true, false, true, false}},
        {"cancelled",
         {{P::Began, {150, 120}}, {P::Cancelled, {150, 120}}},
         {"down", "cancel"},
         {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new control for each case, so the events and highlights start empty.
        Tracked t;
        t.play(c.steps);
        EXPECT_EQ(t.log, c.events);
        EXPECT_EQ(t.highlighted, c.highlighted);
        EXPECT_FALSE(t.control().isTracking());
    }

    Tracked repeat;
    // A second tap sends the plain down event as well as the repeat, in that order, so a listener
    // for TouchDown hears both taps.
    repeat.play({{P::Began, {150, 120}}}, 2);
    EXPECT_EQ(repeat.log, (std::vector<std::string>{"down", "repeat"}));
}

// An action may take nothing, the sender, or the sender and the event. One listener of each form
// shows which was called and in what order.
TEST(UiControl, ActionsComeInThreeFormsAndTargetsAreWeak) {
    std::vector<std::string> log;
    Ref<Control> control = Control::controlWithFrame(makeRect(0, 0, 10, 10));
    Ref<ControlEventLog> bare = ControlEventLog::make(&log, "bare");
    Ref<ControlEventLog> sender = ControlEventLog::make(&log, "sender");
    Ref<ControlEventLog> full = ControlEventLog::make(&log, "full");
    // Taken before the target is added, to compare with the count afterwards.
    const uint32_t bareCount = bare->retainCount();
    control->addTarget(bare, CORE_SELECTOR(ControlEventLog, fireBare), CE::ValueChanged);
    // One registration can cover several events, and they can be removed one by one later.
    control->addTarget(sender, CORE_SELECTOR(ControlEventLog, fireSender),
                       CE::ValueChanged | CE::TouchUpInside);
    control->addTarget(full, CORE_SELECTOR(ControlEventLog, fire), CE::ValueChanged);
    control->addTarget(full, CORE_SELECTOR(ControlEventLog, fire),
                       CE::ValueChanged);       // again: no second call
    EXPECT_EQ(bare->retainCount(), bareCount);  // not retained

    control->sendActionsForControlEvents(CE::ValueChanged);
    // Within one event the actions run in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"bare()", "sender(sender)", "full"}));
    EXPECT_EQ(control->allControlEvents(), CE::ValueChanged | CE::TouchUpInside);
    // Actions are listed by method name, the same name that removeTarget takes.
    EXPECT_EQ(control->actionsForTarget(sender, CE::TouchUpInside), (std::vector<std::string>{"fireSender"}));

    // A target that has gone is skipped.
    log.clear();
    // This was the only strong reference, as the control holds none, so the listener is destroyed
    // here while its entry was never removed.
    full = nullptr;
    control->sendActionsForControlEvents(CE::ValueChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"bare()", "sender(sender)"}));

    // Removing one event keeps the others.
    log.clear();
    // The entry covered two events. Taking away ValueChanged leaves TouchUpInside, so the sender
    // is still called once when both are sent.
    control->removeTarget(sender, "fireSender", CE::ValueChanged);
    control->sendActionsForControlEvents(CE::ValueChanged | CE::TouchUpInside);
    // Events go in bit order (up-inside before value-changed); up-inside still reaches it.
    EXPECT_EQ(log, (std::vector<std::string>{"sender(sender)", "bare()"}));
    // A null target stands for every target here, so the two that are left go in one call.
    control->removeTarget(nullptr, "", CE::AllEvents);
    EXPECT_EQ(control->allControlEvents(), 0u);
}

TEST(UiControl, StateBitsAndAControlRemovedByItsOwnAction) {
    Ref<Control> control = Control::controlWithFrame(makeRect(0, 0, 10, 10));
    EXPECT_EQ(control->state(), ui::ControlStateBit::Normal);
    control->setHighlighted(true);
    control->setSelected(true);
    control->setEnabled(false);
    // The three flags are separate bits and can be set together: 1 + 2 + 4 = 7.
    EXPECT_EQ(control->state(), 7u);

    // The action drops the last reference to the control while it sends.
    class Dropper : public core::Object {
    public:
        // Runs in the middle of the control's own send. A second call finds the Ref already null
        // and changes nothing.
        void drop() { held = nullptr; }
        Ref<Control> held;
    };
    Ref<Dropper> dropper(new Dropper);
    dropper->held = Control::controlWithFrame(makeRect(0, 0, 10, 10));
    // A plain pointer on purpose: a second Ref would keep the control alive and the test would
    // prove nothing. It must not be used once the send has returned.
    Control* raw = dropper->held.get();
    raw->addTarget(dropper, CORE_SELECTOR(Dropper, drop), CE::ValueChanged);
    // The second event gives the send more work after the first action has dropped the control, so
    // the control must keep itself alive until the loop is done.
    raw->addTarget(dropper, CORE_SELECTOR(Dropper, drop), CE::TouchUpInside);
    raw->sendActionsForControlEvents(CE::ValueChanged | CE::TouchUpInside);  // ASan: no use after free
    EXPECT_EQ(dropper->held, nullptr);
}
