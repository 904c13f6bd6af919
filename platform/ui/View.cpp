/*
 * Implements the geometry, tree links and layout pass of a view. Centre, bounds and transform are
 * what is stored: frame() derives its box from them and setFrame() writes back to them. A tree
 * link has two halves, the strong reference in subviews_ and the raw superview_, which
 * addSubview() and detachFromSuperview() change together. Point conversions recurse up superview_
 * to the root, while layoutIfNeeded() walks down subviews_.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

gfx::Point boundsMiddle(const gfx::Rect& bounds) {
    return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

}  // namespace

core::Ref<View> View::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new View, [&](View& view) { return view.initWithFrame(frame); });
}

bool View::initWithFrame(const gfx::Rect& frame) {
    setFrame(frame);
    return true;
}

// A subview may outlive this view through another reference, so its raw link must not be left
// dangling.
View::~View() {
    for (auto& subview : subviews_) subview->superview_ = nullptr;
}

gfx::Rect View::frame() const {
    // Built around (0, 0) so that the transform acts about the centre: a 100 by 40 view centred at
    // (60, 30) starts at (-50, -20) and is shifted to (10, 10).
    gfx::Rect local{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    gfx::Rect box = transform_.isIdentity() ? local : transform_.apply(local);
    return box.offsetBy(center_.x, center_.y);
}

void View::setFrame(const gfx::Rect& frame) {
    gfx::Rect f = frame.standardized();
    center_ = {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    if (transform_.isIdentity()) setBounds({bounds_.origin, f.size});
}

void View::setBounds(const gfx::Rect& bounds) {
    if (bounds.size != bounds_.size) needsLayout_ = true;
    bounds_ = bounds;
}

View* View::superview() const {
    return superview_;
}

void View::addSubview(View* view) {
    CORE_ASSERT(view != nullptr, "Argument must be non-nil");
    CORE_ASSERT(view != this && !isDescendantOfView(view),
                "A view cannot be added to itself or to its own subview");
    // Detaching drops the old superview's reference, which may be the last one.
    core::Ref<View> keep(view);
    view->detachFromSuperview();
    subviews_.push_back(keep);
    view->superview_ = this;
    view->needsLayout_ = true;
}

void View::removeFromSuperview() {
    const auto keep = core::keepAlive(this);  // the superview may hold the last reference
    detachFromSuperview();
}

// The erase may release this view, yet superview_ is written after it, so the caller must hold a
// reference. A set superview_ implies an entry among the siblings; erasing end() would be
// undefined.
void View::detachFromSuperview() {
    if (!superview_) return;
    auto& siblings = superview_->subviews_;
    siblings.erase(
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }));
    superview_ = nullptr;
}

// The walk starts at this view, so a view counts as its own descendant.
bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

Window* View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

// Undoes convertPointToWindow() step by step, outermost view first. For a 40 by 40 view centred at
// (100, 100) in the root, (90, 110) becomes (-10, 10), then (10, 30).
gfx::Point View::convertPointFromWindow(gfx::Point point) const {
    if (!superview_) return point;
    gfx::Point p = superview_->convertPointFromWindow(point);
    p = {p.x - center_.x, p.y - center_.y};
    p = transform_.inverted().apply(p);
    gfx::Point middle = boundsMiddle(bounds_);
    return {p.x + middle.x, p.y + middle.y};
}

gfx::Point View::convertPointToWindow(gfx::Point point) const {
    if (!superview_) return point;
    gfx::Point middle = boundsMiddle(bounds_);
    gfx::Point p = transform_.apply(gfx::Point{point.x - middle.x, point.y - middle.y});
    return superview_->convertPointToWindow({p.x + center_.x, p.y + center_.y});
}

void View::setContentScaleFactor(float factor) {
    contentScaleFactor_ = factor;
}

void View::layoutIfNeeded() {
    const auto keep = core::keepAlive(this);
    if (needsLayout_) {
        // Cleared first, so that a setNeedsLayout() made during the layout survives to the next
        // pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // A layout may change the subviews: walk a copy.
    std::vector<core::Ref<View>> children = subviews_;
    for (auto& child : children) child->layoutIfNeeded();
}

void View::touchesBegan(const TouchSet&, Event*) {}
void View::touchesMoved(const TouchSet&, Event*) {}
void View::touchesEnded(const TouchSet&, Event*) {}
void View::touchesCancelled(const TouchSet&, Event*) {}

std::string View::description() const {
    gfx::Rect f = frame();
    return core::describe(this, "frame = (%g %g; %g %g)", f.origin.x, f.origin.y, f.size.width,
                          f.size.height);
}

}  // namespace ui
