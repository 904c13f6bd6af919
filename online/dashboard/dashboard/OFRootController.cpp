// Sections: making and loading; showing and hiding; the end of a
// transition; modals; the keyboard on a large screen.
#include "online/dashboard/dashboard/OFRootController.h"

#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFOrientationChange.h"
#include "online/dashboard/frame/OFColors.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Notifications.h"
#include "platform/ui/views/View.h"

namespace {

constexpr float kLandscapeKeyboardLift = 30;
constexpr float kPortraitCentreY = 491;
constexpr float kLandscapeCentreY = 373;

// Only 3 and 4 count as landscape; any other number, 0 included, is treated as portrait.
bool isLandscapeOrientation(int orientation) {
    return orientation == 3 || orientation == 4;
}

}  // namespace

// ---- making and loading

core::Ref<OFRootController> OFRootController::rootController() {
    ui::ClassRegistry& shared = ui::ClassRegistry::shared();
    // The class has to be registered before the load so that the interface file can name it; the
    // lookup keeps later calls from registering it again.
    if (!shared.find("OFRootController")) registerClasses(shared);
    core::Ref<ui::ViewController> loaded = OFControllerLoader::load("Root");
    // The cast fails both when nothing was loaded and when the file's controller is of another
    // class; either way the root is then made in code and loadView builds its views.
    if (auto* root = dynamic_cast<OFRootController*>(loaded.get())) return core::keepAlive(root);
    return core::makeInitialised(new OFRootController, [&](OFRootController& made) { return made.init(); });
}

void OFRootController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFRootController, ui::ViewController>(
         "OFRootController", [] { return core::Ref<OFRootController>(new OFRootController); })
        .outlet("containerView", &OFRootController::setContainerView)
        .outlet("bgOverlay", &OFRootController::setBgOverlay);
}

void OFRootController::loadView() {
    const gfx::Rect bounds = ui::Screen::mainScreen().bounds();
    core::Ref<ui::View> root = ui::View::viewWithFrame(bounds);
    const auto fill = ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight;
    // The overlay starts at alpha 0, so nothing is dimmed until showController fades it in. It is
    // added before the container, which puts it behind the dashboard.
    m_bgOverlay = ui::View::viewWithFrame(root->bounds());
    m_bgOverlay->setBackgroundColor(ui::Color(OFColors::semiTransparentBlack()));
    m_bgOverlay->setAlpha(0);
    m_bgOverlay->setAutoresizingMask(fill);
    m_containerView = ui::View::viewWithFrame(root->bounds());
    m_containerView->setAutoresizingMask(fill);
    root->addSubview(m_bgOverlay.get());
    root->addSubview(m_containerView.get());
    setView(root.get());
}

void OFRootController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setUpLargeScreen();
}

void OFRootController::awakeFromNib() {
    ui::ViewController::awakeFromNib();
    setUpLargeScreen();
}

void OFRootController::setUpLargeScreen() {
    // Both viewDidLoad and awakeFromNib call this, and the container may not be connected yet at
    // the first of them. The shadow view doubles as the mark that the work is done, so a second
    // call adds no second shadow.
    if (!OFDashboardDevice::isLargeScreen() || !m_containerView || m_bgDropShadow) return;
    m_containerView->setBackgroundColor(ui::Color::clearColor());
    core::Ref<ui::Image> shadow = ui::Image::named(kShadowPicture);
    m_bgDropShadow = ui::ImageView::imageViewWithImage(
        shadow ? shadow->stretchable(kShadowCap, kShadowCap).get() : nullptr);
    m_bgDropShadow->setUserInteractionEnabled(false);
    // The dashboard's bounds grown outward by their own margins.
    const gfx::Rect b = OFTabBarController::dashboardFrame();
    // The content sits at the dashboard frame's origin inside the container, so a shadow at 0,0
    // needs the margin twice. With a frame at 20,30 of 700 × 900 it becomes 740 × 960 and shows 20
    // points at each side and 30 above and below.
    m_bgDropShadow->setFrame(
        gfx::makeRect(0, 0, b.size.width + 2 * b.origin.x, b.size.height + 2 * b.origin.y));
    // Index 0 keeps the shadow behind content that is already in the container.
    m_containerView->insertSubviewAtIndex(m_bgDropShadow.get(), 0);
}

ui::View* OFRootController::containerView() {
    // Asking for the view first makes it load; before that the member may still be null. The next
    // two accessors do the same.
    view();
    return m_containerView.get();
}

ui::View* OFRootController::bgOverlay() {
    view();
    return m_bgOverlay.get();
}

ui::ImageView* OFRootController::bgDropShadow() {
    view();
    return m_bgDropShadow.get();
}

// ---- showing and hiding

void OFRootController::addTransition(ui::View* target, ui::Transition::Type type, Subtype subtype,
                                     bool reportEnd) {
    // Each transition goes on the layer under the one key "transition", which is also the key the
    // callers use to read it back. With reportEnd false no delegate is set, so animationDidStop
    // does not hear of it.
    core::Ref<ui::Transition> transition = ui::Transition::transition();
    transition->setType(type);
    transition->setSubtype(subtype);
    transition->setDuration(kTransitionSeconds);
    transition->setTimingFunction(ui::timingForCurve(ui::AnimationCurve::EaseInOut));
    if (reportEnd) transition->setDelegate(this);
    target->layer()->addAnimation(transition.get(), "transition");
}

void OFRootController::fadeOverlayTo(float alpha) {
    // No delegate is set for the fade, so only the container's transition, which lasts equally
    // long, decides when a show or hide has ended.
    ui::ViewAnimation::beginAnimations("OFRootOverlay", nullptr);
    ui::ViewAnimation::setAnimationDuration(kTransitionSeconds);
    m_bgOverlay->setAlpha(alpha);
    ui::ViewAnimation::commitAnimations();
}

void OFRootController::showController(ui::ViewController* controller) {
    if (!controller) return;
    // The controllers' callbacks below may drop the last outside reference to the root; this one
    // keeps it alive until the method returns.
    const auto keep = core::keepAlive(this);
    ui::View* container = containerView();
    if (m_contentController && m_contentController.get() != controller) {
        // The old content leaves as it would after a hide.
        const core::Ref<ui::ViewController> old = std::move(m_contentController);
        // The member was emptied by the move, so contentController answers null while the old
        // controller hears that it leaves. Showing the same controller again skips this block.
        old->viewWillDisappear(false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        old->viewDidDisappear(false);
    }
    m_contentController = core::keepAlive(controller);
    controller->viewWillAppear(true);
    // The transition's before image is the container as it is now.
    m_containerTransition = nullptr;
    // The member is null at this point, so if the add ends an earlier transition at once, that end
    // matches nothing in animationDidStop and is not reported.
    addTransition(container, ui::Transition::Type::MoveIn, m_transitionIn, true);
    // animationDidStop compares pointers, so what is remembered is the object the layer holds
    // under the key, not the one that was configured.
    m_containerTransition = core::keepAlive(container->layer()->animationForKey("transition"));
    controller->view()->setFrame(OFTabBarController::dashboardFrame());
    container->addSubview(controller->view());
    container->setHidden(false);
    if (container->superview()) container->superview()->bringSubviewToFront(container);
    // Setting alpha outside the animation block makes the fade start from 0 even if an earlier one
    // left the overlay partly or fully dark.
    m_bgOverlay->setAlpha(0);
    fadeOverlayTo(1);
}

void OFRootController::hideController() {
    if (!m_contentController) return;
    const auto keep = core::keepAlive(this);
    // The content is told now that it will disappear but stays in m_contentController;
    // animationDidStop releases it once the transition has ended.
    m_contentController->viewWillDisappear(true);
    ui::View* container = containerView();
    addTransition(container, ui::Transition::Type::Reveal, m_transitionOut, true);
    m_containerTransition = core::keepAlive(container->layer()->animationForKey("transition"));
    // Hidden is set at the start, not at the end: the transition plays the change from visible to
    // hidden. animationDidStop later reads this flag to tell a hide from a show.
    container->setHidden(true);
    fadeOverlayTo(0);
}

// ---- the end of a transition

void OFRootController::animationDidStop(ui::BasicAnimation* animation, bool finished) {
    const auto keep = core::keepAlive(this);
    // Ends are told apart by identity. The null check matters because both members are null when
    // idle, so a null animation would otherwise match them.
    if (animation && animation == m_modalDismissal.get()) {
        clearDismissedModal();
        return;
    }
    if (!animation || animation != m_containerTransition.get()) return;
    // Cleared before the callbacks run, so that a show or hide started from one of them keeps the
    // transition it has just stored.
    m_containerTransition = nullptr;
    if (m_containerView->isHidden()) {
        // Moving the content into a local empties the member before viewDidDisappear is sent,
        // while the controller itself lives until its view has been taken out.
        if (const core::Ref<ui::ViewController> content = std::move(m_contentController)) {
            content->viewDidDisappear(true);
            if (content->isViewLoaded()) content->view()->removeFromSuperview();
        }
    } else if (m_contentController) {
        m_contentController->viewDidAppear(true);
    }
    // Runs last, when the content is already settled, so the handler may show or hide again. It is
    // also called when finished is false.
    if (onAnimationEnd) onAnimationEnd(finished);
}

bool OFRootController::cancelOperation() {
    if (!onCancel) return ui::ViewController::cancelOperation();
    // onCancel may close the dashboard and release the root while its own handler is still
    // running.
    const auto keep = core::keepAlive(this);
    onCancel();
    return true;
}

void OFRootController::cleanupSubviews() {
    // Without this check view() would load the views only to throw them away. The overlay and
    // container are merely detached: the members still hold them.
    if (!isViewLoaded()) return;
    while (!view()->subviews().empty()) view()->subviews().back()->removeFromSuperview();
}

bool OFRootController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    // Compares raw numbers, so the toolkit's enum and the dashboard's orientation have to use the
    // same values.
    return static_cast<int>(orientation) == OFDashboardDevice::orientation();
}

// ---- modals

void OFRootController::presentNonFullScreenModalViewController(ui::ViewController* modal, bool animated) {
    if (!modal) return;
    // A modal still being revealed away is finished off first; otherwise the new modal would take
    // over the member and the old hidden view would stay in its host.
    clearDismissedModal();
    // Over the screen shown on top: a full-screen modal (the first-run frame
    // over the dashboard) when one is up, else the content.
    ui::ViewController* fullScreen = ui::ViewController::modalViewController();
    // The lookup above names the base class on purpose: this class's own modalViewController would
    // answer a modal shown inside the content, not the full-screen one.
    ui::View* host = fullScreen && fullScreen->isViewLoaded() ? fullScreen->view()
                     : m_contentController                    ? m_contentController->view()
                                                              : containerView();
    m_nonFullscreenModalController = core::keepAlive(modal);
    // The transition runs on the content's view, whose before image is the
    // content without the modal: the modal moves in over it.
    if (animated) addTransition(host, ui::Transition::Type::MoveIn, Subtype::FromTop, false);
    host->addSubview(modal->view());
    modal->viewWillAppear(true);
    modal->view()->setFrame(host->bounds());
    // A modal that was dismissed before is still hidden. Left so, it would not be seen, and
    // clearDismissedModal would take it for dismissed.
    modal->view()->setHidden(false);
}

void OFRootController::dismissNonFullScreenModalViewControllerAnimated(bool animated) {
    if (!m_nonFullscreenModalController) return;
    ui::View* modalView = m_nonFullscreenModalController->view();
    ui::View* host = modalView->superview();
    if (animated && host) {
        addTransition(host, ui::Transition::Type::Reveal, Subtype::FromBottom, true);
        m_modalDismissal = core::keepAlive(host->layer()->animationForKey("transition"));
        // Hiding marks the modal as dismissed. The reference stays until animationDidStop
        // recognises m_modalDismissal and clears it; without animation or host the same clearing
        // happens at once below.
        modalView->setHidden(true);
        return;
    }
    modalView->setHidden(true);
    clearDismissedModal();
}

void OFRootController::clearDismissedModal() {
    m_modalDismissal = nullptr;
    const core::Ref<ui::ViewController> modal = m_nonFullscreenModalController;
    // Only a hidden modal is cleared. One that was presented again before its dismissal ended is
    // visible by then and stays.
    if (!modal || !modal->isViewLoaded() || !modal->view()->isHidden()) return;
    modal->view()->removeFromSuperview();
    m_nonFullscreenModalController = nullptr;
}

void OFRootController::presentModalViewController(ui::ViewController* controller, bool animated) {
    if (OFDashboardDevice::isLargeScreen())
        presentNonFullScreenModalViewController(controller, animated);
    else
        ui::ViewController::presentModalViewController(controller, animated);
}

void OFRootController::dismissModalViewControllerAnimated(bool animated) {
    if (OFDashboardDevice::isLargeScreen())
        dismissNonFullScreenModalViewControllerAnimated(animated);
    else
        ui::ViewController::dismissModalViewControllerAnimated(animated);
}

ui::ViewController* OFRootController::modalViewController() const {
    return m_nonFullscreenModalController ? m_nonFullscreenModalController.get()
                                          : ui::ViewController::modalViewController();
}

// ---- the keyboard on a large screen

void OFRootController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Held tokens mean that observing is already under way, so a second appearance without a
    // disappearance between does not register twice.
    if (!OFDashboardDevice::isLargeScreen() || !m_observers.empty()) return;
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // The root holds the observer's token, so a strong reference in the block could keep both
    // alive for good.
    const core::Weak<OFRootController> weak(this);
    m_keyboard.start(
        this, [](OFRootController& root) { root.keyboardWillShow(true); },
        [](OFRootController& root) { root.keyboardWillShow(false); });
    m_observers.push_back(center.addObserverForName(OFNSNotificationDashboardOrientationChanged, nullptr,
                                                    [weak](core::Notification* note) {
                                                        if (core::Ref<OFRootController> self = weak.lock())
                                                            self->dashboardWillRotate(note);
                                                    }));
}

void OFRootController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Emptying the list also lets the next viewWillAppear register again, since it tests for an
    // empty one.
    m_observers.clear();
    m_keyboard.stop();
}

void OFRootController::keyboardWillShow(bool showing) {
    // A repeated report of the same state moves nothing. The flag is updated before adjusting
    // because adjustForKeyboard reads it.
    if (m_keyboardShowing == showing) return;
    m_keyboardShowing = showing;
    adjustForKeyboard(OFDashboardDevice::orientation());
}

void OFRootController::dashboardWillRotate(core::Notification* note) {
    // Only a change between portrait and landscape with the keyboard up counts: 1 to 3 adjusts, 3
    // to 4 does not. The new orientation is taken from the notification, not asked of the device.
    if (!m_keyboardShowing) return;
    const auto change = OFOrientationChange::of(note);
    if (change &&
        isLandscapeOrientation(change->newOrientation) != isLandscapeOrientation(change->oldOrientation))
        adjustForKeyboard(change->newOrientation);
}

// The centre comes from the bounds, which moving the centre leaves alone, so repeated calls do not
// add up: bounds 700 high from 0 give 350 + 30 = 380 each time. Portrait uses its fixed centre
// whether or not the keyboard is up.
void OFRootController::adjustForKeyboard(int orientation) {
    ui::View* container = containerView();
    const bool landscape = isLandscapeOrientation(orientation);
    gfx::Point centre = container->center();
    if (m_keyboardShowing && landscape)
        centre.y = container->bounds().midY() + kLandscapeKeyboardLift;
    else
        centre.y = landscape ? kLandscapeCentreY : kPortraitCentreY;
    container->setCenter(centre);
    adjustControllerForKeyboard(m_contentController.get(), m_keyboardShowing && landscape);
}

void OFRootController::adjustControllerForKeyboard(ui::ViewController* controller, bool compensate) {
    // Tab bars are walked tab by tab, so stacks not on screen are adjusted too. A null controller
    // or one of another class fails both casts and is left alone.
    if (auto* tabs = dynamic_cast<OFTabBarController*>(controller)) {
        for (const auto& item : tabs->tabBarItems())
            adjustControllerForKeyboard(item->viewController(), compensate);
    } else if (auto* framed = dynamic_cast<OFFramedNavigationController*>(controller)) {
        // Only the top page is asked for its height. A page without the interface counts as 0, and
        // the stack is then told not to adjust, as it is when the keyboard goes.
        auto* page = dynamic_cast<OFKeyboardAdjustment*>(framed->topViewController());
        const float height = page ? page->_keyboardAdjustment() : 0;
        framed->adjustForKeyboard(compensate && height > 0, height);
    }
}
