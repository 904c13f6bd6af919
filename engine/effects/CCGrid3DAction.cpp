/*
 * Computes the vertex positions of the effects that bend the continuous mesh. Init methods store
 * the parameters once the grid size and duration are accepted. After the action has been started
 * on a node, update reads rest vertices with originalVertex, displaces them and writes them with
 * setVertex; both calls reach the grid through the target. Effects based on CCAmplitudeEffect
 * scale their displacement by an amplitude and a rate that a wrapper action can vary between
 * frames.
 */
#include "engine/effects/CCGrid3DAction.h"

#include <cmath>

#include "engine/support/CGPointExtension.h"
#include "platform/core/Exception.h"

using gridfx::kPi;
using gridfx::phase;

namespace {

// Calls f(i, j) for every vertex of a gx × gy grid, columns outer.
template <class F>
void eachVertex(ccGridSize size, F f) {
    // Both bounds are inclusive because n cells have n + 1 vertices along a side: a 10 × 10 grid
    // gives 11 × 11 = 121 calls.
    for (int32_t i = 0; i <= size.x; ++i)
        for (int32_t j = 0; j <= size.y; ++j) f(ccg(i, j));
}

}  // namespace

// ---------------------------------------------------------------------------
// CCWaves3D

core::Ref<CCWaves3D> CCWaves3D::actionWithWaves(int32_t waves, float amplitude, ccGridSize grid,
                                                float duration) {
    return core::makeInitialised(
        new CCWaves3D, [&](CCWaves3D& a) { return a.initWithWaves(waves, amplitude, grid, duration); });
}

bool CCWaves3D::initWithWaves(int32_t waves, float amplitude, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    waves_ = waves;
    setStrength(amplitude);
    return true;
}

void CCWaves3D::update(float t) {
    const float phi = phase(t, waves_), a = strengthNow();
    eachVertex(gridSize_, [&](ccGridSize p) {
        ccVertex3F v = originalVertex(p);
        // The phase advances 0.01 radian per unit of x + y, so crests lie about 628 units (2π /
        // 0.01) apart in that sum.
        v.z += sinf(phi + (v.x + v.y) * .01f) * a;
        setVertex(p, v);
    });
}

core::Ref<CCAction> CCWaves3D::copy() const {
    core::Ref<CCWaves3D> c = sameClass<CCWaves3D>();
    c->initWithWaves(waves_, amplitude_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCFlipX3D, CCFlipY3D

core::Ref<CCFlipX3D> CCFlipX3D::actionWithDuration(float duration) {
    return core::makeInitialised(new CCFlipX3D, [&](CCFlipX3D& a) { return a.initWithDuration(duration); });
}

bool CCFlipX3D::initWithDuration(float duration) {
    return initWithSize(ccg(1, 1), duration);
}

bool CCFlipX3D::initWithSize(ccGridSize gridSize, float duration) {
    // update moves just the four corners of a single cell; in a finer grid the other vertices
    // would stay at rest while those four turned.
    if (gridSize.x != 1 || gridSize.y != 1) throw core::Exception("FlipX3D", "Grid size must be (1,1)");
    return CCGrid3DAction::initWithSize(gridSize, duration);
}

namespace {

// One flip frame along one axis: `get`/`set` read and write that axis of a
// vertex; `low` and `high` name the vertex pairs on each side of the axis.
struct FlipAxis {
    float ccVertex3F::*axis;
    ccGridSize lowPair[2];
    ccGridSize highPair[2];
};

// Puts the low side at d and pulls the high side back by d, so the two have changed places when t
// reaches 1. With X = 480 and t = 0.5, mx is about 0.707 and d about 140.6: the sides stand near
// 140.6 and 339.4, at depths +120 and -120. The arithmetic relies on the low side resting at 0.
void flip(CCGrid3DAction* action, float t, const FlipAxis& a) {
    const float angle = kPi * t;
    const float mz = sinf(angle);
    const float mx = cosf(angle / 2);
    const ccVertex3F p = action->originalVertex(ccg(1, 1));
    const ccVertex3F q = action->originalVertex(ccg(0, 0));
    // A reused grid may have a flipped picture as its rest shape, with vertex (0,0) on the far
    // side. Comparing opposite corners detects this and swaps the pairs, so left still means the
    // side near 0.
    const bool normal = p.*a.axis > q.*a.axis;
    const float X = normal ? p.*a.axis : q.*a.axis;
    const ccGridSize* left = normal ? a.lowPair : a.highPair;
    const ccGridSize* right = normal ? a.highPair : a.lowPair;
    const float d = X - X * mx;
    const float dz = fabsf(floorf(X * mz * 0.25f));
    for (int k = 0; k < 2; ++k) {
        ccVertex3F v = action->originalVertex(left[k]);
        v.*a.axis = d;
        v.z += dz;
        action->setVertex(left[k], v);
    }
    for (int k = 0; k < 2; ++k) {
        ccVertex3F v = action->originalVertex(right[k]);
        v.*a.axis -= d;
        v.z -= dz;
        action->setVertex(right[k], v);
    }
}

}  // namespace

void CCFlipX3D::update(float t) {
    flip(this, t, FlipAxis{&ccVertex3F::x, {ccg(0, 0), ccg(0, 1)}, {ccg(1, 0), ccg(1, 1)}});
}

core::Ref<CCAction> CCFlipX3D::copy() const {
    // CCFlipY3D has no copy of its own and comes through here, so the new object must be of the
    // receiver's class, not a plain CCFlipX3D.
    core::Ref<CCFlipX3D> c = sameClass<CCFlipX3D>();
    c->initWithDuration(duration());
    return c;
}

core::Ref<CCFlipY3D> CCFlipY3D::actionWithDuration(float duration) {
    return core::makeInitialised(new CCFlipY3D, [&](CCFlipY3D& a) { return a.initWithDuration(duration); });
}

void CCFlipY3D::update(float t) {
    flip(this, t, FlipAxis{&ccVertex3F::y, {ccg(0, 0), ccg(1, 0)}, {ccg(0, 1), ccg(1, 1)}});
}

// ---------------------------------------------------------------------------
// CCLens3D

core::Ref<CCLens3D> CCLens3D::actionWithPosition(gfx::Point position, float radius, ccGridSize grid,
                                                 float duration) {
    return core::makeInitialised(
        new CCLens3D, [&](CCLens3D& a) { return a.initWithPosition(position, radius, grid, duration); });
}

bool CCLens3D::initWithPosition(gfx::Point position, float radius, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    position_ = position;
    radius_ = radius;
    lensEffect_ = 0.7f;
    lastPosition_ = gfx::Point{-1, -1};
    return true;
}

void CCLens3D::update(float) {
    // The bulge depends on the position and not on t, so an unmoved lens keeps the vertices
    // already in the grid. A new lensEffect_ alone shows only after the next move.
    if (position_.x == lastPosition_.x && position_.y == lastPosition_.y) return;
    eachVertex(gridSize_, [&](ccGridSize p) {
        ccVertex3F v = originalVertex(p);
        const gfx::Point vect = ccpSub(position_, gfx::Point{v.x, v.y});
        const float r = ccpLength(vect);
        if (r < radius_) {
            float pre = (radius_ - r) / radius_;
            if (pre == 0) pre = 0.001f;
            // This line and the next give newR = radius · pre^lensEffect. With radius 100, r = 50
            // and effect 0.7, pre is 0.5, newR about 61.6, and the vertex rises by about 43.1.
            const float l = logf(pre) * lensEffect_;
            const float newR = expf(l) * radius_;
            // A zero vector has no direction to normalise, so a vertex exactly at the centre skips
            // this step.
            if (ccpLength(vect) > 0) {
                const gfx::Point n = ccpNormalize(vect);
                const gfx::Point nv = gfx::Point{n.x * newR, n.y * newR};
                v.z += ccpLength(nv) * lensEffect_;
            }
        }
        // Written outside the radius too, so that vertices the lens has moved away from return to
        // rest.
        setVertex(p, v);
    });
    lastPosition_ = position_;
}

core::Ref<CCAction> CCLens3D::copy() const {
    core::Ref<CCLens3D> c = sameClass<CCLens3D>();
    c->initWithPosition(position_, radius_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCRipple3D

core::Ref<CCRipple3D> CCRipple3D::actionWithPosition(gfx::Point position, float radius, int32_t waves,
                                                     float amplitude, ccGridSize grid, float duration) {
    return core::makeInitialised(new CCRipple3D, [&](CCRipple3D& a) {
        return a.initWithPosition(position, radius, waves, amplitude, grid, duration);
    });
}

bool CCRipple3D::initWithPosition(gfx::Point position, float radius, int32_t waves, float amplitude,
                                  ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    position_ = position;
    radius_ = radius;
    waves_ = waves;
    setStrength(amplitude);
    return true;
}

void CCRipple3D::update(float t) {
    const float phi = phase(t, waves_), a = strengthNow();
    eachVertex(gridSize_, [&](ccGridSize p) {
        ccVertex3F v = originalVertex(p);
        const float d = ccpLength(ccpSub(position_, gfx::Point{v.x, v.y}));
        if (d < radius_) {
            // r counts inward from the rim, so rate runs from 0 there to 1 at the centre and the
            // edge shows no step. Radius 100 and d = 50 give r = 50 and rate 0.25.
            const float r = radius_ - d;
            const float rate = powf(r / radius_, 2);
            // Rings are about 63 units (2π / 0.1) apart. Because r shrinks outward, a growing phi
            // moves them away from the centre.
            v.z += sinf(phi + r * 0.1f) * a * rate;
        }
        setVertex(p, v);
    });
}

core::Ref<CCAction> CCRipple3D::copy() const {
    core::Ref<CCRipple3D> c = sameClass<CCRipple3D>();
    c->initWithPosition(position_, radius_, waves_, amplitude_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCShaky3D

core::Ref<CCShaky3D> CCShaky3D::actionWithRange(int32_t range, bool shakeZ, ccGridSize grid, float duration) {
    return core::makeInitialised(
        new CCShaky3D, [&](CCShaky3D& a) { return a.initWithRange(range, shakeZ, grid, duration); });
}

bool CCShaky3D::initWithRange(int32_t range, bool shakeZ, ccGridSize grid, float duration) {
    CORE_ASSERT(range >= 0, "Shaky3D: range must not be negative");
    if (!initWithSize(grid, duration)) return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

void CCShaky3D::update(float) {
    eachVertex(gridSize_, [&](ccGridSize p) {
        ccVertex3F v = originalVertex(p);
        // Each axis draws its own offset. As t is ignored, the last frame shakes as hard as the
        // first and leaves the mesh displaced.
        v.x += gridfx::randomOffset(randrange_);
        v.y += gridfx::randomOffset(randrange_);
        if (shakeZ_) v.z += gridfx::randomOffset(randrange_);
        setVertex(p, v);
    });
}

core::Ref<CCAction> CCShaky3D::copy() const {
    core::Ref<CCShaky3D> c = sameClass<CCShaky3D>();
    c->initWithRange(randrange_, shakeZ_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCLiquid

core::Ref<CCLiquid> CCLiquid::actionWithWaves(int32_t waves, float amplitude, ccGridSize grid,
                                              float duration) {
    return core::makeInitialised(
        new CCLiquid, [&](CCLiquid& a) { return a.initWithWaves(waves, amplitude, grid, duration); });
}

bool CCLiquid::initWithWaves(int32_t waves, float amplitude, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    waves_ = waves;
    setStrength(amplitude);
    return true;
}

void CCLiquid::update(float t) {
    const float phi = phase(t, waves_), a = strengthNow();
    // Starting at 1 and stopping before the size skips the border: a 10 × 10 grid moves 9 × 9 = 81
    // of its 121 vertices, and a grid one cell wide or high moves none.
    for (int32_t i = 1; i < gridSize_.x; ++i) {
        for (int32_t j = 1; j < gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            v.x = v.x + sinf(phi + v.x * .01f) * a;
            v.y = v.y + sinf(phi + v.y * .01f) * a;
            setVertex(ccg(i, j), v);
        }
    }
}

core::Ref<CCAction> CCLiquid::copy() const {
    core::Ref<CCLiquid> c = sameClass<CCLiquid>();
    c->initWithWaves(waves_, amplitude_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCWaves

core::Ref<CCWaves> CCWaves::actionWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical,
                                            ccGridSize grid, float duration) {
    return core::makeInitialised(new CCWaves, [&](CCWaves& a) {
        return a.initWithWaves(waves, amplitude, horizontal, vertical, grid, duration);
    });
}

bool CCWaves::initWithWaves(int32_t waves, float amplitude, bool horizontal, bool vertical, ccGridSize grid,
                            float duration) {
    if (!initWithSize(grid, duration)) return false;
    waves_ = waves;
    setStrength(amplitude);
    horizontal_ = horizontal;
    vertical_ = vertical;
    return true;
}

void CCWaves::update(float t) {
    const float phi = phase(t, waves_), a = strengthNow();
    eachVertex(gridSize_, [&](ccGridSize p) {
        ccVertex3F v = originalVertex(p);
        if (vertical_) v.x = v.x + sinf(phi + v.y * .01f) * a;
        // With both flags set, this wave reads the x already shifted above, so swapping the two
        // lines would change the shape.
        if (horizontal_) v.y = v.y + sinf(phi + v.x * .01f) * a;
        setVertex(p, v);
    });
}

core::Ref<CCAction> CCWaves::copy() const {
    core::Ref<CCWaves> c = sameClass<CCWaves>();
    c->initWithWaves(waves_, amplitude_, horizontal_, vertical_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCTwirl

core::Ref<CCTwirl> CCTwirl::actionWithPosition(gfx::Point position, int32_t twirls, float amplitude,
                                               ccGridSize grid, float duration) {
    return core::makeInitialised(new CCTwirl, [&](CCTwirl& a) {
        return a.initWithPosition(position, twirls, amplitude, grid, duration);
    });
}

bool CCTwirl::initWithPosition(gfx::Point position, int32_t twirls, float amplitude, ccGridSize grid,
                               float duration) {
    if (!initWithSize(grid, duration)) return false;
    setPosition(position);
    twirls_ = twirls;
    setStrength(amplitude);
    return true;
}

void CCTwirl::update(float t) {
    const gfx::Point c = position_;
    // cos(π/2 + p) equals -sin(p), so a phase of 0 gives no rotation.
    const float turn = cosf(1.5707964f + phase(t, twirls_));
    const float strength = 0.1f * amplitude_ * amplitudeRate_;
    eachVertex(gridSize_, [&](ccGridSize p) {
        ccVertex3F v = originalVertex(p);
        // The distance is counted in cells from the middle of the grid, so position_ is just the
        // pivot and does not affect the angle. On a 10 × 10 grid, corner (0,0) has r of about
        // 7.07; with turn 1 and strength 0.1, alpha is about 0.71 radian.
        const gfx::Point avg{float(p.x) - float(gridSize_.x) / 2.0f, float(p.y) - float(gridSize_.y) / 2.0f};
        const float r = ccpLength(avg);
        const float alpha = r * turn * strength;
        // Both offsets are taken before v.x is overwritten, because the v.y line still needs the
        // old x.
        const float dx = v.x - c.x, dy = v.y - c.y;
        v.x = cosf(alpha) * dx + sinf(alpha) * dy + c.x;
        v.y = -sinf(alpha) * dx + cosf(alpha) * dy + c.y;
        setVertex(p, v);
    });
}

core::Ref<CCAction> CCTwirl::copy() const {
    core::Ref<CCTwirl> c = sameClass<CCTwirl>();
    c->initWithPosition(position_, twirls_, amplitude_, gridSize_, duration());
    return c;
}
