/*
 * Presets a tab bar to look like a row of segments and links its selections to named actions. The
 * header controller makes itself the bar's delegate, addTab records an action under the segment's
 * name, and a later selection comes back through tabBarDidSelectTabNamed, which looks that name up
 * and runs the action on the target. The bar must be set before tabs are added.
 */
#include "online/dashboard/frame/OFSegmentedView.h"

#include "online/dashboard/frame/OFColors.h"
#include "platform/core/Log.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/Device.h"

namespace {

core::Ref<ui::Image> segmentImage(const char* base, bool large) {
    // On a large screen the suffix goes before the extension, as in
    // "OFTabBarOverlappingSegmentIPad.png".
    core::Ref<ui::Image> image = ui::Image::named(std::string(base) + (large ? "IPad" : "") + ".png");
    return image ? image->stretchable(27, 0) : nullptr;
}

}  // namespace

float OFSegmentedView::segmentedViewHeight() {
    return ui::Screen::mainScreen().isLargeScreen() ? 40.0f : 33.0f;
}

core::Ref<OFSegmentedView> OFSegmentedView::segmentedViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFSegmentedView,
                                 [&](OFSegmentedView& made) { return made.initWithFrame(frame); });
}

bool OFSegmentedView::initWithFrame(const gfx::Rect& frame) {
    if (!OFTabBar::initWithFrame(frame)) return false;
    // Runs after the base class has initialised, so these presets replace its values.
    setupDefaults();
    return true;
}

bool OFSegmentedView::initWithCoder(ui::Coder& coder) {
    if (!OFTabBar::initWithCoder(coder)) return false;
    setupDefaults();
    return true;
}

void OFSegmentedView::setupDefaults() {
    const bool large = ui::Screen::mainScreen().isLargeScreen();
    style = 1;
    // A light tint on the plain segments' dark artwork; white on the selected
    // one's bright artwork.
    inactiveTextColor = OFColors::segmentLabelColor();
    activeTextColor = gfx::Color::white();
    setBackgroundImage(nullptr);
    gfx::Rect f = frame();
    // The height asked for by the caller or interface file is overridden: a 320 by 100 frame
    // becomes 320 by 33 on a small screen.
    f.size.height = segmentedViewHeight();
    setFrame(f);
    inactiveItemBackgroundImage = segmentImage("OFTabBarOverlappingSegment", large);
    activeItemBackgroundImage = segmentImage("OFTabBarOverlappingSegmentActive", large);
    dividerImage = nullptr;
    // The segments fill the bar edge to edge and no further: the list's
    // frame cuts whatever passes its edge.
    leftPadding = 0;
    rightPadding = 0;
    overlap = 0;
    textAlignment = 1;
    labelPadding = gfx::makeRect(31, 1, 0, 0);
    badgeOffset = gfx::Point{-10, 2};
}

// --- the page header ----------------------------------------------------------------------------

OFTabbedPageHeaderController::~OFTabbedPageHeaderController() {
    // Others may keep the bar alive after this controller, so it must not go on pointing here. A
    // delegate set by someone else is left in place.
    if (m_tabBar && m_tabBar->delegate() == this) m_tabBar->setDelegate(nullptr);
}

void OFTabbedPageHeaderController::setTabBar(OFTabBar* bar) {
    if (m_tabBar && m_tabBar->delegate() == this) m_tabBar->setDelegate(nullptr);
    m_tabBar = core::keepAlive(bar);
    if (m_tabBar) m_tabBar->setDelegate(this);
}

void OFTabbedPageHeaderController::addTab(const std::string& name, const std::string& action) {
    // Without a bar nothing is recorded, not even the action.
    if (!m_tabBar) return;
    const bool first = !m_hasTabs;
    m_hasTabs = true;
    // Adding a name again without an action drops the one recorded earlier.
    if (action.empty())
        m_callbacks.erase(name);
    else
        m_callbacks[name] = action;
    m_tabBar->addSegmentNamed(name);
    // Comes after the segment is added, since the bar can only show a tab that it has.
    if (first) showTab(name);
}

void OFTabbedPageHeaderController::showTab(const std::string& name) {
    if (m_tabBar) m_tabBar->showTabNamed(name, false, false);
}

void OFTabbedPageHeaderController::setBadgeValueForTabNamed(int value, const std::string& name) {
    if (m_tabBar) m_tabBar->setBadgeValueForItemNamed(value, name);
}

void OFTabbedPageHeaderController::resizeView(ui::View* other) {
    if (!other) return;
    view()->setFrame(gfx::makeRect(0, 0, other->frame().size.width, view()->frame().size.height));
}

void OFTabbedPageHeaderController::tabBarDidSelectTabNamed(OFTabBar*, const std::string& name) {
    const auto found = m_callbacks.find(name);
    if (found == m_callbacks.end()) return;
    // The strong reference keeps the target alive while its action runs; a target already gone
    // ends the call silently.
    const core::Ref<core::Object> target = m_target.lock();
    if (!target) return;
    if (ui::ClassRegistry::shared().perform(*target, found->second, nullptr)) return;
    // typeid on a reference to a polymorphic object gives its actual class, so the log names the
    // real receiver.
    const core::Object& receiver = *target;
    core::log("OFTabbedPageHeaderController: %s has no action %s", typeid(receiver).name(),
              found->second.c_str());
}

void OFTabbedPageHeaderController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFSegmentedView, ui::View>("OFSegmentedView");
    // Connecting this outlet calls setTabBar, which also makes the controller the bar's delegate.
    r.add<OFTabbedPageHeaderController, ui::ViewController>("OFTabbedPageHeaderController")
        .outlet("tabBar", &OFTabbedPageHeaderController::setTabBar);
}
