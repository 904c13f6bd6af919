// Sharing on the social networks, against the test server: the achievement
// picker (only achievements at exactly 100 percent, the leading row's
// counts, the game's brag texts or the defaults) reaching the posting page
// filled in; the posting page's rows from the linked credentials, the post
// naming only the linked and ticked networks, "Send" following the ticks,
// the limits of the fixed line and the message (counted in characters, for
// pastes and replaced selections too), a failed post told and retryable, a
// sent one closing the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/testing/TestContext.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFSelectAchievementToShareController.h"
#include "online/pages/samples/OFAchievementSamples.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/store/OFOfflineService.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/navigation/BarButtonItem.h"

namespace {

using testserver::post;
using BragOp = OFBragDelegate::Operation;

constexpr const char* kGameName = "Varnotrek";

// A game's brag delegate that answers with the texts it is given.
class ScriptedBragDelegate : public OFBragDelegate {
public:
    // Operations left out of this set are reported as not implemented, yet the methods below would
    // still hand out their texts. That lets a case set texts that must not show: with an empty set
    // and the text "ignored", the default line has to appear.
    std::set<BragOp> implemented;
    std::optional<std::string> text, message;
    bool implements(BragOp op) const override { return implemented.count(op) > 0; }
    // Both outputs are overwritten whatever they held, so a text left at nullopt clears the
    // caller's value. The counts are ignored, which is why the counts in the default line can only
    // come from the page.
    void bragAboutAllAchievements(int, int, std::optional<std::string>& t,
                                  std::optional<std::string>& m) override {
        t = text;
        m = message;
    }
    void bragAboutAchievement(const OFAchievement&, std::optional<std::string>& t,
                              std::optional<std::string>& m) override {
        t = text;
        m = message;
    }
};

class Sharing : public pagestesting::PageStage {
protected:
    // The base stage comes first, since the provider, the front and the player's id are used right
    // after it. The session is filled before the current context is made from it and before the
    // services receive it in their parts.
    void SetUp() override {
        PageStage::SetUp();
        m_session.userId = std::to_string(m_user);
        m_session.appId = "1";
        m_session.online = true;
        m_session.localGame = OFGameProfilePageInfo::defaultInfo(kGameName, "Trek");
        m_current = std::make_unique<clienttesting::CurrentContext>(m_session);
        const OFServiceParts parts{*m_provider, m_front, m_session};
        registerRunning(OFUsersCredentialService::make(parts));
        registerRunning(OFSocialNotificationService::make(parts));
        m_delegates.bragDelegate = &m_brag;
        OFGameDelegates::install(&m_delegates);
    }
    // Undoes SetUp and openStore in an order that matters: the installed pointer refers to a
    // member of this fixture and is withdrawn first, and the picker is released before the store
    // whose achievements it was given. The current context goes last, after the stage has been
    // torn down.
    void TearDown() override {
        OFGameDelegates::install(nullptr);
        m_picker = nullptr;
        // Tests of the posting page alone never open a store, so this is skipped for them. The
        // provider is shut down while the store attached to it still exists.
        if (m_store) {
            m_provider->shutdown();
            m_store.reset();
        }
        PageStage::TearDown();
        m_current.reset();
    }

    // The sample achievements (two of five unlocked) and one at 99.9 percent.
    void openStore() {
        m_store = std::make_unique<OFOfflineService>(
            m_session, OFOfflineService::Options{m_folder.path() + "/ruzez_offline", "1.0.0", ""});
        m_store->attach(*m_provider, m_front);
        m_store->setRegistered(true);
        OFResourceRecords records;
        for (const auto& achievement : OFAchievementSamples::localPlayers()) records.push_back(achievement);
        core::Ref<OFAchievement> almost = OFAchievement::withId("106");
        almost->title = "Almost There";
        // Close enough to 100 that a rounded comparison would take it for unlocked. It still
        // counts in the total, which is how the five samples become "2 out of 6".
        almost->percentComplete = 99.9;
        almost->startVersion = "0000.00.00";
        almost->endVersion = "9999.99.99";
        records.push_back(almost);
        // ASSERT_TRUE needs a void function and ends only this helper, so the picker is still
        // built after a failure here.
        ASSERT_TRUE(m_store->achievements().synchAchievementsList(records, m_session.userId));
    }
    OFSelectAchievementToShareController* openPicker() {
        openStore();
        show(OFSampleLeaderboardController::controllerWithPages().get());
        m_picker = OFPages::load<OFSelectAchievementToShareController>();
        // A helper that returns a pointer cannot use the ASSERT macros, so it records the failure,
        // returns nullptr and leaves the caller to assert on the result.
        EXPECT_NE(m_picker, nullptr);
        if (!m_picker) return nullptr;
        // Set before the page is shown, so that its first load already reads the local store. The
        // first picker test relies on this when it expects no new request in the server's log.
        m_picker->setService(&m_store->achievements());
        show(m_picker.get());
        stage().driver().advance(1.0);
        EXPECT_TRUE(waitLoaded());
        return m_picker.get();
    }
    // The posting page pushed over a list, its rows loaded.
    OFSendSocialNotificationController* openPostingPage() {
        show(OFSampleLeaderboardController::controllerWithPages().get());
        core::Ref<OFSendSocialNotificationController> made =
            OFPages::load<OFSendSocialNotificationController>();
        // The local reference ends with this function. The returned pointer is therefore good only
        // while the navigation stack holds the page, and a test that lets the page close may
        // compare it but not use it.
        auto* page = made.get();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        show(page);
        settle();
        return page;
    }
    // Gives nullptr when another kind of page is on top, so the same call shows both that the
    // posting page was reached and that it has gone.
    OFSendSocialNotificationController* postingPageOnTop() {
        return dynamic_cast<OFSendSocialNotificationController*>(stage().page());
    }
    // Steps the stage's clock by a second and then waits for loading to end. A load that does not
    // finish is recorded as a failure without stopping the test.
    void settle() {
        stage().driver().advance(1.0);
        EXPECT_TRUE(waitLoaded());
    }
    // Linked with the posting permission granted (else the server refuses a post with 430).
    void link(const char* network) {
        srv().model().account().linkCredential(m_user, network);
        srv().model().account().grantExtendedCredential(m_user, network);
    }
    // Looks only at the sheet presented last, and gives nullptr when there is none or when it is
    // not an alert. This makes it usable as a condition to wait on.
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // The networks[] values of a post.
    static std::vector<std::string> postedNetworks(const testserver::LogEntry& sent) {
        // Values keep the order of the request's parameters, so comparing them with a case's list
        // also fixes the order, Twitter before Fbauth.
        std::vector<std::string> networks;
        for (const auto& [name, value] : sent.request.params)
            if (name == "networks[]") networks.push_back(value);
        return networks;
    }

    // Declared ahead of the store because members are destroyed in reverse order: the folder must
    // outlast the store that works inside it. The session stands before the current context for
    // the same reason.
    core::testing::TempDir m_folder;
    clienttesting::TestContext m_session;
    std::unique_ptr<clienttesting::CurrentContext> m_current;
    std::unique_ptr<OFOfflineService> m_store;
    core::Ref<OFSelectAchievementToShareController> m_picker;
    ScriptedBragDelegate m_brag;
    OFDelegatesContainer m_delegates;
};

// --- the achievement picker --------------------------------------------------------------------

TEST_F(Sharing, ThePickerListsOnlyAchievementsAtExactlyOneHundredPercent) {
    // Taken before the picker opens, so requests made while the fixture was set up do not count.
    // Equality at the end means that opening and loading the picker sent nothing at all.
    const size_t before = srv().log().entries().size();
    OFSelectAchievementToShareController* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), OFSelectAchievementToShareController::kTitle);
    EXPECT_EQ(picker->totalAchievementCount(), 6);
    EXPECT_EQ(picker->unlockedAchievementCount(), 2) << "99.9 percent is not unlocked";
    const std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "2 out of 6 achievements unlocked");
    // rfind with position 0 matches only at the start of the string, so this is a prefix test that
    // leaves the rest of the row's text open.
    EXPECT_EQ(rows[1].rfind("First Kilometre", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("Night Rider", 0), 0u) << rows[2];
    EXPECT_EQ(srv().log().entries().size(), before) << "the list comes from the local store";
}

TEST_F(Sharing, SharingReachesThePostingPageWithTheGamesTextOrTheDefault) {
    struct Case {
        const char* what;
        int row;  // 0: all achievements; 1: "First Kilometre"
        std::set<BragOp> implemented;
        std::optional<std::string> text, message;
        std::string expectedLine, expectedMessage;
    };
    const std::string allDefault = "I unlocked 2 out of 6 in Varnotrek.";
    const std::string oneDefault = "I unlocked the achievement First Kilometre in Varnotrek.";
    // The operation asked for depends on the tapped row. In the last case the game implements only
    // the one for all achievements, but row 1 asks for the single one: "Six to go!" is not used
    // and the default line appears. The third case shows line and message falling back separately,
    // with the default line beside the game's "psst".
    const Case cases[] = {
        {"all, no brag operation", 0, {}, "ignored", "ignored", allDefault, ""},
        {"all, the game's text",
         0,
         {BragOp::bragAboutAllAchievements},
         "Six to go!",
         "psst",
         "Six to go!",
         "psst"},
        {"one, the game's message only",
         1,
         {BragOp::bragAboutAchievement},
         std::nullopt,
         "psst",
         oneDefault,
         "psst"},
        {"one, implemented for all only",
         1,
         {BragOp::bragAboutAllAchievements},
         "Six to go!",
         std::nullopt,
         oneDefault,
         ""},
    };
    openPicker();
    // All cases share one picker. Each ends by popping its posting page, so the next tap lands on
    // the picker's rows again, and the delegate's three fields are set anew so nothing carries
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_brag.implemented = c.implemented;
        m_brag.text = c.text;
        m_brag.message = c.message;
        tapRow(c.row);
        // The step brings the posting page to the top. Its rows are not waited for, since the
        // checks below read only the title, the two texts and the notification.
        stage().driver().advance(1.0);
        OFSendSocialNotificationController* posting = postingPageOnTop();
        ASSERT_NE(posting, nullptr);
        EXPECT_EQ(posting->title(), OFSendSocialNotificationController::kTitle);
        EXPECT_EQ(posting->submitTextCell()->prePopulatedText()->text(), c.expectedLine);
        EXPECT_EQ(posting->submitTextCell()->message()->text(), c.expectedMessage);
        ASSERT_NE(posting->notification(), nullptr);
        EXPECT_EQ(posting->notification()->imageType, std::optional<std::string>("achievement_definitions"));
        // The image follows the tapped row: the game's icon for the leading row, the achievement's
        // own id, 101 for "First Kilometre", otherwise.
        EXPECT_EQ(posting->notification()->imageIdentifier,
                  std::optional<std::string>(c.row == 0 ? "game_icon" : "101"));
        EXPECT_EQ(posting->notification()->url, std::nullopt) << "no link unless the game set one";
        stage().navigation()->popViewControllerAnimated(false);
        settle();
    }
}

// --- the posting page --------------------------------------------------------------------------

TEST_F(Sharing, ThePostNamesOnlyTheLinkedAndTickedNetworks) {
    struct Case {
        const char* what;
        std::vector<const char*> linked;
        std::vector<int> untick;  // rows to tap (1 Twitter, 2 Fanbase) before sending
        std::vector<std::string> posted;
    };
    // The order matters, because all cases use one player and nothing unlinks a network. Twitter
    // alone has to come first; from the second case on both networks stay linked, and only
    // unticking can keep Fanbase out of the post.
    const Case cases[] = {
        {"Twitter linked", {"twitter"}, {}, {"Twitter"}},
        {"both linked", {"twitter", "fbauth"}, {}, {"Twitter", "Fbauth"}},
        {"both linked, Fanbase unticked", {"twitter", "fbauth"}, {2}, {"Twitter"}},
    };
    // The server's log keeps the posts of earlier cases, so each case waits for the total to reach
    // its own number and reads the last entry. The third case, for example, waits for three posts.
    size_t posts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* network : c.linked) link(network);
        OFSendSocialNotificationController* page = openPostingPage();
        ASSERT_NE(page, nullptr);
        page->setPrepopulatedText(std::string("I scored 12 km on Longest Run."), std::string("Beat that"));
        for (int row : c.untick) tapRow(row);
        ASSERT_TRUE(page->sendButton()->isEnabled());
        page->send();
        EXPECT_FALSE(page->sendButton()->isEnabled()) << "disabled while the post is on its way";
        ++posts;
        ASSERT_TRUE(until([&] { return srv().log().all(post("notifications.xml")).size() == posts; }));
        const testserver::LogEntry sent = srv().log().all(post("notifications.xml")).back();
        EXPECT_EQ(postedNetworks(sent), c.posted);
        ASSERT_NE(sent.param("msg"), nullptr);
        // The fixed line and the message travel as one parameter, joined by two spaces.
        EXPECT_EQ(sent.paramValue("msg"), "I scored 12 km on Longest Run.  Beat that");
        // The request is logged before the page has handled the answer, so closing is waited for
        // separately. Only the address of the page is compared here, since the page itself may
        // already be gone.
        EXPECT_TRUE(until([&] {
            settle();
            return postingPageOnTop() != page;
        })) << "a sent post closes the page";
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
}

TEST_F(Sharing, SendFollowsTheTicksAndAnUnlinkedPlayerSeesTheConnectRows) {
    OFSendSocialNotificationController* page = openPostingPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{OFNotConnectedToSocialNetworkCell::kText,
                                                    "Connect to Twitter", "Connect to Fanbase"}));
    EXPECT_FALSE(page->sendButton()->isEnabled());

    link("twitter");
    // Linking on the server does not touch the page that is already open. Covering it with another
    // page and uncovering it makes it appear again, which is when the new credential is picked up.
    stage().navigation()->pushViewController(OFSampleLeaderboardController::controllerWithPages().get(),
                                             false);
    stage().navigation()->popViewControllerAnimated(false);
    settle();  // coming back reads the credentials again
    ASSERT_EQ(rowTexts().size(), 3u);
    EXPECT_EQ(rowTexts()[1], "Post to Twitter");
    EXPECT_TRUE(page->sendButton()->isEnabled());
    // A linked network starts out ticked, so the first tap unticks it and the second ticks it
    // again.
    tapRow(1);
    EXPECT_FALSE(page->sendButton()->isEnabled()) << "no ticked network left";
    tapRow(1);
    EXPECT_TRUE(page->sendButton()->isEnabled());
}

TEST_F(Sharing, TheFixedLineAndTheOpenersMessageAreCutOnCharacters) {
    link("twitter");
    OFSendSocialNotificationController* page = openPostingPage();
    ASSERT_NE(page, nullptr);
    struct Case {
        size_t lineCharacters;
        size_t keptLine;
        uint32_t room;
    };
    // Longer than either limit, so line and message both have to be cut. A cut counted in bytes
    // would keep half as many characters.
    std::string accented;
    for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";  // é, two bytes each
    // The room for the message is what the fixed line leaves of 120 characters. A line of 150 is
    // cut to 100 and leaves 20; a line of exactly 100 stays whole and leaves the same 20; without
    // a line all 120 are free.
    for (const Case& c : {Case{150, 100, 20}, Case{100, 100, 20}, Case{0, 0, 120}}) {
        SCOPED_TRACE(c.lineCharacters);
        const std::string line =
            OFSendSocialNotificationController::firstCharacters(accented, c.lineCharacters);
        page->setPrepopulatedText(c.lineCharacters ? std::optional<std::string>(line) : std::nullopt,
                                  accented);
        // substr counts bytes, hence the factor of two: 100 kept characters are the first 200
        // bytes.
        EXPECT_EQ(page->submitTextCell()->prePopulatedText()->text(), accented.substr(0, 2 * c.keptLine));
        EXPECT_EQ(page->submitTextCell()->maxMessageCharacters(), c.room);
        EXPECT_EQ(page->submitTextCell()->message()->text(), accented.substr(0, 2 * c.room));
    }
}

// Needs no stage or server, because the rule is a static function of the text, the range to
// replace, the replacement and the limit.
TEST(SharingMessageLimit, EveryChangeKeepsTheMessageWithinItsCharacters) {
    struct Case {
        const char* what;
        std::string text;
        ui::TextRange range;
        std::string replacement;
        bool allowed;
    };
    const std::string nineteen(19, 'a');
    const std::string twenty(20, 'a');
    // What counts is the length after the change: old text minus selection plus replacement.
    // Replacing 2 of 19 characters with 4 gives 21 and is refused; replacing 3 of 20 with 3 stays
    // at 20 and is allowed. The accented case ends at 20 characters although it has 21 bytes.
    const Case cases[] = {
        {"typing the last character", nineteen, {19, 0}, "b", true},
        {"typing past the limit", twenty, {20, 0}, "b", false},
        {"pasting at the start past the limit", "abc", {0, 0}, std::string(18, 'x'), false},
        {"replacing a selection with more than fits", nineteen, {0, 2}, "xyz1", false},
        {"replacing a selection within the limit", twenty, {0, 3}, "xyz", true},
        {"deleting at the limit", twenty, {19, 1}, "", true},
        {"two-byte characters count once", std::string(19, 'a'), {19, 0}, "\xC3\xA9", true},
        {"typing in the middle of a full message", twenty, {5, 0}, "b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            OFSendSocialNotificationSubmitTextCell::changeKeepsLimit(c.text, c.range, c.replacement, 20),
            c.allowed)
            << c.what;
}

TEST_F(Sharing, AFailedPostSaysSoAndSendWorksAgain) {
    link("twitter");
    OFSendSocialNotificationController* page = openPostingPage();
    ASSERT_NE(page, nullptr);
    page->setPrepopulatedText(std::string("I scored 12 km."), std::string("Beat that"));
    // Only the first post is answered with 500; a further one would get the test server's usual
    // answer.
    srv().on(post("notifications.xml")).times(1).reply(testserver::Reply::status(500));
    page->send();
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFSendSocialNotificationController::kFailedTitle);
    EXPECT_EQ(shownAlert()->message(), OFSendSocialNotificationController::kFailedMessage);
    EXPECT_TRUE(page->sendButton()->isEnabled()) << "the player may try again";
    // The typed message has to survive the failure, otherwise there would be nothing left to send
    // again.
    EXPECT_EQ(page->submitTextCell()->message()->text(), "Beat that");
    EXPECT_EQ(postingPageOnTop(), page) << "the page stays";
}

}  // namespace
