#include "app/OwnTabScenes.h"

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/social/OFFindUserController.h"
#include "online/pages/social/OFFriendsController.h"
#include "online/pages/social/OFMyRuzezController.h"
#include "online/pages/social/OFSelectProfilePictureController.h"
#include "online/services/users/OFCredentials.h"

namespace app {
namespace {

// Players as rows show them: name, gamer score, last game, online.
struct Player {
    const char* name;
    uint32_t gamerScore;
    const char* lastPlayed;
    bool online;
};

core::Ref<OFPaginatedSeries> playersPage(std::initializer_list<Player> players, int firstId) {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    for (const Player& p : players)
        page->addObject(
            OFDashboardSamples::bannerPlayer(firstId++, p.name, p.gamerScore, p.lastPlayed, p.online).get());
    page->setHeader(
        OFPaginatedSeriesHeader::withValues(0, 1, 1, 25, static_cast<uint32_t>(page->count())).get());
    return page;
}

// The local player's friends, by the page's tab: four followed, three asking.
core::Ref<ui::ViewController> friendsPage() {
    core::Ref<OFFriendsController> page = OFPages::load<OFFriendsController>();
    const OFFriendsController* tabs = page.get();  // the page holds its source
    return answeringPage(page, [tabs] {
        if (tabs->curTabType() == OFFriendsController::kPendingTab)
            return playersPage({{"Keiko", 1990, "Varnotrek", true},
                                {"Rafael", 640, "Night Drift", false},
                                {"Sven", 1205, "Varnotrek", false}},
                               80);
        return playersPage({{"Ines", 3020, "Varnotrek", true},
                            {"Jonas", 1475, "Other Road", false},
                            {"Marta", 2310, "Varnotrek", true},
                            {"Tomasz", 880, "Varnotrek", false}},
                           70);
    });
}

// Players whose names hold "ma".
core::Ref<ui::ViewController> findUserPage() {
    return samplePage<OFFindUserController>([] {
        return playersPage({{"Marta", 2310, "Varnotrek", true},
                            {"Mateo", 415, "Night Drift", false},
                            {"Emma", 1760, "Varnotrek", false},
                            {"Thomas", 95, "Other Road", false}},
                           90);
    });
}

// The player's picture sources: the own picture, Fanbase linked, Twitter not.
core::Ref<OFPaginatedSeries> pictureSources() {
    core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
    const std::pair<const char*, bool> credentials[] = {
        {"http_basic", true}, {"fbauth", true}, {"twitter", false}};
    for (const auto& [type, linked] : credentials) {
        core::Ref<OFUsersCredential> credential = OFUsersCredential::credential();
        credential->setText("credential_type", type);
        credential->setText("is_linked", linked ? "true" : "false");
        page->addObject(credential.get());
    }
    return page;
}

// The local player for the scene's length (the own page's banner and the
// picture page ask the client context for him): uploaded source, no
// picture yet.
class SceneContext : public OFClientContext {
public:
    core::Ref<OFUser> localUser() override { return player; }
    core::Ref<OFUser> player = OFDashboardSamples::bannerPlayer(1, "Tester", 1250, "Varnotrek", true);
};

// The badges from the client's counts, as the last login left them: two
// friend requests; an invitation waiting, a conversation and a starred
// thread unread (the message centre's 3).
core::Ref<ui::ViewController> myPage() {
    ZaruZudiv::setPendingFriendsCount(2);
    ZaruZudiv::setUnreadIMCount(1, 1, 1);
    core::Ref<OFMyRuzezController> page = OFPages::load<OFMyRuzezController>();
    if (!page) return nullptr;
    page->setTitle("My Ruzez");
    page->view();
    page->friendsPlayingThisGame()->setText("4 of your friends play Varnotrek");
    return page;
}

void showPendingTab(ui::ViewController* made) {
    if (auto* page = dynamic_cast<OFFriendsController*>(made)) page->onFollowersSelected();
}

void searchForMa(ui::ViewController* made) {
    auto* page = dynamic_cast<OFFindUserController*>(made);
    auto* header = page ? dynamic_cast<OFFindUserHeaderController*>(page->tableHeaderController()) : nullptr;
    if (!header || !header->searchBar()) return;
    header->searchBar()->setText("ma");
    page->searchBarSearchButtonClicked(header->searchBar());
}

UiHost::Build withSceneContext(UiHost::Build build) {
    return [build = std::move(build)](UiHost& host, ui::Window* window) {
        static SceneContext context;
        context.player->setText("profile_picture_source", "Upload");
        OFClientContext::setCurrent(&context);
        host.atEnd([] { OFClientContext::setCurrent(nullptr); });
        build(host, window);
    };
}

// withSceneContext, its player also signed in to the running client for the
// scene's length: the player banner asks the client who the local player is
// ("Playing <game>" for him). The player saved before comes back at the end.
UiHost::Build withSignedInPlayer(UiHost::Build build) {
    return withSceneContext([build = std::move(build)](UiHost& host, ui::Window* window) {
        withLocalPlayer(OFClientContext::currentLocalUser(), build)(host, window);
    });
}

}  // namespace

void registerOwnTabScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "dashboard-my-page",
        "the player's own page: help, settings, the message centre with 3 unread (an invitation "
        "waiting among them), games and friends with 2 requests, the badges from the client's counts",
        [] { return menuSceneWithUi(withSignedInPlayer(dashboardPageStack(myPage))); });
    registry.add(
        "dashboard-friends",
        "the player's friends on the Pending tab: three friend requests, the tab's badge and the Edit "
        "button",
        [] { return menuSceneWithUi(dashboardPageStack(friendsPage, showPendingTab)); });
    registry.add("dashboard-find-user",
                 "finding players by name: \"ma\" in the search bar and four players found",
                 [] { return menuSceneWithUi(dashboardPageStack(findUserPage, searchForMa)); });
    registry.add(
        "profile-picture",
        "where the profile picture comes from: the own picture, Fanbase linked, Twitter to connect, the "
        "default icon marked",
        [] {
            return menuSceneWithUi(withSceneContext(dashboardPageStack(
                [] { return samplePage<OFSelectProfilePictureController>(&pictureSources); })));
        });
}

}  // namespace app
