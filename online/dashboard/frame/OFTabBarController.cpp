/*
 * Puts a tab bar into a container view and turns the bar's callbacks into calls on the
 * controller's own delegate. Construction runs from controllerWithFrame through initWithFrame to
 * buildContainer, which makes the container first because the bar is sized from it. Later calls
 * assume both exist and use m_tabBar without a null check, so a subclass that skips initWithFrame
 * must call buildContainer before touching the tabs. Events reach the delegate by two routes: the
 * bar's callbacks, and notifySelected after a showTab call.
 */
#include "online/dashboard/frame/OFTabBarController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/views/Device.h"

namespace {

// An empty name gives null without an image lookup, which is how a tab goes without one of its
// pictures.
core::Ref<ui::Image> bundleImage(const std::string& name) {
    return name.empty() ? nullptr : ui::Image::named(name);
}

}  // namespace

// Works before the client exists: with no shared instance, orientation 1 is used. The frame is
// computed afresh on each call, so a later call can differ once the orientation has changed.
gfx::Rect OFTabBarController::dashboardFrame() {
    const ZaruZudiv* client = ZaruZudiv::sharedInstance();
    const ui::Screen& screen = ui::Screen::mainScreen();
    return dashboardBounds(screen.isLargeScreen(), client ? client->dashboardOrientation() : 1,
                           screen.bounds().size);
}

core::Ref<OFTabBarContainer> OFTabBarContainer::containerWithFrame(const gfx::Rect& frame) {
    core::Ref<OFTabBarContainer> container = core::makeInitialised(
        new OFTabBarContainer, [&](OFTabBarContainer& made) { return made.initWithFrame(frame); });
    if (!container) return nullptr;
    container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    container->setAutoresizesSubviews(true);
    return container;
}

// value_or evaluates its argument eagerly, so dashboardFrame() runs even when the caller passes a
// frame.
core::Ref<OFTabBarController> OFTabBarController::controllerWithFrame(std::optional<gfx::Rect> frame) {
    return core::makeInitialised(new OFTabBarController, [&](OFTabBarController& made) {
        return made.initWithFrame(frame.value_or(dashboardFrame()));
    });
}

bool OFTabBarController::initWithFrame(const gfx::Rect& frame) {
    if (!init()) return false;
    buildContainer(frame);
    return true;
}

// The order matters: createTabBar reads the container's bounds. It is virtual, and this runs after
// construction, so a subclass's override is the one called.
void OFTabBarController::buildContainer(const gfx::Rect& frame) {
    m_container = OFTabBarContainer::containerWithFrame(frame);
    m_tabBar = createTabBar();
    m_tabBar->setDelegate(this);
    m_container->addSubview(m_tabBar.get());
    // The callback holds a plain pointer to this controller, so the registration must not outlive
    // it. m_observing records that there is one for the destructor to remove; a controller whose
    // init failed never gets this far.
    core::NotificationCenter::defaultCenter().addObserver(
        this, core::kApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](core::Notification*) { memoryWarning(); });
    m_observing = true;
}

// The bar is reference counted and could outlive this controller, so its unowned delegate pointer
// is cleared here. Both checks allow for an object destroyed before buildContainer ran.
OFTabBarController::~OFTabBarController() {
    if (m_observing) core::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_tabBar) m_tabBar->setDelegate(nullptr);
}

core::Ref<OFTabBar> OFTabBarController::createTabBar() {
    const gfx::Size size = m_container->bounds().size;
    // Pins the bar to the bottom edge: a container 320 by 480 gives a bar at y 431, 320 wide and
    // 49 high.
    return OFTabBar::tabBarWithFrame(
        gfx::makeRect(0, size.height - kTabBarHeight, size.width, kTabBarHeight));
}

OFTabBarItem* OFTabBarController::addViewController(const std::string& controllerName,
                                                    const std::string& name, const std::string& activeImage,
                                                    const std::string& inactiveImage,
                                                    const std::string& disabledImage,
                                                    std::optional<int> badgeValue,
                                                    std::optional<std::string> disabledControllerName) {
    OFTabBarItem* item = m_tabBar->addViewController(
        controllerName, name, bundleImage(activeImage).get(), bundleImage(inactiveImage).get(),
        bundleImage(disabledImage).get(), std::move(disabledControllerName));
    // An absent value leaves the item's badge alone, whereas a given 0 is still passed on.
    if (badgeValue) item->setBadgeValue(*badgeValue);
    return item;
}

// Asks the bar for its selection instead of taking an argument, so it must run after the bar's
// operation, as the three showTab methods do.
void OFTabBarController::notifySelected() {
    if (m_delegate)
        m_delegate->tabBarControllerDidSelectViewController(this, m_tabBar->selectedViewController());
}

void OFTabBarController::showTabAtIndex(size_t index, bool showAtRoot) {
    m_tabBar->showTabAtIndex(index, showAtRoot);
    notifySelected();
}

void OFTabBarController::showTabNamed(const std::string& name, bool showAtRoot) {
    m_tabBar->showTabNamed(name, showAtRoot);
    notifySelected();
}

void OFTabBarController::showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot) {
    m_tabBar->showTabViewControllerNamed(controllerName, showAtRoot);
    notifySelected();
}

void OFTabBarController::tabBarDidLoadViewController(OFTabBar*, ui::ViewController* controller,
                                                     OFTabBarItem* item) {
    // A page that implements OFTabBarItemOwner gets its item before the delegate is told, so the
    // delegate sees it already linked. Other controllers fail the cast and are just reported.
    if (auto* owner = dynamic_cast<OFTabBarItemOwner*>(controller)) owner->setOwningTabBarItem(item);
    if (m_delegate) m_delegate->tabBarControllerDidLoadViewController(this, controller, item);
}

void OFTabBarController::tabBarDidSelectViewController(OFTabBar*, ui::ViewController* controller) {
    if (m_delegate) m_delegate->tabBarControllerDidSelectViewController(this, controller);
}

void OFTabBarController::tabBarWillUnloadViewController(OFTabBar*, ui::ViewController* controller,
                                                        OFTabBarItem* item) {
    if (m_delegate) m_delegate->tabBarControllerWillUnloadViewController(this, controller, item);
}

void OFTabBarController::memoryWarning() {
    m_tabBar->unloadAllInactiveTabs();
}
