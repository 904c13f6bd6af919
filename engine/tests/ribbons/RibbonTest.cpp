// Ribbons and motion streaks: the band's geometry, segment rollover without a
// gap, fading (including a fade time of 0), segment pooling, pixels, and the
// streak's threshold.
#include <cmath>
#include <regex>

#include "engine/ribbons/CCMotionStreak.h"
#include "engine/ribbons/CCRibbon.h"
#include "engine/testing/ParticleTestSupport.h"

namespace {

class RibbonTest : public particletest::GLTest {
protected:
    static core::Ref<CCRibbon> ribbon(float fade = 1, float length = 20) {
        return CCRibbon::ribbonWithWidth(4, "fire.png", length, ccColor4B{255, 255, 255, 255}, fade);
    }
    // Adds the first point at (0, 0) and then `n` more one point apart along x.
    static void lay(CCRibbon* r, int n, float dt = 0) {
        r->addPointAt(ccp(0, 0), 4);
        for (int i = 1; i <= n; ++i) {
            r->update(dt);
            r->addPointAt(ccp(float(i), 0), 4);
        }
    }
    // Alpha of the first vertex of point i.
    static int alpha(const CCRibbonSegment* s, unsigned i) { return s->colors[i * 8 + 3]; }
};

void expectVertex(const CCRibbonSegment* s, unsigned point, int edge, float x, float y) {
    EXPECT_NEAR(s->verts[point * 6 + edge * 3], x, 1e-4);
    EXPECT_NEAR(s->verts[point * 6 + edge * 3 + 1], y, 1e-4);
    EXPECT_EQ(s->verts[point * 6 + edge * 3 + 2], 0);
}

TEST_F(RibbonTest, FirstPointOnlyRecordsTheSecondBuildsTheFirstQuad) {
    core::Ref<CCRibbon> r = ribbon();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contentSize(), (gfx::Size{32, 32}));
    EXPECT_EQ(r->blendFunc(), kCCBlendFuncStraightAlpha);
    r->update(0.25f);
    r->addPointAt(ccp(0, 0), 4);
    ASSERT_EQ(r->segments().size(), 1u);
    EXPECT_EQ(r->segments()[0]->end, 0u);
    r->update(0.5f);
    r->addPointAt(ccp(10, 0), 4);
    const CCRibbonSegment* s = r->segments()[0].get();
    ASSERT_EQ(s->end, 2u);
    // Half-width 2 across the direction of travel.
    expectVertex(s, 0, 0, 0, 2);
    expectVertex(s, 0, 1, 0, -2);
    expectVertex(s, 1, 0, 10, 2);
    expectVertex(s, 1, 1, 10, -2);
    // V runs 10 / 20 along the band.
    const float coords[8] = {0, 0, 1, 0, 0, 0.5f, 1, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s->coords[i], coords[i]) << i;
    EXPECT_FLOAT_EQ(s->creationTime[0], 0.25f);  // the ribbon time less the last step
    EXPECT_FLOAT_EQ(s->creationTime[1], 0.75f);
}

TEST_F(RibbonTest, FullSegmentContinuesInANewOneWithoutAGap) {
    core::Ref<CCRibbon> r = ribbon();
    lay(r.get(), 49);
    ASSERT_EQ(r->segments().size(), 1u);
    EXPECT_EQ(r->segments()[0]->end, 50u);
    r->addPointAt(ccp(50, 0), 4);
    ASSERT_EQ(r->segments().size(), 2u);
    const CCRibbonSegment* full = r->segments()[0].get();
    const CCRibbonSegment* next = r->segments()[1].get();
    EXPECT_EQ(next->end, 2u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(next->verts[i], full->verts[49 * 6 + i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(next->coords[i], full->coords[49 * 4 + i]);
    EXPECT_EQ(next->creationTime[0], full->creationTime[49]);
    expectVertex(next, 1, 0, 50, 2);
    EXPECT_EQ(std::regex_match(next->description(),
                               std::regex("<CCRibbonSegment = [0-9A-F]{8} \\| end = 2, begin = 0>")),
              true)
        << next->description();
}

TEST_F(RibbonTest, PointsFadeFromTheFrontWithTime) {
    core::Ref<CCRibbon> r = ribbon(1);
    lay(r.get(), 3, 0.5f);  // points made at times 0, 0.5, 1.0, 1.5
    r->update(0.25f);       // ribbon time 1.75
    render(r.get());
    const CCRibbonSegment* s = r->segments()[0].get();
    EXPECT_EQ(s->begin, 2u);  // k = 1.75 and 1.25: faded
    EXPECT_EQ(alpha(s, 0), 0);
    EXPECT_EQ(alpha(s, 1), 0);
    EXPECT_EQ(alpha(s, 2), 63);            // k = 0.75: 255 − 191.25, truncated
    EXPECT_EQ(alpha(s, 3), 191);           // k = 0.25
    EXPECT_EQ(s->colors[3 * 8 + 7], 191);  // both edges
}

TEST_F(RibbonTest, RibbonTimeZeroDrawsTheConstantColourWithoutFading) {
    core::Ref<CCRibbon> r = ribbon(0);
    r->addPointAt(ccp(50, 100), 10);
    r->addPointAt(ccp(150, 100), 10);
    render(r.get());
    EXPECT_EQ(r->segments()[0]->begin, 0u);
    EXPECT_TRUE(spritetest::near(pixel(100, 100), spritetest::rgba(255, 255, 255)));
    EXPECT_EQ(pixel(100, 120), 0u);
    EXPECT_GT(coverage(50, 95, 150, 105), 90 * 8);
    EXPECT_EQ(blendSrc(), GL_ONE);  // the standing blend function is restored
    GLboolean colorArray = GL_FALSE;
    glGetBooleanv(GL_COLOR_ARRAY, &colorArray);
    EXPECT_TRUE(colorArray);
}

TEST_F(RibbonTest, FadeTimeZeroFadesEveryPointOnceTimeRuns) {
    // A point made in this very step has k = 0 / 0: it is faded, never a NaN byte.
    core::Ref<CCRibbon> r = ribbon(0);
    lay(r.get(), 3, 0.5f);
    render(r.get());
    const CCRibbonSegment* s = r->segments()[0].get();
    EXPECT_EQ(s->begin, s->end);
    for (unsigned i = 0; i < s->end; ++i) EXPECT_EQ(alpha(s, i), 0) << i;
    EXPECT_EQ(coverage(0, 0, 320, 480), 0);
}

TEST_F(RibbonTest, FinishedSegmentsArePooledAndReused) {
    core::Ref<CCRibbon> r = ribbon(1);
    lay(r.get(), 50, 0.01f);  // segment 0 full, segment 1 has 2 points
    ASSERT_EQ(r->segments().size(), 2u);
    CCRibbonSegment* first = r->segments()[0].get();
    r->update(5);
    render(r.get());  // every point of segment 0 fades: begin reaches 50
    EXPECT_EQ(first->begin, 50u);
    EXPECT_FALSE(first->finished);
    render(r.get());  // the next drawing marks it finished
    EXPECT_TRUE(first->finished);
    r->addPointAt(ccp(51, 0), 4);
    ASSERT_EQ(r->segments().size(), 1u);
    ASSERT_EQ(r->deletedSegments().size(), 1u);
    EXPECT_EQ(r->deletedSegments()[0].get(), first);
    // Filling segment 1 takes the pooled one back, reset.
    for (int i = 52; r->segments().size() < 2; ++i) r->addPointAt(ccp(float(i), 0), 4);
    EXPECT_EQ(r->segments()[1].get(), first);
    EXPECT_TRUE(r->deletedSegments().empty());
    EXPECT_EQ(first->begin, 0u);
    EXPECT_FALSE(first->finished);
    EXPECT_EQ(first->end, 2u);
}

TEST_F(RibbonTest, RotationAndSideOfLine) {
    const gfx::Point q = CCRibbon::rotatePoint(ccp(2, 0), float(M_PI / 2));
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 2, 1e-6);
    struct Case {
        gfx::Point p;
        float side;
    };
    // Line from (0, 0) to (10, 0).
    for (const Case& c : {Case{{5, 1}, -10}, Case{{5, -1}, 10}, Case{{7, 0}, 0}})
        EXPECT_FLOAT_EQ(CCRibbon::sideOfLine(c.p, ccp(0, 0), ccp(10, 0)), c.side);
}

TEST_F(RibbonTest, StreakAddsPointsOnlyBeyondItsThreshold) {
    core::Ref<CCMotionStreak> streak =
        CCMotionStreak::streakWithFade(1, 5, "fire.png", 8, 32, ccColor4B{255, 255, 255, 255});
    ASSERT_TRUE(streak);
    CCRibbon* r = streak->ribbon();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parent(), streak.get());
    EXPECT_EQ(streak->texture(), r->texture());

    streak->setPosition(ccp(100, 100));
    streak->update(0.1f);  // 141 from (0, 0): the first point, recorded only
    EXPECT_EQ(r->lastLocation(), ccp(100, 100));
    EXPECT_EQ(r->position(), ccp(-100, -100));
    streak->setPosition(ccp(103, 100));
    streak->update(0.1f);  // 3: not beyond 5
    EXPECT_EQ(r->lastLocation(), ccp(100, 100));
    EXPECT_EQ(r->segments()[0]->end, 0u);
    streak->setPosition(ccp(110, 100));
    streak->update(0.1f);  // 10 from the last point
    EXPECT_EQ(r->lastLocation(), ccp(110, 100));
    EXPECT_EQ(r->segments()[0]->end, 2u);
    EXPECT_FLOAT_EQ(r->currentTime(), 0.3f);

    // Drawn where they were laid, whatever the streak's position.
    render(streak.get());
    EXPECT_GT(coverage(100, 96, 110, 104), 40);

    // The streak runs from the scheduler once running (a timer's first tick counts 0).
    streak->onEnter();
    CCScheduler::sharedScheduler()->tick(0.2f);
    CCScheduler::sharedScheduler()->tick(0.2f);
    EXPECT_FLOAT_EQ(r->currentTime(), 0.5f);
    streak->onExit();
    streak->cleanup();
}

}  // namespace
