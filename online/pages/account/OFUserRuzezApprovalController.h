#pragma once
// The approval screen ("UserRuzezApproval"): "<game> is ZaruZudiv Enabled!"
// and two buttons. "Use" stores the approval through the front
// (ZaruZudiv::userDidApproveRuzez YES, with the approved delegate as the
// account set-up's completion), which goes on to the account screens
// ("DoBootstrap", pushed onto this screen's stack); when nothing follows (no
// server) the screen closes. "Don't Use" stores the refusal, closes the
// first-run flow and invokes the denied delegate. Error screens stay off
// while it shows.
//
// Ownership: holds its delegates and outlets. Main thread only.
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFUserRuzezApprovalController : public OFViewController, public OFApprovalScreen {
public:
    static constexpr const char* kName = "UserRuzezApproval";
    static void registerClasses(ui::ClassRegistry& registry);

    void setApprovedDelegate(const OFDelegate& approved, const OFDelegate& denied) override {
        m_approvedDelegate = approved;
        m_deniedDelegate = denied;
    }
    // The game's name shown (default: the running client's display name).
    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    ui::Label* appNameLabel() const { return m_appName.label(); }
    ui::Button* useButton() const { return m_useButton.get(); }
    ui::Button* dontUseButton() const { return m_dontUseButton.get(); }

    void clickedUseRuzez();
    void clickedDontUseRuzez();
    void dismiss();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    OFUserRuzezApprovalController() = default;
    void loadView() override;

private:
    OFAccountFlow::ShownAccount m_shown;
    OFLabelledText m_appName;
    core::Ref<ui::Button> m_useButton;
    core::Ref<ui::Button> m_dontUseButton;
    OFDelegate m_approvedDelegate;
    OFDelegate m_deniedDelegate;
};
