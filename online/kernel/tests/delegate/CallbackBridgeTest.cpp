// The call-back bridge: a success reaches the function as the record type
// asked for, a result of another kind is a failure, a bridge reports once
// and not after cancel(), and a delivery from another thread runs on the
// main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "online/kernel/delegate/OFCallbackBridge.h"
#include "platform/core/RunLoop.h"

namespace {

class Score : public core::Object {
public:
    static core::Ref<Score> make(int value) {
        core::Ref<Score> score(new Score);
        score->value = value;
        return score;
    }
    int value = 0;

protected:
    Score() = default;
};

class Other : public core::Object {
public:
    static core::Ref<Other> make() { return core::Ref<Other>(new Other); }

protected:
    Other() = default;
};

class CallbackBridge : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::initMain(); }
    // A bridge writing what it hears into `heard`.
    core::Ref<OFCallbackBridge<Score>> listening() {
        return OFCallbackBridge<Score>::make(
            [this](Score* score) {
                heard.push_back(score ? "score " + std::to_string(score->value) : "nothing");
                onMain.push_back(core::RunLoop::isMainThread());
            },
            [this](const OFFailure& failure) { heard.push_back("failed: " + failure.message); });
    }
    std::vector<std::string> heard;
    std::vector<bool> onMain;
};

TEST_F(CallbackBridge, ASuccessArrivesTypedAndAResultOfAnotherKindIsAFailure) {
    struct Case {
        core::Ref<core::Object> result;
        std::string heard;
    } cases[] = {
        {Score::make(7), "score 7"},
        {nullptr, "nothing"},
        {Other::make(), "failed: unexpected reply Other"},
    };
    for (const Case& c : cases) {
        heard.clear();
        listening()->onSuccess().invoke(c.result.get());
        EXPECT_EQ(heard, std::vector<std::string>{c.heard});
    }
}

TEST_F(CallbackBridge, AFailureIsNormalisedAndTheBridgeReportsOnce) {
    auto bridge = listening();
    const OFDelegate success = bridge->onSuccess(), failure = bridge->onFailure();
    failure.invoke(Other::make().get());  // not a request loader: nothing more to say
    success.invoke(Score::make(1).get());
    failure.invoke(nullptr);
    EXPECT_EQ(heard, std::vector<std::string>{"failed: "});
    EXPECT_FALSE(bridge->canReceiveCallbacksNow());

    heard.clear();
    auto cancelled = listening();
    cancelled->cancel();
    cancelled->onSuccess().invoke(Score::make(2).get());
    EXPECT_TRUE(heard.empty());
}

TEST_F(CallbackBridge, ADeliveryFromAnotherThreadRunsOnTheMainThread) {
    auto bridge = listening();
    const OFDelegate success = bridge->onSuccess();
    core::Ref<Score> score = Score::make(3);
    std::thread([&] { success.invoke(score.get()); }).join();
    EXPECT_TRUE(heard.empty()) << "queued, not run on the worker";
    ASSERT_TRUE(core::RunLoop::main()->runUntil([&] { return !heard.empty(); }, 5));
    EXPECT_EQ(heard, std::vector<std::string>{"score 3"});
    EXPECT_EQ(onMain, std::vector<bool>{true});
}

}  // namespace
