// The invitation pages against the test server, made by name as the
// dashboard makes them: the type page from the primary definition (icon,
// incentive text, "%d Friends Selected"), the friend picker's ticks, the
// contact picker over a fixture contacts file (people A-Z, then an e-mail or
// a phone number), sending with both receiver lists and the confirmation,
// the refusals (nothing picked, no definition with its retry, a failed
// send), the compose header's suggested message, and the received
// invitations: the unread count, a swipe that ignores (and a refused one
// that brings the row back), and the invitation's page whose ignore link
// ignores and goes back; the overlay announcing an invitation over the game
// (its texts, the sender's picture fetched, a tap closing it); on a large
// screen the people picker in a popover that a touch outside takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "online/client/front/ZaruZudiv.h"
#include "online/kernel/net/OFReachability.h"
#include "online/pages/OFPages.h"
#include "online/pages/invites/OFInvitationsController.h"
#include "online/pages/invites/OFInviteFriendsController.h"
#include "online/pages/invites/OFInviteNotificationController.h"
#include "online/pages/invites/OFInvitePickers.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"
#include "online/pages/social/OFUserCells.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/social/OFFriendsService.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/net/testing/NoRoute.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Window.h"
#include "platform/web/WebView.h"

namespace {

using testserver::get;
using testserver::post;
using testserver::put;
using testserver::Reply;

// Four people, out of order, one without a name, one with two addresses
// and a folded line.
constexpr const char* kContactsFixture =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Mare;Ann;;;\r\nFN:Ann Mare\r\n"
    "EMAIL;TYPE=home:ann@example.org\r\nEMAIL;TYPE=work:ann.mare@work.example\r\n"
    "TEL;TYPE=cell:+44 7700 900123\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Adams;Zoe;;;\r\nFN:Zoe Adams\r\nEMAIL:zoe@exa\r\n "
    "mple.org\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lindqvist;Bo;;;\r\nFN:Bo Lindqvist\r\nTEL:+46 70 123 45 "
    "67\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:nobody@example.net\r\nEND:VCARD\r\n";

// Fixture for the invitation flow. The invitation and friends services run for real against the
// test server, so a test seeds players and invitations in the server's model, drives the pages by
// taps or direct calls, and then checks three places: the top page, the shown alert and the
// server's request log. The page pointers handed out by the helpers are borrowed from the
// navigation stack, so a pop can end their use.
class Invites : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(OFInviteService::make(parts()));
        registerRunning(OFFriendsService::make(parts()));
        // The count is set on the class rather than on an object of this fixture, so a value set
        // by one case could still be there in the next.
        ZaruZudiv::setUnreadInviteCount(0);
    }
    void TearDown() override {
        // Alerts go first, while the stage they are shown on still stands; the base's TearDown
        // comes after.
        dismissAlerts();
        PageStage::TearDown();
    }
    // Closes alerts as if their button 0 had been pressed, without animation. Modal sheets of
    // other kinds fail the cast and stay.
    static void dismissAlerts() {
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet))
                alert->dismissWithClickedButtonIndex(0, false);
    }
    // Takes the last sheet in the list as the one in front. Null means either that no sheet is up
    // or that the last one is not an alert, so an alert beneath another kind of sheet is not
    // found.
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // Gives an empty string when no alert is up, so a comparison fails cleanly instead of
    // dereferencing null, and a wait can poll for a text that is not empty. An alert with an empty
    // message looks the same as none.
    static std::string shownAlertMessage() {
        ui::AlertView* alert = shownAlert();
        return alert ? alert->message() : std::string();
    }
    ui::ViewController* top() { return stage().navigation()->topViewController(); }
    // Null when the page on top is of another type, which is how the cases notice that a push did
    // not happen.
    template <class Page>
    Page* topAs() {
        return dynamic_cast<Page*>(top());
    }
    // Runs the loop, a frame of the stage's clock at a time (pushes and pops
    // animate), until `done`.
    bool waitForTop(const std::function<bool()>& done) {
        // The condition is tried before the clock moves, so one that already holds costs no frame,
        // and again after the frame, which may have ended an animation. Each round moves the
        // stage's clock on by 1/60 s, so anything timed on that clock runs down while waiting.
        return dashboardtesting::DashboardStage::waitUntil([&] {
            if (done()) return true;
            stage().driver().advance(1.0 / 60);
            return done();
        });
    }
    // The type page shown and its definition arrived.
    OFSelectInviteTypeController* showTypePage() {
        // The page and its definition arrive separately, hence two waits. The checks are EXPECTs
        // because gtest's ASSERTs need a function returning void; callers therefore test the
        // result. Null means another page is on top, but a page that is not null may still lack
        // its definition if the second wait failed.
        show("SelectInviteType");
        EXPECT_TRUE(waitLoaded());
        auto* page = topAs<OFSelectInviteTypeController>();
        EXPECT_NE(page, nullptr);
        // The null check inside the condition lets a missing page end as a failed wait rather than
        // a crash.
        EXPECT_TRUE(waitForTop([page] { return page && page->definition(); }));
        return page;
    }
    // The contact picker opened from the type page over the fixture's
    // contacts file, its header made; null (and a failure) otherwise.
    OFSelectContactsToInviteController* openContactPicker(OFSelectInviteTypeController* page) {
        // The file is given to the type page before the tap that opens the picker. Row 1 is the
        // contacts row, row 0 the friends row.
        page->setContactsFile(writeContacts());
        tapRow(1);
        auto* picker = topAs<OFSelectContactsToInviteController>();
        EXPECT_NE(picker, nullptr);
        // The header is made some time after the push, and the callers use it at once, so a picker
        // without one counts as a failure.
        if (!picker || !waitForTop([&] { return picker->header() != nullptr; })) return nullptr;
        return picker;
    }
    // A followed player who does not play the game yet.
    core::Ref<OFUser> invitableFriend(const std::string& name) {
        // The player is made twice: in the server's model, followed by the local player so that
        // the friend listing offers them, and as a client record. The shared id is what ties the
        // two together, for example when a sent receiver is compared with userId().
        const int id = srv().model().addUser(name);
        srv().model().social().follow(m_user, id);
        core::Ref<OFUser> user = OFUser::user();
        user->setResourceId(std::to_string(id));
        user->setName(name);
        return user;
    }
    // An empty number or e-mail stands for a contact without one. What is filled in decides how
    // the invitation travels: an address ends up in invite[email_receivers][], a number in
    // invite[sms_receivers][].
    static core::Ref<OFDeviceContact> contact(const std::string& name, const std::string& number,
                                              const std::string& email) {
        core::Ref<OFDeviceContact> c = OFDeviceContact::make();
        c->name = name;
        c->number = number;
        c->email = email;
        return c;
    }
    std::string writeContacts() const {
        const std::string path = testFile("invites-contacts.vcf");
        // Binary mode keeps the fixture's CR LF line ends, and with them the folded line, exactly
        // as written on every platform. The stream is a temporary, so it is flushed and closed at
        // the end of this statement, before anybody reads the path.
        std::ofstream(path, std::ios::binary) << kContactsFixture;
        return path;
    }
    // A second of the stage's clock, a frame at a time (an animation ends).
    void settle() {
        // Sixty steps of 1/60 s. Unlike waitForTop this waits for no condition, so it suits
        // animations but does not tell whether an answer from the server has come.
        for (int frame = 0; frame < 60; ++frame) stage().driver().advance(1.0 / 60);
    }
    // Goes on from the type page with its picks: the compose page once its
    // header is made, else null.
    OFInviteFriendsController* composeFrom(OFSelectInviteTypeController* page) {
        // advance() pushes the compose page at once or refuses with an alert, so the top page can
        // be read straight away. A refusal gives null here without a wait; only the header takes
        // time.
        page->advance();
        auto* compose = topAs<OFInviteFriendsController>();
        if (!compose || !waitForTop([&] { return compose->header() != nullptr; })) return nullptr;
        return compose;
    }
    // The compose page of a text message to Bo with `text` typed, or null.
    OFInviteFriendsController* composeToBo(const std::string& text) {
        OFSelectInviteTypeController* page = showTypePage();
        if (!page) return nullptr;
        // Bo has a number and no address, so the invitation goes out as a text message.
        page->updateSelectedType(OFSelectInviteTypeController::kContacts, {contact("Bo", "+46 70 123", "")});
        OFInviteFriendsController* compose = composeFrom(page);
        // The text is put straight into the view, without the begin and end editing calls that
        // handle the suggested message.
        if (compose) compose->header()->inviteText()->setText(text);
        return compose;
    }
    // False also when the row has no cell or the cell is of another kind. A check for an unticked
    // row therefore proves something only once the row is known to exist.
    bool tickedAt(int row) {
        auto* cell = dynamic_cast<OFSelectableUserCell*>(
            stage().table()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
        return cell && cell->checked();
    }
};

TEST_F(Invites, TheTypePageShowsTheDefinitionAndCountsAndRefusesAnInviteToNobody) {
    OFSelectInviteTypeController* page = showTypePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(srv().log().count(get("invite_definitions/primary")), 1u);
    ASSERT_NE(page->header(), nullptr);
    EXPECT_EQ(page->header()->enticeLabel()->text(), page->definition()->senderIncentiveText);
    // The label matching the definition would also hold if both were empty; this phrase shows that
    // real text arrived from the server.
    EXPECT_NE(page->definition()->senderIncentiveText.find("night road"), std::string::npos);
    EXPECT_EQ(page->definition()->inviteIconURL, "icons/invite-1.png");
    EXPECT_EQ(page->title(), "Invite");
    // rowTexts() joins the texts of a row with " | ". The counts start at zero for both kinds of
    // receiver.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Ruzez Friends | 0 Friends Selected",
                                                    "Contacts | 0 Friends Selected"}));
    // The section's title in the dashboard's plain header, as on the pickers.
    ui::View* header = page->tableView()->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    auto* sectionTitle = dynamic_cast<ui::Label*>(header->viewWithTag(1));
    ASSERT_NE(sectionTitle, nullptr) << "the plain section header's title label";
    EXPECT_EQ(sectionTitle->text(), OFSelectInviteTypeController::kSectionTitle);
    EXPECT_EQ(header->frame().origin.x, 0) << "the header spans the table";

    // With nothing picked the refusal comes at once, so no wait is needed before looking at the
    // alert.
    page->advance();
    EXPECT_EQ(shownAlertMessage(), "You must select at least one friend to invite.");
    EXPECT_EQ(top(), page) << "nothing is pushed";
    // The alert has to go before the screenshot at the end, or it would cover the rows.
    dismissAlerts();

    // One contact has only an address and the other only a number; both count, which gives 2.
    page->updateSelectedType(OFSelectInviteTypeController::kContacts,
                             {contact("Ann", "", "ann@example.org"), contact("Bo", "+46 70", "")});
    EXPECT_EQ(rowTexts()[1], "Contacts | 2 Friends Selected");
    screenshot(testFile("invite-type.png"));
}

// Neither the server's order of the two friends nor which of them ends up picked matters here:
// only the ticks by row and the number handed back are checked.
TEST_F(Invites, TheFriendPickerTicksFriendsAndDoneHandsThemBack) {
    invitableFriend("Bo");
    invitableFriend("Chidi");
    OFSelectInviteTypeController* page = showTypePage();
    ASSERT_NE(page, nullptr);
    tapRow(0);
    auto* picker = topAs<OFSelectFriendsToInviteController>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "Invite Friends");
    EXPECT_TRUE(picker->navigationItem()->hidesBackButton());
    // The request is waited for first, as the page may not look busy before it is sent;
    // waitLoaded() then covers the answer.
    ASSERT_TRUE(waitForTop([&] { return srv().log().count(get("invites/new/invitable_friends")) == 1; }));
    ASSERT_TRUE(waitLoaded());
    // Both rows have to be there, because tickedAt() answers false for a missing row and the
    // unticked checks below would pass for nothing.
    ASSERT_GE(rowTexts().size(), 2u);

    // Row 1 is ticked, then row 0, then row 1 is unticked, so one pick is left. The check after
    // the first tap shows that a tap leaves the other row alone.
    tapRow(1);
    EXPECT_TRUE(tickedAt(1));
    EXPECT_FALSE(tickedAt(0));
    tapRow(0);
    tapRow(1);  // unticked again
    EXPECT_TRUE(tickedAt(0));
    EXPECT_FALSE(tickedAt(1));
    picker->done();
    // done() pops with an animation, so the type page is on top only after some frames.
    ASSERT_TRUE(waitForTop([&] { return top() == page; }));
    ASSERT_EQ(page->getSelectedListForType(OFSelectInviteTypeController::kFriends).size(), 1u);
    EXPECT_EQ(rowTexts()[0], "Ruzez Friends | 1 Friends Selected");
}

TEST_F(Invites, AfterItsFirstLoadTheFriendPickerWaitsBeforeFetchingAgain) {
    invitableFriend("Bo");
    ASSERT_NE(showTypePage(), nullptr);
    tapRow(0);
    auto* picker = topAs<OFSelectFriendsToInviteController>();
    ASSERT_NE(picker, nullptr);
    const auto listings = [&] { return srv().log().count(get("invites/new/invitable_friends")); };
    ASSERT_TRUE(waitForTop([&] { return listings() == 1; }));
    ASSERT_TRUE(waitLoaded());

    picker->viewDidAppear(false);  // back from importing friends
    // This waits without moving the stage's clock. waitForTop would advance it frame by frame and
    // use up part of the delay that is measured next.
    ASSERT_TRUE(dashboardtesting::DashboardStage::waitUntil([&] { return picker->isRefreshWaiting(); }));
    EXPECT_TRUE(stage().navigation()->isShowingLoadingIndicator());
    // The clock stops half a second short of the delay, where no second request may have gone out.
    // The further 1.0 s ends half a second past it, and the second listing follows.
    stage().driver().advance(OFSelectFriendsToInviteController::kRefreshDelay - 0.5);
    EXPECT_EQ(listings(), 1u) << "still waiting";
    stage().driver().advance(1.0);
    ASSERT_TRUE(waitForTop([&] { return listings() == 2; }));
    ASSERT_TRUE(waitLoaded());
    // The second answer replaces the first; had it been appended, Bo would be listed twice.
    EXPECT_EQ(rowTexts().size(), 1u);
}

TEST_F(Invites, TheContactPickerAddsPeopleFromTheContactsFileByEmailOrPhone) {
    OFSelectInviteTypeController* page = showTypePage();
    ASSERT_NE(page, nullptr);
    OFSelectContactsToInviteController* picker = openContactPicker(page);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "Invite Contacts");
    EXPECT_TRUE(rowTexts().empty()) << "nothing is listed until the player adds someone";

    // The picks run in order on one contact picker, so each starts from the rows the earlier ones
    // left. The second chooses Ann again with another value, which is why four picks end in three
    // rows.
    struct Pick {
        const char* who;
        ui::PersonProperty property;
        int32_t identifier;
        const char* row;  // the contact's row afterwards
    } picks[] = {
        {"Ann Mare", ui::PersonProperty::Email, 1, "Ann Mare | ann.mare@work.example"},
        {"Ann Mare", ui::PersonProperty::Phone, 0, "Ann Mare | +44 7700 900123"},    // replaces, one row
        {"Zoe Adams", ui::PersonProperty::Email, 0, "Zoe Adams | zoe@example.org"},  // a folded line
        {"nobody@example.net", ui::PersonProperty::Email, 0, "nobody@example.net | nobody@example.net"},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.row);
        // The people picker is opened afresh for every pick, since choosing a value closes it.
        picker->header()->addContact();
        ui::PeoplePicker* people = picker->header()->peoplePicker();
        ASSERT_NE(people, nullptr);
        settle();  // the picker has slid in
        std::vector<std::string> names;
        const ui::Person* chosen = nullptr;
        for (const ui::Person& person : people->store()->people()) {
            names.push_back(person.displayName());
            // People are found by display name. The card without a name shows its address instead,
            // so that address finds it.
            if (person.displayName() == pick.who) chosen = &person;
        }
        // The contacts file lists Ann, Zoe, Bo and then the nameless card. Adams, Lindqvist, Mare
        // is the order by last name; by first name Ann would lead.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Zoe Adams", "Bo Lindqvist", "Ann Mare", "nobody@example.net"}))
            << "A-Z by last name, the nameless last";
        ASSERT_NE(chosen, nullptr);
        people->selectPerson(*chosen);
        // Two steps, as the player takes them: first the person, then one of that person's values.
        // The header lets the picker go after the second, so people is not used past this point.
        people->selectValue(*chosen, pick.property, pick.identifier);
        EXPECT_EQ(picker->header()->peoplePicker(), nullptr) << "the picker goes once a value is chosen";
        // The picker slides away as a modal page; the rows are read once it has gone and the list
        // has loaded again.
        ASSERT_TRUE(waitForTop([&] { return !stage().navigation()->modalViewController(); }));
        ASSERT_TRUE(waitLoaded());
        const std::vector<std::string> rows = rowTexts();
        // The row is searched for instead of read at a fixed index, because the position of a
        // contact depends on who else has been added.
        EXPECT_NE(std::find(rows.begin(), rows.end(), pick.row), rows.end());
    }
    EXPECT_EQ(rowTexts().size(), 3u) << "Ann once";
    EXPECT_EQ(picker->selectedContacts().size(), 3u);

    // Unticking removes Ann from the picks but not from the list: three contacts stay added, and
    // two are handed back to the type page.
    tapRow(0);  // Ann unticked: still listed, not picked
    EXPECT_EQ(picker->addedContacts().size(), 3u);
    picker->done();
    ASSERT_TRUE(waitForTop([&] { return top() == page; }));
    EXPECT_EQ(rowTexts()[1], "Contacts | 2 Friends Selected");

    tapRow(1);  // back in the picker: Ann shows unticked
    OFSelectContactsToInviteController* again = nullptr;
    // The condition also assigns the pointer. The picker is looked up anew because the earlier one
    // was popped by done().
    ASSERT_TRUE(waitForTop([&] { return (again = topAs<OFSelectContactsToInviteController>()) != nullptr; }));
    ASSERT_TRUE(waitForTop([&] { return again->header() != nullptr; }));
    auto* annRow =
        dynamic_cast<OFSelectableContactCell*>(stage().table()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_NE(annRow, nullptr);
    EXPECT_FALSE(annRow->checked());
    EXPECT_EQ(annRow->nameLabel()->text(), "Ann Mare");
}

// The wording follows the number of receivers: one friend gives the singular, a friend and a
// contact the plural.
TEST_F(Invites, SendPostsBothReceiverListsAndConfirmsInTheRightNumber) {
    struct Case {
        bool withContact;
        const char* message;
        const char* title;
    } cases[] = {{false, "Your invitation was sent!", "Invitation Sent"},
                 {true, "Your invitations were sent!", "Invitations Sent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each round adds another Bo with an id of his own, so the receiver check below cannot be
        // met by the round before.
        core::Ref<OFUser> bo = invitableFriend("Bo");
        core::Ref<ui::ViewController> below = OFDashboard::loadController("InviteFriendsHeader");
        show(below.get());  // a page before the flow: OK goes back to it
        // The type page is loaded and pushed by hand so that it lies on top of the page below it.
        // The Ref keeps it alive for the whole round.
        core::Ref<OFSelectInviteTypeController> loaded = OFPages::load<OFSelectInviteTypeController>();
        auto* page = loaded.get();
        ASSERT_NE(page, nullptr);
        stage().navigation()->pushViewController(page, false);
        ASSERT_TRUE(waitForTop([page] { return page->definition() != nullptr; }));
        page->updateSelectedType(OFSelectInviteTypeController::kFriends, {bo});
        // Setting the contacts leaves the friends picked before in place: the two kinds are kept
        // apart, and both lists are sent.
        if (c.withContact)
            page->updateSelectedType(OFSelectInviteTypeController::kContacts,
                                     {contact("Ann", "", "ann@example.org")});
        OFInviteFriendsController* compose = composeFrom(page);
        ASSERT_NE(compose, nullptr);
        EXPECT_EQ(compose->title(), "Compose Invite");
        EXPECT_EQ(compose->header()->inviteText()->text(), "Come race with me");
        if (c.withContact) {
            // The friend's and the contact's pictures line up in one column,
            // each centred in its row.
            auto* friendRow =
                dynamic_cast<OFUserCell*>(stage().table()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
            auto* contactRow =
                dynamic_cast<OFContactCell*>(stage().table()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
            ASSERT_TRUE(friendRow && contactRow);
            friendRow->layoutIfNeeded();
            contactRow->layoutIfNeeded();
            const OFImageView* pictures[] = {friendRow->profilePictureView(),
                                             contactRow->profilePictureView()};
            const ui::TableViewCell* rows[] = {friendRow, contactRow};
            // Each picture's own origin is converted into its row's coordinates, so the comparison
            // holds however deep the picture is nested in the cell.
            const gfx::Point origins[] = {pictures[0]->convertPointToView({}, rows[0]),
                                          pictures[1]->convertPointToView({}, rows[1])};
            EXPECT_EQ(origins[0].x, origins[1].x);
            EXPECT_EQ(pictures[0]->frame().size, pictures[1]->frame().size);
            // A picture is centred when its top plus half its height equals half the row's height:
            // one 40 high in a row of 60 would have to start at 10.
            for (int i = 0; i < 2; ++i)
                EXPECT_FLOAT_EQ(origins[i].y + pictures[i]->frame().height() / 2,
                                rows[i]->frame().height() / 2)
                    << "row " << i;
        }
        // A message other than the suggested one, so that the request shows the typed text is what
        // gets sent.
        compose->header()->inviteText()->setText("Beat my 12 kms");

        compose->inviteFriends();
        OFInviteCompleteController* complete = nullptr;
        ASSERT_TRUE(waitForTop([&] { return (complete = topAs<OFInviteCompleteController>()) != nullptr; }));
        // The log keeps the posts of both rounds; the last one belongs to this round.
        const testserver::LogEntry sent = srv().log().all(post("invites.xml")).back();
        EXPECT_EQ(sent.paramValue("key"), "1");
        EXPECT_EQ(sent.paramValue("invite[sender_message]"), "Beat my 12 kms");
        EXPECT_EQ(sent.paramValue("invite[receivers][]"), bo->userId());
        if (c.withContact) {
            EXPECT_EQ(sent.paramValue("invite[email_receivers][]"), "ann@example.org");
        } else {
            // Asks for the parameter itself, not its value: without contacts the field has to be
            // absent, not sent empty.
            EXPECT_EQ(sent.param("invite[email_receivers][]"), nullptr);
        }
        EXPECT_EQ(complete->message(), c.message);
        EXPECT_EQ(complete->messageTitle(), c.title);
        complete->clickedContinue();
        // OK takes away the confirmation, the compose page and the type page together, back to
        // where the flow began.
        ASSERT_TRUE(waitForTop([&] { return top() == below.get(); })) << "OK closes the flow";
    }
}

TEST_F(Invites, WithoutADefinitionNothingIsSentAndARetryFetchesItAgain) {
    // The failure applies to one request. The page's first fetch gets it, and the retry further
    // down gets the server's normal answer.
    srv().on(get("invite_definitions/primary")).times(1).reply(Reply::status(500));
    show("SelectInviteType");
    ASSERT_TRUE(waitLoaded());
    auto* page = topAs<OFSelectInviteTypeController>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForTop([&] { return srv().log().count(get("invite_definitions/primary")) == 1; }));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(page->definition(), nullptr);
    EXPECT_EQ(page->header()->enticeLabel()->text(), "");

    // A contact is picked first because an empty selection has an alert of its own, which would
    // hide the one about the missing definition.
    page->updateSelectedType(OFSelectInviteTypeController::kContacts,
                             {contact("Ann", "", "ann@example.org")});
    page->advance();
    ui::AlertView* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), OFSelectInviteTypeController::kNoDefinitionTitle);
    EXPECT_EQ(alert->message(), OFSelectInviteTypeController::kNoDefinitionMessage);
    EXPECT_EQ(top(), page) << "no compose page without a definition";
    // The log is read only after a later request has been answered; an invitation still on its way
    // would otherwise be missed by the count of zero.
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(post("invites.xml")), 0u);

    int retry = -1;
    // The button is found by its title, so the order of the alert's two buttons does not matter.
    // With no such button retry stays -1 and the assert stops the case.
    for (int i = 0; i < 2; ++i)
        if (alert->buttonTitleAtIndex(i) == "Retry") retry = i;
    ASSERT_GE(retry, 0);
    alert->dismissWithClickedButtonIndex(retry, false);
    ASSERT_TRUE(waitForTop([&] { return page->definition() != nullptr; }));
    // Nothing is picked again: the contact chosen before the failure is still selected, so the
    // flow goes on from there.
    page->advance();
    EXPECT_NE(topAs<OFInviteFriendsController>(), nullptr);
}

TEST_F(Invites, AFailedSendKeepsTheMessageAndEnablesSendAgain) {
    srv().on(post("invites.xml")).times(1).reply(Reply::status(500));
    OFInviteFriendsController* compose = composeToBo("Beat my 12 kms");
    ASSERT_NE(compose, nullptr);
    compose->inviteFriends();
    ASSERT_TRUE(waitForTop([&] { return !shownAlertMessage().empty(); }));
    EXPECT_EQ(shownAlertMessage(), "Your invite was not submitted. Please try again.");
    // The post did reach the server, with Bo's number in the text message list, so the alert comes
    // from the refused answer and not from a send that never happened.
    EXPECT_EQ(srv().log().all(post("invites.xml")).back().paramValue("invite[sms_receivers][]"),
              "+46 70 123");
    // The button, the text and the page are all as before, so the player can send again without
    // retyping.
    EXPECT_TRUE(compose->sendButton()->isEnabled());
    EXPECT_EQ(compose->header()->inviteText()->text(), "Beat my 12 kms");
    EXPECT_EQ(top(), compose);
}

// Send without a route to the game server: the alert says an internet
// connection is needed, nothing is sent, and the invitation stays as typed.
TEST_F(Invites, SendWithoutAConnectionAlertsAndSendsNothing) {
    // The compose page is made while the network is still there, since it can be reached only with
    // a definition from the server.
    OFInviteFriendsController* compose = composeToBo("Beat my 12 kms");
    ASSERT_NE(compose, nullptr);
    // The lack of a route lasts as long as this object, to the end of the case. It has to exist
    // before Initialize(), so that reachability starts out without a route.
    const net::testing::NoNetwork noNetwork;
    OFReachability::Initialize();
    EXPECT_FALSE(OFReachability::Instance()->isGameServerReachable());
    compose->inviteFriends();
    // Shut down straight after the send and before the asserts below: a failing ASSERT returns
    // from the case, and reachability would stay running for the next one.
    OFReachability::Shutdown();
    ui::AlertView* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), OFInviteFriendsController::kNoConnectionTitle);
    EXPECT_EQ(alert->message(), OFInviteFriendsController::kNoConnectionMessage);
    ASSERT_TRUE(laterRequestAnswered());
    EXPECT_EQ(srv().log().count(post("invites.xml")), 0u);
    EXPECT_EQ(compose->header()->inviteText()->text(), "Beat my 12 kms");
    EXPECT_EQ(top(), compose);
}

TEST_F(Invites, TheComposeHeaderPutsTheSuggestedMessageBack) {
    OFSelectInviteTypeController* page = showTypePage();
    ASSERT_NE(page, nullptr);
    page->updateSelectedType(OFSelectInviteTypeController::kContacts,
                             {contact("Ann", "", "ann@example.org")});
    OFInviteFriendsController* compose = composeFrom(page);
    ASSERT_NE(compose, nullptr);
    OFInviteFriendsHeaderController* header = compose->header();
    ui::TextView* text = header->inviteText();
    EXPECT_EQ(header->titleLabel()->text(), "Invite Friends to play " + ZaruZudiv::applicationDisplayName());

    // The edits share one header, so each starts from what the last one left. The first two end
    // with the suggested message, by leaving the field empty or by typing the same words; the
    // third leaves a message of the player's own.
    struct Edit {
        const char* typed;  // after beginning to edit
        const char* shown;  // after ending
        bool isDefault;
    } edits[] = {{"", "Come race with me", true},
                 {"Come race with me", "Come race with me", true},
                 {"Beat my 12 kms", "Beat my 12 kms", false}};
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.typed);
        header->textViewDidBeginEditing(text);
        // The field is emptied on beginning to edit only while it holds the suggestion, and the
        // flag says whether it does.
        if (header->inviteTextHasDefaultText()) {
            EXPECT_EQ(text->text(), "") << "the suggestion makes room";
        }
        text->setText(edit.typed);
        header->textViewDidEndEditing(text);
        EXPECT_EQ(text->text(), edit.shown);
        EXPECT_EQ(header->inviteTextHasDefaultText(), edit.isDefault);
    }
    header->textViewDidBeginEditing(text);
    EXPECT_EQ(text->text(), "Beat my 12 kms") << "a message of the player's own is kept";
}

// The new count is the stored one less the unviewed invitations, held at zero: 1 - 2 gives 0, 5 -
// 2 gives 3, and 4 - 0 stays 4.
TEST_F(Invites, ReceivedInvitationsLowerTheUnreadCountNeverBelowZero) {
    struct Case {
        int stored, unviewed, after;
    } cases[] = {{1, 2, 0}, {5, 2, 3}, {4, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const int bo = srv().model().addUser("Bo");
        // Clears what an earlier round left on the server, so the list holds just this round's
        // invitations.
        for (const auto& invite : srv().model().social().invitesOf(m_user))
            srv().model().social().ignoreInvite(m_user, invite.id);
        for (int i = 0; i < c.unviewed; ++i) srv().model().social().receiveInvite(bo, m_user, "Race me");
        // Set before the page is shown, because loading the list is what lowers it.
        ZaruZudiv::setUnreadInviteCount(c.stored);
        show("Invitations");
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(ZaruZudiv::unreadInviteCount(), c.after);
        EXPECT_EQ(srv().log().all(get("invites.xml")).back().paramValue("mark_viewed"), "true");
        auto* list = topAs<OFInvitationsController>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title(), "Invitations");
        // The empty case differs in more than its rows: the bar has no Edit button, and the page
        // gives a message to show in place of the list.
        if (c.unviewed == 0) {
            EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), nullptr) << "no Edit button";
            EXPECT_EQ(list->emptyDataSetMessage(),
                      std::optional<std::string>("You have no unviewed game invitations at this time."));
        } else {
            EXPECT_NE(list->navigationItem()->rightBarButtonItem(), nullptr);
            EXPECT_EQ(rowTexts()[0], "Varnotrek | Invited by Bo | Race me");
        }
    }
}

TEST_F(Invites, ASwipeIgnoresAndARefusedIgnoreBringsTheRowBack) {
    const int bo = srv().model().addUser("Bo");
    const int first = srv().model().social().receiveInvite(bo, m_user, "Race me");
    srv().model().social().receiveInvite(bo, m_user, "Again");
    show("Invitations");
    ASSERT_TRUE(waitLoaded());
    auto* list = topAs<OFInvitationsController>();
    ASSERT_NE(list, nullptr);
    // Calls what the table calls when a swipe's delete is committed, so no gesture has to be
    // played.
    list->tableViewCommitEditingStyle(stage().table(), ui::TableViewCellEditingStyle::Delete,
                                      ui::IndexPath{0, 0});
    ASSERT_TRUE(
        waitForTop([&] { return srv().log().count(put("invites/" + std::to_string(first) + "/ignore")); }));
    EXPECT_EQ(srv().model().social().invitesOf(m_user).size(), 1u);
    EXPECT_EQ(rowTexts()[0], "Varnotrek | Invited by Bo | Again");

    // The pattern matches any id, and the refusal applies to the next ignore alone.
    srv().on(put("invites/:id/ignore")).times(1).reply(Reply::status(500));
    // Counted before the swipe, so that the reload shows as one listing more, whatever was fetched
    // earlier.
    const size_t listings = srv().log().count(get("invites.xml"));
    // The expected log line is announced before the swipe that causes it.
    expectLog("the invitation could not be ignored; the list is loaded again");
    list->tableViewCommitEditingStyle(stage().table(), ui::TableViewCellEditingStyle::Delete,
                                      ui::IndexPath{0, 0});
    ASSERT_TRUE(waitForTop([&] { return srv().log().count(get("invites.xml")) > listings; }));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rowTexts()[0], "Varnotrek | Invited by Bo | Again") << "the server still has it";
}

// A list taken off its stack while a refused ignore is on its way hears
// nothing of it: no reload, no word in the log.
TEST_F(Invites, AListThatLeftTakesNoLateAnswerToItsIgnore) {
    const int bo = srv().model().addUser("Bo");
    srv().model().social().receiveInvite(bo, m_user, "Race me");
    // A plain page goes in first, so that the list has something beneath it to be popped to.
    show(core::Ref<ui::ViewController>(new ui::ViewController).get());
    show("Invitations");
    ASSERT_TRUE(waitLoaded());
    auto* list = topAs<OFInvitationsController>();
    ASSERT_NE(list, nullptr);
    // The answer would be a failure, the case in which a list still on the stack reloads and logs.
    // Here no log line is announced.
    srv().on(put("invites/:id/ignore")).times(1).reply(Reply::status(500));
    const size_t listings = srv().log().count(get("invites.xml"));
    list->tableViewCommitEditingStyle(stage().table(), ui::TableViewCellEditingStyle::Delete,
                                      ui::IndexPath{0, 0});
    // Popped without animation, before the answer can be handled. From here on list serves only
    // for comparing addresses, as the pop may have freed it.
    stage().navigation()->popViewControllerAnimated(false);
    ASSERT_NE(top(), list);
    ASSERT_TRUE(waitForTop([&] { return srv().log().count(put("invites/:id/ignore")) == 1; }));
    // The condition never holds, so this just runs the loop up to its limit and gives a late
    // answer time to arrive before the listings are counted.
    dashboardtesting::DashboardStage::waitUntil([] { return false; }, 1);
    EXPECT_EQ(srv().log().count(get("invites.xml")), listings);
}

TEST_F(Invites, ARowOpensTheInvitationWhoseIgnoreLinkIgnoresAndGoesBack) {
    const int bo = srv().model().addUser("Bo");
    const int invite = srv().model().social().receiveInvite(bo, m_user, "Race me");
    const std::string id = std::to_string(invite);
    show("Invitations");
    ASSERT_TRUE(waitLoaded());
    auto* list = topAs<OFInvitationsController>();
    ASSERT_NE(list, nullptr);
    tapRow(0);
    auto* page = topAs<OFViewInviteController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Invitation");
    // The stage runs no client of its own: the page shows the offline page
    // until it has the test's.
    expectLog("no client or no server to ask for client_webviews/invites/" + id);
    page->setProvider(m_provider.get());
    page->loadWebContent();
    web::WebView* web = page->webView();
    ASSERT_TRUE(waitForTop([&] { return srv().log().count(get("client_webviews/invites/" + id)) == 1; }));
    // Both parts are needed: a view that has not begun loading is not loading either, so the
    // document has to be there too.
    ASSERT_TRUE(waitForTop([web] { return !web->isLoading() && web->document(); }));
    EXPECT_NE(web->dumpPage().find("zaruzudiv:ignoreInvite?" + id), std::string::npos) << web->dumpPage();

    net::UrlRequest link;
    link.url = "zaruzudiv:ignoreInvite?" + id;
    // The link is handed to the page as a click would be. False tells the web view not to load it,
    // because the page carries out the action itself.
    EXPECT_FALSE(page->webViewShouldStartLoad(web, link, web::NavigationType::LinkClicked));
    ASSERT_TRUE(waitForTop([&] { return top() == list; }));
    // The page has marked the list to load again when it reappears; without that it would still
    // show the ignored invitation.
    EXPECT_TRUE(list->reloadOnWillAppear());
    ASSERT_TRUE(waitForTop([&] { return srv().log().count(put("invites/" + id + "/ignore")) == 1; }));
    ASSERT_TRUE(waitForTop([&] { return list->emptyDataSetMessage().has_value(); }))
        << "the list came back without the invitation";
    EXPECT_TRUE(srv().model().social().invitesOf(m_user).empty());
}

TEST_F(Invites, TheOverlayShowsTheInvitationFetchesTheSendersPictureAndATapClosesIt) {
    core::Ref<OFUser> bo = invitableFriend("Bo");
    bo->setText("profile_picture_url", "pictures/bo.png");
    // A small picture made in memory and served once under the sender's address, so the fetch has
    // a real PNG to answer with.
    const assets::Bytes picture =
        assets::encodePng(assets::solid(8, 8, assets::Rgba{200, 90, 40, 255}), 8, 8);
    srv()
        .on(get("pictures/bo.png"))
        .times(1)
        .reply(Reply::raw({picture.begin(), picture.end()}, "image/png"));
    ASSERT_EQ(bo->profilePictureUrl(), "pictures/bo.png");
    // The Ref keeps the overlay alive after it has closed, so its view can still be asked for a
    // window at the end.
    core::Ref<OFInviteNotificationController> overlay =
        OFInviteNotificationController::showInviteNotification("Bo invited you to race the coast road",
                                                               bo.get(), "New Invitation");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->headerText(), nullptr);
    ASSERT_NE(overlay->notificationText(), nullptr);
    ASSERT_NE(overlay->userIcon(), nullptr);
    ASSERT_NE(overlay->bgImage(), nullptr);
    EXPECT_EQ(overlay->headerText()->text(), "New Invitation");
    EXPECT_EQ(overlay->notificationText()->text(), "Bo invited you to race the coast road");
    ASSERT_NE(overlay->bgImage()->image(), nullptr);
    EXPECT_TRUE(overlay->bgImage()->image()->isStretchable()) << "the plate grows from its middle";
    EXPECT_EQ(overlay->userIcon()->imageUrl(), "pictures/bo.png");
    EXPECT_TRUE(waitForTop([&] { return srv().log().count(get("pictures/bo.png")) == 1; }))
        << "the sender's picture is asked for";
    OFRootController* root = OFDashboard::getRootController();
    ASSERT_NE(root, nullptr);
    // The overlay hangs in the dashboard's own root view, which is why closing it below also takes
    // the dashboard away.
    EXPECT_TRUE(overlay->view()->isDescendantOfView(root->view()));
    settle();

    auto* close = dynamic_cast<ui::Control*>(overlay->view()->viewWithTag(4));
    ASSERT_NE(close, nullptr);
    // Sends the control the event that a finger lifted inside it gives; settle() then lets the
    // closing animation end.
    close->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
    EXPECT_EQ(OFDashboard::getRootController(), nullptr) << "the tap closed the dashboard it was in";
    EXPECT_EQ(overlay->view()->window(), nullptr);
    // The dashboard is reached through static calls, so its state is put back for the cases that
    // follow.
    OFDashboard::reset();
}

TEST_F(Invites, WithoutASenderTheOverlayShowsTheOtherPlayersPictureAndAsksForNone) {
    // All requests are counted, not just those for pictures, so a fetch under any address would
    // show.
    const size_t before = srv().log().entries().size();
    core::Ref<OFInviteNotificationController> overlay =
        OFInviteNotificationController::showInviteNotification("You have been invited", nullptr,
                                                               "Invitation");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->userIcon()->imageUrl(), "");
    // Images are compared by pointer, which works because asking for the same name gives the same
    // image object.
    EXPECT_EQ(overlay->userIcon()->image(), ui::Image::named(OFImageView::kOtherPlayerDefault).get());
    settle();
    EXPECT_EQ(srv().log().entries().size(), before);
    overlay->dismiss();
    settle();
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    OFDashboard::reset();
}

// The same fixture on a screen of 768 by 1024, large enough for the people picker to open in a
// popover instead of as a modal page.
class LargeScreenInvites : public Invites {
protected:
    ui::testing::DriverOptions stageOptions() const override { return {.screen = {768, 1024}}; }
};

TEST_F(LargeScreenInvites, AddContactOpensThePeoplePickerInAPopoverThatATouchOutsideTakesAway) {
    OFSelectInviteTypeController* page = showTypePage();
    ASSERT_NE(page, nullptr);
    OFSelectContactsToInviteController* picker = openContactPicker(page);
    ASSERT_NE(picker, nullptr);
    OFSelectContactsToInviteHeaderController* header = picker->header();

    // The second round shows that a popover closed by an outside touch leaves the header able to
    // open another.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first" : "opened again");
        header->addContact();
        // Held here because the header lets the picker go when the popover closes, and its view is
        // still asked for its window afterwards.
        core::Ref<ui::PeoplePicker> people = core::keepAlive(header->peoplePicker());
        ASSERT_NE(people, nullptr);
        ui::Window* panel = people->view()->window();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowLevel(), ui::kWindowLevelPopover) << "a popover, not a modal page";
        EXPECT_EQ(stage().navigation()->modalViewController(), nullptr);
        EXPECT_EQ(people->store()->people().size(), 4u);
        settle();

        // On this screen the point lies 28 from the right edge and 24 from the bottom.
        stage().driver().tap(gfx::Point{740, 1000});  // far from the panel under the header
        settle();
        EXPECT_EQ(people->view()->window(), nullptr);
        EXPECT_EQ(header->peoplePicker(), nullptr) << "the header was told and let the picker go";
        EXPECT_TRUE(rowTexts().empty()) << "nobody added";
        EXPECT_TRUE(picker->addedContacts().empty());
    }
}

}  // namespace
