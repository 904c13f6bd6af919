// The notification centre: matching by name and sender, delivery order,
// removal, changes made during a post, observers and senders that die,
// refused arguments, and registration and posting from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Notification;
using core::NotificationCenter;
using core::Ref;

namespace {

// An observer that writes "<tag>:<name>" into a shared log per call.
class Listener : public core::Object {
public:
    // The constructor is protected, so a Listener is made through here and owned by a Ref from the
    // start. `log` may be null, in which case calls are not recorded; otherwise it must outlive
    // the listener.
    static Ref<Listener> make(std::vector<std::string>* log, std::string tag) {
        Ref<Listener> l(new Listener);
        l->log_ = log;
        l->tag_ = std::move(tag);
        return l;
    }
    // The selector hands over the notification as its sender, so the cast holds only for calls
    // that come from a centre. The entry is written before the call-back runs, and so stays in the
    // log even when the call-back throws.
    void received(core::Object* sender) {
        auto* n = static_cast<Notification*>(sender);
        // A plain pointer that keeps nothing alive: compare it, but do not use the object through
        // it once the sender may have gone.
        lastObject = n->object();
        lastInfo = n->userInfo();
        if (log_) log_->push_back(tag_ + ":" + n->name());
        // A copy: the call-back may replace itself.
        if (auto call = onReceive) call(n);
    }
    // Registers by selector, while other tests register a function. Every call adds a
    // registration, and none of them keeps the listener alive.
    void attach(NotificationCenter& center, std::string_view name, core::Object* sender = nullptr) {
        center.addObserver(this, CORE_SELECTOR(Listener, received), name, sender);
    }

    core::Object* lastObject = nullptr;
    core::Value lastInfo;
    std::function<void(Notification*)> onReceive;

protected:
    Listener() = default;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string tag_;
};

// An object that removes itself from a centre when it dies.
class SelfRemover : public core::Object {
public:
    // Both pointers are used by the destructor, so the centre and the counter must outlive the
    // object.
    static Ref<SelfRemover> make(NotificationCenter* center, int* destroyed) {
        Ref<SelfRemover> r(new SelfRemover);
        r->center_ = center;
        r->destroyed_ = destroyed;
        return r;
    }

protected:
    SelfRemover() = default;
    // Calls back into the centre at the moment the last reference goes. A centre that let go of it
    // while holding a non-recursive lock would hang here; the count goes up only once
    // removeObserver has returned.
    ~SelfRemover() override {
        center_->removeObserver(this);
        ++*destroyed_;
    }

private:
    NotificationCenter* center_ = nullptr;
    int* destroyed_ = nullptr;
};

// Carries no data: the sender filter works by identity, so two of these are enough to tell a match
// from a mismatch.
class Sender : public core::Object {
public:
    static Ref<Sender> make() { return Ref<Sender>(new Sender); }

protected:
    Sender() = default;
};

using Log = std::vector<std::string>;

// Both senders live through the whole table, so their addresses stay distinct. Each row gets a
// fresh centre with a single registration and a single post.
TEST(NotificationCenter, MatchesByNameAndSender) {
    Ref<Sender> a = Sender::make(), b = Sender::make();
    struct Case {
        const char* registeredName;
        core::Object* registeredSender;
        const char* postedName;
        core::Object* postedSender;
        bool delivered;
    } cases[] = {
        {"Tick", nullptr, "Tick", nullptr, true},
        {"Tick", nullptr, "Tick", a.get(), true},  // no filter: any sender
        {"Tick", nullptr, "Tock", nullptr, false},
        {"Tick", nullptr, "tick", nullptr, false},  // names are case-sensitive
        {"Tick", nullptr, "Tick2", nullptr, false},
        {"Tick", a.get(), "Tick", a.get(), true},
        {"Tick", a.get(), "Tick", b.get(), false},
        {"Tick", a.get(), "Tick", nullptr, false},
        {"", nullptr, "Anything", b.get(), true},  // empty name: every name
        {"", a.get(), "Anything", a.get(), true},
        {"", a.get(), "Anything", b.get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.registeredName) + " -> " + c.postedName);
        NotificationCenter center;
        Log log;
        Ref<Listener> l = Listener::make(&log, "l");
        l->attach(center, c.registeredName, c.registeredSender);
        center.postNotificationName(c.postedName, c.postedSender);
        EXPECT_EQ(log.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            // The object handed over is the posted sender, not the registered filter: the second
            // row registers null and must receive `a`.
            EXPECT_EQ(l->lastObject, c.postedSender);
        }
    }
}

// `second` is attached before `first`, so an order by name or by creation would show up in the
// log. Registering the same observer twice is not merged into one.
TEST(NotificationCenter, DeliversNameSenderAndUserInfoInRegistrationOrder) {
    NotificationCenter center;
    Log log;
    Ref<Sender> sender = Sender::make();
    Ref<Listener> first = Listener::make(&log, "first"), second = Listener::make(&log, "second");
    second->attach(center, "Score");
    first->attach(center, "Score");
    second->attach(center, "Score");  // a second registration: called twice
    // The token has to be held for as long as the block should be called. The filter lets through
    // only posts from `sender`.
    Ref<core::Object> token = center.addObserverForName("Score", sender.get(), [&](Notification* n) {
        log.push_back("block:" + n->name());
        EXPECT_EQ(n->object(), sender.get());
        EXPECT_EQ(n->userInfo().find("points")->asInteger(), 120);
    });

    center.postNotificationName("Score", sender.get(), core::Value::Dictionary{{"points", 120}});
    EXPECT_EQ(log, (Log{"second:Score", "first:Score", "second:Score", "block:Score"}));
    EXPECT_EQ(first->lastInfo, core::Value(core::Value::Dictionary{{"points", 120}}));

    // A post without user info hands over null; a prepared notification is
    // delivered as it is.
    log.clear();
    // Posted with a null sender, so the block's filter shuts it out and the log has three entries
    // instead of four.
    Ref<Notification> n = Notification::notificationWithName("Score", nullptr);
    // Compares addresses: the observer must receive this very notification, not a copy of it.
    first->onReceive = [&](Notification* got) { EXPECT_EQ(got, n.get()); };
    center.postNotification(n.get());
    EXPECT_TRUE(first->lastInfo.isNull());
    EXPECT_EQ(log, (Log{"second:Score", "first:Score", "second:Score"}));
    EXPECT_NE(n->description().find("Name = Score"), std::string::npos);
}

// Before any removal `l` has three registrations: "A" from any sender, "A" from `a`, and "B". The
// first post matches both of the "A" ones, so an untouched set-up logs l:A twice. Removing by name
// drops both, while naming the sender drops only the filtered one and leaves the general one in
// place.
TEST(NotificationCenter, RemovesAllOrSomeRegistrationsOfAnObserver) {
    Ref<Sender> a = Sender::make();
    struct Case {
        const char* what;
        std::function<void(NotificationCenter&, core::Object*)> remove;
        Log expected;
    } cases[] = {
        {"all", [](NotificationCenter& c, core::Object* o) { c.removeObserver(o); }, {"other:A"}},
        {"one name",
         [](NotificationCenter& c, core::Object* o) { c.removeObserver(o, "A"); },
         {"other:A", "l:B"}},
        {"one name and sender",
         [&](NotificationCenter& c, core::Object* o) { c.removeObserver(o, "A", a.get()); },
         {"l:A", "other:A", "l:B"}},
        {"every name of a sender",
         [&](NotificationCenter& c, core::Object* o) { c.removeObserver(o, "", a.get()); },
         {"l:A", "other:A", "l:B"}},
        {"a name it never asked for",
         [](NotificationCenter& c, core::Object* o) { c.removeObserver(o, "C"); },
         {"l:A", "l:A", "other:A", "l:B"}},
        {"null",
         [](NotificationCenter& c, core::Object*) { c.removeObserver(nullptr); },
         {"l:A", "l:A", "other:A", "l:B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationCenter center;
        Log log;
        Ref<Listener> l = Listener::make(&log, "l"), other = Listener::make(&log, "other");
        l->attach(center, "A");
        l->attach(center, "A", a.get());
        l->attach(center, "B");
        other->attach(center, "A");
        // Rows that match no registration, and the null observer, must change nothing and raise
        // nothing.
        c.remove(center, l.get());
        center.postNotificationName("A", a.get());
        center.postNotificationName("B", a.get());
        EXPECT_EQ(log, c.expected);
    }
}

// The observers are called in the order remover, adder, removed, so the first call-back can act on
// one whose turn has yet to come.
TEST(NotificationCenter, ChangesDuringAPostAreSafe) {
    NotificationCenter center;
    Log log;
    Ref<Listener> remover = Listener::make(&log, "remover"), removed = Listener::make(&log, "removed");
    Ref<Listener> adder = Listener::make(&log, "adder"), added = Listener::make(&log, "added");
    remover->attach(center, "Go");
    adder->attach(center, "Go");
    removed->attach(center, "Go");
    remover->onReceive = [&](Notification*) {
        // `removed` was registered when the post began but has not been reached; it must be passed
        // over in this same post.
        center.removeObserver(removed.get());
        center.removeObserver(remover.get());  // itself, while it runs
    };
    adder->onReceive = [&](Notification*) {
        // Clears the function that is now running, which works because received calls a copy.
        // Without it, each later post would attach `added` once more.
        adder->onReceive = nullptr;
        added->attach(center, "Go");
    };
    center.postNotificationName("Go");
    // `added` is missing: a registration made during a post is first heard in the next one.
    EXPECT_EQ(log, (Log{"remover:Go", "adder:Go"}));
    log.clear();
    center.postNotificationName("Go");
    EXPECT_EQ(log, (Log{"adder:Go", "added:Go"}));

    // Posts may nest; the inner one is complete before the outer goes on.
    log.clear();
    NotificationCenter nested;
    Ref<Listener> outer = Listener::make(&log, "outer"), inner = Listener::make(&log, "inner");
    outer->attach(nested, "Outer");
    inner->attach(nested, "Inner");
    inner->attach(nested, "Outer");
    // "Inner" does not reach `outer`, so the nesting stops at one level. `inner` listens to both
    // names, which shows that the outer post carries on with its remaining observers afterwards.
    outer->onReceive = [&](Notification*) { nested.postNotificationName("Inner"); };
    nested.postNotificationName("Outer");
    EXPECT_EQ(log, (Log{"outer:Outer", "inner:Inner", "inner:Outer"}));
}

// The centre does not keep its observers alive: once the last outside reference goes, the
// registration is dead without any call to removeObserver.
TEST(NotificationCenter, DeadObserversAreSkippedAndLiveOnesKeptThroughTheirCall) {
    NotificationCenter center;
    Log log;
    Ref<Listener> gone = Listener::make(&log, "gone"), stays = Listener::make(&log, "stays");
    gone->attach(center, "Ping");
    stays->attach(center, "Ping");
    Ref<core::Object> token =
        center.addObserverForName("Ping", nullptr, [&](Notification*) { log.push_back("token"); });
    EXPECT_EQ(center.observerCount(), 3u);
    gone = nullptr;
    token = nullptr;  // dropping the token ends its calls
    center.postNotificationName("Ping");
    EXPECT_EQ(log, (Log{"stays:Ping"}));
    EXPECT_EQ(center.observerCount(), 1u);

    // A call-back that drops the last outside reference to its own observer
    // still finds it alive until it returns.
    log.clear();
    // Keeps the address for use after `stays` is cleared; it is valid only while the post holds
    // the observer.
    Listener* raw = stays.get();
    stays->onReceive = [&](Notification*) {
        // Also drops the listener's own onReceive once the listener dies; the copy made in
        // received and the post's hold keep both usable for the lines that follow.
        stays = nullptr;
        raw->lastInfo = core::Value("still here");
        log.push_back("after drop");
    };
    center.postNotificationName("Ping");
    EXPECT_EQ(log, (Log{"stays:Ping", "after drop"}));
    // The post's hold ended with the call, so the listener is gone and its registration no longer
    // counts.
    EXPECT_EQ(center.observerCount(), 0u);
}

// The filter must remember more than an address. With an address alone, this post would match the
// dead sender's registration and reach `l`, which is still alive.
TEST(NotificationCenter, ASenderFilterOfADeadSenderMatchesNothing) {
    NotificationCenter center;
    Log log;
    Ref<Listener> l = Listener::make(&log, "l");
    Ref<Sender> sender = Sender::make();
    // Kept for comparison after the object is gone.
    const core::Object* address = sender.get();
    l->attach(center, "Moved", sender.get());
    sender = nullptr;
    // Another object may be made at the same address; only the address is
    // posted here, never dereferenced.
    center.postNotificationName("Moved", const_cast<core::Object*>(address));
    EXPECT_TRUE(log.empty());
}

TEST(NotificationCenter, ObserversMayCallTheCentreFromTheirDestructors) {
    // Each way the centre lets go of the last reference to an object whose
    // destructor removes itself from the centre: a handler's capture dropped
    // by removal, by the pruning of a dead token, and a post's own hold.
    NotificationCenter center;
    // Goes up by one in each block below, so the running totals 1, 2 and 3 show which way of
    // letting go failed.
    int destroyed = 0;
    {
        Ref<SelfRemover> owned = SelfRemover::make(&center, &destroyed);
        // Registers the object itself, so that its destructor has a registration to remove rather
        // than finding nothing.
        center.addObserver(owned.get(), "X", nullptr, [](Notification*) {});
        // The handler captures a copy of the reference; after the next line that copy is the only
        // thing keeping the object alive.
        Ref<core::Object> token = center.addObserverForName("X", nullptr, [owned](Notification*) {});
        owned = nullptr;
        center.removeObserver(token.get());  // drops the handler, and with it `owned`
    }
    EXPECT_EQ(destroyed, 1);
    {
        Ref<SelfRemover> owned = SelfRemover::make(&center, &destroyed);
        Ref<core::Object> token = center.addObserverForName("X", nullptr, [owned](Notification*) {});
        owned = nullptr;
        // The handler and its capture are still in the centre at this point, since nothing has
        // told it that the token died.
        token = nullptr;
        center.postNotificationName("X");  // prunes the dead token's registration
    }
    EXPECT_EQ(destroyed, 2);
    {
        Ref<SelfRemover> self = SelfRemover::make(&center, &destroyed);
        SelfRemover* raw = self.get();
        // The handler captures a pointer to the reference, not a copy of it: a copy would keep the
        // object alive and the post's hold would not be the last.
        Ref<SelfRemover>* holder = &self;
        center.addObserver(raw, "X", nullptr, [holder](Notification*) { *holder = nullptr; });
        center.postNotificationName("X");  // the post's hold is the last one
    }
    EXPECT_EQ(destroyed, 3);
    // Also covers the objects' own registrations, the ones their destructors had to remove.
    EXPECT_EQ(center.observerCount(), 0u);
}

// First the refusals, each with one required argument missing: the observer, the selector, the
// handler or the notification. Then an exception from an observer, which must reach the code that
// posted.
TEST(NotificationCenter, RefusesMissingArgumentsAndPassesOnCallBackExceptions) {
    NotificationCenter center;
    Ref<Listener> l = Listener::make(nullptr, "l");
    auto expectInvalid = [](const std::function<void()>& call) {
        core::testing::expectException([&] { call(); }, core::kInvalidArgument, "");
    };
    expectInvalid([&] { center.addObserver(nullptr, CORE_SELECTOR(Listener, received), "A"); });
    expectInvalid([&] { center.addObserver(l.get(), core::SenderSelector(), "A"); });
    expectInvalid([&] { center.addObserver(nullptr, "A", nullptr, [](Notification*) {}); });
    expectInvalid([&] { center.addObserver(l.get(), "A", nullptr, nullptr); });
    expectInvalid([&] { (void)center.addObserverForName("A", nullptr, nullptr); });
    expectInvalid([&] { center.postNotification(nullptr); });
    // A refused call leaves no half-made registration behind.
    EXPECT_EQ(center.observerCount(), 0u);

    // A throwing observer stops that post; the centre stays usable.
    Log log;
    Ref<Listener> thrower = Listener::make(&log, "thrower"), after = Listener::make(&log, "after");
    thrower->attach(center, "Boom");
    after->attach(center, "Boom");
    thrower->onReceive = [](Notification*) { throw std::runtime_error("observer failed"); };
    EXPECT_THROW(center.postNotificationName("Boom"), std::runtime_error);
    // `after` was registered later, so the exception ended the post before its turn.
    EXPECT_EQ(log, (Log{"thrower:Boom"}));
    thrower->onReceive = nullptr;
    center.postNotificationName("Boom");
    // The log was not cleared: the first entry is from the failed post, the other two from the one
    // that ran through.
    EXPECT_EQ(log, (Log{"thrower:Boom", "thrower:Boom", "after:Boom"}));
}

TEST(NotificationCenter, RegistersAndPostsFromManyThreads) {
    // Each thread registers its own observers, posts to its own name on its
    // own thread, and removes half of them, while the main thread posts to
    // every name: each thread's posts reach exactly its own live observers.
    NotificationCenter center;
    constexpr int kThreads = 4, kObservers = 50;
    std::atomic<bool> wrongThread{false};
    // Plain integers are enough: handlers run on the thread that posts, so element t is written by
    // thread t alone, and the main thread reads it after the join.
    std::vector<int> counts(kThreads, 0);
    std::atomic<bool> done{false};
    // Keeps the centre busy from a further thread. The handlers it reaches do nothing, so it
    // disturbs the locking and the list but not the counts.
    std::thread poster([&] {
        while (!done.load()) {
            for (int t = 0; t < kThreads; ++t) center.postNotificationName("Bystander" + std::to_string(t));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::string name = "Thread" + std::to_string(t);
            std::thread::id me = std::this_thread::get_id();
            // Owned by the thread's function, so the tokens die when it returns and take the
            // remaining registrations with them.
            std::vector<Ref<core::Object>> tokens;
            for (int i = 0; i < kObservers; ++i) {
                tokens.push_back(center.addObserverForName(name, nullptr, [&, t, me](Notification*) {
                    if (std::this_thread::get_id() != me) wrongThread = true;
                    ++counts[t];
                }));
                // The token serves as observer of a second registration, under the name `poster`
                // uses. Removing the token, or letting it die, ends both.
                center.addObserver(tokens.back().get(), "Bystander" + std::to_string(t), nullptr,
                                   [](Notification*) {});
            }
            center.postNotificationName(name);
            // Removes the even indexes, 25 of the 50. The post before reaches 50 handlers and the
            // one after reaches 25, which makes the 75 expected below.
            for (int i = 0; i < kObservers; i += 2) center.removeObserver(tokens[i].get());
            center.postNotificationName(name);
        });
    }
    for (std::thread& t : threads) t.join();
    // Set after the workers are joined, so `poster` can compete with them to the end. It must be
    // joined as well before the counts are checked, as it still uses the centre until then.
    done = true;
    poster.join();
    EXPECT_FALSE(wrongThread);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(counts[t], kObservers + kObservers / 2) << t;
    EXPECT_EQ(center.observerCount(), 0u);  // the threads' tokens are gone
}

TEST(NotificationCenter, TheDefaultCentreIsOneForTheProcess) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    EXPECT_EQ(&center, &NotificationCenter::defaultCenter());
    Log log;
    // Registers through one call of defaultCenter and posts through the reference from the main
    // thread, so delivery needs both to be the same centre. The listener dies with the thread's
    // function, which leaves nothing in the shared centre pointing at the local log.
    std::thread([&] {
        Ref<Listener> l = Listener::make(&log, "l");
        l->attach(NotificationCenter::defaultCenter(), "FromThread");
        center.postNotificationName("FromThread");
    }).join();
    EXPECT_EQ(log, (Log{"l:FromThread"}));
}

}  // namespace
