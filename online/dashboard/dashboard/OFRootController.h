#pragma once
// The view controller that carries the dashboard over the running game
// (interface file "Root", or made in code with the same views): a dimming
// overlay (bgOverlay) over the whole view and, in front of it, the container
// (containerView) that holds the one dashboard controller shown
// (contentController).
//
//   showController  the controller's view takes the dashboard's bounds in the
//                   container, which moves in from the transitionIn edge
//                   (a move-in transition of 0.5 s, ease in-out) while the
//                   overlay fades from 0 to 1 in 0.5 s. A controller shown
//                   in place of another first tells the old one it
//                   disappears and takes its view away.
//   hideController  the container is revealed away towards transitionOut
//                   (0.5 s) and hidden, the overlay fades to 0; nothing
//                   without content.
//   end of either   the content hears viewDidAppear, or (after a hide)
//                   viewDidDisappear and leaves; then onAnimationEnd (the
//                   dashboard's state machine). A transition replaced by a
//                   newer one reports nothing.
//
// On a large screen (768 × 1024) the container is clear with a drop shadow
// picture ("OFDashboardShadow.png", 30-point caps) behind the content,
// reaching the bounds' own margins beyond them; modals show inside the
// content (presentModalViewController: moved in from the top; dismissal:
// revealed away, and the modal is cleared once that ends, so
// modalViewController answers null again); and while the root shows, the
// keyboard moves the container (its centre's y: the middle of its bounds +
// 30 with the keyboard up in landscape, 491 in portrait, 373 in landscape
// without it) and asks the framed stacks it holds to make room for it.
// On a small screen modals are the toolkit's and nothing moves.
//
// Escape on a desktop (ui::Responder::cancelOperation, which reaches the
// root from its view, its content's and its modal's) runs onCancel.
//
// Ownership: the root keeps its content, its modal and its views. Main
// thread only; the transitions end on the animation clock.
#include <functional>
#include <vector>

#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/render/Transition.h"
#include "platform/ui/text/KeyboardObservers.h"

namespace core {
class Notification;
}

class OFRootController : public ui::ViewController, public ui::AnimationDelegate {
public:
    static constexpr double kTransitionSeconds = 0.5;
    static constexpr int kShadowCap = 30;
    static constexpr const char* kShadowPicture = "OFDashboardShadow.png";
    using Subtype = ui::Transition::Subtype;

    // The "Root" interface file through the controller loader, else the
    // class made in code.
    static core::Ref<OFRootController> rootController();
    static void registerClasses(ui::ClassRegistry& registry);

    ui::ViewController* contentController() const { return m_contentController.get(); }
    ui::View* containerView();
    ui::View* bgOverlay();
    // Null on a small screen.
    ui::ImageView* bgDropShadow();
    void setContainerView(ui::View* view) { m_containerView = core::keepAlive(view); }
    void setBgOverlay(ui::View* view) { m_bgOverlay = core::keepAlive(view); }
    Subtype transitionIn() const { return m_transitionIn; }
    void setTransitionIn(Subtype subtype) { m_transitionIn = subtype; }
    Subtype transitionOut() const { return m_transitionOut; }
    void setTransitionOut(Subtype subtype) { m_transitionOut = subtype; }

    void showController(ui::ViewController* controller);
    void hideController();

    // Over the content, or over the full-screen modal when one is up (the
    // extended-credential screens over a first-run frame).
    void presentNonFullScreenModalViewController(ui::ViewController* modal, bool animated);
    void dismissNonFullScreenModalViewControllerAnimated(bool animated);
    void presentModalViewController(ui::ViewController* controller, bool animated) override;
    void dismissModalViewControllerAnimated(bool animated) override;
    // The modal inside the content on a large screen, else the toolkit's.
    ui::ViewController* modalViewController() const;
    // Only the dashboard's own orientation.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    // Takes every subview of the root's view away.
    void cleanupSubviews();
    bool keyboardShowing() const { return m_keyboardShowing; }

    void awakeFromNib() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void animationDidStop(ui::BasicAnimation* animation, bool finished) override;
    bool cancelOperation() override;

    std::function<void(bool finished)> onAnimationEnd;
    std::function<void()> onCancel;

protected:
    OFRootController() = default;
    void loadView() override;
    void viewDidLoad() override;

private:
    // The clear container and the shadow behind it (views made in code or
    // from the file alike).
    void setUpLargeScreen();
    void addTransition(ui::View* view, ui::Transition::Type type, Subtype subtype, bool reportEnd);
    void fadeOverlayTo(float alpha);
    void keyboardWillShow(bool showing);
    void dashboardWillRotate(core::Notification* note);
    void adjustForKeyboard(int orientation);
    void adjustControllerForKeyboard(ui::ViewController* controller, bool compensate);
    void clearDismissedModal();

    core::Ref<ui::View> m_containerView;
    core::Ref<ui::View> m_bgOverlay;
    core::Ref<ui::ImageView> m_bgDropShadow;
    core::Ref<ui::ViewController> m_contentController;
    core::Ref<ui::ViewController> m_nonFullscreenModalController;
    Subtype m_transitionIn = Subtype::FromTop;
    Subtype m_transitionOut = Subtype::FromBottom;
    bool m_keyboardShowing = false;
    // The transitions whose end is reported; an older one's end is not.
    core::Ref<ui::BasicAnimation> m_containerTransition;
    core::Ref<ui::BasicAnimation> m_modalDismissal;
    std::vector<core::Ref<core::Object>> m_observers;  // observing stops with the tokens
    ui::KeyboardObservers m_keyboard;
};
