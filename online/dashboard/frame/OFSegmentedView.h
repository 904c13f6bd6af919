#pragma once
// The row of labelled segments atop paged screens (an OFTabBar preset to
// overlapping segment artwork), and the page-header controller that owns
// one: it adds segments by name and calls the action recorded for a segment
// on its target when the user picks it.
//
// With n segments on a bar W points wide each segment is (W + 5) / n wide
// and the first starts at x = -1. The target is not owned; actions are
// looked up by name in the class registry, so only registered actions run.
// Main thread only.
#include <map>
#include <string>

#include "online/dashboard/frame/OFTabBar.h"
#include "platform/ui/navigation/ViewController.h"

namespace ui {
class ClassRegistry;
}

class OFSegmentedView : public OFTabBar {
public:
    static float segmentedViewHeight();
    static core::Ref<OFSegmentedView> segmentedViewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithCoder(ui::Coder& coder) override;
    void setupDefaults();
};

class OFTabbedPageHeaderController : public ui::ViewController, public OFTabBarDelegate {
public:
    OFTabbedPageHeaderController() = default;
    ~OFTabbedPageHeaderController() override;

    OFTabBar* tabBar() const { return m_tabBar.get(); }
    void setTabBar(OFTabBar* bar);
    core::Ref<core::Object> callbackTarget() const { return m_target.lock(); }
    void setCallbackTarget(core::Object* target) { m_target = core::Weak<core::Object>(target); }

    // Records `action` (empty: none) under `name` and adds a segment; the
    // first tab added is shown at once without its action.
    void addTab(const std::string& name, const std::string& action);
    // Changes the visible selection only.
    void showTab(const std::string& name);
    void setBadgeValueForTabNamed(int value, const std::string& name);
    // The header's view takes `view`'s width and keeps its own height.
    virtual void resizeView(ui::View* view);

    void tabBarDidSelectTabNamed(OFTabBar*, const std::string& name) override;

    static void registerClasses(ui::ClassRegistry& registry);

private:
    std::map<std::string, std::string> m_callbacks;
    bool m_hasTabs = false;
    core::Ref<OFTabBar> m_tabBar;
    core::Weak<core::Object> m_target;
};
