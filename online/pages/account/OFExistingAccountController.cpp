/*
 * Shows a returning player the account the device is signed in to, or a choice of several, and
 * carries the sign-in flow onward. One class serves both layouts; m_multiple decides which outlets
 * loadView creates. OK, a finished e-mail login and a successful bootstrap all meet in
 * continueFlow, which either pushes the linking screen and hands it the completion delegate, or
 * ends in dismiss, which invokes that delegate itself. The navigation bar slides away when the
 * page appears and returns when it disappears.
 */
#include "online/pages/account/OFExistingAccountController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFUser.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "platform/core/Format.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"

// Both names build the same class and differ in m_multiple, which is set at creation because
// loadView reads it to choose the layout.
void OFExistingAccountController::registerClasses(ui::ClassRegistry& r) {
    // One account shown, or the device's accounts to choose from.
    const auto make = [](bool multiple) {
        core::Ref<OFExistingAccountController> made(new OFExistingAccountController);
        made->m_multiple = multiple;
        return made;
    };
    r.add<OFExistingAccountController, ui::ViewController>("OFExistingAccountController",
                                                           [make] { return make(false); })
        .action("ok", &OFExistingAccountController::ok)
        .action("thisIsntMe", &OFExistingAccountController::thisIsntMe);
    r.add<OFExistingAccountController, ui::ViewController>("OFExistingAccountMultipleController",
                                                           [make] { return make(true); });
}

// m_multiple, m_deviceUsers and m_users are read here, so they must be set before the view loads;
// a later setUsers stores the list without passing it to the chooser. The outlets of the layout
// not built stay null.
void OFExistingAccountController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    m_appName.setLabel(addLabel(root.get(), gfx::makeRect(20, 16, 280, 28), 18, true).get());
    core::Ref<ui::Button> notMe;
    if (m_multiple) {
        core::Ref<ui::Label> prompt = addLabel(root.get(), gfx::makeRect(16, 46, 288, 44), 15, false);
        prompt->setText("This device was used with several accounts. Which one is yours?");
        m_selectUserWidget =
            OFSelectUserWidget::widgetWithFrame(gfx::makeRect(0, 96, 320, 220), m_deviceUsers);
        m_selectUserWidget->setHideHeader(true);
        m_editButton = addButton(root.get(), gfx::makeRect(230, 322, 76, 30), kEditTitle,
                                 OFAccountFlow::kOtherButtonFace);
        // Under the list's right edge at whatever width the first-run frame gives the page.
        m_editButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
        m_editButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFExistingAccountController, edit)),
                                ui::ControlEvent::TouchUpInside);
        m_selectUserWidget->setDelegate(this);
        if (m_users) m_selectUserWidget->setUserResources(m_users.get());
        root->addSubview(m_selectUserWidget.get());
        notMe = addButton(root.get(), gfx::makeRect(30, 360, 260, 40), "Log in with e-mail",
                          OFAccountFlow::kOtherButtonFace);
    } else {
        core::Ref<ui::Label> prompt = addLabel(root.get(), gfx::makeRect(20, 60, 280, 24), 15, false);
        prompt->setText("Welcome back! You are logged in as");
        m_profileImageView = OFImageView::imageViewWithFrame(gfx::makeRect(20, 100, 56, 56));
        root->addSubview(m_profileImageView.get());
        m_username.setLabel(addLabel(root.get(), gfx::makeRect(88, 96, 212, 34), 24, true).get());
        m_score.setLabel(addLabel(root.get(), gfx::makeRect(88, 136, 212, 24), 15, false).get());
        m_okButton =
            addButton(root.get(), gfx::makeRect(30, 220, 260, 44), "OK", OFAccountFlow::kMainButtonFace);
        m_okButton->setTag(1);
        m_okButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFExistingAccountController, ok)),
                              ui::ControlEvent::TouchUpInside);
        notMe = addButton(root.get(), gfx::makeRect(30, 290, 260, 40), "This isn't me",
                          OFAccountFlow::kOtherButtonFace);
    }
    // Both layouts share this handler, so either button title leads to the e-mail login.
    notMe->addTarget(this, core::CallSelector(CORE_SELECTOR(OFExistingAccountController, thisIsntMe)),
                     ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFExistingAccountController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    m_appName.setText(OFAccountFlow::nowPlayingText(m_shown.applicationName()));
    // These outlets exist only in the one-account layout. m_profileImageView is used unchecked, so
    // m_multiple must not turn false after the several-accounts view has loaded.
    if (!m_multiple) {
        m_username.setText(m_shown.userName());
        m_score.setText(core::format("%d", int(m_shown.gamerScore())));
        m_profileImageView->useLocalPlayerProfilePictureDefault();
        m_profileImageView->setImageUrl(m_shown.profilePictureUrl());
    }
}

// The frame set before beginAnimations is where the slide starts; the one set inside the block is
// where it ends. With a bar 44 high, above is 4 - 44 = -40: sliding in runs y from -40 to 4,
// sliding out from 4 to -40.
void OFExistingAccountController::customAnimateNavigationController(ui::NavigationController* stack,
                                                                    bool animateIn) {
    if (!stack) return;
    ui::NavigationBar* bar = stack->navigationBar();
    stack->setNavigationBarHidden(!animateIn, false);
    gfx::Rect frame = bar->frame();
    const float above = kBarTop - frame.size.height;
    frame.origin.y = animateIn ? above : kBarTop;
    bar->setFrame(frame);
    ui::ViewAnimation::beginAnimations("customAnimateNavigationController", nullptr);
    ui::ViewAnimation::setAnimationDuration(kBarSlideSeconds);
    frame.origin.y = animateIn ? kBarTop : above;
    bar->setFrame(frame);
    ui::ViewAnimation::commitAnimations();
}

void OFExistingAccountController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    customAnimateNavigationController(navigationController(), false);
}

void OFExistingAccountController::viewDidDisappear(bool animated) {
    OFViewController::viewDidDisappear(animated);
    customAnimateNavigationController(navigationController(), true);
}

// The button's title serves as the state: "Edit" means editing is off, so a tap turns it on and
// the title becomes "Done"; the next tap finds "Done" and does the reverse. Both control states
// get the title, because a pressed button shows its highlighted one. In the one-account layout
// both outlets are null and nothing happens.
void OFExistingAccountController::edit() {
    if (!m_editButton || !m_selectUserWidget) return;
    const bool editing = m_editButton->titleForState(ui::ControlStateBit::Normal) == kEditTitle;
    for (ui::ControlState state : {ui::ControlStateBit::Normal, ui::ControlStateBit::Highlighted})
        m_editButton->setTitle(std::string(editing ? kDoneTitle : kEditTitle), state);
    m_selectUserWidget->setEditing(editing);
}

void OFExistingAccountController::ok() {
    continueFlow();
}

// Several paths lead here, so the loading screen is taken down first, whether or not the current
// path raised it. When the linking screen is pushed, the completion delegate is passed on and not
// invoked here; the other paths end in dismiss, which invokes it.
void OFExistingAccountController::continueFlow() {
    hideLoadingScreen();
    if (!ZaruZudiv::hasBootstrapCompleted()) {
        dismiss();
        return;
    }
    core::Ref<OFLinkSocialNetworksController> link = OFPages::load<OFLinkSocialNetworksController>();
    if (!link || !navigationController()) {
        dismiss();  // nothing to go on to yet: the flow ends
        return;
    }
    link->setCompleteDelegate(m_onCompletionDelegate);
    navigationController()->pushViewController(link.get(), true);
}

// The flag lets the delegate fire at most once from here, even if OK is tapped again while the
// screen closes. Closing may drop the last outside reference to this controller, so keep holds it
// until the delegate, a member, has been invoked.
void OFExistingAccountController::dismiss() {
    if (m_hasBeenDismissed) return;
    m_hasBeenDismissed = true;
    const core::Ref<OFExistingAccountController> keep = core::keepAlive(this);
    OFDashboard::allowErrorScreens(true);
    OFDashboard::dismissRootControllerOrItsModal();
    m_onCompletionDelegate.invoke();
}

void OFExistingAccountController::popBackToMe() {
    if (navigationController()) navigationController()->popToViewController(this, true);
}

void OFExistingAccountController::thisIsntMe() {
    core::Ref<OFZaruZudivAccountLoginController> login = OFPages::load<OFZaruZudivAccountLoginController>();
    if (!login || !navigationController()) return;
    // Cancelling the login pops back to this page; completing it goes on just as OK does.
    login->setCancelDelegate(OFDelegate(this, CORE_SELECTOR(OFExistingAccountController, popBackToMeCall)));
    login->setCompletionDelegate(
        OFDelegate(this, CORE_SELECTOR(OFExistingAccountController, continueFlowCall)));
    navigationController()->pushViewController(login.get(), true);
}

// A null user is ignored. The tapped user becomes the local user before the bootstrap is requested
// with its id; the callbacks then either continue the flow or remove the loading screen and push
// the failure page.
void OFExistingAccountController::selectUserWidgetDidSelectUser(OFSelectUserWidget*, OFUser* user) {
    if (!user) return;
    ZaruZudiv::setLocalUser(*user);
    ZaruZudiv::doBootstrap(false, user->userId(),
                           OFDelegate(this, CORE_SELECTOR(OFExistingAccountController, bootstrapSucceeded)),
                           OFDelegate(this, CORE_SELECTOR(OFExistingAccountController, bootstrapFailed)));
    showLoadingScreen();
}

void OFExistingAccountController::bootstrapFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
    OFAccountFlow::pushUnableToLogIn(navigationController());
}
