#pragma once
// The last screen of the first run ("LinkSocialNetworks"): "Now Playing
// <game>", the buttons that connect Fanbase and Twitter to find friends
// (each enabled only while the player has not linked that network, and
// then titled "✓ Fanbase Connected" or "✓ Twitter Connected", its title
// dimmed; the friend
// importer links and imports), and the two sharing switches:
// location (the distance-unit option: 1 is off, anything else on; this
// screen writes 0 for on) and online status.
//
// Leaving (onSkip, once): a switch that differs from how it stood when the
// screen came up is saved to the server ("location", "presence"; outcome
// ignored; the distance unit is stored whatever the answer); turning online
// status off disconnects presence at once; unchanged switches send nothing.
// The player is then done with this screen for good, the flow goes on to
// "GameCenterIntegration" while the game-centre adapter is in use, else the
// account screens close; the completion delegate handed down the flow is
// invoked last, in every case.
//
// The session flag (hasSessionSeenLinkSocialNetworksScreen, kept by the
// front for its run) is set when the screen first appears and cleared on
// logout; the front shows this screen after a successful bootstrap until it
// has been seen.
//
// Ownership: owns its friend importer (told controllerDealloced when the
// screen goes), its outlets and delegate; the services are looked up on
// leaving unless set. Main thread only.
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFFriendImporter;
class OFUserSettingService;

class OFLinkSocialNetworksController : public OFViewController, public OFAccountFlowScreen {
public:
    static constexpr const char* kName = "LinkSocialNetworks";
    // The disabled buttons' titles: the network is linked.
    static constexpr const char* kFanbaseConnectedTitle = "\u2713 Fanbase Connected";
    static constexpr const char* kTwitterConnectedTitle = "\u2713 Twitter Connected";
    static void registerClasses(ui::ClassRegistry& registry);
    static bool hasSessionSeenLinkSocialNetworksScreen();
    static void invalidateSessionSeenLinkSocialNetworksScreen();

    void setCompleteDelegate(const OFDelegate& complete) override { m_onCompletionDelegate = complete; }
    // The game's name shown (default: the running client's display name).
    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    // The settings service the choices go to (default: the running one).
    void setSettingService(OFUserSettingService* service);

    ui::Label* appNameLabel() const { return m_appName.label(); }
    ui::Button* connectTwitterButton() const { return m_btnConnectTwitter.get(); }
    ui::Button* connectFanbaseButton() const { return m_btnConnectFanbase.get(); }
    ui::Switch* shareLocationSwitch() const { return m_shareLocationSwitch.get(); }
    ui::Switch* shareOnlineStatusSwitch() const { return m_shareOnlineStatusSwitch.get(); }
    bool shareLocationOriginalState() const { return m_shareLocationOriginalState; }
    bool shareOnlineStatusOriginalState() const { return m_shareOnlineStatusOriginalState; }
    OFFriendImporter* importer() const { return m_importer.get(); }

    void onImportFromFanbase();
    void onImportFromTwitter();
    void onSkip();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    OFLinkSocialNetworksController();
    ~OFLinkSocialNetworksController() override;
    void loadView() override;

private:
    void saveChangedSetting(const char* key, bool value);

    core::Ref<OFFriendImporter> m_importer;
    OFAccountFlow::ShownAccount m_shown;
    OFLabelledText m_appName;
    core::Ref<ui::Button> m_btnConnectTwitter;
    core::Ref<ui::Button> m_btnConnectFanbase;
    core::Ref<ui::Switch> m_shareLocationSwitch;
    core::Ref<ui::Switch> m_shareOnlineStatusSwitch;
    core::Ref<OFUserSettingService> m_settingService;
    bool m_shareLocationOriginalState = false;
    bool m_shareOnlineStatusOriginalState = false;
    bool m_hasLeft = false;
    OFDelegate m_onCompletionDelegate;
};
