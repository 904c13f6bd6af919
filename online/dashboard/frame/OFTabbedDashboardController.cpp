#include "online/dashboard/frame/OFTabbedDashboardController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/controls/Label.h"

namespace {

constexpr float kBarGrey = 233.0f / 255;
constexpr float kInactiveText = 118.0f / 255;

// "IPad" on a large screen, "Landscape" in landscape, else "Portrait".
std::string pictureVariant() {
    const OFControllerLoader::Device device = OFControllerLoader::device();
    return device.largeScreen ? "IPad" : device.landscape ? "Landscape" : "Portrait";
}

core::Ref<ui::ViewController> standInPage(const std::string& name) {
    core::Ref<ui::ViewController> page = ui::ViewController::viewController();
    page->setTitle(name);
    core::Ref<ui::View> view = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    view->setBackgroundColor(ui::Color::colorWithRed(0.08f, 0.13f, 0.24f, 1));
    view->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    page->setView(view.get());
    return page;
}

// With no server configured the client is offline for good: the page a tab
// opens on says so.
core::Ref<ui::ViewController> offlinePage() {
    core::Ref<ui::ViewController> page = standInPage(OFTabbedDashboardController::kOfflineTitle);
    core::Ref<ui::Label> text = ui::Label::labelWithFrame(gfx::makeRect(20, 140, 280, 80));
    text->setText(OFDashboard::kGoOnlineOnce);
    text->setTextColor(gfx::Color::white());
    text->setTextAlignment(gfx::TextAlignment::Center);
    text->setNumberOfLines(0);
    text->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin);
    page->view()->addSubview(text.get());
    return page;
}

}  // namespace

// --- page stacks ---------------------------------------------------------------------------

core::Ref<OFTabbedDashboardPageController> OFTabbedDashboardPageController::pageWithController(
    const std::string& controllerName) {
    core::Ref<ui::ViewController> root = OFControllerLoader::load(controllerName);
    return pageWithInstantiatedController(root ? root.get() : standInPage(controllerName).get());
}

core::Ref<OFTabbedDashboardPageController> OFTabbedDashboardPageController::pageWithInstantiatedController(
    ui::ViewController* root) {
    return core::makeInitialised(
        new OFTabbedDashboardPageController,
        [&](OFTabbedDashboardPageController& made) { return made.initWithRootViewController(root); });
}

// --- the dashboard -------------------------------------------------------------------------

OFTabbedDashboardController::OFTabbedDashboardController() : m_target(*this) {}

core::Ref<OFTabbedDashboardController> OFTabbedDashboardController::dashboard() {
    core::Ref<OFTabbedDashboardController> c = core::makeInitialised(
        new OFTabbedDashboardController,
        [&](OFTabbedDashboardController& made) { return made.initWithFrame(dashboardFrame()); });
    if (!c) return nullptr;
    c->setDelegate(c.get());
    c->styleTabBar();
    c->addTabs();
    if (!ZaruZudiv::isOnline()) c->setOfflineMode();
    c->addModalContentController();
    return c;
}

void OFTabbedDashboardController::addModalContentController() {
    const std::optional<std::string> url =
        ZaruZudiv::userText(ZaruZudivKeys::kInitialDashboardModalContentURL);
    if (!url || url->empty()) return;
    m_modalContent = OFControllerLoader::loadWithParamsDictionary(
        kModalContentControllerName,
        {{"url", *url}, {"useContentFrame", "true"}, {"dismissOnPopToRoot", "true"}});
}

void OFTabbedDashboardController::scheduleModalContentController() {
    if (!m_modalContent) return;
    core::RunLoop::main()->postAfter(kModalContentDelay,
                                     [weak = core::Weak<OFTabbedDashboardController>(this)] {
                                         if (core::Ref<OFTabbedDashboardController> dashboard = weak.lock())
                                             dashboard->presentModalContentController();
                                     });
}

void OFTabbedDashboardController::presentModalContentController() {
    OFRootController* root = OFDashboard::getRootController();
    if (!m_modalContent || !root || root->contentController() != this || root->modalViewController()) return;
    root->presentModalViewController(m_modalContent.get(), true);
}

core::Ref<OFTabBar> OFTabbedDashboardController::createTabBar() {
    const gfx::Size size = containerView()->bounds().size;
    core::Ref<OFTabBar> bar = OFTabBar::tabBarWithFrame(
        gfx::makeRect(0, size.height - kDashboardTabBarHeight, size.width, kDashboardTabBarHeight));
    bar->style = 2;
    return bar;
}

void OFTabbedDashboardController::styleTabBar() {
    OFTabBar* bar = tabBar();
    const gfx::Size badge = OFBadgeView::minimumSize();
    bar->badgeOffset = gfx::Point(0.2f * badge.width, -0.2f * badge.height);
    bar->setBackgroundColor(ui::Color::colorWithRed(kBarGrey, kBarGrey, kBarGrey, 1));
    bar->changeZOrderOnTap = false;
    bar->inactiveTextColor = gfx::Color{kInactiveText, kInactiveText, kInactiveText, 1};
    bar->activeTextColor = gfx::Color{225.0f / 255, 1, 230.0f / 255, 1};
    bar->dividerImage = ui::Image::named("OFTabBarDivider.png");
    bar->pulse = false;
}

void OFTabbedDashboardController::addTabs() {
    const std::string v = pictureVariant();
    const auto picture = [&v](const char* tab, const char* state) {
        return std::string("OFDashboardTab") + tab + v + state + ".png";
    };
    addViewController(kTabNowPlaying, ZaruZudiv::applicationShortDisplayName(), picture("NowPlaying", "Hit"),
                      picture("NowPlaying", ""), "", std::nullopt, std::string(kApprovalTab));
    addViewController(kTabMyRuzez, "My Ruzez", picture("MyRuzez", "Hit"), picture("MyRuzez", ""),
                      picture("MyRuzez", "Disabled"));
    addViewController(kTabGames, "Games", picture("Discovery", "Hit"), picture("Discovery", ""),
                      picture("Discovery", "Disabled"));
}

void OFTabbedDashboardController::loadView() {
    setView(containerView());
}

std::string OFTabbedDashboardController::selectedTab() const {
    const OFTabBarItem* item = tabBar()->selectedTab();
    return item && item->viewControllerName() ? *item->viewControllerName() : std::string();
}

OFNavigationController* OFTabbedDashboardController::navigationController() const {
    return dynamic_cast<OFNavigationController*>(tabBar()->selectedViewController());
}

void OFTabbedDashboardController::setOnlineMode() {
    enableAllTabs();
    unloadTabBarItemNamed(kTabNowPlaying);
}

void OFTabbedDashboardController::setOfflineMode() {
    disableTabViewControllerNamed(kTabGames);
    disableTabViewControllerNamed(kTabMyRuzez);
}

core::Ref<ui::ViewController> OFTabbedDashboardController::tabBarLoadViewController(OFTabBar*,
                                                                                    const std::string& name,
                                                                                    OFTabBarItem*) {
    if (OFDashboard::isOfflineForGood())
        return OFTabbedDashboardPageController::pageWithInstantiatedController(offlinePage().get());
    return OFTabbedDashboardPageController::pageWithController(name);
}

void OFTabbedDashboardController::tabBarControllerDidSelectViewController(OFTabBarController*,
                                                                          ui::ViewController* selected) {
    for (const auto& item : tabBarItems())
        if (auto* stack = dynamic_cast<OFNavigationController*>(item->viewController()))
            stack->setIsInHiddenTab(stack != selected);
}

void OFTabbedDashboardController::SelectedStackTarget::pushViewController(ui::ViewController* controller,
                                                                          bool animated) {
    if (OFNavigationController* stack = m_owner.navigationController())
        stack->pushViewController(controller, animated);
}

ui::ViewController* OFTabbedDashboardController::SelectedStackTarget::visibleViewController() {
    OFNavigationController* stack = m_owner.navigationController();
    return stack ? stack->visibleViewController() : nullptr;
}

ui::ViewController* OFTabbedDashboardController::SelectedStackTarget::lastViewController() {
    OFNavigationController* stack = m_owner.navigationController();
    return stack ? stack->topViewController() : nullptr;
}

std::vector<ui::ViewController*> OFTabbedDashboardController::SelectedStackTarget::stackedViewControllers() {
    return pagesOfStack(m_owner.navigationController());
}
