// The object model: counts through Ref, Weak and pools; guards in call-backs;
// selectors; exceptions, assertions, descriptions and the log sink.
#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

using core::Ref;
using core::Weak;

namespace {

// Counts finished LifeProbe destructors, SubProbe objects included. The tests share it, so each
// one that checks it sets it to 0 first. A plain int is enough because the tests that use a second
// thread join it before another object can die.
int gDestroyed = 0;

class LifeProbe : public core::Object {
public:
    // The new object goes straight into a Ref, which takes over the creation's count, so the
    // caller starts with retainCount() at 1.
    static Ref<LifeProbe> make(int value = 0) { return Ref<LifeProbe>(new LifeProbe(value)); }
    int value() const { return value_; }
    std::string description() const override { return core::describe(this, "Value = %i", value_); }

    void tick(float dt) { ticked += dt; }
    void call() { ++calls; }
    void withSender(core::Object* sender) { lastSender = sender; }
    void withData(core::Object* node, void* data) {
        lastSender = node;
        lastData = data;
    }
    float ticked = 0;
    int calls = 0;
    core::Object* lastSender = nullptr;
    void* lastData = nullptr;

    // A call-back that drops the last outside owner of this object.
    Ref<LifeProbe>* owner = nullptr;
    void dropOwner() {
        // If this was the only count, the object dies inside this call and the write below lands
        // in freed memory. The caller must therefore hold its own Ref, as the call-back test does.
        owner->reset();
        value_ = 42;  // still alive: the caller's guard holds it
    }

protected:
    explicit LifeProbe(int value) : value_(value) {}
    // Protected, so an outsider cannot delete a probe or put one on the stack; its life ends only
    // through release().
    ~LifeProbe() override { ++gDestroyed; }

private:
    int value_;
};

// Gives the tests a derived class: its className() differs, while the members and the description
// format are inherited, with 7 as the value.
class SubProbe : public LifeProbe {
public:
    static Ref<SubProbe> make() { return Ref<SubProbe>(new SubProbe); }

protected:
    SubProbe() : LifeProbe(7) {}
};

TEST(ObjectModel, RefCountsAdoptRetainAndRelease) {
    gDestroyed = 0;
    {
        Ref<LifeProbe> a = LifeProbe::make();
        EXPECT_EQ(a->retainCount(), 1u);  // adopted the creation's count
        Ref<LifeProbe> b = a;
        EXPECT_EQ(a->retainCount(), 2u);
        Ref<LifeProbe> c(a.get());  // from a plain pointer of a non-fresh object: retains
        EXPECT_EQ(a->retainCount(), 3u);
        // Moving hands over b's count without a retain, so b is empty and the total stays at 3.
        Ref<LifeProbe> d = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->retainCount(), 3u);
        Ref<core::Object> base = a;  // converting copy
        EXPECT_EQ(a->retainCount(), 4u);
        a->retain();
        a->release();
        EXPECT_EQ(gDestroyed, 0);
    }
    // a, c, d and base held the four counts and b held none, so leaving the scope brings 4 down to
    // 0 and destroys the object exactly once.
    EXPECT_EQ(gDestroyed, 1);
}

TEST(ObjectModel, AutoreleasePoolsReleaseOncePerAutoreleaseAndNest) {
    gDestroyed = 0;
    core::AutoreleasePool outer;
    LifeProbe* raw = LifeProbe::make().detach();  // we own one count
    // The second count pays for the second autorelease. Two releases are now owed, one to each
    // pool, against a count of 2.
    raw->retain();
    raw->autorelease();
    {
        core::AutoreleasePool inner;
        raw->autorelease();
        EXPECT_EQ(core::AutoreleasePool::current(), &inner);
        // autorelease() only books a release for later, so the count is still 2 with both pools
        // holding the object.
        EXPECT_EQ(raw->retainCount(), 2u);
    }  // inner drained: one release
    EXPECT_EQ(raw->retainCount(), 1u);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(outer.size(), 1u);
    // Draining performs the one release left, 1 to 0. The emptied pool stays current and can take
    // more objects.
    outer.drain();
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(outer.size(), 0u);
    EXPECT_EQ(core::AutoreleasePool::current(), &outer);
}

TEST(ObjectModel, AutoreleaseWithoutPoolLogsOnce) {
    core::LogCapture capture{"no pool"};
    // Pools belong to a thread, so a new thread is sure to start without one.
    std::thread([] {
        LifeProbe* p = LifeProbe::make().detach();
        p->retain();
        p->autorelease();  // no pool on this thread: leaks one count, logs
        p->autorelease();
        // Neither autorelease lowered the count, so it is still 2 and the two plain releases below
        // are what free the object.
        EXPECT_EQ(p->retainCount(), 2u);
        p->release();
        p->release();
    }).join();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("no pool"), std::string::npos);
}

TEST(ObjectModel, WeakZeroesWhenTheObjectDies) {
    Weak<LifeProbe> w;
    EXPECT_FALSE(w.lock());
    {
        Ref<LifeProbe> p = LifeProbe::make(3);
        w = p;
        // Copying a Weak adds no count. Only lock() does, so p and locked make the 2 checked
        // below.
        Weak<LifeProbe> copy = w;
        Ref<LifeProbe> locked = copy.lock();
        ASSERT_TRUE(locked);
        EXPECT_EQ(locked->value(), 3);
        EXPECT_EQ(p->retainCount(), 2u);
    }
    EXPECT_TRUE(w.expired());
    EXPECT_FALSE(w.lock());
}

TEST(ObjectModel, WeakOfAFreshObjectDoesNotStealItsCreationCount) {
    gDestroyed = 0;
    LifeProbe* raw = LifeProbe::make().detach();
    Weak<LifeProbe> w(raw);
    { Ref<LifeProbe> locked = w.lock(); }
    // The Ref from lock() added a count and gave it back. Had it taken over the creation's count
    // instead, its end would have destroyed the object and raw would dangle here.
    EXPECT_EQ(raw->retainCount(), 1u);
    raw->release();
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_TRUE(w.expired());
}

TEST(ObjectModel, WeakLockRacesWithTheLastRelease) {
    for (int round = 0; round < 200; ++round) {
        Ref<LifeProbe> p = LifeProbe::make();
        Weak<LifeProbe> w(p);
        // The thread uses w by reference, so it must be joined before the round ends and w goes
        // away.
        std::thread t([&w] {
            for (int i = 0; i < 50; ++i) {
                // lock() must give either null or a Ref that keeps the object alive; there is no
                // state between. The last release can thus happen on either thread, depending on
                // who lets go last.
                if (Ref<LifeProbe> r = w.lock()) {
                    EXPECT_EQ(r->value(), 0);
                }
            }
        });
        p.reset();
        t.join();
        EXPECT_TRUE(w.expired());
    }
}

TEST(ObjectModel, ObjectReleasedInsideItsOwnCallbackSurvivesUntilTheCallReturns) {
    gDestroyed = 0;
    Ref<LifeProbe> owner = LifeProbe::make(1);
    // Points the probe at the local Ref that owns it, so that dropOwner() can empty that very Ref
    // from inside the call.
    owner->owner = &owner;
    {
        Ref<LifeProbe> guard = owner;  // what a dispatcher does around a call-back
        auto sel = CORE_SELECTOR(LifeProbe, dropOwner);
        sel(guard.get());
        EXPECT_FALSE(owner);
        EXPECT_EQ(gDestroyed, 0);
        // Reading 42 shows that the write after reset() reached a living object.
        EXPECT_EQ(guard->value(), 42);
    }
    EXPECT_EQ(gDestroyed, 1);
}

TEST(ObjectModel, SelectorsCallTheirMemberAndCompareByName) {
    Ref<LifeProbe> p = LifeProbe::make();
    Ref<SubProbe> s = SubProbe::make();

    core::SchedulerSelector tick = CORE_SELECTOR(LifeProbe, tick);
    tick(p.get(), 0.5f);
    EXPECT_FLOAT_EQ(p->ticked, 0.5f);
    EXPECT_STREQ(tick.name(), "tick");

    core::CallSelector call = CORE_SELECTOR(LifeProbe, call);
    // A selector made from the base class also works on a derived target.
    call(s.get());
    EXPECT_EQ(s->calls, 1);

    core::SenderSelector sender = CORE_SELECTOR(LifeProbe, withSender);
    sender(p.get(), s.get());
    EXPECT_EQ(p->lastSender, s.get());

    int payload = 0;
    core::DataSelector data = CORE_SELECTOR(LifeProbe, withData);
    data(p.get(), s.get(), &payload);
    EXPECT_EQ(p->lastData, &payload);

    // Equality is by name within one call form.
    EXPECT_TRUE(tick == CORE_SELECTOR(LifeProbe, tick));
    // The class is not part of the comparison: both selectors are named "tick", so they are equal.
    EXPECT_TRUE(tick == CORE_SELECTOR(SubProbe, tick));
    EXPECT_FALSE(sender == core::SenderSelector());
    EXPECT_TRUE(core::CallSelector() == core::CallSelector());
    EXPECT_FALSE(core::CallSelector());
    EXPECT_TRUE(call);
}

TEST(ObjectModel, NamedExceptionsAndAssertionsCarryTheirTexts) {
    try {
        throw core::Exception("IntervalActionInit", "Init not supported. Use InitWithDuration");
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.name(), "IntervalActionInit");
        EXPECT_EQ(e.reason(), "Init not supported. Use InitWithDuration");
        EXPECT_STREQ(e.what(), "IntervalActionInit: Init not supported. Use InitWithDuration");
    }

    core::LogCapture capture{"Argument must be non-nil"};
    int line = 0;
    try {
        // Holds the line of the CORE_ASSERT just below. The two must stay adjacent, or the
        // e.line() check fails.
        line = __LINE__ + 1;
        CORE_ASSERT(1 + 1 == 3, "Argument must be non-nil");
        FAIL() << "no assertion";
    } catch (const core::AssertionFailure& e) {
        EXPECT_EQ(e.name(), core::kInternalInconsistency);
        EXPECT_EQ(e.message(), "Argument must be non-nil");
        EXPECT_EQ(e.line(), line);
        EXPECT_NE(e.file().find("ObjectTest.cpp"), std::string::npos);
        // TestBody is the method that Google Test's TEST macro generates around this code.
        EXPECT_NE(e.function().find("TestBody"), std::string::npos);
    }
    EXPECT_TRUE(capture.contains("Argument must be non-nil"));
    EXPECT_NO_THROW(CORE_ASSERT(true, "never"));
}

TEST(ObjectModel, FatalAborts) {
    // The statement runs in a child process whose error output is matched against the text, so the
    // abort does not end the test run.
    EXPECT_DEATH(core::fatal("cannot throw here"), "FATAL: cannot throw here");
}

TEST(ObjectModel, DescriptionsNameTheClassAndTheLow32BitsOfTheAddress) {
    Ref<SubProbe> s = SubProbe::make();
    // The cast to unsigned keeps the low 32 bits of the address, as addressString() does below:
    // 0x12345678ABCDEF01 gives ABCDEF01.
    std::string expected = core::format("<SubProbe = %08X | Value = 7>",
                                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(s.get())));
    EXPECT_EQ(s->description(), expected);
    EXPECT_EQ(s->className(), "SubProbe");
    EXPECT_EQ(core::addressString(reinterpret_cast<void*>(uintptr_t{0x12345678ABCDEF01})), "ABCDEF01");
}

// A server's text with "%@" takes one argument and is never used as a format.
TEST(ObjectModel, WithObjectFillsTheFirstPlaceholderOnly) {
    // The last row shows that inserted text is not scanned again: "%@%s" replaces the "%@" and
    // stays as it is, and the pattern's own "%s %d" is left alone.
    for (const auto& [pattern, argument, expected] :
         {std::tuple{"Playing %@", "Varnotrek", "Playing Varnotrek"},
          std::tuple{"no placeholder", "x", "no placeholder"}, std::tuple{"%@ and %@", "Ann", "Ann and %@"},
          std::tuple{"%s %d %@", "%@%s", "%s %d %@%s"}})
        EXPECT_EQ(core::withObject(pattern, argument), expected) << pattern;
}

TEST(ObjectModel, FormatHandlesLongOutputAndLogSinksSwap) {
    std::string big(1000, 'x');
    // The full 1002 characters must come back, with nothing cut off.
    EXPECT_EQ(core::format("%s|%d", big.c_str(), 5), big + "|5");
    std::vector<std::string> seen;
    core::LogSink old = core::setLogSink([&](std::string_view l) { seen.emplace_back(l); });
    core::log("engine: %s %d\n", "loaded", 3);
    // The sink refers to the local vector, so the old one goes back before the assertion below,
    // which leaves the function on failure.
    core::setLogSink(std::move(old));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "engine: loaded 3");  // trailing newline trimmed
}

}  // namespace
