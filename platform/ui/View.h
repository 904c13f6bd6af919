#pragma once
// A rectangular area of the screen in a tree of views: the base of the GL
// view and, later, of every control the UI draws above the game.
//
// Geometry follows the platform's rules: `bounds` is the view's own
// coordinate space (origin usually 0, 0), `center` its middle in the
// superview's space, `frame` the box it covers there. With the identity
// transform frame = (center − size / 2, bounds.size); otherwise frame is the
// bounding box of the bounds transformed about the centre. Setting the frame
// sets the centre and the bounds' size (with the identity transform).
// Coordinates are points, y down, origin at the top left.
//
// Layout: changing the size of the bounds, or adding the view to a
// superview, marks it as needing layout; layoutIfNeeded() then calls
// layoutSubviews() on each marked view of the subtree, parents first. The
// app's run loop lays out its window once per pass.
//
// Ownership: a view retains its subviews; the superview link is weak.
// Threads: main thread only.
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Touch.h"

namespace ui {

class Window;

class View : public core::Object {
public:
    static core::Ref<View> viewWithFrame(const gfx::Rect& frame);
    virtual bool initWithFrame(const gfx::Rect& frame);

    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return center_; }
    void setCenter(gfx::Point center) { center_ = center; }
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& transform) { transform_ = transform; }

    // The tree. addSubview moves `view` from its old superview (if any) to
    // the top of this one's subviews; adding a view to itself or to one of
    // its own subviews is refused with an assertion.
    View* superview() const;
    const std::vector<core::Ref<View>>& subviews() const { return subviews_; }
    void addSubview(View* view);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // The window at the root of the tree, or null.
    Window* window() const;
    // Between this view's bounds and the space of the root of its tree
    // (the window's), through every centre, transform and bounds origin.
    gfx::Point convertPointFromWindow(gfx::Point point) const;
    gfx::Point convertPointToWindow(gfx::Point point) const;

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Pixels per point of the view's drawing (1 unless set).
    float contentScaleFactor() const { return contentScaleFactor_; }
    virtual void setContentScaleFactor(float factor);

    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    // Lays out the subviews; the base does nothing.
    virtual void layoutSubviews() {}

    // The responder's touch methods; the base ignores touches.
    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);

    std::string description() const override;

protected:
    View() = default;
    ~View() override;

private:
    void detachFromSuperview();

    gfx::Rect bounds_;
    gfx::Point center_;
    gfx::AffineTransform transform_;
    View* superview_ = nullptr;  // not owned: the superview owns this view
    std::vector<core::Ref<View>> subviews_;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool opaque_ = true;
    bool hidden_ = false;
    bool needsLayout_ = false;
    float contentScaleFactor_ = 1.0f;
};

}  // namespace ui
