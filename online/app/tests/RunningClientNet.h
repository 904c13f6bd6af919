#pragma once
// The fixture of the running client's suites against the local test server:
// the kernel's network fixture (the server, its trust and the settings file
// naming it), empty user defaults and data (the offline store, which
// remembers unlocks and scores) in a folder of the test's own, a shown
// 320 × 480 window, the UI driver and the running client, started by
// start() and stopped (the dashboard destroyed first) at tear-down. The
// player's position is none (an empty VARNOTREK_LOCATION): a located player
// is searched for without an answer, never through the machine's own
// location service, whose bus the host may or may not have.
//
// Main thread only.
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "online/app/OFRunningClient.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/services/community/OFUserSettingService.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace apptesting {

class RunningClientNet : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        m_processHomes = {variable("XDG_CONFIG_HOME"), variable("XDG_DATA_HOME")};
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_dir.file("data").c_str(), 1);
        setenv("VARNOTREK_LOCATION", "", 1);
        core::UserDefaults::resetStandard();
        m_window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
    }
    void TearDown() override {
        OFDashboard::destroyDashboard();
        m_client.stop();
        m_window = nullptr;
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_LOCATION");
        restore("XDG_CONFIG_HOME", m_processHomes.first);
        restore("XDG_DATA_HOME", m_processHomes.second);
        KernelNet::TearDown();
    }
    // The client's start logs its version and server.
    void start() {
        core::testing::expectLog("Using ZaruZudiv version");
        m_client.start({OFRunningClient::productKeyFromSettings(),
                        OFRunningClient::productSecretFromSettings(), "Varnotrek",
                        std::make_shared<OFFileSecretStore>(m_dir.file("oauth-tokens"))});
    }
    // A player who approved before and is done with the first run, signed in
    // by the start without a screen; true once online with nothing over the
    // game. Answers the player's id in `player`.
    bool startSignedIn(int& player) {
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        ZaruZudiv::setDoneWithGetTheMost(true);
        core::testing::expectLog("Welcome back, Player 2");  // the login's banner
        start();
        if (!until([] { return ZaruZudiv::hasBootstrapCompleted() && ZaruZudiv::isOnline(); })) return false;
        m_ui.advance(1.0);
        player = std::stoi(ZaruZudiv::lastLoggedInUserId());
        return OFDashboard::getRootController() == nullptr;
    }
    // Runs the main loop (and the driver's clock) until `done`.
    bool until(const std::function<bool()>& done, double seconds = 20) {
        for (int i = 0; i < int(seconds * 20); ++i) {
            if (done()) return true;
            m_ui.advance(0.05);
            core::RunLoop::main()->runUntil([] { return false; }, 0.01);
        }
        return done();
    }
    // The page on top of the live first-run frame's stack, when it is a T.
    template <class T>
    static T* firstRunTop() {
        OFIntroNavigationController* frame = OFIntroNavigationController::activeIntroNavigationController();
        return frame ? dynamic_cast<T*>(frame->navController()->topViewController()) : nullptr;
    }
    // Runs until a T is on top of the first-run frame; null, and a failure
    // naming what is on top, when none comes.
    template <class T>
    T* waitForFirstRunTop() {
        T* found = nullptr;
        until([&] { return (found = firstRunTop<T>()) != nullptr; });
        if (!found) {
            OFIntroNavigationController* frame =
                OFIntroNavigationController::activeIntroNavigationController();
            ADD_FAILURE() << "on top: "
                          << (frame ? frame->navController()->topViewController()->className()
                                    : "no first-run frame");
        }
        return found;
    }
    // A request of the fixture's own through the running client (the
    // player's settings asked), once the server has it, then until no URL
    // connection of the thread loads: every request the code under test
    // started before it has then been answered (or dropped), so the server
    // has logged it, whichever connection it went out on; a count of the
    // server's log taken after it shows what was sent; one taken after a
    // fixed wait sees only what happened to arrive in time.
    bool laterRequestArrived() {
        const testserver::Match asked = testserver::get("users/@me/settings.xml");
        const size_t before = srv().log().count(asked);
        OFUserSettingService* settings = OFClientServices::get<OFUserSettingService>();
        if (!settings || !settings->getIndex({}, {})) return false;
        return until([&] { return srv().log().count(asked) > before; }) &&
               net::testing::runUntilNoConnectionLoads();
    }

    // The process's value of an environment variable (none when unset), and
    // putting it back: the next test (this one again, in a repeated run)
    // starts from the process's folders.
    static std::optional<std::string> variable(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    core::testing::TempDir m_dir;
    std::pair<std::optional<std::string>, std::optional<std::string>> m_processHomes;  // config, data
    ui::testing::Driver m_ui;
    core::Ref<ui::Window> m_window;
    OFRunningClient m_client;
};

}  // namespace apptesting
