// The settings page and the account pages against the test server: the
// server's sections without the two integration rows; a switch change sent
// at once with its effect in the client (presence off disconnects before the
// answer), a refused change put back with its switching-on effect undone;
// action rows opening only registered pages, set up as the row says; the
// logout question cancelled by a rotation; removing a network (asked first
// without an e-mail sign-in, the connector's session logged out for
// Fanbase) and the device (logs out); the password form checked before
// sending and emptied after; securing the account with an e-mail sign-in
// (checked before sending, linked from the newsletter page and back to it);
// the newsletter switch put back when refused, and switched on in the
// settings without an e-mail sign-in; no settings, or a failed load; the
// current address and the newsletter switch from the pages' lookups; a new
// address and a password reset sent and confirmed; the location wait
// restarting at each switch-on; a pinned section header hiding the rows
// under it; an account form the server answers with an error losing nothing.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/testing/TestContext.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountChangeControllers.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFAccountRemovalControllers.h"
#include "online/pages/account/OFAccountSharingControllers.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFTwitterAccountLoginController.h"
#include "online/pages/account/OFUserSettingController.h"
#include "online/pages/samples/OFSettingsSamples.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/pages/testing/PageStage.h"
#include "online/presence/OFPresenceService.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/TrustRegistry.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/text/Keyboard.h"

namespace {

using testserver::get;
using testserver::post;
using testserver::Reply;

// A presence front that only names the player.
class QuietPresenceFront final : public presence::OFPresenceFront {
public:
    // Empty until connectPresence() copies the player's number into userId, so a service made
    // before that would find no local player.
    std::optional<std::string> localUserId() override { return userId; }
    void postResourcesDiscovered(const std::string&, const OFResourceRecords&) override {}
    void showPresenceBanner(const std::string&, int, int) override {}
    void friendPresenceChanged(OFResource&, bool) override {}
    DashboardTop dashboardTop() override { return DashboardTop::None; }
    void reloadInbox() override {}
    int unreadIMCount() override { return 0; }
    void setUnreadIMCount(int) override {}
    int unreadPostCount() override { return 0; }
    void setUnreadPostCount(int) override {}
    // Written by connectPresence() before it makes the service; the fixture owns this front, and
    // the service is handed a reference to it.
    std::optional<std::string> userId;
};

// A host of the location switch, recording what it hears.
class LocationHost final : public core::Object, public OFShareLocationControllerCallback {
public:
    void showLoadingScreen() override { heard.push_back("loading"); }
    void userSharedLocation() override { heard.push_back("shared"); }
    // Holds the calls in order of arrival, so a test can tell "loading" followed by "shared" from
    // either one alone. It grows until a test clears it.
    std::vector<std::string> heard;
};

// The session of the tests: the local player, and the installation's id
// that the settings list is asked with.
class SettingsSession final : public clienttesting::TestContext {
public:
    // The client and the session give the same id, so a request's udid can be compared with
    // ZaruZudiv::deviceIdentifier() whichever of the two filled it in.
    std::string deviceIdentifier() override { return ZaruZudiv::deviceIdentifier(); }
};

// Fixture of a signed-in player whose client believes in an e-mail sign-in, with both networks
// linked on the server. Tests name rows by position in the server's list: sections 0 to 4 are
// Privacy, Email, Fanbase, Twitter and Account. Mind the argument order: flip(), switchRow() and
// switchIsOn() take the section first, while tapRow() is called with the row first, so flip(3, 0,
// ...) is "Post to Twitter" and tapRow(1, 3) is "Remove Twitter".
class Settings : public pagestesting::PageStage {
protected:
    // The base is set up first because the lines below use its m_user, m_provider and m_front. The
    // session's fields are filled before it becomes the current context and before the settings
    // service is made with it.
    void SetUp() override {
        PageStage::SetUp();
        m_session.userId = std::to_string(m_user);
        m_session.online = true;
        m_session.appId = "1";
        m_current = std::make_unique<clienttesting::CurrentContext>(m_session);
        m_settings = registerRunning(OFUserSettingService::make({*m_provider, m_front, m_session}));
        // This flag lives in the client alone; the server knows no address for the player until a
        // test calls addEmailLogin(). A test about a player with only this device clears it again
        // before opening its page. The flags of the two networks stay clear here, although the
        // server has both linked.
        setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, true);
        // Both networks linked: the server shows their sections.
        for (const char* network : {"fbauth", "twitter"})
            srv().model().account().linkCredential(m_user, network);
    }
    // Undoes what outlives a fixture object: sheets, user flags and trust entries are reached
    // through static calls, so whatever a test leaves in them would meet the next test. Sheets go
    // first, while the pages that opened them still stand.
    void TearDown() override {
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets()) {
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet))
                alert->dismissWithClickedButtonIndex(0, false);
            // Closed by its cancel button, so that clearing away an open question does not carry
            // out what it asks about, such as a logout.
            if (auto* actions = dynamic_cast<ui::ActionSheet*>(sheet))
                actions->dismissWithClickedButtonIndex(actions->cancelButtonIndex(), false);
        }
        // The four flags the tests of this fixture set or cause to be set, cleared whether or not
        // this test touched them.
        for (const char* key : {ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential,
                                ZaruZudivKeys::kLastLoggedInUserNonDeviceCredential,
                                ZaruZudivKeys::kLastLoggedInUserTwitterCredential,
                                ZaruZudivKeys::kLastLoggedInUserFbauthCredential})
            ZaruZudiv::setUserFlag(key, false);
        // Null unless the test called connectPresence(). The service is shut down before the
        // base's teardown rather than left running through it.
        if (m_presence) m_presence->shutdown();
        m_presence = nullptr;
        PageStage::TearDown();
        // Released after the base's teardown, so the session is still the current context while
        // the stage is taken down.
        m_current.reset();
        // Drops the anchor and the host mapping that connectPresence() adds to the shared
        // registry.
        net::TrustRegistry::reset();
    }
    // Short form for the tests; the value is written to the client's own flags and the server
    // hears nothing of it.
    static void setFlag(const char* key, bool on) { ZaruZudiv::setUserFlag(key, on); }
    // The password form of a player whose e-mail sign-in has "old-secret".
    OFChangePasswordController* showPasswordForm() {
        // Gives the server an address and password for the player, so that "old-secret" can be
        // judged right or wrong there. The client's flag is already on from SetUp().
        srv().model().account().addEmailLogin("tester@zz.test", "old-secret", m_user);
        auto* form = dynamic_cast<OFChangePasswordController*>(show(OFChangePasswordController::kName).get());
        // Null when the page shown is of another type; callers assert on the result before using
        // the form.
        if (!form) return nullptr;
        form->setProvider(m_provider.get());
        settle();
        return form;
    }

    // Lets pushes and pops (animated) run their course on the stage's clock.
    void settle() {
        // Six steps of 0.1 s move the stage's clock by 0.6 s, with a frame drawn after each so
        // that animations and layout advance together. This waits for no server answer; a test
        // that needs one uses until() or topPage().
        for (int i = 0; i < 6; ++i) {
            stage().driver().advance(0.1);
            stage().driver().frame();
        }
    }
    OFUserSettingController* showSettings() {
        core::Ref<ui::ViewController> page = show(OFUserSettingController::kName);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value: a page that
        // never loads is reported and the test goes on. waitLoaded() must also succeed when the
        // download fails, as the test with a 500 answer relies on.
        EXPECT_TRUE(waitLoaded());
        // Null for a page of another type. The Ref made here ends with the call, so the returned
        // pointer is good while the stage keeps the page.
        return dynamic_cast<OFUserSettingController*>(page.get());
    }
    // "title: row | row" per section of the settings page.
    std::vector<std::string> sectionsShown(OFUserSettingController& page) {
        // Each row is preceded by a space and followed by a semicolon, as in "Email: Developer
        // newsletter;". A section without a title starts with the bare colon, and one without rows
        // ends there.
        std::vector<std::string> shown;
        for (int s = 0; s < int(page.sections().size()); ++s) {
            std::string line = page.sections()[size_t(s)]->title.value_or("") + ":";
            for (const std::string& row : rowTexts(s)) line += " " + row + ";";
            shown.push_back(line);
        }
        return shown;
    }
    // The switch row, scrolled into view.
    OFUserSettingCell* switchRow(int section, int row) {
        // A table view has cells only for rows on screen, so the row is scrolled to the middle
        // without animation and a frame is drawn before its cell is asked for.
        stage().table()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        stage().driver().frame();
        auto* cell = dynamic_cast<OFUserSettingCell*>(stage().table()->cellForRowAtIndexPath({section, row}));
        // A row without a switch cell fails the test here and null is returned, so callers have to
        // check the pointer before using it.
        EXPECT_NE(cell, nullptr) << section << "/" << row;
        return cell;
    }
    bool switchIsOn(int section, int row) {
        // False also when there is no such cell, but switchRow() has failed the test by then, so
        // an EXPECT_FALSE on this result cannot hide a row that is not there.
        OFUserSettingCell* cell = switchRow(section, row);
        return cell && cell->booleanSwitch()->isOn();
    }
    // Flips a switch row as a tap does.
    void flip(int section, int row, bool on) {
        OFUserSettingCell* cell = switchRow(section, row);
        if (!cell) return;
        // Setting the switch and sending its event are two steps: the page acts on the
        // ValueChanged event, so the new state has to be in place before the event goes out.
        cell->booleanSwitch()->setOn(on);
        cell->booleanSwitch()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    }
    // The showing sheet of a kind (one on its way out does not count).
    template <class Sheet>
    static Sheet* shown() {
        // Returns the first visible match, or null. Dismissed sheets can still be listed while
        // they fade, and without the isVisible() test a loop over several cases could read the
        // alert of the case before.
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* typed = dynamic_cast<Sheet*>(sheet); typed && typed->isVisible()) return typed;
        return nullptr;
    }
    static ui::AlertView* shownAlert() { return shown<ui::AlertView>(); }
    static ui::ActionSheet* shownSheet() { return shown<ui::ActionSheet>(); }
    // The top page once it is a Page; a form sends through the fixture's
    // provider.
    template <class Page>
    Page* topPage() {
        // Each poll runs settle(), so pushes and pops move on while the server's answer is
        // awaited. The result of the wait is not used: after a timeout the cast below gives null,
        // and callers assert on that. To show that a page does not come, look at stage().page()
        // directly, since this would wait its whole timeout.
        stage().waitUntil([this] {
            settle();
            return dynamic_cast<Page*>(stage().page()) != nullptr;
        });
        auto* page = dynamic_cast<Page*>(stage().page());
        // A cast across to the form base: null for a page that is no form, and null again when
        // page itself is null, so both cases pass by without a call.
        if (auto* form = dynamic_cast<OFFormControllerHelper*>(page)) form->setProvider(m_provider.get());
        return page;
    }
    bool settingOnServer(const char* key) {
        // Reads the server's model directly, so it sends no request and leaves the log's counts
        // alone.
        for (const auto& s : srv().model().account().settings(m_user))
            if (s.key == key) return s.value;
        // An unknown key fails the test as well as returning false; otherwise a mistyped key would
        // satisfy a check that a setting is off.
        ADD_FAILURE() << "no setting " << key;
        return false;
    }
    // The presence service connected to the test server's presence face.
    // The presence link logs its connection as it does in the game.
    void connectPresence() {
        // The expected log lines are named before the connection that writes them. This function
        // returns void so that it can use ASSERT_TRUE; a failed ASSERT leaves this function and
        // not the calling test.
        expectLog("Presence: connecting to");
        expectLog("Presence: connected; subscribed to");
        // The trust anchor, the host mapping and the presence-host setting all have to be in place
        // before connect(). The service then connects by the server's host name, which leads to
        // the local presence port, and its certificate can be checked against the server's CA.
        net::TrustRegistry::addAnchor(srv().caPem());
        net::TrustRegistry::mapHost(testserver::TestServer::presenceHost(), srv().presencePort(),
                                    "127.0.0.1");
        OFSettings::Instance()->setSetting("presence-host", testserver::TestServer::presenceHost());
        // Set before the service is made, so that it finds its local player from the start.
        m_presenceFront.userId = std::to_string(m_user);
        m_presence = registerRunning(presence::OFPresenceService::make(parts(), m_presenceFront));
        m_presence->setServerPort(static_cast<uint32_t>(srv().presencePort()));
        m_presence->connect();
        // Having called connect() is not enough: the test may go on only once the pipe is
        // available, or a switch turned off too early would have no connection to break.
        ASSERT_TRUE(until([&] { return m_presence->httpPipeAvailable(); })) << "never subscribed";
    }

    // The connector's stores of the tests' Fanbase session, in the folder.
    FBSessionStores fanbaseStores() const {
        // Each call makes a new store object over the same file in the test's folder. That is how
        // a second session can find what the first one saved, or find that it is gone.
        return FBSessionStores{std::make_shared<OFFileSecretStore>((m_folder / "fanbase-secrets").string()),
                               nullptr};
    }
    // A Fanbase session begun and saved in fanbaseStores().
    core::Ref<FBSession> savedFanbaseSession() const {
        core::Ref<FBSession> session = FBSession::sessionForApplication("key", "secret", {}, fanbaseStores());
        // begin() is what gives the session something to save. If no session could be made, null
        // is returned for the caller to assert on.
        if (session) session->begin(42, "session-key", std::string("session-secret"), std::nullopt);
        return session;
    }

    // Holds the running settings service for as long as the fixture lives.
    core::Ref<OFUserSettingService> m_settings;
    SettingsSession m_session;
    // Made from m_session and declared after it, so that it is destroyed before the session it
    // refers to.
    std::unique_ptr<clienttesting::CurrentContext> m_current;
    QuietPresenceFront m_presenceFront;
    // Stays null in tests that do without presence, which TearDown() allows for.
    core::Ref<presence::OFPresenceService> m_presence;
};

// Two views of the player meet here: the server has the newsletter stored on, the client knows no
// e-mail sign-in. The list has to follow the client for the newsletter switch.
TEST_F(Settings, TheServersSectionsShowWithoutTheTwoIntegrationRows) {
    srv().model().account().setSetting(m_user, "newsletter_open_ruzez", true, true);
    // Cleared before the page opens, because the rows and the newsletter switch depend on it.
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    OFUserSettingController* page = showSettings();
    ASSERT_NE(page, nullptr);
    // param() returns a pointer, so a request without the parameter and one with an empty value
    // are different cases; the value must have content.
    EXPECT_FALSE(srv().log().only(get("users/@me/settings.xml")).param("udid")->empty());
    // The order matters beyond this test: the others address rows by these positions. For example
    // row 1 of section 2 is "Remove Fanbase", and row 2 of section 4 is "Remove This Device".
    EXPECT_EQ(sectionsShown(*page),
              (std::vector<std::string>{
                  "Privacy: Online presence; Notifications; Share my location; Location Sharing;",
                  "Email: Developer newsletter;", "Fanbase Permissions: Post to Fanbase; Remove Fanbase;",
                  "Twitter Permissions: Post to Twitter; Remove Twitter;",
                  "Account: Secure Account; Change Name; Remove This Device; Switch User;"}))
        << "no e-mail or password rows before the account has an e-mail sign-in";
    // Section 0, row 0 is "Online presence", and section 1, row 0 is the newsletter.
    EXPECT_TRUE(switchIsOn(0, 0));
    EXPECT_FALSE(switchIsOn(1, 0))
        << "a newsletter stored on shows off for a player without an e-mail sign-in";

    stage().navigation()->pushViewController(OFDashboard::loadController("ShowMessageAndReturn").get(),
                                             false);
    // Popping the page pushed above makes the settings appear a second time. Both moves are
    // unanimated, so the second download starts without a wait for a transition.
    stage().navigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(srv().log().count(get("users/@me/settings.xml")), 2u) << "downloaded again each time it shows";
}

// Scrolled through each section, its pinned header (pushed up by the
// section's end at the last offsets) hides the rows it lies over: it is drawn
// above them, opaque, across their whole width, so no row's text shows
// through it.
TEST_F(Settings, APinnedSectionHeaderHidesTheRowsScrollingUnderIt) {
    OFUserSettingController* page = showSettings();
    ASSERT_NE(page, nullptr);
    ui::TableView* table = stage().table();
    // Fatal, because the loop below would prove less than it claims if a section had gone.
    ASSERT_EQ(table->numberOfSections(), 5);
    for (int s = 0; s < table->numberOfSections(); ++s) {
        const gfx::Rect section = table->rectForSection(s);
        // One offset just into the section, where the header is pinned at the top, and two near
        // its end, where the next section pushes the header up.
        for (float into : {10.f, section.size.height - 30, section.size.height - 10}) {
            // Puts the point "into" of the section at the visible top, just below the inset. With
            // a section starting at 200, 150 high, and an inset of 64, the three offsets are 146,
            // 256 and 276.
            const float offset = section.origin.y + into - table->contentInset().top;
            // A table scrolled by hand comes to rest no further than its content's end, so offsets
            // beyond that are left out. Sections near the end may therefore be looked at in fewer
            // positions.
            if (offset + table->bounds().size.height > table->contentSize().height) continue;
            table->setContentOffset({0, offset});
            stage().driver().frame();
            ui::View* header = table->headerViewForSection(s);
            ASSERT_NE(header, nullptr) << "section " << s << " at " << into;
            const gfx::Rect cover = header->frame();
            // The header's title label is found by tag 1; a header built differently has to keep
            // that tag for this check.
            auto* title = dynamic_cast<ui::Label*>(header->viewWithTag(1));
            ASSERT_NE(title, nullptr) << "section " << s;
            EXPECT_EQ(title->text(), page->sections()[size_t(s)]->title.value_or("")) << "section " << s;
            ASSERT_TRUE(header->backgroundColor()) << "section " << s;
            // An alpha below 1 would let the text of the rows shine through, even with the header
            // drawn above them.
            EXPECT_EQ(header->backgroundColor()->rgba().a, 1) << "section " << s;
            // Subviews are drawn in list order, later ones over earlier ones, so a position in
            // this list tells what covers what.
            const auto& order = table->subviews();
            const auto headerAt = std::find(order.begin(), order.end(), header);
            int under = 0;
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
                ui::TableViewCell* cell = table->cellForRowAtIndexPath({s, r});
                // Rows outside the visible part have no cell and cannot lie under the header.
                if (!cell) continue;
                const gfx::Rect row = cell->frame();
                // The shared height of two spans is the smaller bottom less the larger top. A row
                // from 40 to 84 and a header from 60 to 90 give 84 - 60 = 24; zero or less means
                // that they only touch or lie apart.
                const float overlap =
                    std::min(row.maxY(), cover.maxY()) - std::max(row.origin.y, cover.origin.y);
                if (overlap <= 0) continue;
                ++under;
                // The header must reach at least as far as the row on both sides, or the row's
                // ends would show beside it.
                EXPECT_LE(cover.origin.x, row.origin.x) << "section " << s << " row " << r;
                EXPECT_GE(cover.maxX(), row.maxX()) << "section " << s << " row " << r;
                // The cell must come before the header in the list, which means that it is drawn
                // beneath it. A cell not found there compares as the list's end and fails.
                EXPECT_LT(std::find(order.begin(), order.end(), cell), headerAt)
                    << "row " << r << " of section " << s << " is drawn over its header at " << into;
            }
            // Without this count the checks above could pass with no row ever having been under
            // the header.
            EXPECT_GT(under, 0) << "section " << s << " at " << into << ": no row under the pinned header";
        }
    }
}

// The order is the point: the connection ends on the flip itself, and the server hears of the
// change afterwards.
TEST_F(Settings, PresenceOffIsSentAndDisconnectsAtOnce) {
    // Connected before the page opens, so that there is a live connection for the switch to end.
    connectPresence();
    ASSERT_TRUE(showSettings());
    // Named just before the flip that causes it.
    expectLog("Presence: disconnecting");
    flip(0, 0, false);
    // Looked at straight after the flip with no wait between, so that no answer can have been the
    // cause.
    EXPECT_FALSE(m_presence->isActive()) << "disconnected before the server answers";
    ASSERT_TRUE(until([&] { return srv().log().count(post("users/@me/settings.xml")) == 1; }));
    const auto sent = srv().log().only(post("users/@me/settings.xml"));
    // The change travels as the setting's id and a 0 or 1: presence is setting 1 on the test
    // server, and "0" is off.
    EXPECT_EQ(sent.paramValue("user_setting[id]"), "1");
    EXPECT_EQ(sent.paramValue("user_setting[value]"), "0");
    // Waited for separately, since a logged request does not yet prove that the model has changed.
    ASSERT_TRUE(until([&] { return !settingOnServer("presence"); }));
    EXPECT_FALSE(switchIsOn(0, 0));
}

// The effect of switching location on is applied before the answer, so a refusal has two things to
// undo: the switch and the distance unit.
TEST_F(Settings, ARefusedChangeIsPutBackAndItsSwitchingOnUndone) {
    // Location starts off, so that the first case is a real change from off to on.
    srv().model().account().setSetting(m_user, "location", true, false);
    ZaruZudiv::setUserDistanceUnit(OFAccountFlow::kLocationSharingOff);
    // No times() here, so the refusal holds for both cases of the loop.
    srv().on(post("users/@me/settings.xml")).reply(Reply::status(422));
    ASSERT_TRUE(showSettings());
    // Field row is a row of the Privacy section, and field to is the state asked for; the last
    // field is the distance unit expected once the refusal has been handled.
    struct Case {
        int row;
        bool to;
        int64_t distanceUnitAfter;
    };
    // Location on (its effect undone), then notifications off (nothing to undo).
    for (const Case c : {Case{2, true, OFAccountFlow::kLocationSharingOff}, Case{1, false, 1}}) {
        // Rows 2 and 1 of section 0 are "Share my location" and "Notifications".
        flip(0, c.row, c.to);
        if (c.to) {
            // Read before the refusal is waited for, which shows that the effect was really there
            // to be undone.
            EXPECT_EQ(ZaruZudiv::userDistanceUnit(), OFAccountFlow::kLocationSharingOnNoFix);
        }
        ASSERT_TRUE(until([&] { return shownAlert() != nullptr; })) << c.row;
        EXPECT_EQ(shownAlert()->title(), OFUserSettingController::kRefusedTitle);
        EXPECT_EQ(shownAlert()->message(), OFUserSettingController::kRefusedMessage);
        // Closed before the next round, so that round's wait cannot be met by this alert.
        shownAlert()->dismissWithClickedButtonIndex(0, false);
        // The state before the flip was the opposite of c.to, so that is where the switch has to
        // be again.
        EXPECT_EQ(switchIsOn(0, c.row), !c.to) << "the switch is put back";
        EXPECT_EQ(ZaruZudiv::userDistanceUnit(), c.distanceUnitAfter);
    }
}

// SetUp() links Twitter on the server, which is why its section shows, but leaves the client's
// Twitter flag clear. The switch goes by the client's flag, so turning it on leads to the login
// form.
TEST_F(Settings, AStreamSwitchedOnWithoutItsNetworkOpensTheLoginForm) {
    // On a touch screen, with the on-screen keyboard (a desktop's form opens
    // with its first field focused).
    const ui::testing::KeyboardMode screenKeyboard("screen");
    ASSERT_TRUE(showSettings());
    // Off first, for two reasons: it must open nothing, and the switch is then surely off before
    // it is turned on.
    flip(3, 0, false);
    settle();
    // Looked at directly after settle(), as topPage() would spend its timeout on a page that must
    // not come.
    EXPECT_EQ(dynamic_cast<OFTwitterAccountLoginController*>(stage().page()), nullptr) << "off opens nothing";
    flip(3, 0, true);
    auto* login = topPage<OFTwitterAccountLoginController>();
    ASSERT_NE(login, nullptr);
    // The form is to add Twitter to the signed-in player's account, not to sign in with it.
    EXPECT_TRUE(login->addingAdditionalCredential());
    EXPECT_TRUE(until([&] { return settingOnServer("twitterstream"); })) << "the setting is sent as well";
    EXPECT_EQ(login->title(), OFTwitterAccountLoginController::kTitle) << "the bar names the form";

    // The keyboard up: the password being typed and "Connect" stay above
    // it; down: the form is back in its place.
    login->passwordField()->becomeFirstResponder();
    ASSERT_TRUE(until([] { return ui::Keyboard::coveredFrame().size.height > 0; })) << "no keyboard came";
    // The covered frame is in window coordinates. The controls are converted with a null view for
    // the same reason, so that the two can be compared.
    const float keyboardTop = ui::Keyboard::coveredFrame().minY();
    for (ui::View* control : std::initializer_list<ui::View*>{login->passwordField(), login->submitButton()})
        EXPECT_LE(control->convertRectToView(control->bounds(), nullptr).maxY(), keyboardTop);
    login->passwordField()->resignFirstResponder();
    ASSERT_TRUE(until([] { return ui::Keyboard::coveredFrame().size.height == 0; }));
    // Back at 0, so the shift that made room for the keyboard has been taken back in full.
    EXPECT_EQ(login->contentView()->frame().minY(), 0);
}

// The newsletter row switched on by a player with only this device: the
// change is sent, and the alert asks for an e-mail sign-in over the form
// that adds one.
TEST_F(Settings, TheNewsletterRowSwitchedOnWithoutAnEmailSignInAsksToSecureTheAccount) {
    // Section 1 asks for account retrieval when this flag is off, the state of a player who has
    // only this device.
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    ASSERT_TRUE(showSettings());
    flip(1, 0, true);
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFUserSettingDelegate::kRetrievalTitle);
    EXPECT_EQ(shownAlert()->message(), OFUserSettingDelegate::kRetrievalMessage);
    // The alert lies over the form, which is looked for once the alert is closed.
    shownAlert()->dismissWithClickedButtonIndex(0, false);
    auto* form = topPage<OFHttpCredentialsCreateController>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->addingAdditionalCredential());
    EXPECT_TRUE(until([&] { return settingOnServer(OFUserSettingDelegate::kNewsletterKey); }))
        << "the setting is sent as well";
    // Once a later request has been answered, an earlier one would be in the log by now. That
    // makes the count of zero below mean something.
    ASSERT_TRUE(laterRequestAnswered());
    // The settings row changes a user setting. The subscription request belongs to the newsletter
    // page and must not be sent from here as well.
    EXPECT_EQ(srv().log().count(post("client_applications/:id/news_letter_subscription.xml")), 0u);
}

// A server with no settings: the page says so. A failed download: no
// rows, no loading screen, and the client's error screen asked for with
// its retry text (shown over the dashboard; the shell's tests).
TEST_F(Settings, ThePageSaysWhenThereAreNoSettingsAndAFailedLoadAsksForTheErrorScreen) {
    // Field shown is the text of the empty-list view, and errorScreens holds the calls the client
    // is expected to make for its error screen.
    struct Case {
        const char* name;
        Reply reply;
        std::string shown;
        std::vector<std::string> errorScreens;
    };
    const Case cases[] = {
        {"no settings",
         Reply::xml("<resource_sections></resource_sections>"),
         OFUserSettingController::kNoSettingsMessage,
         {}},
        {"a failure", Reply::status(500), "", {"error:Please try your request again in a few moments."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The front keeps recording through the loop, so the calls of the case before are dropped
        // first.
        m_front.calls.clear();
        // Answers one download in this way, so each case's reply is used up by its own page.
        srv().on(get("users/@me/settings.xml")).times(1).reply(c.reply);
        OFUserSettingController* page = showSettings();
        ASSERT_NE(page, nullptr);
        // A table without sections has no section 0 to ask about, so that case counts as no rows
        // without asking.
        EXPECT_EQ(stage().table()->numberOfSections() ? stage().table()->numberOfRowsInSection(0) : 0, 0);
        ui::View* empty = page->emptyDataSetView();
        // With no empty-list view the text counts as empty, which is what the failing case
        // expects: the error screen speaks instead of the page.
        EXPECT_EQ(empty ? dashboardtesting::labelTexts(*empty) : std::string(), c.shown);
        std::vector<std::string> errorScreens;
        // Comparing at position 0 tests the prefix. Other recorded calls are let through, so the
        // check is about error screens and nothing else.
        for (const std::string& call : m_front.calls)
            if (call.rfind("error:", 0) == 0 || call.rfind("offline:", 0) == 0) errorScreens.push_back(call);
        EXPECT_EQ(errorScreens, c.errorScreens);
        // Back to the root, so that the next case opens a new page with a download of its own.
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
}

// A row brings a page name and a setup to call from the server. The first half follows a row whose
// page exists, the second one whose page does not.
TEST_F(Settings, ActionRowsOpenOnlyRegisteredPagesSetUpAsTheRowSays) {
    ASSERT_TRUE(showSettings());
    tapRow(1, 3);  // "Remove Twitter"
    auto* removal = topPage<OFRemoveCredentialController>();
    ASSERT_NE(removal, nullptr);
    // These three values come from the setup that the row names; a removal page opened without it
    // would not know which network it is for.
    EXPECT_EQ(removal->credentialType(), "TwitterCredential");
    EXPECT_EQ(removal->headerTitle()->text(), "Remove Twitter");
    EXPECT_EQ(removal->warningText()->text(), "You are about to disconnect twitter from your account.");

    // Put in place before the pop, because the settings download again as soon as they reappear.
    // The answer names a page that is not registered along with a setup that does exist.
    srv()
        .on(get("users/@me/settings.xml"))
        .reply(Reply::xml("<resource_sections><resource_section><name>Odd</name><resources>"
                          "<user_setting_push_controller><controller_name>NoSuchPage</controller_name>"
                          "<setting_title>Somewhere</setting_title><selector_to_call>setupForTwitter"
                          "</selector_to_call></user_setting_push_controller></resources></resource_section>"
                          "</resource_sections>"));
    stage().navigation()->popViewControllerAnimated(false);
    auto* settings = topPage<OFUserSettingController>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(waitLoaded());
    // Makes sure the new list has arrived, as the tap below would otherwise land on a row of the
    // old one.
    ASSERT_EQ(rowTexts(0), std::vector<std::string>{"Somewhere"});
    tapRow(0, 0);
    settle();
    EXPECT_EQ(stage().page(), settings) << "a name no page has opens nothing";
}

// The rotation counts as a cancel, so that a question laid out for the old orientation neither
// stays up nor gets answered.
TEST_F(Settings, LogoutAsksFirstAndARotationCancelsTheQuestion) {
    OFUserSettingController* page = showSettings();
    ASSERT_NE(page, nullptr);
    // Called on the page directly, without going through its row.
    page->logout();
    ASSERT_NE(page->logoutSheet(), nullptr);
    EXPECT_EQ(page->logoutSheet()->title(), "Logging out will disable all Ruzez features.  Are you sure?");
    EXPECT_EQ(page->logoutSheet()->buttonTitleAtIndex(page->logoutSheet()->destructiveButtonIndex()),
              "Logout");
    // Kept for the comparison at the end: a logout would change the client's last logged-in
    // player.
    const std::string before = ZaruZudiv::lastLoggedInUserId();
    core::NotificationCenter::defaultCenter().postNotificationName(
        OFNSNotificationDashboardOrientationChanged, nullptr);
    settle();
    // Null means that the page has let go of its sheet, not merely hidden it.
    EXPECT_EQ(page->logoutSheet(), nullptr);
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), before) << "a cancelled question logs nobody out";
}

// Removing Twitter: with an e-mail sign-in at once; without one "Go Back"
// sends nothing and "Continue" removes it.
TEST_F(Settings, RemovingANetworkAsksFirstOnlyWithoutAnEmailSignIn) {
    // Field goBackFirst is the reverse of emailSignIn in both cases; the body branches on
    // emailSignIn.
    struct Case {
        bool emailSignIn;
        bool goBackFirst;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.emailSignIn ? "with an e-mail sign-in" : "without one");
        // Linked again in each round, since the round before has removed it.
        srv().model().account().linkCredential(m_user, "twitter");
        // SetUp() leaves this flag clear, so it is set here for the last check of the round to
        // prove that the removal clears it.
        setFlag(ZaruZudivKeys::kLastLoggedInUserTwitterCredential, true);
        setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, c.emailSignIn);
        // The log runs on through both rounds, so "nothing sent" is measured against the count at
        // the start of this one.
        const size_t removalsBefore = srv().log().count(get("users_credentials/remove.xml"));
        ASSERT_TRUE(showSettings());
        tapRow(1, 3);
        auto* removal = topPage<OFRemoveCredentialController>();
        ASSERT_NE(removal, nullptr);
        removal->onSubmitPressed();
        if (!c.emailSignIn) {
            ASSERT_NE(shownSheet(), nullptr);
            // The cancel button is "Go Back": it leaves the removal page as well as the question,
            // which is why the row is tapped a second time below.
            shownSheet()->dismissWithClickedButtonIndex(shownSheet()->cancelButtonIndex(), false);
            ASSERT_NE(topPage<OFUserSettingController>(), nullptr) << "Go Back returns to the settings";
            EXPECT_EQ(srv().log().count(get("users_credentials/remove.xml")), removalsBefore);
            tapRow(1, 3);
            removal = topPage<OFRemoveCredentialController>();
            ASSERT_NE(removal, nullptr);
            // The first removal page is gone, so the question is brought up anew on a fresh one
            // before it is answered with yes.
            removal->onSubmitPressed();
            ASSERT_NE(shownSheet(), nullptr);
            shownSheet()->dismissWithClickedButtonIndex(shownSheet()->destructiveButtonIndex(), false);
        }
        // The page pops on the server's answer: wait for it before looking.
        ASSERT_TRUE(laterRequestAnswered());
        EXPECT_FALSE(srv().model().account().isCredentialLinked(m_user, "twitter"));
        ASSERT_NE(topPage<OFUserSettingController>(), nullptr) << "the page pops once removed";
        // The newest entry belongs to this round; the list also holds those of earlier rounds.
        EXPECT_EQ(srv().log().all(get("users_credentials/remove.xml")).back().paramValue("credential_type"),
                  "TwitterCredential");
        EXPECT_FALSE(ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserTwitterCredential));
    }
}

// Also clears the player's picture when it came from Fanbase.
TEST_F(Settings, RemovingFanbaseLogsTheConnectorsSessionOut) {
    srv().model().account().linkCredential(m_user, "fbauth");
    // The player's picture comes from the network about to be removed, so the removal has to take
    // the picture with it. With another source there would be nothing here to clear.
    m_session.user = OFUser::user();
    m_session.user->setText("profile_picture_source", "FbauthCredential");
    m_session.user->setText("profile_picture_url", "http://media.zz.test/fb.png");
    // Built separately from the stores the session uses, but over the same file, so it sees what
    // that session saves and deletes.
    const FBSessionStores stores = fanbaseStores();
    core::Ref<FBSession> session = savedFanbaseSession();
    ASSERT_NE(session, nullptr);
    // Checked first, or the later check that the session is not connected could pass without a
    // logout.
    ASSERT_TRUE(session->isConnected());
    ASSERT_TRUE(showSettings());
    tapRow(1, 2);  // "Remove Fanbase"
    auto* removal = topPage<OFRemoveCredentialController>();
    ASSERT_NE(removal, nullptr);
    EXPECT_EQ(removal->credentialType(), "FbauthCredential");
    // Given before the submit, so the page logs out this very session and the test can look at it
    // afterwards.
    removal->setFanbaseSession(session.get());
    removal->onSubmitPressed();
    // The client's e-mail flag is on from SetUp(), so no question comes between. Waiting for the
    // pop also waits for the server's answer that causes it.
    ASSERT_NE(topPage<OFUserSettingController>(), nullptr);
    EXPECT_FALSE(srv().model().account().isCredentialLinked(m_user, "fbauth"));
    EXPECT_FALSE(session->isConnected());
    // A new session object tries to resume from the file. Success would mean that the logout had
    // ended the session in memory and left its saved copy behind.
    EXPECT_FALSE(FBSession::sessionForApplication("key", "secret", {}, stores)->resume())
        << "the saved session is gone";
    ASSERT_NE(m_session.user, nullptr);
    EXPECT_EQ(m_session.user->profilePictureUrl(), "");
}

// Two steps stand before the removal: the warning that comes up with the page, for want of an
// e-mail sign-in, and then the form's own submit.
TEST_F(Settings, RemovingTheDeviceWarnsWithoutAnEmailSignInThenLogsOut) {
    const std::string udid = ZaruZudiv::deviceIdentifier();
    // The server must know this device as the player's, so that its removal can be seen in the
    // model.
    srv().model().deviceAccounts().add(udid, m_user);
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    // Put on here so that its going off at the end can stand for the logout.
    ZaruZudiv::setUserApprovedRuzez();
    ASSERT_TRUE(showSettings());
    tapRow(2, 4);  // "Remove This Device", after "Secure Account" and "Change Name" (no e-mail sign-in)
    auto* removal = topPage<OFRemoveDeviceFromAccountController>();
    ASSERT_NE(removal, nullptr);
    ASSERT_NE(shownSheet(), nullptr) << "warned as the page shows";
    // The destructive button accepts the warning and leaves the page open; the removal itself
    // waits for submit().
    shownSheet()->dismissWithClickedButtonIndex(shownSheet()->destructiveButtonIndex(), false);
    EXPECT_EQ(removal->titleLabel()->text(), "Remove Account");
    removal->submit();
    ASSERT_TRUE(until([&] { return srv().log().count(get("users/remove_from_device.xml")) == 1; }));
    EXPECT_TRUE(until([&] { return srv().model().deviceAccounts().usersOf(udid).empty(); }));
    const auto sent = srv().log().only(get("users/remove_from_device.xml"));
    EXPECT_EQ(sent.paramValue("udid"), udid);
    // The player's own number is sent along with the device id, since a device may have more than
    // one account.
    EXPECT_EQ(sent.paramValue("user_id"), std::to_string(m_user));
    EXPECT_TRUE(until([] { return !ZaruZudiv::hasUserApprovedRuzez(); })) << "logged out";
}

// The form refuses what the server would, sending nothing; once accepted
// the fields are empty and the confirmation follows the answer.
TEST_F(Settings, ThePasswordFormChecksBeforeSendingAndEmptiesItsFieldsAfter) {
    // The fields are checked on the client first, so the three refusals below come without a wait
    // and the log stays empty until the accepted form goes out.
    OFChangePasswordController* form = showPasswordForm();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* old;
        const char* password;
        const char* confirmation;
        const char* refusal;
    };
    // One case for each check: no current password, the new one given once, and two that differ.
    // "new-secret" and "new-secrets" differ by their last letter, so a comparison of beginnings
    // would not do.
    for (const Case c : {Case{"", "new-secret", "new-secret", "Please enter your current password."},
                         Case{"old-secret", "new-secret", "", "Please enter your new password twice."},
                         Case{"old-secret", "new-secret", "new-secrets",
                              "The new password and its confirmation do not match."}}) {
        form->oldPasswordField()->setText(c.old);
        form->passwordField()->setText(c.password);
        form->passwordConfirmationField()->setText(c.confirmation);
        form->submit();
        // Read straight after submit() without waiting, as the refusal is the form's own and needs
        // no answer.
        ASSERT_NE(shownAlert(), nullptr) << c.refusal;
        EXPECT_EQ(shownAlert()->message(), c.refusal);
        shownAlert()->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(form->passwordField()->text(), c.password) << "kept for the player to correct";
    }
    // Gives a request wrongly sent by one of the three cases time to reach the log before the
    // count is read.
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(post("http_basic_credentials/update_password.xml")), 0u);

    form->oldPasswordField()->setText("old-secret");
    form->passwordField()->setText("new-secret");
    form->passwordConfirmationField()->setText("new-secret");
    form->submit();
    auto* confirmation = topPage<OFShowMessageAndReturnController>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->title(), "Change Password");
    // The proof on the server's side: the new password signs the player in.
    EXPECT_EQ(srv().model().account().userForEmailLogin("tester@zz.test", "new-secret"), m_user);
    // The form is still below the confirmation in the stack, so its fields can be read, and a
    // player going back to it would see them.
    for (ui::TextField* field :
         {form->oldPasswordField(), form->passwordField(), form->passwordConfirmationField()})
        EXPECT_EQ(field->text(), "") << "no password is written back";
    const auto sent = srv().log().only(post("http_basic_credentials/update_password.xml"));
    // The server is told "me" and takes the player from the signed request.
    EXPECT_EQ(sent.paramValue("id"), "me");
    EXPECT_TRUE(sent.oauth.ok) << "signed";
}

// The confirmation says what the accepted form did: a new password given
// twice changed it; none at all (the server's to judge: ours refuses it,
// another may accept it) did not, and nothing claims otherwise.
TEST_F(Settings, ThePasswordConfirmationSaysWhetherANewPasswordWasSent) {
    // The same form serves the three cases, so each has to leave it on top of the stack for the
    // next one.
    OFChangePasswordController* form = showPasswordForm();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* name;
        const char* password;
        bool serverAcceptsAnything;
        const char* message;  // null: refused, the form stays
    };
    // Two empty fields match each other, so the form's own check lets them pass and leaves the
    // decision to the server.
    for (const Case c :
         {Case{"a new password", "new-secret", false, OFChangePasswordController::kChangedMessage},
          Case{"none, refused by the server", "", false, nullptr},
          Case{"none, accepted", "", true, OFChangePasswordController::kUnchangedMessage}}) {
        SCOPED_TRACE(c.name);
        // Requests add up over the cases, so each waits for one more than the count it started
        // with.
        const size_t sentBefore = srv().log().count(post("http_basic_credentials/update_password.xml"));
        // Stands in for a more lenient server for one request; the other two cases get the test
        // server's own judgement.
        if (c.serverAcceptsAnything)
            srv()
                .on(post("http_basic_credentials/update_password.xml"))
                .times(1)
                .reply(Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources></resources>"));
        form->oldPasswordField()->setText("old-secret");
        form->passwordField()->setText(c.password);
        form->passwordConfirmationField()->setText(c.password);
        form->submit();
        ASSERT_TRUE(until([&] {
            return srv().log().count(post("http_basic_credentials/update_password.xml")) == sentBefore + 1;
        }));
        // The parameter is read through its pointer: an empty password has to be sent as an empty
        // value, not left out.
        EXPECT_EQ(*srv()
                       .log()
                       .all(post("http_basic_credentials/update_password.xml"))
                       .back()
                       .param("http_basic_credential[password]"),
                  c.password);
        // A null message marks the refused case, which ends with an alert over the form and must
        // not reach the confirmation checks below.
        if (!c.message) {
            ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
            shownAlert()->dismissWithClickedButtonIndex(0, false);
            settle();
            // Looked at once: topPage() would wait its whole timeout for a
            // page that must not come.
            EXPECT_EQ(dynamic_cast<OFShowMessageAndReturnController*>(stage().page()), nullptr);
            EXPECT_EQ(stage().navigation()->topViewController(), form);
            continue;
        }
        ASSERT_TRUE(until([&] { return topPage<OFShowMessageAndReturnController>() != nullptr; }));
        auto* confirmation = topPage<OFShowMessageAndReturnController>();
        EXPECT_EQ(confirmation->messageTitle(), "Change Password");
        EXPECT_EQ(confirmation->message(), c.message);
        // Goes back to the form itself and not to the root, because the next case fills the same
        // form again.
        stage().navigation()->popToViewController(form, false);
        settle();
    }
}

// The secure-account form sends nothing that lacks an address or a
// confirmed password; the server's refusal shows its reason and keeps the
// address typed. Nothing is linked by either.
TEST_F(Settings, TheSecureAccountFormChecksBeforeSendingAndShowsTheServersRefusal) {
    // Makes the player one who still has an account to secure. It also lets the last check show
    // that a refusal does not set the flag.
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    // The address belongs to another player, so the server has its own reason to refuse it.
    srv().model().account().addEmailLogin("taken@zz.test", "x", srv().model().addUser("Ann"));
    auto* form = dynamic_cast<OFHttpCredentialsCreateController*>(
        show(OFHttpCredentialsCreateController::kName).get());
    ASSERT_NE(form, nullptr);
    form->setProvider(m_provider.get());
    settle();
    // Fatal, as the fields are used without further checks from here on.
    ASSERT_NE(form->emailField(), nullptr) << "the interface file's fields by tag";
    ASSERT_NE(form->passwordField(), nullptr);
    ASSERT_NE(form->passwordConfirmationField(), nullptr);
    struct Case {
        const char* email;
        const char* password;
        const char* confirmation;
        const char* refusal;
    };
    // The first case gives a good password with no address, the other two a good address.
    // "road-pw" and "road-pv" differ in one letter.
    for (const Case c :
         {Case{"", "road-pw", "road-pw", OFHttpCredentialsCreateController::kNoEmailRefusal},
          Case{"pat@zz.test", "road-pw", "", "Please enter your password twice."},
          Case{"pat@zz.test", "road-pw", "road-pv", "The password and its confirmation do not match."}}) {
        SCOPED_TRACE(c.refusal);
        form->emailField()->setText(c.email);
        form->passwordField()->setText(c.password);
        form->passwordConfirmationField()->setText(c.confirmation);
        form->submit();
        // No wait: an alert that needed the server's answer would not be up yet.
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_EQ(shownAlert()->message(), c.refusal);
        shownAlert()->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(form->passwordField()->text(), c.password) << "kept for the player to correct";
    }
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(post("users_credentials.xml")), 0u);

    form->emailField()->setText("taken@zz.test");
    form->passwordField()->setText("road-pw");
    form->passwordConfirmationField()->setText("road-pw");
    form->submit();
    // Here the server refuses, so the alert has to be waited for, unlike the three above.
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFFormControllerHelper::kErrorTitle);
    // Looks for the reason within the text, so the wording around it may change without breaking
    // this test.
    EXPECT_NE(shownAlert()->message().find("email: is already taken"), std::string::npos)
        << shownAlert()->message();
    shownAlert()->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(form->emailField()->text(), "taken@zz.test");
    // The difference from the cases above is whether the form was sent: a form stopped by its own
    // checks keeps the password for correction, one that went out empties it even when refused.
    EXPECT_EQ(form->passwordField()->text(), "") << "a sent password is not kept";
    EXPECT_EQ(stage().page(), form) << "the form stays";
    // Both sides are checked: the server has linked nothing, and the client does not believe that
    // it has.
    EXPECT_FALSE(srv().model().account().isCredentialLinked(m_user, "http_basic"));
    EXPECT_FALSE(ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential));
}

// A player with only this device turns the newsletter on and chooses to
// secure the account: the form links an e-mail sign-in to the signed-in
// account (no new sign-in, no bootstrap), records it in the client, and
// the confirmation's button returns to the newsletter page below the form,
// not to the stack's root, which then subscribes.
// With the on-screen keyboard up, each field of the form in turn stays in
// view above it, and so does the bar with its back button.
TEST_F(Settings, WithTheScreenKeyboardUpTheFieldTypedInAndTheBarStayInView) {
    // Lasts for the whole test, so that focusing a field brings up the on-screen keyboard on a
    // desktop too.
    const ui::testing::KeyboardMode screenKeyboard("screen");
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    OFUserSettingController* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    // Pushed over the settings and not shown as the first page, so that the bar has somewhere to
    // go back to.
    core::Ref<ui::ViewController> pushed = OFControllerLoader::load(OFHttpCredentialsCreateController::kName);
    ASSERT_NE(pushed, nullptr);
    settings->navigationController()->pushViewController(pushed.get(), true);
    auto* form = topPage<OFHttpCredentialsCreateController>();
    ASSERT_NE(form, nullptr);
    // Focus moves from one field to the next with the keyboard still up. The form must shift again
    // for each field, and not just when the keyboard first comes.
    for (ui::TextField* field :
         {form->emailField(), form->passwordField(), form->passwordConfirmationField()}) {
        SCOPED_TRACE(field->tag());
        field->becomeFirstResponder();
        ASSERT_TRUE(until([] { return ui::Keyboard::coveredFrame().size.height > 0; })) << "no keyboard came";
        // Lets the form finish moving before positions are read.
        settle();
        const float keyboardTop = ui::Keyboard::coveredFrame().minY();
        const gfx::Rect shown = field->convertRectToView(field->bounds(), nullptr);
        // The two bounds go together: a shift too small leaves the field under the keyboard, one
        // too large pushes it off the top of the screen.
        EXPECT_LE(shown.maxY(), keyboardTop);
        EXPECT_GE(shown.minY(), 0);
        ui::NavigationBar* bar = form->navigationController()->navigationBar();
        EXPECT_GE(bar->convertRectToView(bar->bounds(), nullptr).minY(), 0);
        EXPECT_FALSE(bar->isHidden());
    }
    // The last field of the loop has the focus, so giving it up here lowers the keyboard before
    // the test ends.
    form->passwordConfirmationField()->resignFirstResponder();
    ASSERT_TRUE(until([] { return ui::Keyboard::coveredFrame().size.height == 0; }));
}

// Follows the whole way: newsletter switch, question, account form, confirmation, back to the
// newsletter, and the subscription that was wanted at the start.
TEST_F(Settings, SecuringTheAccountFromTheNewsletterLinksAnEmailSignInAndReturnsThere) {
    // Both flags start off, so finding them on at the end can be put down to the form.
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    setFlag(ZaruZudivKeys::kLastLoggedInUserNonDeviceCredential, false);
    ASSERT_NE(showSettings(), nullptr);
    // The Ref keeps the newsletter page alive to the end of the test, through the pages pushed
    // over it, so its pointer can be compared when it returns.
    core::Ref<OFNewsLetterController> loaded = OFPages::load<OFNewsLetterController>();
    auto* newsletter = loaded.get();
    ASSERT_NE(newsletter, nullptr);
    stage().navigation()->pushViewController(newsletter, false);
    settle();
    ASSERT_TRUE(waitLoaded());
    // Setting the switch and reporting the change are separate calls here, since the page is
    // driven directly and not through a row.
    newsletter->subscriptionSwitch()->setOn(true);
    newsletter->subscriptionChanged();
    ui::ActionSheet* sheet = newsletter->retrievalSheet();
    ASSERT_NE(sheet, nullptr);
    // The destructive button is the one that goes on to secure the account. It is pressed as a
    // button, where other tests dismiss the sheet by index.
    sheet->buttonPressed(sheet->buttonAtIndex(sheet->destructiveButtonIndex()));

    auto* form = topPage<OFHttpCredentialsCreateController>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->addingAdditionalCredential());
    form->emailField()->setText("tester@zz.test");
    form->passwordField()->setText("road-pw");
    form->passwordConfirmationField()->setText("road-pw");
    form->submit();
    auto* confirmation = topPage<OFShowMessageAndReturnController>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->title(), OFHttpCredentialsCreateController::kSecuredTitle);
    EXPECT_EQ(confirmation->messageTitle(), OFHttpCredentialsCreateController::kSecuredMessageTitle);
    EXPECT_EQ(confirmation->message(), OFHttpCredentialsCreateController::kSecuredMessage);
    // The confirmation is left by its own button, so the player cannot step back into the form
    // just sent.
    EXPECT_TRUE(confirmation->navigationItem()->hidesBackButton());

    const auto sent = srv().log().only(post("users_credentials.xml"));
    EXPECT_TRUE(sent.oauth.ok) << "signed";
    // The password goes out twice, and the udid names the device whose player gets the new
    // sign-in.
    const std::pair<const char*, std::string> expected[] = {
        {"credential_type", "http_basic"},
        {"udid", ZaruZudiv::deviceIdentifier()},
        {"credential[email]", "tester@zz.test"},
        {"credential[password]", "road-pw"},
        {"credential[password_confirmation]", "road-pw"},
    };
    for (const auto& [name, value] : expected) {
        // Checked for presence first, so that a parameter left out stops the test by name.
        ASSERT_NE(sent.param(name), nullptr) << name;
        EXPECT_EQ(sent.paramValue(name), value) << name;
    }
    // The new sign-in leads to the same player as before, so it was added to the account and did
    // not make another one.
    EXPECT_EQ(srv().model().account().userForEmailLogin("tester@zz.test", "road-pw"), m_user);
    EXPECT_TRUE(ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential));
    EXPECT_TRUE(ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserNonDeviceCredential));
    EXPECT_TRUE(OFAccountFlow::playerHasEmailSignIn());
    // Gives a new sign-in time to show up in the log before its count is expected to be zero.
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), 0u) << "the player stays signed in as before";
    for (ui::TextField* field : {form->passwordField(), form->passwordConfirmationField()})
        EXPECT_EQ(field->text(), "") << "no password is kept in the form";

    confirmation->clickedContinue();
    settle();
    // Two pages are popped at once: the confirmation and the form beneath it. The settings lie
    // further down, so a return to the root would fail here.
    EXPECT_EQ(stage().page(), newsletter) << "back below the account form";
    // The subscription has waited since the switch was turned on, and the page sends it by itself
    // on its return, with no second press.
    EXPECT_TRUE(until([&] {
        return srv().log().count(post("client_applications/:id/news_letter_subscription.xml")) == 1;
    })) << "back with an e-mail sign-in, the newsletter subscribes";
}

// An account form the server answers with an error (its refusal, or a
// failure): the form's alert gives the reason (and the client asks for its
// retry screen, as for any status of 400 or more), the form stays with what
// the player typed, and nothing of the account changes, on the server or in the
// client: the name, the password, a linked network with its flag and the
// connector's saved session, the device's account and the login.
TEST_F(Settings, AnAccountFormTheServerAnswersWithAnErrorShowsWhyAndLosesNothing) {
    // Takes the name "Bo", so that the first case is refused by the server's own rule.
    srv().model().addUser("Bo");
    srv().model().account().addEmailLogin("tester@zz.test", "old-secret", m_user);
    for (const char* type : {"twitter", "fbauth"}) srv().model().account().linkCredential(m_user, type);
    // SetUp() links the networks on the server only. The client's flags are set here so that the
    // checks can tell whether a failed removal leaves them on.
    setFlag(ZaruZudivKeys::kLastLoggedInUserTwitterCredential, true);
    setFlag(ZaruZudivKeys::kLastLoggedInUserFbauthCredential, true);
    const std::string udid = ZaruZudiv::deviceIdentifier();
    srv().model().deviceAccounts().add(udid, m_user);
    ZaruZudiv::setUserApprovedRuzez();
    const core::Ref<FBSession> fanbase = savedFanbaseSession();
    ASSERT_NE(fanbase, nullptr);
    // Read before the cases run, to be compared after the refused change of name.
    const std::optional<std::string> name = srv().model().userName(m_user);

    using Page = ui::ViewController;
    // Field failing names a request to be answered with 500, fillAndSend works the form, message
    // is the alert's whole text, and kept checks what must not have changed.
    struct Case {
        const char* name;
        const char* page;
        std::optional<testserver::Match> failing;  // none: the server refuses by itself
        std::function<void(Page&)> fillAndSend;
        const char* message;
        std::function<void(Page&)> kept;
    };
    // A link counts as kept when both the server's model and the client's flag still have it.
    const auto linked = [&](const char* type, const char* flag) {
        EXPECT_TRUE(srv().model().account().isCredentialLinked(m_user, type));
        EXPECT_TRUE(ZaruZudiv::userFlag(flag));
    };
    // The first two cases are refused by the test server itself, the others get a forced failure.
    // With the e-mail flag on from SetUp(), the removals ask no question first, so the alert that
    // comes is the form's error.
    const Case cases[] = {
        {"a name another player has", OFChangeNameController::kName, std::nullopt,
         [](Page& p) {
             // A cast to a reference throws for a page of another type, so a wrong page name in
             // the table cannot pass unnoticed.
             auto& form = dynamic_cast<OFChangeNameController&>(p);
             form.newNameField()->setText("Bo");
             form.submit();
         },
         "- name: is already taken\n",
         [&](Page& p) {
             auto& form = dynamic_cast<OFChangeNameController&>(p);
             EXPECT_EQ(form.newNameField()->text(), "Bo");
             EXPECT_EQ(form.currentNameLabel()->text(), ZaruZudiv::lastLoggedInUserName());
             EXPECT_EQ(srv().model().userName(m_user), name);
         }},
        {"a wrong current password", OFChangePasswordController::kName, std::nullopt,
         [](Page& p) {
             auto& form = dynamic_cast<OFChangePasswordController&>(p);
             form.oldPasswordField()->setText("not-it");
             form.passwordField()->setText("new-secret");
             form.passwordConfirmationField()->setText("new-secret");
             form.submit();
         },
         "- old_password: is not right\n",
         [&](Page&) {
             EXPECT_EQ(srv().model().account().userForEmailLogin("tester@zz.test", "old-secret"), m_user);
         }},
        {"a failed password reset", OFResetPasswordController::kName, post("support/do_pw_reset.xml"),
         [](Page& p) { dynamic_cast<OFResetPasswordController&>(p).submit(); },
         "The server answered with status 500 (HTTP[500])",
         [&](Page&) { EXPECT_EQ(srv().model().account().passwordResets(), std::vector<int>{}); }},
        {"a failed removal of Twitter", OFRemoveCredentialController::kName,
         get("users_credentials/remove.xml"),
         [](Page& p) {
             auto& removal = dynamic_cast<OFRemoveCredentialController&>(p);
             removal.setupForTwitter();
             removal.onSubmitPressed();
         },
         "The server answered with status 500 (HTTP[500])",
         [&](Page&) { linked("twitter", ZaruZudivKeys::kLastLoggedInUserTwitterCredential); }},
        {"a failed removal of Fanbase", OFRemoveCredentialController::kName,
         get("users_credentials/remove.xml"),
         [&](Page& p) {
             auto& removal = dynamic_cast<OFRemoveCredentialController&>(p);
             removal.setupForFanbase();
             // The page gets the test's session, so a logout done too early would show on the
             // object that the check below looks at.
             removal.setFanbaseSession(fanbase.get());
             removal.onSubmitPressed();
         },
         "The server answered with status 500 (HTTP[500])",
         [&](Page&) {
             linked("fbauth", ZaruZudivKeys::kLastLoggedInUserFbauthCredential);
             EXPECT_TRUE(fanbase->isConnected());
             EXPECT_TRUE(FBSession::sessionForApplication("key", "secret", {}, fanbaseStores())->resume())
                 << "the saved session stays";
         }},
        {"a failed removal of the device", OFRemoveDeviceFromAccountController::kName,
         get("users/remove_from_device.xml"),
         [](Page& p) { dynamic_cast<OFRemoveDeviceFromAccountController&>(p).submit(); },
         "The server answered with status 500 (HTTP[500])",
         [&](Page&) {
             EXPECT_EQ(srv().model().deviceAccounts().usersOf(udid), std::vector<int>{m_user});
             EXPECT_TRUE(ZaruZudiv::hasUserApprovedRuzez()) << "still logged in";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For one request only, so that a failure meant for this case does not reach the next, two
        // of which share a request.
        if (c.failing) srv().on(*c.failing).times(1).reply(Reply::status(500));
        m_front.calls.clear();
        core::Ref<Page> page = OFDashboard::loadController(c.page);
        ASSERT_NE(page, nullptr);
        auto* form = dynamic_cast<OFFormControllerHelper*>(page.get());
        ASSERT_NE(form, nullptr);
        // The provider is given before the page shows, so requests the form makes while appearing
        // go through it too.
        form->setProvider(m_provider.get());
        show(page.get());
        settle();
        c.fillAndSend(*page);
        // Covers both kinds of case: the reason comes with the server's answer, so the alert has
        // to be waited for.
        ASSERT_TRUE(until([&] { return shownAlert() != nullptr; })) << "no alert";
        EXPECT_EQ(shownAlert()->title(), OFFormControllerHelper::kErrorTitle);
        EXPECT_EQ(shownAlert()->message(), c.message);
        shownAlert()->dismissWithClickedButtonIndex(0, false);
        settle();
        EXPECT_EQ(stage().page(), page.get()) << "the form stays";
        // The client's own answer to a failing status: its error screen,
        // pushed over the form (the form stays below it); none for the
        // server's field errors (422), which the alert lists.
        std::vector<std::string> errorScreens;
        for (const std::string& call : m_front.calls)
            if (call.starts_with("error:") || call.starts_with("offline:")) errorScreens.push_back(call);
        // The 500 cases expect exactly one error screen, the two field refusals none.
        EXPECT_EQ(errorScreens, c.failing
                                    ? std::vector<std::string>{"error:Please try your request again in a "
                                                               "few moments."}
                                    : std::vector<std::string>{});
        // Run while the form is still up, as the first case reads its fields again.
        c.kept(*page);
        stage().navigation()->popToRootViewControllerAnimated(false);
    }
}

// The current address comes from the form's lookup each time it shows: the
// credential's address, nothing for a player without an e-mail sign-in, and
// the error text for a failure or an answer without a credential.
TEST_F(Settings, TheChangeEmailFormShowsTheAddressItsLookupAnswers) {
    // Each case gives its lookup as a function that calls one of the two delegates at once, so the
    // label is right as soon as show() returns.
    struct Case {
        const char* name;
        std::function<void(const OFDelegate&, const OFDelegate&)> lookup;
        const char* shown;
    };
    const Case cases[] = {
        {"an e-mail sign-in",
         [](const OFDelegate& success, const OFDelegate&) {
             success.invoke(OFSettingsSamples::emailSignIn("ann@zz.test").get());
         },
         "ann@zz.test"},
        {"no e-mail sign-in",
         [](const OFDelegate& success, const OFDelegate&) {
             // An empty series is a valid answer that says there is no sign-in, so the label is
             // left blank and does not show the error text.
             success.invoke(OFPaginatedSeries::paginatedSeries().get());
         },
         ""},
        {"no credential in the answer",
         [](const OFDelegate& success, const OFDelegate&) {
             // A successful answer with other contents: the form has to look at what it got before
             // it reads an address from it.
             success.invoke(OFSettingsSamples::sections().get());
         },
         OFChangeEmailController::kEmailUnknown},
        {"a failure", [](const OFDelegate&, const OFDelegate& failure) { failure.invoke(); },
         OFChangeEmailController::kEmailUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<OFChangeEmailController> loaded = OFPages::load<OFChangeEmailController>();
        auto* form = loaded.get();
        ASSERT_NE(form, nullptr);
        int asked = 0;
        // Counts the question and passes both delegates on to the case's own lookup.
        form->setEmailLookup([&](const OFDelegate& success, const OFDelegate& failure) {
            ++asked;
            c.lookup(success, failure);
        });
        show(form);
        EXPECT_EQ(form->currentEmailLabel()->text(), c.shown);
        EXPECT_EQ(form->newEmailField()->text(), "");
        // Called by hand to play the page's second appearance: show() has asked once, so the count
        // is now two.
        form->viewWillAppear(false);
        EXPECT_EQ(asked, 2) << "asked again each time the form shows";
        EXPECT_EQ(form->currentEmailLabel()->text(), c.shown);
    }
}

// A new address is sent signed for "me": taken by another sign-in, the
// form's alert gives the server's reason and keeps the address typed, the
// account unchanged; accepted, the confirmation names the new address and
// the server signs the player in with it.
TEST_F(Settings, TheChangeEmailFormSendsTheNewAddressAndConfirmsItOrShowsTheRefusal) {
    // The player has an address to change and a password that must still work afterwards with the
    // new one.
    srv().model().account().addEmailLogin("tester@zz.test", "road-pw", m_user);
    srv().model().account().addEmailLogin("taken@zz.test", "x", srv().model().addUser("Ann"));
    core::Ref<ui::ViewController> loaded = OFDashboard::loadController(OFChangeEmailController::kName);
    auto* form = dynamic_cast<OFChangeEmailController*>(loaded.get());
    ASSERT_NE(form, nullptr);
    form->setProvider(m_provider.get());
    // Answers from a prepared sample, so the current address on the form does not depend on a
    // request.
    form->setEmailLookup([](const OFDelegate& success, const OFDelegate&) {
        success.invoke(OFSettingsSamples::emailSignIn("tester@zz.test").get());
    });
    show(form);
    settle();
    EXPECT_EQ(form->currentEmailLabel()->text(), "tester@zz.test");

    // Refused by the server, since the address is Ann's; the same form is then used again with a
    // free one.
    form->newEmailField()->setText("taken@zz.test");
    form->submit();
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFFormControllerHelper::kErrorTitle);
    EXPECT_EQ(shownAlert()->message(), "- email: is already taken\n");
    shownAlert()->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(form->newEmailField()->text(), "taken@zz.test") << "kept for the player to correct";
    EXPECT_EQ(stage().page(), form) << "the form stays";
    // The account keeps its old address after the refusal.
    EXPECT_EQ(srv().model().account().emailOf(m_user), "tester@zz.test");

    form->newEmailField()->setText("new@zz.test");
    form->submit();
    auto* confirmation = topPage<OFShowMessageAndReturnController>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->title(), "Change Email");
    EXPECT_EQ(confirmation->messageTitle(), "Change Email");
    EXPECT_EQ(confirmation->message(), "Your email has been changed to\nnew@zz.test.");
    EXPECT_EQ(srv().model().account().emailOf(m_user), "new@zz.test");
    // The password is carried over: the new address signs in with the one given at the start.
    EXPECT_EQ(srv().model().account().userForEmailLogin("new@zz.test", "road-pw"), m_user);

    // Both attempts are in the log in order, so index 1 is the accepted one.
    const auto sent = srv().log().all(post("http_basic_credentials/update_email.xml"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].paramValue("id"), "me");
    EXPECT_EQ(sent[1].paramValue("http_basic_credential[email]"), "new@zz.test");
    EXPECT_TRUE(sent[1].oauth.ok) << "signed";
}

// The reset button sends the last logged-in player's id, signed, and the
// confirmation says where the new password went; the server records the
// reset for that player.
TEST_F(Settings, TheResetPasswordButtonAsksForAResetForThePlayerAndConfirmsIt) {
    auto* form = dynamic_cast<OFResetPasswordController*>(show(OFResetPasswordController::kName).get());
    ASSERT_NE(form, nullptr);
    form->setProvider(m_provider.get());
    settle();
    EXPECT_EQ(form->resetButton()->titleForState(ui::ControlStateBit::Normal), "Reset Your Password");
    // Sends the event that a finished tap sends, so the button's link to the form is tested along
    // with the form.
    form->resetButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);

    auto* confirmation = topPage<OFShowMessageAndReturnController>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->title(), "Password Reset");
    EXPECT_EQ(confirmation->messageTitle(), "Password Reset");
    EXPECT_EQ(confirmation->message(),
              "We generated a new password and sent an email to the address we have on file. It should be "
              "there in a few minutes.");
    // Compared as a whole list, so a second reset or one for another player would fail as well.
    EXPECT_EQ(srv().model().account().passwordResets(), std::vector<int>{m_user});
    const auto sent = srv().log().only(post("support/do_pw_reset.xml"));
    // The player's number is sent here, where the other account forms send "me".
    EXPECT_EQ(sent.paramValue("id"), std::to_string(m_user));
    EXPECT_TRUE(sent.oauth.ok) << "signed";
}

// The newsletter switch follows its lookup's answer (a subscription: on;
// none: off; a failure leaves it), and the page's loading screen goes.
TEST_F(Settings, TheNewsletterSwitchShowsWhatItsLookupAnswers) {
    // Field on is the state expected after the answer. A new page's switch is off, so the failing
    // case expects off because nothing has moved it.
    struct Case {
        const char* name;
        std::function<void(const OFDelegate&, const OFDelegate&)> lookup;
        bool on;
    };
    const Case cases[] = {
        {"subscribed",
         [](const OFDelegate& success, const OFDelegate&) {
             // One entry in the series is enough to count as subscribed; the subscription itself
             // is left blank.
             core::Ref<core::Object> subscription = OFNewsletterSubscription::kClass.create();
             success.invoke(OFPaginatedSeries::paginatedSeriesFromArray({subscription}).get());
         },
         true},
        {"not subscribed",
         [](const OFDelegate& success, const OFDelegate&) {
             success.invoke(OFPaginatedSeries::paginatedSeries().get());
         },
         false},
        {"a failure", [](const OFDelegate&, const OFDelegate& failure) { failure.invoke(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<OFNewsLetterController> loaded = OFPages::load<OFNewsLetterController>();
        auto* page = loaded.get();
        ASSERT_NE(page, nullptr);
        std::vector<std::string> askedFor;
        // Set before the page shows, because the question is asked as it appears. Both delegates
        // are called before the lookup returns.
        page->setSubscriptionLookup(
            [&](const std::string& game, const OFDelegate& success, const OFDelegate& failure) {
                askedFor.push_back(game);
                c.lookup(success, failure);
            });
        show(page);
        // The whole list is compared, so a second question would fail too. An empty game id means
        // the running game.
        EXPECT_EQ(askedFor, std::vector<std::string>{""}) << "asked once, for this game";
        EXPECT_EQ(page->subscriptionSwitch()->isOn(), c.on);
        EXPECT_TRUE(waitLoaded(1)) << "the loading screen is gone";
    }
    // Lets a request sent beside the lookup reach the log before it is counted.
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(get("client_applications/:id/news_letter_subscription.xml")), 0u)
        << "the lookup replaces the service";
}

// Two ways back to off: first a refusal by the server with the e-mail flag on, then with the flag
// off a question asked in place of a request.
TEST_F(Settings, ARefusedNewsletterChangePutsTheSwitchBack) {
    auto* page = dynamic_cast<OFNewsLetterController*>(show(OFNewsLetterController::kName).get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitLoaded());
    // The page's own lookup must have gone out first, and settle() below lets its answer be
    // handled. An answer arriving later could move the switch under the test.
    ASSERT_TRUE(until(
        [&] { return srv().log().count(get("client_applications/:id/news_letter_subscription.xml")); }));
    settle();
    EXPECT_FALSE(page->subscriptionSwitch()->isOn());
    // Refuses one change; the second half of the test is expected to send none.
    srv().on(post("client_applications/:id/news_letter_subscription.xml")).times(1).reply(Reply::status(422));
    page->subscriptionSwitch()->setOn(true);
    page->subscriptionChanged();
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFUserSettingController::kRefusedTitle);
    EXPECT_EQ(shownAlert()->message(), OFUserSettingController::kRefusedMessage);
    // Read while the alert is still up, so the switch goes back with the refusal and does not wait
    // for the player to close it.
    EXPECT_FALSE(page->subscriptionSwitch()->isOn());
    shownAlert()->dismissWithClickedButtonIndex(0, false);

    // From here on the player has only this device, and the same switch on the same page leads to
    // the question.
    setFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, false);
    page->subscriptionSwitch()->setOn(true);
    page->subscriptionChanged();
    EXPECT_FALSE(page->subscriptionSwitch()->isOn()) << "no subscription without account retrieval";
    ASSERT_NE(page->retrievalSheet(), nullptr);
    EXPECT_EQ(page->retrievalSheet()->title(), OFNewsLetterController::kRetrievalQuestion);
    // Still the one request from the first half: the second change was stopped before it was sent.
    EXPECT_EQ(srv().log().count(post("client_applications/:id/news_letter_subscription.xml")), 1u);
}

// Each switch-on waits 3 s and then up to 15 more seconds for a location; a
// location arriving ends the wait at the next check.
TEST_F(Settings, TheLocationWaitRestartsAtEachSwitchOn) {
    auto* page = dynamic_cast<OFShareLocationController*>(show(OFShareLocationController::kName).get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Location Sharing") << "the page names itself in the bar";
    // Held by a Ref for the whole test, while the page is given a plain pointer to it.
    const core::Ref<LocationHost> host(new LocationHost);
    page->setDelegate(host.get());
    // The second round shows that the wait starts from zero. A count of checks carried over from
    // the first round would end it early.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        host->heard.clear();
        page->shareLocationSwitch()->setOn(true);
        page->shareLocationChanged();
        // With a first check at 3 s this stops at 17.5 s, just short of the 18 s limit; the 1.0 s
        // added below reaches 18.5 s and passes it.
        stage().driver().advance(OFShareLocationController::kFirstCheckSeconds + 14.5);
        EXPECT_EQ(host->heard, std::vector<std::string>{"loading"}) << "still waiting for a fix";
        stage().driver().advance(1.0);
        EXPECT_EQ(host->heard, (std::vector<std::string>{"loading", "shared"}));
    }
    // The third switch-on ends the other way, by a location and not by the limit.
    host->heard.clear();
    page->shareLocationSwitch()->setOn(true);
    page->shareLocationChanged();
    ZaruZudiv::setUserDistanceUnit(2);  // a location came
    // Just past the first check: 3.1 s is enough once the unit shows that a location has come,
    // with none of the 15 further seconds used.
    stage().driver().advance(OFShareLocationController::kFirstCheckSeconds + 0.1);
    EXPECT_EQ(host->heard, (std::vector<std::string>{"loading", "shared"}));
    // Switching off is recorded at once in the client's distance unit, replacing the 2 that the
    // location left there.
    page->shareLocationSwitch()->setOn(false);
    page->shareLocationChanged();
    EXPECT_EQ(ZaruZudiv::userDistanceUnit(), OFAccountFlow::kLocationSharingOff);
}

}  // namespace
