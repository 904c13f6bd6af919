/*
 * Builds scenes that lay a connector dialog over the game's menu, filled from fixed HTML strings.
 * A registered factory picks a page and an orientation, showDialog() wraps them in a build
 * closure, and overMenu() hands that closure to a UiHost node added to the menu scene. Once run
 * with a window, the closure creates the turned view, session and dialog, then loads the page into
 * the dialog's web view. The closures rely on the page strings lasting for the whole program.
 */
#include "app/FanbaseScenes.h"

#include <memory>

#include "app/UiHost.h"
#include "game/Menu.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "online/fanbase/FBDialog.h"
#include "online/fanbase/FBSession.h"
#include "online/kernel/keyring/OFSecretStore.h"

namespace app {
namespace {

// Carries its own style tags, so it has to be spliced in before the head closes, as both pages do.
constexpr const char* kStyle = R"css(<style>body{font-family:sans-serif;margin:0;background:#fff;color:#333}
.bar{background:#6d84b4;color:#fff;font-weight:bold;padding:6px 10px}form{padding:8px 10px}
label{display:block;margin-top:8px;font-size:13px}input[type=email],input[type=password]{width:90%;margin-top:2px}
.actions{margin-top:12px}p{font-size:14px}</style>)css";

// Joined on the first call and shared afterwards, so the returned reference stays valid between
// scenes. The leading std::string makes the joins legal, since two bare C strings can't be added.
// Cancel is a link, so following it doesn't submit the form.
const std::string& loginPage() {
    static const std::string page = std::string(
                                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<title>Log in to Fanbase</title>") +
                                    kStyle +
                                    R"html(</head><body><div class="bar">Fanbase</div>
<form method="post" action="/login.php"><input type="hidden" name="next" value="fbauth://success">
<label for="email">E-mail</label><input type="email" id="email" name="email" value="tester@zz.test">
<label for="pass">Password</label><input type="password" id="pass" name="pass" value="road-runner">
<div class="actions"><input type="submit" name="login" value="Log in"> <a href="fbauth:cancel">Cancel</a></div>
</form></body></html>)html";
    return page;
}

// Both buttons submit the same form, and only the pressed one's name is sent, so grant or deny
// tells the answers apart. The checkbox adds remember=1 when ticked and nothing otherwise.
const std::string& permissionPage() {
    static const std::string page =
        std::string(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Request for Permission</title>") +
        kStyle +
        R"html(</head><body><div class="bar">Fanbase</div>
<form method="post" action="/connect/prompt_permission.php"><input type="hidden" name="ext_perm" value="publish_stream">
<p><b>Varnotrek</b> would like to post your runs, high scores and achievements to your wall.</p>
<label><input type="checkbox" id="remember" name="remember" value="1" checked> Remember my choice</label>
<div class="actions"><button type="submit" name="grant" value="1">Allow</button>
<button type="submit" name="deny" value="1">Don't Allow</button></div></form></body></html>)html";
    return page;
}

// A secret store that keeps nothing: the scenes never log in.
class NoSecrets final : public OFSecretStore {
public:
    // Each lookup misses and add() answers false, so the caller is told that nothing was stored.
    std::optional<std::string> find(const OFSecretKey&) override { return std::nullopt; }
    bool add(const OFSecretKey&, const std::string&) override { return false; }
    void remove(const OFSecretKey&) override {}
};

// The dialog showing `html` over the window, turned for the dashboard
// orientation (1 portrait, 3 landscape).
UiHost::Build showDialog(int orientation, const std::string& html, const char* address) {
    // The closure can outlive this call, yet holds html by reference and address as a bare
    // pointer. Callers must pass lasting storage, such as the static pages and string literals
    // used below; a temporary string would dangle.
    return [orientation, &html, address](UiHost& host, ui::Window* window) {
        const OFDashboardViewPlacement placement = dashboardViewPlacement(orientation, window->bounds().size);
        core::Ref<ui::View> turned = ui::View::viewWithFrame(placement.bounds);
        turned->setTransform(placement.transform);
        // Size and position are set through bounds and center, because under a turning transform
        // the frame is only the enclosing box.
        turned->setBounds(placement.bounds);
        turned->setCenter(placement.center);
        window->addSubview(turned.get());
        FBHosts hosts;
        hosts.webUrl = "https://sn-www.zz.test/";
        core::Ref<FBSession> session = FBSession::sessionForApplicationWithProxy(
            "5c1e9a07b3d24f68e0a1c7b94d2f6e38", "https://api.zz.test/fbauth/get_session", hosts,
            FBSessionStores{std::make_shared<NoSecrets>(), nullptr});
        core::Ref<FBDialog> dialog = FBDialog::dialogWithSession(session.get());
        dialog->show(turned.get());
        dialog->webView()->loadHTMLString(html, address);
        // The local references end with this closure, so the session and dialog are handed to the
        // host.
        host.keeps(session.get());
        host.keeps(dialog.get());
        host.shows(turned.get());
    };
}

core::Ref<CCScene> overMenu(UiHost::Build build) {
    core::Ref<CCScene> scene = game::Menu::scene();
    scene->addChild(UiHost::make(std::move(build)).get());
    return scene;
}

}  // namespace

// The factories capture nothing, so a page's text is first joined when one of its scenes is made.
void registerFanbaseScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("fanbase-login",
                 "the social network's login dialog over the game's menu: its e-mail and password form",
                 [] { return overMenu(showDialog(1, loginPage(), "https://sn-www.zz.test/login.php")); });
    registry.add("fanbase-login-landscape",
                 "the social network's login dialog over the game's menu, turned for a landscape dashboard",
                 [] { return overMenu(showDialog(3, loginPage(), "https://sn-www.zz.test/login.php")); });
    registry.add("fanbase-permission",
                 "the social network's permission prompt over the game's menu: allow posting to the stream",
                 [] {
                     return overMenu(showDialog(1, permissionPage(),
                                                "https://sn-www.zz.test/connect/prompt_permission.php"));
                 });
}

}  // namespace app
