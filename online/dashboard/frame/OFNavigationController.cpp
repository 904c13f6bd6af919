/*
 * Dresses a navigation stack and coordinates three things around its pages: the loading panel, the
 * order of the bar's layers, and the enclosing tab bar. Becoming its own delegate in viewDidLoad
 * is what brings in the page-change callbacks: the one before a page shows schedules the layer
 * ordering, the one after decides whether the tab bar slides. Showing the loading screen attaches
 * its view, grows the list's bottom inset, then starts the transition; hiding takes the inset off
 * again and lets the view fade away. The list and the amount added are remembered between the two.
 */
#include "online/dashboard/frame/OFNavigationController.h"

#include <algorithm>

#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFColors.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFPatternedGradientView.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "platform/core/Timer.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

namespace {

constexpr double kOrderDepthsDelay = 0.05;

// The nearest tab container at or above `view`.
OFTabBarContainer* enclosingContainer(ui::View* view) {
    for (ui::View* v = view; v; v = v->superview())
        if (auto* container = dynamic_cast<OFTabBarContainer*>(v)) return container;
    return nullptr;
}

}  // namespace

core::Ref<OFNavigationController> OFNavigationController::controllerWithRootViewController(
    ui::ViewController* root) {
    return core::makeInitialised(new OFNavigationController, [&](OFNavigationController& made) {
        return made.initWithRootViewController(root);
    });
}

void OFNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    setDelegate(this);
    ui::NavigationBar* bar = navigationBar();
    bar->setBarStyle(ui::BarStyle::Black);
    bar->setTintColor(ui::Color(OFColors::navBarColor()));
    if (!m_loadingParent) m_loadingParent = core::keepAlive(view());

    core::Ref<ui::Image> barImage = ui::Image::named("OFNavBar.png");
    m_navBarBackground =
        ui::ImageView::imageViewWithImage(barImage ? barImage->stretchable(5, 0).get() : nullptr);
    m_navBarBackground->setFrame(gfx::makeRect(0, 0, bar->bounds().size.width, bar->bounds().size.height));
    m_navBarBackground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                            ui::Autoresizing::FlexibleHeight);
    // The picture covers the whole bar, so it must not take the touches meant for the items.
    m_navBarBackground->setUserInteractionEnabled(false);
    bar->addSubview(m_navBarBackground.get());
    bar->sendSubviewToBack(m_navBarBackground.get());

    m_background = OFPatternedGradientView::defaultView(view()->frame());
    view()->addSubview(m_background.get());
    view()->sendSubviewToBack(m_background.get());
}

void OFNavigationController::hideBackground() {
    if (m_background) m_background->removeFromSuperview();
}

// Measures the page's title as it is now, so the title has to be set before the call. A title 310
// points wide gets a 250-point label and is shortened in the middle.
void OFNavigationController::addTitleLabelToViewController(ui::ViewController* page) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::boldSystemFontOfSize(kTitleFontSize);
    const gfx::Size fitted = gfx::sizeWithFont(page->title(), font.get());
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(
        gfx::makeRect(0, 0, std::min(fitted.width, 250.0f), std::min(fitted.height, 30.0f)));
    label->setFont(font.get());
    label->setText(page->title());
    // Drawn as the bar's own titles are: white with a soft dark shadow.
    label->setTextColor(gfx::Color::white());
    label->setShadowColor(gfx::Color{0, 0, 0, 0.5f});
    label->setShadowOffset(gfx::Size{0, -1});
    label->setLineBreakMode(gfx::LineBreakMode::MiddleTruncation);
    label->setBackgroundColor(ui::Color::clearColor());
    page->navigationItem()->setTitleView(label.get());
}

void OFNavigationController::addCloseButtonToViewController(ui::ViewController* page, core::Object* target,
                                                            ui::BarButtonItem::Action action, bool leftSide,
                                                            ui::BarButtonSystemItem item) {
    core::Ref<ui::BarButtonItem> button =
        ui::BarButtonItem::itemWithSystemItem(item, target, std::move(action));
    if (leftSide)
        page->navigationItem()->setLeftBarButtonItem(button.get());
    else
        page->navigationItem()->setRightBarButtonItem(button.get());
}

OFIntroNavigationController* OFNavigationController::introFlow() const {
    OFIntroNavigationController* flow = OFIntroNavigationController::activeIntroNavigationController();
    // A flow that drives another stack counts as none, so this stack keeps using its own loading
    // parent.
    return flow && flow->navController() == this ? flow : nullptr;
}

void OFNavigationController::showLoadingIndicator() {
    if (m_loading && m_loading->isShowing() && m_loading->view()->superview()) return;
    if (m_loading) m_loading->hide();
    m_loading = OFLoadingController::loadingControllerWithText(m_loadingText);
    if (OFIntroNavigationController* flow = introFlow()) {
        flow->displayLoadingView(m_loading->view());
    } else {
        m_loading->view()->setFrame(view()->bounds());
        ui::View* parent = m_loadingParent ? m_loadingParent.get() : view();
        // Placing the view below the bar needs the bar to be a direct child of parent; with
        // another parent the view simply goes on top.
        if (navigationBar()->superview() == parent)
            parent->insertSubviewBelowSubview(m_loading->view(), navigationBar());
        else
            parent->addSubview(m_loading->view());
    }
    // Only after the view has been attached: panelOverlapOf gives 0 for views that share no
    // window.
    makeRoomUnderPanel();
    m_loading->showLoadingScreen();
}

void OFNavigationController::hideLoadingIndicator() {
    if (OFIntroNavigationController* flow = introFlow()) flow->removeLoadingView();
    if (!m_loading) return;
    giveBackRoomUnderPanel();
    m_loading->hide();
    // Drops this controller's reference right away, so isShowingLoadingIndicator turns false while
    // the view may still be fading.
    m_loading = nullptr;
}

void OFNavigationController::makeRoomUnderPanel() {
    // Takes back the room of an earlier screen first; otherwise its amount would be overwritten
    // and that list would keep the extra inset.
    giveBackRoomUnderPanel();
    ui::ViewController* page = visibleViewController();
    auto* tablePage = dynamic_cast<ui::TableViewController*>(page);
    ui::ScrollView* list = tablePage && tablePage->isViewLoaded() ? tablePage->tableView() : nullptr;
    OFLoadingView* loading = m_loading ? m_loading->loadingView() : nullptr;
    const float room = list && loading ? loading->panelOverlapOf(*list) : 0;
    if (room <= 0) return;
    // Scrolled down to its end, it stays there: its last row rises with the panel.
    const float end = list->maximumContentOffset().y;
    // Read before the inset grows, because that moves the end further down. The first test leaves
    // out a list too short to scroll, which would otherwise count as being at its end while it
    // shows its top.
    const bool atItsEnd = end > list->minimumContentOffset().y && list->contentOffset().y >= end;
    ui::EdgeInsets inset = list->contentInset();
    inset.bottom += room;
    list->setContentInset(inset);
    m_listUnderPanel = list;
    m_roomUnderPanel = room;
    // The maximum is read anew and now includes the room: an end at 584 becomes 640 with 56 points
    // of room. A list being dragged or still gliding is not moved from here.
    if (atItsEnd && !list->isTracking() && !list->isDecelerating())
        list->setContentOffset(list->maximumContentOffset(), true);
}

void OFNavigationController::giveBackRoomUnderPanel() {
    const core::Ref<ui::ScrollView> list = m_listUnderPanel.lock();
    const float room = m_roomUnderPanel;
    // Cleared before the early return below, so the same amount cannot be taken off twice, even
    // when the list is gone.
    m_listUnderPanel = nullptr;
    m_roomUnderPanel = 0;
    if (!list) return;
    ui::EdgeInsets inset = list->contentInset();
    // Subtracts the amount instead of restoring a saved inset, so a change made meanwhile
    // survives: 0 grown to 56, then raised by 20 to 76, ends at 20.
    inset.bottom -= room;
    list->setContentInset(inset);
    const gfx::Point offset = list->contentOffset(), inRange = list->clampedOffset(offset);
    if (inRange != offset && !list->isTracking() && !list->isDecelerating())
        list->setContentOffset(inRange, true);
}

void OFNavigationController::navigationControllerWillShowViewController(ui::NavigationController*,
                                                                        ui::ViewController*, bool) {
    // Weak, so a pending timer neither keeps the controller alive nor calls one that is gone.
    const core::Weak<OFNavigationController> weak(this);
    core::Timer::scheduledTimer(
        kOrderDepthsDelay,
        [weak](core::Timer*) {
            if (core::Ref<OFNavigationController> self = weak.lock()) self->orderViewDepths();
        },
        false);
}

void OFNavigationController::orderViewDepths() {
    if (m_navBarBackground && m_navBarBackground->superview())
        m_navBarBackground->superview()->sendSubviewToBack(m_navBarBackground.get());
    if (ui::ViewController* top = visibleViewController())
        if (ui::View* title = top->navigationItem()->titleView())
            if (title->superview()) title->superview()->bringSubviewToFront(title);
}

void OFNavigationController::navigationControllerDidShowViewController(ui::NavigationController*,
                                                                       ui::ViewController* page,
                                                                       bool animated) {
    m_isTabBarHidden = dynamic_cast<OFCustomBottomView*>(page) != nullptr;
    // Slides only on a change, since the slide is relative: two pages in a row with their own
    // bottom view would otherwise push the bar down twice.
    if (m_isTabBarHidden != m_wasTabBarHidden) slideTabBarInController(page, m_isTabBarHidden, animated);
    m_wasTabBarHidden = m_isTabBarHidden;
}

void OFNavigationController::slideTabBarInController(ui::ViewController* page, bool down, bool animated) {
    if (!page || !page->isViewLoaded()) return;
    OFTabBarContainer* container = enclosingContainer(page->view());
    if (!container) return;
    OFTabBar* bar = nullptr;
    for (const auto& sub : container->subviews())
        if (auto* b = dynamic_cast<OFTabBar*>(sub.get())) bar = b;
    if (!bar) return;
    const float t = bar->frame().size.height;
    float travel = t + OFBadgeView::minimumSize().height;
    if (ui::Screen::mainScreen().isLargeScreen()) travel += kLargeScreenExtraSlide;
    if (animated) {
        ui::ViewAnimation::beginAnimations("tabBarSlide", nullptr);
        ui::ViewAnimation::setAnimationDuration(kTabBarSlideSeconds);
    }
    float lastHeight = -1;
    // Iterates over a copy that holds references, so a change to the container's subview list
    // during the loop cannot invalidate it.
    for (const auto& sub : std::vector<core::Ref<ui::View>>(container->subviews())) {
        gfx::Rect f = sub->frame();
        if (dynamic_cast<OFTabBar*>(sub.get())) {
            f.origin.y += down ? travel : -travel;
        } else {
            // Grows by the bar's height, not by travel: with a 49-point bar a 431-point view
            // becomes 480 and fills the space the bar left.
            f.size.height += down ? t : -t;
            lastHeight = f.size.height;
        }
        sub->setFrame(f);
    }
    // Still -1 when the container holds nothing but tab bars, and then the page keeps its frame.
    if (lastHeight >= 0) {
        const gfx::Rect pf = page->view()->frame();
        // With a new height of 480, a 44-point navigation bar and a 20-point status bar leave 480
        // - 44 - 20 = 416. With several other views in the container, the last one in order
        // decides.
        float height = lastHeight;
        if (ui::NavigationController* nav = page->navigationController())
            if (!nav->isNavigationBarHidden()) height -= nav->navigationBar()->frame().size.height;
        height -= getStatusBarOffset();
        page->view()->setFrame(gfx::makeRect(pf.origin.x, pf.origin.y, pf.size.width, height));
    }
    if (animated) ui::ViewAnimation::commitAnimations();
}

float OFNavigationController::getStatusBarOffset() {
    // The frame is in screen points: in landscape the thickness is its
    // width. The thinner side is the thickness either way, so a status bar
    // still turned the other way never counts as 320 points.
    const gfx::Rect bar = ui::Application::sharedApplication().statusBarFrame();
    return std::min(bar.size.width, bar.size.height);
}
