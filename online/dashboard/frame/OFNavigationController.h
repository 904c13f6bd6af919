#pragma once
// The navigation controller of every dashboard page stack: the dashboard's
// bar (black style, navy tint, the stretched bar picture behind its items),
// a patterned gradient behind the pages, a title label and close buttons
// for pages, a loading indicator over a chosen parent view, and the tab bar
// of the enclosing OFTabBarContainer slid out of sight while a page that
// brings its own bottom view (OFCustomBottomView) shows, and back for the
// others. It is its own navigation delegate.
//
// Main thread only.
#include <string>

#include "online/dashboard/frame/OFLoadingController.h"
#include "online/dashboard/frame/OFTabBar.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/tables/ScrollView.h"

class OFIntroNavigationController;

// A page with its own bottom view: the tab bar hides while it shows.
class OFCustomBottomView {
public:
    virtual ui::View* getBottomView() = 0;

protected:
    ~OFCustomBottomView() = default;
};

class OFNavigationController : public ui::NavigationController,
                               public ui::NavigationControllerDelegate,
                               public OFTabBarItemOwner {
public:
    static constexpr double kTabBarSlideSeconds = 0.325;
    static constexpr float kLargeScreenExtraSlide = 376;
    static constexpr float kTitleFontSize = 18;

    static core::Ref<OFNavigationController> controllerWithRootViewController(ui::ViewController* root);

    // A bold 18-point title label, white with a soft dark shadow (the
    // dashboard's dark green could not be read on the black bar), as the
    // page's title view, fitted to one line within 250 x 30.
    static void addTitleLabelToViewController(ui::ViewController* page);
    // A bar button of `item` with the target and action on the page's left
    // or right.
    static void addCloseButtonToViewController(
        ui::ViewController* page, core::Object* target, ui::BarButtonItem::Action action,
        bool leftSide = false, ui::BarButtonSystemItem item = ui::BarButtonSystemItem::Cancel);

    // One indicator (an OFLoadingController) at a time, over the
    // loading-view parent (the stack's view unless set), just below the
    // bar; inside the first-run flow's frame when this is that flow's stack.
    // It is made with the text of the last showLoadingIndicatorWithText
    // (the page's, OFTableControllerHelper::textToShowWhileLoading), which
    // the one loading screen of every page does not show.
    // While it shows, the list under it (the visible page's table, when it
    // is a table page) has its bottom inset grown by how far the panel
    // reaches over it, so its last row can scroll clear of the panel. What
    // shows stays where it is, except in a list scrolled down to its end:
    // that one follows its end, so its last row rises with the panel (the
    // loading screen keeps touches and the wheel from the list). Hiding takes
    // the same amount off again, and a list in that room springs back into
    // range (one under a finger or a fling ends in range by itself).
    virtual void showLoadingIndicator();
    void showLoadingIndicatorWithText(const std::string& text) {
        m_loadingText = text;
        showLoadingIndicator();
    }
    void hideLoadingIndicator();
    bool isShowingLoadingIndicator() const { return bool(m_loading); }
    OFLoadingController* loadingIndicator() const { return m_loading.get(); }
    // The active first-run flow when this is its stack, else null.
    OFIntroNavigationController* introFlow() const;
    ui::View* loadingViewParent() const { return m_loadingParent.get(); }
    void setLoadingViewParent(ui::View* parent) { m_loadingParent = core::keepAlive(parent); }
    bool isInHiddenTab() const { return m_inHiddenTab; }
    void setIsInHiddenTab(bool hidden) { m_inHiddenTab = hidden; }
    bool isTabBarHidden() const { return m_isTabBarHidden; }
    ui::View* backgroundView() const { return m_background.get(); }
    void hideBackground();

    OFTabBarItem* owningTabBarItem() const override { return m_owningItem; }
    void setOwningTabBarItem(OFTabBarItem* item) override { m_owningItem = item; }

    void navigationControllerWillShowViewController(ui::NavigationController*, ui::ViewController*,
                                                    bool animated) override;
    void navigationControllerDidShowViewController(ui::NavigationController*, ui::ViewController* page,
                                                   bool animated) override;

    // Moves the enclosing container's tab bar down (hiding) or up by its
    // height plus a badge's minimum height (376 points more on a large
    // screen); the container's other subviews grow or shrink by the bar's
    // height. Nothing happens outside a tab container.
    // The slid page's view keeps its origin and width and ends the
    // navigation bar's height (when shown) and the status bar's thickness
    // above the container's other views' new bottom.
    static void slideTabBarInController(ui::ViewController* page, bool down, bool animated);
    // The status bar's thickness (its frame's width in landscape, its
    // height otherwise); 0 while it is hidden.
    static float getStatusBarOffset();

protected:
    OFNavigationController() = default;
    void viewDidLoad() override;
    // Run kOrderDepthsDelay after each page change: the bar's background
    // to the back, the visible page's title view to the front.
    virtual void orderViewDepths();

private:
    void makeRoomUnderPanel();
    void giveBackRoomUnderPanel();

    bool m_inHiddenTab = false;
    bool m_isTabBarHidden = false;
    bool m_wasTabBarHidden = false;
    core::Ref<ui::ImageView> m_navBarBackground;
    core::Ref<ui::View> m_loadingParent;
    core::Ref<OFLoadingController> m_loading;
    core::Weak<ui::ScrollView> m_listUnderPanel;
    float m_roomUnderPanel = 0;
    std::string m_loadingText;
    core::Ref<ui::View> m_background;
    OFTabBarItem* m_owningItem = nullptr;
};
