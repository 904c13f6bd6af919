// Scene transitions run by the director frame by frame: the life-cycle
// calls both scenes receive, touch delivery, the in scene's final state,
// every transition class running to completion, and the jump-zoom scenes
// each moved by their own jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CCIntervalAction.h"
#include "engine/effects/CCGrid.h"
#include "engine/nodes/CCCamera.h"
#include "engine/testing/GridTestSupport.h"
#include "engine/touch/CCLayer.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/transitions/CCTransition.h"
#include "engine/transitions/CCTransitionPageTurn.h"
#include "engine/transitions/CCTransitionRadial.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;

namespace {

std::vector<std::string> events;

// Logs "name.call" for each life-cycle call, then passes it on.
class ProbeScene : public CCScene {
public:
    static Ref<ProbeScene> named(std::string name) {
        Ref<ProbeScene> s(new ProbeScene);
        s->init();
        s->name_ = std::move(name);
        return s;
    }
    void onEnter() override {
        events.push_back(name_ + ".onEnter");
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        events.push_back(name_ + ".didFinish");
        CCScene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        events.push_back(name_ + ".onExit");
        CCScene::onExit();
    }
    void cleanup() override {
        events.push_back(name_ + ".cleanup");
        CCScene::cleanup();
    }

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

using Make = std::function<Ref<CCTransitionScene>(float, CCScene*)>;

// Whether a made transition draws its incoming scene on top; a transition that
// was not made fails the test.
bool inSceneOnTop(const Ref<CCTransitionScene>& t) {
    if (!t) {
        ADD_FAILURE() << "the transition was not made";
        return false;
    }
    return t->inSceneOnTop();
}

template <class T>
Make maker() {
    return [](float d, CCScene* s) -> Ref<CCTransitionScene> { return T::transitionWithDuration(d, s); };
}
template <class T>
Make oriented(int32_t orientation) {
    return [orientation](float d, CCScene* s) -> Ref<CCTransitionScene> {
        return T::transitionWithDuration(d, s, orientation);
    };
}

class Transitions : public gridtest::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        events.clear();
        a = ProbeScene::named("A");
        b = ProbeScene::named("B");
        a->addChild(CCColorLayer::layerWithColor(ccColor4B{255, 0, 0, 255}).get());
        b->addChild(CCColorLayer::layerWithColor(ccColor4B{0, 0, 255, 255}).get());
        director->runWithScene(a.get());
        frame();
        events.clear();
    }

    bool dispatching() const { return CCTouchDispatcher::sharedDispatcher()->dispatchEvents(); }

    // Frames of 1/30 s until B runs (at most `limit`); checks GL errors.
    int runUntilB(int limit = 200) {
        int n = 0;
        while (director->runningScene() != b.get() && n < limit) {
            frame(1.0 / 30);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << n;
            ++n;
        }
        return n;
    }

    void expectBSettled() {
        EXPECT_EQ(director->runningScene(), b.get());
        EXPECT_EQ(b->position(), gfx::kPointZero);
        EXPECT_EQ(b->scaleX(), 1);
        EXPECT_EQ(b->scaleY(), 1);
        EXPECT_EQ(b->rotation(), 0);
        EXPECT_TRUE(b->visible());
        EXPECT_TRUE(a->visible());
        EXPECT_TRUE(dispatching());
    }

    Ref<ProbeScene> a, b;
};

TEST_F(Transitions, TheGamesTransitionsTakeAToBWithTheDocumentedSequence) {
    const struct {
        const char* name;
        Make make;
    } cases[] = {
        {"split columns", maker<CCSplitColsTransition>()},
        {"split rows", maker<CCSplitRowsTransition>()},
        {"shrink-grow", maker<CCShrinkGrowTransition>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Each case goes back the other way: a is the running scene.
        Ref<CCTransitionScene> t = c.make(0.5f, b.get());
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(dispatching());  // off from creation
        director->replaceScene(t.get());
        frame(1.0 / 30);
        EXPECT_EQ(director->runningScene(), t.get());
        const std::string A = a->name(), B = b->name();
        EXPECT_EQ(events, (std::vector<std::string>{B + ".onEnter"}));
        events.clear();
        for (int i = 0; i < 5; ++i) {
            frame(1.0 / 30);
            EXPECT_FALSE(dispatching());
        }
        const int frames = runUntilB();
        EXPECT_LT(frames, 200);
        EXPECT_EQ(events, (std::vector<std::string>{A + ".onExit", B + ".didFinish", A + ".cleanup"}));
        expectBSettled();
        EXPECT_EQ(b->grid() == nullptr || !b->grid()->active(), true);

        // Back to A for the next case.
        std::swap(a, b);
        events.clear();
    }
}

TEST_F(Transitions, EveryTransitionRunsToCompletion) {
    const struct {
        const char* name;
        Make make;
    } cases[] = {
        {"roto-zoom", maker<CCRotoZoomTransition>()},
        {"jump-zoom", maker<CCJumpZoomTransition>()},
        {"move in L", maker<CCMoveInLTransition>()},
        {"move in R", maker<CCMoveInRTransition>()},
        {"move in T", maker<CCMoveInTTransition>()},
        {"move in B", maker<CCMoveInBTransition>()},
        {"slide in L", maker<CCSlideInLTransition>()},
        {"slide in R", maker<CCSlideInRTransition>()},
        {"slide in T", maker<CCSlideInTTransition>()},
        {"slide in B", maker<CCSlideInBTransition>()},
        {"fade", maker<CCFadeTransition>()},
        {"turn off tiles", maker<CCTurnOffTilesTransition>()},
        {"fade TR", maker<CCFadeTRTransition>()},
        {"fade BL", maker<CCFadeBLTransition>()},
        {"fade up", maker<CCFadeUpTransition>()},
        {"fade down", maker<CCFadeDownTransition>()},
        {"flip X 0", oriented<CCFlipXTransition>(0)},
        {"flip X 1", oriented<CCFlipXTransition>(1)},
        {"flip Y 0", oriented<CCFlipYTransition>(0)},
        {"flip angular 1", oriented<CCFlipAngularTransition>(1)},
        {"zoom flip X 0", oriented<CCZoomFlipXTransition>(0)},
        {"zoom flip Y 1", oriented<CCZoomFlipYTransition>(1)},
        {"zoom flip angular 7", oriented<CCZoomFlipAngularTransition>(7)},
        {"cross-fade", maker<CCCrossFadeTransition>()},
        {"radial CCW", maker<CCRadialCCWTransition>()},
        {"radial CW", maker<CCRadialCWTransition>()},
        {"page turn",
         [](float d, CCScene* s) -> Ref<CCTransitionScene> {
             return CCPageTurnTransition::transitionWithDuration(d, s, false);
         }},
        {"page turn back",
         [](float d, CCScene* s) -> Ref<CCTransitionScene> {
             return CCPageTurnTransition::transitionWithDuration(d, s, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director->replaceScene(c.make(0.4f, b.get()).get());
        EXPECT_LT(runUntilB(), 200);
        expectBSettled();
        EXPECT_EQ(b->camera()->dirty(), false);
        EXPECT_EQ(director->runningScene()->getChildByTag(kCCTransitionFadeTag), nullptr);
        EXPECT_EQ(director->runningScene()->getChildByTag(kCCTransitionRadialTag), nullptr);
        std::swap(a, b);
    }
}

TEST_F(Transitions, PushedTransitionKeepsTheOutSceneUncleanedAndOrderFollowsTheClass) {
    director->pushScene(CCFadeTRTransition::transitionWithDuration(0.2f, b.get()).get());
    runUntilB();
    EXPECT_EQ(events, (std::vector<std::string>{"B.onEnter", "A.onExit", "B.didFinish"}));

    EXPECT_FALSE(inSceneOnTop(CCSlideInLTransition::transitionWithDuration(1, a.get())));
    EXPECT_TRUE(inSceneOnTop(CCSlideInRTransition::transitionWithDuration(1, a.get())));
    EXPECT_TRUE(inSceneOnTop(CCSplitRowsTransition::transitionWithDuration(1, a.get())));
    EXPECT_EQ(CCFadeTransition::transitionWithDuration(1, a.get())->color(), (ccColor4B{0, 0, 0, 0}));
    EXPECT_TRUE(inSceneOnTop(CCPageTurnTransition::transitionWithDuration(1, a.get(), true)));
    EXPECT_FALSE(inSceneOnTop(CCPageTurnTransition::transitionWithDuration(1, a.get(), false)));
    EXPECT_FALSE(inSceneOnTop(CCRadialCWTransition::transitionWithDuration(1, a.get())));
    EXPECT_EQ(CCFadeTransition::transitionWithDuration(1, a.get(), ccc3(1, 2, 3))->color(),
              (ccColor4B{1, 2, 3, 0}));
}

TEST_F(Transitions, CreationChecksItsScenesAndSwitchesTouchesOff) {
    core::testing::expectAssertion([&] { CCSplitColsTransition::transitionWithDuration(1, nullptr); },
                                   "Argument scene must be non-nil");
    core::testing::expectAssertion([&] { CCSplitColsTransition::transitionWithDuration(1, a.get()); },
                                   "Incoming scene must be different from the outgoing scene");
    Ref<CCTransitionScene> never = CCShrinkGrowTransition::transitionWithDuration(1, b.get());
    ASSERT_TRUE(never);
    EXPECT_TRUE(never->isTransition());
    EXPECT_EQ(never->outScene(), a.get());
    EXPECT_FALSE(dispatching());  // a transition that never runs leaves touches off
}

// Nothing runs when the transition is made: there is no out scene, every
// step that would touch it is skipped, and the in scene still ends up running.
TEST(TransitionsFromNothing, TheInSceneStillBecomesTheRunningScene) {
    const struct {
        const char* name;
        Make make;
    } cases[] = {
        {"split columns", maker<CCSplitColsTransition>()},
        {"shrink-grow", maker<CCShrinkGrowTransition>()},
        {"slide in L", maker<CCSlideInLTransition>()},
        {"fade TR", maker<CCFadeTRTransition>()},
        {"turn off tiles", maker<CCTurnOffTilesTransition>()},
        {"cross-fade", maker<CCCrossFadeTransition>()},
        {"radial CW", maker<CCRadialCWTransition>()},
        {"page turn",
         [](float d, CCScene* s) -> Ref<CCTransitionScene> {
             return CCPageTurnTransition::transitionWithDuration(d, s, false);
         }},
        {"roto-zoom", maker<CCRotoZoomTransition>()},
        {"flip X", oriented<CCFlipXTransition>(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The director ended and attached again: each case starts with
        // nothing running.
        struct Run : gridtest::DirectorFixture {
            using DirectorFixture::director;
            using DirectorFixture::frame;
            using DirectorFixture::SetUp;
            using DirectorFixture::TearDown;
            void TestBody() override {}
        } run;
        run.SetUp();
        Ref<ProbeScene> in = ProbeScene::named("in");
        Ref<CCTransitionScene> t = c.make(0.3f, in.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->outScene(), nullptr);
        run.director->runWithScene(t.get());
        for (int i = 0; i < 100 && run.director->runningScene() != in.get(); ++i) {
            run.frame(1.0 / 30);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        EXPECT_EQ(run.director->runningScene(), in.get());
        EXPECT_TRUE(in->visible());
        EXPECT_EQ(in->position(), gfx::kPointZero);
        EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->dispatchEvents());
        run.TearDown();
    }
}

// The in scene already runs an action, so its action-manager record comes
// first. With one jump shared by both scenes' sequences, the out sequence's
// last update of the jump would throw B to the jump's end as soon as B's own
// jump starts, and B would never be seen on its way from (320, 0) to (0, 0).
TEST_F(Transitions, JumpZoomMovesEachSceneWithItsOwnJump) {
    b->runAction(CCDelayTime::actionWithDuration(100).get());
    Ref<CCTransitionScene> t = CCJumpZoomTransition::transitionWithDuration(1.2f, b.get());
    director->replaceScene(t.get());
    std::vector<float> xs;
    for (int i = 0; i < 40 && director->runningScene() != b.get(); ++i) {
        frame(0.05);
        xs.push_back(b->position().x);
    }
    const bool seenMidJump = std::any_of(xs.begin(), xs.end(), [](float x) { return x > 10 && x < 310; });
    EXPECT_TRUE(seenMidJump) << "B jumped straight to its end";
    runUntilB();
    expectBSettled();
}

// The grids the effect transitions cut the screen into, from the window's
// size when they start: the page turn's 12 by 16 (16 by 12 when the window is
// wider than high), the tile transitions' (w / h × 12) by 12 on the out
// scene, the splits' 3 columns or rows on the transition itself.
TEST_F(Transitions, EffectTransitionsCutTheScreenIntoTheirGrids) {
    const struct {
        const char* name;
        int32_t orientation;
        Make make;
        bool onTheTransition;
        ccGridSize grid;
    } cases[] = {
        {"page turn, portrait", 1,
         [](float d, CCScene* s) -> Ref<CCTransitionScene> {
             return CCPageTurnTransition::transitionWithDuration(d, s, false);
         },
         false, ccg(12, 16)},
        {"page turn, landscape", 3,
         [](float d, CCScene* s) -> Ref<CCTransitionScene> {
             return CCPageTurnTransition::transitionWithDuration(d, s, false);
         },
         false, ccg(16, 12)},
        {"turn off tiles, portrait", 1, maker<CCTurnOffTilesTransition>(), false, ccg(8, 12)},
        {"fade TR, landscape", 3, maker<CCFadeTRTransition>(), false, ccg(18, 12)},
        {"split columns", 1, maker<CCSplitColsTransition>(), true, ccg(3, 1)},
        {"split rows", 1, maker<CCSplitRowsTransition>(), true, ccg(1, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director->setDeviceOrientation(c.orientation);
        Ref<CCTransitionScene> t = c.make(0.4f, b.get());
        director->replaceScene(t.get());
        frame(1.0 / 30);
        frame(1.0 / 30);
        CCNode* cut = c.onTheTransition ? static_cast<CCNode*>(t.get()) : a.get();
        auto* grid = dynamic_cast<CCGridBase*>(cut->grid());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->gridSize().x, c.grid.x);
        EXPECT_EQ(grid->gridSize().y, c.grid.y);
        EXPECT_LT(runUntilB(), 200);
        director->setDeviceOrientation(1);
        std::swap(a, b);
    }
}

// The orientation picks the way a flip turns: 1 for the X and angular flips,
// 0 for the Y flips, any other value the other way. Seen from the out scene's
// camera a quarter through: the eye has swung to the side of its turn (its x
// plus y, which each flip's tilt of 0, 45 or 90 degrees leaves with that sign).
TEST_F(Transitions, FlipsTurnTheWayTheirOrientationSelects) {
    const struct {
        const char* name;
        Make make;
        bool turnsForward;
    } cases[] = {
        {"flip X 1", oriented<CCFlipXTransition>(1), true},
        {"flip X 0", oriented<CCFlipXTransition>(0), false},
        {"flip Y 0", oriented<CCFlipYTransition>(0), true},
        {"flip Y 1", oriented<CCFlipYTransition>(1), false},
        {"flip angular 1", oriented<CCFlipAngularTransition>(1), true},
        {"flip angular 0", oriented<CCFlipAngularTransition>(0), false},
        {"zoom flip X 1", oriented<CCZoomFlipXTransition>(1), true},
        {"zoom flip X 7", oriented<CCZoomFlipXTransition>(7), false},
        {"zoom flip Y 0", oriented<CCZoomFlipYTransition>(0), true},
        {"zoom flip Y 7", oriented<CCZoomFlipYTransition>(7), false},
        {"zoom flip angular 1", oriented<CCZoomFlipAngularTransition>(1), true},
        {"zoom flip angular 0", oriented<CCZoomFlipAngularTransition>(0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director->replaceScene(c.make(1.0f, b.get()).get());
        for (int i = 0; i < 6; ++i) frame(1.0 / 30);  // the out scene's half-turn is under way
        float ex, ey, ez, cx, cy, cz;
        a->camera()->eyeX(&ex, &ey, &ez);
        a->camera()->centerX(&cx, &cy, &cz);
        const float side = (ex - cx) + (ey - cy);
        if (c.turnsForward)
            EXPECT_GT(side, 0);
        else
            EXPECT_LT(side, 0);
        EXPECT_LT(runUntilB(), 200);
        expectBSettled();
        std::swap(a, b);
    }
}

}  // namespace
