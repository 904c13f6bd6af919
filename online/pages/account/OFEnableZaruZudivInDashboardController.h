#pragma once
// The page the tabbed dashboard shows in the game's tab while the player has
// not approved the online features ("EnableZaruZudivInDashboard"):
// "<game> is Ruzez Enabled!", "Enable ZaruZudiv" and "Leaderboards" (the
// game's offline leaderboard list). A game whose profile has no
// leaderboards shows only the enable button, centred where the two stood.
//
// Enabling stores the approval and runs the account screens in their own
// first-run frame; when they end, error screens are allowed again and a
// tabbed dashboard unloads its tabs and shows the first.
//
// Ownership: holds its outlets. Main thread only.
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

#include "online/client/resource/OFGameProfilePageInfo.h"

class OFEnableZaruZudivInDashboardController : public OFViewController, public OFCallbackable {
public:
    static constexpr const char* kName = "EnableZaruZudivInDashboard";
    static void registerClasses(ui::ClassRegistry& registry);

    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    // The game whose leaderboards the page offers (default: the local game's).
    void setGameProfileInfo(OFGameProfilePageInfo* info);
    // The switch to online play is finished whatever screen shows by then.
    bool canReceiveCallbacksNow() override { return true; }

    ui::Label* appNameLabel() const { return m_appName.label(); }
    ui::Button* enableZaruZudivButton() const { return m_enableButton.get(); }
    ui::Button* leaderboardsButton() const { return m_leaderboardsButton.get(); }

    void clickedEnableZaruZudiv();
    void clickedLeaderboards();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    OFEnableZaruZudivInDashboardController() = default;
    void loadView() override;

private:
    void switchToOnlineMode(core::Object*, core::Object*);
    core::Ref<OFGameProfilePageInfo> gameProfileInfo() const;

    OFAccountFlow::ShownAccount m_shown;
    OFLabelledText m_appName;
    core::Ref<ui::Button> m_enableButton;
    core::Ref<ui::Button> m_leaderboardsButton;
    core::Ref<OFGameProfilePageInfo> m_gameProfileInfo;
};
