/*
 * Builds scenes that each show one forum, announcement or chat page filled from sample records,
 * and registers them by name with a description and a lambda that does the building. Most go
 * through communityStack, which makes a leaderboard root, pushes the forum topics over it and then
 * calls a push function with the stack. A push function makes a page, gives it its thread, topic
 * or room, and pushes it; some call another push function first, so that a player's earlier page
 * lies beneath. The lobby scene does without communityStack: its page is itself the root. The
 * scenes share no state here, as each build makes its own pages.
 */
#include "app/CommunityScenes.h"

#include <functional>

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFAnnouncementControllers.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/community/OFChatRoomSelection.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/pages/community/OFPostNewMessage.h"
#include "online/pages/samples/OFCommunitySamples.h"
#include "online/pages/samples/OFDashboardSamples.h"

namespace app {
namespace {

namespace samples = OFCommunitySamples;

// A framed stack filling the window: the game tab's root (the sample
// leaderboard titled by the game), the forum topics pushed over it and what
// `push` pushes over them; the loader set up as the running client sets it,
// for the scene's length.
UiHost::Build communityStack(std::function<void(OFFramedNavigationController&)> push) {
    // The first callable makes the root page; the second receives that root, finds its stack and
    // pushes the other pages there.
    return dashboardPageStack(
        [] {
            // Held by its own type, then returned as a Ref to ui::ViewController, so that the
            // lambda's return type is the general one.
            core::Ref<OFSampleLeaderboardController> root =
                OFSampleLeaderboardController::controllerWithPages();
            root->setTitle("Varnotrek");
            return core::Ref<ui::ViewController>(root);
        },
        [push = std::move(push)](ui::ViewController* root) {
            OFFramedNavigationController* stack = framedStackOf(root);
            // Without a framed stack around the root nothing can be pushed, and the root stays
            // alone.
            if (!stack) return;
            // The topics go on before `push` runs, so whatever it pushes has them beneath.
            stack->pushViewController(samplePage<OFForumTopicListController>(&samples::topics).get(), false);
            // "dashboard-forums" passes nullptr, which makes an empty std::function. Calling that
            // would throw, so it is tested first, and the topics stay on top.
            if (push) push(*stack);
        });
}

// General's threads, as its row on the topics opens them.
void pushThreads(OFFramedNavigationController& stack) {
    auto page = samplePage<OFForumThreadListController>(&samples::threads);
    // The topic is set before the push, so the stack receives a page that already knows whose
    // threads it lists.
    page->setTopic(samples::generalTopic().get());
    stack.pushViewController(page.get(), false);
}

// A new thread in General, written and ready to post, the keyboard up under
// its body.
void pushNewThreadForm(OFFramedNavigationController& stack) {
    // The thread list goes beneath the form, as a player would come to it. The stack is then four
    // deep: leaderboard, topics, threads, form.
    pushThreads(stack);
    core::Ref<OFPostNewMessage> form = OFPostNewMessage::postNewMessageInTopic(samples::generalTopic().get());
    // Without a form the scene still shows, with the thread list on top.
    if (!form) return;
    stack.pushViewController(form.get(), false);
    form->subjectField()->setText("Lighthouse hairpin tips?");
    form->bodyField()->setText(
        "Every run I lose the car on the hairpin after the lighthouse. Braking early costs me the truck "
        "gap, drifting puts me in the kerb. How do you take it?");
    // Focus is taken last, once the form is on the stack and both fields hold their text.
    form->bodyField()->becomeFirstResponder();
}

// Pushed straight over the topics, with no thread list between: the stack is leaderboard, topics,
// announcements.
void pushAnnouncements(OFFramedNavigationController& stack) {
    auto page = samplePage<OFAnnouncementBrowserController>(&samples::announcements);
    stack.pushViewController(page.get(), false);
}

// Opens the thread directly over the topics, without pushThreads. The page is given both its
// thread and its topic, and both before the push; the sample posts alone carry neither to it here.
void pushThread(OFFramedNavigationController& stack) {
    auto page = samplePage<OFForumThreadViewController>(&samples::coastRoadPosts);
    page->setThread(samples::coastRoadThread().get());
    page->setTopic(samples::generalTopic().get());
    stack.pushViewController(page.get(), false);
}

void pushAnnouncement(OFFramedNavigationController& stack) {
    auto page = samplePage<OFAnnouncementDetailController>(&samples::winterTyresDiscussion);
    page->setThread(samples::winterTyresAnnouncement().get());
    // An announcement is shown as a thread too, but its topic is the announcements' own, not
    // General.
    page->setTopic(messaging::OFForumTopic::announcementsTopic().get());
    stack.pushViewController(page.get(), false);
}

// The room last visited above the kinds, as the list shows after a chat.
core::Ref<OFPaginatedSeries> roomsAfterAChat() {
    // The reply is a series of sections, and each section wraps a series of its own. The sections
    // are added in the order they show, so the last visited room comes first.
    core::Ref<OFPaginatedSeries> reply = OFPaginatedSeries::paginatedSeries();
    // A series of one, as a section takes a series even for a single room. The room is made with
    // the same values as the one pushChatRoomTyping opens: 12 drivers out of 20.
    core::Ref<OFPaginatedSeries> last =
        OFPaginatedSeries::paginatedSeriesWithObject(samples::room("Racers 1", 12, 20).get());
    // The title comes from the page's own constant, so the sample cannot drift from the text the
    // page uses.
    reply->addObject(OFTableSectionDescription::sectionWithTitle(
                         std::string(OFSelectChatRoomDefinitionController::kLastVisitedTitle), last.get())
                         .get());
    reply->addObject(
        OFTableSectionDescription::sectionWithTitle(std::string("Rooms"), samples::roomKinds().get()).get());
    return reply;
}

// The global rooms, as the server lists them for the lobby.
core::Ref<OFPaginatedSeries> globalRooms() {
    // The same shape as roomsAfterAChat, a series holding sections, but with the one section only:
    // no room was visited.
    core::Ref<OFPaginatedSeries> reply = OFPaginatedSeries::paginatedSeries();
    reply->addObject(
        OFTableSectionDescription::sectionWithTitle(std::string("Rooms"), samples::globalRoomKinds().get())
            .get());
    return reply;
}

// The room list as the dashboard's "Ruzez Lobby" tab sets it up.
core::Ref<ui::ViewController> lobbyTabPage() {
    auto page = samplePage<OFSelectChatRoomDefinitionController>(&globalRooms);
    // The dashboard's own set-up function is called rather than copied, so a change to the tab's
    // page shows in this scene too.
    OFTabbedDashboardController::setUpLobbyPage(*page);
    page->setTitle(globalChatRoomTabName);
    return page;
}

void pushChatRooms(OFFramedNavigationController& stack) {
    auto page = samplePage<OFSelectChatRoomDefinitionController>(&roomsAfterAChat);
    stack.pushViewController(page.get(), false);
}

// The instances of "Racers", as its row on the chat rooms opens them:
// titled with the kind's name.
void pushRacersRooms(OFFramedNavigationController& stack) {
    // The kinds of rooms lie beneath, so going back from the instances leads to the list they were
    // opened from.
    pushChatRooms(stack);
    // Loaded through OFPages and not samplePage, because this page is handed its rooms directly
    // instead of a function that answers with them.
    core::Ref<OFSelectChatRoomInstanceController> list = OFPages::load<OFSelectChatRoomInstanceController>();
    // If the page does not load, the chat rooms stay on top.
    if (!list) return;
    list->setPreLoadedChatRoomInstances(samples::racersRooms());
    list->setTitle("Racers");
    stack.pushViewController(list.get(), false);
}

// A dozen lines in "Racers 1", the player typing `line` with the keyboard up.
void pushChatRoomTyping(OFFramedNavigationController& stack, const char* line) {
    // chatLines takes a count, so a lambda wraps it into the argumentless function that the other
    // pages pass by address.
    auto page = samplePage<OFChatRoomController>([] { return samples::chatLines(12); });
    page->setRoomInstance(samples::room("Racers 1", 12, 20).get());
    stack.pushViewController(page.get(), false);
    // The bar is asked for only after the push. When there is none, the room shows without a typed
    // line or the keyboard.
    if (OFChatRoomMessageBoxController* bar = page->messageBox()) {
        bar->textEntryField()->setText(line);
        // The text is in place before the field takes focus, so the typed line is there when
        // editing starts.
        bar->textEntryField()->becomeFirstResponder();
    }
}

void pushChatRoom(OFFramedNavigationController& stack) {
    pushChatRoomTyping(stack, "On my way, save me a lane");
}

// A line longer than the field: its end shows with the caret after it.
void pushChatRoomLongLine(OFFramedNavigationController& stack) {
    pushChatRoomTyping(stack,
                       "Start without me, I am still on the coast road behind the third tunnel and the "
                       "lighthouse bend");
}

}  // namespace

// startGroup comes before the first add, so that the scenes below fall under the dashboard's
// group. Each name is what --scene takes, so renaming one breaks the command lines that use it.
void registerCommunityScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-forums",
                 "the game's forums: General, Tips & Tricks, Suggestions and the chat rooms' entry",
                 [] { return menuSceneWithUi(communityStack(nullptr)); });
    registry.add("dashboard-forum-threads",
                 "a topic's threads: General's sticky welcome, the locked rules, a followed thread and a "
                 "busy one, the compose button in the bar",
                 [] { return menuSceneWithUi(communityStack(pushThreads)); });
    registry.add("dashboard-forum-compose",
                 "a new thread in General: its subject and body written, Post in the bar, the keyboard up",
                 [] { return menuSceneWithUi(communityStack(pushNewThreadForm)); });
    registry.add(
        "dashboard-forum-thread",
        "a followed thread: the Remove From My Conversations button over four drivers' posts, the reply "
        "button in the bar",
        [] { return menuSceneWithUi(communityStack(pushThread)); });
    registry.add(
        "dashboard-announcement",
        "an announcement: its title and text, the buy button, the discussion below and the reply control",
        [] { return menuSceneWithUi(communityStack(pushAnnouncement)); });
    registry.add("dashboard-announcements",
                 "the game's announcements: the sticky winter tyres first, then three newer to older, each "
                 "with its last poster and replies",
                 [] { return menuSceneWithUi(communityStack(pushAnnouncements)); });
    registry.add("dashboard-chat-rooms",
                 "the chat rooms: the room last visited (12/20) above Lobby, Racers and Studio",
                 [] { return menuSceneWithUi(communityStack(pushChatRooms)); });
    // Given to dashboardPageStack directly and without a push function: no leaderboard or topics
    // lie under a tab's first page.
    registry.add("dashboard-lobby-tab",
                 "the \"Ruzez Lobby\" tab's page as the tabbed dashboard sets it up: the global rooms only "
                 "(Lobby, Racers, Studio)",
                 [] { return menuSceneWithUi(dashboardPageStack(lobbyTabPage)); });
    registry.add("dashboard-chat-room-instances",
                 "the Racers rooms: four instances with their drivers out of 20, the full one in red",
                 [] { return menuSceneWithUi(communityStack(pushRacersRooms)); });
    registry.add(
        "dashboard-chat-room",
        "a chat room: a dozen lines of five drivers, the message bar with a line being typed, the keyboard "
        "up",
        [] { return menuSceneWithUi(communityStack(pushChatRoom)); });
    registry.add("dashboard-chat-room-long-line",
                 "a chat room with a line longer than the message bar being typed: scrolled to its end, the "
                 "caret after it",
                 [] { return menuSceneWithUi(communityStack(pushChatRoomLongLine)); });
}

}  // namespace app
