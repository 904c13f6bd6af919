/*
 * Builds a modal page of buttons, one for each choice, and turns a tap into an index for the
 * caller. A button's tag holds its index, so the tap handler reads the answer from its sender.
 * Choices and background end in the same dismissal, which calls the delegate first and then takes
 * the page off the root controller.
 */
#include "online/dashboard/dashboard/OFChoiceList.h"

#include "online/dashboard/dashboard/OFDashboard.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Device.h"

core::Ref<OFChoiceListController> OFChoiceListController::choiceList(Answer delegate, gfx::Point location,
                                                                     std::vector<std::string> choices) {
    core::Ref<OFChoiceListController> c = core::makeInitialised(
        new OFChoiceListController, [&](OFChoiceListController& made) { return made.init(); });
    if (!c) return nullptr;
    c->m_delegate = std::move(delegate);
    c->m_location = location;
    c->m_choices = std::move(choices);
    return c;
}

bool OFChoiceListController::showChoiceList(Answer delegate, gfx::Point location,
                                            std::vector<std::string> choices) {
    OFRootController* root = OFDashboard::getRootController();
    // A false answer also means that the delegate will not be called.
    if (!root) return false;
    root->presentModalViewController(choiceList(std::move(delegate), location, std::move(choices)).get(),
                                     false);
    return true;
}

void OFChoiceListController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(ui::Screen::mainScreen().bounds());
    core::Ref<ui::Button> background = ui::Button::buttonWithType(ui::ButtonType::Custom);
    background->setFrame(ui::Screen::mainScreen().applicationFrame());
    background->addTarget(this, CORE_SELECTOR(OFChoiceListController, dismissSelf),
                          ui::ControlEvent::TouchUpInside);
    ui::ViewAnimation::beginAnimations("OFChoiceListDim", nullptr);
    background->setAlpha(0.85f);
    background->setBackgroundColor(ui::Color::blackColor());
    ui::ViewAnimation::commitAnimations();
    // Added before the choices, so that they lie above it and receive their own taps.
    root->addSubview(background.get());
    for (size_t k = 0; k < m_choices.size(); ++k) {
        core::Ref<ui::Button> choice = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // With a location y of 50 the third choice (k = 2) sits at 90.
        choice->setFrame(gfx::makeRect(m_location.x, m_location.y + 20 * float(k), 100, 20));
        choice->setTitle(m_choices[k], ui::ControlStateBit::Normal);
        choice->setTag(static_cast<int32_t>(k));
        choice->addTarget(this, CORE_SELECTOR(OFChoiceListController, choicePressed),
                          ui::ControlEvent::TouchUpInside);
        root->addSubview(choice.get());
    }
    setView(root.get());
}

void OFChoiceListController::choicePressed(core::Object* sender) {
    if (auto* button = dynamic_cast<ui::View*>(sender)) dismissWithAnswer(button->tag());
}

void OFChoiceListController::dismissWithAnswer(int answer) {
    // The delegate may close the dashboard and drop the root's reference to this list, which is
    // still needed below.
    const auto keep = core::keepAlive(this);
    if (m_delegate) m_delegate(answer);
    // Looked up after the delegate has run: it may have removed the root or presented another
    // modal, which must stay.
    if (OFRootController* root = OFDashboard::getRootController())
        if (root->modalViewController() == this) root->dismissModalViewControllerAnimated(false);
}
