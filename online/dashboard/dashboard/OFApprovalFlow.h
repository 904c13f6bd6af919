#pragma once
// The approval of the online features as the first-run flow's screens: the
// front's approval presenter while the dashboard is installed
// (OFDashboardInstallation).
//
// presentApprovalQuestion: nothing while a first-run frame is live;
// otherwise "UserRuzezApproval" at the root of a bar-less stack inside a new
// first-run frame (OFIntroNavigationController), presented as the
// dashboard's content. The player's answer goes back to the front
// (ZaruZudiv::userDidApproveRuzez), which asks presentAccountConfirmation
// after a "YES": "DoBootstrap" (given `complete`) is pushed onto the live
// frame's stack, or shown in a new frame when none is live. With no server
// (the client offline for good) or no "DoBootstrap" page it answers false
// and the front bootstraps itself.
//
// presentLinkSocialNetworks: "LinkSocialNetworks" in a new first-run frame
// (the front asks after a successful bootstrap while the player is not done
// with it and has not seen it this run); true when it shows, and then the
// front's logged-in call waits until the dashboard is dismissed.
//
// Holds nothing: the dashboard's root keeps the frame it shows. Main thread.
#include "online/client/front/ZaruZudiv.h"

class OFApprovalFlow final : public OFApprovalPresenter {
public:
    void presentApprovalQuestion() override;
    bool presentAccountConfirmation(const OFDelegate& complete) override;
    bool presentLinkSocialNetworks() override;
};
