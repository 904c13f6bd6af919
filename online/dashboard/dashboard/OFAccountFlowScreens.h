#pragma once
// What the first-run flow's screens answer to, so the dashboard can hand a
// screen made by name (OFDashboard::loadController) the delegates it ends
// with, without knowing its class.
#include "online/kernel/delegate/OFDelegate.h"

class OFActionRequest;
namespace ui {
class ViewController;
}

// The approval screen ("UserRuzezApproval").
class OFApprovalScreen {
public:
    virtual void setApprovedDelegate(const OFDelegate& approved, const OFDelegate& denied) = 0;

protected:
    ~OFApprovalScreen() = default;
};

// A screen of the account flow ("DoBootstrap", "NewAccount", "ExistingAccount",
// …): `complete` is handed down the flow and invoked once, when it ends.
class OFAccountFlowScreen {
public:
    virtual void setCompleteDelegate(const OFDelegate& complete) = 0;

protected:
    ~OFAccountFlowScreen() = default;
};

// An extended-credential screen ("TwitterExtendedCredential",
// "FanbaseExtendedCredential"): the post the refused request was making (an
// OFSocialNotification, or null), the refused request it sends again once
// the credential is in place, and the screen shown after it instead.
class OFExtendedCredentialScreen {
public:
    virtual void setSocialNotification(core::Object* notification) = 0;
    virtual void setRequestRequiringCredential(OFActionRequest* request) = 0;
    virtual void setNextController(ui::ViewController* next) = 0;

protected:
    ~OFExtendedCredentialScreen() = default;
};
