// The ownership helpers of Ref.h: makeInitialised (create, initialise, else
// null) and keepAlive (an owner for a scope). ASan's leak check catches a
// half-made object that is not released.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Ref.h"

namespace {

class Made : public core::Object {
public:
    static inline int destroyed = 0;

    // The usual convenience constructor shape.
    static core::Ref<Made> madeWith(int value) {
        return core::makeInitialised(new Made, [&](Made& m) { return m.initWithValue(value); });
    }
    // A fresh object whose creation count its caller owns.
    static Made* fresh() { return new Made; }
    bool initWithValue(int value) {
        if (value == 13) throw std::runtime_error("thirteen");
        value_ = value;
        return value >= 0;
    }
    int value() const { return value_; }

protected:
    Made() = default;  // protected, as every engine class
    ~Made() override { ++destroyed; }

private:
    int value_ = -1;
};

class OwnershipHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { Made::destroyed = 0; }
};

TEST_F(OwnershipHelpersTest, MakeInitialisedGivesTheInitialisedObjectWithOneOwner) {
    core::Ref<Made> m = Made::madeWith(5);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value(), 5);
    EXPECT_EQ(m->retainCount(), 1u);
    m = nullptr;
    EXPECT_EQ(Made::destroyed, 1);
}

TEST_F(OwnershipHelpersTest, MakeInitialisedReleasesTheHalfMadeObject) {
    EXPECT_FALSE(Made::madeWith(-1));
    EXPECT_EQ(Made::destroyed, 1);

    EXPECT_THROW(Made::madeWith(13), std::runtime_error);
    EXPECT_EQ(Made::destroyed, 2);
}

TEST_F(OwnershipHelpersTest, KeepAliveHoldsTheObjectAfterItsLastOtherOwnerLeaves) {
    core::Ref<Made> owner = Made::madeWith(1);
    {
        const auto guard = core::keepAlive(owner.get());
        EXPECT_EQ(owner->retainCount(), 2u);
        owner = nullptr;  // what a call-back would do
        EXPECT_EQ(Made::destroyed, 0);
        EXPECT_EQ(guard->value(), 1);
    }
    EXPECT_EQ(Made::destroyed, 1);
}

TEST_F(OwnershipHelpersTest, KeepAliveNeverTakesOverACreationCount) {
    Made* raw = Made::fresh();  // no Ref has adopted its count yet
    {
        const auto guard = core::keepAlive(raw);
        EXPECT_EQ(raw->retainCount(), 2u);
    }
    EXPECT_EQ(Made::destroyed, 0);
    EXPECT_EQ(raw->retainCount(), 1u);
    raw->release();
    EXPECT_EQ(Made::destroyed, 1);

    EXPECT_FALSE(core::keepAlive<Made>(nullptr));
}

}  // namespace
