#pragma once
// The base of the dashboard's non-table pages: ties the page to its
// dashboard navigation controller for the loading indicator and the tab
// badge (and a loading overlay of its own with a message), sizes its first scroll view to its content (plus
// 10 points) once the view has loaded, and turns only to the dashboard's orientation. The owning tab item is
// not owned (the tab outlives its page). Main thread only.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFLoadingController.h"
#include "online/dashboard/frame/OFTabBar.h"
#include "platform/ui/navigation/ViewController.h"

class OFNavigationController;

class OFViewController : public ui::ViewController, public OFTabBarItemOwner {
public:
    static constexpr float kScrollContentSlack = 10;

    OFViewController() = default;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    // The navigation controller's indicator; nothing outside a dashboard stack.
    virtual void showLoadingScreen();
    virtual void hideLoadingScreen();
    // The dashboard stack the page sits in, or null.
    OFNavigationController* dashboardNavigationController() const;
    virtual std::string getLoadingScreenText() const { return "Downloading"; }
    // The page's own overlay with `message`, over the page's view: one at a
    // time (a newer one takes the place of the one before, whose view goes).
    // hideLoadingScreen leaves it; the page hides it (loadingScreen()->hide())
    // or it goes with the page.
    void showLoadingScreenWithMessage(const std::string& message);
    OFLoadingController* loadingScreen() const { return m_loadingScreen.get(); }

    // True when the page's stack is the active first-run flow's.
    bool isCurrentlyInIntroFlow() const;
    // The user whose pages the page's framed stack shows; null elsewhere.
    OFUser* getPageContextUser() const;
    // To the stack's tab when in a stack, else to the page's own tab.
    void setBadgeValue(int value);

    OFTabBarItem* owningTabBarItem() const override { return m_owningItem; }
    void setOwningTabBarItem(OFTabBarItem* item) override { m_owningItem = item; }

private:
    core::Ref<OFLoadingController> m_loadingScreen;
    OFTabBarItem* m_owningItem = nullptr;
};
