// Sections: creation · properties · children · life cycle · drawing · transforms and conversions ·
//     actions · scheduling

#include "engine/nodes/CCNode.h"

#include "engine/actions/ActionManagerInterface.h"
#include "engine/director/DirectorInterface.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/support/Angles.h"
#include "engine/support/TransformUtils.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/gl/GL.h"

using gfx::AffineTransform;
using gfx::Point;

namespace {

// Neither the cast nor the index is checked: callers keep i below count(), and insertChild() puts
// only nodes into the array.
CCNode* childAt(const CCArray* children, uint32_t i) {
    return static_cast<CCNode*>(children->data()->arr[i]);
}

// Compares identity, not content: the same pointers in the same order.
// removeAllChildrenWithCleanup() uses it to see whether callbacks changed the array.
bool sameObjects(const CCArray* a, const CCArray* b) {
    if (a->count() != b->count()) return false;
    for (uint32_t i = 0; i < a->count(); ++i) {
        if (a->data()->arr[i] != b->data()->arr[i]) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

core::Ref<CCNode> CCNode::node() {
    return core::makeInitialised(new CCNode, [&](CCNode& node) { return node.init(); });
}

bool CCNode::init() {
    isRunning_ = false;
    rotation_ = 0;
    scaleX_ = scaleY_ = 1.0f;
    position_ = gfx::kPointZero;
    anchorPointInPixels_ = anchorPoint_ = gfx::kPointZero;
    contentSize_ = gfx::kSizeZero;
    isRelativeAnchorPoint_ = true;
    // The fields are assigned directly here, not through the setters, so the cached matrices have
    // to be marked stale by hand.
    setDirty();
    vertexZ_ = 0;
    grid_ = nullptr;
    visible_ = true;
    tag_ = kCCNodeTagInvalid;
    zOrder_ = 0;
    camera_ = nullptr;
    // The array stays null until the first addChild(), so code that walks children_ has to allow
    // for null.
    children_ = nullptr;
    userData_ = nullptr;
    return true;
}

CCNode::~CCNode() {
    camera_ = nullptr;
    grid_ = nullptr;
    // Children receive no onExit or cleanup here, only a cleared parent.
    if (children_) {
        // A child that something else still retains would otherwise keep a pointer to a destroyed
        // parent.
        for (uint32_t i = 0; i < children_->count(); ++i) childAt(children_, i)->setParent(nullptr);
    }
    children_ = nullptr;
}

std::string CCNode::description() const {
    return core::describe(this, "Tag = %i", tag_);
}

// ---------------------------------------------------------------------------
// Properties

void CCNode::setPosition(Point position) {
    position_ = position;
    setDirty();
}

void CCNode::setRotation(float degrees) {
    rotation_ = degrees;
    setDirty();
}

void CCNode::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    setDirty();
}

void CCNode::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    setDirty();
}

float CCNode::scale() const {
    // One number can answer only while both axes agree. After setScaleX(2) on a fresh node the
    // factors are 2 and 1, and the assertion fails.
    CORE_ASSERT(scaleX_ == scaleY_, "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return scaleX_;
}

void CCNode::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    setDirty();
}

void CCNode::setAnchorPoint(Point anchorPoint) {
    if (anchorPoint == anchorPoint_) return;
    anchorPoint_ = anchorPoint;
    anchorChanged();
}

void CCNode::setContentSize(gfx::Size contentSize) {
    if (contentSize == contentSize_) return;
    contentSize_ = contentSize;
    anchorChanged();
}

// Turns the anchor from a fraction of the content size into a distance: anchor (0.5, 0.5) with
// size 100 by 40 gives (50, 20). The product depends on both values, so both setters end here.
void CCNode::anchorChanged() {
    anchorPointInPixels_ = {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    setDirty();
}

void CCNode::setIsRelativeAnchorPoint(bool relative) {
    isRelativeAnchorPoint_ = relative;
    setDirty();
}

// Needs no setDirty(): transform() applies vertexZ_ as a separate translation at each call,
// outside the cached matrix.
void CCNode::setVertexZ(float vertexZ) {
    vertexZ_ = vertexZ;
}
void CCNode::setVisible(bool visible) {
    visible_ = visible;
}
void CCNode::setTag(int32_t tag) {
    tag_ = tag;
}
void CCNode::setParent(CCNode* parent) {
    parent_ = parent;
}
void CCNode::setGrid(engine::GridInterface* grid) {
    grid_ = core::Ref<engine::GridInterface>(grid);
}

CCCamera* CCNode::camera() {
    // A fresh camera is not dirty, so its locate() does nothing, and merely asking for the camera
    // leaves the drawing as it was.
    if (!camera_) camera_ = CCCamera::camera();
    return camera_.get();
}

// ---------------------------------------------------------------------------
// Children

void CCNode::childrenAlloc() {
    children_ = CCArray::arrayWithCapacity(4);
}

CCNode* CCNode::addChild(CCNode* child) {
    CORE_ASSERT(child != nullptr, "Argument must be non-nil");
    return addChild(child, child->zOrder_, child->tag_);
}

CCNode* CCNode::addChild(CCNode* child, int32_t z) {
    CORE_ASSERT(child != nullptr, "Argument must be non-nil");
    return addChild(child, z, child->tag_);
}

// The other overloads end here. A node has one parent at a time, so it must be detached before it
// is added elsewhere.
CCNode* CCNode::addChild(CCNode* child, int32_t z, int32_t tag) {
    CORE_ASSERT(child != nullptr, "Argument must be non-nil");
    CORE_ASSERT(child->parent_ == nullptr, "child already added. It can't be added again");
    if (!children_) childrenAlloc();
    insertChild(child, z);
    child->setTag(tag);
    child->setParent(this);
    // The parent is already set, so the child's onEnter() can reach it. If this node is not
    // running, the child waits until this node's own onEnter() passes the call down.
    if (isRunning_) child->onEnter();
    return this;
}

void CCNode::insertChild(CCNode* child, int32_t z) {
    // Before the first child with a greater z: equal z orders keep insertion order.
    uint32_t index = 0;
    // With z orders -1, 0, 0, 2, a new child of z 0 stops at index 3, just ahead of the 2. The
    // array thus stays sorted by z, which visit() depends on.
    const uint32_t count = children_->count();
    while (index < count && childAt(children_, index)->zOrder_ <= z) ++index;
    children_->insertObject(child, index);
    child->_setZOrder(z);
}

// Looks at direct children only, and returns the first match in drawing order when several share
// the tag.
CCNode* CCNode::getChildByTag(int32_t tag) const {
    CORE_ASSERT(tag != kCCNodeTagInvalid, "Invalid tag");
    if (!children_) return nullptr;
    for (uint32_t i = 0; i < children_->count(); ++i) {
        CCNode* child = childAt(children_, i);
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

// Null, a node with another parent and a child that has already left are all ignored without an
// assertion.
void CCNode::removeChild(CCNode* child, bool cleanup) {
    // A child that already left during removeAllChildrenWithCleanup is still
    // in the array until that ends, but no longer has this parent.
    if (!child || child->parent_ != this || !children_ || !children_->containsObject(child)) return;
    detachChild(child, cleanup);
}

void CCNode::detachChild(CCNode* child, bool cleanup) {
    // The child's onExit or cleanup may remove it (or others) meanwhile.
    const auto alive = core::keepAlive(child);
    // onExit() comes before cleanup(), and both start while the child still has its parent and its
    // place in the array.
    if (isRunning_) child->onExit();
    if (cleanup) child->cleanup();
    // If a callback has already detached the child or moved it elsewhere, parent_ no longer points
    // here and must be left alone.
    if (child->parent_ == this) child->setParent(nullptr);
    children_->removeObject(child);
}

void CCNode::removeChildByTag(int32_t tag, bool cleanup) {
    CORE_ASSERT(tag != kCCNodeTagInvalid, "Invalid tag");
    if (CCNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!children_ || children_->count() == 0) return;
    // The children leave in order. A child's onExit or cleanup may remove
    // siblings or add children: the walk goes over the children as they were,
    // skips those already gone, and only they are taken out of the array.
    core::Ref<CCArray> leaving = CCArray::arrayWithArray(children_.get());
    for (uint32_t i = 0; i < leaving->count(); ++i) {
        CCNode* child = childAt(leaving, i);
        if (child->parent_ != this) continue;
        if (isRunning_) child->onExit();
        if (cleanup) child->cleanup();
        if (child->parent_ == this) child->setParent(nullptr);
    }
    // An untouched array can be emptied in one go. Otherwise only the nodes that were leaving are
    // taken out: with A and B leaving and C added by a callback, C stays.
    if (sameObjects(leaving.get(), children_.get())) {
        children_->removeAllObjects();
    } else {
        children_->removeObjectsInArray(leaving.get());
    }
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void CCNode::reorderChild(CCNode* child, int32_t z) {
    CORE_ASSERT(child != nullptr, "Child must be non-nil");
    // Inserting a node that is not a child would put it in two children arrays.
    CORE_ASSERT(child->parent_ == this, "Child must be a child of this node");
    // Taking the child out of the array may drop its last reference before insertChild() puts it
    // back. The parent link stays and no onExit() or onEnter() is sent. A child reordered to the z
    // it already has moves behind its equals, so it is drawn last among them.
    const auto alive = core::keepAlive(child);
    children_->removeObject(child);
    insertChild(child, z);
}

// ---------------------------------------------------------------------------
// Life cycle

void CCNode::eachChild(void (CCNode::*method)()) {
    if (!children_) return;
    for (uint32_t i = 0; i < children_->count(); ++i) {
        CCNode* child = childAt(children_, i);
        // The method may lead to the child's removal, so the child is held until the call returns.
        const auto alive = core::keepAlive(child);
        (child->*method)();
    }
}

void CCNode::onEnter() {
    // The children enter before this node counts as running, so an addChild() on this node during
    // the walk does not call onEnter() itself.
    eachChild(&CCNode::onEnter);
    resumeSchedulerAndActions();
    isRunning_ = true;
}

void CCNode::onEnterTransitionDidFinish() {
    eachChild(&CCNode::onEnterTransitionDidFinish);
}

void CCNode::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the walk, so that a child which removes itself in its onExit() is not sent a
    // second one by detachChild().
    isRunning_ = false;
    eachChild(&CCNode::onExit);
}

// Ends the actions and selectors of the whole subtree, whereas onExit() only pauses them so that a
// later onEnter() can resume them.
void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    eachChild(&CCNode::cleanup);
}

// ---------------------------------------------------------------------------
// Drawing

void CCNode::visit() {
    // Hides the whole subtree, since the children are visited from here. It returns before
    // glPushMatrix(), so no pop is owed.
    if (!visible_) return;
    glPushMatrix();
    if (grid_ && grid_->active()) {
        grid_->beforeDraw();
        // After beforeDraw() the ancestors' transforms are applied again, and transform() below
        // adds this node's own.
        transformAncestors();
    }
    transform();
    // The children array is walked in place: nothing changes the tree while it draws.
    const ccArray* children = children_ ? children_->data() : nullptr;
    // Both loops share this index. With z orders -2, -1, 0, 3 the first loop draws two children
    // and stops at index 2, the node draws itself, and the second loop goes on from there. This is
    // correct only because the array is sorted by z.
    uint32_t i = 0;
    if (children) {
        for (; i < children->num; ++i) {
            CCNode* child = static_cast<CCNode*>(children->arr[i]);
            if (child->zOrder_ >= 0) break;
            child->visit();
        }
    }
    draw();
    if (children) {
        for (; i < children->num; ++i) static_cast<CCNode*>(children->arr[i])->visit();
    }
    // Comes after the children, so that the grid takes in the whole subtree, and before the pop,
    // while this node's matrix is still current.
    if (grid_ && grid_->active()) grid_->afterDraw(this);
    glPopMatrix();
}

void CCNode::transform() {
    // The GL form of the matrix has its own flag, so a node that has not changed reuses
    // transformGL_ from frame to frame.
    if (isTransformGLDirty_) {
        CGAffineToGL(nodeToParentTransform(), transformGL_);
        isTransformGLDirty_ = false;
    }
    glMultMatrixf(transformGL_);
    if (vertexZ_ != 0) glTranslatef(0, 0, vertexZ_);
    // GL applies the latest multiplication to points first: a point moves by minus the anchor,
    // goes through the look-at, then moves back. The camera therefore turns the node about its
    // anchor, not its origin. An active grid turns this step off.
    if (camera_ && !(grid_ && grid_->active())) {
        const bool translate = !(anchorPointInPixels_ == gfx::kPointZero);
        if (translate) glTranslatef(anchorPointInPixels_.x, anchorPointInPixels_.y, 0);
        camera_->locate();
        if (translate) glTranslatef(-anchorPointInPixels_.x, -anchorPointInPixels_.y, 0);
    }
}

void CCNode::transformAncestors() {
    if (!parent_) return;
    // Recursing before applying puts the outermost ancestor first, the same order in which visit()
    // nests the matrices.
    parent_->transformAncestors();
    parent_->transform();
}

// ---------------------------------------------------------------------------
// Transforms and conversions

AffineTransform CCNode::nodeToParentTransform() {
    if (isTransformDirty_) {
        // Each step acts on points before the steps already applied, so a
        // point goes: minus the anchor, scale, rotate, plus the position, plus
        // the anchor again when the anchor is not relative.
        AffineTransform t;
        const bool anchored = !(anchorPointInPixels_ == gfx::kPointZero);
        if (!isRelativeAnchorPoint_ && anchored)
            t = t.translated(anchorPointInPixels_.x, anchorPointInPixels_.y);
        if (!(position_ == gfx::kPointZero)) t = t.translated(position_.x, position_.y);
        // The degrees become radians with the sign turned: 90 gives about -1.571.
        if (rotation_ != 0) t = t.rotated(-engine::kDegreesToRadians * rotation_);
        if (!(scaleX_ == 1 && scaleY_ == 1)) t = t.scaled(scaleX_, scaleY_);
        // Added last, so it acts on points first. With position (100, 50), anchor (10, 10), scale
        // 2 and no rotation, the point (20, 10) becomes (10, 0), then (20, 0), then (120, 50),
        // while the anchor itself lands on the position.
        if (anchored) t = t.translated(-anchorPointInPixels_.x, -anchorPointInPixels_.y);
        transform_ = t;
        isTransformDirty_ = false;
    }
    return transform_;
}

AffineTransform CCNode::parentToNodeTransform() {
    // The inverse has a flag of its own, so a node that is only drawn never pays for the
    // inversion.
    if (isInverseDirty_) {
        inverse_ = nodeToParentTransform().inverted();
        isInverseDirty_ = false;
    }
    return inverse_;
}

// Built afresh at each call from the parents' cached matrices, so a moved ancestor counts at once
// and the cost grows with the depth. vertexZ_, the camera and the grid are not part of it, so the
// result can differ from where such a node appears on screen.
AffineTransform CCNode::nodeToWorldTransform() {
    AffineTransform t = nodeToParentTransform();
    for (CCNode* p = parent_; p; p = p->parent_) t = gfx::concat(t, p->nodeToParentTransform());
    return t;
}

AffineTransform CCNode::worldToNodeTransform() {
    return nodeToWorldTransform().inverted();
}

// The result is in the parent's coordinates and covers this node's content size only; children
// that reach beyond it do not enlarge it.
gfx::Rect CCNode::boundingBox() {
    return nodeToParentTransform().apply(gfx::Rect{gfx::kPointZero, contentSize_});
}

Point CCNode::convertToNodeSpace(Point worldPoint) {
    return worldToNodeTransform().apply(worldPoint);
}

Point CCNode::convertToWorldSpace(Point nodePoint) {
    return nodeToWorldTransform().apply(nodePoint);
}

Point CCNode::convertToNodeSpaceAR(Point worldPoint) {
    Point p = convertToNodeSpace(worldPoint);
    // Measures from the anchor instead of the node's origin: with the anchor at (50, 20), the node
    // point (60, 25) becomes (10, 5).
    return {p.x - anchorPointInPixels_.x, p.y - anchorPointInPixels_.y};
}

Point CCNode::convertToWorldSpaceAR(Point nodePoint) {
    // The anchor is added before the conversion, because it is a distance in node space and must
    // be scaled and rotated with the point.
    return convertToWorldSpace({nodePoint.x + anchorPointInPixels_.x, nodePoint.y + anchorPointInPixels_.y});
}

Point CCNode::convertToWindowSpace(Point nodePoint) {
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    // Without a director there is no view to convert for, and the result is the zero point, which
    // a caller cannot tell from a real one.
    return director ? director->convertToUI(convertToWorldSpace(nodePoint)) : gfx::kPointZero;
}

Point CCNode::viewToGL(Point viewPoint) {
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    return director ? director->convertToGL(viewPoint) : gfx::kPointZero;
}

// ---------------------------------------------------------------------------
// Actions

CCAction* CCNode::runAction(CCAction* action) {
    CORE_ASSERT(action != nullptr, "Argument must be non-nil");
    if (engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared()) {
        // The last argument is true while the node is not running: the action is then added
        // paused, and onEnter() resumes it. Without a manager the action is returned but never
        // started.
        manager->addAction(action, this, !isRunning_);
    }
    return action;
}

void CCNode::stopAllActions() {
    if (engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared())
        manager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    if (engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared())
        manager->removeAction(action);
}

void CCNode::stopActionByTag(int32_t tag) {
    CORE_ASSERT(tag != kCCNodeTagInvalid, "Invalid tag");
    if (engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared())
        manager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int32_t tag) {
    CORE_ASSERT(tag != kCCNodeTagInvalid, "Invalid tag");
    engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared();
    // Null means either that no action has this tag or that there is no manager.
    return manager ? manager->getActionByTag(tag, this) : nullptr;
}

int32_t CCNode::numberOfRunningActions() {
    engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared();
    return manager ? manager->numberOfRunningActionsInTarget(this) : 0;
}

// ---------------------------------------------------------------------------
// Scheduling

void CCNode::schedule(core::SchedulerSelector selector) {
    // An interval of 0 sets no wait between calls.
    schedule(selector, 0);
}

void CCNode::schedule(core::SchedulerSelector selector, float interval) {
    CORE_ASSERT(static_cast<bool>(selector), "Argument must be non-nil");
    CORE_ASSERT(interval >= 0, "Arguemnt must be positive");
    // As in runAction(), a selector scheduled before the node runs starts paused and is resumed by
    // onEnter().
    CCScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !isRunning_);
}

void CCNode::unschedule(core::SchedulerSelector selector) {
    if (!selector) return;
    CCScheduler::sharedScheduler()->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
}

void CCNode::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int32_t priority) {
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !isRunning_);
}

void CCNode::unscheduleUpdate() {
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    // The scheduler and the action manager each keep their own record of this node, so both have
    // to be told. Only the manager may be absent; the scheduler is used without a check.
    CCScheduler::sharedScheduler()->pauseTarget(this);
    if (engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared())
        manager->pauseTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    CCScheduler::sharedScheduler()->resumeTarget(this);
    if (engine::ActionManagerInterface* manager = engine::ActionManagerInterface::shared())
        manager->resumeTarget(this);
}

// An empty default: a node type that calls scheduleUpdate() supplies its own.
void CCNode::update(float) {}
