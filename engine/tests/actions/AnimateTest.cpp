// Sprite-frame animation against a test-only frame display and animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CCIntervalActionAnimate.h"
#include "engine/tests/actions/ActionProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

using namespace acttest;

namespace {

// Frames are told apart by name alone: the display below compares names, so two Frame objects with
// the same name count as the same picture.
class Frame : public core::Object {
public:
    static core::Ref<Frame> make(std::string name) {
        core::Ref<Frame> f(new Frame);
        f->name = std::move(name);
        return f;
    }
    std::string name;

protected:
    Frame() = default;
};

// The frames and the delay are set once in make(), and the tests only read them afterwards, so one
// animation can serve several actions.
class Animation : public CCFrameAnimation {
public:
    static core::Ref<Animation> make(std::vector<std::string> names, float delay) {
        core::Ref<Animation> a(new Animation);
        for (auto& n : names) a->frames_.push_back(Frame::make(n));
        a->delay_ = delay;
        return a;
    }
    uint32_t frameCount() const override { return static_cast<uint32_t>(frames_.size()); }
    // at() throws std::out_of_range for a bad index, so an action that runs past the last frame
    // fails the test instead of reading beyond the vector.
    core::Object* frameAt(uint32_t i) const override { return frames_.at(i).get(); }
    float delay() const override { return delay_; }
    // Builds new Frame objects from the names in reverse order and keeps the delay, so the
    // original animation is left as it was.
    core::Ref<CCFrameAnimation> reversedAnimation() const override {
        core::Ref<Animation> r(new Animation);
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
            r->frames_.push_back(Frame::make((*it)->name));
        r->delay_ = delay_;
        return r;
    }

protected:
    Animation() = default;

private:
    std::vector<core::Ref<Frame>> frames_;
    float delay_ = 0;
};

class Sprite : public CCNode, public CCFrameDisplay {
public:
    static core::Ref<Sprite> make() {
        core::Ref<Sprite> s(new Sprite);
        s->init();
        s->shown = Frame::make("original");
        return s;
    }
    // Hands out a new Frame with the same name, not the one held, so a caller has to use
    // isFrameDisplayed() and cannot compare pointers.
    core::Ref<core::Object> displayedFrame() override { return Frame::make(shown->name); }
    bool isFrameDisplayed(core::Object* frame) override {
        return static_cast<Frame*>(frame)->name == shown->name;
    }
    // The cast is unchecked: only Frame objects may be passed in. Every call is counted, even one
    // that sets the frame already shown.
    void setDisplayFrame(core::Object* frame) override {
        shown.reset(static_cast<Frame*>(frame));
        ++sets;
    }
    core::Ref<Frame> shown;
    int sets = 0;

protected:
    Sprite() = default;
};

}  // namespace

// Four frames of 0.25 s make 1 s, so each frame owns a quarter of t. 0.24 is still f0 and 0.25 is
// already f1; t = 1 would be index 4 and is held at f3.
TEST(Animate, ShowsEachFrameForAnEqualShareAndRestoresTheOriginal) {
    auto animation = Animation::make({"f0", "f1", "f2", "f3"}, 0.25f);
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        core::Ref<Sprite> sprite = Sprite::make();
        auto animate = CCAnimate::actionWithAnimation(animation, restore);
        EXPECT_FLOAT_EQ(animate->duration(), 1);
        animate->startWithTarget(sprite);
        struct Sample {
            float t;
            const char* frame;
        };
        for (Sample s :
             {Sample{0, "f0"}, {0.24f, "f0"}, {0.25f, "f1"}, {0.74f, "f2"}, {0.75f, "f3"}, {1, "f3"}}) {
            animate->update(s.t);
            EXPECT_EQ(sprite->shown->name, s.frame) << s.t;
        }
        // Six updates give four sets, because 0.24 and 1 fall in a frame already shown. Read
        // before stop(), so that putting the original back is not counted.
        EXPECT_EQ(sprite->sets, 4);  // only when the frame changes
        animate->stop();
        EXPECT_EQ(sprite->shown->name, restore ? "original" : "f3");
    }
}

TEST(Animate, ReverseCopyAndEdgeCases) {
    // Announced before anything runs; the message comes from the last check, where a plain CCNode
    // is given to the action.
    core::testing::expectLog("CCAnimate: the target CCNode is not a sprite");
    auto animation = Animation::make({"a", "b", "c"}, 0.1f);
    // The given duration of 3 s wins over the animation's own 3 × 0.1 s.
    auto animate = CCAnimate::actionWithDuration(3, animation, false);
    auto copy = copyOf(animate.get());
    EXPECT_EQ(copy->animation(), animation.get());  // shared, not copied
    EXPECT_FLOAT_EQ(copy->duration(), 3);

    core::Ref<Sprite> sprite = Sprite::make();
    auto reversed = animate->reverse();
    reversed->startWithTarget(sprite);
    reversed->update(0);
    EXPECT_EQ(sprite->shown->name, "c");
    EXPECT_FLOAT_EQ(reversed->duration(), 3);

    // Progress outside 0..1 (an eased animation) stays on the first or last frame.
    animate->startWithTarget(sprite);
    // With three frames, −0.2 works out below index 0 and 1.3 at 3.9, past the last index 2.
    animate->update(-0.2f);
    EXPECT_EQ(sprite->shown->name, "a");
    animate->update(1.3f);
    EXPECT_EQ(sprite->shown->name, "c");

    // No frames: nothing to show, and nothing breaks.
    auto empty = CCAnimate::actionWithAnimation(Animation::make({}, 0.1f));
    // The sprite still shows "c" from the update above, so any set by the empty animation would be
    // seen in the last check.
    empty->startWithTarget(sprite);
    empty->update(0.5f);
    empty->stop();
    EXPECT_EQ(sprite->shown->name, "c");

    core::testing::expectAssertion([&] { CCAnimate::actionWithAnimation(nullptr); },
                                   "Animate: argument Animation must be non-nil");
    EXPECT_THROW(CCAnimate::actionWithAnimation(animation)->startWithTarget(CCNode::node()),
                 core::AssertionFailure);
}
