/*
 * Loads a controller's view on demand and swaps views when one controller presents another
 * modally. view() is the entry point that creates the view, so the other methods call it where
 * they need one and test view_ where they must not load it. Presenter and presented are linked
 * through modal_ and presenter_, set on presentation and cleared at the end of dismissal.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Coder.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

core::Ref<ViewController> ViewController::viewController() {
    return core::makeInitialised(new ViewController, [](ViewController& c) { return c.init(); });
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

bool ViewController::initWithCoder(Coder& coder) {
    decodedFromLayout_ = true;
    if (auto title = coder.take("title")) title_ = *title;
    return true;
}

// loadView() must not call view(), which would recurse while view_ is null; viewDidLoad() may,
// since view_ is set by then. The default view covers a loadView() override that sets none.
View* ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(View::viewWithFrame(gfx::Rect{{0, 0}, {320, 460}}).get());
        viewDidLoad();
    }
    return view_.get();
}

void ViewController::setView(View* view) {
    view_ = core::keepAlive(view);
}

void ViewController::loadView() {
    setView(View::viewWithFrame(gfx::Rect{{0, 0}, {320, 460}}).get());
}

Responder* ViewController::nextResponder() const {
    if (view_ && view_->superview()) return view_->superview();
    return parent_;
}

void ViewController::presentModalViewController(ViewController* controller, bool animated) {
    // One modal at a time: a second request is ignored until modal_ is cleared.
    if (!controller || modal_) return;
    const auto self = core::keepAlive(this);
    View* below = view();
    View* host = below->superview();
    modal_ = core::keepAlive(controller);
    controller->presenter_ = this;
    View* cover = controller->view();
    controller->viewWillAppear(animated);
    viewWillDisappear(animated);
    if (host) {
        cover->setFrame(below->frame());
        host->addSubview(cover);
        // view_ still holds the view, so it survives outside the tree until dismissal.
        below->removeFromSuperview();
    }
    controller->viewDidAppear(animated);
    viewDidDisappear(animated);
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    if (!modal_) {
        // Lets the presented controller dismiss itself by passing the call to its presenter, which
        // has modal_ set.
        if (presenter_) presenter_->dismissModalViewControllerAnimated(animated);
        return;
    }
    const auto self = core::keepAlive(this);
    const auto modal = modal_;
    View* cover = modal->view();
    View* host = cover->superview();
    modal->viewWillDisappear(animated);
    viewWillAppear(animated);
    if (host) {
        View* below = view();
        // Takes over the cover's current frame, which may have changed while this view was out of
        // the tree.
        below->setFrame(cover->frame());
        host->insertSubviewBelowSubview(below, cover);
        cover->removeFromSuperview();
    }
    modal->viewDidDisappear(animated);
    viewDidAppear(animated);
    modal->presenter_ = nullptr;
    modal_ = nullptr;
}

void ViewController::didReceiveMemoryWarning() {
    // A view in a window is kept. One that is out of it, such as the view under a modal, is
    // dropped and loaded again by the next view() call.
    if (!view_ || view_->window()) return;
    view_ = nullptr;
    viewDidUnload();
}

}  // namespace ui
