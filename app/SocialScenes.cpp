#include "app/SocialScenes.h"

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/social/OFFriendPickerController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFWhosPlayingController.h"
#include "online/services/social/OFFriendsService.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/popover/Popover.h"

namespace app {
namespace {

// A section of the profile's reply: its identifier and a page header
// counting `total` records.
core::Ref<OFTableSectionDescription> countedSection(const char* identifier, uint32_t total) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    page->setHeader(OFPaginatedSeriesHeader::withValues(0, 1, 1, 25, total).get());
    core::Ref<OFTableSectionDescription> section =
        OFTableSectionDescription::sectionWithTitle(std::nullopt, page.get());
    section->identifier = identifier;
    return section;
}

// Marta's profile (online, 12 friends, 3 games), pushed over the sample
// leaderboard she was picked from.
void pushMartasProfile(ui::ViewController* leaderboard) {
    OFFramedNavigationController* stack = framedStackOf(leaderboard);
    if (!stack) return;
    core::Ref<OFUser> marta = OFDashboardSamples::bannerPlayer(41, "Marta", 2310, "Varnotrek", true);
    core::Ref<OFProfileController> page =
        OFProfileController::getProfileControllerForUser(marta.get(), stack);
    if (!page) return;
    core::Ref<OFPaginatedSeries> profile = OFPaginatedSeries::paginatedSeries();
    profile->addObject(countedSection("friends", 12).get());
    profile->addObject(countedSection("games", 3).get());
    stack->pushViewController(page.get(), false, marta.get());
    page->setProfile(profile.get());
}

// Marta's profile with "Flag" tapped: the confirmation sheet the running
// client's screens show over the dashboard.
void flagMarta(ui::ViewController* leaderboard) {
    pushMartasProfile(leaderboard);
    OFFramedNavigationController* stack = framedStackOf(leaderboard);
    auto* page = stack ? dynamic_cast<OFProfileController*>(stack->topViewController()) : nullptr;
    if (page) page->onFlag();
}

core::Ref<ui::ViewController> sampleLeaderboard() {
    core::Ref<OFSampleLeaderboardController> list = OFSampleLeaderboardController::controllerWithPages();
    list->setTitle("Varnotrek");  // the game tab's root, as the pages are reached in the game
    return list;
}

// The friends who play the game, as the friends service answers: "Online
// Now" and "All" (each answer's players numbered on from the last).
struct WhosPlayingFriend {
    const char* name;
    uint32_t gamerScore, scoreInGame;
    bool online;
};
core::Ref<OFTableSectionDescription> whosPlayingSection(const char* title,
                                                        std::initializer_list<WhosPlayingFriend> friends,
                                                        int& lastId) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    for (const WhosPlayingFriend& f : friends) {
        const core::Ref<core::Object> made = OFGamePlayer::kClass.create();
        auto* player = dynamic_cast<OFGamePlayer*>(made.get());
        if (!player) continue;
        player->user =
            OFDashboardSamples::bannerPlayer(++lastId, f.name, f.gamerScore, "Varnotrek", f.online);
        player->applicationId = "1";
        player->applicationGamerscore = f.scoreInGame;
        page->addObject(player);
    }
    page->setHeader(
        OFPaginatedSeriesHeader::withValues(0, 1, 1, 25, static_cast<uint32_t>(page->count())).get());
    return OFTableSectionDescription::sectionWithTitle(std::string(title), page.get());
}

// Pushed over the sample leaderboard, as the game's page opens it.
void pushWhosPlaying(ui::ViewController* leaderboard) {
    OFFramedNavigationController* stack = framedStackOf(leaderboard);
    core::Ref<OFWhosPlayingController> page =
        samplePage<OFWhosPlayingController>("WhosPlaying", [lastId = 60]() mutable {
            core::Ref<OFPaginatedSeries> reply = OFPaginatedSeries::paginatedSeries();
            reply->addObject(whosPlayingSection("Online Now",
                                                {{"Marta", 2310, 940, true}, {"Jonas", 1475, 610, true}},
                                                lastId)
                                 .get());
            reply->addObject(whosPlayingSection("All",
                                                {{"Ines", 3020, 1200, false},
                                                 {"Tomasz", 880, 455, false},
                                                 {"Keiko", 1990, 320, false},
                                                 {"Rafael", 640, 75, false}},
                                                lastId)
                                 .get());
            return reply;
        });
    if (!stack || !page) return;
    page->setApplicationName("Varnotrek");
    page->setApplicationId("1");
    stack->pushViewController(page.get(), false);
}

// The players the local player follows, by name, with the game each last
// played: names in Latin, Cyrillic, Japanese, Korean and Chinese letters.
core::Ref<OFPaginatedSeries> followedPlayers() {
    struct Friend {
        const char* name;
        uint32_t gamerScore;
        const char* lastPlayed;
    };
    static constexpr Friend kFriends[] = {{"Ines", 3020, "Varnotrek"},   {"佐藤恵子", 1990, "Varnotrek"},
                                          {"Jonas", 1475, "Other Road"}, {"王小明", 880, "Varnotrek"},
                                          {"Алёна", 1120, "Varnotrek"},  {"김민준", 760, "Night Drift"},
                                          {"Marta", 2310, "Varnotrek"}};
    core::Ref<OFPaginatedSeries> reply = OFPaginatedSeries::paginatedSeries();
    int id = 70;
    for (const Friend& f : kFriends)
        reply->addObject(
            OFDashboardSamples::bannerPlayer(++id, f.name, f.gamerScore, f.lastPlayed, false).get());
    return reply;
}

// The inbox's place in the scenes: a page with its compose button, the
// picker's opener (the picker only keeps it for its answer).
class SceneComposer : public ui::ViewController, public OFFriendPickerDelegate {
public:
    static core::Ref<SceneComposer> page() {
        core::Ref<SceneComposer> made(new SceneComposer);
        made->init();
        made->setTitle("Inbox");
        made->navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Compose, nullptr, {}).get());
        return made;
    }
    void pickerFinishedWithSelectedUser(OFUser*) override {}
};

constexpr const char* kComposePrompt = "Select a friend to message";

// The picker as it comes over the dashboard on a phone: its own framed
// stack over the whole screen.
core::Ref<ui::ViewController> friendPicker() {
    core::Ref<OFFriendPickerController> picker = samplePage<OFFriendPickerController>(&followedPlayers);
    if (picker) picker->prepare(SceneComposer::page().get(), kComposePrompt, "");
    return picker;
}

// On a large screen: in a popover from the inbox's compose button.
void friendPickerPopover(UiHost& host, ui::Window* window) {
    core::Ref<SceneComposer> inbox = SceneComposer::page();
    dashboardPageStack([inbox] { return core::Ref<ui::ViewController>(inbox); })(host, window);
    window->layoutIfNeeded();  // the bar's buttons in place before the arrow points at one
    core::Ref<OFFriendPickerController> picker = samplePage<OFFriendPickerController>(&followedPlayers);
    if (!picker) return;
    picker->prepare(inbox.get(), kComposePrompt, "");
    picker->navigationItem()->setRightBarButtonItem(nullptr);
    core::Ref<ui::Popover> popover = ui::Popover::popoverWithContentViewController(
        OFNavigationController::controllerWithRootViewController(picker.get()).get());
    popover->presentPopoverFromBarButtonItem(inbox->navigationItem()->rightBarButtonItem(),
                                             ui::kPopoverArrowAny, false);
    host.keeps(popover.get());
    host.atEnd([popover] { popover->dismissPopoverAnimated(false); });
}

}  // namespace

void registerSocialScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "dashboard-profile",
        "another player's profile: her banner, 12 friends and 3 games, and the follow, message and flag "
        "buttons",
        [] { return menuSceneWithUi(dashboardPageStack(sampleLeaderboard, pushMartasProfile)); });
    registry.add("dashboard-profile-flag",
                 "another player's profile with Flag tapped: the sheet asking whether to submit an abuse "
                 "report, \"Yes, Report\" and \"Cancel\"",
                 [] { return menuSceneWithUi(dashboardPageStack(sampleLeaderboard, flagMarta)); });
    registry.add(
        "dashboard-whos-playing",
        "the friends who play the game, online first, with their scores in it and their gamer scores",
        [] { return menuSceneWithUi(dashboardPageStack(sampleLeaderboard, pushWhosPlaying)); });
    registry.add("friend-picker",
                 "the friend picker over the dashboard: the friends by name (in Latin, Cyrillic, Japanese, "
                 "Korean and Chinese letters) under the prompt, and its cancel button",
                 [] { return menuSceneWithUi(dashboardPageStack(friendPicker)); });
    registry.add(
        "friend-picker-popover",
        "a large screen's friend picker in a popover from the inbox's compose button",
        [] { return menuSceneWithUi(friendPickerPopover); }, kLargeScreen);
}

}  // namespace app
