/*
 * Shows a titled message and takes the player onward when continue is pressed. The loaded view and
 * the one built in code connect through the same setters, so the rest works alike for both. A tap,
 * or Return by way of the button's own press, ends in clickedContinue, which picks where to go.
 * Appearing widens the first-run frame and arms the Return key; disappearing undoes both.
 */
#include "online/pages/shell/OFShowMessageAndReturnController.h"

#include <functional>
#include <utility>

#include "online/dashboard/forms/OFReturnKey.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/NavigationController.h"

void OFShowMessageAndReturnController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFShowMessageAndReturnController, ui::ViewController>(
         "OFShowMessageAndReturnController",
         [] { return core::Ref<OFShowMessageAndReturnController>(new OFShowMessageAndReturnController); })
        .outlet("messageLabel", &OFShowMessageAndReturnController::setMessageLabel)
        .outlet("messageTitleLabel", &OFShowMessageAndReturnController::setMessageTitleLabel)
        .outlet("continueButton", &OFShowMessageAndReturnController::setContinueButton)
        .action("clickedContinue", &OFShowMessageAndReturnController::clickedContinue);
}

core::Ref<OFShowMessageAndReturnController> OFShowMessageAndReturnController::messageWithTitle(
    const std::string& title, const std::string& message) {
    core::Ref<OFShowMessageAndReturnController> screen = OFPages::load<OFShowMessageAndReturnController>();
    if (!screen) return nullptr;
    screen->setMessageTitle(title);
    screen->setMessage(message);
    return screen;
}

void OFShowMessageAndReturnController::setContinueButton(ui::View* view) {
    m_continueButton = core::keepAlive(dynamic_cast<ui::Button*>(view));
}

// Without the interface file: the title and the message, white, and the
// continue button.
void OFShowMessageAndReturnController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    root->setBackgroundColor(ui::Color::colorWithWhite(0.1f, 1));
    core::Ref<ui::Label> title = ui::Label::labelWithFrame(gfx::makeRect(20, 60, 280, 30));
    core::Ref<ui::Label> text = ui::Label::labelWithFrame(gfx::makeRect(20, 100, 280, 140));
    for (ui::Label* label : {title.get(), text.get()}) {
        label->setTextColor(gfx::Color::white());
        label->setNumberOfLines(0);
        label->setTextAlignment(gfx::TextAlignment::Center);
        root->addSubview(label);
    }
    // A filled button, as the page's interface file draws it: a title alone
    // on the dark page would read as text, not as something to press.
    core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(gfx::makeRect(60, 260, 200, 44));
    button->setBackgroundColor(ui::Color::colorWithRed(0x2f / 255.f, 0x5f / 255.f, 0xb3 / 255.f, 1));
    button->setTitleColor(gfx::Color::white(), ui::ControlStateBit::Normal);
    button->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(17).get());
    button->setTitle("Continue", ui::ControlStateBit::Normal);
    button->addTarget(this,
                      core::CallSelector(CORE_SELECTOR(OFShowMessageAndReturnController, clickedContinue)),
                      ui::ControlEvent::TouchUpInside);
    root->addSubview(button.get());
    // These are the setters the interface file's outlets use, so pressContinue and the text
    // setters find these views too.
    setMessageTitleLabel(title.get());
    setMessageLabel(text.get());
    setContinueButton(button.get());
    setView(root.get());
}

void OFShowMessageAndReturnController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    if (OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController())
        frame->setFullscreenFrame(true);
}

void OFShowMessageAndReturnController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // The key is made once and shown again at each appearance. It holds the page weakly: the page
    // owns the key, and a strong capture would keep both alive for good.
    if (!m_returnKey) {
        core::Weak<OFShowMessageAndReturnController> page(this);
        m_returnKey = OFReturnKey::make([page] {
            if (const core::Ref<OFShowMessageAndReturnController> shown = page.lock()) shown->pressContinue();
        });
    }
    if (m_returnKey && isViewLoaded()) m_returnKey->showIn(*view());
}

void OFShowMessageAndReturnController::pressContinue() {
    // The press may pop this page and drop its last reference, so one is held until the method
    // returns.
    const core::Ref<OFShowMessageAndReturnController> keep = core::keepAlive(this);
    // With a disabled or hidden button Return does nothing, so the key cannot do what a tap could
    // not. Only a page with no button goes straight to clickedContinue.
    if (m_continueButton && m_continueButton->isEnabled() && !m_continueButton->isHidden())
        m_continueButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    else if (!m_continueButton)
        clickedContinue();
}

void OFShowMessageAndReturnController::viewWillDisappear(bool animated) {
    OFViewController::viewWillDisappear(animated);
    // Null when the page never reached viewDidAppear.
    if (m_returnKey) m_returnKey->leave();
    if (OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController())
        frame->setFullscreenFrame(false);
}

void OFShowMessageAndReturnController::clickedContinue() {
    // The pops and the dismissal below can release this page while the method still runs.
    const core::Ref<OFShowMessageAndReturnController> keep = core::keepAlive(this);
    ui::NavigationController* nav = navigationController();
    if (m_controllerToPopTo) {
        // Moved out and cleared before the pop: the local reference keeps the target alive through
        // it, and a second press does not pop to it again but takes the next way that applies. The
        // target is used up even when there is no stack.
        const core::Ref<ui::ViewController> target = std::move(m_controllerToPopTo);
        m_controllerToPopTo = nullptr;
        if (nav) nav->popToViewController(target.get(), true);
    } else if (m_continueInvocation) {
        // A copy is run because the action may replace m_continueInvocation, and a function must
        // not be destroyed while it runs. The member stays set, so a second press runs the action
        // again.
        const std::function<void()> action = m_continueInvocation;
        action();
    } else if (ui::ViewController* presenter = nav ? nav->parentViewController() : nullptr;
               presenter && presenter->modalViewController()) {
        presenter->dismissModalViewControllerAnimated(true);
    } else if (nav) {
        // Without a stack, and with neither a target nor an action, the press does nothing.
        nav->popToRootViewControllerAnimated(true);
    }
}
