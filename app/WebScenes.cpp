#include "app/WebScenes.h"

#include "app/UiHost.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/pages/web/OFWebNavController.h"
#include "online/pages/web/OFWebViewController.h"
#include "platform/core/Object.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/web/WebView.h"

namespace app {
namespace {

constexpr const char* kHelpPage = R"html(<!DOCTYPE html>
<html><head><title>Help</title>
<style>
body { margin: 0; font-size: 15px; color: #202830; background: #f4f1ea }
h1 { margin: 0; padding: 12px 14px 10px; font-size: 22px; color: white; background: #2a5d8c }
h2 { margin: 14px 14px 6px; font-size: 17px; color: #2a5d8c }
p { margin: 6px 14px }
ul { margin: 4px 14px 4px 34px }
li { margin: 3px 0 }
a[href] { color: #1c6fd1 }
table { margin: 8px 14px; border-collapse: collapse; width: 292px }
th { background: #dfe6ee; text-align: left; padding: 3px 6px; font-size: 13px }
td { border-top: 1px solid #c8ccd2; padding: 3px 6px; font-size: 13px }
td.best { text-align: right; font-weight: bold }
.note { margin: 12px 14px; padding: 8px 10px; border: 1px solid #d9a43a; border-radius: 6px; background: #fff4d6;
        font-size: 13px }
</style></head>
<body>
<h1>How to play</h1>
<p>Drive as far as you can before the fuel runs out. Tilt to steer; touch to brake.</p>
<h2>Scores and friends</h2>
<ul>
<li><a href="zaruzudiv:push?Leaderboard">Leaderboards</a></li>
<li><a href="zaruzudiv:push?Achievements">Achievements</a></li>
<li><a href="zaruzudiv:push?FindFriends">Find friends</a></li>
</ul>
<table>
<tr><th>Board</th><th>Leader</th><th>Best</th></tr>
<tr><td>Coast road</td><td>Ann Mare</td><td class="best">12,480 m</td></tr>
<tr><td>Mountain pass</td><td>Bo Lindqvist</td><td class="best">9,215 m</td></tr>
<tr><td>Night run</td><td>Chidi Okafor</td><td class="best">7,960 m</td></tr>
</table>
<h2>Playing offline</h2>
<p>Scores wait on the device until you sign in.</p>
<div class="note"><b>Tip:</b> jump a bump to reach the fuel cans.</div>
</body></html>
)html";

// Shows the page's title in the navigation bar once it has loaded.
class TitleFromPage : public core::Object, public web::WebViewDelegate {
public:
    static core::Ref<TitleFromPage> make(ui::ViewController* controller) {
        core::Ref<TitleFromPage> d(new TitleFromPage);
        d->controller_ = controller;
        return d;
    }
    void webViewDidFinishLoad(web::WebView* view) override {
        if (view->document()) controller_->setTitle(view->document()->title());
    }

private:
    ui::ViewController* controller_ = nullptr;  // kept by the scene's host with this delegate
};

// A game's description as the service serves it.
constexpr const char* kDescriptionPage = R"html(<!DOCTYPE html>
<html><head><title>Harbour Hop</title>
<style>
body { margin: 0; font-size: 14px; color: #1e242b; background: #eef2f5 }
.banner { padding: 14px; color: white; background: #1f4e79 }
.banner b { font-size: 22px } .banner span { display: block; font-size: 12px; color: #bcd3ea }
p { margin: 8px 14px }
h2 { margin: 14px 14px 4px; font-size: 15px; color: #1f4e79 }
ul { margin: 4px 14px 4px 30px } li { margin: 3px 0 }
.rating { margin: 8px 14px; padding: 6px 10px; border: 1px solid #b8c4cf; border-radius: 6px; background: white }
a.buy { display: block; margin: 14px 40px; padding: 9px; text-align: center; color: white; background: #3a8f3e;
        border-radius: 8px; font-weight: bold; text-decoration: none }
</style></head>
<body>
<div class="banner"><b>Harbour Hop</b><span>Arcade &middot; 4 players online now</span></div>
<p>Jump from ferry to ferry across a busy harbour before the horns sound. Each crossing is faster than the
last.</p>
<div class="rating">&#9733;&#9733;&#9733;&#9733;&#9734; 4.2 from 1,318 players</div>
<h2>In this version</h2>
<ul><li>A night harbour with lit ferries</li><li>Three leaderboards and twelve achievements</li>
<li>Challenges between friends</li></ul>
<a class="buy" href="https://store.zz.test/apps/2">Get Harbour Hop</a>
</body></html>
)html";

// The developer's featured games as the service serves them.
constexpr const char* kFeaturedGamesPage = R"html(<!DOCTYPE html>
<html><head><title>Featured Games</title>
<style>
body { margin: 0; font-size: 14px; color: #1e242b; background: #eef2f5 }
h1 { margin: 0; padding: 12px 14px 10px; font-size: 19px; color: white; background: #1f4e79 }
p { margin: 8px 14px; font-size: 13px; color: #4a5866 }
table { margin: 4px 8px; border-collapse: collapse; width: 304px }
td { padding: 8px 6px; border-bottom: 1px solid #c8d2dc; vertical-align: middle }
td.icon { width: 44px; text-align: center; font-size: 18px; font-weight: bold; color: white }
td.name b { display: block; font-size: 15px } td.name span { font-size: 12px; color: #5a6a7a }
td.get { width: 52px; text-align: right } td.get a { color: #3a8f3e; font-weight: bold; text-decoration: none }
</style></head>
<body>
<h1>More from the makers of Veltrano</h1>
<p>Four more games from the same studio, each with leaderboards and challenges.</p>
<table>
<tr><td class="icon" style="background: #2a6f97">HH</td>
<td class="name"><b>Harbour Hop</b><span>Arcade &middot; 4.2 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/2">Get</a></td></tr>
<tr><td class="icon" style="background: #5b7f95">SL</td>
<td class="name"><b>Snowline</b><span>Racing &middot; 4.5 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/3">Get</a></td></tr>
<tr><td class="icon" style="background: #8a3b5a">NR</td>
<td class="name"><b>Night Rally</b><span>Racing &middot; 4.0 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/4">Get</a></td></tr>
<tr><td class="icon" style="background: #b7791f">BB</td>
<td class="name"><b>Bridge Builder</b><span>Puzzle &middot; 4.3 stars</span></td>
<td class="get"><a href="https://store.zz.test/apps/5">Get</a></td></tr>
</table>
</body></html>
)html";

// Two pages of a web-navigation site: the news, then the drivers' table
// with its title and bar button from its metas.
constexpr const char* kNewsPage = R"html(<!DOCTYPE html>
<html><head><title>Ruzez News</title><meta name="of:webnav" content="1">
<meta name="of:title" content="Ruzez News"></head>
<body><h1>This week</h1><p><a href="drivers.html">Top drivers</a></p></body></html>
)html";

constexpr const char* kDriversPage = R"html(<!DOCTYPE html>
<html><head><title>Top Drivers</title>
<meta name="of:webnav" content="1"><meta name="of:title" content="Top Drivers">
<meta name="of:bar-button" content="Edit">
<style>
body { margin: 0; font-size: 15px; background: #f7f5ef; color: #24221e }
h1 { margin: 0; padding: 10px 14px; font-size: 18px; background: #e2dccb }
table { width: 100%; border-collapse: collapse }
td { padding: 7px 12px; border-bottom: 1px solid #d8d2c2 }
td.rank { width: 22px; color: #8a826d; font-weight: bold } td.kms { text-align: right; font-weight: bold }
p { margin: 10px 14px; font-size: 12px; color: #7a7360 }
</style></head>
<body><h1>This week's best runs</h1>
<table>
<tr><td class="rank">1</td><td>Ann Mare</td><td class="kms">12,480 kms</td></tr>
<tr><td class="rank">2</td><td>Bo Lindqvist</td><td class="kms">9,215 kms</td></tr>
<tr><td class="rank">3</td><td>Chidi Okafor</td><td class="kms">7,960 kms</td></tr>
<tr><td class="rank">4</td><td>Dana Whitfield</td><td class="kms">6,402 kms</td></tr>
<tr><td class="rank">5</td><td>Emil Sarkany</td><td class="kms">5,871 kms</td></tr>
<tr><td class="rank">6</td><td>Fatima Idrissi</td><td class="kms">4,330 kms</td></tr>
</table>
<p>Runs count from Monday 00:00 to Sunday 23:59.</p>
</body></html>
)html";

// The dashboard's pages for the loader, as the running client registers them.
void registerDashboardPages() {
    OFPages::registerClasses();
    OFControllerLoader::setClassNamePrefix("OF");
}

// A web page by its load name.
core::Ref<OFWebViewController> loadWebPage(const std::string& name) {
    registerDashboardPages();
    core::Ref<ui::ViewController> page = OFControllerLoader::load(name);
    return core::Ref<OFWebViewController>(dynamic_cast<OFWebViewController*>(page.get()));
}

// `page` inside the dashboard's framed stack filling the window.
void showFramed(UiHost& host, ui::Window* window, ui::ViewController* page) {
    core::Ref<OFFramedNavigationController> nav =
        OFFramedNavigationController::controllerWithRootViewController(page);
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    host.keeps(nav.get());
    host.shows(nav->view());
}

// Help as the service serves it (the page given as text: no network).
void showWebHelp(UiHost& host, ui::Window* window) {
    core::Ref<OFWebViewController> help = loadWebPage("Help");
    help->showPageText(kHelpPage, "");
    showFramed(host, window, help.get());
}

// Help while the service cannot be reached: the page's error page.
void showWebOffline(UiHost& host, ui::Window* window) {
    core::Ref<OFWebViewController> help = loadWebPage("Help");
    showFramed(host, window, help.get());  // no client to ask: the offline error
}

void showWebApplicationDescription(UiHost& host, ui::Window* window) {
    registerDashboardPages();
    core::Ref<OFApplicationDescriptionController> page =
        OFApplicationDescriptionController::applicationDescriptionForId("2", std::nullopt);
    page->showPageText(kDescriptionPage, "");
    showFramed(host, window, page.get());
}

// The developer's featured games (the page given as text: no network).
void showFeaturedGames(UiHost& host, ui::Window* window) {
    core::Ref<OFWebViewController> featured = loadWebPage("FeaturedGames");
    featured->showPageText(kFeaturedGamesPage, "");
    showFramed(host, window, featured.get());
}

// The web-navigation stack one link deep: the drivers' page titled from its
// metas, its "Edit" button beside the way back.
void showWebNavigation(UiHost& host, ui::Window* window) {
    core::Ref<OFWebNavController> nav = OFWebNavController::controllerWithTitle("", "", false);
    nav->showPageText(kNewsPage, "");
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    nav->showPageText(kDriversPage, "");
    host.keeps(nav.get());
    host.shows(nav->view());
}

void showHelpPage(UiHost& host, ui::Window* window) {
    core::Ref<ui::ViewController> page = ui::ViewController::viewController();
    core::Ref<ui::NavigationController> nav =
        ui::NavigationController::navigationControllerWithRootViewController(page.get());
    nav->view()->setFrame(window->bounds());
    core::Ref<web::WebView> web = web::WebView::webViewWithFrame(page->view()->bounds());
    web->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    page->view()->addSubview(web.get());
    core::Ref<TitleFromPage> title = TitleFromPage::make(page.get());
    web->setDelegate(title.get());
    web->loadHTMLString(kHelpPage, "https://api.zz.test/help.iphone");
    window->addSubview(nav->view());
    host.keeps(nav.get());
    host.keeps(title.get());
    host.shows(nav->view());
}

}  // namespace

void registerWebScenes(SceneRegistry& registry) {
    registry.startGroup(kDemosGroup);
    registry.add("web-view",
                 "a help page laid out from HTML by the web view: styles, a list of links, a table of boards",
                 [] { return sceneWithUi(showHelpPage); });
}

void registerWebPageScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("web-help", "the dashboard's help page inside the framed stack, titled \"Help\"",
                 [] { return sceneWithUi(showWebHelp); });
    registry.add("web-offline",
                 "the help page with the service out of reach: its error page, black with centred white text",
                 [] { return sceneWithUi(showWebOffline); });
    registry.add(
        "web-nav",
        "a web-navigation stack one link deep: the page's title and its \"Edit\" bar button from its "
        "metas",
        [] { return sceneWithUi(showWebNavigation); });
    registry.add("web-application-description",
                 "a game's description page (\"Info\") inside the framed stack",
                 [] { return sceneWithUi(showWebApplicationDescription); });
    registry.add("dashboard-featured-games",
                 "the developer's featured games inside the framed stack: four games, each with its badge "
                 "and a Get link",
                 [] { return sceneWithUi(showFeaturedGames); });
}

}  // namespace app
