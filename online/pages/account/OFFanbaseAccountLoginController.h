#pragma once
// The Fanbase form ("FanbaseAccountLogin"): signs in with the network
// (addingAdditionalCredential NO: session.xml, scope "credential",
// unsigned; the device then bootstraps as the account that owns the
// identity and ends on the standard logged-in screen) or links it to the
// signed-in account (YES: users_credentials.xml, scope "users_credential",
// signed; ends on "Connected to Fanbase", "Finding Friends"). Logging in
// inside the dialog submits at once; the form asks for no field. With the
// posting permission asked for, only the permission's submission completes
// the form. Cancelling the dialog pops the form. The bar's title is
// "Fanbase".
//
// Ownership as OFFanbaseAccountController. Main thread only.
#include "online/pages/account/OFFanbaseAccountController.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFFanbaseAccountLoginController : public OFFanbaseAccountController {
public:
    static constexpr const char* kName = "FanbaseAccountLogin";
    static constexpr const char* kTitle = "Fanbase";
    static void registerClasses(ui::ClassRegistry& registry);

    bool isComplete() override { return m_isComplete; }
    ui::Label* findFriendsLabel() const { return m_findFriendsLabel.get(); }

    void viewWillAppear(bool animated) override;
    void dialogDidCancel(FBDialog* dialog) override;

protected:
    OFFanbaseAccountLoginController() = default;
    void loadView() override;
    std::string getLoadingScreenText() const override;
    std::string singularResourceName() override;
    std::string fanbaseSubmissionUrl() override;
    void sessionLoggedIn(FBSession*, uint64_t) override { onSubmitForm(nullptr); }
    void onAfterFormSubmitted() override;
    core::Ref<ui::ViewController> controllerToPushOnCompletion() override;

private:
    core::Ref<ui::Label> m_findFriendsLabel;
    core::Ref<ui::Label> m_privacyLabel;
    bool m_isComplete = false;
};
