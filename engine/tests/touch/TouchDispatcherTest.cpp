// The touch dispatcher, fed through the GL view as the window feeds it:
// order by kind and priority, claiming, swallowing, declared callbacks,
// switching delivery off, and changes made from inside callbacks.
//
// Sections: the fixture · order · claiming and swallowing · declared callbacks · switching delivery off ·
//     changes from inside callbacks · duplicates · exceptions, nesting and bad input · the shared dispatcher
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/testing/EngineServicesTest.h"
#include "engine/testing/TouchTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using touchtest::Probe;
using touchtest::TouchScreen;

namespace {

// --- the fixture -------------------------------------------------------------

CCTouchDispatcher* sharedDispatcher() {
    return CCTouchDispatcher::sharedDispatcher();
}

class TouchDispatch : public ::testing::Test {
protected:
    TouchScreen screen;
    std::vector<std::string> log;

    Ref<Probe> probe(const std::string& name) { return Probe::make(name, &log); }
    Ref<Probe> targeted(const std::string& name, int32_t priority, bool swallows,
                        int32_t bits = kCCTouchAllBits) {
        Ref<Probe> p = probe(name);
        sharedDispatcher()->addTargetedDelegate(p.get(), priority, swallows, bits);
        return p;
    }
    Ref<Probe> standard(const std::string& name, int32_t priority, int32_t bits = kCCTouchAllBits) {
        Ref<Probe> p = probe(name);
        sharedDispatcher()->addStandardDelegate(p.get(), priority, bits);
        return p;
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// Two real touches of the view and an event holding both, for events that
// carry more than one touch.
struct TwoTouches {
    std::vector<ui::Touch*> all;
    ui::TouchSet set;
    Ref<ui::Event> event;
    Ref<ui::Touch> t0, t1;

    explicit TwoTouches(ui::View* view) {
        t0 = ui::Touch::touchInView(view, {10, 10}, 1);
        t1 = ui::Touch::touchInView(view, {20, 20}, 1);
        all = {t0.get(), t1.get()};
        set.add(t0.get());
        set.add(t1.get());
        event = ui::Event::eventWithTouches(set, 1);
    }
    void phase(ui::TouchPhase p) {
        t0->update(p, t0->locationInView(nullptr), 2);
        t1->update(p, t1->locationInView(nullptr), 2);
    }
};

}  // namespace

// --- order -------------------------------------------------------------------

TEST_F(TouchDispatch, AnEventWithNoHandlersChangesNothing) {
    screen.tap(10, 10);
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers().empty());
    EXPECT_TRUE(sharedDispatcher()->standardHandlers().empty());
    EXPECT_FALSE(sharedDispatcher()->isLocked());
}

// Targeted delegates first, then standard ones; each kind by ascending
// priority (signed), and among equal priorities the one registered last first.
TEST_F(TouchDispatch, ServesTargetedThenStandardByPriorityLatestFirst) {
    standard("s0", 0);
    targeted("t5", 5, false);
    standard("s-3", -3);
    targeted("tMin", INT_MIN, false);
    targeted("t5b", 5, false);
    standard("s0b", 0);
    targeted("tMax", INT_MAX, false);

    screen.began(10, 10);
    EXPECT_EQ(take(), (Log{"tMin:began", "t5b:began", "t5:began", "tMax:began", "s-3:touchesBegan",
                           "s0b:touchesBegan", "s0:touchesBegan"}));
    // Nobody claimed: later phases reach the standard delegates only.
    screen.moved(12, 12);
    screen.ended(12, 12);
    EXPECT_EQ(take(), (Log{"s-3:touchesMoved", "s0b:touchesMoved", "s0:touchesMoved", "s-3:touchesEnded",
                           "s0b:touchesEnded", "s0:touchesEnded"}));
}

// --- claiming and swallowing -------------------------------------------------

// A claimed touch follows its claimer through its whole life; a delegate that
// refused it never sees it again. A non-swallowing claimer passes the touch on
// (later targeted delegates may claim it too); a swallowing one hides it.
TEST_F(TouchDispatch, ClaimingAndSwallowing) {
    struct Case {
        const char* name;
        bool firstClaims, firstSwallows;
        Log expected;
    };
    const Case cases[] = {
        {"refused",
         false,
         true,
         {"a:began", "b:began", "s:touchesBegan", "b:moved", "s:touchesMoved", "b:ended", "s:touchesEnded"}},
        {"claimed, passed on",
         true,
         false,
         {"a:began", "b:began", "s:touchesBegan", "a:moved", "b:moved", "s:touchesMoved", "a:ended",
          "b:ended", "s:touchesEnded"}},
        {"claimed, swallowed", true, true, {"a:began", "a:moved", "a:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sharedDispatcher()->removeAllDelegates();
        Ref<Probe> a = targeted("a", 1, c.firstSwallows);
        a->claims = [&](ui::Touch*) { return c.firstClaims; };
        Ref<Probe> b = targeted("b", 2, false);
        b->claims = [](ui::Touch*) { return true; };
        standard("s", 0);

        screen.began(10, 10);
        screen.moved(20, 20);
        screen.ended(20, 20);
        EXPECT_EQ(take(), c.expected);
        // Ended touches leave every claimed set.
        EXPECT_TRUE(sharedDispatcher()->targetedHandlers()[0]->claimedTouches().empty());
        EXPECT_TRUE(sharedDispatcher()->targetedHandlers()[1]->claimedTouches().empty());
    }
}

TEST_F(TouchDispatch, CancelledTouchesLeaveTheClaimedSet) {
    Ref<Probe> a = targeted("a", 0, true);
    a->claims = [](ui::Touch*) { return true; };
    screen.began(10, 10);
    EXPECT_EQ(sharedDispatcher()->targetedHandlers()[0]->claimedTouches().count(), 1u);
    screen.cancelled(10, 10);
    EXPECT_EQ(take(), (Log{"a:began", "a:cancelled"}));
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers()[0]->claimedTouches().empty());
}

// With two touches in one event, the standard delegates get the touches that
// were not swallowed, and no call at all when none is left.
TEST_F(TouchDispatch, StandardDelegatesGetWhatWasNotSwallowed) {
    TwoTouches two(screen.view());
    Ref<Probe> a = targeted("a", 0, true);
    Ref<Probe> s = standard("s", 0);
    a->known = s->known = &two.all;

    a->claims = [&](ui::Touch* t) { return t == two.t1.get(); };
    screen.view()->touchesBegan(two.set, two.event.get());
    two.phase(ui::TouchPhase::Moved);
    screen.view()->touchesMoved(two.set, two.event.get());
    EXPECT_EQ(take(),
              (Log{"a:began(t0)", "a:began(t1)", "s:touchesBegan(t0)", "a:moved(t1)", "s:touchesMoved(t0)"}));
    // The event's own set is never changed.
    EXPECT_EQ(two.set.count(), 2u);

    two.phase(ui::TouchPhase::Ended);
    screen.view()->touchesEnded(two.set, two.event.get());
    take();
    a->claims = [](ui::Touch*) { return true; };
    screen.view()->touchesBegan(two.set, two.event.get());
    EXPECT_EQ(take(), (Log{"a:began(t0)", "a:began(t1)"}));
    EXPECT_EQ(s->setSizes, (std::vector<size_t>{1, 1, 1}));
    two.phase(ui::TouchPhase::Ended);
    screen.view()->touchesEnded(two.set, two.event.get());
}

// --- declared callbacks ------------------------------------------------------

// Only the declared callbacks are sent, but a targeted delegate always gets
// began, and keeps (and swallows) its claimed touch through phases it did not
// declare; the claim still ends at ended.
TEST_F(TouchDispatch, SendsOnlyTheDeclaredCallbacks) {
    Ref<Probe> a = targeted("a", 0, true, 0);
    a->claims = [](ui::Touch*) { return true; };
    Ref<Probe> s = standard("s", 1, kCCTouchBeganBit | kCCTouchEndedBit);
    EXPECT_EQ(sharedDispatcher()->targetedHandlers()[0]->enabledSelectors(), kCCTouchBeganBit);
    EXPECT_EQ(sharedDispatcher()->standardHandlers()[0]->enabledSelectors(),
              kCCTouchBeganBit | kCCTouchEndedBit);

    screen.began(10, 10);  // claimed and swallowed
    screen.moved(11, 11);
    EXPECT_EQ(sharedDispatcher()->targetedHandlers()[0]->claimedTouches().count(), 1u);
    screen.ended(11, 11);
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers()[0]->claimedTouches().empty());
    EXPECT_EQ(take(), (Log{"a:began"}));

    a->claims = [](ui::Touch*) { return false; };
    screen.began(10, 10);
    screen.moved(11, 11);
    screen.ended(11, 11);
    EXPECT_EQ(take(), (Log{"a:began", "s:touchesBegan", "s:touchesEnded"}));
}

// --- switching delivery off --------------------------------------------------

// Switched off, events are dropped whole; a touch claimed before stays
// claimed when its end is dropped.
TEST_F(TouchDispatch, DispatchOffDropsEvents) {
    Ref<Probe> a = targeted("a", 0, true);
    a->claims = [](ui::Touch*) { return true; };
    standard("s", 0);
    EXPECT_TRUE(sharedDispatcher()->dispatchEvents());

    screen.began(10, 10);
    sharedDispatcher()->setDispatchEvents(false);
    screen.moved(11, 11);
    screen.ended(11, 11);
    screen.tap(50, 50);
    EXPECT_EQ(take(), (Log{"a:began"}));
    EXPECT_EQ(sharedDispatcher()->targetedHandlers()[0]->claimedTouches().count(), 1u);

    sharedDispatcher()->setDispatchEvents(true);
    screen.tap(50, 50);
    EXPECT_EQ(take(), (Log{"a:began", "a:ended"}));
}

// --- changes from inside callbacks -------------------------------------------

// A delegate that unregisters inside its own callback still gets the rest of
// the event (the other touch of the set) and nothing after it.
TEST_F(TouchDispatch, RemovalInsideACallbackTakesEffectAfterTheEvent) {
    TwoTouches two(screen.view());
    Ref<Probe> a = targeted("a", 0, false);
    Ref<Probe> s = standard("s", 1);
    a->known = s->known = &two.all;
    a->onBegan = [&](ui::Touch* t, ui::Event*) {
        if (t == two.t0.get()) {
            sharedDispatcher()->removeDelegate(a.get());
            sharedDispatcher()->removeDelegate(s.get());
            EXPECT_EQ(sharedDispatcher()->targetedHandlers().size(), 1u);  // queued, not yet applied
        }
    };
    uint32_t countBefore = a->retainCount();
    screen.view()->touchesBegan(two.set, two.event.get());
    EXPECT_EQ(take(), (Log{"a:began(t0)", "a:began(t1)", "s:touchesBegan(t0,t1)"}));
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers().empty());
    EXPECT_TRUE(sharedDispatcher()->standardHandlers().empty());
    // The handler's count on the delegate went with it.
    EXPECT_EQ(a->retainCount(), countBefore - 1);

    two.phase(ui::TouchPhase::Ended);
    screen.view()->touchesEnded(two.set, two.event.get());
    EXPECT_TRUE(take().empty());
}

// A delegate registered inside a callback gets nothing of the current event
// and everything of the next.
TEST_F(TouchDispatch, RegistrationInsideACallbackWaitsForTheNextEvent) {
    Ref<Probe> late = probe("late");
    Ref<Probe> a = targeted("a", 0, false);
    a->onBegan = [&](ui::Touch*, ui::Event*) {
        if (sharedDispatcher()->standardHandlers().empty()) {
            sharedDispatcher()->addStandardDelegate(late.get(), -1);
            sharedDispatcher()->addTargetedDelegate(late.get(), -1, false);
        }
    };
    screen.began(10, 10);
    EXPECT_EQ(take(), (Log{"a:began"}));
    ASSERT_EQ(sharedDispatcher()->targetedHandlers().size(), 2u);
    ASSERT_EQ(sharedDispatcher()->standardHandlers().size(), 1u);
    screen.moved(10, 12);
    EXPECT_EQ(take(), (Log{"late:touchesMoved"}));
    screen.ended(10, 12);
    screen.began(10, 10);
    EXPECT_EQ(take(), (Log{"late:touchesEnded", "late:began", "a:began", "late:touchesBegan"}));
    screen.ended(10, 10);
}

// Queued removals are applied before queued additions, and a queued removal of
// everything last, so it also drops what was added during the same event.
TEST_F(TouchDispatch, QueuedChangesApplyRemovalsThenAdditionsThenRemoveAll) {
    Ref<Probe> a = targeted("a", 0, false);
    Ref<Probe> b = probe("b");
    a->onBegan = [&](ui::Touch*, ui::Event*) {
        sharedDispatcher()->addStandardDelegate(b.get(), 0);
        sharedDispatcher()->removeDelegate(b.get());  // nothing to remove yet: applied first
        sharedDispatcher()->removeAllDelegates();
        sharedDispatcher()->addTargetedDelegate(b.get(), 0, false);
    };
    screen.began(10, 10);
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers().empty());
    EXPECT_TRUE(sharedDispatcher()->standardHandlers().empty());

    a = targeted("a", 0, false);
    a->onBegan = [&](ui::Touch*, ui::Event*) {
        sharedDispatcher()->addStandardDelegate(b.get(), 0);
        sharedDispatcher()->removeDelegate(b.get());
    };
    screen.ended(10, 10);
    screen.began(10, 10);
    EXPECT_EQ(sharedDispatcher()->standardHandlers().size(), 1u);
    screen.ended(10, 10);
}

// --- duplicates --------------------------------------------------------------

// One object may be registered once in each kind; twice in one kind is refused
// at once when not delivering.
TEST_F(TouchDispatch, DuplicateRegistrationIsRefused) {
    Ref<Probe> a = targeted("a", 0, false);
    sharedDispatcher()->addStandardDelegate(a.get(), 3);
    uint32_t count = a->retainCount();
    for (bool targetedKind : {true, false}) {
        SCOPED_TRACE(targetedKind);
        core::testing::expectException(
            [&] {
                if (targetedKind)
                    sharedDispatcher()->addTargetedDelegate(a.get(), 7, true);
                else
                    sharedDispatcher()->addStandardDelegate(a.get(), 7);
            },
            core::kInvalidArgument, "Delegate already added to touch dispatcher.");
    }
    EXPECT_EQ(sharedDispatcher()->targetedHandlers().size(), 1u);
    EXPECT_EQ(sharedDispatcher()->standardHandlers().size(), 1u);
    EXPECT_EQ(a->retainCount(), count);  // the refused handlers let go of it
}

// A duplicate registration queued during an event raises once the event is
// delivered, after the rest of the queue is applied; the queue does not keep
// it, so later events neither raise again nor lose the other registrations.
TEST_F(TouchDispatch, QueuedDuplicateDoesNotPoisonTheQueue) {
    Ref<Probe> a = targeted("a", 0, false);
    Ref<Probe> b = probe("b");
    Ref<Probe> c = probe("c");
    a->onBegan = [&](ui::Touch*, ui::Event*) {
        if (sharedDispatcher()->targetedHandlers().size() > 1) return;
        sharedDispatcher()->addTargetedDelegate(b.get(), 1, false);
        sharedDispatcher()->addTargetedDelegate(a.get(), 2, false);  // a duplicate
        sharedDispatcher()->addStandardDelegate(c.get(), 0);
    };
    core::testing::expectException([&] { screen.began(10, 10); }, core::kInvalidArgument,
                                   "Delegate already added to touch dispatcher.");
    EXPECT_FALSE(sharedDispatcher()->isLocked());
    ASSERT_EQ(sharedDispatcher()->targetedHandlers().size(), 2u);
    EXPECT_EQ(sharedDispatcher()->targetedHandlers()[1]->delegate(), b.get());
    ASSERT_EQ(sharedDispatcher()->standardHandlers().size(), 1u);
    take();

    EXPECT_NO_THROW(screen.ended(10, 10));
    EXPECT_NO_THROW(screen.tap(10, 10));
    EXPECT_EQ(sharedDispatcher()->targetedHandlers().size(), 2u);
    EXPECT_EQ(take(), (Log{"c:touchesEnded", "a:began", "b:began", "c:touchesBegan", "c:touchesEnded"}));
}

// --- exceptions, nesting and bad input ---------------------------------------

// An exception escaping a delegate leaves the dispatcher unlocked with what
// was queued applied, so the next event is served normally.
TEST_F(TouchDispatch, AnEscapingExceptionLeavesTheDispatcherUsable) {
    Ref<Probe> a = targeted("a", 0, false);
    Ref<Probe> b = probe("b");
    a->onBegan = [&](ui::Touch*, ui::Event*) {
        sharedDispatcher()->addStandardDelegate(b.get(), 0);
        sharedDispatcher()->removeDelegate(a.get());
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(screen.began(10, 10), std::runtime_error);
    EXPECT_FALSE(sharedDispatcher()->isLocked());
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers().empty());
    ASSERT_EQ(sharedDispatcher()->standardHandlers().size(), 1u);
    take();
    screen.ended(10, 10);
    EXPECT_EQ(take(), (Log{"b:touchesEnded"}));
}

// An event delivered from inside a callback is served by the unchanged
// handlers; the changes queued by both are applied once, after the outer one.
TEST_F(TouchDispatch, NestedDeliveryIsServedByTheSameHandlers) {
    TwoTouches two(screen.view());
    Ref<Probe> a = targeted("a", 0, false);
    Ref<Probe> b = probe("b");
    int depth = 0;
    a->onBegan = [&](ui::Touch*, ui::Event*) {
        if (depth++ > 0) return;
        sharedDispatcher()->addStandardDelegate(b.get(), 0);
        sharedDispatcher()->touches(ui::TouchSet(two.t0.get()), two.event.get(), kCCTouchBegan);
        EXPECT_TRUE(sharedDispatcher()->isLocked());
        EXPECT_TRUE(sharedDispatcher()->standardHandlers().empty());
    };
    screen.began(10, 10);
    EXPECT_EQ(take(), (Log{"a:began", "a:began"}));
    EXPECT_EQ(sharedDispatcher()->standardHandlers().size(), 1u);
    screen.ended(10, 10);
}

TEST_F(TouchDispatch, RemovingUnknownOrNullDelegatesDoesNothing) {
    Ref<Probe> a = targeted("a", 0, false);
    Ref<Probe> stranger = probe("x");
    sharedDispatcher()->removeDelegate(nullptr);
    sharedDispatcher()->removeDelegate(stranger.get());
    EXPECT_EQ(sharedDispatcher()->targetedHandlers().size(), 1u);
    // Removal takes the object's registration of both kinds.
    sharedDispatcher()->addStandardDelegate(a.get(), 0);
    sharedDispatcher()->removeDelegate(a.get());
    EXPECT_TRUE(sharedDispatcher()->targetedHandlers().empty());
    EXPECT_TRUE(sharedDispatcher()->standardHandlers().empty());
}

TEST_F(TouchDispatch, AssertionsKeepTheirMessages) {
    Ref<Probe> a = targeted("a", 0, false);
    core::testing::expectAssertion([&] { sharedDispatcher()->setPriority(3, a.get()); },
                                   "Set priority no implemented yet. Don't forget to report this bug!");
    ui::TouchSet none;
    core::testing::expectAssertion([&] { sharedDispatcher()->touches(none, nullptr, 4); },
                                   "Invalid idx value");
    core::testing::expectAssertion([&] { sharedDispatcher()->addStandardDelegate(nullptr, 0); },
                                   "Touch delegate may not be nil");
    core::testing::expectAssertion([&] { sharedDispatcher()->addTargetedDelegate(nullptr, 0, true); },
                                   "Touch delegate may not be nil");
    EXPECT_FALSE(sharedDispatcher()->isLocked());
    EXPECT_EQ(sharedDispatcher()->targetedHandlers().size(), 1u);
}

// --- the shared dispatcher ---------------------------------------------------

class TouchDispatcherShared : public enginetest::EngineServicesTest {};

// The director reaches the dispatcher through its interface.
TEST_F(TouchDispatcherShared, IsTheDirectorsDispatcher) {
    engine::TouchDispatcherInterface* hook = engine::TouchDispatcherInterface::shared();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->touchDelegate(), static_cast<EAGLTouchDelegate*>(CCTouchDispatcher::sharedDispatcher()));
    hook->setDispatchEvents(false);
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());
    hook->setDispatchEvents(true);
}
