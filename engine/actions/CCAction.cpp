#include "engine/actions/CCAction.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "engine/actions/CCIntervalAction.h"
#include "engine/director/DirectorInterface.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/CGPointExtension.h"
#include "engine/support/Poison.h"
#include "engine/support/SizeClassArena.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

// ---------------------------------------------------------------------------
// CCAction

namespace {

// The arena every action object is made in. Never destroyed: actions may
// still be released while the process exits.
struct ActionStorage {
    std::mutex lock;
    engine::SizeClassArena arena;
};

ActionStorage& actionStorage() {
    static ActionStorage* storage = new ActionStorage;
    return *storage;
}

// Whether actions are made in the arena: always, except under
// AddressSanitizer, where the plain heap lets the leak checker find actions
// never released, unless VT_ACTION_ARENA=1 asks for the arena as every other
// build has it (its free blocks poisoned): CI runs the suites that drive
// actions once more so. Read once: a block goes back where it came from.
bool actionsInArena() {
#if defined(VT_POOLS_POISONED)
    static const bool inArena = [] {
        const char* value = std::getenv("VT_ACTION_ARENA");
        return value && std::string_view(value) == "1";
    }();
    return inArena;
#else
    return true;
#endif
}

}  // namespace

void* CCAction::operator new(std::size_t size) {
    if (!actionsInArena()) return ::operator new(size);
    ActionStorage& storage = actionStorage();
    const std::lock_guard<std::mutex> locked(storage.lock);
    return storage.arena.allocate(size);
}

void CCAction::operator delete(void* block, std::size_t size) noexcept {
    if (!actionsInArena()) {
        ::operator delete(block);  // unsized: clang offers the sized form only with -fsized-deallocation
        return;
    }
    ActionStorage& storage = actionStorage();
    const std::lock_guard<std::mutex> locked(storage.lock);
    storage.arena.release(block, size);
}

core::Ref<CCAction> CCAction::action() {
    return core::makeInitialised(new CCAction, [&](CCAction& action) { return action.init(); });
}

bool CCAction::init() {
    originalTarget_ = target_ = nullptr;
    tag_ = kCCActionTagInvalid;
    return true;
}

core::Ref<CCAction> CCAction::copy() const {
    core::Ref<CCAction> copy = sameClass<CCAction>();
    copy->init();
    copy->setTag(tag_);
    return copy;
}

void CCAction::startWithTarget(core::Object* target) {
    originalTarget_ = target_ = target;
}

void CCAction::step(float) {
    core::log("[Action step]. override me");
}

void CCAction::update(float) {
    core::log("[Action update]. override me");
}

bool CCAction::isDone() const {
    return true;
}

void CCAction::stop() {
    target_ = nullptr;
}

std::string CCAction::description() const {
    return core::describe(this, "Tag = %i", tag_);
}

// ---------------------------------------------------------------------------
// CCFiniteTimeAction

core::Ref<CCFiniteTimeAction> CCFiniteTimeAction::reverse() const {
    return nullptr;
}

// ---------------------------------------------------------------------------
// CCRepeatForever

CCRepeatForever::CCRepeatForever() : CCAction(true) {}
CCRepeatForever::~CCRepeatForever() = default;

core::Ref<CCRepeatForever> CCRepeatForever::actionWithAction(CCIntervalAction* action) {
    return core::makeInitialised(new CCRepeatForever,
                                 [&](CCRepeatForever& repeat) { return repeat.initWithAction(action); });
}

bool CCRepeatForever::initWithAction(CCIntervalAction* action) {
    CORE_ASSERT(action != nullptr, "RepeatForever: argument must be non-nil");
    if (!CCAction::init()) return false;
    other_.reset(action);
    return true;
}

CCIntervalAction* CCRepeatForever::innerAction() const {
    return other_.get();
}

void CCRepeatForever::startWithTarget(core::Object* target) {
    CCAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCRepeatForever::step(float dt) {
    CCIntervalAction* inner = other_.get();
    const float t = inner->advance(dt);
    // Nearly every step: the inner action cannot be done yet, and its update
    // is a tail call (an update leaves the clock that mayBeDone reads alone).
    if (!inner->mayBeDone()) [[likely]] {
        inner->update(t);
        return;
    }
    updateAndRestartIfDone(dt, t);
}

void CCRepeatForever::updateAndRestartIfDone(float dt, float t) {
    other_->update(t);
    if (other_->isDone()) {
        float diff = dt + other_->duration() - other_->elapsed();
        other_->startWithTarget(target());
        other_->step(diff);
    }
}

core::Ref<CCRepeatForever> CCRepeatForever::reverse() const {
    return actionWithAction(CCIntervalAction::reverseOf(other_.get()));
}

core::Ref<CCAction> CCRepeatForever::copy() const {
    core::Ref<CCRepeatForever> copy = sameClass<CCRepeatForever>();
    copy->initWithAction(copyOf(other_.get()));
    return copy;
}

// ---------------------------------------------------------------------------
// CCSpeed

CCSpeed::CCSpeed() = default;
CCSpeed::~CCSpeed() = default;

core::Ref<CCSpeed> CCSpeed::actionWithAction(CCIntervalAction* action, float speed) {
    return core::makeInitialised(new CCSpeed, [&](CCSpeed& s) { return s.initWithAction(action, speed); });
}

bool CCSpeed::initWithAction(CCIntervalAction* action, float speed) {
    CORE_ASSERT(action != nullptr, "Speed: argument must be non-nil");
    if (!CCAction::init()) return false;
    other_.reset(action);
    speed_ = speed;
    return true;
}

CCIntervalAction* CCSpeed::innerAction() const {
    return other_.get();
}

void CCSpeed::startWithTarget(core::Object* target) {
    CCAction::startWithTarget(target);
    other_->startWithTarget(target);
}

void CCSpeed::step(float dt) {
    other_->step(dt * speed_);
}

bool CCSpeed::isDone() const {
    return other_->isDone();
}

void CCSpeed::stop() {
    other_->stop();
    CCAction::stop();
}

core::Ref<CCSpeed> CCSpeed::reverse() const {
    return actionWithAction(CCIntervalAction::reverseOf(other_.get()), speed_);
}

core::Ref<CCAction> CCSpeed::copy() const {
    core::Ref<CCSpeed> copy = sameClass<CCSpeed>();
    copy->initWithAction(copyOf(other_.get()), speed_);
    return copy;
}

// ---------------------------------------------------------------------------
// CCFollow

CCFollow::CCFollow() = default;
CCFollow::~CCFollow() = default;

core::Ref<CCFollow> CCFollow::actionWithTarget(CCNode* followedNode) {
    return core::makeInitialised(new CCFollow,
                                 [&](CCFollow& follow) { return follow.initWithTarget(followedNode); });
}

core::Ref<CCFollow> CCFollow::actionWithTarget(CCNode* followedNode, gfx::Rect worldBoundary) {
    return core::makeInitialised(
        new CCFollow, [&](CCFollow& follow) { return follow.initWithTarget(followedNode, worldBoundary); });
}

void CCFollow::initScreen(CCNode* followedNode) {
    // Without a followed node every step would have nothing to read.
    CORE_ASSERT(followedNode != nullptr, "Follow: argument must be non-nil");
    followedNode_.reset(followedNode);
    boundarySet_ = false;
    boundaryFullyCovered_ = false;
    gfx::Size winSize;
    if (engine::DirectorInterface* director = engine::DirectorInterface::shared())
        winSize = director->winSize();
    fullScreenSize_ = ccp(winSize.width, winSize.height);
    halfScreenSize_ = ccpMult(fullScreenSize_, 0.5f);
}

bool CCFollow::initWithTarget(CCNode* followedNode) {
    if (!CCAction::init()) return false;
    initScreen(followedNode);
    return true;
}

bool CCFollow::initWithTarget(CCNode* followedNode, gfx::Rect rect) {
    if (!CCAction::init()) return false;
    initScreen(followedNode);
    boundarySet_ = true;

    // The target positions at which the world's edges meet the screen's.
    leftBoundary_ = -((rect.origin.x + rect.size.width) - fullScreenSize_.x);
    rightBoundary_ = -rect.origin.x;
    topBoundary_ = -rect.origin.y;
    bottomBoundary_ = -((rect.origin.y + rect.size.height) - fullScreenSize_.y);

    // A world narrower or lower than the screen is centred on that axis.
    if (rightBoundary_ < leftBoundary_)
        rightBoundary_ = leftBoundary_ = (leftBoundary_ + rightBoundary_) * 0.5f;
    if (topBoundary_ < bottomBoundary_)
        topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) * 0.5f;

    if (topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_) boundaryFullyCovered_ = true;
    return true;
}

CCNode* CCFollow::followedNode() const {
    return followedNode_.get();
}

void CCFollow::step(float) {
    CCNode* node = targetAs<CCNode>(this, "a node");
    if (!node) return;
    if (boundarySet_) {
        if (boundaryFullyCovered_) return;
        gfx::Point p = ccpSub(halfScreenSize_, followedNode_->position());
        node->setPosition(ccp(std::min(std::max(p.x, leftBoundary_), rightBoundary_),
                              std::min(std::max(p.y, bottomBoundary_), topBoundary_)));
    } else {
        node->setPosition(ccpSub(halfScreenSize_, followedNode_->position()));
    }
}

bool CCFollow::isDone() const {
    return !followedNode_->isRunning();
}

core::Ref<CCAction> CCFollow::copy() const {
    // A follow without its followed node and boundaries could do nothing
    // when run: the copy keeps them, as every other action's copy keeps its
    // start parameters.
    core::Ref<CCFollow> copy = sameClass<CCFollow>();
    copy->CCAction::init();
    copy->setTag(tag());
    copy->followedNode_ = followedNode_;
    copy->boundarySet_ = boundarySet_;
    copy->boundaryFullyCovered_ = boundaryFullyCovered_;
    copy->halfScreenSize_ = halfScreenSize_;
    copy->fullScreenSize_ = fullScreenSize_;
    copy->leftBoundary_ = leftBoundary_;
    copy->rightBoundary_ = rightBoundary_;
    copy->topBoundary_ = topBoundary_;
    copy->bottomBoundary_ = bottomBoundary_;
    return copy;
}
