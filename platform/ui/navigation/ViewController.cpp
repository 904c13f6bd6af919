/*
 * Gives a page its lazily made view, its navigation item and its place in the responder chain, and
 * presents one other page over it as a modal. Presenting and dismissing both send the will-calls,
 * arrange the two views under the same superview and call slide(), which ends in finishPresent or
 * finishDismiss for the did-calls. sliding_, slideAnimated_ and dismissWhenIn_ carry the state
 * from the start of a slide to its end.
 */
#include "platform/ui/navigation/ViewController.h"

#include <utility>

#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/layout/Coder.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {

core::Ref<ViewController> ViewController::viewController() {
    return core::makeInitialised(new ViewController, [](ViewController& c) { return c.init(); });
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

bool ViewController::initWithCoder(Coder& coder) {
    decodedFromLayout_ = true;
    if (auto title = coder.take("title")) setTitle(*title);
    return true;
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    if (navigationItem_) navigationItem_->setTitle(title_);
}

// Made on first use from the current title; after that setTitle passes each new title on to it.
NavigationItem* ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = NavigationItem::itemWithTitle(title_);
    return navigationItem_.get();
}

// Answers the nearest navigation controller above this page; the search starts at the parent, so a
// navigation controller does not answer itself.
NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

View* ViewController::view() {
    if (!view_) {
        loadView();
        // Covers a loadView override that sets no view. viewDidLoad runs once view_ is set, so
        // calling view() from it does not load again.
        if (!view_) setView(View::viewWithFrame(gfx::Rect{{0, 0}, {320, 460}}).get());
        viewDidLoad();
    }
    return view_.get();
}

void ViewController::setView(View* view) {
    // The old view's link is cleared first, since that view may live on in someone else's hands.
    if (view_) view_->setViewController(nullptr);
    view_ = core::keepAlive(view);
    if (view_) view_->setViewController(this);
}

void ViewController::loadView() {
    setView(View::viewWithFrame(gfx::Rect{{0, 0}, {320, 460}}).get());
}

// A presented page passes events to its presenter; otherwise they go to the view's superview, then
// to the parent.
Responder* ViewController::nextResponder() const {
    if (presenter_) return presenter_;
    if (view_ && view_->superview()) return view_->superview();
    return parent_;
}

void ViewController::slide(View* moving, bool animated, const gfx::Rect& to, ViewAnimationDone done) {
    // Kept in a member because the done callback has no parameter for it.
    slideAnimated_ = animated;
    // With nothing to animate, the done step runs before this returns, and sliding_ is not raised.
    if (!animated || !moving->window() || !ViewAnimation::areAnimationsEnabled()) {
        moving->setFrame(to);
        (this->*done)("modal", true, nullptr);
        return;
    }
    sliding_ = true;
    ViewAnimation::beginAnimations("modal", nullptr);
    ViewAnimation::setAnimationDuration(kModalSlideDuration);
    ViewAnimation::setAnimationCurve(AnimationCurve::EaseInOut);
    ViewAnimation::setAnimationDelegate(this);
    ViewAnimation::setAnimationDidStopSelector(ViewAnimation::DidStopSelector(done, "modalSlideDidStop"));
    moving->setFrame(to);
    ViewAnimation::commitAnimations();
}

namespace {

// `place` moved down by its superview's height: just off the bottom.
gfx::Rect below(const gfx::Rect& place, const View* host) {
    gfx::Rect r = place;
    r.origin.y += host->bounds().size.height;
    return r;
}

}  // namespace

void ViewController::presentModalViewController(ViewController* controller, bool animated) {
    if (!controller || modal_ || sliding_ || controller == this) return;
    // The appearance calls below may release the last outside reference to this page.
    const auto self = core::keepAlive(this);
    View* mine = view();
    modal_ = core::keepAlive(controller);
    controller->presenter_ = this;
    View* cover = controller->view();
    controller->viewWillAppear(animated);
    viewWillDisappear(animated);
    View* host = mine->superview();
    // With no superview there is nowhere to put the cover, so just the appearance calls are
    // completed.
    if (!host) {
        slideAnimated_ = animated;
        finishPresent("modal", true, nullptr);
        return;
    }
    const gfx::Rect place = mine->frame();
    cover->setFrame(below(place, host));
    host->insertSubviewAboveSubview(cover, mine);
    slide(cover, animated, place, &ViewController::finishPresent);
}

void ViewController::finishPresent(const std::string&, bool, void*) {
    sliding_ = false;
    if (!modal_) return;
    const auto self = core::keepAlive(this);
    const auto modal = modal_;
    // This page's view goes once the modal covers it; if the modal's view was not placed, it
    // stays.
    if (view_ && modal->view()->superview()) view_->removeFromSuperview();
    modal->viewDidAppear(slideAnimated_);
    viewDidDisappear(slideAnimated_);
    // Carries out a dismissal asked for during the slide, and clears the request first so it runs
    // once.
    if (const std::optional<bool> dismiss = std::exchange(dismissWhenIn_, std::nullopt))
        dismissModalViewControllerAnimated(*dismiss);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    if (!modal_) {
        // Lets a modal dismiss itself: having no modal of its own, it asks its presenter.
        if (presenter_) presenter_->dismissModalViewControllerAnimated(animated);
        return;
    }
    if (sliding_) {
        dismissWhenIn_ = animated;  // done by finishPresent; finishDismiss drops it
        return;
    }
    const auto self = core::keepAlive(this);
    const auto modal = modal_;
    View* cover = modal->view();
    modal->viewWillDisappear(animated);
    viewWillAppear(animated);
    View* host = cover->superview();
    if (!host) {
        slideAnimated_ = animated;
        finishDismiss("modal", true, nullptr);
        return;
    }
    View* mine = view();
    // This page's view was removed by finishPresent, so it goes back under the cover, at the same
    // frame, before the cover slides away.
    mine->setFrame(cover->frame());
    host->insertSubviewBelowSubview(mine, cover);
    slide(cover, animated, below(cover->frame(), host), &ViewController::finishDismiss);
}

void ViewController::finishDismiss(const std::string&, bool, void*) {
    sliding_ = false;
    dismissWhenIn_.reset();
    if (!modal_) return;
    const auto self = core::keepAlive(this);
    const auto modal = modal_;
    modal->view()->removeFromSuperview();
    modal->viewDidDisappear(slideAnimated_);
    viewDidAppear(slideAnimated_);
    // The links are cut after the did-calls, so the modal can still reach its presenter during
    // them.
    modal->presenter_ = nullptr;
    modal_ = nullptr;
}

void ViewController::didReceiveMemoryWarning() {
    // A view in a window is in use and is kept. One that is dropped is rebuilt by the next view()
    // call, which runs viewDidLoad again.
    if (!view_ || view_->window()) return;
    setView(nullptr);
    viewDidUnload();
}

}  // namespace ui
