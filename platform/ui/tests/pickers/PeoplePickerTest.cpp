// The people picker on the headless driver: people A–Z, a tapped person's
// e-mail addresses and phone numbers, the delegate told the property and
// identifier of the tapped value (the second of two e-mails is identifier
// 1), a delegate that stops at the person, Cancel on both pages, the empty
// store's message, and the whole flow inside a popover on a large screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/people/PeoplePicker.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Find.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::PeoplePicker;
using ui::testing::By;
using ui::testing::find;

// The cards are deliberately not in alphabetical order: Ann Lee comes first here but second in the
// sorted list, so a record number (Ann 1, Bob 2) can't be mistaken for a row position. Expected
// identifiers follow the order of values within a card, so reordering cards or lines changes what
// the tests must expect.
const char* const kContacts =
    "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nEMAIL;TYPE=home:ann@example.org\nEMAIL;TYPE=work:ann.lee@work."
    "example\n"
    "TEL;TYPE=cell:+44 20 7946 0958\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:Adams;Bob\nTEL:555-0100\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nFN:Zed Okafor\nEND:VCARD\n";

// Turns each delegate call into one line of text, so a test checks both what was reported and in
// which order by comparing `lines` with a list.
class PickerLog : public core::Object, public ui::PeoplePickerDelegate {
public:
    bool peoplePickerShouldContinueAfterSelectingPerson(PeoplePicker*, const ui::Person& person) override {
        lines.push_back("person " + person.displayName());
        return continueToPerson;
    }
    bool peoplePickerShouldContinueAfterSelectingPersonProperty(PeoplePicker*, const ui::Person& person,
                                                                ui::PersonProperty property,
                                                                int32_t identifier) override {
        // The value is looked up by the identifier the picker passed, not by the tapped text, so a
        // wrong identifier shows up as another value in the line, or as "?" when no entry has it.
        const ui::LabeledValue* value = person.values(property).entryWithIdentifier(identifier);
        lines.push_back(core::format("%s record %d %s %d %s", person.displayName().c_str(),
                                     int(person.recordId),
                                     property == ui::PersonProperty::Email ? "email" : "phone",
                                     int(identifier), value ? std::string(value->value).c_str() : "?"));
        // Dismisses from inside the picker's own callback, the way an app would once it has its
        // value. With no popover set, the picker stays where it is.
        if (popover) popover->dismissPopoverAnimated(true);
        return false;
    }
    void peoplePickerDidCancel(PeoplePicker*) override { lines.push_back("cancel"); }
    std::vector<std::string> lines;
    // Answer given when a person is tapped: true opens the person's page as a second controller,
    // false leaves the list as the only one.
    bool continueToPerson = true;
    // Borrowed: the test that sets it holds the Ref.
    ui::Popover* popover = nullptr;
};

// Builds window, picker and delegate but leaves the picker out of the window, so a test can either
// call show() or let a popover host it.
struct PickerScreen {
    explicit PickerScreen(const std::string& contacts, ui::testing::DriverOptions options = {})
        : ui(options) {
        window = ui::Window::windowWithFrame(makeRect(0, 0, options.screen.width, options.screen.height));
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
        picker = PeoplePicker::peoplePickerWithStore(ui::ContactsStore::storeWithVCardText(contacts).get());
        log = Ref<PickerLog>(new PickerLog);
        picker->setPeoplePickerDelegate(log.get());
    }
    void show() {
        picker->view()->setFrame(window->bounds());
        window->addSubview(picker->view());
        ui.frame();
    }
    // The visible row or label with that text, in the picker's window.
    void tapText(const std::string& text) {
        // Searches whichever window holds the picker now, so the helper serves both show() and the
        // popover. The picker must already be in a window.
        ui::View* view = find(picker->view()->window(), By::text(text));
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(view, nullptr) << text;
        ui.tap(view);
        ui.advance(0.5);  // the row's deselection and any slide
    }
    void tapCancel() {
        ui.tap(picker->topViewController()->navigationItem()->rightBarButtonItem()->view());
        ui.advance(0.1);
    }
    // Declared first, so the driver exists before the window is made and outlives the window,
    // picker and log.
    ui::testing::Driver ui;
    Ref<ui::Window> window;
    Ref<PeoplePicker> picker;
    Ref<PickerLog> log;
};

TEST(PeoplePicker, PersonThenValueTellsThePropertyAndIdentifier) {
    PickerScreen s(kContacts);
    s.show();
    auto* list = dynamic_cast<ui::TableViewController*>(s.picker->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "All Contacts");
    // A–Z by last name, in letter sections with an index strip.
    ui::TableView* table = list->tableView();
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Bob Adams");
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Ann Lee");
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 0})->textLabel()->text(), "Zed Okafor");
    EXPECT_NE(table->indexStrip(), nullptr);

    s.tapText("Ann Lee");
    EXPECT_EQ(s.log->lines, std::vector<std::string>{"person Ann Lee"});
    ASSERT_EQ(s.picker->viewControllers().size(), 2u);
    EXPECT_EQ(s.picker->topViewController()->title(), "Info");
    EXPECT_NE(find(s.window.get(), By::text("+44 20 7946 0958")), nullptr);
    // The card's TYPE=cell is shown under the label "mobile".
    EXPECT_NE(find(s.window.get(), By::text("mobile")), nullptr);
    EXPECT_NE(find(s.window.get(), By::text("AL")), nullptr) << "no photo: the initials in its box";

    // Identifiers count separately for each property: the work address is Ann's second e-mail,
    // hence 1, while her only phone number is 0.
    s.tapText("ann.lee@work.example");
    s.tapText("+44 20 7946 0958");
    EXPECT_EQ(s.log->lines,
              (std::vector<std::string>{"person Ann Lee", "Ann Lee record 1 email 1 ann.lee@work.example",
                                        "Ann Lee record 1 phone 0 +44 20 7946 0958"}));
    // The picker stays on the person (the delegate decides what comes next).
    EXPECT_EQ(s.picker->viewControllers().size(), 2u);

    s.tapCancel();
    EXPECT_EQ(s.log->lines.back(), "cancel");
}

TEST(PeoplePicker, ADelegateThatStopsAtThePersonAndCancelOnTheList) {
    PickerScreen s(kContacts);
    s.log->continueToPerson = false;
    s.show();
    s.tapText("Zed Okafor");
    EXPECT_EQ(s.log->lines, std::vector<std::string>{"person Zed Okafor"});
    // The person was reported, but no second page was pushed.
    EXPECT_EQ(s.picker->viewControllers().size(), 1u);
    s.tapCancel();
    EXPECT_EQ(s.log->lines, (std::vector<std::string>{"person Zed Okafor", "cancel"}));

    // Only phone numbers shown: Ann's page has no e-mail rows.
    s.log->continueToPerson = true;
    s.picker->setDisplayedProperties({ui::PersonProperty::Phone});
    // The list can still be tapped after Cancel, because this delegate only records the call and
    // leaves the picker in place.
    s.tapText("Ann Lee");
    EXPECT_EQ(find(s.window.get(), By::text("ann@example.org")), nullptr);
    // Shows that Ann's page did open, so the missing e-mail above is not just a page that never
    // came.
    EXPECT_NE(find(s.window.get(), By::text("+44 20 7946 0958")), nullptr);
}

TEST(PeoplePicker, WithoutContactsItSaysWhereTheyAreReadFrom) {
    PickerScreen s("");
    s.show();
    EXPECT_NE(find(s.window.get(), By::text("No Contacts")), nullptr);
    EXPECT_NE(find(s.window.get(), By::text("Read from contacts")), nullptr);
}

// show() is not called here: the popover places the picker's view, anchored to a plain view
// standing in for a button.
TEST(PeoplePicker, InAPopoverOnALargeScreen) {
    ui::testing::DriverOptions large;
    large.screen = {768, 1024};
    PickerScreen s(kContacts, large);
    Ref<ui::View> addButton = ui::View::viewWithFrame(makeRect(40, 120, 120, 40));
    s.window->addSubview(addButton.get());
    Ref<ui::Popover> popover = ui::Popover::popoverWithContentViewController(s.picker.get());
    s.log->popover = popover.get();
    ASSERT_TRUE(
        popover->presentPopoverFromRect(addButton->bounds(), addButton.get(), ui::kPopoverArrowAny, true));
    // Lets the animated presentation run before anything is tapped.
    s.ui.advance(0.3);
    s.tapText("Bob Adams");
    s.tapText("555-0100");
    // Bob is the second card, so record 2, and his only number has identifier 0.
    EXPECT_EQ(s.log->lines,
              (std::vector<std::string>{"person Bob Adams", "Bob Adams record 2 phone 0 555-0100"}));
    // The dismissal started by the delegate is animated, so time must pass before the popover is
    // gone and the picker's view has left its window.
    s.ui.advance(0.3);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(s.picker->view()->window(), nullptr);
}

}  // namespace
