// View::snapshot() against the live render, and layer transitions on the
// driver's stepped clock: the halfway frame of each
// type mixes the before image and the live tree as the type says, the
// finished frame is the live render, a hidden view's before image still
// shows, and the delegate hears start and a finished stop once each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/render/Transition.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::Color;
using ui::Transition;
using ui::View;

using ui::testing::channel;

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult near(uint32_t actual, Rgb want) {
    const int got[3] = {channel(actual, 0), channel(actual, 1), channel(actual, 2)};
    const int w[3] = {want.r, want.g, want.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - w[i]) > 2)
            return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2]
                                                 << "), want (" << w[0] << "," << w[1] << "," << w[2] << ")";
    return ::testing::AssertionSuccess();
}

using ui::testing::coloured;

class Calls : public core::Object, public ui::AnimationDelegate {
public:
    void animationDidStart(ui::BasicAnimation*) override { log.push_back("start"); }
    void animationDidStop(ui::BasicAnimation*, bool finished) override {
        log.push_back(finished ? "stop finished" : "stop cut");
    }
    std::vector<std::string> log;
};

class Transitions : public ::testing::Test {
protected:
    Transitions() {
        window_ = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window_->setBackgroundColor(Color::blackColor());
        window_->makeKeyAndVisible();
        view_ = View::viewWithFrame(makeRect(0, 0, 100, 100));
        window_->addSubview(view_.get());
    }
    Ref<Transition> add(Transition::Type type, Transition::Subtype subtype) {
        Ref<Transition> t = Transition::transition();
        t->setType(type);
        t->setSubtype(subtype);
        t->setDuration(0.5);
        t->setTimingFunction(ui::Timing::linear());
        view_->layer()->addAnimation(t.get(), "swap");
        return t;
    }
    // frame() steps one more 1/60 s: the frame it composes is the halfway one.
    void halfway() {
        ui_.advance(0.25 - 1.0 / 60);
        ui_.frame();
    }
    ui::testing::Driver ui_;
    Ref<ui::Window> window_;
    Ref<View> view_;
};

const Rgb kRed{255, 0, 0}, kWhite{255, 255, 255}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

TEST_F(Transitions, HalfwayFramesMixBeforeAndAfterByTypeAndTheEndIsTheLiveTree) {
    struct Case {
        Transition::Type type;
        Transition::Subtype subtype;
        Rgb left, right;  // at (25, 40) and (75, 40), halfway
    };
    using T = Transition::Type;
    using S = Transition::Subtype;
    const Case cases[] = {
        {T::Fade, S::FromRight, {128, 128, 0}, {128, 128, 255}},
        {T::MoveIn, S::FromRight, kRed, kGreen},   // the live left half comes in over the still before
        {T::Push, S::FromRight, kWhite, kGreen},   // both move left by half
        {T::Reveal, S::FromRight, kWhite, kBlue},  // the before leaves, the live tree stays
        {T::Push, S::FromLeft, kBlue, kRed},       // both move right by half
        {T::MoveIn, S::FromBottom, kRed, kWhite},  // at y = 40 the live tree is still below
        {T::Push, S::FromTop, kGreen, kBlue},      // the live tree comes down from above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(int(c.type)) + " subtype " + std::to_string(int(c.subtype)));
        // Before: red | white. After: green | blue.
        for (const auto& v : std::vector(view_->subviews())) v->removeFromSuperview();
        coloured(view_.get(), makeRect(0, 0, 50, 100), Color::redColor());
        coloured(view_.get(), makeRect(50, 0, 50, 100), Color::whiteColor());
        ui_.frame();
        add(c.type, c.subtype);
        for (const auto& v : std::vector(view_->subviews())) v->removeFromSuperview();
        coloured(view_.get(), makeRect(0, 0, 50, 100), Color::greenColor());
        coloured(view_.get(), makeRect(50, 0, 50, 100), Color::blueColor());
        halfway();
        EXPECT_TRUE(near(ui_.pixel(25, 40), c.left));
        EXPECT_TRUE(near(ui_.pixel(75, 40), c.right));
        EXPECT_TRUE(near(ui_.pixel(150, 50), {0, 0, 0}));  // nothing slides outside the bounds
        ui_.advance(0.5);
        ui_.frame();
        EXPECT_EQ(view_->layer()->animationForKey("swap"), nullptr);
        EXPECT_TRUE(near(ui_.pixel(25, 40), kGreen));
        EXPECT_TRUE(near(ui_.pixel(75, 40), kBlue));
    }
}

TEST_F(Transitions, AHiddenViewsBeforeImageFadesOutAndTheDelegateHearsStartAndStopOnce) {
    view_->setBackgroundColor(Color::redColor());
    view_->setHidden(true);
    ui_.frame();
    Ref<Calls> calls(new Calls);
    Ref<Transition> t = Transition::transition();
    t->setDelegate(calls.get());
    t->setDuration(0.5);
    t->setTimingFunction(ui::Timing::linear());
    view_->layer()->addAnimation(t.get(), "fade");
    ASSERT_NE(t->beforeImage(), nullptr);
    halfway();
    EXPECT_TRUE(near(ui_.pixel(50, 50), {128, 0, 0}));  // the hidden view's image, half faded
    EXPECT_EQ(calls->log, std::vector<std::string>{"start"});
    ui_.advance(0.5);
    ui_.frame();
    EXPECT_TRUE(near(ui_.pixel(50, 50), {0, 0, 0}));
    EXPECT_EQ(calls->log, (std::vector<std::string>{"start", "stop finished"}));
}

TEST_F(Transitions, ReplacingATransitionStopsTheOldOneUnfinished) {
    Ref<Calls> calls(new Calls);
    Ref<Transition> first = add(Transition::Type::Fade, Transition::Subtype::FromRight);
    first->setDelegate(calls.get());
    ui_.frame();
    add(Transition::Type::Push, Transition::Subtype::FromLeft);
    ui_.frame();
    EXPECT_EQ(calls->log, (std::vector<std::string>{"start", "stop cut"}));
}

// Fills the left half of its bounds with blue (its backing store).
class HalfPainter : public View {
public:
    static Ref<HalfPainter> make(const gfx::Rect& frame) {
        Ref<HalfPainter> p(new HalfPainter);
        p->initWithFrame(frame);
        p->setDrawsContent(true);
        return p;
    }
    void drawRect(const gfx::Rect& rect) override {
        gfx::BitmapContext* c = gfx::currentContext();
        c->setFillColor(gfx::Color{0, 0, 1, 1});
        c->fillRect(makeRect(rect.origin.x, rect.origin.y, rect.size.width / 2, rect.size.height));
    }

protected:
    HalfPainter() = default;
};

TEST_F(Transitions, SnapshotEqualsTheLiveRenderWithPatternsStoresAndClips) {
    // A 2 × 2 checker pattern, a clipped child hanging out, a half-alpha
    // child and a backing store: each draws through a different path.
    const uint8_t checker[16] = {255, 0, 0, 255, 255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255};
    Ref<ui::Image> pattern = ui::Image::withImage(gfx::Image::imageWithRGBA(checker, 2, 2).get());
    view_->setFrame(makeRect(10, 20, 60, 40));
    view_->setBackgroundColor(Color::colorWithPatternImage(pattern.get()));
    view_->setClipsToBounds(true);
    coloured(view_.get(), makeRect(40, 20, 50, 50), Color::greenColor());  // clipped at the bounds
    coloured(view_.get(), makeRect(0, 0, 20, 20), Color::colorWithWhite(1, 1))->setAlpha(0.5f);
    Ref<HalfPainter> painter = HalfPainter::make(makeRect(20, 0, 20, 20));
    view_->addSubview(painter.get());
    ui_.frame();

    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        view_->setHidden(hidden);  // a hidden view's snapshot is what it showed
        Ref<ui::Image> shot = view_->snapshot();
        ASSERT_NE(shot, nullptr);
        const gfx::Image& px = *shot->pixels();
        ASSERT_EQ(px.width(), 60);
        ASSERT_EQ(px.height(), 40);
        view_->setHidden(false);
        ui_.frame();
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const uint32_t live = ui_.pixel(float(10 + x) + 0.5f, float(20 + y) + 0.5f);
                const uint8_t* p = px.pixel(x, y);
                for (int k = 0; k < 3; ++k) differing += std::abs(int(p[k]) - channel(live, k)) > 2;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(px.pixel(1, 0)[1], 255);  // the pattern shows (yellow)
    }
}

}  // namespace
