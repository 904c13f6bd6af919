/*
 * Builds and paints the dashboard's backgrounds. Views made in code go through viewWithGradient
 * and those decoded from interface files through an initWithCoder override; both end in setUp,
 * which stores what drawRect later reads. The gradient's direction is held apart from its colours,
 * so code that passes a gradient calls setGradientAngle after setUp. OFRoundedRectView shares none
 * of that state: it fills its own panel and leaves the border to a child view.
 */
#include "online/dashboard/frame/OFPatternedGradientView.h"

#include <cmath>

#include "online/dashboard/frame/OFContentFrameView.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "platform/gfx/Path.h"
#include "platform/ui/views/Device.h"

namespace {

// Components run from 0 to 1, so callers divide byte values by 255: 230 becomes about 0.90 and 155
// about 0.61. Equal red, green and blue keep it grey, and alpha 1 at both stops suits a view that
// setUp declares opaque.
gfx::Gradient greyGradient(float from, float to) {
    return gfx::Gradient{{{0, gfx::Color{from, from, from, 1}}, {1, gfx::Color{to, to, to, 1}}}};
}

}  // namespace

gfx::Gradient OFPatternedGradientView::createLightGradient() {
    return greyGradient(230.0f / 255, 155.0f / 255);
}
gfx::Gradient OFPatternedGradientView::createDefaultGradient() {
    return greyGradient(128.0f / 255, 87.0f / 255);
}

core::Ref<OFPatternedGradientView> OFPatternedGradientView::viewWithGradient(
    const gfx::Rect& frame, std::optional<gfx::Gradient> gradient, const std::string& patternImage) {
    core::Ref<OFPatternedGradientView> view =
        core::makeInitialised(new OFPatternedGradientView,
                              [&](OFPatternedGradientView& made) { return made.initWithFrame(frame); });
    // A failed initWithFrame ends here, before setUp touches the view.
    if (!view) return nullptr;
    view->setUp(std::move(gradient), patternImage);
    return view;
}

void OFPatternedGradientView::setUp(std::optional<gfx::Gradient> gradient, const std::string& patternImage) {
    m_gradient = std::move(gradient);
    // An empty name skips the lookup; a null picture makes drawRect leave the pattern out.
    m_pattern = patternImage.empty() ? nullptr : ui::Image::named(patternImage);
    setOpaque(true);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    setDrawsContent(true);
    setNeedsDisplay();
}

core::Ref<OFPatternedGradientView> OFPatternedGradientView::introView() {
    core::Ref<OFPatternedGradientView> view =
        viewWithGradient(OFTabBarController::dashboardFrame(), createLightGradient(), "OFIntroPattern.png");
    view->setGradientAngle(kIntroAngle);
    return view;
}

void OFPatternedGradientView::registerClasses(ui::ClassRegistry& r) {
    r.add<OFUnframedIntroPatternedGradientView, ui::View>("OFUnframedIntroPatternedGradientView");
    r.add<OFIntroPatternedGradientView, OFUnframedIntroPatternedGradientView>("OFIntroPatternedGradientView");
    r.add<OFButtonPanelPatternedGradientView, ui::View>("OFButtonPanelPatternedGradientView");
    r.add<OFProfilePatternedGradientView, ui::View>("OFProfilePatternedGradientView");
    r.add<OFRoundedRectView, ui::View>("OFRoundedRectView");
}

bool OFUnframedIntroPatternedGradientView::initWithCoder(ui::Coder& coder) {
    // Decoding comes first, so the opacity and resizing mask chosen in setUp win over values
    // decoded from the interface file. A failed decode leaves the view without its setup.
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    setUp(createLightGradient(), "OFIntroPattern.png");
    setGradientAngle(kIntroAngle);
    if (ui::Screen::mainScreen().isLargeScreen()) setBackgroundColor(ui::Color::clearColor());
    return true;
}

bool OFIntroPatternedGradientView::initWithCoder(ui::Coder& coder) {
    if (!OFUnframedIntroPatternedGradientView::initWithCoder(coder)) return false;
    // Built only after the base has decoded, because the frame view takes its size from bounds().
    // Its flexible mask then keeps it matched to this view.
    core::Ref<OFContentFrameView> frame = OFContentFrameView::viewWithFrame(bounds());
    frame->setTag(kContentFrameTag);
    frame->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(frame.get());
    // Adding the subview alone would not change the painting; this call is what makes drawRect
    // leave the margin.
    setContentFrameView(frame.get());
    return true;
}

bool OFButtonPanelPatternedGradientView::initWithCoder(ui::Coder& coder) {
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    // With no gradient there is no angle to set, and drawRect only tiles the picture.
    setUp(std::nullopt, "OFButtonPanelBackgroundPattern.png");
    return true;
}

bool OFProfilePatternedGradientView::initWithCoder(ui::Coder& coder) {
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    setUp(std::nullopt, "OFProfileBackgroundPattern.png");
    return true;
}

core::Ref<OFPatternedGradientView> OFPatternedGradientView::defaultView(const gfx::Rect& frame) {
    core::Ref<OFPatternedGradientView> view =
        viewWithGradient(frame, createDefaultGradient(), "OFIntroPattern.png");
    // A quarter turn: the cosine is practically 0 and the sine 1, so over a 320 by 480 area the
    // gradient runs 480 points straight along y.
    view->setGradientAngle(1.5707964f);
    return view;
}

void OFPatternedGradientView::setGradientAngle(float radians) {
    m_direction = gfx::Point{std::cos(radians), std::sin(radians)};
    setNeedsDisplay();
}

void OFPatternedGradientView::drawRect(const gfx::Rect& rect) {
    gfx::BitmapContext* cg = gfx::currentContext();
    if (!cg) return;
    gfx::Rect area = rect;
    // A hidden frame view counts as none, and the whole area is painted. While it shows, a 320 by
    // 480 rect at the origin becomes 304 by 464 at (8, 8).
    if (m_contentFrame && !m_contentFrame->isHidden()) {
        area.origin.x += 8;
        area.origin.y += 8;
        area.size.width -= 16;
        area.size.height -= 16;
    }
    // The clip and blend mode set below last until restoreGState, so they do not leak into later
    // drawing in the same context.
    cg->saveGState();
    cg->clipToRect(area);
    cg->setBlendMode(gfx::BlendMode::Normal);
    if (m_gradient) {
        // The length of the area's diagonal projected on the direction, which for angles from 0 to
        // a quarter turn puts the end colour exactly at the far corner. At kIntroAngle the
        // direction is about (0.292, 0.956), so 320 by 480 gives d of about 553 and an end point
        // near (162, 528).
        const float d = m_direction.x * area.size.width + m_direction.y * area.size.height;
        cg->drawLinearGradient(
            *m_gradient, area.origin,
            gfx::Point{area.origin.x + m_direction.x * d, area.origin.y + m_direction.y * d});
    }
    // Drawn after the gradient so that the pattern lies on top. The first tile starts at the
    // area's corner, so the tiling shifts with the 8-point margin.
    if (m_pattern && m_pattern->pixels()) {
        const gfx::Size tile = m_pattern->size();
        cg->drawTiledImage(gfx::makeRect(area.origin.x, area.origin.y, tile.width, tile.height),
                           m_pattern->pixels());
    }
    cg->restoreGState();
}

core::Ref<OFRoundedRectView> OFRoundedRectView::viewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFRoundedRectView,
                                 [&](OFRoundedRectView& made) { return made.initWithFrame(frame); });
}

bool OFRoundedRectView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setUp();
    return true;
}

bool OFRoundedRectView::initWithCoder(ui::Coder& coder) {
    if (!View::initWithCoder(coder)) return false;
    setUp();
    return true;
}

void OFRoundedRectView::setUp() {
    // The area outside the rounded corners is never filled, so the view must be clear and not
    // opaque for what lies behind to show there.
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    setDrawsContent(true);
    // A second pass would otherwise stack another border view over the first.
    if (m_border) return;  // decoding may run initWithFrame first
    core::Ref<ui::Image> border = ui::Image::named("OFRoundedRectBorder.png");
    // Without the picture the view still works: drawRect fills the panel and borderView() stays
    // null.
    if (!border) return;
    m_border = ui::ImageView::imageViewWithImage(border->stretchable(kBorderCap, kBorderCap).get());
    m_border->setFrame(bounds());
    m_border->setContentMode(ui::ContentMode::ScaleToFill);
    m_border->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The border covers the whole view, so it must not take the touches meant for what is under
    // it.
    m_border->setUserInteractionEnabled(false);
    addSubview(m_border.get());
}

void OFRoundedRectView::setPanelColor(gfx::Color color) {
    m_panel = color;
    setNeedsDisplay();
}

void OFRoundedRectView::drawRect(const gfx::Rect& rect) {
    gfx::BitmapContext* cg = gfx::currentContext();
    if (!cg) return;
    gfx::Path path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    cg->saveGState();
    // The path becomes the clip, and the plain rectangle fill below is cut to it; without the clip
    // the corners would be square.
    cg->addPath(path);
    cg->clip();
    cg->setFillColor(m_panel);
    cg->fillRect(rect);
    cg->restoreGState();
}
