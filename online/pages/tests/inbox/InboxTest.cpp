// The inbox against the test server, made by name as the dashboard makes
// it: the full list of subscriptions (a starred thread and a conversation)
// with their kind, title and badge, a reload asking for the first page
// again, an empty inbox's message, a page with no service running failing
// its load; the top level's rows and badges following the unread counts;
// the IM list keeping conversations and setting the unread-IM count, the
// starred list opening a thread; one open row at a time; deleting the
// conversation whose row was used even after a reload in between, and a
// failed deletion saying so; a picked friend's conversation and the
// picker's cancel.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/client/front/ZaruZudiv.h"
#include "online/messaging/MessagingRecords.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/pages/messaging/OFInboxController.h"
#include "online/pages/messaging/OFInboxTopLevelController.h"
#include "online/pages/tests/inbox/MessagingStage.h"
#include "platform/core/Log.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

namespace {

using testserver::get;
using testserver::post;

class Inbox : public messagingtesting::MessagingStage {
protected:
    void SetUp() override {
        MessagingStage::SetUp();
        ZaruZudiv::setUnreadIMCount(0, 0, 0);
    }
    size_t listRequests() { return srv().log().count(get("subscriptions.xml")); }
    OFInboxController* inbox() { return dynamic_cast<OFInboxController*>(stage().page()); }
    // The cell on `row` of the shown table (scrolled into view).
    ui::TableViewCell* cellAt(int row) {
        ui::TableView* table = inbox()->tableView();
        table->scrollToRowAtIndexPath(ui::IndexPath{0, row}, ui::TableViewScrollPosition::Middle, false);
        stage().driver().frame();
        return table->cellForRowAtIndexPath(ui::IndexPath{0, row});
    }
    std::string titleAt(int row) {
        auto* cell = dynamic_cast<OFInboxCell*>(cellAt(row));
        return cell ? cell->titleLabel()->text() : std::string();
    }
    // Conversations of the local player with each name, each with `posts` posts by the other.
    void seedConversations(const std::vector<std::string>& names, int posts = 0) {
        for (const std::string& name : names) {
            core::Ref<OFUser> other = addPlayer(name);
            const std::string id = startConversationWith(*other);
            for (int i = 0; i < posts; ++i) postInConversation(id, std::stoi(other->userId()), "ping");
        }
    }
    void subscribeToWelcome() {
        const std::string topic = "1";
        srv().model().messaging().subscribe(m_user, 10, &topic, true);
    }
};

TEST_F(Inbox, ShowsTheSubscriptionsAndAReloadAsksForTheFirstPageAgain) {
    subscribeToWelcome();
    seedConversations({"Bo"}, 1);

    show("Inbox");
    ASSERT_TRUE(waitLoaded());
    ASSERT_NE(inbox(), nullptr);
    EXPECT_EQ(listRequests(), 1u);
    // The two records, then the load-more row of a paged list.
    std::vector<std::string> rows = rowTexts();
    ASSERT_EQ(rows.size(), 3u);
    std::sort(rows.begin(), rows.begin() + 2);
    EXPECT_EQ(rows[0], "Bo | IM Conversation | ping | 1");
    EXPECT_EQ(rows[1],
              "Welcome | Forum Posting | Keep it friendly, and no spoilers for the secret achievements. | 3");
    EXPECT_FALSE(inbox()->emptyDataSetMessage());
    screenshot(testFile("inbox.png"));  // the evidence when a row reads wrong

    struct Case {
        int row;
        bool conversation;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        auto* cell = dynamic_cast<OFInboxCell*>(cellAt(c.row));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->expandButton()->isHidden(), !c.conversation) << c.row;
        EXPECT_EQ(cell->profilePictureView()->isHidden(), !c.conversation) << c.row;
        EXPECT_EQ(cell->iconView()->frame().size.width, c.conversation ? 65 : 48) << c.row;
        EXPECT_GE(cell->frame().size.height, OFInboxCell::kMinimumHeight);
    }

    inbox()->reloadDataFromServer();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(listRequests(), 2u);
    EXPECT_EQ(srv().log().all(get("subscriptions.xml")).back().paramValue("page"), "1");
    EXPECT_EQ(rowTexts().size(), 3u) << "reloaded, not added to";
}

TEST_F(Inbox, AnEmptyInboxSaysSo) {
    show("Inbox");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(inbox()->emptyDataSetMessage(), std::optional<std::string>("Your inbox is empty."));
}

TEST_F(Inbox, WithoutARunningServiceTheLoadFailsAndSaysWhy) {
    stopRunning<messaging::OFSubscriptionService>();
    core::LogCapture log{"no subscription service is running"};
    show("Inbox");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(listRequests(), 0u);
    EXPECT_EQ(inbox()->service(), nullptr);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find("no subscription service is running"), std::string::npos);
}

TEST_F(Inbox, TheTopLevelsBadgesFollowTheUnreadCounts) {
    ZaruZudiv::setUnreadIMCount(2, 0, 1);
    core::Ref<OFInboxTopLevelController> shown = show<OFInboxTopLevelController>();
    auto* top = shown.get();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->title(), "Inbox");
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"Invitations | 1", "IM Conversations | 2", "Starred Forum Posts"}));
    ZaruZudiv::setUnreadPostCount(4);
    ZaruZudiv::setUnreadIMCount(0);
    ZaruZudiv::setUnreadInviteCount(7);
    EXPECT_EQ(top->rowCell(OFInboxTopLevelController::kPostsRow)->badgeView()->value(), 4);
    EXPECT_EQ(top->rowCell(OFInboxTopLevelController::kIMRow)->badgeView()->value(), 0);
    EXPECT_EQ(top->rowCell(OFInboxTopLevelController::kInvitationsRow)->badgeView()->value(), 7);

    tapRow(OFInboxTopLevelController::kIMRow);
    auto* conversations = waitForPage<OFInboxIMConversationsController>();
    ASSERT_NE(conversations, nullptr);
    EXPECT_EQ(conversations->title(), OFInboxIMConversationsController::kTitle);
}

// Made by name, each page and row is its own class, and the screen log and
// the crawler name it so.
TEST(InboxClasses, EachIsMadeAsItself) {
    ui::ClassRegistry registry;
    OFInboxController::registerClasses(registry);
    for (const char* name : {"OFInboxController", "OFInboxIMConversationsController",
                             "OFInboxSubscribedForumThreadsController", "OFInboxCell"}) {
        SCOPED_TRACE(name);
        const ui::ClassRegistry::ClassInfo* info = registry.find(name);
        ASSERT_NE(info, nullptr);
        core::Ref<core::Object> made = info->make();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->className(), name);
    }
}

TEST_F(Inbox, TheFilteredListsKeepTheirKindAndSetTheirUnreadCounts) {
    // The server pages by two: the conversations fill the first page, the thread starts the next.
    seedConversations({"Bo"}, 2);
    seedConversations({"Cy"});
    show("InboxIMConversations");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(inbox()->title(), "IM Conversations");
    EXPECT_EQ(titleAt(0), "Bo");
    EXPECT_EQ(titleAt(1), "Cy");
    EXPECT_EQ(ZaruZudiv::unreadIMCount(), 1) << "the conversations with unread posts";

    subscribeToWelcome();  // now the first page: the thread and Bo's conversation
    ZaruZudiv::setUnreadIMCount(0);
    show("InboxSubscribedForumThreads");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(inbox()->title(), "Starred Threads");
    EXPECT_EQ(titleAt(0), "Welcome");
    auto* threads = dynamic_cast<OFInboxController*>(stage().page());
    EXPECT_EQ(threads->recordAtIndexPath(ui::IndexPath{0, 1}), nullptr) << "no conversation";
    EXPECT_EQ(ZaruZudiv::unreadPostCount(), 1);
    EXPECT_EQ(ZaruZudiv::unreadIMCount(), 0) << "the thread list leaves the IM count alone";
    tapRow(0);
    auto* thread = waitForPage<OFForumThreadViewController>();
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(thread->thread(), nullptr);
    EXPECT_EQ(thread->thread()->title, "Welcome");
    EXPECT_TRUE(thread->thread()->isSubscribed);
}

TEST_F(Inbox, DeletingRemovesTheConversationWhoseRowWasUsedEvenAfterAReload) {
    seedConversations({"Bo", "Cy", "Dee"});
    const std::vector<std::string> ids = srv().model().messaging().subscribedDiscussions(m_user);
    ASSERT_EQ(ids.size(), 3u);
    show("InboxIMConversations");
    ASSERT_TRUE(waitLoaded());

    // Only one open row at a time.
    dynamic_cast<OFInboxCell*>(cellAt(0))->toggleExpansion();
    EXPECT_TRUE(inbox()->isExpandedAtIndexPath(ui::IndexPath{0, 0}));
    dynamic_cast<OFInboxCell*>(cellAt(2))->toggleExpansion();  // Cy's row, under Bo's action row
    EXPECT_FALSE(inbox()->isExpandedAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_EQ(titleAt(1), "Cy");
    ASSERT_TRUE(inbox()->isExpandedAtIndexPath(ui::IndexPath{0, 1}));
    auto* actions = dynamic_cast<OFInboxIMActionCell*>(cellAt(2));
    ASSERT_NE(actions, nullptr) << "the action row under Cy's";
    stage().driver().tap(actions->deleteButton());
    ASSERT_NE(inbox()->deleteSheet(), nullptr);
    EXPECT_EQ(inbox()->deleteSheet()->title(), "Deleting IM");
    EXPECT_EQ(inbox()->discussionIdToDelete(), std::optional<std::string>(ids[1]));

    // Meanwhile Bo's conversation goes and the list reloads: Cy moves up.
    srv().model().messaging().deleteConversation(m_user, std::stoi(ids[0]), &ids[0]);
    inbox()->reloadDataFromServer();
    ASSERT_TRUE(waitLoaded());
    inbox()->actionSheetClickedButtonAtIndex(inbox()->deleteSheet(),
                                             inbox()->deleteSheet()->destructiveButtonIndex());
    ASSERT_TRUE(stage().waitUntil(
        [&] { return srv().log().count(post("discussions/" + ids[1] + "/delete.xml")) == 1; }));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(srv().model().messaging().subscribedDiscussions(m_user), (std::vector<std::string>{ids[2]}));
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        return titleAt(0) == "Dee";
    })) << "the list reloads after the deletion";
}

TEST_F(Inbox, AFailedDeletionSaysSoAndReloads) {
    seedConversations({"Bo"});
    const std::string id = srv().model().messaging().subscribedDiscussions(m_user).front();
    show("InboxIMConversations");
    ASSERT_TRUE(waitLoaded());
    dynamic_cast<OFInboxCell*>(cellAt(0))->toggleExpansion();
    dynamic_cast<OFInboxIMActionCell*>(cellAt(1))->deletePressed();
    ASSERT_NE(inbox()->deleteSheet(), nullptr);
    const size_t loads = listRequests();
    srv().on(post("discussions/" + id + "/delete.xml")).times(1).reply(testserver::Reply::status(500));
    inbox()->actionSheetClickedButtonAtIndex(inbox()->deleteSheet(),
                                             inbox()->deleteSheet()->destructiveButtonIndex());
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(alertText(), std::string("Error / ") + OFInboxController::kDeleteErrorMessage);
    ASSERT_TRUE(stage().waitUntil([&] { return listRequests() > loads; }));
    EXPECT_EQ(srv().model().messaging().subscribedDiscussions(m_user).size(), 1u);
}

TEST_F(Inbox, APickedFriendGetsAConversationAndCancellingEnablesComposeAgain) {
    core::Ref<OFUser> bo = addPlayer("Bo");
    show("InboxIMConversations");
    ASSERT_TRUE(waitLoaded());
    auto* list = dynamic_cast<OFInboxIMConversationsController*>(inbox());
    ASSERT_NE(list, nullptr);
    ui::BarButtonItem* compose = list->navigationItem()->rightBarButtonItem();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->systemItem(), ui::BarButtonSystemItem::Compose);
    compose->setEnabled(false);  // as while the picker shows
    list->pickerCancelled();
    EXPECT_TRUE(compose->isEnabled());

    list->pickerFinishedWithSelectedUser(bo.get());
    auto* page = waitForPage<OFConversationController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(srv().log().only(post("discussions.xml")).paramValue("discussion[other_user_id]"),
              bo->userId());
    EXPECT_EQ(page->conversationId(), std::optional<std::string>(lastConversationId()));
    EXPECT_EQ(page->title(), "Bo");
    EXPECT_EQ(list->pendingConversationUser(), nullptr);
}

}  // namespace
