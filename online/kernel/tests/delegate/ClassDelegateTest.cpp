// The class-wide delegate of a record class: a reply reaches the delegate
// set when its request started and nobody else; clearing it cancels the
// class's requests; a delegate that goes clears itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/kernel/delegate/OFClassDelegate.h"
#include "platform/core/RunLoop.h"

namespace {

class Listener;
OFClassDelegate<Listener>& listeners();

class Listener {
public:
    explicit Listener(std::string name) : name(std::move(name)) {}
    virtual ~Listener() { listeners().forget(this); }
    void heard(const std::string& what) { calls.push_back(name + ":" + what); }
    std::string name;
    std::vector<std::string> calls;
};

OFClassDelegate<Listener>& listeners() {
    return OFClassDelegateOf<Listener>();
}

struct Request : core::Object, OFCancellable {
    int cancels = 0;
    void cancelFromHandle() override { ++cancels; }
};

class ClassDelegate : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::initMain(); }
    void TearDown() override { listeners().set(nullptr); }
    // A call-back reporting `what` to the delegate set now.
    static OFDelegate reporting(const std::string& what) {
        return listeners().reporting([what](Listener& l, core::Object*) { l.heard(what); });
    }
};

TEST_F(ClassDelegate, AReplyReachesOnlyTheDelegateSetWhenItsRequestStarted) {
    Listener a("a"), b("b");
    listeners().set(&a);
    const OFDelegate forA = reporting("1");
    forA.invoke();
    listeners().set(&b);  // replaced: a's request reaches nobody
    forA.invoke();
    const OFDelegate forB = reporting("2");
    listeners().set(nullptr);
    listeners().set(&b);  // cleared and set again: b's earlier request is gone too
    forB.invoke();
    reporting("3").invoke();
    EXPECT_EQ(a.calls, std::vector<std::string>{"a:1"});
    EXPECT_EQ(b.calls, std::vector<std::string>{"b:3"});
}

TEST_F(ClassDelegate, ClearingCancelsTheClassesRequestsAndAGoneDelegateClearsItself) {
    struct Case {
        const char* what;
        bool destroy;  // the delegate goes instead of being cleared
    };
    for (const Case& c : {Case{"cleared", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.what);
        auto listener = std::make_unique<Listener>("x");
        listeners().set(listener.get());
        core::Ref<Request> request(new Request);
        EXPECT_TRUE(listeners().file(OFRequestHandle::requestHandle(request.get())));
        EXPECT_FALSE(listeners().file(nullptr));
        const OFDelegate late = reporting("late");
        if (c.destroy)
            listener.reset();
        else
            listeners().set(nullptr);
        EXPECT_EQ(request->cancels, 1);
        EXPECT_EQ(listeners().get(), nullptr);
        late.invoke();  // nobody to reach, and no dangling call
        if (listener) {
            EXPECT_TRUE(listener->calls.empty());
        }
    }
    // A delegate that is not the class's leaves it alone when it goes.
    Listener kept("kept");
    listeners().set(&kept);
    { Listener other("other"); }
    EXPECT_EQ(listeners().get(), &kept);
}

}  // namespace
