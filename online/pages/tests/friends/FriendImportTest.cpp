// Friend import against the test server: a linked network's friends are
// imported and "Finding Friends" explains the wait; a network not linked
// sends no import; a failed list or import ends on "Error"; answers that
// reach an importer whose page has gone change nothing; the friend list's
// empty message names the networks not linked and opens "ImportFriends".
#include <gtest/gtest.h>

#include <functional>

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/testing/PageStage.h"

namespace {

using testserver::get;
using testserver::Reply;

// Gives each test a registered credentials service and a root page on the stage. A test puts the
// import page over that root, or loads it alone, starts an import by pressing a button or calling
// the page, and waits for the screen that comes on top. The outcome is then read from two sides:
// the pages on the navigation stack, and the test server's request log and account model. Tests
// that run several cases pop back to the root after each one, while the server's log and model
// carry over from case to case.
class FriendImport : public pagestesting::PageStage {
protected:
    // The base is set up first because the root page goes on its stage. The service is registered
    // before any page is shown.
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(OFUsersCredentialService::make(parts()));
        m_root = ui::ViewController::viewController();
        m_root->setTitle("Friends");
        show(m_root.get());
    }
    // Drops the fixture's hold on the root page before the base takes the stage down, the reverse
    // of the order in SetUp.
    void TearDown() override {
        m_root = nullptr;
        PageStage::TearDown();
    }
    // "ImportFriends" pushed over the root page.
    core::Ref<OFImportFriendsController> importPage() {
        core::Ref<OFImportFriendsController> page = show<OFImportFriendsController>();
        auto* typed = page.get();
        EXPECT_NE(typed, nullptr);
        // The stage runs on for 0.6 before the page is handed out, so that tests do not act on it
        // at the very start of the push.
        stage().driver().advance(0.6);
        return core::keepAlive(typed);
    }
    ui::ViewController* top() { return stage().navigation()->topViewController(); }
    // The message screen once it is on top (null when it never comes).
    OFShowMessageAndReturnController* messageScreen() {
        // The result of the wait is ignored on purpose: after a timeout the cast below gives null,
        // and the callers assert on that.
        until([&] { return dynamic_cast<OFShowMessageAndReturnController*>(top()) != nullptr; });
        return dynamic_cast<OFShowMessageAndReturnController*>(top());
    }
    // Presses the button titled `title` in the page's view, as a tap would.
    void press(ui::ViewController& page, const std::string& title) {
        // The search does not stop at a match, so if two buttons share a title the last one in
        // depth-first order is pressed. The assertion below ends only this helper, not the test,
        // so a caller must still check what the press should have brought.
        ui::Button* found = nullptr;
        // A std::function rather than an auto lambda, because the body has to call itself by name.
        std::function<void(ui::View*)> search = [&](ui::View* view) {
            if (auto* button = dynamic_cast<ui::Button*>(view);
                button && button->titleForState(ui::ControlStateBit::Normal) == title)
                found = button;
            for (const auto& child : view->subviews()) search(child.get());
        };
        search(page.view());
        ASSERT_NE(found, nullptr) << "no button " << title;
        found->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    // Counts requests to the import path, which is separate from the credentials list that is
    // asked for first.
    size_t importRequests() { return srv().log().count(get("users_credentials/import_friends")); }

    core::Ref<ui::ViewController> m_root;
};

// Both cases run for one user on one server, so in the second "fbauth" is still linked beside
// "twitter" and the log already holds the first import. That is why the checks below look at the
// last entry and not at a count.
TEST_F(FriendImport, ALinkedNetworksFriendsAreImportedAndTheWaitIsExplained) {
    struct Case {
        // The credential type sent to the server and the name shown to the player can differ:
        // "fbauth" is shown as "Fanbase".
        const char* type;
        const char* button;
        const char* shownName;
    };
    for (const Case c : {Case{"fbauth", "Import from Fanbase", "Fanbase"},
                         Case{"twitter", "Import from Twitter", "Twitter"}}) {
        SCOPED_TRACE(c.type);
        srv().model().account().linkCredential(m_user, c.type);
        core::Ref<OFImportFriendsController> page = importPage();
        // Goes through the button, so the link from the button to the import is tested along with
        // the import.
        press(*page, c.button);
        OFShowMessageAndReturnController* done = messageScreen();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->title(), "Finding Friends");
        EXPECT_EQ(done->messageTitle(), "Find Friends");
        EXPECT_EQ(done->message(),
                  std::string("Allow some time for us to find your ") + c.shownName +
                      " friends with ZaruZudiv. Any matches will appear in the friends tab.");
        ASSERT_NE(done->continueButton(), nullptr);
        EXPECT_EQ(done->continueButton()->titleForState(ui::ControlStateBit::Normal), "OK");
        EXPECT_EQ(done->continueButton()->titleForState(ui::ControlStateBit::Highlighted), "OK");
        // Continue goes back below the import page.
        EXPECT_EQ(done->controllerToPopTo(), m_root.get());
        EXPECT_FALSE(stage().navigation()->isShowingLoadingIndicator());
        // The server was asked for the linked credentials, then for the import.
        const auto list = srv().log().all(get("users_credentials"));
        // back() on an empty container is undefined, so emptiness is asserted first, here and for
        // the imports below.
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().paramValue("only_include_linked_credentials"), "1");
        ASSERT_FALSE(srv().model().account().friendImports().empty());
        EXPECT_EQ(srv().model().account().friendImports().back(),
                  (std::pair<int, std::string>{m_user, c.type}));
        // Back to the root without animation, so that the next case pushes its import page from
        // the same starting point.
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
}

// Shown inside the friends list (its empty view), the import's OK returns
// to the list itself, not past it.
TEST_F(FriendImport, OkReturnsToTheListThatShowsTheImportButtonsInside) {
    srv().model().account().linkCredential(m_user, "fbauth");
    core::Ref<OFImportFriendsController> inside = OFPages::load<OFImportFriendsController>();
    ASSERT_NE(inside, nullptr);
    // This page is loaded but never pushed, so it has no place of its own on the stack. The
    // controller set here is the list that hosts it, and the message's OK must lead back to
    // exactly that page.
    inside->setController(m_root.get());
    press(*inside, "Import from Fanbase");
    OFShowMessageAndReturnController* done = messageScreen();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->controllerToPopTo(), m_root.get());
}

// One network is linked and the other is asked for, so the server's list is not empty and the page
// has to look for the right type in it.
TEST_F(FriendImport, ANetworkNotLinkedSendsNoImportAndOffersItsLoginPage) {
    srv().model().account().linkCredential(m_user, "fbauth");
    core::Ref<OFImportFriendsController> page = importPage();
    page->onImportFromTwitter();
    // A logged request does not mean its answer has been handled, so a second wait follows for the
    // loading indicator to go.
    ASSERT_TRUE(until([&] { return srv().log().count(get("users_credentials")) == 1; }));
    // The network's form is pushed in linking mode, without the loading screen.
    ASSERT_TRUE(until([&] { return !stage().navigation()->isShowingLoadingIndicator(); }));
    auto* login = dynamic_cast<OFTwitterAccountLoginController*>(top());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->addingAdditionalCredential());
    // Checked only once the login page is up. By then the list's answer has been acted on, so a
    // count of zero really means that no import was sent.
    EXPECT_EQ(importRequests(), 0u);
    EXPECT_TRUE(srv().model().account().friendImports().empty());
    EXPECT_EQ(page->importer()->credentialType(), "twitter");
}

// The import takes two requests, the list and then the import itself, and each case breaks one of
// them.
TEST_F(FriendImport, AFailedListOrImportEndsOnTheErrorPage) {
    srv().model().account().linkCredential(m_user, "fbauth");
    struct Case {
        const char* what;
        const char* failing;
    };
    for (const Case c :
         {Case{"the list", "users_credentials"}, Case{"the import", "users_credentials/import_friends"}}) {
        SCOPED_TRACE(c.what);
        // The failure is good for one request. The first case uses up the list's, so in the second
        // the list is answered normally and the import request is the one that fails.
        srv().on(get(c.failing)).times(1).reply(Reply::status(500));
        core::Ref<OFImportFriendsController> page = importPage();
        page->onImportFromFanbase();
        OFShowMessageAndReturnController* failed = messageScreen();
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->title(), "Error");
        EXPECT_EQ(failed->message(), OFFriendImporter::kImportFailedMessage);
        EXPECT_TRUE(srv().model().account().friendImports().empty());
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
}

TEST_F(FriendImport, AnswersAfterThePageHasGoneChangeNothing) {
    core::Ref<OFFriendImporter> importer;
    {
        // The block limits the page's lifetime: once it is popped and this reference ends, just
        // the importer is still held by the test.
        core::Ref<OFImportFriendsController> page = importPage();
        importer = core::keepAlive(page->importer());
        EXPECT_EQ(importer->controller(), page.get());
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
    stage().driver().advance(0.6);
    // Asserted before the calls below, since they show nothing about a vanished page if the
    // importer still points to one.
    ASSERT_EQ(importer->controller(), nullptr) << "the page told its importer as it went";
    auto linked = OFUsersCredential::credential();
    linked->setText("credential_type", "fbauth");
    // The three possible outcomes are delivered by hand: a list with a linked network, a finished
    // import and a failed one. None may push a screen or send a request.
    importer->onUsersCredentialsDownloaded(
        OFPaginatedSeries::paginatedSeriesWithObject(
            OFTableSectionDescription::sectionWithTitleAndCell("Credentials", linked.get()).get())
            .get());
    importer->importFriendsSucceeded();
    importer->importFriendsFailed();
    stage().driver().advance(0.6);
    EXPECT_EQ(top(), m_root.get());
    EXPECT_EQ(importRequests(), 0u);
}

// Makes a credential with nothing but its type set, which is all the empty-list message is given
// to name a network.
core::Ref<OFUsersCredential> credentialOf(const char* type) {
    auto credential = OFUsersCredential::credential();
    credential->setText("credential_type", type);
    return credential;
}

// One name stands alone, two are joined by "or", and three take commas with "or" before the last.
// With no names the text falls back to "your social networks". A notice goes in front, followed by
// a space.
TEST_F(FriendImport, TheEmptyListMessageNamesTheNetworksNotLinked) {
    const std::string tail = " to see what ZaruZudiv games they're playing, compare progress, and more.";
    struct Case {
        std::vector<const char*> missing;
        std::string notice;
        std::string text;
    };
    const Case cases[] = {
        {{"fbauth", "twitter"}, "", "Import your friends from Fanbase or Twitter" + tail},
        {{"twitter"},
         "You are not following anyone yet.",
         "You are not following anyone yet. Import your friends from Twitter" + tail},
        {{"http_basic", "fbauth", "twitter"},
         "",
         "Import your friends from Email & Password, Fanbase, or Twitter" + tail},
        {{}, "", "Import your friends from your social networks" + tail},
    };
    for (const char* name : {"FullscreenImportFriendsMessage", "HeaderedFullscreenImportFriendsMessage"}) {
        SCOPED_TRACE(name);
        core::Ref<OFFullScreenImportFriendsMessage> loaded =
            OFPages::load<OFFullScreenImportFriendsMessage>(name);
        auto* message = loaded.get();
        ASSERT_NE(message, nullptr);
        // The same message view takes all the cases in turn, so each call must replace the text
        // completely: the notice of the second case may not linger in the third.
        for (const Case& c : cases) {
            std::vector<core::Ref<OFUsersCredential>> missing;
            for (const char* type : c.missing) missing.push_back(credentialOf(type));
            message->setMissingCredentials(missing, c.notice);
            ASSERT_NE(message->messageLabel(), nullptr);
            EXPECT_EQ(message->messageLabel()->text(), c.text);
        }
    }
}

TEST_F(FriendImport, TheEmptyListMessageOpensImportFriendsOnItsOwnersStack) {
    core::Ref<OFFullScreenImportFriendsMessage> loaded = OFPages::load<OFFullScreenImportFriendsMessage>();
    auto* message = loaded.get();
    ASSERT_NE(message, nullptr);
    message->setOwner(m_root.get());  // shown inside the list page, off any stack itself
    press(*message, "Import Friends");
    stage().driver().advance(0.6);
    // The message is on no stack itself, so the import page can appear on top only if it was
    // pushed through the owner's.
    EXPECT_NE(dynamic_cast<OFImportFriendsController*>(top()), nullptr);
}

}  // namespace
