#pragma once
// The test dashboard: four tabs with badges (Home, Scores, Friends, Games)
// on a 49-point bar, the Home tab a dashboard navigation stack two pages
// deep whose top page carries a segmented header of two sections. Used by
// the app's "dashboard-test" scene, its checks and the opening benchmark.
//
// `build` makes the pages through OFControllerLoader (the header from its
// interface file "TabbedPageHeaderControllerOf"); `buildInCode` makes the
// same view tree directly, for comparison. Only what the first frame shows
// is made: the other tabs load when first shown. Main thread only.
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/frame/OFTabBarController.h"

class OFTestDashboard : public OFTabBarController {
public:
    // Registers the test pages' classes and sets the loader's default pair.
    static void registerClasses();
    static core::Ref<OFTestDashboard> build(const gfx::Rect& frame);
    static core::Ref<OFTestDashboard> buildInCode(const gfx::Rect& frame);

    OFNavigationController* homeStack() const { return m_home.get(); }
    OFTabbedPageHeaderController* header() const { return m_header.get(); }

    core::Ref<ui::ViewController> tabBarLoadViewController(OFTabBar* bar, const std::string& name,
                                                           OFTabBarItem* item) override;

protected:
    OFTestDashboard() = default;
    void loadView() override;

private:
    void addTabs();
    core::Ref<ui::ViewController> makeHome();

    bool m_useLoader = true;
    core::Ref<OFNavigationController> m_home;
    core::Ref<OFTabbedPageHeaderController> m_header;
};
