#pragma once
// The e-mail login ("ZaruZudivAccountLogin"): an e-mail (tag 1) and a
// password (tag 2) POSTed unsigned to session.xml in the scope "credential"
// with "udid" and credential_type "http_basic"; the device then bootstraps as
// the account signed into and goes on as OFAccountSetupBaseController says
// (its completion screen: "You are now logged into ZaruZudiv as:\n <name>").
// "Create a new account" bootstraps a new account, ends the social
// network's session the device saved (as a logout does) and pushes "NewAccount"
// (in the first-run frame as the bootstrap's own: bar hidden, going on to
// the linking screen and ending with this form's completion; elsewhere it
// pops out of the account flow when done);
// "Use Fanbase or Twitter" opens the account types.
// The frame goes full screen while the form shows. The form is a scroll
// view's content, as high as its controls and a margin: where the page is
// shorter (a dashboard tab, a screen keyboard) it scrolls.
//
// Ownership: holds its outlets. Main thread only.
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/tables/ScrollView.h"

class OFZaruZudivAccountLoginController : public OFAccountSetupBaseController {
public:
    static constexpr const char* kName = "ZaruZudivAccountLogin";
    static constexpr int32_t kEmailTag = 1;
    static constexpr int32_t kPasswordTag = 2;
    static void registerClasses(ui::ClassRegistry& registry);

    ui::TextField* emailField() const { return m_email.get(); }
    ui::TextField* passwordField() const { return m_password.get(); }
    ui::Button* loginButton() const { return m_login.get(); }
    void setHideIntroFlowSpacer(bool hide) { m_hideIntroFlowSpacer = hide; }

    void submit() { onSubmitForm(m_login.get()); }
    void cancelSetup() override;
    void createNewAccount();
    // "SelectAccountType", with this form's cancel and completion delegates.
    void chooseAccountType();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    OFZaruZudivAccountLoginController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return "session.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    bool shouldUseOAuth() override { return false; }
    void registerActionsNow() override {}
    std::vector<int32_t> passwordFieldTags() override { return {kPasswordTag}; }
    core::Ref<ui::ViewController> controllerToPushOnCompletion() override {
        return getStandardLoggedInController();
    }

private:
    void newAccountSucceeded(core::Object*, core::Object*);
    void newAccountFailed(core::Object*, core::Object*);
    void popOutCall(core::Object*, core::Object*) { popOutOfAccountFlow(); }

    core::Ref<ui::TextField> m_email;
    core::Ref<ui::TextField> m_password;
    core::Ref<ui::Button> m_login;
    core::Ref<ui::View> m_introFlowSpacer;
    core::Ref<ui::ScrollView> m_scrollView;
    core::Ref<ui::View> m_contentView;
    bool m_hideIntroFlowSpacer = false;
};
