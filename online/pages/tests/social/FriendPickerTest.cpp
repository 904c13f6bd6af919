// The friend picker against the test server, opened as the dashboard opens
// it: over an open dashboard on a small screen (a framed stack presented
// over the page), as a dashboard of its own when none is open, and in a
// popover from the opener's right bar button on a large screen. The list is
// the followed players by name, optionally only a game's; a pick closes the
// picker and answers the opener; cancelling tells it; offline nothing opens;
// an empty list is the import page; a failed download is a dead end whose
// close button cancels.
#include <gtest/gtest.h>

#include "online/client/testing/TestContext.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFPlainTableHeaderController.h"
#include "online/pages/social/OFFriendPickerController.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/testing/PageStage.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/popover/Popover.h"

namespace {

using testserver::get;

// The page that opens the picker: a "Compose" right bar button, and what
// the picker told it.
class Opener : public ui::ViewController, public OFFriendPickerDelegate {
public:
    // The page is held by a Ref before init() runs, and its navigation item is filled in only
    // after that. The button gets a null target and an empty action, so pressing it does nothing:
    // it serves as the place a popover opens from and for its enabled state.
    static core::Ref<Opener> make() {
        core::Ref<Opener> page(new Opener);
        page->init();
        page->setTitle("Inbox");
        page->navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Compose, nullptr, {}).get());
        return page;
    }
    // A pick that comes with no user is recorded as "(none)", so a test comparing names fails with
    // readable text instead of dereferencing null.
    void pickerFinishedWithSelectedUser(OFUser* user) override {
        picked.push_back(user ? user->name() : "(none)");
    }
    void pickerCancelled() override { ++cancels; }

    // Both records add up over a whole test and are not cleared between launches, so a test that
    // cancels two pickers expects a count of 2.
    std::vector<std::string> picked;
    int cancels = 0;
};

// Gives each test a running friends service, an online client context, a user who follows three
// players, and an opener. A test opens the dashboard itself if it wants one, then launches the
// picker.
class FriendPicker : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(OFFriendsService::make(parts()));
        // The context is registered by address, so a test can go offline or online later just by
        // changing this field; it need not register the context again.
        m_context.online = true;
        OFClientContext::setCurrent(&m_context);
        // The names are added out of order and in mixed case on purpose. Order of creation would
        // give Zed, amy, Bob and plain byte order Bob, Zed, amy; only a sort by name that ignores
        // case gives amy, Bob, Zed.
        m_zed = srv().model().addUser("Zed");
        m_amy = srv().model().addUser("amy");
        m_bob = srv().model().addUser("Bob");
        for (const int u : {m_zed, m_amy, m_bob}) srv().model().social().follow(m_user, u);
        m_opener = Opener::make();
    }
    // Dashboard, popovers and current context are static state that would reach into the next
    // test. The context pointer must be cleared here because m_context is a member and dies with
    // the fixture.
    void TearDown() override {
        OFDashboard::destroyDashboard();
        OFDashboard::reset();
        ui::Popover::removeAll();
        OFClientContext::setCurrent(nullptr);
        PageStage::TearDown();
    }
    // The opener in a framed stack shown as the dashboard.
    void openDashboardOnTheOpener() {
        OFDashboard::presentRootControllerWithModal(
            OFFramedNavigationController::controllerWithRootViewController(m_opener.get()).get());
        stage().driver().advance(1);
        // In a helper, ASSERT leaves only the helper; the test that called it goes on.
        ASSERT_NE(OFDashboard::getRootController(), nullptr);
    }
    // Launches and lets the picker slide in and load.
    core::Ref<OFFriendPickerController> launch(const std::string& prompt, const std::string& game = {}) {
        core::Ref<OFFriendPickerController> picker =
            OFFriendPickerController::launchPickerWithDelegate(m_opener.get(), prompt, game);
        // A launch that was refused returns null at once, since the wait below dereferences the
        // picker. Callers check the result before using it.
        if (!picker) return picker;
        stage().driver().advance(1);
        // No loading indicator alone would not prove that the list has come, as none shows before
        // the download starts either; so a users.xml request must also be in the server's log.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(dashboardtesting::DashboardStage::waitUntil([&] {
            stage().driver().advance(0.05);
            return picker->isViewLoaded() && !isLoading(*picker) &&
                   !srv().log().all(get("users.xml")).empty();
        }));
        stage().driver().frame();
        return picker;
    }
    // The indicator belongs to the stack around the picker, not to the picker. A picker outside
    // such a stack counts as not loading.
    static bool isLoading(OFFriendPickerController& picker) {
        auto* stack = dynamic_cast<OFNavigationController*>(picker.navigationController());
        return stack && stack->isShowingLoadingIndicator();
    }
    // Each row's player name (the row's first label).
    std::vector<std::string> names(OFFriendPickerController& picker) {
        std::vector<std::string> out;
        // A row's labels are joined by " | ", so "Bob | x" yields "Bob". Without a separator
        // find() gives npos and substr() keeps the whole text.
        for (const std::string& row : stage().rowTexts(picker.tableView()))
            out.push_back(row.substr(0, row.find(" | ")));
        return out;
    }
    std::string headerText(OFFriendPickerController& picker) {
        auto* header = dynamic_cast<OFPlainTableHeaderController*>(picker.tableHeaderController());
        return header && header->headerLabel() ? header->headerLabel()->text() : "(no header)";
    }

    clienttesting::TestContext m_context;
    core::Ref<Opener> m_opener;
    int m_zed = 0, m_amy = 0, m_bob = 0;
};

TEST_F(FriendPicker, OverTheDashboardItListsTheFollowedPlayersByNameAndAPickAnswersTheOpener) {
    openDashboardOnTheOpener();
    core::Ref<OFFriendPickerController> picker = launch("Select a friend to message");
    ASSERT_NE(picker, nullptr);
    OFRootController* root = OFDashboard::getRootController();
    ASSERT_NE(root->modalViewController(), nullptr);
    EXPECT_EQ(root->modalViewController(), picker->navigationController()) << "a framed stack over the page";
    EXPECT_EQ(picker->title(), "Select Friend");
    EXPECT_EQ(headerText(*picker), "Select a friend to message");
    ASSERT_NE(picker->navigationItem()->rightBarButtonItem(), nullptr) << "its close button";
    EXPECT_FALSE(OFDashboard::areErrorScreensAllowed()) << "held back while it shows";

    const testserver::LogEntry request = srv().log().only(get("users.xml"));
    // Only the presence of this parameter is checked, not its value.
    ASSERT_NE(request.param("full_alphabetical_list"), nullptr);
    EXPECT_EQ(request.param("with_client_application"), nullptr) << "every followed player";
    EXPECT_EQ(names(*picker), (std::vector<std::string>{"amy", "Bob", "Zed"}));

    // Rows count from 0, so row 1 of amy, Bob, Zed is Bob.
    stage().tapRow(picker->tableView(), 1);
    stage().driver().advance(1);
    EXPECT_EQ(m_opener->picked, std::vector<std::string>{"Bob"});
    EXPECT_EQ(m_opener->cancels, 0);
    EXPECT_EQ(root->modalViewController(), nullptr) << "closed";
    EXPECT_TRUE(OFDashboard::areErrorScreensAllowed());
}

TEST_F(FriendPicker, CancellingClosesItAndTellsTheOpenerAndAGameLimitsTheList) {
    // Of the three followed players only Zed gets game "7", so the filtered list must shrink to
    // one name.
    srv().model().social().setPlays(m_zed, "7", 10);
    openDashboardOnTheOpener();
    core::Ref<OFFriendPickerController> picker = launch("Challenge a friend", "7");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(srv().log().only(get("users.xml")).paramValue("with_client_application"), "7");
    EXPECT_EQ(names(*picker), std::vector<std::string>{"Zed"});

    picker->cancel();
    stage().driver().advance(1);
    EXPECT_EQ(m_opener->cancels, 1);
    EXPECT_TRUE(m_opener->picked.empty());
    EXPECT_EQ(OFDashboard::getRootController()->modalViewController(), nullptr);
}

TEST_F(FriendPicker, OfflineNothingOpensAndWithoutADashboardItComesAsOne) {
    m_context.online = false;
    // With no dashboard open, a refused launch must leave no trace: no picker, no dashboard and no
    // request to the server.
    EXPECT_EQ(OFFriendPickerController::launchPickerWithDelegate(m_opener.get()), nullptr);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    EXPECT_TRUE(srv().log().all(get("users.xml")).empty());

    m_context.online = true;
    core::Ref<OFFriendPickerController> picker = launch(OFFriendPickerController::kDefaultPrompt);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(OFDashboard::getRootController(), nullptr) << "the picker is the dashboard";
    EXPECT_EQ(headerText(*picker), "Select Friend");
    picker->cancel();
    stage().driver().advance(1);
    EXPECT_EQ(m_opener->cancels, 1);
    // Here the picker is the dashboard's own content, so cancelling closes the dashboard too, not
    // just a modal screen over it.
    EXPECT_FALSE(OFDashboard::isShowingFullScreen());
}

TEST_F(FriendPicker, AnEmptyListIsTheImportPageAndAFailedDownloadADeadEndThatCancels) {
    // Undoes the follows made in SetUp, so the download succeeds with no players in it.
    for (const int u : {m_zed, m_amy, m_bob}) srv().model().social().unfollow(m_user, u);
    openDashboardOnTheOpener();
    core::Ref<OFFriendPickerController> picker = launch(OFFriendPickerController::kDefaultPrompt);
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(dynamic_cast<OFImportFriendsController*>(picker->emptyDataSetController()), nullptr);
    picker->cancel();
    stage().driver().advance(1);

    // Set only after the first picker has loaded, and for one request, so it is the second
    // picker's download that fails.
    srv().on(get("users.xml")).times(1).reply(testserver::Reply::status(500));
    // Launched directly because this test waits for something else than a loaded list: the dead
    // end on top of the picker's own stack.
    picker = OFFriendPickerController::launchPickerWithDelegate(m_opener.get());
    ASSERT_NE(picker, nullptr);
    ui::NavigationController* stack = picker->navigationController();
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil([&] {
        stage().driver().advance(0.05);
        return dynamic_cast<OFDeadEndErrorController*>(stack->topViewController()) != nullptr;
    }));
    stage().driver().advance(1);
    auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(stack->topViewController());
    EXPECT_EQ(deadEnd->message(), "Unable to download your friends list.");
    ui::BarButtonItem* close = deadEnd->navigationItem()->rightBarButtonItem();
    ASSERT_NE(close, nullptr);
    close->sendAction();
    stage().driver().advance(1);
    // One cancel came from the first picker above, the second from the dead end's close button.
    EXPECT_EQ(m_opener->cancels, 2);
    EXPECT_EQ(OFDashboard::getRootController()->modalViewController(), nullptr);
}

// Runs the same fixture on a large screen; the tests of the base fixture are not repeated for it.
class LargeScreenFriendPicker : public FriendPicker {
protected:
    ui::testing::DriverOptions stageOptions() const override { return largeScreen(); }
};

TEST_F(LargeScreenFriendPicker, ItComesInAPopoverFromTheOpenersButtonAndATouchOutsideFreesTheButton) {
    openDashboardOnTheOpener();
    ui::BarButtonItem* compose = m_opener->navigationItem()->rightBarButtonItem();
    // Disabled by the test itself, so finding it enabled at the end shows that closing the popover
    // did it.
    compose->setEnabled(false);  // as the inbox does while the picker is up
    core::Ref<OFFriendPickerController> picker = launch("Select a friend to message");
    ASSERT_NE(picker, nullptr);
    ui::Popover* popover = picker->owningPopoverController();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(OFDashboard::getRootController()->modalViewController(), nullptr);
    EXPECT_EQ(picker->navigationItem()->rightBarButtonItem(), nullptr) << "no close button of its own";
    EXPECT_EQ(names(*picker), (std::vector<std::string>{"amy", "Bob", "Zed"}));
    screenshot(testFile("friend-picker-popover.png"));

    popover->touchedOutside();
    stage().driver().advance(1);
    EXPECT_TRUE(compose->isEnabled());
    // The test's own reference keeps the picker alive after the popover has let go of it, so it
    // can still be asked.
    EXPECT_EQ(picker->owningPopoverController(), nullptr);
    EXPECT_TRUE(m_opener->picked.empty());
    EXPECT_TRUE(OFDashboard::areErrorScreensAllowed());
}

}  // namespace
