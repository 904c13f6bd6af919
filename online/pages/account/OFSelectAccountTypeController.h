#pragma once
// The account-type screen ("SelectAccountType"), reached from the e-mail
// login when the player signs in with another kind of account: two notices
// and the buttons "Fanbase" and "Twitter", each pushing that network's
// sign-in form ("FanbaseAccountLogin", "TwitterAccountLogin", signing in,
// not linking) with this screen's cancel and completion delegates (those
// the e-mail login handed on). The frame goes full screen while it shows.
//
// Ownership: holds its outlets and delegates. Main thread only.
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFSelectAccountTypeController : public OFAccountSetupBaseController {
public:
    static constexpr const char* kName = "SelectAccountType";
    static void registerClasses(ui::ClassRegistry& registry);

    ui::Label* socialNetworkNotice() const { return m_socialNetworkNotice.get(); }
    ui::Label* zaruZudivNotice() const { return m_zaruZudivNotice.get(); }
    ui::Button* twitterButton() const { return m_twitterButton.get(); }
    ui::Button* fanbaseButton() const { return m_fanbaseButton.get(); }

    void onPressedFanbase() { pushAccountSetupControllerFor("Fanbase"); }
    void onPressedTwitter() { pushAccountSetupControllerFor("Twitter"); }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    OFSelectAccountTypeController() = default;
    void loadView() override;
    void registerActionsNow() override;
    std::string singularResourceName() override { return "credential"; }

private:
    // Loads "<word>AccountLogin" and pushes it with this screen's delegates.
    void pushAccountSetupControllerFor(const std::string& accountType);

    core::Ref<ui::Label> m_socialNetworkNotice;
    core::Ref<ui::Label> m_zaruZudivNotice;
    core::Ref<ui::Button> m_twitterButton;
    core::Ref<ui::Button> m_fanbaseButton;
};
