// Sections: creation and loading · pushing and popping · the context · the
//     banner, the bottom view and the keyboard · rectangles and insets · slides
#include "online/dashboard/frame/OFFramedNavigationController.h"

#include <algorithm>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFPlayerBannerCell.h"
#include "online/dashboard/frame/OFProfileComparisonUser.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/text/FieldOrder.h"

namespace {

// One class name stands for the whole set, since registerClasses adds the four together; later
// calls find it and do nothing.
void registerShellViewClasses() {
    ui::ClassRegistry& shared = ui::ClassRegistry::shared();
    if (!shared.find("OFPlayerBannerCell")) OFFramedNavigationController::registerClasses(shared);
}

// A view of class T from the interface file `name`, else made in code.
template <class T>
core::Ref<T> loadShellView(const char* name) {
    // A missing file, or one whose view is of another class, falls through to the view made in
    // code. The 320 × 58 frame is only a start, as repositionViews sets the real one.
    core::Ref<ui::View> loaded = OFControllerLoader::loadView(name);
    if (auto* view = dynamic_cast<T*>(loaded.get())) return core::keepAlive(view);
    return T::viewWithFrame(gfx::makeRect(0, 0, 320, 58));
}

// Compares ids, because users read from a notification's archive are different objects from those
// the pages hold. A null user or a zero id matches nothing, not even another one like it.
bool sameResource(const OFUser* a, const OFUser* b) {
    return a && b && a->resourceId() && a->resourceId() == b->resourceId();
}

}  // namespace

// ---- creation and loading

void OFFramedNavigationController::registerClasses(ui::ClassRegistry& registry) {
    OFContentFrameView::registerClasses(registry);
    OFBannerFrame::registerClasses(registry);
    OFPlayerBannerCell::registerClasses(registry);
    OFProfileComparisonUser::registerClasses(registry);
}

// Holds references to both the page and its game, so they live at least as long as the page's
// entry in the list.
core::Ref<OFFramedControllerInfo> OFFramedControllerInfo::withController(ui::ViewController* controller,
                                                                         OFResource* clientApplicationInfo) {
    core::Ref<OFFramedControllerInfo> info(new OFFramedControllerInfo);
    info->controller = core::keepAlive(controller);
    info->clientApplicationInfo = core::keepAlive(clientApplicationInfo);
    return info;
}

core::Ref<OFFramedNavigationController> OFFramedNavigationController::controllerWithRootViewController(
    ui::ViewController* root) {
    return core::makeInitialised(new OFFramedNavigationController, [&](OFFramedNavigationController& made) {
        return made.initWithRootViewController(root);
    });
}

bool OFFramedNavigationController::initWithRootViewController(ui::ViewController* root) {
    // The base starts empty and the root goes through this class's own push, which gives it a
    // wrapper, an info and a context like the pages after it.
    if (!OFNavigationController::initWithRootViewController(nullptr)) return false;
    // The observer holds the stack weakly: a strong reference in the callback would keep the stack
    // alive, and a notification that comes after its end does nothing.
    const core::Weak<OFFramedNavigationController> weak(this);
    m_userChangedObserver = core::NotificationCenter::defaultCenter().addObserverForName(
        OFNSNotificationUserChanged, nullptr, [weak](core::Notification* note) {
            if (core::Ref<OFFramedNavigationController> self = weak.lock()) self->userChanged(note);
        });
    if (root) pushViewController(root, false);
    return true;
}

OFFramedNavigationController::~OFFramedNavigationController() = default;

void OFFramedNavigationController::viewDidLoad() {
    OFNavigationController::viewDidLoad();
    // Must come before the loads below, whose interface files name these classes.
    registerShellViewClasses();
    m_frameView = loadShellView<OFContentFrameView>("ContentFrame");
    m_frameView->setRoundedCorners(false);
    // The frame reaches the bottom whatever the stack's size becomes.
    m_frameView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_bannerView = loadShellView<OFBannerFrame>("BannerFrame");
    // m_visibilityDoes is what is on screen now, m_visibilityShould what the page wants. The
    // slides work from the difference between the two.
    m_visibilityDoes = Flags{false, false, true};
    m_visibilityShould = Flags{};
    makeNavBarCoherent();
    repositionViews();
    ui::View* root = view();
    root->setClipsToBounds(true);
    root->addSubview(m_frameView.get());
    root->addSubview(m_bannerView.get());
    // The bar goes on top because a hidden strip is tucked behind it and slides out from there.
    root->bringSubviewToFront(navigationBar());
    // Pages pushed before the view was loaded were not positioned by their push, so the top one is
    // caught up here.
    if (ui::ViewController* top = topViewController()) positionViewsFor(top);
}

void OFFramedNavigationController::viewDidAppear(bool animated) {
    OFNavigationController::viewDidAppear(animated);
    // The strip's cell is not a page, so it hears of the stack's appearing and disappearing
    // through these two overrides.
    if (m_bannerView && m_bannerView->bannerSubview()) m_bannerView->bannerSubview()->viewDidAppear();
}

void OFFramedNavigationController::viewDidDisappear(bool animated) {
    OFNavigationController::viewDidDisappear(animated);
    if (m_bannerView && m_bannerView->bannerSubview()) m_bannerView->bannerSubview()->viewDidDisappear();
}

// ---- pushing and popping

void OFFramedNavigationController::pushViewController(ui::ViewController* page, bool animated) {
    // A page pushed without a user takes over the context of the page below: from a page on user A
    // compared with B, the next page is on A compared with B too. The first page gets the local
    // user and no comparison.
    OFFramedControllerInfo* top = m_controllerInfos.empty() ? nullptr : m_controllerInfos.back().get();
    core::Ref<OFUser> user = top && top->user ? top->user : ZaruZudiv::localUser();
    pushInContext(page, animated, user.get(), top ? top->comparedToUser.get() : nullptr);
}

void OFFramedNavigationController::pushViewController(ui::ViewController* page, bool animated,
                                                      OFUser* inContextOfUser) {
    // Naming a user starts a fresh context, so a comparison on the page below is not carried over.
    pushInContext(page, animated, inContextOfUser, nullptr);
}

void OFFramedNavigationController::pushViewControllerInContextOfLocalUserComparedTo(ui::ViewController* page,
                                                                                    bool animated,
                                                                                    OFUser* comparedTo) {
    pushInContext(page, animated, ZaruZudiv::localUser().get(), comparedTo);
}

// The three pushes end here. Each stacked page has one info, in the stack's order, with the top
// page's at the back. Both refusals come before anything changes, so a refused push leaves the
// stack and the infos in step.
void OFFramedNavigationController::pushInContext(ui::ViewController* page, bool animated, OFUser* user,
                                                 OFUser* comparedTo) {
    if (!page) {
        core::log("OFFramedNavigationController: refused to push a null page");
        return;
    }
    if (std::find(viewControllers().begin(), viewControllers().end(), core::keepAlive(page)) !=
        viewControllers().end()) {
        core::log("OFFramedNavigationController: refused to push a page already on the stack");
        return;
    }
    const auto keep = core::keepAlive(this);
    // While this is set, popToViewController leaves the infos alone and adjustForKeyboard only
    // records its values.
    m_isPushingOrPopping = true;
    if (isViewLoaded()) view()->bringSubviewToFront(navigationBar());
    // A page pushed again after a pop still has its wrapper, so it is not wrapped a second time.
    // From here on page->view() is the wrapper, and the page's own view is its wrappedView().
    if (!dynamic_cast<OFFramedContentWrapperView*>(page->view())) {
        core::Ref<OFFramedContentWrapperView> wrapper =
            OFFramedContentWrapperView::wrapperWithWrappedView(page->view());
        wrapper->setContentInsets(OFContentFrameView::getContentInsets());
        page->setView(wrapper.get());
    }
    // Read before the new info is added, as back() would then be the new page's own, still empty
    // entry. The page thus inherits the game of the page below.
    OFResource* game =
        m_controllerInfos.empty() ? nullptr : m_controllerInfos.back()->clientApplicationInfo.get();
    m_controllerInfos.push_back(OFFramedControllerInfo::withController(page, game));
    // Writes to the info at the back, so it has to follow push_back. The page is not notified: its
    // context is in place before it is shown.
    changeUser(user, comparedTo, false);
    OFNavigationController::pushViewController(page, animated);
    // Asked for after the context is set, so the page can already go by its user and game when it
    // names its banner's resource.
    m_controllerInfos.back()->banner = loadBannerFromController(page);
    orderPageBelowFrame();
    // An animated push leaves this to did-show, which slides the views once the page has arrived.
    if (!animated && isViewLoaded()) positionViewsFor(page);
    m_isPushingOrPopping = false;
}

core::Ref<ui::ViewController> OFFramedNavigationController::popViewControllerAnimated(bool animated) {
    const auto keep = core::keepAlive(this);
    m_isPushingOrPopping = true;
    core::Ref<ui::ViewController> popped = OFNavigationController::popViewControllerAnimated(animated);
    // When nothing was popped, the infos must stay as they are too.
    if (popped) dropInfos(1);
    orderPageBelowFrame();
    // The uncovered page's info has kept its own user and comparison, so nothing needs copying
    // back, and the page is not told.
    restoreTopContext(false);
    m_isPushingOrPopping = false;
    return popped;
}

std::vector<core::Ref<ui::ViewController>> OFFramedNavigationController::popToViewController(
    ui::ViewController* page, bool animated) {
    // The toolkit's other pops come through here: the pop that called
    // keeps the infos in step itself.
    if (m_isPushingOrPopping) return OFNavigationController::popToViewController(page, animated);
    const auto keep = core::keepAlive(this);
    m_isPushingOrPopping = true;
    std::vector<core::Ref<ui::ViewController>> popped =
        OFNavigationController::popToViewController(page, animated);
    // Drops as many infos as pages really left, so a pop that removed none drops none.
    dropInfos(popped.size());
    orderPageBelowFrame();
    restoreTopContext(false);
    m_isPushingOrPopping = false;
    return popped;
}

std::vector<core::Ref<ui::ViewController>> OFFramedNavigationController::popToRootViewControllerAnimated(
    bool animated) {
    const auto keep = core::keepAlive(this);
    // The context the popped pages had: the root page hears of its own only
    // when it differs (a page told reloads).
    const core::Ref<OFUser> userBefore = core::keepAlive(currentUser());
    // Held as references because dropping the infos may free these users; a new object at a freed
    // address could otherwise compare as equal below.
    const core::Ref<OFUser> comparedBefore = core::keepAlive(comparisonUser());
    m_isPushingOrPopping = true;
    std::vector<core::Ref<ui::ViewController>> popped =
        OFNavigationController::popToRootViewControllerAnimated(animated);
    dropInfos(popped.size());
    orderPageBelowFrame();
    // Compares the popped top's pair with the root's. If the root is on the local user alone and
    // the popped page compared that user with B, the comparison differs and the root is told.
    restoreTopContext(currentUser() != userBefore.get() || comparisonUser() != comparedBefore.get());
    m_isPushingOrPopping = false;
    return popped;
}

void OFFramedNavigationController::dropInfos(size_t popped) {
    // The unsigned sizes would wrap below zero without the clamp: 4 infos less 2 popped leaves 2,
    // while 1 info less 3 leaves 0.
    m_controllerInfos.resize(m_controllerInfos.size() - std::min(popped, m_controllerInfos.size()));
}

// Run after each push and pop, since the stack has then just placed a page view anew. It does
// nothing until viewDidLoad has put the frame into the view, as there is nothing to order against
// before that.
void OFFramedNavigationController::orderPageBelowFrame() {
    if (!isViewLoaded() || !m_frameView || m_frameView->superview() != view()) return;
    // The stack puts the page it shows under the bar; the frame and the
    // strip go over it (the page leaving too, while it slides).
    for (const core::Ref<ui::ViewController>& page : viewControllers())
        if (page->isViewLoaded() && page->view()->superview() == view())
            view()->insertSubviewBelowSubview(page->view(), m_frameView.get());
}

// ---- the context

OFFramedControllerInfo* OFFramedNavigationController::infoFor(ui::ViewController* page) const {
    // Matches by identity; a page that has been popped has no info left and gives null.
    for (const auto& info : m_controllerInfos)
        if (info->controller.get() == page) return info.get();
    return nullptr;
}

// The context is read from the top info, so a push or pop changes it by itself. The pointer is
// borrowed and may end with that info or with a change of user, so keep a reference across such
// calls.
OFUser* OFFramedNavigationController::currentUser() const {
    return m_controllerInfos.empty() ? nullptr : m_controllerInfos.back()->user.get();
}

OFUser* OFFramedNavigationController::comparisonUser() const {
    return m_controllerInfos.empty() ? nullptr : m_controllerInfos.back()->comparedToUser.get();
}

OFResource* OFFramedNavigationController::currentGameContext() const {
    return m_controllerInfos.empty() ? nullptr : m_controllerInfos.back()->clientApplicationInfo.get();
}

void OFFramedNavigationController::changeGameContext(OFResource* game) {
    // Changes the top page alone: pages below keep their game, and pages pushed from here on
    // inherit the new one.
    if (!m_controllerInfos.empty()) m_controllerInfos.back()->clientApplicationInfo = core::keepAlive(game);
}

void OFFramedNavigationController::setCurrentUser(OFUser* user) {
    // Keeps the comparison and does not tell the page, so the caller has to refresh what it shows.
    changeUser(user, comparisonUser(), false);
}

void OFFramedNavigationController::setComparisonUser(OFUser* user) {
    changeUser(currentUser(), user, false);
}

// Sets the pair on the top page's info. Users are compared as objects, so another object for the
// same user counts as a change. The page is told once, after both halves are stored, so that it
// finds the new pair if it asks the stack.
void OFFramedNavigationController::changeUser(OFUser* user, OFUser* comparedTo, bool notify) {
    if (m_controllerInfos.empty()) return;
    OFFramedControllerInfo& info = *m_controllerInfos.back();
    bool changed = false;
    if (info.user.get() != user) {
        info.user = core::keepAlive(user);
        changed = true;
    }
    if (info.comparedToUser.get() != comparedTo) {
        info.comparedToUser = core::keepAlive(comparedTo);
        changed = true;
    }
    if (notify && changed)
        if (auto* profile = dynamic_cast<OFProfileFrame*>(info.controller.get()))
            profile->profileUsersChanged(user, comparedTo);
}

void OFFramedNavigationController::restoreTopContext(bool notify) {
    if (m_controllerInfos.empty()) return;
    // Its own reference, as a page that is told may push or pop and so alter the list.
    const core::Ref<OFFramedControllerInfo> top = m_controllerInfos.back();
    // The new top's own pair, told to the page only when asked.
    if (notify) {
        if (auto* profile = dynamic_cast<OFProfileFrame*>(top->controller.get()))
            profile->profileUsersChanged(top->user.get(), top->comparedToUser.get());
    }
}

void OFFramedNavigationController::pickerFinishedWithSelectedUser(OFUser* user) {
    // The comparison is made from the local user, whoever the page was on before. A null choice
    // ends the comparison.
    changeUser(ZaruZudiv::localUser().get(), user, true);
    if (ui::ViewController* top = topViewController()) positionViewsFor(top);
}

// Replaces the previous user throughout the stack, then tells the top page and positions it again.
// With previous user A and current user B, a page on A compared with C becomes B alone, and a page
// on C compared with A becomes C compared with B.
void OFFramedNavigationController::userChanged(core::Notification* note) {
    const core::Value::Dictionary* info = note ? note->userInfo().getDictionary() : nullptr;
    // Gives null when the notification, the key or the archive is absent. Without a previous user
    // no page matches, so the pages keep their users.
    auto userUnder = [&](const char* key) -> core::Ref<OFUser> {
        const core::Value* value = info ? info->find(key) : nullptr;
        const core::Value::Dictionary* archive = value ? value->getDictionary() : nullptr;
        return archive ? OFUser::fromArchive(*archive) : nullptr;
    };
    const core::Ref<OFUser> previous = userUnder("OFNSNotificationInfoPreviousUser");
    const core::Ref<OFUser> current = userUnder("OFNSNotificationInfoCurrentUser");
    for (const auto& page : m_controllerInfos) {
        if (sameResource(page->user.get(), previous.get())) {
            page->user = current;
            // The comparison was chosen for the previous user, so it goes with that user. This
            // also keeps the check below from matching on the same page.
            page->comparedToUser = nullptr;
        }
        if (sameResource(page->comparedToUser.get(), previous.get())) page->comparedToUser = current;
        // Banners of covered pages are updated too, since the same cells are shown again when
        // those pages come back.
        if (auto* banner = dynamic_cast<OFPlayerBannerCell*>(page->banner.get()))
            banner->changeResource(current.get());
    }
    if (m_controllerInfos.empty()) return;
    // Not routed through changeUser, so the top page hears of the new user even when its own pair
    // stayed the same.
    if (auto* profile = dynamic_cast<OFProfileFrame*>(m_controllerInfos.back()->controller.get()))
        profile->profileUsersChanged(currentUser(), comparisonUser());
    if (ui::ViewController* top = topViewController(); top && isViewLoaded()) positionViewsFor(top);
}

// ---- the banner, the bottom view and the keyboard

core::Ref<OFBannerCell> OFFramedNavigationController::loadBannerFromController(ui::ViewController* page) {
    // Gives null when the page offers no banner or has none right now, when the cell can't be
    // loaded, or when it is of another class.
    auto* provider = dynamic_cast<OFBannerProvider*>(page);
    if (!provider || !provider->isBannerAvailableNow()) return nullptr;
    // A page may be pushed before the stack's view is loaded, and then viewDidLoad has not
    // registered the classes yet.
    registerShellViewClasses();
    core::Ref<ui::TableViewCell> cell = OFControllerLoader::loadCell(provider->bannerCellControllerName());
    if (!cell) return nullptr;
    auto* banner = dynamic_cast<OFBannerCell*>(cell.get());
    if (!banner) {
        core::log("An %s isn't an OFTableViewCell", cell->className().c_str());
        return nullptr;
    }
    // The page is set before the resource, so the cell knows whose banner it is by the time it
    // fills itself.
    banner->setBannerProvider(page);
    banner->changeResource(provider->getBannerResource());
    return core::keepAlive(banner);
}

void OFFramedNavigationController::refreshBanner() {
    if (m_controllerInfos.empty()) return;
    // Makes a new cell each time; positioning then puts it in place of the old one in the strip. A
    // page whose banner is no longer available gets null and loses the strip.
    m_controllerInfos.back()->banner = loadBannerFromController(m_controllerInfos.back()->controller.get());
    if (ui::ViewController* top = topViewController(); top && isViewLoaded()) positionViewsFor(top);
}

void OFFramedNavigationController::refreshProfile() {
    OFBannerCell* shown = m_bannerView ? m_bannerView->bannerSubview() : nullptr;
    auto* player = dynamic_cast<OFPlayerBannerCell*>(shown);
    // Acts on the cell in the strip alone, and only if it shows the local user; a banner about
    // somebody else stays untouched.
    if (player && player->user() && player->user()->isLocalUser())
        player->changeResource(ZaruZudiv::localUser().get());
}

// Matches the cell's content view, not the cell itself, and searches covered pages' banners as
// well.
OFBannerCell* OFFramedNavigationController::bannerCellForBannerView(ui::View* view) const {
    for (const auto& info : m_controllerInfos)
        if (info->banner && info->banner->contentView() == view) return info->banner.get();
    return nullptr;
}

void OFFramedNavigationController::adoptBottomViewOf(ui::ViewController* page) {
    ui::View* wanted = nullptr;
    if (auto* provider = dynamic_cast<OFCustomBottomView*>(page)) wanted = provider->getBottomView();
    // Getting the same view again leaves the key flag alone, so a refresh doesn't take the keys a
    // second time. A page without a bottom view makes `wanted` null, and the old view goes.
    if (wanted != m_customBottomView.get()) {
        if (m_customBottomView) m_customBottomView->removeFromSuperview();
        m_customBottomView = core::keepAlive(wanted);
        m_bottomViewAwaitsKeys = wanted != nullptr;
    }
    if (!m_customBottomView || !isViewLoaded()) return;
    // Just below the stack's view until positioned.
    gfx::Rect f = m_customBottomView->frame();
    // In a stack 480 high the view starts at y = 480, just out of sight, so the slide that follows
    // brings it up from the lower edge.
    f.size.width = view()->bounds().size.width;
    f.origin.y = view()->bounds().size.height;
    m_customBottomView->setFrame(f);
    view()->addSubview(m_customBottomView.get());
    view()->bringSubviewToFront(m_customBottomView.get());
}

void OFFramedNavigationController::refreshBottomView() {
    // Adopted first, since positionViewsFor adopts only when the wish for a bottom view starts or
    // ends; one view replaced by another would go unnoticed there.
    adoptBottomViewOf(topViewController());
    if (ui::ViewController* top = topViewController(); top && isViewLoaded()) positionViewsFor(top);
}

void OFFramedNavigationController::adjustForKeyboard(bool shown, float height) {
    m_isKeyboardShown = shown;
    m_keyboardHeight = height;
    // During a push or pop the values are only stored; layOut and insetsFor read them the next
    // time the views are placed.
    if (m_isPushingOrPopping) return;
    if (ui::ViewController* top = topViewController(); top && isViewLoaded()) positionViewsFor(top);
}

void OFFramedNavigationController::showLoadingIndicator() {
    OFNavigationController::showLoadingIndicator();
    OFLoadingController* loading = loadingIndicator();
    // The indicator goes below the frame so that the border stays visible over it. That insertion
    // needs both views in the stack's view, hence the checks.
    if (!loading || !m_frameView || !isViewLoaded()) return;
    ui::View* indicator = loading->view();
    if (indicator->superview() == view() && m_frameView->superview() == view())
        view()->insertSubviewBelowSubview(indicator, m_frameView.get());
}

void OFFramedNavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Remembered as a wish, which visibilityFlagsFor weighs against what the page itself asks for.
    m_viewControllerSpecificallyWantsTheNavBarHidden = hidden;
    if (!isViewLoaded()) {
        OFNavigationController::setNavigationBarHidden(hidden, false);
        return;
    }
    if (animated) {
        ui::ViewAnimation::beginAnimations("navBarAdjustment", nullptr);
        ui::ViewAnimation::setAnimationDuration(kNavBarAdjustmentSeconds);
    }
    decideViewsFor(topViewController());
    repositionViews();
    if (animated) ui::ViewAnimation::commitAnimations();
}

// ---- rectangles and insets

OFFramedNavigationControllerVisibilityFlags OFFramedNavigationController::visibilityFlagsFor(
    ui::ViewController* page) {
    // Works out what a page wants, without touching the screen. For the bar, the page's own
    // behaviour decides first; next, a right button shows the bar, as the button sits in it;
    // otherwise the first page has none and later pages do, unless hiding was asked for. With an
    // empty stack the defaults stand.
    Flags flags;
    if (auto* provider = dynamic_cast<OFBannerProvider*>(page))
        flags.showBanner = provider->isBannerAvailableNow();
    flags.showBottomView = dynamic_cast<OFCustomBottomView*>(page) != nullptr;
    if (auto* behaviour = dynamic_cast<OFFramedNavigationControllerBehavior*>(page))
        flags.showNavBar = behaviour->shouldShowNavBar();
    else if (page && page->navigationItem()->rightBarButtonItem())
        flags.showNavBar = true;
    else if (!viewControllers().empty())
        flags.showNavBar =
            page != viewControllers().front().get() && !m_viewControllerSpecificallyWantsTheNavBarHidden;
    return flags;
}

// Computes rectangles without moving a view, so it serves both the state on screen and a page
// still to come. Small screen, stack 480 high, bar of 44, no strip: the frame starts at 44 and is
// 436 high. A keyboard of 216 leaves 220, and a bottom view of 50 leaves 170. The bottom view then
// runs from 214 to 264, where the keyboard starts.
OFFramedNavigationController::Rects OFFramedNavigationController::layOut(Rects r, const Flags& flags) const {
    // A hidden bar sits just above the edge: at a height of 44 its y is −44 and its lower edge 0,
    // so what hangs below it starts at the top.
    r.navBar.origin.y = flags.showNavBar ? 0 : -r.navBar.size.height;
    const bool large = OFDashboardDevice::isLargeScreen();
    const float barBottom = r.navBar.maxY();
    if (large)
        r.banner.size = {kLargeBannerWidth, kLargeBannerHeight};
    else
        r.banner.size = {OFDashboardDevice::isInLandscapeMode() ? 480.0f : 320.0f, kBannerHeight};
    // A hidden strip ends level with the bar's lower edge, so it adds nothing to the frame's y and
    // appears from behind the bar.
    r.banner.origin = {0, flags.showBanner ? barBottom : barBottom - r.banner.size.height};
    const float frameY = flags.showBanner ? r.banner.maxY() - kFrameOverlap : r.banner.maxY();
    // On entry r.frame carries the stack's whole height, not the frame's, so a result must not be
    // fed back in: it would shrink again.
    float height = r.frame.size.height - frameY;
    if (m_isKeyboardShown) height -= m_keyboardHeight;
    // The lower border ends up past the stack's edge, where the root view clips it.
    if (large) height += kLargeScreenFrameExtension;
    r.frame = gfx::makeRect(0, frameY, r.frame.size.width, height);
    if (flags.showBottomView) {
        r.frame.size.height -= r.bottom.size.height;
        r.bottom.origin.y = r.frame.maxY();
    }
    return r;
}

OFFramedNavigationController::Rects OFFramedNavigationController::currentRects() const {
    Rects r;
    r.banner = m_bannerView->frame();
    // Takes the origin from the frame view but the size from the whole stack, as layOut subtracts
    // from the full height.
    r.frame = gfx::Rect{m_frameView->frame().origin,
                        const_cast<OFFramedNavigationController*>(this)->view()->bounds().size};
    r.navBar = const_cast<OFFramedNavigationController*>(this)->navigationBar()->frame();
    r.bottom = m_customBottomView ? m_customBottomView->frame() : gfx::Rect{};
    return r;
}

void OFFramedNavigationController::repositionViews() {
    if (!m_frameView || !m_bannerView) return;
    // Goes by what is on screen, not by what is wanted. Callers that want a slide change
    // m_visibilityDoes and call this between beginAnimations and commitAnimations.
    const Rects r = layOut(currentRects(), m_visibilityDoes);
    navigationBar()->setFrame(r.navBar);
    m_frameView->setFrame(r.frame);
    m_bannerView->setFrame(r.banner);
    if (m_customBottomView) m_customBottomView->setFrame(r.bottom);
}

// Uses the page's own wishes, not the present state, so the insets fit where the frame will be
// once the slides are done. With a frame y of 96 and a visible bar of 44, the top is 8 + 96 − 44 =
// 60. On a small screen a keyboard of 216 and a bottom view of 50 make the bottom 8 + 216 + 50 =
// 274.
OFEdgeInsets OFFramedNavigationController::insetsFor(ui::ViewController* page) {
    Rects start = currentRects();
    const Flags flags = visibilityFlagsFor(page);
    if (!m_customBottomView) start.bottom = gfx::Rect{};
    const Rects r = layOut(start, flags);
    OFEdgeInsets insets = OFContentFrameView::getContentInsets();
    insets.top += r.frame.origin.y;
    // The page area starts below a visible bar, while the frame's y counts from the stack's top,
    // so the bar's height would count twice.
    if (!isNavigationBarHidden()) insets.top -= navigationBar()->frame().size.height;
    if (m_isKeyboardShown) insets.bottom += m_keyboardHeight;
    if (flags.showBottomView) insets.bottom += r.bottom.size.height;
    return insets;
}

void OFFramedNavigationController::safeSetContentInsets(ui::ViewController* page) {
    // Asking for the view of a page not loaded yet would load it, so such a page is skipped.
    if (!page || !page->isViewLoaded() || !m_frameView) return;
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(page->view()))
        wrapper->setContentInsets(insetsFor(page));
}

// Answers for wrappers of pages on the stack; setContentInsets has then re-fitted the wrapped view
// already. For other wrappers false lets them re-fit with the insets they have.
bool OFFramedNavigationController::frameWasSet(OFFramedContentWrapperView* wrapper) {
    for (const auto& page : viewControllers())
        if (page->isViewLoaded() && page->view() == wrapper) {
            safeSetContentInsets(page.get());
            return true;
        }
    return false;
}

// ---- slides

void OFFramedNavigationController::navigationControllerWillShowViewController(ui::NavigationController* nav,
                                                                              ui::ViewController* page,
                                                                              bool animated) {
    // Set before the page moves, so it slides in with its final insets and does not jump on
    // arrival.
    safeSetContentInsets(page);
    OFNavigationController::navigationControllerWillShowViewController(nav, page, animated);
}

void OFFramedNavigationController::navigationControllerDidShowViewController(ui::NavigationController* nav,
                                                                             ui::ViewController* page,
                                                                             bool animated) {
    OFNavigationController::navigationControllerDidShowViewController(nav, page, animated);
    if (!m_frameView) return;
    // Without animation all is placed at once. With it, what the page doesn't want leaves first,
    // and slideAnimationDidStop goes on from there. When nothing has to leave, no animation will
    // end to carry on, so the slide in starts here.
    if (!animated) {
        positionViewsFor(page);
    } else if (!slideOut(page)) {
        slideInAfterSlideOut(page);
    }
}

// The order matters: postSlideOut puts the new banner and bottom view in place out of sight,
// slideIn brings them on, and only then can a field there take the keys.
void OFFramedNavigationController::slideInAfterSlideOut(ui::ViewController* page) {
    postSlideOut(page);
    slideIn(page);
    bottomViewTakesTheKeys();
}

void OFFramedNavigationController::bottomViewTakesTheKeys() {
    // If the bottom view isn't shown on top yet, the flag stays set and the next placing tries
    // again.
    if (!m_bottomViewAwaitsKeys || !m_customBottomView || !ui::isShownOnTop(*m_customBottomView)) return;
    m_bottomViewAwaitsKeys = false;  // once, as it is first placed
    ui::focusFirstFieldAtADesktop(*m_customBottomView);
}

// Takes away what is on screen but not wanted. True means an animation runs and its stop callback
// continues; false means nothing moved and the caller has to go on itself.
bool OFFramedNavigationController::slideOut(ui::ViewController* page) {
    decideViewsFor(page);
    const Flags& should = m_visibilityShould;
    Flags& does = m_visibilityDoes;
    const bool bar = does.showNavBar && !should.showNavBar;
    const bool bottom = does.showBottomView && !should.showBottomView;
    const bool banner = does.showBanner && !should.showBanner;
    if (!bar && !bottom && !banner) return false;
    ui::ViewAnimation::beginAnimations("slidingOut", nullptr);
    ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(
        CORE_SELECTOR(OFFramedNavigationController, slideAnimationDidStop));
    // Changed one by one: what is wanted but not yet shown stays off until slideIn.
    // repositionViews turns the new flags into frames inside the animation.
    if (bar) does.showNavBar = false;
    if (bottom) does.showBottomView = false;
    if (banner) does.showBanner = false;
    repositionViews();
    ui::ViewAnimation::commitAnimations();
    return true;
}

bool OFFramedNavigationController::slideIn(ui::ViewController* page) {
    decideViewsFor(page);
    // A copy, so this slide keeps to one set of answers even if they are decided anew while the
    // bar is being shown.
    const Flags should = m_visibilityShould;
    Flags& does = m_visibilityDoes;
    const bool bar = should.showNavBar && !does.showNavBar;
    const bool bottom = should.showBottomView && !does.showBottomView;
    const bool banner = should.showBanner && !does.showBanner;
    if (!bar && !bottom && !banner) return false;
    // The bar is unhidden without animation, then placed by m_visibilityDoes, which still says
    // off, so it waits just above the edge for the slide to bring it down.
    if (bar && isNavigationBarHidden()) {
        OFNavigationController::setNavigationBarHidden(false, false);
        repositionViews();
        repositionContent();
    }
    ui::ViewAnimation::beginAnimations("slidingIn", nullptr);
    ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(
        CORE_SELECTOR(OFFramedNavigationController, slideAnimationDidStop));
    // Only adds views; taking them away is slideOut's part.
    does.showNavBar = does.showNavBar || should.showNavBar;
    does.showBottomView = does.showBottomView || should.showBottomView;
    does.showBanner = does.showBanner || should.showBanner;
    repositionViews();
    ui::ViewAnimation::commitAnimations();
    return true;
}

void OFFramedNavigationController::slideAnimationDidStop(const std::string& name, bool, void*) {
    const auto keep = core::keepAlive(this);
    // A page still sliding in is not shown yet: its did-show, when the
    // slide stops, brings in what it wants. Acting for it now would set the
    // bar while the stack's slide is pending, and finishing that slide (as
    // setting the bar does) would call did-show inside this call.
    if (name == "slidingOut" && !isTransitioning()) {
        if (ui::ViewController* top = topViewController()) slideInAfterSlideOut(top);
    }
}

// The change-over between the slides: the unwanted views have left, so their contents can be
// dropped and the new page's put in unseen. positionViewsFor calls it as well, with both sets of
// flags already equal.
void OFFramedNavigationController::postSlideOut(ui::ViewController* page) {
    if (!m_visibilityDoes.showBottomView && m_customBottomView) {
        m_customBottomView->removeFromSuperview();
        m_customBottomView = nullptr;
    }
    // Here the page wants a bottom view that isn't on screen: it is adopted below the edge, ready
    // for slideIn.
    if (m_visibilityDoes.showBottomView != m_visibilityShould.showBottomView) {
        adoptBottomViewOf(page);
        repositionContent();
    }
    makeNavBarCoherent();
    OFBannerCell* showing = m_bannerView->bannerSubview();
    if (m_visibilityShould.showBanner) {
        // The wish is cleared first and restored only if the page's info holds a cell, as a banner
        // may be available and yet fail to load.
        m_visibilityShould.showBanner = false;
        OFFramedControllerInfo* info = infoFor(page);
        if (OFBannerCell* cell = info ? info->banner.get() : nullptr) {
            m_visibilityShould.showBanner = true;
            // Told before the swap, because the strip may hold the last reference to the old cell,
            // for instance after refreshBanner has replaced it in the info.
            if (showing && showing != cell) showing->viewDidDisappear();
            m_bannerView->setBannerSubview(cell);
            cell->viewDidAppear();
        }
    } else if (showing) {
        showing->viewDidDisappear();
        m_bannerView->setBannerSubview(nullptr);
    }
}

void OFFramedNavigationController::makeNavBarCoherent() {
    const bool hidden = isNavigationBarHidden();
    // Equal when the bar is both wanted on screen and not hidden, or neither; then nothing has to
    // move.
    if (m_visibilityDoes.showNavBar == !hidden) return;
    // Calls the base directly, since this class's own version would record the change as a wish to
    // hide the bar. The frames are set again afterwards, as the bar's state affects them and the
    // insets.
    OFNavigationController::setNavigationBarHidden(!m_visibilityDoes.showNavBar, false);
    repositionViews();
    repositionContent();
}

// Brings the page's views to their end state without the slide out. Used for changes that aren't
// animated and after a change of banner, user, bottom view or keyboard.
void OFFramedNavigationController::positionViewsFor(ui::ViewController* page) {
    if (!m_frameView) return;
    decideViewsFor(page);
    // Without the slide (a push or pop not animated) nothing else adopts the
    // page's bottom view: adopt it here, or let the last one go.
    const bool bottomChanges = m_visibilityDoes.showBottomView != m_visibilityShould.showBottomView;
    // The bottom view's change has to be noted before this line, which makes the two sets equal.
    // Afterwards slideIn finds only what the page has come to want since.
    m_visibilityDoes = m_visibilityShould;
    if (bottomChanges) adoptBottomViewOf(page);
    postSlideOut(page);
    slideIn(page);
    // Lifts a newly adopted bottom view from below the edge to its place, which has to happen
    // before it is offered the keys.
    repositionViews();
    repositionContent();
    bottomViewTakesTheKeys();
}
