// Choosing a chat room and chatting, against the test server: the room
// kinds of the asked scope, a kind with several instances listing them
// ("n/m", red when full), a kind with one joined directly, a full room
// ending on its dead end, the "Last Visited Room" section added once; in
// the room a line POSTs chat_message[message], a failed send keeps it, new
// lines arrive through the main poller at the chat interval only while the
// page shows, a page shown again rejoins, and the keyboard resizes the page
// on a small screen and scrolls it 85 points on a large one.
#include <gtest/gtest.h>

#include "online/client/net/OFPoller.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/community/OFChatRoomSelection.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/tests/community/CommunityStage.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/KeyboardMode.h"
#include "platform/ui/views/Device.h"

namespace {

using testserver::get;
using testserver::post;

class Chat : public communitytesting::CommunityStage {
protected:
    void SetUp() override {
        CommunityStage::SetUp();
        registerRunning(messaging::OFChatRoomDefinitionService::make(parts()));
        m_instances = registerRunning(messaging::OFChatRoomInstanceService::make(parts()));
        registerRunning(messaging::OFChatMessageService::make(parts()));
        // The main poller as the running client keeps it: chat lines registered,
        // a first join clearing their cache and polling at once.
        m_poller = OFPoller::pollerWithProvider(m_provider.get(), "users/@me/activities.xml");
        m_poller->registerResourceClass(&messaging::OFChatMessage::kClass);
        m_instances->setMessagePolling([poller = m_poller.get()] {
            poller->clearCacheForResourceClass(&messaging::OFChatMessage::kClass);
            poller->pollNow();
        });
        m_instances->setPoller([this] { return m_poller.get(); });
    }
    void TearDown() override {
        CommunityStage::TearDown();
        m_poller = nullptr;
    }
    // The room list with every kind of room.
    OFSelectChatRoomDefinitionController* showEveryRoomKind() {
        core::Ref<OFSelectChatRoomDefinitionController> page =
            OFPages::load<OFSelectChatRoomDefinitionController>();
        auto* rooms = page.get();
        if (!rooms) return nullptr;
        rooms->setIncludeApplicationRooms(true);
        rooms->setIncludeDeveloperRooms(true);
        show(rooms);
        EXPECT_TRUE(waitLoaded());
        return rooms;
    }
    // Joins "Racers 1" (the application kind's only room) from the list.
    OFChatRoomController* joinRacers() {
        if (!showEveryRoomKind()) return nullptr;
        tapRow(1);
        return waitForPage<OFChatRoomController>();
    }
    size_t polls() { return srv().log().count(get("users/@me/activities.xml")); }
    void popTop() {
        stage().navigation()->popViewControllerAnimated(true);
        settle();
    }

    core::Ref<messaging::OFChatRoomInstanceService> m_instances;
    core::Ref<OFPoller> m_poller;
};

TEST_F(Chat, AKindWithSeveralRoomsListsThemAndOneWithASingleRoomIsJoinedDirectly) {
    OFSelectChatRoomDefinitionController* rooms = showEveryRoomKind();
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->title(), "Chat Rooms");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Lobby", "Racers", "Studio"}));
    EXPECT_EQ(srv().log().only(get("chat_room_definitions.xml")).paramValue("include_last_visited_room"),
              "1");

    tapRow(0);
    auto* instances = waitForPage<OFSelectChatRoomInstanceController>();
    ASSERT_NE(instances, nullptr) << "two rooms of the kind: their list";
    EXPECT_EQ(instances->title(), "Lobby") << "the list is titled with its kind";
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Lobby 1 | 3/50", "Lobby 2 | 0/50"}));
    EXPECT_EQ(srv().log().count(get("chat_room_instances/join")), 0u) << "nothing joined yet";
    popTop();

    tapRow(1);
    auto* chat = waitForPage<OFChatRoomController>();
    ASSERT_NE(chat, nullptr) << "one room of the kind: joined at once";
    EXPECT_EQ(chat->title(), "Racers 1");
    EXPECT_EQ(srv().log().only(get("chat_room_instances/join")).paramValue("chat_room_instance_id"), "201");
    ASSERT_TRUE(waitForEmptyMessage(*chat)) << "the room's first poll answered";
    EXPECT_EQ(chat->emptyDataSetMessage(), OFChatRoomController::kNoDataMessage);

    // Back on the list: the room just left on top, once however often it shows.
    for (int visit = 0; visit < 2; ++visit) {
        popTop();
        ASSERT_EQ(stage().page(), rooms);
        EXPECT_EQ(rooms->sections().front()->title, OFSelectChatRoomDefinitionController::kLastVisitedTitle);
        EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"Racers 1 | 1/20"})) << "the room as it was tapped";
        EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"Lobby", "Racers", "Studio"}));
        if (visit == 0) {
            tapRow(0, 0);
            ASSERT_NE(waitForPage<OFChatRoomController>(), nullptr) << "the last room joins again";
        }
    }
}

// A kind whose rooms cannot be downloaded ends on the dead end that says
// so, and nothing is joined; the kinds' list stays below it.
TEST_F(Chat, AKindWhoseRoomsFailToDownloadEndsOnItsDeadEnd) {
    OFSelectChatRoomDefinitionController* rooms = showEveryRoomKind();
    ASSERT_NE(rooms, nullptr);
    srv().on(get("chat_room_instances.xml")).times(1).reply(testserver::Reply::status(500));
    tapRow(0);  // "Lobby": two rooms
    auto* deadEnd = waitForPage<OFDeadEndErrorController>();
    ASSERT_NE(deadEnd, nullptr);
    EXPECT_EQ(deadEnd->message(), OFSelectChatRoomDefinitionController::kDownloadFailedMessage);
    EXPECT_EQ(srv().log().count(get("chat_room_instances.xml")), 1u);
    EXPECT_EQ(srv().log().count(get("chat_room_instances/join")), 0u);
    for (const auto& page : stage().navigation()->viewControllers())
        EXPECT_EQ(dynamic_cast<OFSelectChatRoomInstanceController*>(page.get()), nullptr) << "no room list";
    popTop();
    EXPECT_EQ(stage().page(), rooms);
}

TEST_F(Chat, AFullRoomEndsOnItsDeadEndAndItsCountShowsRed) {
    ASSERT_NE(showEveryRoomKind(), nullptr);
    tapRow(2);
    auto* deadEnd = waitForPage<OFDeadEndErrorController>();
    ASSERT_NE(deadEnd, nullptr);
    EXPECT_EQ(deadEnd->message(), OFSelectChatRoomInstanceController::kRoomFullMessage);
    EXPECT_EQ(srv().log().count(get("chat_room_instances/join")), 1u);

    struct Case {
        int users, maximum;
        gfx::Color ink;
    };
    for (const Case& c :
         {Case{20, 20, OFCommunityLook::kFullRoomInk}, Case{19, 20, OFCommunityLook::kMutedInk}}) {
        core::Ref<ui::TableViewCell> made = OFControllerLoader::loadCell("ChatRoomInstance", nullptr);
        auto* cell = dynamic_cast<OFChatRoomInstanceCell*>(made.get());
        ASSERT_NE(cell, nullptr);
        core::Ref<core::Object> record = messaging::OFChatRoomInstance::kClass.create();
        auto& room = dynamic_cast<messaging::OFChatRoomInstance&>(*record);
        room.roomName = "Pit Lane";
        room.numUsersInRoom = c.users;
        room.maxNumUsersInRoom = c.maximum;
        cell->changeResource(&room);
        auto* count = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(2));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), std::to_string(c.users) + "/" + std::to_string(c.maximum));
        EXPECT_EQ(count->textColor(), c.ink) << c.users;
    }
    EXPECT_EQ(OFChatRoomDefinitionCell::getChatIconForChatType("global_room", true), "OFIconChatFull.png");
    EXPECT_EQ(OFChatRoomDefinitionCell::getChatIconForChatType("developer_room", false), "OFIconChat.png");
}

TEST_F(Chat, ALinePostsTheMessageAndNewLinesArriveThroughThePollerOnlyWhileThePageShows) {
    OFChatRoomController* chat = joinRacers();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(m_poller->getPollingFrequency(), 3) << "the chat interval while the page shows";
    ASSERT_TRUE(stage().waitUntil([&] { return polls() >= 1; })) << "a first join polls at once";

    ui::TextField* field = chat->messageBox()->textEntryField();
    field->setText("hi");
    chat->messageBox()->setProvider(m_provider.get());
    chat->messageBox()->send();
    EXPECT_EQ(field->text(), "") << "the field empties as the line goes";
    ASSERT_TRUE(stage().waitUntil([&] { return srv().log().count(post("chat_messages.xml")) == 1; }));
    EXPECT_EQ(srv().log().only(post("chat_messages.xml")).paramValue("chat_message[message]"), "hi");

    const std::string longLine =
        "evening all, keep left after the lighthouse: the hairpin is tighter than it looks and the kerb "
        "throws you into the oncoming lane every single time";
    srv().model().messaging().sayInRoom(201, 0, "Bo", longLine);
    const size_t before = polls();
    stage().driver().advance(3);
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().frame();
        return chat->numCellsInTable() == 2;
    })) << "the next poll brings both lines";
    EXPECT_GT(polls(), before);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Ann | hi", "Bo | " + longLine}))
        << "newest at the bottom";
    // Each row as high as its line's own cell: the long line's grows.
    ui::TableView* table = chat->tableView();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), OFChatRoomChatMessageCell::kMinimumHeight);
    EXPECT_GT(table->rectForRowAtIndexPath({0, 1}).height(), OFChatRoomChatMessageCell::kMinimumHeight);

    popTop();
    EXPECT_EQ(m_poller->getPollingFrequency(), 0)
        << "the poller's earlier period (stopped) once the page goes";
    const size_t afterLeaving = polls();
    // Three of the earlier periods on the stepped clock, each with its frame:
    // a poller still running would have asked by now.
    for (int i = 0; i < 3; ++i) {
        stage().driver().advance(3);
        stage().driver().frame();
    }
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(polls(), afterLeaving);
}

TEST_F(Chat, AFailedSendKeepsTheTypedLine) {
    OFChatRoomController* chat = joinRacers();
    ASSERT_NE(chat, nullptr);
    srv().on(post("chat_messages.xml")).times(1).reply(testserver::Reply::status(500));
    chat->messageBox()->setProvider(m_provider.get());
    ui::TextField* field = chat->messageBox()->textEntryField();
    field->setText("see you at the lighthouse");
    chat->messageBox()->send();
    field->setText("and bring tea");  // typed while the line is on its way
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(field->text(), "see you at the lighthouse and bring tea");
}

TEST_F(Chat, APageShownAgainRejoinsAndARefusalTakesItAwayWithRoomFull) {
    OFChatRoomController* chat = joinRacers();
    ASSERT_NE(chat, nullptr);
    core::Ref<ui::ViewController> pushed = ui::ViewController::viewController();
    pushed->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 400)).get());
    stage().navigation()->pushViewController(pushed.get(), true);
    settle();
    EXPECT_EQ(m_poller->getPollingFrequency(), 0);
    srv().on(get("chat_room_instances/join")).times(1).reply(testserver::Reply::status(403));
    popTop();
    ASSERT_TRUE(stage().waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(srv().log().count(get("chat_room_instances/join")), 2u) << "shown again: rejoined";
    EXPECT_EQ(alertText(), "Room Full! / Sorry, you've lost your spot due to inactivity.");
    settle();
    EXPECT_NE(stage().page(), chat) << "the page leaves";
}

TEST_F(Chat, TheKeyboardResizesThePageOnASmallScreenAndScrollsItOnALargeOne) {
    const ui::testing::KeyboardMode screenKeyboard("screen");  // the on-screen keyboard, as on a touch screen
    OFChatRoomController* chat = joinRacers();
    ASSERT_NE(chat, nullptr);
    const float fullHeight = chat->tableView()->frame().size.height;
    chat->messageBox()->textEntryField()->becomeFirstResponder();
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return chat->isKeyboardShown();
    }));
    ui::TableView* table = chat->tableView();
    EXPECT_LT(table->frame().size.height, fullHeight) << "the page makes room for the keyboard";
    EXPECT_FALSE(chat->navigationController()->isNavigationBarHidden()) << "the back button stays";
    EXPECT_LE(table->contentOffset().y,
              std::max(0.f, table->contentSize().height - table->frame().size.height))
        << "never past the end of the table";
    EXPECT_TRUE(chat->messageBox()->textEntryField()->isFirstResponder());
    chat->messageBox()->toggleKeyboardNow();
    ASSERT_TRUE(stage().waitUntil([&] {
        settle();
        return !chat->isKeyboardShown();
    }));
    EXPECT_EQ(chat->tableView()->frame().size.height, fullHeight);
    EXPECT_EQ(chat->tableView()->contentOffset().y, 0) << "never above the top";

    ui::Screen& screen = ui::Screen::mainScreen();
    const gfx::Rect small = screen.bounds();
    screen.setBounds(gfx::makeRect(0, 0, 768, 1024));
    chat->keyboardWillShow(core::Value{});
    chat->keyboardWillShow(core::Value{});  // a second show without a hide moves nothing more
    settle();
    EXPECT_EQ(chat->tableView()->contentOffset().y, OFChatRoomController::kKeyboardAdjustment);
    EXPECT_EQ(chat->tableView()->frame().size.height, fullHeight) << "a large screen keeps the page's size";
    screen.setBounds(small);
}

}  // namespace
