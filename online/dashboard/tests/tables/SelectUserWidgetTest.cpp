// The select-user widget: the device's users under "Device Users" (or bare),
// a tap reaching the delegate, and a confirmed delete of the tapped user
// sending that user's removal once.
#include "online/dashboard/tables/OFSelectUserWidget.h"
#include "online/dashboard/tests/tables/TablePagesFixture.h"

using namespace tables_test;

namespace {

// Answers the list request inside the call itself, so the widget has its rows as soon as place()
// returns and no test here has to wait. Removals are only noted by user id and get no answer; the
// unused failure delegate means a failed list never occurs in these tests.
class FakeDeviceUsers : public OFDeviceUsers {
public:
    void findUsersForLocalDevice(const OFDelegate& s, const OFDelegate&) override {
        ++asked;
        // Rows follow the order of the series: row 0 is player 3, row 1 player 2 and row 2 player
        // 1. The index paths in the tests below rely on this.
        core::Ref<OFPaginatedSeries> users = players(3, 3);  // player 3, 2, 1
        s.invoke(users.get());
    }
    void removeUserFromDevice(const std::string& userId) override { removed.push_back(userId); }
    int asked = 0;
    std::vector<std::string> removed;
};

class Chooser : public core::Object, public OFSelectUserWidgetDelegate {
public:
    void selectUserWidgetDidSelectUser(OFSelectUserWidget*, OFUser* user) override {
        chosen.push_back(user->name());
    }
    std::vector<std::string> chosen;
};

class SelectUser : public TablePages {
protected:
    // Both switches are set before the appearance calls, which start the request and so build the
    // section. A new FakeDeviceUsers is made on each call, so its counts start from zero.
    void place(bool hideHeader, bool disallowEdit) {
        users = std::make_shared<FakeDeviceUsers>();
        widget = OFSelectUserWidget::widgetWithFrame(gfx::makeRect(0, 20, 320, 300), users);
        widget->setHideHeader(hideHeader);
        widget->setDisallowEdit(disallowEdit);
        window->addSubview(widget.get());
        controller()->viewWillAppear(false);
        controller()->viewDidAppear(false);
    }
    OFSelectUserController* controller() { return widget->widgetController(); }
    ui::TableView* list() { return controller()->tableView(); }

    std::shared_ptr<FakeDeviceUsers> users;
    core::Ref<OFSelectUserWidget> widget;
};

}  // namespace

TEST_F(SelectUser, ListsTheDeviceUsersUnderTheirHeaderOrBare) {
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        // The second pass replaces both the widget and its users, which is why asked is 1 in both
        // passes and not 2 in the second.
        place(hide, false);
        EXPECT_EQ(users->asked, 1);
        ASSERT_EQ(controller()->sections().size(), 1u);
        EXPECT_EQ(list()->numberOfRowsInSection(0), 3) << "no load-more row";
        core::Ref<ui::View> header = controller()->tableViewViewForHeaderInSection(list(), 0);
        if (hide) {
            // Without a header the title is unset, which is different from an empty string.
            EXPECT_FALSE(controller()->sections()[0]->title);
            EXPECT_EQ(header, nullptr);
        } else {
            EXPECT_EQ(controller()->sections()[0]->title, "Device Users");
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->accessibilityLabel(), "SelectUserWidgetHeader");
        }
        // Takes this pass's widget out of the shared window, or it would stay there beside the
        // next one.
        widget->removeFromSuperview();
    }
}

TEST_F(SelectUser, ATapTellsTheDelegateAndWithoutOneNothingBreaks) {
    place(false, false);
    controller()->tableViewDidSelectRowAtIndexPath(list(), {0, 1});  // no delegate yet
    core::Ref<Chooser> chooser(new Chooser);
    widget->setDelegate(chooser.get());
    controller()->tableViewDidSelectRowAtIndexPath(list(), {0, 1});
    // One entry only: the tap made before the delegate was set is not delivered late.
    EXPECT_EQ(chooser->chosen, std::vector<std::string>{"player 2"});
}

TEST_F(SelectUser, AConfirmedDeleteRemovesTheTappedUserOnce) {
    place(false, false);
    ASSERT_TRUE(controller()->tableViewCanEditRowAtIndexPath(list(), {0, 2}));
    // Committing the edit only opens the sheet. Row 2 is player 1, whose id "1" is what the
    // removal must carry, not the name shown in the prompt.
    controller()->tableViewCommitEditingStyle(list(), ui::TableViewCellEditingStyle::Delete, {0, 2});
    ui::ActionSheet* sheet = controller()->deleteConfirmation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(
        sheet->title(),
        "You are about to remove player 1 from this device. If player 1 is not secured then the account will "
        "be lost!");
    EXPECT_TRUE(users->removed.empty()) << "nothing before the confirmation";
    controller()->actionSheetClickedButtonAtIndex(sheet, sheet->destructiveButtonIndex());
    EXPECT_EQ(users->removed, std::vector<std::string>{"1"});
    // The row goes without an answer from the service or a second list request: 3 rows less the
    // removed one leaves 2.
    EXPECT_EQ(list()->numberOfRowsInSection(0), 2);
}

TEST_F(SelectUser, WithEditingDisallowedNoRowCanBeDeleted) {
    place(false, true);
    // Row 2 is among those refused here, though the same row can be edited in the test above, so
    // the switch alone makes the difference.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(controller()->tableViewCanEditRowAtIndexPath(list(), {0, row}));
}
