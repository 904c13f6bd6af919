// The select-user widget against the local test server through the user
// service, with the game's bundle: it lists the accounts the server keeps
// for this device (and not another device's) under the header from its
// interface file, and a confirmed delete of the tapped account sends its
// removal once, after which the server no longer lists it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFSelectUserWidget.h"
#include "online/services/testing/ServicesNet.h"
#include "online/services/users/OFServiceDeviceUsers.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Window.h"

namespace {

using testserver::get;

// Used to seed the accounts, to make the service and to match the logged requests; all three have
// to agree for the list to hold anyone.
constexpr const char* kDevice = "select-user-device";

// Runs the widget on real requests: the model is seeded directly, the widget reads it through the
// user service, and the tests compare three views of the result, namely the widget's sections, the
// server's request log and the server's model. Answers come later than the calls that ask for
// them, so each step waits before it checks.
class SelectUserServer : public servicestesting::ServicesNet {
protected:
    void SetUp() override {
        // The base is set up before the first use of srv() and torn down after the widget has been
        // let go.
        ServicesNet::SetUp();
        m_ann = srv().model().addUser("Ann");
        m_bob = srv().model().addUser("Bob");
        // Cat's id stays local because she serves only as the account that must not be listed.
        const int cat = srv().model().addUser("Cat");
        srv().model().deviceAccounts().add(kDevice, m_ann);
        srv().model().deviceAccounts().add(kDevice, m_bob);
        srv().model().deviceAccounts().add("another-device", cat);
        core::testing::useBuildAssetsAsMainBundle();
        OFControllerLoader::setAssetFileSuffix("Of");
        m_window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        m_window->setHidden(false);
    }
    void TearDown() override {
        // The widget is null if the test stopped before making it. It is released ahead of the
        // window and of the base's tear-down, since its user source was made from the store's
        // users.
        if (m_widget) m_widget->removeFromSuperview();
        m_widget = nullptr;
        m_window = nullptr;
        // The main bundle is shared by the whole process, so it is cleared for the tests that
        // follow.
        core::Bundle::setMainBundle(nullptr);
        ServicesNet::TearDown();
    }
    // Places the widget and waits for the server's list.
    void place() {
        m_widget = OFSelectUserWidget::widgetWithFrame(
            gfx::makeRect(0, 20, 320, 400),
            OFServiceDeviceUsers::make(core::keepAlive(&store->users()), kDevice));
        m_window->addSubview(m_widget.get());
        controller()->viewWillAppear(false);
        controller()->viewDidAppear(false);
        // Returning only once a section exists lets the caller read the rows straight away.
        ASSERT_TRUE(waitUntil([&] { return !controller()->sections().empty(); }));
    }
    OFSelectUserController* controller() { return m_widget->widgetController(); }
    ui::TableView* list() { return controller()->tableView(); }
    // Flattens the sections in display order. The cast is unchecked, which holds because the
    // records listed here are all users.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& section : controller()->sections())
            for (const auto& record : section->page->objects())
                out.push_back(static_cast<OFUser&>(*record).name());
        return out;
    }

    // As a member it is built before SetUp sets the suffix and destroyed after TearDown, so it
    // spans all use of the loader.
    OFControllerLoader::Settings loaderSettings;  // the loader's for the test
    int m_ann = 0, m_bob = 0;
    core::Ref<ui::Window> m_window;
    core::Ref<OFSelectUserWidget> m_widget;
};

TEST_F(SelectUserServer, ListsThisDevicesAccountsAndRemovesTheTappedOne) {
    place();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(srv().log().count(get("users/for_device.xml").param("udid", kDevice)), 1u);
    ASSERT_EQ(list()->numberOfRowsInSection(0), 2) << "no load-more row";
    // Capturing starts here so that only lines logged while the header is made count. The front()
    // in the message below is evaluated only when the check fails, so it is not called on an empty
    // list.
    core::LogCapture log;
    core::Ref<ui::View> header = controller()->tableViewViewForHeaderInSection(list(), 0);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->backgroundColor()) << "the file's strip, not the plain stand-in";
    // The cast gives null both when no view has tag 1 and when that view is not a label.
    auto* title = dynamic_cast<ui::Label*>(header->viewWithTag(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Device Users");

    // Bob's row (the second) is deleted and confirmed.
    controller()->tableViewCommitEditingStyle(list(), ui::TableViewCellEditingStyle::Delete, {0, 1});
    ui::ActionSheet* sheet = controller()->deleteConfirmation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(),
              "You are about to remove Bob from this device. If Bob is not secured then the account will be "
              "lost!");
    controller()->actionSheetClickedButtonAtIndex(sheet, sheet->destructiveButtonIndex());
    // Waits for the removal to finish before the log and the model are read.
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().log().count(get("users/remove_from_device.xml")), 1u);
    // The count above allows one removal of any kind; this one requires that same request to name
    // Bob and this device. Together they rule out a second removal with other values.
    EXPECT_EQ(srv().log().count(get("users/remove_from_device.xml")
                                    .param("user_id", std::to_string(m_bob))
                                    .param("udid", kDevice)),
              1u);
    // First the widget's own rows, then the server's record: either could be right while the other
    // still held Bob.
    EXPECT_EQ(names(), std::vector<std::string>{"Ann"});
    EXPECT_EQ(srv().model().deviceAccounts().usersOf(kDevice), std::vector<int>{m_ann});

    // The next list comes from the server without him.
    m_widget->reloadUserList();
    // The widget shows only Ann even before this reload, so the names alone would prove nothing.
    // Waiting for the second list request, and then for it to settle, makes the last check read
    // the server's new answer.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(get("users/for_device.xml")) == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(names(), std::vector<std::string>{"Ann"});
}

}  // namespace
