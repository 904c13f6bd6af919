#pragma once
// The two screens the client opens when the server refuses a request for
// missing extended credentials (430; OFExtendedCredentialFlow in the
// dashboard loads them by name). Both show the post the player was making
// and, once the credential is in place, run OFExtendedCredentialChain:
// close, then send the refused request once more, or show the next screen.
//
// "TwitterExtendedCredential": the Twitter password again (tag 1), POSTed
// signed to extended_credentials.xml in the scope "credential" with
// credential_type "twitter"; a loading panel shows while it is sent and
// goes before any error alert. The password goes only over https (loopback
// in tests) and is emptied once sent. "Not Now" closes the screen and drops
// the request.
//
// "FanbaseExtendedCredential": the Fanbase login with the posting
// permission; it does not log in by itself on appearing ("login" opens the
// dialog). Once the permission is granted it POSTs extended_credentials.xml
// with credential[has_extended_credentials] "true", signed (it is the
// signed-in player's right). "skip" closes it and drops the request. Dialog
// errors show "Fanbase Connect Error" ("Ok").
//
// Ownership: each screen owns its chain. Main thread only.
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/pages/account/OFExtendedCredentialChain.h"
#include "online/pages/account/OFFanbaseAccountController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFTwitterExtendedCredentialController : public OFFormControllerHelper,
                                              public OFExtendedCredentialScreen {
public:
    static constexpr const char* kName = "TwitterExtendedCredential";
    static constexpr int32_t kPasswordTag = 1;
    static void registerClasses(ui::ClassRegistry& registry);

    void setSocialNotification(core::Object* notification) override;
    void setRequestRequiringCredential(OFActionRequest* request) override { m_chain.setRequest(request); }
    void setNextController(ui::ViewController* next) override { m_chain.setNextController(next); }
    const OFExtendedCredentialChain& chain() const { return m_chain; }

    ui::TextField* passwordField() const { return m_password.get(); }
    ui::View* loadingView() const { return m_loadingView.get(); }
    // Shown as a modal; its answer goes on with the request it holds.
    bool canReceiveCallbacksNow() override { return true; }

    void submit();
    void notNow() { m_chain.abandon(this); }

protected:
    OFTwitterExtendedCredentialController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return "extended_credentials.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    std::string refusalBeforeSending() override;
    void registerActionsNow() override {}
    void onAfterFormSubmitted() override;
    void onPresentingErrorDialog() override;
    void onFormSubmitted() override;

private:
    OFExtendedCredentialChain m_chain;
    core::Ref<ui::TextField> m_password;
    core::Ref<ui::Button> m_submit;
    core::Ref<ui::View> m_loadingView;
};

class OFFanbaseExtendedCredentialController : public OFFanbaseAccountController,
                                              public OFExtendedCredentialScreen {
public:
    static constexpr const char* kName = "FanbaseExtendedCredential";
    static void registerClasses(ui::ClassRegistry& registry);

    void setSocialNotification(core::Object* notification) override;
    void setRequestRequiringCredential(OFActionRequest* request) override { m_chain.setRequest(request); }
    void setNextController(ui::ViewController* next) override { m_chain.setNextController(next); }
    const OFExtendedCredentialChain& chain() const { return m_chain; }

    void login() { promptToLogin(); }
    void skip() { m_chain.abandon(this); }
    void displayError(const std::string& message) override;

protected:
    OFFanbaseExtendedCredentialController();
    void loadView() override;
    std::string singularResourceName() override { return "credential"; }
    bool shouldUseOAuth() override { return true; }
    void onFormSubmitted() override { m_chain.continueAfter(this); }

private:
    OFExtendedCredentialChain m_chain;
};
