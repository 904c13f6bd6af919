#pragma once
// The game tab's score pages in a framed page stack over the game's menu,
// online, with the sample records of the game area:
// "dashboard-leaderboards" (the game's leaderboards, "Longest Drive" first)
// and "dashboard-highscores" (the "Longest Drive" board: the time-scope
// tabs, the player's own score, the friends' and everybody's sections, some
// rows with a distance, the map button) and "dashboard-map" (the scores near
// the player on the map).
#include <functional>

#include "app/SceneRegistry.h"
#include "app/UiHost.h"
#include "platform/ui/navigation/ViewController.h"

class OFClientContext;
class OFUser;
class OFFramedNavigationController;

namespace app {

void registerScoreScenes(SceneRegistry& registry);

using PageMaker = std::function<core::Ref<ui::ViewController>()>;
using PageSettler = std::function<void(ui::ViewController*)>;
// A dashboard state of the scene's own (OFDashboardState: the dashboard's
// and the controller loader's), from now to the scene's end.
void useDashboardState(UiHost& host);
// The page `makePage` makes at the root of a framed stack filling the
// window, the loader set up as the running client sets it; `settle` (when
// given) runs once the page has appeared. No page shows nothing.
UiHost::Build dashboardPageStack(PageMaker makePage, PageSettler settle = nullptr);
// `build` with `context` current for the scene's length (borrowed: it must
// outlive the scene's pages).
UiHost::Build inClientContext(OFClientContext& context, UiHost::Build build);
// `build` with `player` signed in to the running client for the scene's
// length (pages ask the client who the local player is); the player saved
// before comes back at the end. No player: `build` alone.
UiHost::Build withLocalPlayer(core::Ref<OFUser> player, UiHost::Build build);
// The framed stack `page` sits in (a settle hook pushes over it), or null.
OFFramedNavigationController* framedStackOf(ui::ViewController* page);

}  // namespace app
