/*
 * Scrolls children at different rates by keeping a list of ratio and offset records beside the
 * ordinary child list. Adding, removing and clearing touch both lists, and visit() walks the
 * records to move the children before the base class draws them. Records hold plain pointers to
 * children, so a record must go no later than its child.
 */
#include "engine/nodes/CCParallaxNode.h"

#include "platform/core/Exception.h"

core::Ref<CGPointObject> CGPointObject::pointWithCGPoint(gfx::Point ratio, gfx::Point offset) {
    return core::makeInitialised(
        new CGPointObject, [&](CGPointObject& record) { return record.initWithCGPoint(ratio, offset); });
}

bool CGPointObject::initWithCGPoint(gfx::Point ratio, gfx::Point offset) {
    ratio_ = ratio;
    offset_ = offset;
    return true;
}

core::Ref<CCParallaxNode> CCParallaxNode::node() {
    return core::makeInitialised(new CCParallaxNode, [&](CCParallaxNode& n) { return n.init(); });
}

bool CCParallaxNode::init() {
    if (!CCNode::init()) return false;
    parallaxArray_.clear();
    parallaxArray_.reserve(5);
    // Differs from the position of a node at the origin, so its first visit already places the
    // children.
    lastPosition_ = gfx::Point{-100, -100};
    return true;
}

CCParallaxNode::~CCParallaxNode() = default;

CCNode* CCParallaxNode::addChild(CCNode*, int32_t, int32_t) {
    CORE_ASSERT(false, "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    return nullptr;
}

CCNode* CCParallaxNode::addChild(CCNode* child, int32_t z, gfx::Point ratio, gfx::Point offset) {
    CORE_ASSERT(child != nullptr, "Argument must be non-nil");
    core::Ref<CGPointObject> record = CGPointObject::pointWithCGPoint(ratio, offset);
    record->setChild(child);
    parallaxArray_.push_back(record);
    const gfx::Point p = position_;
    child->setPosition(gfx::Point{offset.x + ratio.x * p.x, offset.y + ratio.y * p.y});
    try {
        return CCNode::addChild(child, z, child->tag());
    } catch (...) {
        // A refused child (one that has a parent already) keeps no record.
        parallaxArray_.pop_back();
        throw;
    }
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
    for (auto it = parallaxArray_.begin(); it != parallaxArray_.end(); ++it) {
        if ((*it)->child() == child) {
            // Erased before the base call, which may destroy the child. Erasing invalidates the
            // iterator, hence the break.
            parallaxArray_.erase(it);
            break;
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    parallaxArray_.clear();
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

gfx::Point CCParallaxNode::absolutePosition_() {
    gfx::Point p = position_;
    for (CCNode* n = parent_; n; n = n->parent()) {
        p.x += n->position().x;
        p.y += n->position().y;
    }
    return p;
}

void CCParallaxNode::visit() {
    const gfx::Point p = absolutePosition_();
    if (!(p == lastPosition_)) {
        // Indexed, the size read at each step: a child's setter may remove children.
        for (size_t i = 0; i < parallaxArray_.size(); ++i) {
            // Holding a reference keeps the record alive if the setter below removes it from the
            // array.
            core::Ref<CGPointObject> record = parallaxArray_[i];
            const gfx::Point ratio = record->ratio(), offset = record->offset();
            // Subtracting p cancels the shift the child inherits from its parents. With p.x = 100,
            // ratio 0.5 and offset 10, the child goes to -40 in the node, which is 60 on screen.
            record->child()->setPosition(
                gfx::Point{p.x * ratio.x - p.x + offset.x, p.y * ratio.y - p.y + offset.y});
        }
        lastPosition_ = p;
    }
    CCNode::visit();
}
