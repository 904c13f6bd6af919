#include "online/pages/account/OFTwitterAccountLoginController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/pages/account/OFAccountFlow.h"

void OFTwitterAccountLoginController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFTwitterAccountLoginController, ui::ViewController>(
         "OFTwitterAccountLoginController",
         [] { return core::Ref<OFTwitterAccountLoginController>(new OFTwitterAccountLoginController); })
        .action("submit", &OFTwitterAccountLoginController::submit)
        .property("addingAdditionalCredential",
                  static_cast<void (OFTwitterAccountLoginController::*)(bool)>(
                      &OFTwitterAccountLoginController::setAddingAdditionalCredential));
}

void OFTwitterAccountLoginController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    core::Ref<ui::Label> title = addLabel(root.get(), gfx::makeRect(20, 24, 280, 30), 20, true);
    title->setText("Twitter");
    core::Ref<ui::Label> info = addLabel(root.get(), gfx::makeRect(20, 56, 280, 60), 14, false);
    info->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    m_integrationInfo.setLabel(info.get());
    m_username =
        addField(root.get(), gfx::makeRect(30, 124, 260, 36), kUsernameTag, "Twitter user name", false);
    m_password = addField(root.get(), gfx::makeRect(30, 170, 260, 36), kPasswordTag, "Password", true);
    for (ui::TextField* field : {m_username.get(), m_password.get()}) field->setDelegate(this);
    m_submitButton =
        addButton(root.get(), gfx::makeRect(30, 224, 260, 44), "Connect", {0.2f, 0.6f, 0.86f, 1});
    m_submitButton->addTarget(this,
                              core::CallSelector(CORE_SELECTOR(OFTwitterAccountLoginController, submit)),
                              ui::ControlEvent::TouchUpInside);
    core::Ref<ui::Label> privacy = addLabel(root.get(), gfx::makeRect(20, 282, 280, 40), 12, false);
    privacy->setText("Your password is sent over a secure connection and never stored on this device.");
    setView(root.get());
}

std::string OFTwitterAccountLoginController::getLoadingScreenText() const {
    return addingAdditionalCredential() ? "Connecting To Twitter" : "Logging In To ZaruZudiv";
}

std::string OFTwitterAccountLoginController::getFormSubmissionUrl() {
    return addingAdditionalCredential() ? "users_credentials.xml" : "session.xml";
}

void OFTwitterAccountLoginController::populateViewDataMap(OFViewDataMap* map) {
    map->addFieldReference("username", kUsernameTag);
    map->addFieldReference("password", kPasswordTag);
}

void OFTwitterAccountLoginController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    OFAccountSetupBaseController::addHiddenParameters(parameters);
    parameters->addAsciiParameter("credential_type", "twitter");
    if (addingAdditionalCredential()) parameters->addAsciiParameter("enable_stream_integration", "true");
}

void OFTwitterAccountLoginController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    m_integrationInfo.setText(addingAdditionalCredential() ? kLinkingInfo : kSignInInfo);
    OFAccountFlow::setIntroFrameFullscreen(true);
}

void OFTwitterAccountLoginController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    OFAccountFlow::setIntroFrameFullscreen(false);
}

core::Ref<ui::ViewController> OFTwitterAccountLoginController::controllerToPushOnCompletion() {
    ZaruZudiv::setUserFlag(ZaruZudivKeys::kLastLoggedInUserTwitterCredential, true);
    if (!addingAdditionalCredential()) return getStandardLoggedInController();
    return connectedController(
        "Connected to Twitter",
        "Your ZaruZudiv and Twitter accounts are now connected! Everyone you're "
        "following who has an ZaruZudiv account will be added to your My Friends list.");
}
