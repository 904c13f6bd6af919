// The inbox's list against the test server, made by name as the dashboard
// makes it: the player's subscriptions (a starred thread and a
// conversation) shown with their kind and title, a reload asking for the
// first page again, an empty inbox's message, and a page with no service
// running that fails its load instead of waiting.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/messaging/OFSubscriptionService.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/pages/testing/PageStage.h"
#include "platform/core/Log.h"

namespace {

using testserver::get;

class Inbox : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(messaging::OFSubscriptionService::make(parts()));
    }
    size_t listRequests() { return srv().log().count(get("subscriptions.xml")); }
    OFInboxController* inbox() { return dynamic_cast<OFInboxController*>(stage().page()); }
};

TEST_F(Inbox, ShowsTheSubscriptionsAndAReloadAsksForTheFirstPageAgain) {
    const std::string thread = "10", topic = "1";
    srv().model().messaging().subscribe(m_user, std::stoi(thread), &topic, true);
    const std::string other = std::to_string(srv().model().addUser("Bo"));
    srv().model().messaging().startConversation(srv().model(), m_user, &other);

    show("Inbox");
    ASSERT_TRUE(waitLoaded());
    ASSERT_NE(inbox(), nullptr);
    EXPECT_EQ(listRequests(), 1u);
    // The two records, then the load-more row of a paged list.
    std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 3u);
    std::sort(rows.begin(), rows.begin() + 2);
    EXPECT_EQ(rows[0], "Bo | IM Conversation");
    EXPECT_EQ(rows[1], "Welcome | Forum Posting");
    EXPECT_FALSE(inbox()->emptyDataSetMessage());
    screenshot(::testing::TempDir() + "inbox.png");  // the evidence when a row reads wrong

    inbox()->reloadDataFromServer();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(listRequests(), 2u);
    EXPECT_EQ(*srv().log().all(get("subscriptions.xml")).back().param("page"), "1");
    EXPECT_EQ(rowTexts().size(), 3u) << "reloaded, not added to";
}

TEST_F(Inbox, AnEmptyInboxSaysSo) {
    show("Inbox");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(inbox()->emptyDataSetMessage(), std::optional<std::string>("Your inbox is empty."));
}

TEST_F(Inbox, WithoutARunningServiceTheLoadFailsAndSaysWhy) {
    stopRunning<messaging::OFSubscriptionService>();
    core::LogCapture log;
    show("Inbox");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(listRequests(), 0u);
    EXPECT_EQ(inbox()->service(), nullptr);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find("no subscription service is running"), std::string::npos);
}

}  // namespace
