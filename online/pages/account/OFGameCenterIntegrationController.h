#pragma once
// The first run's closing screen for a game that uses a platform game
// centre ("GameCenterIntegration"): "Now Playing <game>" and "Continue",
// which closes the account screens. This client has no game centre
// (OFGameCenter answers "not available"), so the screen says so, and the
// linking screen never goes on to it; it answers its load name all the same
// for a game that asks for it.
//
// Ownership: holds its outlets. Main thread only.
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFGameCenterIntegrationController : public OFViewController {
public:
    static constexpr const char* kName = "GameCenterIntegration";
    static constexpr const char* kNotAvailable = "Game centre integration is not available on this device.";
    static void registerClasses(ui::ClassRegistry& registry);

    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    ui::Label* nowPlayingLabel() const { return m_nowPlaying.label(); }

    void onContinue();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    OFGameCenterIntegrationController() = default;
    void loadView() override;

private:
    OFAccountFlow::ShownAccount m_shown;
    OFLabelledText m_nowPlaying;
};
