#pragma once
// CCNode: the element of the scene graph. Every scene, layer, sprite, label
// and menu is a node: a 2-D placement in its parent (position, rotation,
// scale, anchor point, content size), a z order among its siblings, a tag,
// visibility, an optional camera and grid, and children kept in z order.
//
// Sections: creation; properties; children; life cycle; drawing; transforms
// and conversions; actions; scheduling.
//
// Ownership: a node retains its children (through its CCArray), its camera
// and its grid; a child does not retain its parent. The scheduler and the
// action manager retain a node while it has timers, an update or actions, so
// a scheduled node stays alive until cleanup() (or an unschedule) drops them.
// Removing a child releases it; it may be destroyed by that.
//
// Transforms: nodeToParentTransform() is cached behind dirty flags that the
// placement setters set; setAnchorPoint and setContentSize set them only when
// the value changes, setPosition, setRotation and the scale setters always.
//
// Subclasses override the virtual methods and call the base; a subclass that
// overrides one addChild form re-exposes the others with `using CCNode::addChild;`.
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/effects/GridInterface.h"
#include "engine/nodes/CCCamera.h"
#include "engine/support/CCArray.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"
#include "platform/gfx/Geometry.h"

class CCAction;

// The tag of a node that has none; asking for it is an error.
inline constexpr int32_t kCCNodeTagInvalid = -1;

class CCNode : public core::Object {
public:
    // --- creation
    static core::Ref<CCNode> node();
    virtual bool init();
    std::string description() const override;

    // --- properties
    gfx::Point position() const { return position_; }
    virtual void setPosition(gfx::Point position);
    float rotation() const { return rotation_; }
    virtual void setRotation(float degrees);  // clockwise
    float scaleX() const { return scaleX_; }
    virtual void setScaleX(float scaleX);
    float scaleY() const { return scaleY_; }
    virtual void setScaleY(float scaleY);
    // Asserts that both scales are equal.
    float scale() const;
    virtual void setScale(float scale);
    gfx::Point anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(gfx::Point anchorPoint);
    gfx::Point anchorPointInPixels() const { return anchorPointInPixels_; }
    gfx::Size contentSize() const { return contentSize_; }
    virtual void setContentSize(gfx::Size contentSize);
    bool isRelativeAnchorPoint() const { return isRelativeAnchorPoint_; }
    virtual void setIsRelativeAnchorPoint(bool relative);
    float vertexZ() const { return vertexZ_; }
    virtual void setVertexZ(float vertexZ);
    bool visible() const { return visible_; }
    virtual void setVisible(bool visible);
    int32_t tag() const { return tag_; }
    virtual void setTag(int32_t tag);
    int32_t zOrder() const { return zOrder_; }
    // Used by the parent when inserting; reorderChild() is the public way.
    void _setZOrder(int32_t z) { zOrder_ = z; }
    CCNode* parent() const { return parent_; }
    virtual void setParent(CCNode* parent);  // not retained
    // Null until the first child is added.
    CCArray* children() const { return children_.get(); }
    engine::GridInterface* grid() const { return grid_.get(); }
    virtual void setGrid(engine::GridInterface* grid);  // retained
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    bool isRunning() const { return isRunning_; }
    // Made on first call.
    CCCamera* camera();

    // --- children (each add returns the receiver)
    // With the child's own z order and tag.
    CCNode* addChild(CCNode* child);
    // With the child's own tag.
    CCNode* addChild(CCNode* child, int32_t z);
    // Inserted after every child whose z is not greater; entered when the
    // receiver is running (onEnter only).
    virtual CCNode* addChild(CCNode* child, int32_t z, int32_t tag);
    // The first child with the tag, or null.
    CCNode* getChildByTag(int32_t tag) const;
    // Nothing for null or for a node that is not a child.
    virtual void removeChild(CCNode* child, bool cleanup);
    void removeChildByTag(int32_t tag, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    // Moves a child to z, after the children already there; no enter or exit.
    virtual void reorderChild(CCNode* child, int32_t z);

    // --- life cycle (overrides call the base)
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops the node's actions and timers, and its children's.
    virtual void cleanup();

    // --- drawing; the current GL matrix is the parent's
    // Draws the subtree: children with negative z, the node, the others.
    virtual void visit();
    // Draws the node alone in its own coordinates; nothing here.
    virtual void draw() {}
    // Multiplies the current GL matrix by the node's transform (and vertex
    // z, and the camera when there is no active grid).
    virtual void transform();
    // Applies the transforms of every ancestor, outermost first.
    void transformAncestors();

    // --- transforms and conversions
    gfx::AffineTransform nodeToParentTransform();
    gfx::AffineTransform parentToNodeTransform();
    gfx::AffineTransform nodeToWorldTransform();
    gfx::AffineTransform worldToNodeTransform();
    // (0, 0, contentSize) in the parent's space, axis-aligned.
    gfx::Rect boundingBox();
    gfx::Point convertToNodeSpace(gfx::Point worldPoint);
    gfx::Point convertToWorldSpace(gfx::Point nodePoint);
    // Relative to the anchor point.
    gfx::Point convertToNodeSpaceAR(gfx::Point worldPoint);
    gfx::Point convertToWorldSpaceAR(gfx::Point nodePoint);
    // To the platform view's coordinates, through the director.
    gfx::Point convertToWindowSpace(gfx::Point nodePoint);
    // `touch` is the platform's touch: its locationInView(view()) is a point
    // of its view, converted to GL space by the director.
    template <class Touch>
    gfx::Point convertTouchToNodeSpace(const Touch* touch) {
        return convertToNodeSpace(viewToGL(touch->locationInView(touch->view())));
    }
    template <class Touch>
    gfx::Point convertTouchToNodeSpaceAR(const Touch* touch) {
        return convertToNodeSpaceAR(viewToGL(touch->locationInView(touch->view())));
    }

    // --- actions, through the shared action manager
    // Starts the action on this node, paused while the node is not running.
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int32_t tag);
    CCAction* getActionByTag(int32_t tag);
    int32_t numberOfRunningActions();

    // --- scheduling, through the shared scheduler; paused while not running
    void schedule(core::SchedulerSelector selector);
    void schedule(core::SchedulerSelector selector, float interval);
    void unschedule(core::SchedulerSelector selector);
    void unscheduleAllSelectors();
    // Registers update(dt) for every tick.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int32_t priority);
    void unscheduleUpdate();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    // Called every tick once scheduleUpdate() registered it; nothing here.
    virtual void update(float dt);

protected:
    CCNode() = default;
    ~CCNode() override;

    void setDirty() { isTransformDirty_ = isInverseDirty_ = isTransformGLDirty_ = true; }

    float rotation_ = 0;
    float scaleX_ = 0;
    float scaleY_ = 0;
    gfx::Point position_;
    bool visible_ = false;
    gfx::Point anchorPointInPixels_;
    gfx::Point anchorPoint_;
    bool isRelativeAnchorPoint_ = false;
    gfx::Size contentSize_;
    gfx::AffineTransform transform_;
    gfx::AffineTransform inverse_;
    float transformGL_[16] = {};
    float vertexZ_ = 0;
    core::Ref<CCCamera> camera_;
    core::Ref<engine::GridInterface> grid_;
    int32_t zOrder_ = 0;
    core::Ref<CCArray> children_;
    CCNode* parent_ = nullptr;
    int32_t tag_ = 0;
    void* userData_ = nullptr;
    bool isRunning_ = false;
    bool isTransformDirty_ = false;
    bool isInverseDirty_ = false;
    bool isTransformGLDirty_ = false;

private:
    // Recomputes the anchor in pixels and marks the transforms dirty.
    void anchorChanged();
    void childrenAlloc();
    void insertChild(CCNode* child, int32_t z);
    void detachChild(CCNode* child, bool cleanup);
    // Calls (child->*method)() for every child in order, the count read again
    // before each step, each child kept alive during its call.
    void eachChild(void (CCNode::*method)());
    static gfx::Point viewToGL(gfx::Point viewPoint);
};
