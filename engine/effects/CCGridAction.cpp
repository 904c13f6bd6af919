/*
 * Installs a mesh on a node when a grid action starts, gives effects access to its vertices or
 * tiles, and varies the strength of a running effect. Starting an action asks the virtual grid()
 * for a mesh, then either installs it or keeps the node's present one if that is marked for reuse.
 * The stop and reuse actions change state on the node's grid that the next grid action reads at
 * its start, so their place in a sequence matters. The amplitude wrappers drive an inner action
 * and set its rate before each update.
 */
#include "engine/effects/CCGridAction.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/nodes/CCNode.h"
#include "platform/core/Exception.h"

// ---------------------------------------------------------------------------
// CCGridAction

core::Ref<CCGridAction> CCGridAction::actionWithSize(ccGridSize gridSize, float duration) {
    return core::makeInitialised(new CCGridAction,
                                 [&](CCGridAction& a) { return a.initWithSize(gridSize, duration); });
}

bool CCGridAction::initWithSize(ccGridSize gridSize, float duration) {
    // A size below 1 × 1 would divide by zero in the steps and the effects.
    CORE_ASSERT(gridSize.x >= 1 && gridSize.y >= 1, "Grid size must be at least 1x1");
    if (!initWithDuration(duration)) return false;
    gridSize_ = gridSize;
    return true;
}

core::Ref<CCGridBase> CCGridAction::grid() {
    throw core::Exception("GridBase", "Abstract class needs implementation");
}

bool CCGridAction::isOwnKind(const CCGridBase*) const {
    return false;
}

void CCGridAction::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    CCNode* node = targetAs<CCNode>(this, "a node");
    CORE_ASSERT(node != nullptr, className() + ": started without a target");
    core::Ref<CCGridBase> fresh = grid();
    CCGridBase* old = dynamic_cast<CCGridBase*>(node->grid());
    // A positive count demands reuse: the old grid must be active, of equal size and of the
    // action's kind. A 15 × 10 action after a kept 10 × 10 grid throws instead of replacing it. On
    // reuse, the fresh grid is simply released.
    if (old && old->reuseGrid() > 0) {
        if (old->active() && old->gridSize() == gridSize_ && isOwnKind(old)) {
            old->reuse();
            return;
        }
        throw core::Exception("GridBase", "Cannot reuse grid");
    }
    // The old grid is switched off before setGrid, while the node still holds it; the replacement
    // may drop its last reference and leave this pointer dangling.
    if (old && old->active()) old->setActive(false);
    node->setGrid(fresh.get());
    fresh->setActive(true);
}

core::Ref<CCAction> CCGridAction::copy() const {
    core::Ref<CCGridAction> copy = sameClass<CCGridAction>();
    copy->initWithSize(gridSize_, duration());
    return copy;
}

core::Ref<CCFiniteTimeAction> CCGridAction::reverse() const {
    // A copy rather than the receiver, so the reverse can run while the
    // receiver still belongs to another sequence.
    return CCReverseTime::actionWithAction(copyOf(this).get());
}

template <class G>
G* CCGridAction::targetGrid() const {
    // The grid is looked up on every call instead of being cached, so an action follows whatever
    // grid its node holds now, including one it took over through reuse.
    CCNode* node = targetAs<CCNode>(this, "a node");
    CORE_ASSERT(node != nullptr, className() + ": the action is not running");
    G* grid = dynamic_cast<G*>(node->grid());
    CORE_ASSERT(grid != nullptr, className() + ": the target has no grid of the action's kind");
    return grid;
}

// ---------------------------------------------------------------------------
// CCGrid3DAction

core::Ref<CCGrid3DAction> CCGrid3DAction::actionWithSize(ccGridSize gridSize, float duration) {
    return core::makeInitialised(new CCGrid3DAction,
                                 [&](CCGrid3DAction& a) { return a.initWithSize(gridSize, duration); });
}

core::Ref<CCGridBase> CCGrid3DAction::grid() {
    core::Ref<CCGrid3D> g = CCGrid3D::gridWithSize(gridSize_);
    CORE_ASSERT(g != nullptr, "GridBase: could not make the grid");
    return g;
}

bool CCGrid3DAction::isOwnKind(const CCGridBase* grid) const {
    return dynamic_cast<const CCGrid3D*>(grid) != nullptr;
}

ccVertex3F CCGrid3DAction::vertex(ccGridSize pos) const {
    return targetGrid<CCGrid3D>()->vertex(pos);
}
ccVertex3F CCGrid3DAction::originalVertex(ccGridSize pos) const {
    return targetGrid<CCGrid3D>()->originalVertex(pos);
}
void CCGrid3DAction::setVertex(ccGridSize pos, ccVertex3F vertex) {
    targetGrid<CCGrid3D>()->setVertex(pos, vertex);
}

// ---------------------------------------------------------------------------
// CCTiledGrid3DAction

core::Ref<CCTiledGrid3DAction> CCTiledGrid3DAction::actionWithSize(ccGridSize gridSize, float duration) {
    return core::makeInitialised(new CCTiledGrid3DAction,
                                 [&](CCTiledGrid3DAction& a) { return a.initWithSize(gridSize, duration); });
}

core::Ref<CCGridBase> CCTiledGrid3DAction::grid() {
    core::Ref<CCTiledGrid3D> g = CCTiledGrid3D::gridWithSize(gridSize_);
    CORE_ASSERT(g != nullptr, "GridBase: could not make the grid");
    return g;
}

bool CCTiledGrid3DAction::isOwnKind(const CCGridBase* grid) const {
    return dynamic_cast<const CCTiledGrid3D*>(grid) != nullptr;
}

ccQuad3 CCTiledGrid3DAction::tile(ccGridSize pos) const {
    return targetGrid<CCTiledGrid3D>()->tile(pos);
}
ccQuad3 CCTiledGrid3DAction::originalTile(ccGridSize pos) const {
    return targetGrid<CCTiledGrid3D>()->originalTile(pos);
}
void CCTiledGrid3DAction::setTile(ccGridSize pos, const ccQuad3& coords) {
    targetGrid<CCTiledGrid3D>()->setTile(pos, coords);
}

// ---------------------------------------------------------------------------
// Amplitude wrappers

bool CCAmplitudeAction::initWithAction(CCIntervalAction* action, float duration) {
    CORE_ASSERT(action != nullptr, "Amplitude: argument action must be non-nil");
    if (!initWithDuration(duration)) return false;
    rate_ = 1.0f;
    other_ = core::Ref<CCIntervalAction>(action);
    return true;
}

void CCAmplitudeAction::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCAmplitudeAction::stop() {
    other_->stop();
    CCIntervalAction::stop();
}

void CCAmplitudeAction::update(float t) {
    // The rate has to be set first, because the inner update reads it. The inner action receives
    // the wrapper's t directly, so its own duration does not affect the pace here.
    other_->setAmplitudeRate(strength(t));
    other_->update(t);
}

core::Ref<CCFiniteTimeAction> CCAmplitudeAction::reverse() const {
    core::Ref<CCAmplitudeAction> r = sameClass<CCAmplitudeAction>();
    r->initWithAction(CCIntervalAction::reverseOf(other_.get()).get(), duration());
    return r;
}

core::Ref<CCAction> CCAmplitudeAction::copy() const {
    core::Ref<CCAmplitudeAction> c = sameClass<CCAmplitudeAction>();
    c->initWithAction(copyOf(other_.get()).get(), duration());
    // Must follow initWithAction, which resets the rate to 1.
    c->rate_ = rate_;
    return c;
}

float CCAccelAmplitude::strength(float t) const {
    // The rate is an exponent: 1 grows linearly, while 2 starts slower, giving 0.25 at t = 0.5.
    return powf(t, rate_);
}

float CCDeccelAmplitude::strength(float t) const {
    return powf(1 - t, rate_);
}

float CCAccelDeccelAmplitude::strength(float t) const {
    // Folds t into a rise and a fall that peak at t = 0.5. For t = 0.75, f is 1.5 and folds back
    // to 0.5, the same strength as at t = 0.25.
    float f = t * 2;
    if (f > 1) f = 1 - (f - 1);
    return powf(f, rate_);
}

// ---------------------------------------------------------------------------
// CCStopGrid, CCReuseGrid

namespace {

CCGridBase* activeGridOf(core::Object* target) {
    CCNode* node = dynamic_cast<CCNode*>(target);
    CCGridBase* grid = node ? dynamic_cast<CCGridBase*>(node->grid()) : nullptr;
    // A target that is no node, has no grid or has an inactive one gives null, and the callers
    // then do nothing.
    return grid && grid->active() ? grid : nullptr;
}

}  // namespace

core::Ref<CCStopGrid> CCStopGrid::action() {
    return core::makeInitialised(new CCStopGrid, [&](CCStopGrid& a) { return a.init(); });
}

void CCStopGrid::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    if (CCGridBase* grid = activeGridOf(target)) grid->setActive(false);
}

core::Ref<CCReuseGrid> CCReuseGrid::actionWithTimes(int32_t times) {
    return core::makeInitialised(new CCReuseGrid, [&](CCReuseGrid& a) { return a.initWithTimes(times); });
}

bool CCReuseGrid::initWithTimes(int32_t times) {
    if (!init()) return false;
    t_ = times;
    return true;
}

void CCReuseGrid::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    // The count is added, not replaced, so two such actions of 1 in a row leave 2. It must run
    // while the earlier effect's grid is still active and before the next grid action starts.
    if (CCGridBase* grid = activeGridOf(target)) grid->setReuseGrid(grid->reuseGrid() + t_);
}

core::Ref<CCAction> CCReuseGrid::copy() const {
    core::Ref<CCReuseGrid> c = sameClass<CCReuseGrid>();
    c->initWithTimes(t_);
    return c;
}

float gridfx::randomOffset(int32_t range) {
    CORE_ASSERT(range >= 0, "Grid effect range must not be negative");
    // Without this return, the remainder below would divide by zero.
    if (range == 0) return 0;
    // The result runs from -range to range - 1: a range of 5 gives -5 to 4. The doubling must fit
    // in 32 bits, so range has to stay below 2^30.
    return float(rand() % (range * 2) - range);
}

void gridfx::shuffle(int32_t* order, int32_t count) {
    // Walks down from the end, swapping each entry with a random one at or below it, so a position
    // already passed is not touched again. A count of 0 skips the loop and leaves order unread.
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t j = rand() % (i + 1);
        std::swap(order[i], order[j]);
    }
}
