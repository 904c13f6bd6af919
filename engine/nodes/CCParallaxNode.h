#pragma once
// CCParallaxNode: a node whose children scroll at their own rates when the
// node (or any ancestor) moves. Each child is added with a ratio and an
// offset; before every drawing in which the node's absolute position p has
// changed, a child is placed at p × ratio − p + offset in the node, so that
// on screen it stands at p × ratio + offset: ratio (1, 1) moves with the
// node, (0.5, 0.5) at half the speed, (0, 0) stays fixed on screen.
//
// Ownership: the node keeps one CGPointObject record per child, in the order
// the children were added; a record does not retain its child (the children
// list does). Main thread only.
#include <vector>

#include "engine/nodes/CCNode.h"

// The record kept per child of a parallax node.
class CGPointObject : public core::Object {
public:
    static core::Ref<CGPointObject> pointWithCGPoint(gfx::Point ratio, gfx::Point offset);
    bool initWithCGPoint(gfx::Point ratio, gfx::Point offset);

    gfx::Point ratio() const { return ratio_; }
    void setRatio(gfx::Point ratio) { ratio_ = ratio; }
    gfx::Point offset() const { return offset_; }
    void setOffset(gfx::Point offset) { offset_ = offset; }
    CCNode* child() const { return child_; }
    void setChild(CCNode* child) { child_ = child; }  // not retained

protected:
    CGPointObject() = default;

private:
    gfx::Point ratio_;
    gfx::Point offset_;
    CCNode* child_ = nullptr;
};

class CCParallaxNode : public CCNode {
public:
    static core::Ref<CCParallaxNode> node();
    bool init() override;

    using CCNode::addChild;
    // Not to be used: asserts "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead".
    CCNode* addChild(CCNode* child, int32_t z, int32_t tag) override;
    // Adds the child with its own tag, placed at offset + ratio × this node's
    // own position until the first visit.
    CCNode* addChild(CCNode* child, int32_t z, gfx::Point ratio, gfx::Point offset);
    // Drops the child's record (if any), then removes it as a plain child.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // This node's position plus every ancestor's (positions only).
    gfx::Point absolutePosition_();
    // Repositions the children when the absolute position changed, then draws.
    void visit() override;

    const std::vector<core::Ref<CGPointObject>>& parallaxArray() const { return parallaxArray_; }
    void setParallaxArray(std::vector<core::Ref<CGPointObject>> array) { parallaxArray_ = std::move(array); }
    gfx::Point lastPosition() const { return lastPosition_; }

protected:
    CCParallaxNode() = default;
    ~CCParallaxNode() override;

private:
    std::vector<core::Ref<CGPointObject>> parallaxArray_;
    gfx::Point lastPosition_;
};
