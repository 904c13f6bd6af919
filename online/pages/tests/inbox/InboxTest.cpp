// The inbox's list against the test server: the player's subscriptions (a
// starred thread and a conversation) shown with their kind and title, a
// reload asking for the first page again, and an empty inbox's message.
#include <gtest/gtest.h>

#include "online/client/testing/LoggedInClient.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/messaging/MessagingRecords.h"
#include "online/pages/messaging/OFInboxController.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Window.h"

namespace {

using testserver::get;

class Inbox : public clienttesting::LoggedInClient {
protected:
    void SetUp() override {
        LoggedInClient::SetUp();
        service_ = messaging::OFSubscriptionService::make(parts());
        page_ = OFInboxController::controllerWithService(*service_);
        // The dashboard's stack: its loading indicator shows while the page loads.
        nav_ = OFNavigationController::controllerWithRootViewController(page_.get());
        window_ = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window_->setHidden(false);
    }
    void TearDown() override {
        window_ = nullptr;
        nav_ = nullptr;
        page_ = nullptr;
        service_ = nullptr;
        LoggedInClient::TearDown();
    }
    size_t listRequests() { return srv().log().count(get("subscriptions.xml")); }
    // Shows the page (its first request) and waits for the answer.
    void showAndLoad() {
        nav_->view()->setFrame(gfx::makeRect(0, 0, 320, 480));
        window_->addSubview(nav_->view());
        ASSERT_TRUE(until([&] { return listRequests() == 1 && !page_->isShowingLoadingScreen(); }));
    }
    // The kind and title the row's cell shows.
    std::string rowText(int row) {
        const ui::IndexPath path(0, row);
        page_->tableView()->layoutSubviews();
        auto* cell = dynamic_cast<OFInboxCell*>(page_->tableView()->cellForRowAtIndexPath(path));
        return cell ? cell->typeLabel()->text() + ": " + cell->textLabel()->text() : "(no cell)";
    }

    core::Ref<messaging::OFSubscriptionService> service_;
    core::Ref<OFInboxController> page_;
    core::Ref<OFNavigationController> nav_;
    core::Ref<ui::Window> window_;
};

TEST_F(Inbox, ShowsTheSubscriptionsAndAReloadAsksForTheFirstPageAgain) {
    const std::string thread = "10", topic = "1";
    srv().model().messaging().subscribe(user_, std::stoi(thread), &topic, true);
    const std::string other = std::to_string(srv().model().addUser("Bo"));
    srv().model().messaging().startConversation(srv().model(), user_, &other);

    showAndLoad();
    // The two records, then the load-more row of a paged list.
    ASSERT_EQ(page_->tableView()->numberOfRowsInSection(0), 3);
    std::vector<std::string> rows = {rowText(0), rowText(1)};
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Forum Posting: Welcome", "IM Conversation: Bo"}));
    EXPECT_FALSE(page_->emptyDataSetMessage());

    page_->reloadDataFromServer();
    ASSERT_TRUE(until([&] { return listRequests() == 2 && !page_->isShowingLoadingScreen(); }));
    const auto requests = srv().log().all(get("subscriptions.xml"));
    EXPECT_EQ(*requests.back().param("page"), "1");
    EXPECT_EQ(page_->tableView()->numberOfRowsInSection(0), 3) << "reloaded, not added to";
}

TEST_F(Inbox, AnEmptyInboxSaysSo) {
    showAndLoad();
    EXPECT_EQ(page_->emptyDataSetMessage(), std::optional<std::string>("Your inbox is empty."));
}

}  // namespace
