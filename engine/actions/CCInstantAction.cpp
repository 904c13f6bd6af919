/*
 * Applies one-off changes to a node or sprite and calls back into the game, all from
 * startWithTarget. Each action runs the base start first, then makes its change or calls execute.
 * The later step only reaches update, which is empty here, so the effect is not repeated.
 * Factories and copies both hand their arguments to the same init method, so a new field has to
 * pass through init, the factory and copy. A reverse is a plain copy unless the class has an
 * opposite to offer.
 */
#include "engine/actions/CCInstantAction.h"

#include "engine/nodes/CCNode.h"
#include "engine/sprites/CCFlipProtocol.h"

// ---------------------------------------------------------------------------
// CCInstantAction

bool CCInstantAction::init() {
    if (!CCFiniteTimeAction::init()) return false;
    setDuration(0);
    return true;
}

// Passes full progress whatever the time step, so a subclass that overrides update sees its end
// state at once.
void CCInstantAction::step(float) {
    update(1);
}

core::Ref<CCFiniteTimeAction> CCInstantAction::reverse() const {
    // Serves actions without an opposite. Reversing a CCPlace places the node at the same point
    // again and does not bring back the old position; reversing a toggle gives a second toggle,
    // which undoes the first.
    return copyOf<CCFiniteTimeAction>(this);
}

core::Ref<CCAction> CCInstantAction::copy() const {
    // The new object has the receiver's own class, so CCShow, CCHide and CCToggleVisibility need
    // no copy of their own. A class with fields has to override this, because plain init does not
    // carry them over.
    core::Ref<CCInstantAction> copy = sameClass<CCInstantAction>();
    copy->init();
    return copy;
}

// ---------------------------------------------------------------------------
// Visibility and placement

core::Ref<CCShow> CCShow::action() {
    return core::makeInitialised(new CCShow, [](CCShow& a) { return a.init(); });
}

void CCShow::startWithTarget(core::Object* target) {
    // Comes before targetAs, which is given the action and not the argument; the same order holds
    // in the other starts below.
    CCInstantAction::startWithTarget(target);
    if (CCNode* node = targetAs<CCNode>(this, "a node")) node->setVisible(true);
}

core::Ref<CCFiniteTimeAction> CCShow::reverse() const {
    return CCHide::action();
}

core::Ref<CCHide> CCHide::action() {
    return core::makeInitialised(new CCHide, [](CCHide& a) { return a.init(); });
}

void CCHide::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    if (CCNode* node = targetAs<CCNode>(this, "a node")) node->setVisible(false);
}

core::Ref<CCFiniteTimeAction> CCHide::reverse() const {
    return CCShow::action();
}

core::Ref<CCToggleVisibility> CCToggleVisibility::action() {
    return core::makeInitialised(new CCToggleVisibility, [](CCToggleVisibility& a) { return a.init(); });
}

void CCToggleVisibility::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    // Reads the state at the moment of starting, so two toggles in a sequence leave the node as it
    // was.
    if (CCNode* node = targetAs<CCNode>(this, "a node")) node->setVisible(!node->visible());
}

core::Ref<CCPlace> CCPlace::actionWithPosition(gfx::Point position) {
    return core::makeInitialised(new CCPlace,
                                 [&](CCPlace& place) { return place.initWithPosition(position); });
}

bool CCPlace::initWithPosition(gfx::Point position) {
    if (!CCInstantAction::init()) return false;
    position_ = position;
    return true;
}

void CCPlace::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    if (CCNode* node = targetAs<CCNode>(this, "a node")) node->setPosition(position_);
}

core::Ref<CCAction> CCPlace::copy() const {
    core::Ref<CCPlace> copy = sameClass<CCPlace>();
    // The inherited copy would leave the position at its default.
    copy->initWithPosition(position_);
    return copy;
}

// ---------------------------------------------------------------------------
// Flips

core::Ref<CCFlipX> CCFlipX::actionWithFlipX(bool flipX) {
    return core::makeInitialised(new CCFlipX, [&](CCFlipX& flip) { return flip.initWithFlipX(flipX); });
}

bool CCFlipX::initWithFlipX(bool flipX) {
    if (!CCInstantAction::init()) return false;
    flipX_ = flipX;
    return true;
}

// Sets the flip to a fixed value and does not toggle it, so running the same action twice changes
// nothing the second time.
void CCFlipX::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    if (auto* sprite = targetAs<CCFlipProtocol>(this, "a sprite (CCFlipProtocol)")) sprite->setFlipX(flipX_);
}

core::Ref<CCFiniteTimeAction> CCFlipX::reverse() const {
    // The opposite value, not the earlier state: a sprite that was already flipped before
    // CCFlipX(true) ends up unflipped after the reverse.
    return actionWithFlipX(!flipX_);
}

core::Ref<CCAction> CCFlipX::copy() const {
    core::Ref<CCFlipX> copy = sameClass<CCFlipX>();
    copy->initWithFlipX(flipX_);
    return copy;
}

core::Ref<CCFlipY> CCFlipY::actionWithFlipY(bool flipY) {
    return core::makeInitialised(new CCFlipY, [&](CCFlipY& flip) { return flip.initWithFlipY(flipY); });
}

bool CCFlipY::initWithFlipY(bool flipY) {
    if (!CCInstantAction::init()) return false;
    flipY_ = flipY;
    return true;
}

void CCFlipY::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    if (auto* sprite = targetAs<CCFlipProtocol>(this, "a sprite (CCFlipProtocol)")) sprite->setFlipY(flipY_);
}

core::Ref<CCFiniteTimeAction> CCFlipY::reverse() const {
    return actionWithFlipY(!flipY_);
}

core::Ref<CCAction> CCFlipY::copy() const {
    core::Ref<CCFlipY> copy = sameClass<CCFlipY>();
    copy->initWithFlipY(flipY_);
    return copy;
}

// ---------------------------------------------------------------------------
// Call-backs

CCCallFunc::CCCallFunc() = default;
CCCallFunc::~CCCallFunc() = default;

core::Ref<CCCallFunc> CCCallFunc::actionWithTarget(core::Object* target, core::CallSelector selector) {
    return core::makeInitialised(new CCCallFunc,
                                 [&](CCCallFunc& call) { return call.initWithTarget(target, selector); });
}

bool CCCallFunc::initWithTarget(core::Object* target, core::CallSelector selector) {
    if (!CCInstantAction::init()) return false;
    // This is the object to call, which may differ from the target the action runs on: an action
    // run on a sprite can call back a game object.
    targetCallback_.reset(target);
    selector_ = selector;
    return true;
}

void CCCallFunc::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    // execute is virtual, so this one start also serves CCCallFuncN and CCCallFuncND, which
    // override only the call itself.
    execute();
}

void CCCallFunc::execute() {
    // An empty selector is skipped silently, just like a null object.
    if (targetCallback_ && selector_) selector_(targetCallback_.get());
}

core::Ref<CCAction> CCCallFunc::copy() const {
    core::Ref<CCCallFunc> copy = sameClass<CCCallFunc>();
    copy->initWithTarget(targetCallback_.get(), selector_);
    return copy;
}

core::Ref<CCCallFuncN> CCCallFuncN::actionWithTarget(core::Object* target, core::SenderSelector selector) {
    return core::makeInitialised(new CCCallFuncN,
                                 [&](CCCallFuncN& call) { return call.initWithTarget(target, selector); });
}

bool CCCallFuncN::initWithTarget(core::Object* target, core::SenderSelector selector) {
    // The base gets an empty selector because this class keeps its own, of another type, under the
    // same name. The base's one is private and is not used, since execute is overridden.
    if (!CCCallFunc::initWithTarget(target, core::CallSelector())) return false;
    selector_ = selector;
    return true;
}

void CCCallFuncN::execute() {
    // target() is what the action runs on, passed as the argument; targetCallback_ is what
    // receives the call.
    if (targetCallback_ && selector_) selector_(targetCallback_.get(), target());
}

core::Ref<CCAction> CCCallFuncN::copy() const {
    core::Ref<CCCallFuncN> copy = sameClass<CCCallFuncN>();
    // Needed in this class: the inherited copy would pass on the base's empty selector, and the
    // copy would call nothing.
    copy->initWithTarget(targetCallback_.get(), selector_);
    return copy;
}

core::Ref<CCCallFuncND> CCCallFuncND::actionWithTarget(core::Object* target, core::DataSelector selector,
                                                       void* data) {
    return core::makeInitialised(
        new CCCallFuncND, [&](CCCallFuncND& call) { return call.initWithTarget(target, selector, data); });
}

bool CCCallFuncND::initWithTarget(core::Object* target, core::DataSelector selector, void* data) {
    if (!CCCallFunc::initWithTarget(target, core::CallSelector())) return false;
    selector_ = selector;
    // Just the pointer is kept, so the caller has to keep the data alive until this action and its
    // copies have run for the last time.
    data_ = data;
    return true;
}

void CCCallFuncND::execute() {
    if (targetCallback_ && selector_) selector_(targetCallback_.get(), target(), data_);
}

core::Ref<CCAction> CCCallFuncND::copy() const {
    core::Ref<CCCallFuncND> copy = sameClass<CCCallFuncND>();
    // Original and copy share the same data, so a change made through one call is seen by the
    // other.
    copy->initWithTarget(targetCallback_.get(), selector_, data_);
    return copy;
}

core::Ref<CCCallBlock> CCCallBlock::actionWithBlock(std::function<void()> block) {
    return core::makeInitialised(new CCCallBlock,
                                 [&](CCCallBlock& call) { return call.initWithBlock(std::move(block)); });
}

bool CCCallBlock::initWithBlock(std::function<void()> block) {
    if (!CCInstantAction::init()) return false;
    block_ = std::move(block);
    return true;
}

void CCCallBlock::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    // execute is not virtual here, unlike in CCCallFunc: a subclass that declares its own would
    // not be reached from this start.
    execute();
}

void CCCallBlock::execute() {
    if (block_) block_();
}

core::Ref<CCAction> CCCallBlock::copy() const {
    core::Ref<CCCallBlock> copy = sameClass<CCCallBlock>();
    // Copying the function copies values it captured; captured pointers and references still lead
    // to the same objects.
    copy->initWithBlock(block_);
    return copy;
}

core::Ref<CCCallBlockN> CCCallBlockN::actionWithBlock(std::function<void(CCNode*)> block) {
    return core::makeInitialised(new CCCallBlockN,
                                 [&](CCCallBlockN& call) { return call.initWithBlock(std::move(block)); });
}

bool CCCallBlockN::initWithBlock(std::function<void(CCNode*)> block) {
    if (!CCInstantAction::init()) return false;
    block_ = std::move(block);
    return true;
}

// This class derives from CCInstantAction and not from CCCallBlock, as its block takes an
// argument, so it needs its own start.
void CCCallBlockN::startWithTarget(core::Object* target) {
    CCInstantAction::startWithTarget(target);
    execute();
}

void CCCallBlockN::execute() {
    // A plain dynamic_cast in place of targetAs, so the block is still called when the target is
    // no node. The block has to check for null.
    if (block_) block_(dynamic_cast<CCNode*>(target()));
}

core::Ref<CCAction> CCCallBlockN::copy() const {
    core::Ref<CCCallBlockN> copy = sameClass<CCCallBlockN>();
    copy->initWithBlock(block_);
    return copy;
}
