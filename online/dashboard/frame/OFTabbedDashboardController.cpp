/*
 * Assembles the dashboard: a host view with a ticker on top and the tab area under it, three tabs
 * whose pages are navigation stacks, badge counts and an optional modal page. It is built either
 * from a layout file, finishing in viewDidLoad, or entirely in code, and both routes make the same
 * kinds of parts. The controller acts as its own tab delegate, so selections and loads reported by
 * the base class come back here. The ticker runs as a loop in which finishing one message asks for
 * the next. Delayed work holds weak references and checks again on firing, since the dashboard may
 * be gone by then.
 */
#include "online/dashboard/frame/OFTabbedDashboardController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

// Clamps before the cast: -1 becomes 0, where a bare conversion to unsigned would give 4294967295.
unsigned countOf(int64_t value) {
    return value > 0 ? unsigned(value) : 0;
}

constexpr float kBarGrey = 233.0f / 255;
constexpr float kInactiveText = 118.0f / 255;

// "IPad" on a large screen, "Landscape" in landscape, else "Portrait".
std::string pictureVariant() {
    const OFControllerLoader::Device device = OFControllerLoader::device();
    return device.largeScreen ? "IPad" : device.landscape ? "Landscape" : "Portrait";
}

// The 320 by 416 frame is only a starting size, as the flexible width and height let the view
// follow its parent.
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
    // The label spans x 20 to 300 of the 320 wide page, leaving 20 on either side; flexible
    // margins keep it centred when the page grows.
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

// Runs after the base class's ordering so that its result stands: the custom view of the right bar
// button ends up in front of its siblings. A page without such a button, or a view not yet in a
// superview, is left as the base class ordered it.
void OFTabbedDashboardPageController::orderViewDepths() {
    OFFramedNavigationController::orderViewDepths();
    ui::ViewController* visible = visibleViewController();
    ui::BarButtonItem* right = visible ? visible->navigationItem()->rightBarButtonItem() : nullptr;
    ui::View* custom = right ? right->customView() : nullptr;
    if (ui::View* bar = custom ? custom->superview() : nullptr) bar->bringSubviewToFront(custom);
}

// --- the dashboard -------------------------------------------------------------------------

OFTabbedDashboardController::OFTabbedDashboardController() : m_target(*this) {}

// The ticker view and OFTickerProxy were both handed a plain pointer to this object, so both are
// dealt with before it goes. The template argument is spelled out because nullptr alone gives the
// compiler no delegate type to deduce.
OFTabbedDashboardController::~OFTabbedDashboardController() {
    stopTickerTimer();
    if (m_tickerView) m_tickerView->setDelegate<OFTabbedDashboardController>(nullptr);
    OFTickerProxy::neverMind(this);
}

// The outlet setters are how a layout file supplies the host and ticker views. A missing ticker is
// made up for in viewDidLoad, but without a host view dashboardFromFile gives up.
void OFTabbedDashboardController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFTabbedDashboardController, ui::ViewController>(
            "OFTabbedDashboardController",
            [] { return core::Ref<OFTabbedDashboardController>(new OFTabbedDashboardController); })
        .outlet("hostView", &OFTabbedDashboardController::setHostView)
        .outlet("tickerView", &OFTabbedDashboardController::setTickerView);
    OFTickerView::registerClasses(registry);
}

// The layout file has priority; building in code is the fallback for unregistered classes, a
// failed load, a controller of another type or a missing host view.
core::Ref<OFTabbedDashboardController> OFTabbedDashboardController::dashboard() {
    if (core::Ref<OFTabbedDashboardController> fromFile = dashboardFromFile()) return fromFile;
    return dashboardInCode();
}

core::Ref<OFTabbedDashboardController> OFTabbedDashboardController::dashboardFromFile() {
    if (!OFControllerLoader::getControllerClass(kName)) return nullptr;  // classes not registered
    core::Ref<ui::ViewController> loaded = OFControllerLoader::load(kName);
    // The cast gives null for another controller type. keepAlive makes an owning reference from
    // the plain pointer, so the dashboard survives when `loaded` goes out of scope.
    core::Ref<OFTabbedDashboardController> c =
        core::keepAlive(dynamic_cast<OFTabbedDashboardController*>(loaded.get()));
    if (!c || !c->hostView()) return nullptr;
    c->view();  // the rest of the set-up (viewDidLoad)
    return c;
}

// The whole set-up happens here, including what viewDidLoad does for a dashboard from a file. The
// tab area is built first, by initWithFrame; the host view is made afterwards and takes the ticker
// and the container as subviews.
core::Ref<OFTabbedDashboardController> OFTabbedDashboardController::dashboardInCode() {
    const gfx::Rect bounds = dashboardFrame();
    core::Ref<OFTabbedDashboardController> c = core::makeInitialised(
        new OFTabbedDashboardController,
        [&](OFTabbedDashboardController& made) { return made.initWithFrame(tabAreaFrame()); });
    if (!c) return nullptr;
    c->m_hostView = ui::View::viewWithFrame(bounds);
    c->m_tickerView = c->makeTickerView(gfx::makeRect(0, 0, bounds.size.width, kTickerHeight));
    c->m_hostView->addSubview(c->m_tickerView.get());
    c->m_hostView->addSubview(c->containerView());
    OFTickerProxy::getNextMessage(c.get());
    c->styleTabBar();
    c->addTabs();
    // The container was added after the ticker and so lies over it; this puts the ticker back in
    // front.
    c->m_hostView->bringSubviewToFront(c->m_tickerView.get());
    if (OFControllerLoader::device().landscape) c->addTouchTakingView(bounds.size.width);
    if (ZaruZudiv::isOnline())
        c->showBadgeCounts();
    else
        c->setOfflineMode();
    // With the controller as its own delegate, the events OFTabBarController passes on arrive at
    // the tabBarController methods below.
    c->setDelegate(c.get());
    c->addModalContentController();
    return c;
}

// Decoding bypasses initWithFrame, so the container and bar are built here. Work that needs the
// host view waits for viewDidLoad, when the outlets are in place.
bool OFTabbedDashboardController::initWithCoder(ui::Coder& coder) {
    if (!OFTabBarController::initWithCoder(coder)) return false;
    buildContainer(tabAreaFrame());
    setDelegate(this);
    addModalContentController();
    return true;
}

void OFTabbedDashboardController::viewDidLoad() {
    OFTabBarController::viewDidLoad();
    // Without this return, a dashboard built in code would ask for a second ticker message and
    // could get a second touch-taking view as soon as its view loaded.
    if (!decodedFromLayout() || !m_hostView) return;  // built in code: all done there
    const gfx::Rect bounds = dashboardFrame();
    m_hostView->setFrame(bounds);
    if (!m_tickerView) {
        m_tickerView = makeTickerView(gfx::makeRect(0, 0, bounds.size.width, kTickerHeight));
        m_hostView->addSubview(m_tickerView.get());
    }
    // Needed for a ticker that came from the layout file, which has no delegate set here until
    // now; for one from makeTickerView it only repeats the setting.
    m_tickerView->setDelegate(this);
    // Gives the same stacking as the code-built dashboard: the ticker in front of the tab area.
    m_hostView->insertSubviewBelowSubview(containerView(), m_tickerView.get());
    OFTickerProxy::getNextMessage(this);
    styleTabBar();
    addTabs();
    const OFControllerLoader::Device device = OFControllerLoader::device();
    if (device.landscape && !device.largeScreen) addTouchTakingView(m_hostView->frame().size.width);
    if (ZaruZudiv::isOnline())
        showBadgeCounts();
    else
        setOfflineMode();
}

// The top moves down by kTickerHeight and the height shrinks by the same amount, so the bottom
// edge, where the tab bar sits, still meets the dashboard's bottom.
gfx::Rect OFTabbedDashboardController::tabAreaFrame() {
    const gfx::Rect bounds = dashboardFrame();
    return gfx::makeRect(0, kTickerHeight, bounds.size.width, bounds.size.height - kTickerHeight);
}

// A registered view class takes precedence, which lets the ticker be replaced. If it isn't an
// OFTickerView or its initWithFrame fails, the standard ticker is used, so the result doesn't
// depend on the registration. Delegate and resizing are set afterwards for either kind.
core::Ref<OFTickerView> OFTabbedDashboardController::makeTickerView(const gfx::Rect& frame) {
    core::Ref<OFTickerView> ticker;
    if (const ui::ClassRegistry::ClassInfo* info = OFControllerLoader::getViewClass(kTickerViewName)) {
        core::Ref<core::Object> made = info->make();
        if (auto* view = dynamic_cast<OFTickerView*>(made.get()); view && view->initWithFrame(frame))
            ticker = core::keepAlive(view);
    }
    if (!ticker) ticker = OFTickerView::tickerWithDelegate(this, frame);
    ticker->setDelegate(this);
    ticker->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    return ticker;
}

// Places an invisible view against the right edge, at x = width - kTouchTakerWidth, and the
// flexible left margin keeps it there as the host widens. It is clear but has interaction enabled,
// so it receives touches in its area. Both callers add it after arranging the ticker and
// container, which leaves it in front of them.
void OFTabbedDashboardController::addTouchTakingView(float width) {
    m_touchTaker = ui::View::viewWithFrame(
        gfx::makeRect(width - kTouchTakerWidth, kTouchTakerY, kTouchTakerWidth, kTouchTakerHeight));
    m_touchTaker->setBackgroundColor(ui::Color::clearColor());
    m_touchTaker->setOpaque(false);
    m_touchTaker->setUserInteractionEnabled(true);
    m_touchTaker->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    m_hostView->addSubview(m_touchTaker.get());
}

unsigned OFTabbedDashboardController::gameTabBadgeCount() {
    return countOf(ZaruZudiv::unviewedChallengesCount()) + OFDashboard::unreadAnnouncements();
}

// Each count is clamped on its own before adding, so a negative one can't reduce the other: -1
// pending and 5 unread give 5, not 4.
unsigned OFTabbedDashboardController::myRuzezBadgeCount() {
    return countOf(ZaruZudiv::pendingFriendsCount()) + countOf(ZaruZudiv::unreadInboxTotal());
}

// --- the ticker ----------------------------------------------------------------------------

void OFTabbedDashboardController::newTickerMessage(const std::string& text) {
    if (m_tickerView) m_tickerView->setText(text);
}

// Drives the ticker loop. While a modal page is up no new message is requested; a timer calls this
// again after kTickerRetrySeconds, and so on until the modal has gone. Stopping the old timer
// first keeps at most one retry pending, and the weak reference keeps the timer from prolonging
// the dashboard's life.
void OFTabbedDashboardController::textFinishedScrolling() {
    stopTickerTimer();
    OFRootController* root = OFDashboard::getRootController();
    if (root && root->modalViewController()) {
        m_tickerTimer = core::RunLoop::main()->postAfter(
            kTickerRetrySeconds, [weak = core::Weak<OFTabbedDashboardController>(this)] {
                if (core::Ref<OFTabbedDashboardController> dashboard = weak.lock())
                    dashboard->textFinishedScrolling();
            });
        return;
    }
    OFTickerProxy::getNextMessage(this);
}

// Can be called repeatedly or with no timer set, as the destructor and textFinishedScrolling rely
// on.
void OFTabbedDashboardController::stopTickerTimer() {
    if (m_tickerTimer) m_tickerTimer->invalidate();
    m_tickerTimer = nullptr;
}

void OFTabbedDashboardController::onXPressed() {
    if (OFDashboard::isVisible()) OFDashboard::dismissDashboard();
}

// Ends a pending retry, so a dashboard off screen doesn't go on polling for the modal to close.
void OFTabbedDashboardController::viewDidDisappear(bool animated) {
    OFTabBarController::viewDidDisappear(animated);
    stopTickerTimer();
}

// Loads the page while the dashboard is being built but doesn't show it;
// scheduleModalContentController does that later. With no URL, or an empty one, m_modalContent
// isn't set and scheduling does nothing further. The parameters travel as strings, flags included.
void OFTabbedDashboardController::addModalContentController() {
    const std::optional<std::string> url =
        ZaruZudiv::userText(ZaruZudivKeys::kInitialDashboardModalContentURL);
    if (!url || url->empty()) return;
    m_modalContent = OFControllerLoader::loadWithParamsDictionary(
        kModalContentControllerName,
        {{"url", *url}, {"useContentFrame", "true"}, {"dismissOnPopToRoot", "true"}});
}

void OFTabbedDashboardController::scheduleModalContentController() {
    // Clearing the stored URL makes the page a one-time affair: the next dashboard built finds
    // none. That loses nothing here, since m_modalContent was already loaded from it.
    if (ZaruZudiv::userText(ZaruZudivKeys::kInitialDashboardModalContentURL))
        ZaruZudiv::setUserText(ZaruZudivKeys::kInitialDashboardModalContentURL, std::nullopt);
    if (!m_modalContent) return;
    core::RunLoop::main()->postAfter(kModalContentDelay,
                                     [weak = core::Weak<OFTabbedDashboardController>(this)] {
                                         if (core::Ref<OFTabbedDashboardController> dashboard = weak.lock())
                                             dashboard->presentModalContentController();
                                     });
}

// The conditions are checked at presentation time because things may change during the delay: the
// root controller may have gone, be showing other content or already have a modal page. In those
// cases the page is simply not presented.
void OFTabbedDashboardController::presentModalContentController() {
    OFRootController* root = OFDashboard::getRootController();
    if (!m_modalContent || !root || root->contentController() != this || root->modalViewController()) return;
    root->presentModalViewController(m_modalContent.get(), true);
}

// Replaces the base class's bar with one of the dashboard's own height. buildContainer calls it
// once the container exists, so the bounds can be read here.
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
    // The offset scales with the badge: a minimum size of 20 by 20 gives 4 to the right and 4 up,
    // y growing downwards.
    bar->badgeOffset = gfx::Point{0.2f * badge.width, -0.2f * badge.height};
    bar->setBackgroundColor(ui::Color::colorWithRed(kBarGrey, kBarGrey, kBarGrey, 1));
    bar->changeZOrderOnTap = false;
    bar->inactiveTextColor = gfx::Color{kInactiveText, kInactiveText, kInactiveText, 1};
    bar->activeTextColor = gfx::Color{225.0f / 255, 1, 230.0f / 255, 1};
    bar->dividerImage = ui::Image::named("OFTabBarDivider.png");
    bar->pulse = false;
}

void OFTabbedDashboardController::addTabs() {
    const std::string v = pictureVariant();
    // Joins tab, variant and state: "NowPlaying", "Portrait" and "Hit" give
    // OFDashboardTabNowPlayingPortraitHit.png. The inactive picture has an empty state, giving
    // OFDashboardTabNowPlayingPortrait.png.
    const auto picture = [&v](const char* tab, const char* state) {
        return std::string("OFDashboardTab") + tab + v + state + ".png";
    };
    // A tab root is added once by its name, however often this runs.
    const auto added = [this](const char* name) {
        // The controller name is optional; an item without one equals no name and is passed over.
        for (const auto& item : tabBarItems())
            if (item->viewControllerName() == name) return true;
        return false;
    };
    // This tab has no disabled picture but names kApprovalTab as its disabled controller; the two
    // tabs below do the reverse.
    if (!added(kTabNowPlaying))
        addViewController(kTabNowPlaying, ZaruZudiv::applicationShortDisplayName(),
                          picture("NowPlaying", "Hit"), picture("NowPlaying", ""), "", std::nullopt,
                          std::string(kApprovalTab));
    if (!added(kTabMyRuzez))
        addViewController(kTabMyRuzez, "My Ruzez", picture("MyRuzez", "Hit"), picture("MyRuzez", ""),
                          picture("MyRuzez", "Disabled"));
    if (!added(kTabGames))
        addViewController(kTabGames, "Games", picture("Discovery", "Hit"), picture("Discovery", ""),
                          picture("Discovery", "Disabled"));
}

// The host view must be set before the view is first asked for, or the controller's view would be
// the bare container without the ticker.
void OFTabbedDashboardController::loadView() {
    setView(m_hostView ? m_hostView.get() : containerView());
}

// An empty string stands both for no selected tab and for a selected tab without a controller
// name.
std::string OFTabbedDashboardController::selectedTab() const {
    const OFTabBarItem* item = tabBar()->selectedTab();
    return item && item->viewControllerName() ? *item->viewControllerName() : std::string();
}

// Null when nothing is selected or the selected controller isn't a navigation stack, so callers
// have to check.
OFNavigationController* OFTabbedDashboardController::navigationController() const {
    return dynamic_cast<OFNavigationController*>(tabBar()->selectedViewController());
}

// Recomputes both counts on each call and sets them even when they are 0, so an old badge value is
// replaced. Games gets no count.
void OFTabbedDashboardController::showBadgeCounts() {
    for (const auto& item : tabBarItems()) {
        if (item->viewControllerName() == kTabNowPlaying) item->setBadgeValue(int(gameTabBadgeCount()));
        if (item->viewControllerName() == kTabMyRuzez) item->setBadgeValue(int(myRuzezBadgeCount()));
    }
}

// Undoes setOfflineMode by enabling the tabs, and also unloads the Now Playing page, which may
// have been loaded while offline. The badges and ticker are then refreshed.
void OFTabbedDashboardController::setOnlineMode() {
    enableAllTabs();
    unloadTabBarItemNamed(kTabNowPlaying);
    showBadgeCounts();
    OFTickerProxy::getNextMessage(this);
}

// Now Playing is left enabled, so one tab remains usable offline.
void OFTabbedDashboardController::setOfflineMode() {
    disableTabViewControllerNamed(kTabGames);
    disableTabViewControllerNamed(kTabMyRuzez);
}

// When the client is offline for good the requested name is ignored and each tab opens on the
// offline notice. Either way the page is wrapped in a navigation stack, which navigationController
// and the selection handling depend on.
core::Ref<ui::ViewController> OFTabbedDashboardController::tabBarLoadViewController(OFTabBar*,
                                                                                    const std::string& name,
                                                                                    OFTabBarItem*) {
    if (OFDashboard::isOfflineForGood())
        return OFTabbedDashboardPageController::pageWithInstantiatedController(offlinePage().get());
    return OFTabbedDashboardPageController::pageWithController(name);
}

// Sets the flag on every loaded stack, not just the old and new ones, so no previous selection has
// to be remembered. Repeating it is harmless, which matters because showTab calls can report one
// selection twice. Tabs with no page loaded fail the cast and are skipped.
void OFTabbedDashboardController::tabBarControllerDidSelectViewController(OFTabBarController*,
                                                                          ui::ViewController* selected) {
    for (const auto& item : tabBarItems())
        if (auto* stack = dynamic_cast<OFNavigationController*>(item->viewController()))
            stack->setIsInHiddenTab(stack != selected);
}

void OFTabbedDashboardController::tabBarControllerDidLoadViewController(OFTabBarController*,
                                                                        ui::ViewController* controller,
                                                                        OFTabBarItem* item) {
    auto* stack = dynamic_cast<OFNavigationController*>(controller);
    // Goes on only when the item already holds this very controller, and drops pages that aren't
    // navigation stacks.
    if (!stack || !item || item->viewController() != controller) return;
    if (item->name() == globalChatRoomTabName) {
        if (ui::ViewController* visible = stack->visibleViewController()) setUpLobbyPage(*visible);
        return;
    }
    // Only a stack with an OFGameTabRootPage on top gets the application's name as title and the
    // badge registration; other pages keep their own title.
    if (auto* page = dynamic_cast<OFGameTabRootPage*>(stack->topViewController())) {
        if (ui::ViewController* visible = stack->visibleViewController())
            visible->setTitle(ZaruZudiv::applicationShortDisplayName());
        page->registerForBadgeNotifications();
    }
}

// Limits the page to global rooms; the flags are passed as strings, like other loader parameters
// here.
void OFTabbedDashboardController::setUpLobbyPage(ui::ViewController& page) {
    OFControllerLoader::setParams(page, {{"includeGlobalRooms", "true"},
                                         {"includeDeveloperRooms", "false"},
                                         {"includeApplicationRooms", "false"}});
}

// The selected stack is looked up on each call, so this target follows tab changes without being
// updated. With no stack selected the push is dropped.
void OFTabbedDashboardController::SelectedStackTarget::pushViewController(ui::ViewController* controller,
                                                                          bool animated) {
    if (OFNavigationController* stack = m_owner.navigationController())
        stack->pushViewController(controller, animated);
}

ui::ViewController* OFTabbedDashboardController::SelectedStackTarget::visibleViewController() {
    OFNavigationController* stack = m_owner.navigationController();
    return stack ? stack->visibleViewController() : nullptr;
}

// Gives the top of the stack, whereas visibleViewController asks the stack for its visible page;
// both return null when no stack is selected.
ui::ViewController* OFTabbedDashboardController::SelectedStackTarget::lastViewController() {
    OFNavigationController* stack = m_owner.navigationController();
    return stack ? stack->topViewController() : nullptr;
}

// pagesOfStack receives a null pointer when no navigation stack is selected.
std::vector<ui::ViewController*> OFTabbedDashboardController::SelectedStackTarget::stackedViewControllers() {
    return pagesOfStack(m_owner.navigationController());
}
