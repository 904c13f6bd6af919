// The front's launch of a conversation with a player, in the running client
// against the test server: the dashboard opens on its "MyRuzez" tab with the
// conversation page on that tab's stack, the message field gets the given
// text half a second after the animated appearance, and the server sees the
// conversation started (POST discussions.xml), its first page, then the
// first send as a post of that conversation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/pages/OFPages.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/services/OFServiceTable.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

using testserver::get;
using testserver::post;

class LaunchedConversation : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        core::testing::useBuildAssetsAsMainBundle();
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        m_driver = std::make_unique<ui::testing::Driver>();
        m_window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
        m_installed = std::make_unique<OFDashboardInstallation>();
        OFPages::registerClasses();
        OFServiceTable::registerWithClient();
        OFFrontSeams seams = m_installed->seams();
        seams.approval = nullptr;  // approved already; no first-run screen over the dashboard
        seams.secretStore = std::make_shared<OFFileSecretStore>(tokenStorePath());
        core::testing::expectLog("Using ZaruZudiv version");  // the client's start
        core::testing::expectLog("Welcome back, Player 2");   // and its login's banner
        ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek", {}, nullptr,
                              std::move(seams));
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
        ASSERT_TRUE(ZaruZudiv::isOnline());
    }
    void TearDown() override {
        OFDashboard::destroyDashboard();
        OFDashboard::reset();
        if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
        OFServiceTable::unregisterFromClient();
        m_installed = nullptr;
        m_window = nullptr;
        m_driver.reset();
        OFControllerLoader::reset();
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
        core::Bundle::setMainBundle(nullptr);
        KernelNet::TearDown();
    }
    // Runs the stepped clock a frame at a time until `done`.
    bool stepUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            if (done()) return true;
            m_driver->advance(1.0 / 60);
            return done();
        });
    }
    // Bo, a player of the server, as the client's record.
    core::Ref<OFUser> addBo() {
        core::Ref<OFUser> bo = OFUser::user();
        bo->setResourceId(std::to_string(srv().model().addUser("Bo")));
        bo->setName("Bo");
        return bo;
    }
    // The page on top of the selected tab's stack when it is a conversation.
    static OFConversationController* shownConversation() {
        OFTabbedDashboardController* shown = dashboard();
        OFNavigationController* stack = shown ? shown->navigationController() : nullptr;
        return stack ? dynamic_cast<OFConversationController*>(stack->topViewController()) : nullptr;
    }
    static OFTabbedDashboardController* dashboard() {
        OFRootController* root = OFDashboard::getRootController();
        return root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    }
    // The sequence number of the one request `m` matches (-1 when not exactly one).
    int sequenceOf(const testserver::Match& m) {
        const std::vector<testserver::LogEntry> found = srv().log().all(m);
        return found.size() == 1 ? found.front().sequence : -1;
    }

    std::unique_ptr<ui::testing::Driver> m_driver;
    core::Ref<ui::Window> m_window;
    std::unique_ptr<OFDashboardInstallation> m_installed;
};

TEST_F(LaunchedConversation, OpensOnMyRuzezWithTheTextHalfASecondLaterAndTheFirstSendFollowsTheStart) {
    core::Ref<OFUser> bo = addBo();
    ZaruZudiv::launchDashboardWithIMToUser(bo.get(), "Rematch tonight?");
    OFTabbedDashboardController* shown = dashboard();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->selectedTab(), "MyRuzez");
    OFConversationController* page = shownConversation();
    ASSERT_NE(page, nullptr) << "the conversation is on the tab's stack";
    EXPECT_EQ(shown->navigationController()->viewControllers().size(), 2u) << "over the tab's own page";
    EXPECT_EQ(page->conversationUser(), bo.get());
    ASSERT_NE(page->messageBox(), nullptr);
    OFExpandableSinglelineTextField* field = page->messageBox()->messageField();

    EXPECT_EQ(field->text(), "");
    m_driver->advance(OFConversationMessageBoxController::kInitialTextDelay - 0.05);
    EXPECT_EQ(field->text(), "") << "not before half a second";
    m_driver->advance(0.1);
    EXPECT_EQ(field->text(), "Rematch tonight?");

    ASSERT_TRUE(stepUntil([&] { return page->hasCompletedInitialIndex(); }));
    ASSERT_TRUE(page->conversationId().has_value());
    const std::string posts = "discussions/" + *page->conversationId() + "/posts.xml";
    const int started = sequenceOf(post("discussions.xml"));
    ASSERT_GE(started, 0);
    EXPECT_EQ(srv().log().only(post("discussions.xml")).paramValue("discussion[other_user_id]"),
              bo->userId());
    EXPECT_GT(sequenceOf(get(posts)), started) << "the first page once the conversation exists";

    page->messageBox()->send();
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(post(posts)) == 1; }));
    const testserver::LogEntry sent = srv().log().only(post(posts));
    EXPECT_GT(sent.sequence, started);
    EXPECT_EQ(sent.paramValue("post[body]"), "Rematch tonight?");
    EXPECT_EQ(srv().log().count(post("discussions.xml")), 1u) << "the conversation is started once";
}

TEST_F(LaunchedConversation, TheTextStaysOutOnceTheKeyboardWentDownBeforeItsTime) {
    core::Ref<OFUser> bo = addBo();
    ZaruZudiv::launchDashboardWithIMToUser(bo.get(), "Rematch tonight?");
    OFConversationController* page = shownConversation();
    ASSERT_NE(page, nullptr);
    page->keyboardWillShow(core::Value());
    page->keyboardWillHide(core::Value());
    m_driver->advance(1);
    EXPECT_EQ(page->messageBox()->messageField()->text(), "") << "the keyboard going down empties it";
}

}  // namespace
