#pragma once
// A titled message with a continue button ("ShowMessageAndReturn"): the
// confirmation the account forms push. Continue goes on in the first way
// that applies:
//   1. back to controllerToPopTo (popped to, animated; then cleared);
//   2. else the continue action, run;
//   3. else, when the stack's parent presents a modal screen, this screen's
//      modal presentation is dismissed, animated;
//   4. else back to the stack's root, animated.
// While it shows, the live first-run frame (if any) is full screen; leaving
// gives the frame back its own size. While it is on screen, Return presses
// its continue button (OFReturnKey covers the page and takes the key, as a
// desktop dialog's default button).
// Made by name (OFDashboard::loadController) or by messageWithTitle, then
// given its texts and its way to continue, and pushed by its caller. The
// screen to return to and the action are held until used.
// Main thread only.
#include <functional>
#include <string>

#include "online/dashboard/forms/OFReturnKey.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFShowMessageAndReturnController : public OFViewController {
public:
    static constexpr const char* kName = "ShowMessageAndReturn";
    // "ShowMessageAndReturn" through the loader, with its texts; null
    // (logged) when the class is not registered.
    static core::Ref<OFShowMessageAndReturnController> messageWithTitle(const std::string& title,
                                                                        const std::string& message);
    static void registerClasses(ui::ClassRegistry& registry);

    void setMessage(std::string message) { m_message.setText(std::move(message)); }
    void setMessageTitle(std::string title) { m_messageTitle.setText(std::move(title)); }
    const std::string& message() const { return m_message.text(); }
    const std::string& messageTitle() const { return m_messageTitle.text(); }
    ui::ViewController* controllerToPopTo() const { return m_controllerToPopTo.get(); }
    void setControllerToPopTo(ui::ViewController* controller) {
        m_controllerToPopTo = core::keepAlive(controller);
    }
    void setContinueInvocation(std::function<void()> action) { m_continueInvocation = std::move(action); }
    bool hasContinueInvocation() const { return bool(m_continueInvocation); }

    ui::Label* messageLabel() const { return m_message.label(); }
    ui::Label* messageTitleLabel() const { return m_messageTitle.label(); }
    ui::Button* continueButton() const { return m_continueButton.get(); }
    void setMessageLabel(ui::View* view) { m_message.setLabel(view); }
    void setMessageTitleLabel(ui::View* view) { m_messageTitle.setLabel(view); }
    void setContinueButton(ui::View* view);

    void clickedContinue();

protected:
    OFShowMessageAndReturnController() = default;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // Return: the continue button's own press (its actions, as a tap sends
    // them), or clickedContinue when there is no button.
    void pressContinue();

    OFLabelledText m_message;
    OFLabelledText m_messageTitle;
    core::Ref<ui::ViewController> m_controllerToPopTo;
    std::function<void()> m_continueInvocation;
    core::Ref<ui::Button> m_continueButton;
    core::Ref<OFReturnKey> m_returnKey;  // takes Return while the page shows
};
