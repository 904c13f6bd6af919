#include "app/WebScenes.h"

#include "app/UiHost.h"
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

}  // namespace app
