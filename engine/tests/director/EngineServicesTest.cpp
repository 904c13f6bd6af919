// The engine's services as the director installs them when it is made
// (engine::installEngineServices()): the shared touch dispatcher behind the
// GL view, though nothing referred to it before the view was attached; and
// end()'s purges, which reach the real singletons in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CCActionManager.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/testing/TouchTestSupport.h"
#include "engine/tests/director/DirectorHarness.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Ref.h"

using namespace directortest;

namespace {

TEST(EngineServices, AViewAttachedToTheDirectorDeliversTouchesToTheSharedDispatcher) {
    // Nothing has asked for the dispatcher yet: attaching the view must find it.
    SteppedClock clock;
    VariantStage env(Variant::Timer, clock);
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    ASSERT_EQ(env.view()->touchDelegate(), static_cast<EAGLTouchDelegate*>(dispatcher));

    std::vector<std::string> log;
    auto probe = touchtest::Probe::make("p", &log);
    probe->claims = [](ui::Touch*) { return true; };
    dispatcher->addTargetedDelegate(probe.get(), 0, true);
    gl::PointerEvent event;
    event.x = 10;
    event.y = 20;
    event.timestamp = 1;
    for (auto phase : {gl::PointerEvent::Phase::Began, gl::PointerEvent::Phase::Ended}) {
        event.phase = phase;
        event.timestamp += 0.01;
        env.view()->handlePointerEvent(event);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"p:began", "p:ended"}));
    dispatcher->removeAllDelegates();
}

TEST(EngineServices, EndPurgesEachSingletonInItsOrder) {
    RecordedPurges purges;
    SteppedClock clock;
    VariantStage env(Variant::Timer, clock);
    const core::Weak<CCSpriteFrameCache> frames(CCSpriteFrameCache::sharedSpriteFrameCache());
    const core::Weak<CCScheduler> scheduler(CCScheduler::sharedScheduler());
    const core::Weak<CCActionManager> actions(CCActionManager::sharedManager());
    const core::Weak<CCTextureCache> textures(CCTextureCache::sharedTextureCache());

    events().clear();
    env.director()->end();
    EXPECT_EQ(events(), purgeLines());
    EXPECT_TRUE(frames.expired());
    EXPECT_TRUE(scheduler.expired());
    EXPECT_TRUE(actions.expired());
    EXPECT_TRUE(textures.expired());
}

TEST(EngineServices, AMemoryWarningPurgesTheBitmapFontsThenTheTextures) {
    RecordedPurges purges;
    SteppedClock clock;
    VariantStage env(Variant::Timer, clock);
    const core::Weak<CCTextureCache> textures(CCTextureCache::sharedTextureCache());

    events().clear();
    env.director()->purgeCachedData();
    EXPECT_EQ(events(), (std::vector<std::string>{"purge bitmap-font cache", "purge texture cache"}));
    EXPECT_TRUE(textures.expired());
}

}  // namespace
