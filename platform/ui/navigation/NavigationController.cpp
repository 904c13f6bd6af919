/*
 * Keeps a list of pages and swaps the visible one when the top of the list changes. A change ends
 * a running slide, edits stack_, rebuilds the bar's items and hands the old page to showTop, which
 * records a Transition and either finishes it at once or starts an animation whose stop callback
 * finishes it. shown_ is the page whose view is in place, and it can lag behind stack_ while the
 * view is unloaded. appearance_ tracks whether the stack itself is on screen and so decides
 * whether a swap sends appearance calls to the pages.
 */
#include "platform/ui/navigation/NavigationController.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Log.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Window.h"

namespace ui {

// The stack's view: tells the controller when it enters or leaves a window,
// so the top page hears it appear or disappear.
class NavigationController::ContainerView : public View {
public:
    static core::Ref<ContainerView> make(NavigationController* owner, const gfx::Rect& frame) {
        return core::makeInitialised(new ContainerView, [&](ContainerView& v) {
            v.owner_ = owner;
            return v.initWithFrame(frame);
        });
    }
    void didMoveToWindow() override {
        if (owner_) owner_->windowChanged(window() != nullptr);
    }
    NavigationController* owner_ = nullptr;  // not owned: the controller owns this view and clears the link
};

namespace {

gfx::Rect shifted(gfx::Rect r, float dx) {
    r.origin.x += dx;
    return r;
}

// Carries a transition's number through the animation's context pointer; the result is compared,
// not dereferenced.
void* serialContext(unsigned serial) {
    return reinterpret_cast<void*>(uintptr_t(serial));
}

}  // namespace

core::Ref<NavigationController> NavigationController::navigationControllerWithRootViewController(
    ViewController* root) {
    return core::makeInitialised(new NavigationController,
                                 [&](NavigationController& c) { return c.initWithRootViewController(root); });
}

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() {
    // isViewLoaded() is asked first because view() would build a view during destruction. The
    // container may outlive this object if something else holds it, so its link is cleared before
    // a later window change can call a dead controller.
    if (isViewLoaded()) {
        if (auto* container = dynamic_cast<ContainerView*>(view())) container->owner_ = nullptr;
    }
    // A page held elsewhere survives the stack, and its weak parent link would then dangle.
    for (auto& page : stack_) disown(page.get());
}

bool NavigationController::initWithRootViewController(ViewController* root) {
    if (!init()) return false;
    if (root) pushViewController(root, false);
    return true;
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (top && top->modalViewController()) return top->modalViewController();
    return top;
}

// bar_ is made by loadView, so without the view() call an unloaded controller would answer null.
NavigationBar* NavigationController::navigationBar() {
    view();
    return bar_.get();
}

// Measures the bar's superview rather than calling view(), so asking for the frame does not load
// anything; before loading it assumes 320 by 460. With the bar shown the page starts at kHeight
// and is 460 - kHeight tall; with it hidden it starts at 0 and takes the full 460. The height is
// clamped at zero for a view shorter than the bar.
gfx::Rect NavigationController::pageFrame() const {
    const gfx::Size size = bar_ && bar_->superview() ? bar_->superview()->bounds().size : gfx::Size{320, 460};
    const float top = barHidden_ ? 0 : NavigationBar::kHeight;
    return gfx::makeRect(0, top, size.width, std::max(0.0f, size.height - top));
}

void NavigationController::loadView() {
    if (isViewLoaded()) {
        // A container that is being replaced must stop reporting its window changes here.
        if (auto* old = dynamic_cast<ContainerView*>(view())) old->owner_ = nullptr;
    }
    core::Ref<ContainerView> container = ContainerView::make(this, gfx::makeRect(0, 0, 320, 460));
    container->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    container->setClipsToBounds(true);
    container->setBackgroundColor(Color::colorWithWhite(0, 1));
    bar_ = NavigationBar::navigationBarWithFrame(
        gfx::makeRect(0, barHidden_ ? -NavigationBar::kHeight : 0, 320, NavigationBar::kHeight));
    bar_->setDelegate(this);
    bar_->setHidden(barHidden_);
    container->addSubview(bar_.get());
    // The view is set before the top page is loaded: if that page's viewDidLoad asks for the
    // navigation bar, view() then finds a view instead of running loadView again.
    setView(container.get());
    syncBarItems();
    // The top page is placed here without appearance calls; those come later through
    // viewWillAppear and viewDidAppear, which forward to shown_.
    shown_ = nullptr;
    if (ViewController* top = topViewController()) {
        View* page = top->view();
        page->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        page->setFrame(pageFrame());
        container->insertSubviewBelowSubview(page, bar_.get());
        shown_ = core::keepAlive(top);
    }
}

// ---- the stack

bool NavigationController::acceptable(const std::vector<core::Ref<ViewController>>& controllers) const {
    for (size_t i = 0; i < controllers.size(); ++i) {
        if (!controllers[i]) {
            core::log("NavigationController: refused a stack holding a null page");
            return false;
        }
        // Searches just the entries before i. For {A, B, A}, at i = 2 the search finds A at index
        // 0, which is not the end of that range, so the list is refused. An empty list passes.
        if (controllers[i].get() == this || std::find(controllers.begin(), controllers.begin() + ptrdiff_t(i),
                                                      controllers[i]) != controllers.begin() + ptrdiff_t(i)) {
            core::log("NavigationController: refused a stack holding a page twice (or itself)");
            return false;
        }
    }
    return true;
}

void NavigationController::adopt(ViewController* controller) {
    controller->setParentViewController(this);
}

// The check leaves alone a page that another controller has adopted in the meantime.
void NavigationController::disown(ViewController* controller) {
    if (controller->parentViewController() == this) controller->setParentViewController(nullptr);
}

// Rebuilds the whole list, bottom page first, one item per page. Before the view is loaded there
// is no bar to fill, and loadView calls this again once there is one.
void NavigationController::syncBarItems() {
    if (!bar_) return;
    std::vector<core::Ref<NavigationItem>> items;
    items.reserve(stack_.size());
    for (auto& page : stack_) items.push_back(core::keepAlive(page->navigationItem()));
    bar_->setItems(std::move(items), false);
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    if (!controller) {
        core::log("NavigationController: refused to push a null page");
        return;
    }
    if (controller == this ||
        std::find(stack_.begin(), stack_.end(), core::keepAlive(controller)) != stack_.end()) {
        core::log("NavigationController: refused to push a page already on the stack");
        return;
    }
    // The running slide ends before stack_ changes, so its did-calls come while the stack still
    // matches what it showed.
    finishTransition();
    stack_.push_back(core::keepAlive(controller));
    // The parent is set before showTop loads the page's view, so navigationController() already
    // answers in viewDidLoad.
    adopt(controller);
    syncBarItems();
    showTop(shown_, animated, Direction::Push);
}

core::Ref<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // With one page or none there is nothing to pop, so the root stays.
    if (stack_.size() < 2) return nullptr;
    // Pops to the page second from the top: for {A, B, C} that is B, and popped holds just C. The
    // call is virtual, so an override of popToViewController sees single pops too.
    std::vector<core::Ref<ViewController>> popped =
        popToViewController(stack_[stack_.size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<core::Ref<ViewController>> NavigationController::popToViewController(ViewController* controller,
                                                                                 bool animated) {
    const auto it = std::find(stack_.begin(), stack_.end(), core::keepAlive(controller));
    if (it == stack_.end()) {
        core::log("NavigationController: cannot pop to a page that is not on the stack");
        return {};
    }
    finishTransition();
    // Copies the pages above the target in stack order: popping {A, B, C, D} to B gives {C, D}.
    // When the target is already on top the copy is empty and nothing is shown anew.
    std::vector<core::Ref<ViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return popped;
    stack_.erase(it + 1, stack_.end());
    syncBarItems();
    showTop(shown_, animated, Direction::Pop);
    // The page still sliding out keeps its parent until finishTransition disowns it, so it can
    // reach its navigation controller during the slide. The other popped pages are let go now.
    for (auto& page : popped)
        if (!(transition_.active && transition_.from == page)) disown(page.get());
    return popped;
}

std::vector<core::Ref<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<core::Ref<ViewController>> controllers,
                                              bool animated) {
    if (!acceptable(controllers)) return;
    finishTransition();
    std::vector<core::Ref<ViewController>> old = std::move(stack_);
    stack_ = std::move(controllers);
    for (auto& page : stack_) adopt(page.get());
    // Picks the slide's direction by whether the new top was on the old stack. From {A, B, C} to
    // {A, B} the top B was there, so it slides like a pop; from {A, B, C} to {A, D} the top D is
    // new, so it slides like a push.
    const bool wasOnStack = !stack_.empty() && std::find(old.begin(), old.end(), stack_.back()) != old.end();
    syncBarItems();
    showTop(shown_, animated, wasOnStack ? Direction::Pop : Direction::Push);
    // Pages present in both lists keep their parent; the one sliding out is disowned when its
    // slide ends.
    for (auto& page : old) {
        const bool kept = std::find(stack_.begin(), stack_.end(), page) != stack_.end();
        if (!kept && !(transition_.active && transition_.from == page)) disown(page.get());
    }
}

// ---- showing the top page

void NavigationController::showTop(core::Ref<ViewController> from, bool animated, Direction direction) {
    if (!isViewLoaded()) return;  // loadView places the top page
    const core::Ref<ViewController> to = core::keepAlive(topViewController());
    // The same page stays on top, as when setViewControllers changes just the pages beneath it: no
    // slide, no appearance or delegate calls.
    if (from == to) return;
    // A page or delegate called below may drop the last outside reference to this controller.
    const auto self = core::keepAlive(this);
    View* container = view();
    View* toView = to ? to->view() : nullptr;  // loads it: viewDidLoad comes before the appearance calls
    const bool send = appearance_ == Appearance::Shown;
    // A slide needs a page on both sides, so the first push on an empty stack is immediate even
    // when animated is true.
    const bool slide = animated && from && to && container->window() && ViewAnimation::areAnimationsEnabled();
    if (send) {
        if (from) from->viewWillDisappear(slide);
        if (to) to->viewWillAppear(slide);
    }
    if (to)
        delegate_.call([&](NavigationControllerDelegate& d) {
            d.navigationControllerWillShowViewController(this, to.get(), slide);
        });

    // One counter serves every navigation controller, and it is raised before use, giving each
    // transition its own number to check in slideDidStop.
    static unsigned serial = 0;
    transition_ = Transition{true, slide, send, ++serial, from, to};
    shown_ = to;
    const gfx::Rect place = pageFrame();
    if (toView) {
        toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        toView->setFrame(place);
        // Kept under the bar, so the bar covers the page in any overlap.
        container->insertSubviewBelowSubview(toView, bar_.get());
    }
    if (!slide) {
        finishTransition();
        return;
    }
    const float width = place.size.width;
    const float sign = direction == Direction::Push ? 1.0f : -1.0f;
    View* fromView = from->view();
    // Set outside the animation block, so the page jumps to its starting place. With a width of
    // 320, a push starts the new page at x = 320 and moves the old one to -320; a pop starts it at
    // -320 and moves the old one to 320.
    toView->setFrame(shifted(place, sign * width));
    ViewAnimation::beginAnimations("navigationSlide", serialContext(transition_.serial));
    ViewAnimation::setAnimationDuration(kSlideDuration);
    ViewAnimation::setAnimationCurve(AnimationCurve::EaseInOut);
    ViewAnimation::setAnimationDelegate(this);
    ViewAnimation::setAnimationDidStopSelector(
        ViewAnimation::DidStopSelector(&NavigationController::slideDidStop, "navigationSlideDidStop"));
    toView->setFrame(place);
    fromView->setFrame(shifted(place, -sign * width));
    ViewAnimation::commitAnimations();
}

// Ignores the stop of a slide that was finished early. If slide 5 was cut short by a push that
// began slide 6, the late stop carries 5, does not match 6, and leaves the new slide running.
void NavigationController::slideDidStop(const std::string&, bool, void* context) {
    if (transition_.active && serialContext(transition_.serial) == context) finishTransition();
}

void NavigationController::finishTransition() {
    if (!transition_.active) return;
    const auto self = core::keepAlive(this);
    // transition_ is emptied before any page or delegate is called, so a callback that pushes or
    // pops does not finish this transition a second time.
    Transition t = std::move(transition_);
    transition_ = Transition{};
    const gfx::Rect place = pageFrame();
    // The loaded check keeps view() from rebuilding a view the page has already dropped.
    if (t.from && t.from->isViewLoaded()) {
        View* fromView = t.from->view();
        fromView->layer()->removeAllAnimations();
        // The view is left in place if its page is shown again, or if it has since been moved into
        // another superview.
        if (t.from != shown_ && fromView->superview() == view()) fromView->removeFromSuperview();
        fromView->setFrame(place);
    }
    if (t.to && t.to->isViewLoaded()) {
        t.to->view()->layer()->removeAllAnimations();
        t.to->view()->setFrame(place);
    }
    // Uses the choice recorded when the transition began, so a page that got its will-call gets
    // the matching did-call.
    if (t.sendsAppearance) {
        if (t.from) t.from->viewDidDisappear(t.animated);
        if (t.to) t.to->viewDidAppear(t.animated);
    }
    // A page covered by a push is still on the stack and keeps its parent; a popped or replaced
    // one is let go here.
    if (t.from && std::find(stack_.begin(), stack_.end(), t.from) == stack_.end()) disown(t.from.get());
    if (t.to)
        delegate_.call([&](NavigationControllerDelegate& d) {
            d.navigationControllerDidShowViewController(this, t.to.get(), t.animated);
        });
}

// ---- the bar

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    if (isViewLoaded()) {
        // Finishing the slide calls did-show, whose delegate may set the bar
        // itself: this request comes after it, on the bar as it then is.
        finishTransition();
        if (hidden == barHidden_) return;
    }
    barHidden_ = hidden;
    if (!isViewLoaded()) return;
    View* container = view();
    const bool slide = animated && container->window() && ViewAnimation::areAnimationsEnabled();
    gfx::Rect barFrame = bar_->frame();
    barFrame.origin.y = hidden ? -NavigationBar::kHeight : 0;
    // The bar must be visible before it slides in; when it slides out, it is hidden in
    // barSlideDidStop, after the movement.
    if (!hidden) bar_->setHidden(false);
    if (slide) {
        ViewAnimation::beginAnimations("navigationBar", nullptr);
        ViewAnimation::setAnimationDuration(kSlideDuration);
        ViewAnimation::setAnimationDelegate(this);
        ViewAnimation::setAnimationDidStopSelector(
            ViewAnimation::DidStopSelector(&NavigationController::barSlideDidStop, "navigationBarDidStop"));
    }
    bar_->setFrame(barFrame);
    // Inside the animation block when sliding, so the page area resizes together with the bar.
    if (shown_ && shown_->isViewLoaded()) shown_->view()->setFrame(pageFrame());
    if (slide)
        ViewAnimation::commitAnimations();
    else
        bar_->setHidden(hidden);
}

// Reads the current barHidden_ rather than the request that started the slide: if the bar was
// hidden and shown again quickly, the late stop of the first slide leaves it visible.
void NavigationController::barSlideDidStop(const std::string&, bool, void*) {
    if (bar_) bar_->setHidden(barHidden_);
}

// Calls the virtual pop, so a subclass that overrides it also handles back taps.
void NavigationController::navigationBarBackButtonTapped(NavigationBar*) {
    popViewControllerAnimated(true);
}

// ---- appearance

void NavigationController::windowChanged(bool inWindow) {
    if (inWindow && appearance_ == Appearance::Hidden) {
        viewWillAppear(false);
        viewDidAppear(false);
    } else if (!inWindow && appearance_ == Appearance::Shown) {
        viewWillDisappear(false);
        viewDidDisappear(false);
    }
}

void NavigationController::viewWillAppear(bool animated) {
    if (appearance_ != Appearance::Hidden && appearance_ != Appearance::Disappearing) return;
    // Ends the slide while appearance_ still has its old value, so the old transition's did-calls
    // come before the new will-call.
    finishTransition();
    appearance_ = Appearance::Appearing;
    // Loads the view if needed, so that loadView has set shown_ before the call is forwarded.
    view();
    if (shown_) shown_->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (appearance_ == Appearance::Shown) return;
    // A did-call without its will-call sends the will-call first, so the page gets the pair in
    // order.
    if (appearance_ != Appearance::Appearing) viewWillAppear(animated);
    appearance_ = Appearance::Shown;
    if (shown_) shown_->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (appearance_ != Appearance::Shown && appearance_ != Appearance::Appearing) return;
    finishTransition();
    appearance_ = Appearance::Disappearing;
    if (shown_) shown_->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (appearance_ == Appearance::Hidden) return;
    // Supplies a missing will-call, as viewDidAppear does.
    if (appearance_ != Appearance::Disappearing) viewWillDisappear(animated);
    appearance_ = Appearance::Hidden;
    if (shown_) shown_->viewDidDisappear(animated);
}

}  // namespace ui
