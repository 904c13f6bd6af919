#include "online/dashboard/frame/OFTestDashboard.h"

#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace {

constexpr float kRowHeight = 44;

// A page of labelled rows under an optional header view; the rows' titles
// name the page.
class OFTestPageController : public ui::ViewController {
public:
    static core::Ref<OFTestPageController> page(std::string title) {
        core::Ref<OFTestPageController> page = core::makeInitialised(
            new OFTestPageController, [&](OFTestPageController& made) { return made.init(); });
        if (!page) return nullptr;
        page->setTitle(std::move(title));
        return page;
    }
    void setHeader(OFTabbedPageHeaderController* header) { m_header = core::keepAlive(header); }

protected:
    void loadView() override {
        core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 367));
        root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        root->setBackgroundColor(ui::Color::clearColor());
        float y = 0;
        if (m_header) {
            m_header->resizeView(root.get());
            root->addSubview(m_header->view());
            y = m_header->view()->frame().size.height + 6;
        }
        for (int i = 0; i < 5; ++i, y += kRowHeight + 2) {
            core::Ref<ui::Label> row = ui::Label::labelWithFrame(gfx::makeRect(8, y, 304, kRowHeight));
            row->setText(title() + " " + std::to_string(i + 1));
            row->setFont(gfx::SystemFont::boldSystemFontOfSize(16).get());
            row->setTextColor(gfx::Color::white());
            row->setBackgroundColor(ui::Color::colorWithRed(0.13f, 0.2f, 0.35f, 0.9f));
            row->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
            root->addSubview(row.get());
        }
        setView(root.get());
    }

private:
    core::Ref<OFTabbedPageHeaderController> m_header;
};

class OFTestScoresController : public OFTestPageController {
public:
    bool init() override {
        setTitle("Scores");
        return true;
    }
};
class OFTestFriendsController : public OFTestPageController {
public:
    bool init() override {
        setTitle("Friends");
        return true;
    }
};
class OFTestGamesController : public OFTestPageController {
public:
    bool init() override {
        setTitle("Games");
        return true;
    }
};

struct Tab {
    const char* controller;
    const char* name;
    const char* icon;
    int badge;
};
constexpr Tab kTabs[] = {{"Home", "Home", "OFProfileIconDefaultSelf.png", 2},
                         {"TestScores", "Scores", "OFUnlockedAchievementIcon.png", 3},
                         {"TestFriends", "Friends", "OFDefaultChallengeIcon.png", 12},
                         {"TestGames", "Games", "ZaruZudivLogoNotificationIcon.png", 0}};

// The header the code path makes: what TabbedPageHeaderControllerOf holds.
core::Ref<OFTabbedPageHeaderController> headerInCode() {
    core::Ref<OFTabbedPageHeaderController> header = core::makeInitialised(
        new OFTabbedPageHeaderController, [&](OFTabbedPageHeaderController& made) { return made.init(); });
    if (!header) return nullptr;
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 33));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    core::Ref<OFSegmentedView> segments =
        OFSegmentedView::segmentedViewWithFrame(gfx::makeRect(0, 0, 320, 33));
    segments->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(segments.get());
    header->setView(root.get());
    header->setTabBar(segments.get());
    return header;
}

}  // namespace

void OFTestDashboard::registerClasses() {
    ui::ClassRegistry& r = ui::ClassRegistry::shared();
    OFTabbedPageHeaderController::registerClasses(r);
    r.add<OFTestScoresController, ui::ViewController>("OFTestScoresController");
    r.add<OFTestFriendsController, ui::ViewController>("OFTestFriendsController");
    r.add<OFTestGamesController, ui::ViewController>("OFTestGamesController");
    OFControllerLoader::setClassNamePrefix("OF");
    OFControllerLoader::setAssetFileSuffix("Of");
}

core::Ref<OFTestDashboard> OFTestDashboard::build(const gfx::Rect& frame) {
    core::Ref<OFTestDashboard> dashboard = core::makeInitialised(
        new OFTestDashboard, [&](OFTestDashboard& made) { return made.initWithFrame(frame); });
    if (!dashboard) return nullptr;
    dashboard->addTabs();
    return dashboard;
}

core::Ref<OFTestDashboard> OFTestDashboard::buildInCode(const gfx::Rect& frame) {
    core::Ref<OFTestDashboard> dashboard =
        core::makeInitialised(new OFTestDashboard, [&](OFTestDashboard& made) {
            made.m_useLoader = false;
            return made.initWithFrame(frame);
        });
    if (!dashboard) return nullptr;
    dashboard->addTabs();
    return dashboard;
}

void OFTestDashboard::addTabs() {
    core::Ref<ui::Image> plate = ui::Image::named("OFTabBarBackground.png");
    tabBar()->setBackgroundImage(plate.get());
    tabBar()->activeItemBackgroundImage = ui::Image::named("OFTabBarActiveItem.png");
    for (const Tab& tab : kTabs)
        addViewController(tab.controller, tab.name, tab.icon, tab.icon, "", tab.badge);
    showTabAtIndex(0);
}

void OFTestDashboard::loadView() {
    containerView()->setBackgroundColor(ui::Color::colorWithRed(0.04f, 0.07f, 0.15f, 1));
    setView(containerView());
}

core::Ref<ui::ViewController> OFTestDashboard::tabBarLoadViewController(OFTabBar* bar,
                                                                        const std::string& name,
                                                                        OFTabBarItem* item) {
    if (name == "Home") return makeHome();
    if (m_useLoader) return OFTabBarController::tabBarLoadViewController(bar, name, item);
    if (name == "TestScores") return OFTestPageController::page("Scores");
    if (name == "TestFriends") return OFTestPageController::page("Friends");
    return OFTestPageController::page("Games");
}

core::Ref<ui::ViewController> OFTestDashboard::makeHome() {
    core::Ref<OFTestPageController> root = OFTestPageController::page("Leaderboards");
    m_home = OFNavigationController::controllerWithRootViewController(root.get());
    OFNavigationController::addTitleLabelToViewController(root.get());
    if (m_useLoader)
        m_header = core::Ref<OFTabbedPageHeaderController>(
            dynamic_cast<OFTabbedPageHeaderController*>(OFControllerLoader::load("TabbedPageHeader").get()));
    else
        m_header = headerInCode();
    core::Ref<OFTestPageController> top = OFTestPageController::page("Friends Board");
    if (m_header) {
        m_header->addTab("Friends", "");
        m_header->addTab("Everyone", "");
        m_header->setBadgeValueForTabNamed(4, "Everyone");
        top->setHeader(m_header.get());
    }
    OFNavigationController::addTitleLabelToViewController(top.get());
    m_home->pushViewController(top.get(), false);
    return m_home;
}
