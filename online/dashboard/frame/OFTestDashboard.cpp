/*
 * Builds a four-tab dashboard from the fixed table kTabs, with pages of numbered rows that need no
 * outside data. Both builders run initWithFrame and then addTabs, which fills the bar and shows
 * the first tab; pages are made later, when the bar asks tabBarLoadViewController for one by name.
 * m_useLoader decides there whether a page or the Home header comes from OFControllerLoader or is
 * made directly. registerClasses has to run before a dashboard made with build, whose pages are
 * found by registered class name.
 */
#include "online/dashboard/frame/OFTestDashboard.h"

#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace {

constexpr float kRowHeight = 44;
constexpr float kRowGap = 2;
constexpr float kRowInset = 8;
constexpr float kTitleInset = 12;
// Rows narrower than this would crowd their titles: a page this wide or
// wider twice over (a turned screen) shows its rows in two columns.
constexpr float kColumnWidth = 200;
// The five rows take 5 * 44 + 4 * 2 = 228 points in one column, and 3 * 44 + 2 * 2 = 136 in two.
constexpr int kRows = 5;

// The page's labelled rows, each a plate with its title inset: one column,
// or two side by side on a page twice kColumnWidth wide, so a turned page
// shows every row above the tab bar.
class OFTestRowsView : public ui::View {
public:
    // The plates all start at the origin, 304 wide (320 less an 8-point inset on either side);
    // layoutSubviews gives them their places. Null when initWithFrame fails.
    static core::Ref<OFTestRowsView> rowsWithFrame(const gfx::Rect& frame, const std::string& title) {
        core::Ref<OFTestRowsView> rows = core::makeInitialised(
            new OFTestRowsView, [&](OFTestRowsView& made) { return made.initWithFrame(frame); });
        if (!rows) return nullptr;
        rows->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        for (int i = 0; i < kRows; ++i) {
            core::Ref<ui::View> plate = ui::View::viewWithFrame(gfx::makeRect(0, 0, 304, kRowHeight));
            plate->setBackgroundColor(ui::Color::colorWithRed(0.13f, 0.2f, 0.35f, 0.9f));
            core::Ref<ui::Label> name =
                ui::Label::labelWithFrame(gfx::makeRect(kTitleInset, 0, 304 - 2 * kTitleInset, kRowHeight));
            name->setText(title + " " + std::to_string(i + 1));
            name->setFont(gfx::SystemFont::boldSystemFontOfSize(16).get());
            name->setTextColor(gfx::Color::white());
            name->setBackgroundColor(ui::Color::clearColor());
            // Keeps the 12-point inset on both sides as the plate is resized: a plate going from
            // 304 to 231 wide takes its label from 280 to 207.
            name->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
            plate->addSubview(name.get());
            rows->addSubview(plate.get());
        }
        return rows;
    }

    // Places the plates in the order they were added, down the first column and then the second.
    // On a 320-point page width is 304, so there is one column. On a 480-point page it is 464, at
    // least 400, so there are two columns of (464 - 2) / 2 = 231: row 4 (i = 3) goes to column 1,
    // row 0, at x = 8 + 233 = 241. Subviews other than plates would be laid out as rows too.
    void layoutSubviews() override {
        const float width = bounds().width() - 2 * kRowInset;
        const int columns = width >= 2 * kColumnWidth ? 2 : 1;
        // Rounds up, so an odd row lands in the first column: (5 + 2 - 1) / 2 = 3 rows there and 2
        // in the second. Rounding down would send the fifth row to a third column.
        const int perColumn = (kRows + columns - 1) / columns;
        const float columnWidth = (width - float(columns - 1) * kRowGap) / float(columns);
        for (size_t i = 0; i < subviews().size(); ++i) {
            const int column = int(i) / perColumn, row = int(i) % perColumn;
            subviews()[i]->setFrame(gfx::makeRect(kRowInset + float(column) * (columnWidth + kRowGap),
                                                  float(row) * (kRowHeight + kRowGap), columnWidth,
                                                  kRowHeight));
        }
    }
};

// A page of labelled rows under an optional header view; the rows' titles
// name the page.
class OFTestPageController : public ui::ViewController {
public:
    // The title is set after init and before the page's view loads, because loadView copies it
    // into the row labels; a later change of title leaves the rows as they were.
    static core::Ref<OFTestPageController> page(std::string title) {
        core::Ref<OFTestPageController> page = core::makeInitialised(
            new OFTestPageController, [&](OFTestPageController& made) { return made.init(); });
        if (!page) return nullptr;
        page->setTitle(std::move(title));
        return page;
    }
    // To be called before the view loads: loadView looks at the header once, when it places the
    // rows.
    void setHeader(OFTabbedPageHeaderController* header) { m_header = core::keepAlive(header); }

protected:
    void loadView() override {
        core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 367));
        root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        root->setBackgroundColor(ui::Color::clearColor());
        float y = 0;
        // The header is fitted to the root before its height is read, since the rows start 6
        // points below it. With a header 33 high, y is 39 and the rows get 367 - 39 = 328 points;
        // without one they get the whole page.
        if (m_header) {
            m_header->resizeView(root.get());
            root->addSubview(m_header->view());
            y = m_header->view()->frame().size.height + 6;
        }
        core::Ref<OFTestRowsView> rows =
            OFTestRowsView::rowsWithFrame(gfx::makeRect(0, y, 320, 367 - y), title());
        root->addSubview(rows.get());
        setView(root.get());
    }

private:
    core::Ref<OFTabbedPageHeaderController> m_header;
};

// This class and the two after it are for the loader, which makes a controller by class name and
// calls init with no title to pass on, so each sets its own. With the prefix "OF", the tab
// "TestScores" leads to "OFTestScoresController".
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

// One row of the bar: controller is the name the page is loaded by, name the tab's label. They
// differ on purpose, "TestScores" against "Scores".
struct Tab {
    const char* controller;
    const char* name;
    const char* icon;
    int badge;
};
// Home has to stay first, as addTabs shows index 0. A new row also needs a registered class for
// the loader path and a case in tabBarLoadViewController for the code path.
constexpr Tab kTabs[] = {{"Home", "Home", "OFProfileIconDefaultSelf.png", 2},
                         {"TestScores", "Scores", "OFUnlockedAchievementIcon.png", 3},
                         {"TestFriends", "Friends", "OFDefaultChallengeIcon.png", 12},
                         {"TestGames", "Games", "ZaruZudivLogoNotificationIcon.png", 0}};

// The header the code path makes: what TabbedPageHeaderControllerOf holds.
core::Ref<OFTabbedPageHeaderController> headerInCode() {
    // Leaves the header without sections; makeHome adds them, so both paths end with the same two.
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

// The prefix and suffix go to the newest loader settings alive, so a Settings must exist by now;
// without one the loader logs the calls and keeps empty names. With these values
// "TabbedPageHeader" is looked for as the file "TabbedPageHeaderControllerOf".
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
            // Set before addTabs shows Home, whose header already depends on it; set later, the
            // header would still come from the loader.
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

// Home is made here on both paths because it is a stack and not a single page. The code path has
// no failure case: a name it doesn't know gets the "Games" page.
core::Ref<ui::ViewController> OFTestDashboard::tabBarLoadViewController(OFTabBar* bar,
                                                                        const std::string& name,
                                                                        OFTabBarItem* item) {
    if (name == "Home") return makeHome();
    if (m_useLoader) return OFTabBarController::tabBarLoadViewController(bar, name, item);
    if (name == "TestScores") return OFTestPageController::page("Scores");
    if (name == "TestFriends") return OFTestPageController::page("Friends");
    return OFTestPageController::page("Games");
}

// Makes the two-page stack "Leaderboards" and, over it, "Friends Board", and keeps the stack and
// header for homeStack() and header().
core::Ref<ui::ViewController> OFTestDashboard::makeHome() {
    core::Ref<OFTestPageController> root = OFTestPageController::page("Leaderboards");
    m_home = OFNavigationController::controllerWithRootViewController(root.get());
    OFNavigationController::addTitleLabelToViewController(root.get());
    // The cast gives null when the loader finds nothing or a controller of another class; the top
    // page then goes up without a header.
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
        // Has to come before the push, which may load the page's view and with it the place of the
        // header.
        top->setHeader(m_header.get());
    }
    OFNavigationController::addTitleLabelToViewController(top.get());
    m_home->pushViewController(top.get(), false);
    return m_home;
}
