#pragma once
// A rectangular area of the screen in a tree of views: the base of the GL
// view and of every control the UI draws above the game.
//
// Geometry follows the platform's rules: `bounds` is the view's own
// coordinate space (its origin is the scroll offset: the point of the view's
// space shown at its top left), `center` its middle in the superview's
// space, `frame` the box it covers there. With the identity transform
// frame = (center − size / 2, bounds.size); otherwise frame is the bounding
// box of the bounds transformed about the centre. Setting the frame sets the
// centre and the bounds' size (with the identity transform). Coordinates are
// points, y down, origin at the top left.
//
// Model and presentation: every setter changes the model at once; hit
// testing, conversions and layout use the model. Inside an animation block
// (ViewAnimation.h) the animatable setters (centre, bounds, frame,
// transform, alpha, background colour) also start an animation, which only
// changes what presentation() answers, and so what later frames show.
//
// Layout: changing the size of the bounds, or adding the view to a
// superview, marks it as needing layout; layoutIfNeeded() then calls
// layoutSubviews() on each marked view of the subtree, parents first. A size
// change of the bounds also resizes the subviews by their autoresizing masks
// when autoresizesSubviews() is on (the default).
//
// Drawing: a view's looks are its background colour, alpha, clipping and
// content (a backing store filled by drawRect for views that
// setDrawsContent(true), or externalContent() such as the GL view's frame).
// Any change of what shows calls markDirty(), which asks for a UI frame
// (FrameTimer.h). The compositor draws presentation values.
//
// Ownership: a view retains its subviews; the superview link is weak. A view
// owns its layer facade. Threads: main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/Touch.h"

namespace ui {

class Coder;
class Image;
class Layer;
class Window;

// How content (an image, a backing store) fills the bounds.
enum class ContentMode : int {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Autoresizing mask bits: which margins and sizes follow the superview's
// size change (18 = flexible width and height).
namespace Autoresizing {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t FlexibleLeftMargin = 1 << 0;
inline constexpr uint32_t FlexibleWidth = 1 << 1;
inline constexpr uint32_t FlexibleRightMargin = 1 << 2;
inline constexpr uint32_t FlexibleTopMargin = 1 << 3;
inline constexpr uint32_t FlexibleHeight = 1 << 4;
inline constexpr uint32_t FlexibleBottomMargin = 1 << 5;
}  // namespace Autoresizing

// Content drawn from a GL texture that something else renders (the engine's
// frame): the texture name in the UI context's share group, its size in
// pixels, and whether it covers every pixel (blending off).
struct ExternalContent {
    uint32_t texture = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool opaque = false;
};

// Accessibility trait bits: what kind of element assistive tools announce.
using AccessibilityTraits = uint64_t;
namespace AccessibilityTrait {
inline constexpr AccessibilityTraits None = 0;
inline constexpr AccessibilityTraits Button = 1 << 0;
inline constexpr AccessibilityTraits Link = 1 << 1;
inline constexpr AccessibilityTraits Image = 1 << 2;
inline constexpr AccessibilityTraits Selected = 1 << 3;
inline constexpr AccessibilityTraits StaticText = 1 << 6;
inline constexpr AccessibilityTraits NotEnabled = 1 << 8;
}  // namespace AccessibilityTrait

// What a frame shows of a view's animatable properties.
struct Presentation {
    gfx::Point center;
    gfx::Rect bounds;
    gfx::AffineTransform transform;
    float alpha = 1;
    std::optional<Color> backgroundColor;

    friend bool operator==(const Presentation&, const Presentation&) = default;
};

// The local-to-superview transform of a view shown as `p`:
// T(center) · transform · T(−size/2 − origin).
gfx::AffineTransform placementInSuperview(const Presentation& p);

// What the view tree's text dump (platform/ui/testing) shows of a view
// beyond the base's geometry and flags: class flags ("highlighted"), class
// properties ("placeholder=\"…\""), and the text a person would read. A
// secure text never goes in here.
struct DumpInfo {
    std::vector<std::string> flags;
    std::vector<std::string> props;
    std::optional<std::string> text;
};

// `text` as the dump writes texts: core::quotedLiteral's double-quoted
// form (platform/core/TextEscapes.h), the dump's one name for it.
std::string quotedForDump(std::string_view text);

class View : public Responder {
public:
    static core::Ref<View> viewWithFrame(const gfx::Rect& frame);
    virtual bool initWithFrame(const gfx::Rect& frame);
    // Interface files (Layout.h, ViewCoding.cpp): initWithCoder takes the
    // frame and places the child objects through decodeChild (a View child
    // becomes a subview) before a subclass's own set-up; awakeFromNib comes
    // once the whole file is connected.
    virtual bool initWithCoder(Coder& coder);
    virtual void decodeChild(core::Object* child);
    virtual void awakeFromNib() {}
    // Right after this object's own decoding (its keys, children and
    // leftover properties), before outlets are connected: defaults that
    // only file-made views take.
    virtual void awakeAfterUsingCoder() {}
    bool decodedFromLayout() const { return decodedFromLayout_; }

    // ---- geometry (model) ----
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return center_; }
    void setCenter(gfx::Point center);
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& transform);

    // ---- the tree ----
    // addSubview moves `view` from its old superview (if any) to the top of
    // this one's subviews; adding a view to itself or to one of its own
    // superviews, or null, is refused with an assertion. The insert forms
    // place it at an index (clamped to the count), or just below or above a
    // sibling (which must be a subview of this view).
    View* superview() const;
    const std::vector<core::Ref<View>>& subviews() const { return subviews_; }
    void addSubview(View* view);
    void insertSubviewAtIndex(View* view, size_t index);
    void insertSubviewBelowSubview(View* view, View* sibling);
    void insertSubviewAboveSubview(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // The window at the root of the tree, or null.
    Window* window() const;
    int32_t tag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }
    // This view or the first descendant (depth-first, subviews in order)
    // with `tag`, or null.
    View* viewWithTag(int32_t tag) const;
    // A name for dumps and finding (an interface file's id, or a debug name).
    const std::string& debugName() const { return debugName_; }
    void setDebugName(std::string name) { debugName_ = std::move(name); }

    // ---- conversions (model geometry) ----
    // Between this view's bounds and the space of the root of its tree
    // (the window's), through every centre, transform and bounds origin.
    gfx::Point convertPointFromWindow(gfx::Point point) const;
    gfx::Point convertPointToWindow(gfx::Point point) const;
    // Between this view's bounds and `view`'s (null: the root's space). The
    // two views must share a root. Rects map to the bounding box.
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;

    // ---- resizing ----
    uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(uint32_t mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // The size the view would like within `size`; the base answers its
    // current size.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    // Resizes the bounds to sizeThatFits(current size), keeping the origin of
    // the frame.
    void sizeToFit();

    // ---- looks (model) ----
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    // Null: no background (nothing drawn).
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    // A shape in the view's bounds coordinates (a rounded rectangle, any
    // closed path) that clips the view's own drawing and its subviews, inside
    // clipsToBounds when both are on. The compositor masks it in the stencil;
    // an empty path shows nothing. Null: no shape. Cut into polygons once,
    // here; set it again when the bounds change.
    struct ClipShape {
        gfx::Path path;
        gfx::PathPolygons polygons;
    };
    static constexpr float kClipShapeTolerance = 0.05f;  // points between a curve and its cut
    const ClipShape* clipShape() const { return clipShape_.get(); }
    void setClipPath(const gfx::Path* path);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Pixels per point of the view's drawing (1 unless set).
    float contentScaleFactor() const { return contentScaleFactor_; }
    virtual void setContentScaleFactor(float factor);

    // What frames show now: the model with the running animations applied
    // at core::clockNow(); equal to the model when nothing animates.
    Presentation presentation() const;
    // The layer facade (position = centre, opacity = alpha, animations).
    // The GL view (EAGLView) hides this with its own layer(), its drawable.
    Layer* layer() const;
    // The tree as it shows now, as an image of the bounds (ViewSnapshot.cpp):
    // rendered by the compositor on the GPU when one runs (so patterns and
    // external content show), else in software (Layer::renderInContext,
    // without them). The view's own hidden flag is ignored. Null when no
    // image can be made.
    core::Ref<Image> snapshot();

    // ---- input ----
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    // The deepest view under `point` (in this view's bounds): null when this
    // view is hidden, has alpha ≤ 0.01, takes no interaction or the point
    // is not inside; else the first of the subviews, last to first, that
    // answers, else this view.
    virtual View* hitTest(gfx::Point point, Event* event);
    // Whether `point` (this view's bounds) lies in the bounds, half-open.
    virtual bool pointInside(gfx::Point point, Event* event) const;

    // The view controller whose view this is, else the superview.
    Responder* nextResponder() const override;
    // Used by ViewController: the controller that owns this view as its view
    // (held weakly; null: none).
    void setViewController(Responder* controller) { viewController_ = core::Weak<Responder>(controller); }
    Window* responderWindow() const override { return window(); }

    // ---- layout ----
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    // Lays out the subviews; the base does nothing.
    virtual void layoutSubviews() {}

    // ---- hooks: the tree changed ----
    // `newSuperview` / `newWindow` may be null (leaving). Order of a move:
    // the old superview's willRemoveSubview (when it has one), then
    // willMoveToSuperview, willMoveToWindow (the whole subtree, parents
    // first, only when the window changes), didMoveToWindow (likewise),
    // didMoveToSuperview, and the new superview's didAddSubview.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // ---- drawing ----
    // Marks the content for redrawing (views that draw content).
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // The compositor clears the mark once it has redrawn the content.
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Whether the view's content is a backing store filled by drawRect.
    bool drawsContent() const { return drawsContent_; }
    void setDrawsContent(bool draws);
    // Draws into gfx::currentContext() in this view's points (y down, origin
    // at the bounds' top left); the base draws nothing.
    virtual void drawRect(const gfx::Rect& rect);
    // A texture drawn as the view's content; the base has none.
    virtual std::optional<ExternalContent> externalContent() const { return std::nullopt; }
    // Something this view shows changed: asks for a UI frame.
    void markDirty();

    // ---- touches: the base forwards them to nextResponder() ----
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

    // ---- accessibility ----
    // Whether assistive tools treat the view as one element (buttons,
    // labels and image views are; plain views are not), its spoken label
    // and its trait bits. Stored only: nothing reads them aloud here.
    bool isAccessibilityElement() const { return accessibilityElement_; }
    void setIsAccessibilityElement(bool element) { accessibilityElement_ = element; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    AccessibilityTraits accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(AccessibilityTraits traits) { accessibilityTraits_ = traits; }
    // The trait called `name` ("button", "image", "link", "selected",
    // "staticText", "notEnabled"), or nullopt when there is none by that
    // name, so callers can leave out a trait this system lacks.
    static std::optional<AccessibilityTraits> accessibilityTraitNamed(std::string_view name);

    std::string description() const override;
    // Adds this class's part of the dump; overrides call their base first.
    virtual void describeForDump(DumpInfo& info) const;

protected:
    View();
    ~View() override;

private:
    friend class Layer;
    void detachFromSuperview();
    // Between the superview's bounds space and this view's.
    gfx::Point pointFromSuperviewSpace(gfx::Point point) const;
    gfx::Point pointToSuperviewSpace(gfx::Point point) const;
    void attach(View* view, size_t index);
    size_t indexOfSubview(const View* view) const;
    // will/didMoveToWindow down the subtree; the caller keeps this view alive.
    void notifyWindowChange(Window* newWindow, bool did);
    void resizeSubviews(gfx::Size oldSize);
    void applyAutoresizing(gfx::Size oldSuperSize, gfx::Size newSuperSize);

    gfx::Rect bounds_;
    gfx::Point center_;
    gfx::AffineTransform transform_;
    View* superview_ = nullptr;  // not owned: the superview owns this view
    core::Weak<Responder> viewController_;
    std::vector<core::Ref<View>> subviews_;
    std::unique_ptr<Layer> layer_;
    std::optional<Color> backgroundColor_;
    std::shared_ptr<const ClipShape> clipShape_;
    std::string debugName_;
    std::string accessibilityLabel_;
    AccessibilityTraits accessibilityTraits_ = AccessibilityTrait::None;
    float alpha_ = 1;
    float contentScaleFactor_ = 1.0f;
    int32_t tag_ = 0;
    uint32_t autoresizingMask_ = Autoresizing::None;
    bool decodedFromLayout_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool autoresizesSubviews_ = true;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool opaque_ = true;
    bool hidden_ = false;
    bool needsLayout_ = false;
    bool needsDisplay_ = false;
    bool drawsContent_ = false;
    bool accessibilityElement_ = false;

protected:
    // Set by Window alone: window() finds the root's kind without a cast.
    bool isWindow_ = false;
};

}  // namespace ui
