#pragma once
// The loading screen every dashboard page shows while a request runs: a
// dimming layer over the page and a panel (a centre picture between two
// rows of edge tiles) that rises to rest on the bottom edge. One look for
// every page: a text given to loadingControllerWithText is not shown.
//
// OFLoadingView plays the transitions:
//   appear     the panel is centred across, the dimming goes 0 -> 0.75 and
//              the panel rises to the bottom edge, over 0.25 s (or at once);
//   disappear  from the resting state the dimming fades to 0 over 0.5 s,
//              then the view leaves its superview and runs the delegate.
// A disappear asked for during the appear waits for its end; a second one
// while one runs or waits is ignored; an appear during the appear too. From
// the moment a disappear is asked for, the view lets taps through to the
// page under it.
//
// The screen comes from the interface file "Loading" (LoadingControllerOf:
// the view's outlets contentContainer, backgroundView, centerImage) when
// the bundle has it, else from the same layout built in code; framed to the
// main screen until its owner frames it. The
// controller is made per use and owned by whoever shows it; the view holds
// its disappear delegate until it has run. Main thread only.
#include <functional>
#include <string>

#include "online/dashboard/frame/OFPatternedGradientView.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFLoadingView : public ui::View {
public:
    static constexpr double kAppearSeconds = 0.25;
    static constexpr double kDisappearSeconds = 0.5;
    static constexpr float kDimAlpha = 0.75f;
    static constexpr const char* kEdgePicture = "OFLoadingScreenEdge.png";

    static core::Ref<OFLoadingView> viewWithFrame(const gfx::Rect& frame);

    void playAppearTransition(bool animated);
    void playDisappearTransition(std::function<void()> whenGone);

    ui::View* contentContainer() const { return m_contentContainer.get(); }
    ui::View* backgroundView() const { return m_backgroundView.get(); }
    ui::ImageView* centerImage() const { return m_centerImage.get(); }
    OFPatternedGradientView* leftView() const { return m_leftView.get(); }
    OFPatternedGradientView* rightView() const { return m_rightView.get(); }
    void setContentContainer(ui::View* view) { m_contentContainer = core::keepAlive(view); }
    void setBackgroundView(ui::View* view) { m_backgroundView = core::keepAlive(view); }
    void setCenterImage(ui::View* view) {
        m_centerImage = core::keepAlive(dynamic_cast<ui::ImageView*>(view));
    }
    // Makes the two edge views (the pattern kEdgePicture, no gradient, not
    // opaque) in the content container; once.
    void addEdgeViews();
    bool isAppearing() const { return m_appearing; }
    bool isDisappearing() const { return m_disappearing; }
    bool isDisappearQueued() const { return m_disappearQueued; }
    // How far the panel, resting on the bottom edge, reaches up over `view`
    // (its frame in the window they share): the room a list needs below its
    // last row to scroll it clear of the panel. 0 when they do not meet or
    // are not in one window.
    float panelOverlapOf(const ui::View& view) const;

    // The edges: whole tiles, the left one ending at the centre picture's
    // left side, the right one starting at its right side (either may run
    // past the view's sides).
    void layoutSubviews() override;
    // From the interface file: the edge views.
    void awakeFromNib() override;

protected:
    OFLoadingView() = default;

private:
    void appearDidStop(const std::string& name, bool finished, void* context);
    void disappearDidStop(const std::string& name, bool finished, void* context);
    // The panel centred across the view, resting on its bottom edge.
    gfx::Rect restingPanelFrame() const;

    core::Ref<ui::View> m_contentContainer;
    core::Ref<ui::View> m_backgroundView;
    core::Ref<ui::ImageView> m_centerImage;
    core::Ref<OFPatternedGradientView> m_leftView;
    core::Ref<OFPatternedGradientView> m_rightView;
    bool m_appearing = false;
    bool m_disappearing = false;
    bool m_disappearQueued = false;
    std::function<void()> m_whenGone;
};

class OFLoadingController : public ui::ViewController {
public:
    // "Loading" through the controller loader (registering the classes in
    // the shared registry first), else one made in code; the text is not
    // kept. The view has been asked to appear (viewWillAppear).
    static core::Ref<OFLoadingController> loadingControllerWithText(const std::string& text);
    static void registerClasses(ui::ClassRegistry& registry);

    void showLoadingScreen(bool animated = true);
    // The disappear transition; the view removes itself at its end.
    void hide();
    // True between showLoadingScreen and hide.
    bool isShowing() const { return m_showing; }
    OFLoadingView* loadingView();
    // The busy indicator turning on the panel, or null.
    ui::ActivityIndicator* spinner();

protected:
    OFLoadingController() = default;
    void loadView() override;

private:
    bool m_showing = false;
};
