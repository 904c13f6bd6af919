// Sections: geometry · the tree · conversions · resizing · looks · input · layout · drawing

#include "platform/ui/views/View.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/TextEscapes.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {
namespace {

gfx::Point boundsMiddle(const gfx::Rect& bounds) {
    return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

// The chain of views from `view` up to its root, `view` first.
std::vector<const View*> ancestry(const View* view) {
    std::vector<const View*> chain;
    for (const View* v = view; v; v = v->superview()) chain.push_back(v);
    return chain;
}

// One axis of the autoresizing rule: the flexible parts among (margin
// before, size, margin after) share the change in proportion to their
// current lengths, or equally when those are all zero.
void resizeAxis(float* before, float* size, float after, bool flexBefore, bool flexSize, bool flexAfter,
                float delta) {
    float parts[3] = {*before, *size, after};
    const bool flexible[3] = {flexBefore, flexSize, flexAfter};
    float total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            total += parts[i];
            ++count;
        }
    if (count == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        parts[i] += total > 0 ? delta * parts[i] / total : delta / static_cast<float>(count);
    }
    *before = parts[0];
    *size = std::max(0.0f, parts[1]);
}

// What a layout walk needs to know of the thread's tree changes: how many
// views have left a superview (a removed view may be freed at once), and
// whether the call being entered comes from a walk's loop over a parent's
// subviews (the parent's list holds the view) rather than from a caller.
struct LayoutWalk {
    uint64_t removals = 0;
    bool enteringChild = false;
};

LayoutWalk& layoutWalk() {
    thread_local LayoutWalk walk;  // views are main-thread objects: one per thread suffices
    return walk;
}

// The bounding box of `rect`'s four corners mapped by `map`.
template <class Map>
gfx::Rect boundingBoxOfCorners(const gfx::Rect& rect, Map&& map) {
    if (rect.isNull()) return rect;
    const gfx::Rect r = rect.standardized();
    const gfx::Point corners[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}),
                                   map({r.minX(), r.maxY()}), map({r.maxX(), r.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const gfx::Point& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return gfx::makeRect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

gfx::AffineTransform placementInSuperview(const Presentation& p) {
    const gfx::Rect& b = p.bounds;
    return concat(concat(gfx::AffineTransform::makeTranslation(-b.size.width / 2 - b.origin.x,
                                                               -b.size.height / 2 - b.origin.y),
                         p.transform),
                  gfx::AffineTransform::makeTranslation(p.center.x, p.center.y));
}

core::Ref<View> View::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new View, [&](View& view) { return view.initWithFrame(frame); });
}

bool View::initWithFrame(const gfx::Rect& frame) {
    setFrame(frame);
    return true;
}

View::View() : layer_(std::make_unique<Layer>(*this)) {}

View::~View() {
    for (auto& subview : subviews_) subview->superview_ = nullptr;
}

// ---- geometry ----

gfx::Rect View::frame() const {
    gfx::Rect local{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    gfx::Rect box = transform_.isIdentity() ? local : transform_.apply(local);
    return box.offsetBy(center_.x, center_.y);
}

void View::setFrame(const gfx::Rect& frame) {
    gfx::Rect f = frame.standardized();
    setCenter({f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
    if (transform_.isIdentity()) setBounds({bounds_.origin, f.size});
}

void View::setBounds(const gfx::Rect& bounds) {
    if (bounds == bounds_) return;
    ViewAnimation::willChange(*this, KeyPath::Bounds);
    const gfx::Size oldSize = bounds_.size;
    bounds_ = bounds;
    if (bounds.size != oldSize) {
        needsLayout_ = true;
        if (drawsContent_) needsDisplay_ = true;
        resizeSubviews(oldSize);
    }
    markDirty();
}

void View::setCenter(gfx::Point center) {
    if (center == center_) return;
    ViewAnimation::willChange(*this, KeyPath::Position);
    center_ = center;
    markDirty();
}

void View::setTransform(const gfx::AffineTransform& transform) {
    if (transform == transform_) return;
    ViewAnimation::willChange(*this, KeyPath::Transform);
    transform_ = transform;
    markDirty();
}

// ---- the tree ----

View* View::superview() const {
    return superview_;
}

size_t View::indexOfSubview(const View* view) const {
    auto it =
        std::find_if(subviews_.begin(), subviews_.end(), [view](const auto& v) { return v.get() == view; });
    return static_cast<size_t>(it - subviews_.begin());
}

void View::attach(View* view, size_t index) {
    assertMainThread("Changing the view tree");
    CORE_ASSERT(view != nullptr, "Argument must be non-nil");
    CORE_ASSERT(view != this && !isDescendantOfView(view),
                "A view cannot be added to itself or to its own subview");
    const core::Ref<View> keep(view);
    Window* oldWindow = view->window();
    Window* newWindow = window();
    if (view->superview_ == this) {
        // Only the order changes.
        subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(indexOfSubview(view)));
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                         keep);
        markDirty();
        return;
    }
    const bool windowChanges = oldWindow != newWindow;
    if (View* old = view->superview_) old->willRemoveSubview(view);
    view->willMoveToSuperview(this);
    if (windowChanges) view->notifyWindowChange(newWindow, false);
    view->detachFromSuperview();
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                     keep);
    view->superview_ = this;
    view->needsLayout_ = true;
    if (windowChanges) view->notifyWindowChange(newWindow, true);
    view->didMoveToSuperview();
    didAddSubview(view);
    markDirty();
}

void View::addSubview(View* view) {
    attach(view, subviews_.size());
}

void View::insertSubviewAtIndex(View* view, size_t index) {
    attach(view, index);
}

void View::insertSubviewBelowSubview(View* view, View* sibling) {
    CORE_ASSERT(sibling && sibling->superview_ == this, "The sibling must be a subview");
    if (view == sibling) return;
    const bool movingDown =
        view && view->superview_ == this && indexOfSubview(view) < indexOfSubview(sibling);
    attach(view, indexOfSubview(sibling) - (movingDown ? 1 : 0));
}

void View::insertSubviewAboveSubview(View* view, View* sibling) {
    CORE_ASSERT(sibling && sibling->superview_ == this, "The sibling must be a subview");
    if (view == sibling) return;
    const bool movingDown =
        view && view->superview_ == this && indexOfSubview(view) < indexOfSubview(sibling);
    attach(view, indexOfSubview(sibling) + (movingDown ? 0 : 1));
}

void View::bringSubviewToFront(View* view) {
    if (!view || view->superview_ != this) return;
    attach(view, subviews_.size());
}

void View::sendSubviewToBack(View* view) {
    if (!view || view->superview_ != this) return;
    attach(view, 0);
}

void View::removeFromSuperview() {
    if (!superview_) return;
    assertMainThread("Changing the view tree");
    const auto keep = core::keepAlive(this);  // the superview may hold the last reference
    View* parent = superview_;
    Window* oldWindow = window();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(nullptr, false);
    detachFromSuperview();
    if (oldWindow) notifyWindowChange(nullptr, true);
    didMoveToSuperview();
    parent->markDirty();
}

void View::detachFromSuperview() {
    if (!superview_) return;
    auto& siblings = superview_->subviews_;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(superview_->indexOfSubview(this)));
    superview_ = nullptr;
    ++layoutWalk().removals;
}

void View::notifyWindowChange(Window* newWindow, bool did) {
    // The caller holds this view (attach and removeFromSuperview keep the
    // moving view, and each child is held by its parent's copy below).
    if (did) {
        didMoveToWindow();
    } else {
        // The window's first responder and the view's touches leave with it.
        if (isFirstResponder()) resignFirstResponder();
        if (window()) Application::sharedApplication().viewLeavesWindow(this);
        willMoveToWindow(newWindow);
    }
    // The callbacks may change the subviews: walk a copy, on the stack for
    // the usual few (a cell moving in and out of a table allocates nothing).
    constexpr size_t kInline = 8;
    if (subviews_.size() <= kInline) {
        std::array<core::Ref<View>, kInline> children;
        const size_t count = subviews_.size();
        std::copy(subviews_.begin(), subviews_.end(), children.begin());
        for (size_t i = 0; i < count; ++i) children[i]->notifyWindowChange(newWindow, did);
        return;
    }
    std::vector<core::Ref<View>> children = subviews_;
    for (auto& child : children) child->notifyWindowChange(newWindow, did);
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

Window* View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return root->isWindow_ ? static_cast<Window*>(const_cast<View*>(root)) : nullptr;
}

View* View::viewWithTag(int32_t tag) const {
    if (tag_ == tag) return const_cast<View*>(this);
    for (const auto& child : subviews_)
        if (View* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- conversions ----

gfx::Point View::pointFromSuperviewSpace(gfx::Point point) const {
    gfx::Point p = transform_.inverted().apply(gfx::Point{point.x - center_.x, point.y - center_.y});
    gfx::Point middle = boundsMiddle(bounds_);
    return {p.x + middle.x, p.y + middle.y};
}

gfx::Point View::pointToSuperviewSpace(gfx::Point point) const {
    gfx::Point middle = boundsMiddle(bounds_);
    gfx::Point p = transform_.apply(gfx::Point{point.x - middle.x, point.y - middle.y});
    return {p.x + center_.x, p.y + center_.y};
}

gfx::Point View::convertPointFromWindow(gfx::Point point) const {
    if (!superview_) return point;
    return pointFromSuperviewSpace(superview_->convertPointFromWindow(point));
}

gfx::Point View::convertPointToWindow(gfx::Point point) const {
    if (!superview_) return point;
    return superview_->convertPointToWindow(pointToSuperviewSpace(point));
}

gfx::Point View::convertPointToView(gfx::Point point, const View* view) const {
    const gfx::Point inRoot = convertPointToWindow(point);
    if (!view) return inRoot;
    CORE_ASSERT(ancestry(this).back() == ancestry(view).back(), "The views must share a root");
    return view->convertPointFromWindow(inRoot);
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const {
    const gfx::Point inRoot = view ? view->convertPointToWindow(point) : point;
    if (view) CORE_ASSERT(ancestry(this).back() == ancestry(view).back(), "The views must share a root");
    return convertPointFromWindow(inRoot);
}

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const {
    return boundingBoxOfCorners(rect, [&](gfx::Point p) { return convertPointToView(p, view); });
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const {
    return boundingBoxOfCorners(rect, [&](gfx::Point p) { return convertPointFromView(p, view); });
}

// ---- resizing ----

gfx::Size View::sizeThatFits(gfx::Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    const gfx::Rect f = frame();
    const gfx::Size size = sizeThatFits(bounds_.size);
    setFrame({f.origin, size});
}

void View::resizeSubviews(gfx::Size oldSize) {
    if (!autoresizesSubviews_) return;
    std::vector<core::Ref<View>> children = subviews_;
    for (auto& child : children) child->applyAutoresizing(oldSize, bounds_.size);
}

void View::applyAutoresizing(gfx::Size oldSuperSize, gfx::Size newSuperSize) {
    const uint32_t m = autoresizingMask_;
    if (m == Autoresizing::None) return;
    gfx::Rect f = frame();
    float left = f.origin.x, width = f.size.width;
    resizeAxis(&left, &width, oldSuperSize.width - f.maxX(), m & Autoresizing::FlexibleLeftMargin,
               m & Autoresizing::FlexibleWidth, m & Autoresizing::FlexibleRightMargin,
               newSuperSize.width - oldSuperSize.width);
    float top = f.origin.y, height = f.size.height;
    resizeAxis(&top, &height, oldSuperSize.height - f.maxY(), m & Autoresizing::FlexibleTopMargin,
               m & Autoresizing::FlexibleHeight, m & Autoresizing::FlexibleBottomMargin,
               newSuperSize.height - oldSuperSize.height);
    setFrame(gfx::makeRect(left, top, width, height));
}

// ---- looks ----

void View::setAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == alpha_) return;
    ViewAnimation::willChange(*this, KeyPath::Opacity);
    alpha_ = alpha;
    markDirty();
}

void View::setBackgroundColor(std::optional<Color> color) {
    if (color == backgroundColor_) return;
    ViewAnimation::willChange(*this, KeyPath::BackgroundColor);
    backgroundColor_ = color;
    markDirty();
}

void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    markDirty();
}

void View::setClipPath(const gfx::Path* path) {
    if (!path && !clipShape_) return;
    clipShape_ =
        path ? std::make_shared<const ClipShape>(ClipShape{*path, path->polygons(kClipShapeTolerance)})
             : nullptr;
    markDirty();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    markDirty();
}

void View::setOpaque(bool opaque) {
    opaque_ = opaque;
    markDirty();
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    markDirty();
}

void View::setContentScaleFactor(float factor) {
    contentScaleFactor_ = factor;
}

Presentation View::presentation() const {
    return layer_->presentationAt(core::clockNow());
}

Layer* View::layer() const {
    return layer_.get();
}

// ---- input ----

View* View::hitTest(gfx::Point point, Event* event) {
    if (hidden_ || alpha_ <= 0.01f || !userInteractionEnabled_ || !pointInside(point, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* child = it->get();
        if (View* hit = child->hitTest(child->pointFromSuperviewSpace(point), event)) return hit;
    }
    return this;
}

bool View::pointInside(gfx::Point point, Event*) const {
    return bounds_.containsPoint(point);
}

Responder* View::nextResponder() const {
    // The controller stays alive while its view is on screen (its owner holds it).
    if (const core::Ref<Responder> controller = viewController_.lock()) return controller.get();
    return superview_;
}

void View::touchesBegan(const TouchSet& touches, Event* event) {
    Responder::touchesBegan(touches, event);
}
void View::touchesMoved(const TouchSet& touches, Event* event) {
    Responder::touchesMoved(touches, event);
}
void View::touchesEnded(const TouchSet& touches, Event* event) {
    Responder::touchesEnded(touches, event);
}
void View::touchesCancelled(const TouchSet& touches, Event* event) {
    Responder::touchesCancelled(touches, event);
}

// ---- layout ----

void View::layoutIfNeeded() {
    // A layout may change the tree, and a view removed from its superview
    // may be freed at once. The walk holds no reference per view: a view is
    // held while its own layoutSubviews runs, and so is the view the caller
    // named (its superview may hold the last reference). Any other view of
    // the walk is held only by its superview's list, so once a removal has
    // happened below it, its call returns without touching it again; the
    // nearest held view walks the same index once more. That index now
    // names what took the removed view's place, and a subtree walked again
    // costs only the walk: its views were laid out and unmarked. Once only,
    // so a layout that marks its view again as it removes cannot loop: what
    // a second removal leaves, like a sibling moved behind the index, is
    // laid out on the next pass.
    LayoutWalk& walk = layoutWalk();
    const bool heldByParentList = std::exchange(walk.enteringChild, false);
    core::Ref<View> hold;
    if (!heldByParentList || needsLayout_) hold = core::keepAlive(this);
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    bool walkedAgain = false;
    for (size_t i = 0; i < subviews_.size();) {
        const uint64_t removalsBefore = walk.removals;
        walk.enteringChild = true;
        subviews_[i]->layoutIfNeeded();
        if (walk.removals == removalsBefore) {
            ++i;
            walkedAgain = false;
        } else if (!hold) {
            return;  // this view may be gone: the held view above walks again
        } else if (walkedAgain) {
            ++i;
            walkedAgain = false;
        } else {
            walkedAgain = true;
        }
    }
}

// ---- drawing ----

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    markDirty();
}

void View::setDrawsContent(bool draws) {
    if (draws == drawsContent_) return;
    drawsContent_ = draws;
    needsDisplay_ = draws;
    markDirty();
}

void View::drawRect(const gfx::Rect&) {}

void View::markDirty() {
    // Only what is in a window can show.
    if (!window()) return;
    assertMainThread("Changing a view in a window");
    FrameTimer::shared().request();
}

void View::describeForDump(DumpInfo&) const {}

std::string quotedForDump(std::string_view text) {
    return core::quotedLiteral(text);
}

std::optional<AccessibilityTraits> View::accessibilityTraitNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, AccessibilityTraits> kNames[] = {
        {"button", AccessibilityTrait::Button},         {"link", AccessibilityTrait::Link},
        {"image", AccessibilityTrait::Image},           {"selected", AccessibilityTrait::Selected},
        {"staticText", AccessibilityTrait::StaticText}, {"notEnabled", AccessibilityTrait::NotEnabled},
    };
    for (const auto& [known, trait] : kNames)
        if (known == name) return trait;
    return std::nullopt;
}

std::string View::description() const {
    gfx::Rect f = frame();
    return core::describe(this, "frame = (%g %g; %g %g)", f.origin.x, f.origin.y, f.size.width,
                          f.size.height);
}

}  // namespace ui
