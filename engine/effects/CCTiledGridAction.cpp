// Sections: CCShakyTiles3D, CCShatteredTiles3D · CCShuffleTiles · the tile fades · CCTurnOffTiles ·
//     CCWavesTiles3D, CCJumpTiles3D · CCSplitCols, CCSplitRows

#include "engine/effects/CCTiledGridAction.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCNode.h"

using gridfx::kPi;
using gridfx::phase;
using gridfx::randomOffset;

namespace {

// Calls f(cell) for every tile of the grid, columns outer.
template <class F>
void eachTile(ccGridSize size, F f) {
    // The n-th call gets cell (n / size.y, n % size.y): a grid of 4 × 3 is visited as (0,0),
    // (0,1), (0,2), (1,0) and so on. CCShuffleTiles numbers its tiles the same way, so swapping
    // the loops would pair tiles with the wrong moves. A size of 0 on either axis makes no call.
    for (int32_t i = 0; i < size.x; ++i)
        for (int32_t j = 0; j < size.y; ++j) f(ccg(i, j));
}

// Adds `d` to one coordinate of the four corners.
void shiftQuad(ccQuad3& q, float ccVertex3F::*axis, float d) {
    // All four corners get the same amount, so the tile moves without changing shape.
    q.bl.*axis += d;
    q.br.*axis += d;
    q.tl.*axis += d;
    q.tr.*axis += d;
}

// Random offsets of `range` on x, then y, then (when `z`) z of every corner.
void shakeQuad(ccQuad3& q, int32_t range, bool z) {
    // The order of the draws is part of the result: for a given rand() state, going corner by
    // corner instead of axis by axis would give a different picture. Without `z` no numbers are
    // drawn for it, so the flag also changes what later tiles receive.
    ccVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (ccVertex3F* c : corners) c->x += randomOffset(range);
    for (ccVertex3F* c : corners) c->y += randomOffset(range);
    if (z)
        for (ccVertex3F* c : corners) c->z += randomOffset(range);
}

// The step of the action's target grid.
gfx::Point gridStep(const CCAction* action) {
    CCNode* node = targetAs<CCNode>(action, "a node");
    // The cast gives null both for a node without a grid and for a grid of another type; the
    // assert below covers the two cases before the step is read.
    CCGridBase* grid = node ? dynamic_cast<CCGridBase*>(node->grid()) : nullptr;
    CORE_ASSERT(grid != nullptr, action->className() + ": the target has no grid");
    return grid->step();
}

// Seeds rand() unless seed is −1, and makes a shuffled order of count tiles.
std::vector<int32_t> shuffledOrder(int32_t seed, int32_t count) {
    // With −1 the generator goes on from its current state, so each start gives a new order. With
    // another seed the same order comes back, but rand() is reseeded for the whole program.
    if (seed != -1) srand(static_cast<unsigned>(seed));
    std::vector<int32_t> order(static_cast<size_t>(count));
    // The list starts as 0 to count − 1 and is then shuffled in place, so it is a permutation: no
    // tile number is missing or repeated.
    std::iota(order.begin(), order.end(), 0);
    gridfx::shuffle(order.data(), count);
    return order;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCShakyTiles3D, CCShatteredTiles3D

core::Ref<CCShakyTiles3D> CCShakyTiles3D::actionWithRange(int32_t range, bool shakeZ, ccGridSize grid,
                                                          float duration) {
    return core::makeInitialised(new CCShakyTiles3D, [&](CCShakyTiles3D& a) {
        return a.initWithRange(range, shakeZ, grid, duration);
    });
}

bool CCShakyTiles3D::initWithRange(int32_t range, bool shakeZ, ccGridSize grid, float duration) {
    CORE_ASSERT(range >= 0, "ShakyTiles3D: range must not be negative");
    if (!initWithSize(grid, duration)) return false;
    // The fields are set only after the base accepted the grid and duration; a refused init leaves
    // them as they were.
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

void CCShakyTiles3D::update(float) {
    // The progress value is ignored. Each frame starts again from the rest quad, so the jitter
    // doesn't add up and no corner strays further than one random offset from its place.
    eachTile(gridSize_, [&](ccGridSize p) {
        ccQuad3 q = originalTile(p);
        shakeQuad(q, randrange_, shakeZ_);
        setTile(p, q);
    });
}

core::Ref<CCAction> CCShakyTiles3D::copy() const {
    core::Ref<CCShakyTiles3D> c = sameClass<CCShakyTiles3D>();
    // The copy goes through the same init with the stored parameters, so it takes over the
    // settings and none of the progress of this action.
    c->initWithRange(randrange_, shakeZ_, gridSize_, duration());
    return c;
}

core::Ref<CCShatteredTiles3D> CCShatteredTiles3D::actionWithRange(int32_t range, bool shatterZ,
                                                                  ccGridSize grid, float duration) {
    return core::makeInitialised(new CCShatteredTiles3D, [&](CCShatteredTiles3D& a) {
        return a.initWithRange(range, shatterZ, grid, duration);
    });
}

bool CCShatteredTiles3D::initWithRange(int32_t range, bool shatterZ, ccGridSize grid, float duration) {
    CORE_ASSERT(range >= 0, "ShatteredTiles3D: range must not be negative");
    if (!initWithSize(grid, duration)) return false;
    randrange_ = range;
    // Clearing the flag here lets an action that is initialised again throw its tiles once more.
    // copy() relies on this too, as it goes through this init.
    once_ = false;
    shatterZ_ = shatterZ;
    return true;
}

void CCShatteredTiles3D::update(float) {
    // Later frames leave the mesh alone, so the tiles keep the offsets of the first one. The flag
    // belongs to the object and startWithTarget isn't overridden to clear it.
    if (once_) return;
    eachTile(gridSize_, [&](ccGridSize p) {
        ccQuad3 q = originalTile(p);
        shakeQuad(q, randrange_, shatterZ_);
        setTile(p, q);
    });
    once_ = true;
}

core::Ref<CCAction> CCShatteredTiles3D::copy() const {
    core::Ref<CCShatteredTiles3D> c = sameClass<CCShatteredTiles3D>();
    c->initWithRange(randrange_, shatterZ_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCShuffleTiles

core::Ref<CCShuffleTiles> CCShuffleTiles::actionWithSeed(int32_t seed, ccGridSize grid, float duration) {
    return core::makeInitialised(new CCShuffleTiles,
                                 [&](CCShuffleTiles& a) { return a.initWithSeed(seed, grid, duration); });
}

bool CCShuffleTiles::initWithSeed(int32_t seed, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    seed_ = seed;
    return true;
}

ccGridSize CCShuffleTiles::getDelta(ccGridSize pos) const {
    // The index counts column by column, as eachTile does. The order must already be filled by
    // startWithTarget; at() throws when the index lies outside it.
    const int32_t e = tilesOrder_.at(size_t(pos.x) * size_t(gridSize_.y) + size_t(pos.y));
    // The number found is turned back into a cell and the own cell is subtracted. In a 4 × 3 grid,
    // tile (1,2) has index 5; if the order holds 7 there, the target is cell (2,1) and the move is
    // (1,−1).
    return ccg(e / gridSize_.y - pos.x, e % gridSize_.y - pos.y);
}

void CCShuffleTiles::placeTile(ccGridSize pos, const Tile& tile) {
    ccQuad3 q = originalTile(pos);
    const gfx::Point step = gridStep(this);
    // The offset in cells is scaled to points and cut toward zero, so tiles move in whole points.
    // With a step of 32, an offset of 0.3 cells is 9.6 and becomes 9, while −0.3 becomes −9.
    shiftQuad(q, &ccVertex3F::x, float(int32_t(tile.position.x * step.x)));
    shiftQuad(q, &ccVertex3F::y, float(int32_t(tile.position.y * step.y)));
    setTile(pos, q);
}

void CCShuffleTiles::startWithTarget(core::Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    tilesCount_ = gridSize_.x * gridSize_.y;
    // The order has to exist before the loop below, because getDelta reads it for every tile. Both
    // lists are rebuilt at each start, so a second run doesn't inherit the moves of the first.
    tilesOrder_ = shuffledOrder(seed_, tilesCount_);
    tiles_.clear();
    tiles_.reserve(size_t(tilesCount_));
    eachTile(gridSize_, [&](ccGridSize p) {
        tiles_.push_back(Tile{gfx::Point{float(p.x), float(p.y)}, getDelta(p)});
    });
}

void CCShuffleTiles::update(float t) {
    size_t k = 0;
    eachTile(gridSize_, [&](ccGridSize p) {
        // The list was filled by eachTile in the same order, so a running counter finds the tile
        // of cell `p`. It is empty until startWithTarget has run, which must therefore come first.
        Tile& tile = tiles_[k++];
        // The offset is computed from the whole move and not added to the last one, so a skipped
        // frame does no harm: a move of (2,−1) at t = 0.5 gives (1,−0.5).
        tile.position = gfx::Point{float(tile.delta.x) * t, float(tile.delta.y) * t};
        placeTile(p, tile);
    });
}

core::Ref<CCAction> CCShuffleTiles::copy() const {
    core::Ref<CCShuffleTiles> c = sameClass<CCShuffleTiles>();
    c->initWithSeed(seed_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// The tile fades

float CCFadeOutTRTiles::testFunc(ccGridSize pos, float time) {
    // The front is a diagonal that moves from the bottom left to the top right. In a 4 × 4 grid at
    // time 0.5, n is 4: tile (1,1) gives (2/4)^6, about 0.016, and is nearly gone, while (2,2)
    // gives 1 and is whole.
    const float n = float(gridSize_.y) * time + float(gridSize_.x) * time;
    // At time 0 the division below would be by zero; returning 1 shows every tile whole on the
    // first frame.
    if (n == 0) return 1.0f;
    return powf(float(pos.x + pos.y) / n, 6);
}

void CCFadeOutTRTiles::turnOnTile(ccGridSize pos) {
    setTile(pos, originalTile(pos));
}

void CCFadeOutTRTiles::turnOffTile(ccGridSize pos) {
    // A quad with all corners at the origin has no area, so nothing of the tile is drawn. The cell
    // itself stays in the mesh and turnOnTile can bring it back.
    setTile(pos, ccQuad3{});
}

void CCFadeOutTRTiles::transformTile(ccGridSize pos, float distance) {
    ccQuad3 q = originalTile(pos);
    const gfx::Point step = gridStep(this);
    // Each side moves toward the centre by half of the lost size. With a step of 32 and a distance
    // of 0.25, dx is 16 × 0.75 = 12, so a tile 32 wide keeps 8, a quarter. A distance of 1 would
    // leave it whole, 0 would shrink it to a point.
    const float dx = step.x / 2 * (1.0f - distance), dy = step.y / 2 * (1.0f - distance);
    q.bl.x += dx;
    q.bl.y += dy;
    q.br.x -= dx;
    q.br.y += dy;
    q.tl.x += dx;
    q.tl.y -= dy;
    q.tr.x -= dx;
    q.tr.y -= dy;
    setTile(pos, q);
}

void CCFadeOutTRTiles::update(float t) {
    eachTile(gridSize_, [&](ccGridSize p) {
        // testFunc and transformTile are virtual, so the derived fades replace the front or the
        // way of shrinking and share this loop. Every tile is set again on each frame from its
        // rest quad, so the picture depends on `t` alone.
        const float d = testFunc(p, t);
        if (d == 0)
            turnOffTile(p);
        else if (d < 1)
            transformTile(p, d);
        else
            turnOnTile(p);
    });
}

float CCFadeOutBLTiles::testFunc(ccGridSize pos, float time) {
    const int32_t sum = pos.x + pos.y;
    // Tile (0,0) would divide by zero, so it counts as whole at any time.
    if (sum == 0) return 1.0f;
    // Here the front runs back from the top right as time grows. In a 4 × 4 grid at time 0.5, tile
    // (3,3) gives (4/6)^6, about 0.088, and tile (2,2) gives 1. At time 1 the numerator is 0,
    // which update takes as off.
    return powf((float(gridSize_.y) * (1 - time) + float(gridSize_.x) * (1 - time)) / float(sum), 6);
}

float CCFadeOutUpTiles::testFunc(ccGridSize pos, float time) {
    const float n = float(gridSize_.y) * time;
    if (n == 0) return 1.0f;
    // Only the row counts, so a whole row changes together. With 10 rows at time 0.5, n is 5: row
    // 4 gives 0.8^6, about 0.26, and row 5 is still whole.
    return powf(float(pos.y) / n, 6);
}

void CCFadeOutUpTiles::transformTile(ccGridSize pos, float distance) {
    ccQuad3 q = originalTile(pos);
    // Only y changes, so a tile keeps its full width and closes toward its horizontal middle line.
    // CCFadeOutDownTiles inherits this.
    const float dy = gridStep(this).y / 2 * (1.0f - distance);
    q.bl.y += dy;
    q.br.y += dy;
    q.tl.y -= dy;
    q.tr.y -= dy;
    setTile(pos, q);
}

float CCFadeOutDownTiles::testFunc(ccGridSize pos, float time) {
    // Row 0 would divide by zero, so it counts as whole at any time.
    if (pos.y == 0) return 1.0f;
    // The numerator falls with time, so the highest rows drop below 1 first. With 10 rows at time
    // 0.5, row 9 gives (5/9)^6, about 0.03, and row 5 gives 1.
    return powf(float(gridSize_.y) * (1 - time) / float(pos.y), 6);
}

// ---------------------------------------------------------------------------
// CCTurnOffTiles

core::Ref<CCTurnOffTiles> CCTurnOffTiles::actionWithSeed(int32_t seed, ccGridSize grid, float duration) {
    return core::makeInitialised(new CCTurnOffTiles,
                                 [&](CCTurnOffTiles& a) { return a.initWithSeed(seed, grid, duration); });
}

bool CCTurnOffTiles::initWithSeed(int32_t seed, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    seed_ = seed;
    return true;
}

void CCTurnOffTiles::turnOnTile(ccGridSize pos) {
    setTile(pos, originalTile(pos));
}

void CCTurnOffTiles::turnOffTile(ccGridSize pos) {
    setTile(pos, ccQuad3{});
}

void CCTurnOffTiles::startWithTarget(core::Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    tilesCount_ = gridSize_.x * gridSize_.y;
    // The order is drawn once per start and update only reads it, so a tile that went off stays
    // off while `t` grows.
    tilesOrder_ = shuffledOrder(seed_, tilesCount_);
}

void CCTurnOffTiles::update(float t) {
    // The first `l` entries of the order are off. With 48 tiles, t = 0.5 turns off 24 and t = 1
    // all of them. A value outside 0 to 1 is harmless, since `l` is only compared with an index
    // that stays in range.
    const int32_t l = int32_t(t * float(tilesCount_));
    for (int32_t i = 0; i < tilesCount_; ++i) {
        const int32_t e = tilesOrder_[size_t(i)];
        const ccGridSize p = ccg(e / gridSize_.y, e % gridSize_.y);
        if (i < l)
            turnOffTile(p);
        else
            turnOnTile(p);
    }
}

core::Ref<CCAction> CCTurnOffTiles::copy() const {
    core::Ref<CCTurnOffTiles> c = sameClass<CCTurnOffTiles>();
    // The seed is handed on, not the shuffled order; the copy makes its own order when it starts.
    c->initWithSeed(seed_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCWavesTiles3D, CCJumpTiles3D

core::Ref<CCWavesTiles3D> CCWavesTiles3D::actionWithWaves(int32_t waves, float amplitude, ccGridSize grid,
                                                          float duration) {
    return core::makeInitialised(new CCWavesTiles3D, [&](CCWavesTiles3D& a) {
        return a.initWithWaves(waves, amplitude, grid, duration);
    });
}

bool CCWavesTiles3D::initWithWaves(int32_t waves, float amplitude, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    waves_ = waves;
    setStrength(amplitude);
    return true;
}

void CCWavesTiles3D::update(float t) {
    // Phase and strength are the same for the whole mesh, so they are computed once per frame.
    const float phi = phase(t, waves_), a = strengthNow();
    eachTile(gridSize_, [&](ccGridSize p) {
        ccQuad3 q = originalTile(p);
        // The wave is sampled at the bottom-left corner only and all four corners get that height,
        // which keeps the tile flat. The factor .01 sets the wave length: tiles whose x + y differ
        // by 100 are one radian apart.
        const float z = sinf(phi + (q.bl.y + q.bl.x) * .01f) * a;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
        setTile(p, q);
    });
}

core::Ref<CCAction> CCWavesTiles3D::copy() const {
    core::Ref<CCWavesTiles3D> c = sameClass<CCWavesTiles3D>();
    // Only the amplitude is passed on, not the current amplitude rate.
    c->initWithWaves(waves_, amplitude_, gridSize_, duration());
    return c;
}

core::Ref<CCJumpTiles3D> CCJumpTiles3D::actionWithJumps(int32_t jumps, float amplitude, ccGridSize grid,
                                                        float duration) {
    return core::makeInitialised(new CCJumpTiles3D, [&](CCJumpTiles3D& a) {
        return a.initWithJumps(jumps, amplitude, grid, duration);
    });
}

bool CCJumpTiles3D::initWithJumps(int32_t jumps, float amplitude, ccGridSize grid, float duration) {
    if (!initWithSize(grid, duration)) return false;
    jumps_ = jumps;
    setStrength(amplitude);
    return true;
}

void CCJumpTiles3D::update(float t) {
    const float s1 = sinf(phase(t, jumps_)) * amplitude_ * amplitudeRate_;
    // The extra 1 adds half a turn, which flips the sign of the sine. With one jump, amplitude 40
    // and rate 1, t = 0.125 gives sin(1.25π) × 40, about −28.
    const float s2 = amplitudeRate_ * (amplitude_ * sinf((2 * t * float(jumps_) + 1) * kPi));
    eachTile(gridSize_, [&](ccGridSize p) {
        ccQuad3 q = originalTile(p);
        // The parity of x + y makes a checkerboard, so tiles that share an edge get different
        // heights.
        shiftQuad(q, &ccVertex3F::z, (p.x + p.y) % 2 == 0 ? s1 : s2);
        setTile(p, q);
    });
}

core::Ref<CCAction> CCJumpTiles3D::copy() const {
    core::Ref<CCJumpTiles3D> c = sameClass<CCJumpTiles3D>();
    c->initWithJumps(jumps_, amplitude_, gridSize_, duration());
    return c;
}

// ---------------------------------------------------------------------------
// CCSplitCols, CCSplitRows

core::Ref<CCSplitCols> CCSplitCols::actionWithCols(int32_t cols, float duration) {
    return core::makeInitialised(new CCSplitCols,
                                 [&](CCSplitCols& a) { return a.initWithCols(cols, duration); });
}

bool CCSplitCols::initWithCols(int32_t cols, float duration) {
    // One row only: each tile is a whole column, and update needs to visit just row 0.
    if (!initWithSize(ccg(cols, 1), duration)) return false;
    cols_ = cols;
    return true;
}

void CCSplitCols::startWithTarget(core::Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // The size is read once per start, so a change of the window during the run doesn't alter the
    // distance.
    winSize_ = CCDirector::sharedDirector()->winSize();
}

void CCSplitCols::update(float t) {
    for (int32_t i = 0; i < gridSize_.x; ++i) {
        ccQuad3 q = originalTile(ccg(i, 0));
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        // The shift is measured from the rest quad. With a window height of 320 and t = 0.25,
        // column 0 lies 80 points lower and column 1 80 points higher; at t = 1 each has moved by
        // a full window height.
        shiftQuad(q, &ccVertex3F::y, direction * winSize_.height * t);
        setTile(ccg(i, 0), q);
    }
}

core::Ref<CCAction> CCSplitCols::copy() const {
    core::Ref<CCSplitCols> c = sameClass<CCSplitCols>();
    c->initWithCols(cols_, duration());
    return c;
}

core::Ref<CCSplitRows> CCSplitRows::actionWithRows(int32_t rows, float duration) {
    return core::makeInitialised(new CCSplitRows,
                                 [&](CCSplitRows& a) { return a.initWithRows(rows, duration); });
}

bool CCSplitRows::initWithRows(int32_t rows, float duration) {
    // One column only: each tile is a whole row.
    if (!initWithSize(ccg(1, rows), duration)) return false;
    rows_ = rows;
    return true;
}

void CCSplitRows::startWithTarget(core::Object* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    winSize_ = CCDirector::sharedDirector()->winSize();
}

void CCSplitRows::update(float t) {
    for (int32_t j = 0; j < gridSize_.y; ++j) {
        ccQuad3 q = originalTile(ccg(0, j));
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        // As in CCSplitCols but along x: with a width of 480 and t = 0.5, row 0 lies 240 points to
        // the left and row 1 240 to the right.
        shiftQuad(q, &ccVertex3F::x, direction * winSize_.width * t);
        setTile(ccg(0, j), q);
    }
}

core::Ref<CCAction> CCSplitRows::copy() const {
    core::Ref<CCSplitRows> c = sameClass<CCSplitRows>();
    c->initWithRows(rows_, duration());
    return c;
}
