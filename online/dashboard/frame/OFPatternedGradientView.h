#pragma once
// Two background views of the dashboard, drawn into their backing stores.
// OFPatternedGradientView fills its area with a linear grey gradient in a
// chosen direction and tiles a pattern picture over it (the pages'
// background behind navigation stacks); OFRoundedRectView draws a
// translucent rounded panel. Pictures come from the main bundle.
// Main thread only.
#include <optional>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/View.h"

class OFPatternedGradientView : public ui::View {
public:
    // Grey 230 -> 155 and grey 128 -> 87 (of 255), opaque.
    static gfx::Gradient createLightGradient();
    static gfx::Gradient createDefaultGradient();

    // A view over `frame` with `gradient` (none: no gradient) and the bundle
    // picture `patternImage` (empty: no pattern); opaque, flexible size.
    static core::Ref<OFPatternedGradientView> viewWithGradient(const gfx::Rect& frame,
                                                               std::optional<gfx::Gradient> gradient,
                                                               const std::string& patternImage);
    // The pages' background: the default gradient top to bottom under the
    // dotted pattern.
    static core::Ref<OFPatternedGradientView> defaultView(const gfx::Rect& frame);
    // The intro screens' background over the dashboard's bounds: the light
    // gradient at kIntroAngle under the dotted pattern.
    static core::Ref<OFPatternedGradientView> introView();
    static constexpr float kIntroAngle = 1.2740904f;
    // The backgrounds interface files name (the subclasses below) and the
    // rounded panel.
    static void registerClasses(ui::ClassRegistry& registry);

    // The gradient runs along (cos angle, sin angle); 0 is left to right.
    void setGradientAngle(float radians);
    gfx::Point direction() const { return m_direction; }
    bool hasGradient() const { return m_gradient.has_value(); }
    ui::Image* patternImage() const { return m_pattern.get(); }
    // A framed inset: while shown, an 8-point margin stays undrawn.
    void setContentFrameView(ui::View* frame) { m_contentFrame = core::keepAlive(frame); }

    ui::View* contentFrameView() const { return m_contentFrame.get(); }

    void drawRect(const gfx::Rect& rect) override;

protected:
    OFPatternedGradientView() = default;
    // The gradient (none: no gradient) and the bundle picture (empty: no
    // pattern); opaque, flexible size, drawn in its backing store.
    void setUp(std::optional<gfx::Gradient> gradient, const std::string& patternImage);

private:
    std::optional<gfx::Gradient> m_gradient;
    core::Ref<ui::Image> m_pattern;
    gfx::Point m_direction{};
    core::Ref<ui::View> m_contentFrame;
};

// Backgrounds loaded from interface files, set up by their class:
// the intro screens' light gradient at kIntroAngle under the dotted pattern
// (clear behind on a large screen), the same with a content frame view
// over it (tag 101, flexible), the button panel's and the profile header's
// patterns without a gradient.
class OFUnframedIntroPatternedGradientView : public OFPatternedGradientView {
public:
    OFUnframedIntroPatternedGradientView() = default;
    bool initWithCoder(ui::Coder& coder) override;
};

class OFIntroPatternedGradientView : public OFUnframedIntroPatternedGradientView {
public:
    static constexpr int kContentFrameTag = 101;
    OFIntroPatternedGradientView() = default;
    bool initWithCoder(ui::Coder& coder) override;
};

class OFButtonPanelPatternedGradientView : public OFPatternedGradientView {
public:
    OFButtonPanelPatternedGradientView() = default;
    bool initWithCoder(ui::Coder& coder) override;
};

class OFProfilePatternedGradientView : public OFPatternedGradientView {
public:
    OFProfilePatternedGradientView() = default;
    bool initWithCoder(ui::Coder& coder) override;
};

// The panel is filled inside a 10.5-point rounded outline, and the bundle
// picture "OFRoundedRectBorder.png" (10-point caps) is stretched over the
// whole view on top of it, by a child image view the compositor draws.
class OFRoundedRectView : public ui::View {
public:
    static constexpr float kCornerRadius = 10.5f;
    static constexpr int kBorderCap = 10;
    OFRoundedRectView() = default;
    static core::Ref<OFRoundedRectView> viewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithCoder(ui::Coder& coder) override;
    // Null when the bundle has no border picture.
    ui::ImageView* borderView() const { return m_border.get(); }
    // The panel's fill (black at 40 % unless set); the view's own
    // background stays clear.
    void setPanelColor(gfx::Color color);
    gfx::Color panelColor() const { return m_panel; }
    void drawRect(const gfx::Rect& rect) override;

private:
    void setUp();

    gfx::Color m_panel{0, 0, 0, 0.4f};
    core::Ref<ui::ImageView> m_border;
};
