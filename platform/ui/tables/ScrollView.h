#pragma once
// A view that shows a larger content area through its bounds: the content
// offset is the bounds' origin, so subviews placed in content coordinates
// scroll with it.
//
// Scrolling: a drag moves the content with the finger (past the ends at half
// speed while bouncing, stopped at the ends otherwise); on release the
// content pages to the nearest page (paging), springs back into range, or
// decelerates with the finger's speed until it stops in range. The wheel
// moves by lines, clamped to the range. Motion runs on a 1/60-s run-loop
// timer and reads core::clockNow(), so tests step it with a manual clock.
//
// Touches: the scroll view takes every touch inside it (hitTest answers
// itself) and forwards it to the deepest view under the finger (the
// "content target"), until the finger moves 10 points: then the content
// target gets touchesCancelled and the touch drags the content, unless the
// target keeps its drags (TextInput::keepsDrags: a text field selecting). A
// touch while decelerating stops the motion and reaches no content.
//
// Range: the offset runs from (−inset.left, −inset.top) to
// (content + inset.right/bottom − bounds size), never below the start.
// Setting the offset in code is not clamped.
//
// Ownership: the delegate is held weakly. Main thread only.
#include <optional>

#include "platform/core/Ref.h"
#include "platform/core/Timer.h"
#include "platform/ui/controls/Button.h"  // EdgeInsets
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class ScrollView;

// Every method optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView*) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView*) {}
};

class ScrollView : public View {
public:
    // Points moved per wheel step.
    static constexpr float kWheelLine = 40;
    // Movement after which a touch drags instead of reaching the content.
    static constexpr float kDragThreshold = 10;
    // Speed kept per millisecond while decelerating.
    static constexpr float kNormalDeceleration = 0.998f;
    // Duration of animated offsets, page snaps and bounces back.
    static constexpr double kAnimationDuration = 0.3;

    static core::Ref<ScrollView> scrollViewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    ~ScrollView() override;

    gfx::Size contentSize() const { return contentSize_; }
    virtual void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    virtual void setContentOffset(gfx::Point offset);
    // Animated: eases to the offset over kAnimationDuration, then tells the
    // delegate scrollViewDidEndScrollingAnimation.
    void setContentOffset(gfx::Point offset, bool animated);
    const EdgeInsets& contentInset() const { return contentInset_; }
    virtual void setContentInset(const EdgeInsets& inset);

    // Scrolls the least distance that shows `rect` (content coordinates);
    // a rect larger than the view shows its top left. Clamped to the range.
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);
    // To the top of the range, when scrollsToTop() and the delegate agree
    // (the status bar's tap). False when refused.
    bool scrollToTop();

    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    gfx::Point clampedOffset(gfx::Point offset) const;

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float rate) { decelerationRate_ = rate; }

    // Indicators show while dragging or moving and for a moment after
    // flashScrollIndicators().
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    void flashScrollIndicators();
    bool areIndicatorsShowing() const;

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }

    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    ScrollViewDelegate* delegate() const { return delegate_.get(); }

    View* hitTest(gfx::Point point, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void scrollWheel(const gl::WheelEvent& event) override;
    void describeForDump(DumpInfo& info) const override;

protected:
    ScrollView() = default;

    // Hooks for subclasses (the table): the touch began on the content (not
    // while decelerating), started dragging, ended without dragging.
    virtual void touchDidBegin(gfx::Point /*location*/) {}
    virtual void touchDidStartDragging() {}
    virtual void touchDidEndWithoutDragging(gfx::Point /*location*/) {}
    // Sends touchesCancelled to the content target and forgets it.
    void cancelContentTouches();
    // The touch is the subclass's now: no dragging, no forwarding (claimed
    // in touchDidBegin, the content never sees it).
    void claimTouch();
    View* contentTarget() const { return contentTarget_.get(); }

private:
    enum class Motion { None, Decelerating, Animating };

    void startMotion(Motion motion);
    void stopMotion();
    void step();
    void endDrag(gfx::Point velocity);
    void animateTo(gfx::Point target);
    gfx::Point rubberBanded(gfx::Point offset) const;
    void forward(const TouchSet& touches, Event* event, void (Responder::*call)(const TouchSet&, Event*));
    void showIndicators(double seconds);
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    gfx::Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    float decelerationRate_ = kNormalDeceleration;

    // the touch
    bool tracking_ = false;
    bool dragging_ = false;
    bool claimed_ = false;
    bool forwarding_ = false;
    gfx::Point touchStart_;  // in the superview's space, so scrolling does not move it
    gfx::Point offsetAtStart_;
    gfx::Point lastPoint_;
    double lastTime_ = 0;
    gfx::Point velocity_;  // points per second, content direction
    core::Ref<View> contentTarget_;
    TouchSet cancelSet_;  // the tracked touch, for cancelling the content; cleared when it ends

    // motion
    Motion motion_ = Motion::None;
    core::Ref<core::Timer> timer_;
    double stepTime_ = 0;
    gfx::Point animFrom_, animTo_;
    double animStart_ = 0;
    double indicatorsUntil_ = 0;

    WeakDelegate<ScrollViewDelegate> delegate_;
};

}  // namespace ui
