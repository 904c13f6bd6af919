/*
 * Builds the loading screen and runs its rise and fade as a small state machine. The controller
 * obtains the view, from the interface file or from code, and forwards show and hide to it; the
 * view keeps the flags that order the transitions. The content container must be set before the
 * edge views are made, since they go into it. An animated transition ends in a did-stop callback,
 * which clears its flag and then either starts a waiting disappear or takes the view off its
 * superview.
 */
#include "online/dashboard/frame/OFLoadingController.h"

#include <cmath>

#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/views/Device.h"

namespace {

constexpr float kPanelHeight = 56;
constexpr float kCenterWidth = 120;
constexpr const char* kCenterPicture = "OFLoadingScreenCenter.png";

// The first activity indicator in `view`'s tree, or null.
ui::ActivityIndicator* firstIndicatorIn(ui::View* view) {
    if (!view) return nullptr;
    if (auto* found = dynamic_cast<ui::ActivityIndicator*>(view)) return found;
    for (const auto& sub : view->subviews())
        if (ui::ActivityIndicator* found = firstIndicatorIn(sub.get())) return found;
    return nullptr;
}

// The layout of the interface file "Loading", built in code for a bundle
// without it: dimming over the whole view, the panel below the bottom edge
// (it rises from there), the centre picture with the busy indicator.
core::Ref<OFLoadingView> loadingViewInCode(const gfx::Rect& bounds) {
    using namespace ui::Autoresizing;
    core::Ref<OFLoadingView> view = OFLoadingView::viewWithFrame(bounds);
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    core::Ref<ui::View> dim = ui::View::viewWithFrame(gfx::makeRect(0, 0, bounds.width(), bounds.height()));
    // Opaque black: the strength of the dimming comes from the view's alpha, which the transitions
    // move between 0 and kDimAlpha.
    dim->setBackgroundColor(ui::Color::colorWithWhite(0, 1));
    dim->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view->addSubview(dim.get());
    view->setBackgroundView(dim.get());

    core::Ref<ui::View> panel =
        ui::View::viewWithFrame(gfx::makeRect(0, bounds.height(), bounds.width(), kPanelHeight));
    panel->setBackgroundColor(ui::Color::clearColor());
    view->addSubview(panel.get());
    view->setContentContainer(panel.get());

    core::Ref<ui::ImageView> center =
        ui::ImageView::imageViewWithImage(ui::Image::named(kCenterPicture).get());
    // In panel coordinates: with bounds 320 wide, x is (320 - 120) / 2 = 100, leaving 100 points
    // on each side for the edge tiles.
    center->setFrame(gfx::makeRect((bounds.width() - kCenterWidth) / 2, 0, kCenterWidth, kPanelHeight));
    panel->addSubview(center.get());
    view->setCenterImage(center.get());

    core::Ref<ui::ActivityIndicator> spinner =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::White);
    spinner->setCenter(gfx::Point{kCenterWidth / 2, kPanelHeight / 2 + 1});
    center->addSubview(spinner.get());
    // Has to come after setContentContainer, as addEdgeViews does nothing without a container.
    view->addEdgeViews();
    return view;
}

}  // namespace

// --- the view ---------------------------------------------------------------------------------

core::Ref<OFLoadingView> OFLoadingView::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFLoadingView,
                                 [&](OFLoadingView& made) { return made.initWithFrame(frame); });
}

void OFLoadingView::addEdgeViews() {
    if (m_leftView || !m_contentContainer) return;
    setOpaque(false);
    for (core::Ref<OFPatternedGradientView>* edge : {&m_leftView, &m_rightView}) {
        *edge = OFPatternedGradientView::viewWithGradient(gfx::Rect{}, std::nullopt, kEdgePicture);
        (*edge)->setOpaque(false);
        (*edge)->setAutoresizingMask(0);
        m_contentContainer->addSubview(edge->get());
    }
    // The edges start with empty frames; the layout pass sizes them from the tile picture and the
    // centre picture's position.
    setNeedsLayout();
}

void OFLoadingView::layoutSubviews() {
    if (!m_leftView || !m_centerImage) return;
    ui::Image* tile = m_leftView->patternImage();
    if (!tile || tile->size().width <= 0) return;
    const float pw = tile->size().width, ph = tile->size().height;
    const gfx::Rect center = m_centerImage->frame();
    // Rounds up to whole tiles: with the centre at x = 100 and 16-point tiles, 100 / 16 = 6.25
    // becomes 7 tiles, 112 points, so the left edge starts at -12 and a tile boundary meets the
    // picture.
    const float leftWidth = std::ceil(center.origin.x / pw) * pw;
    m_leftView->setFrame(gfx::makeRect(center.origin.x - leftWidth, 0, leftWidth, ph));
    const float rightX = center.maxX();
    const float rightWidth = std::ceil((bounds().width() - rightX) / pw) * pw;
    m_rightView->setFrame(gfx::makeRect(rightX, 0, rightWidth, ph));
}

// In the view's own coordinates, hence the subtraction of the frame's origin. A 320 x 56 panel in
// a 320 x 480 view rests at (0, 424); in a view 480 wide it would sit at x = 80. Callers must have
// checked that m_contentContainer is set.
gfx::Rect OFLoadingView::restingPanelFrame() const {
    const gfx::Rect f = frame();
    const gfx::Rect panel = m_contentContainer->frame();
    const float x = f.midX() - f.origin.x - panel.size.width / 2;
    return gfx::makeRect(x, f.size.height - panel.size.height, panel.size.width, panel.size.height);
}

// Works from the resting frame, so the panel's progress through its rise does not change the
// result. Both rectangles are converted to window coordinates to be comparable.
float OFLoadingView::panelOverlapOf(const ui::View& view) const {
    if (!m_contentContainer || !window() || view.window() != window()) return 0;
    const gfx::Rect panel = convertRectToView(restingPanelFrame(), nullptr);
    const gfx::Rect shown = view.convertRectToView(view.bounds(), nullptr);
    const gfx::Rect over = panel.intersection(shown);
    // Measured up from the bottom of the given view, not as the height of the overlap: with the
    // panel's top at 424, a view ending at 480 gives 56 and one ending at 500 gives 76.
    return over.isNull() || over.isEmpty() ? 0 : shown.maxY() - over.minY();
}

void OFLoadingView::playAppearTransition(bool animated) {
    if (m_appearing || !m_contentContainer || !m_backgroundView) return;
    const gfx::Rect resting = restingPanelFrame();
    gfx::Rect start = m_contentContainer->frame();
    start.origin.x = resting.origin.x;
    m_contentContainer->setFrame(start);
    m_backgroundView->setAlpha(0);
    if (ui::ActivityIndicator* busy = firstIndicatorIn(m_contentContainer.get())) busy->startAnimating();
    // Without animation m_appearing stays false, so no did-stop is awaited and a disappear can
    // start at once.
    if (animated) {
        m_appearing = true;
        ui::ViewAnimation::beginAnimations("OFLoadingAppear", nullptr);
        ui::ViewAnimation::setAnimationDuration(kAppearSeconds);
        ui::ViewAnimation::setAnimationDelegate(this);
        ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFLoadingView, appearDidStop));
    }
    m_contentContainer->setFrame(resting);
    m_backgroundView->setAlpha(kDimAlpha);
    if (animated) ui::ViewAnimation::commitAnimations();
}

void OFLoadingView::appearDidStop(const std::string&, bool, void*) {
    m_appearing = false;
    if (!m_disappearQueued) return;
    // Must be cleared first: playDisappearTransition returns at once while it is set, and the
    // screen would stay.
    m_disappearQueued = false;
    std::function<void()> whenGone = m_whenGone;
    playDisappearTransition(std::move(whenGone));
}

void OFLoadingView::playDisappearTransition(std::function<void()> whenGone) {
    // Ignoring the repeat also keeps the first caller's whenGone from being replaced.
    if (m_disappearing || m_disappearQueued) return;
    m_whenGone = std::move(whenGone);
    // Going away: taps reach the page under it from now on.
    setUserInteractionEnabled(false);
    if (m_appearing) {
        m_disappearQueued = true;
        return;
    }
    m_disappearing = true;
    if (m_backgroundView) m_backgroundView->setAlpha(kDimAlpha);
    if (m_contentContainer) m_contentContainer->setFrame(restingPanelFrame());
    ui::ViewAnimation::beginAnimations("OFLoadingDisappear", nullptr);
    ui::ViewAnimation::setAnimationDuration(kDisappearSeconds);
    ui::ViewAnimation::setAnimationDelegate(this);
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(OFLoadingView, disappearDidStop));
    if (m_contentContainer) m_contentContainer->setFrame(restingPanelFrame());
    if (m_backgroundView) m_backgroundView->setAlpha(0);
    ui::ViewAnimation::commitAnimations();
}

void OFLoadingView::disappearDidStop(const std::string&, bool, void*) {
    // whenGone or removeFromSuperview may drop the last reference to this view; keep holds it
    // until the method returns.
    const core::Ref<OFLoadingView> keep = core::keepAlive(this);
    m_disappearing = false;
    // Moved out and cleared before the call, so the view no longer holds the callback or what it
    // captured.
    std::function<void()> whenGone = std::move(m_whenGone);
    m_whenGone = nullptr;
    if (whenGone) whenGone();
    if (ui::ActivityIndicator* busy = firstIndicatorIn(m_contentContainer.get())) busy->stopAnimating();
    removeFromSuperview();
}

// --- the controller ---------------------------------------------------------------------------

void OFLoadingController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFLoadingController, ui::ViewController>(
        "OFLoadingController", [] { return core::Ref<OFLoadingController>(new OFLoadingController); });
    r.add<OFLoadingView, ui::View>("OFLoadingView", [] { return OFLoadingView::viewWithFrame({}); })
        .outlet("contentContainer", &OFLoadingView::setContentContainer)
        .outlet("backgroundView", &OFLoadingView::setBackgroundView)
        .outlet("centerImage", &OFLoadingView::setCenterImage);
}

core::Ref<OFLoadingController> OFLoadingController::loadingControllerWithText(const std::string& /*text*/) {
    if (!ui::ClassRegistry::shared().find("OFLoadingController"))
        registerClasses(ui::ClassRegistry::shared());
    core::Ref<ui::ViewController> loaded = OFControllerLoader::load("Loading");
    // Null when nothing was loaded or when the loaded controller is of another class; both lead to
    // the one made in code.
    core::Ref<OFLoadingController> c = core::keepAlive(dynamic_cast<OFLoadingController*>(loaded.get()));
    if (!c)
        c = core::makeInitialised(new OFLoadingController,
                                  [](OFLoadingController& made) { return made.init(); });
    if (!c) return nullptr;
    c->view()->setFrame(ui::Screen::mainScreen().bounds());
    c->viewWillAppear(true);
    return c;
}

void OFLoadingController::loadView() {
    setView(loadingViewInCode(ui::Screen::mainScreen().bounds()).get());
}

// Outlets are connected by the time this runs, so addEdgeViews finds its container.
void OFLoadingView::awakeFromNib() {
    ui::View::awakeFromNib();
    addEdgeViews();
}

OFLoadingView* OFLoadingController::loadingView() {
    return dynamic_cast<OFLoadingView*>(view());
}

ui::ActivityIndicator* OFLoadingController::spinner() {
    // Asking for the spinner must not load the view as a side effect.
    OFLoadingView* v = isViewLoaded() ? loadingView() : nullptr;
    return v ? firstIndicatorIn(v->contentContainer()) : nullptr;
}

void OFLoadingController::showLoadingScreen(bool animated) {
    m_showing = true;
    if (OFLoadingView* v = loadingView()) v->playAppearTransition(animated);
}

void OFLoadingController::hide() {
    m_showing = false;
    // A view not yet loaded has nothing to fade, and view() would create it just to hide it.
    if (!isViewLoaded()) return;
    if (OFLoadingView* v = loadingView()) v->playDisappearTransition([] {});
}
