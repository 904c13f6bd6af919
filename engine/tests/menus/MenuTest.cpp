// The menu: where it sits, its layouts against worked numbers, and its touch
// states driven through the GL view (with a touch-enabled layer behind it).
//
// Sections: helpers · placement · layouts · touches · phase assertions · colour and opacity
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nodes/CCScene.h"
#include "engine/tests/menus/MenuTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/ui/views/Application.h"

using core::Ref;
using menutest::Log;
using menutest::LoggingItem;
using touchtest::FakeDirector;
using touchtest::TouchScreen;

namespace {

// --- helpers -----------------------------------------------------------------

// Restores the application's status-bar settings on the way out.
struct StatusBar {
    ui::Application& app = ui::Application::sharedApplication();
    bool hidden = app.isStatusBarHidden();
    ui::Orientation orientation = app.statusBarOrientation();
    ~StatusBar() {
        app.setStatusBarHidden(hidden);
        app.setStatusBarOrientation(orientation);
    }
};

void expectPositions(const std::vector<Ref<LoggingItem>>& items, const std::vector<gfx::Point>& expected) {
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(items[i]->position().x, expected[i].x, 1e-3);
        EXPECT_NEAR(items[i]->position().y, expected[i].y, 1e-3);
    }
}

std::vector<Ref<LoggingItem>> makeItems(Log* log, std::vector<gfx::Size> sizes) {
    std::vector<Ref<LoggingItem>> items;
    for (size_t i = 0; i < sizes.size(); ++i)
        items.push_back(LoggingItem::make(std::string(1, char('A' + i)), log, sizes[i]));
    return items;
}

Ref<CCMenu> menuOf(const std::vector<Ref<LoggingItem>>& items) {
    std::vector<CCMenuItem*> raw;
    for (const auto& i : items) raw.push_back(i.get());
    return CCMenu::menuWithItems(raw);
}

}  // namespace

// --- placement ---------------------------------------------------------------

// A new menu covers the window and sits at the middle of the visible screen:
// the status bar is taken off the height, with its height in portrait and
// its width in landscape.
TEST(Menu, SitsAtTheMiddleOfTheVisibleScreen) {
    struct Case {
        const char* name;
        gfx::Size window;
        ui::Orientation orientation;
        bool hidden;
        gfx::Point position;
    };
    const Case cases[] = {
        {"portrait", {320, 480}, ui::Orientation::Portrait, false, {160, 230}},
        {"portrait, bar hidden", {320, 480}, ui::Orientation::Portrait, true, {160, 240}},
        {"upside down", {320, 480}, ui::Orientation::PortraitUpsideDown, false, {160, 230}},
        {"landscape left", {480, 320}, ui::Orientation::LandscapeLeft, false, {240, 150}},
        {"landscape right, bar hidden", {480, 320}, ui::Orientation::LandscapeRight, true, {240, 160}},
    };
    StatusBar restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDirector director(c.window);
        restore.app.setStatusBarHidden(c.hidden);
        restore.app.setStatusBarOrientation(c.orientation);
        Ref<CCMenu> menu = CCMenu::menuWithItems({});
        EXPECT_EQ(menu->position(), c.position);
        EXPECT_EQ(menu->contentSize(), c.window);
        EXPECT_EQ(menu->anchorPoint(), (gfx::Point{0.5f, 0.5f}));
        EXPECT_FALSE(menu->isRelativeAnchorPoint());
        EXPECT_TRUE(menu->isTouchEnabled());
        EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
        EXPECT_EQ(menu->color(), ccc3(0, 0, 0));
        EXPECT_EQ(menu->opacity(), 0);
    }
}

TEST(Menu, HoldsOnlyItemsInTheOrderGiven) {
    FakeDirector director;
    Log log;
    auto items = makeItems(&log, {{10, 10}, {10, 10}, {10, 10}});
    Ref<CCMenu> menu = menuOf(items);
    ASSERT_EQ(menu->children()->count(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->children()->objectAtIndex(i), items[i].get());
        EXPECT_EQ(items[i]->zOrder(), i);
    }
    Ref<CCNode> stranger = CCNode::node();
    core::testing::expectAssertion([&] { menu->addChild(stranger.get()); },
                                   "Menu only supports MenuItem objects as children");
    core::testing::expectException([&] { menu->init(); }, "MenuInit", "Use initWithItems instead");
}

// --- layouts

TEST(Menu, RowsAndColumnsAreCentredOnTheMenu) {
    FakeDirector director;
    Log log;
    struct Case {
        const char* name;
        std::vector<gfx::Size> sizes;
        float scale1;  // scale of the second item
        void (*align)(CCMenu*);
        std::vector<gfx::Point> expected;
    };
    const Case cases[] = {
        {"row, padding 5",
         {{100, 40}, {100, 40}, {100, 40}},
         1,
         [](CCMenu* m) { m->alignItemsHorizontally(); },
         {{-105, 0}, {0, 0}, {105, 0}}},
        {"column, padding 5",
         {{100, 40}, {100, 40}, {100, 40}},
         1,
         [](CCMenu* m) { m->alignItemsVertically(); },
         {{0, 45}, {0, 0}, {0, -45}}},
        // The scaled item takes twice its width: 50 + 5 + 200 + 5 + 50.
        {"row with a scaled item",
         {{50, 10}, {100, 10}, {50, 10}},
         2,
         [](CCMenu* m) { m->alignItemsHorizontally(); },
         {{-130, 0}, {0, 0}, {130, 0}}},
        {"column, padding 20",
         {{10, 30}, {10, 10}},
         1,
         [](CCMenu* m) { m->alignItemsVerticallyWithPadding(20); },
         {{0, 15}, {0, -25}}},
        {"row, padding 0",
         {{10, 30}, {30, 10}},
         1,
         [](CCMenu* m) { m->alignItemsHorizontallyWithPadding(0); },
         {{-15, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = makeItems(&log, c.sizes);
        items[1]->setScale(c.scale1);
        Ref<CCMenu> menu = menuOf(items);
        c.align(menu.get());
        expectPositions(items, c.expected);
    }
}

// The grids use unscaled whole-point sizes and their own gaps: rows spread
// over the window width in steps of W / (n + 1) + 10, 5 points apart;
// columns measured 10 apart but placed 5 apart, items measured 5 apart but
// placed 10 apart.
TEST(Menu, GridsFollowTheirNumbers) {
    FakeDirector director;
    Log log;
    auto columns = makeItems(&log, {{100, 40}, {100, 40}, {100, 40}});
    menuOf(columns)->alignItemsInColumns({2, 1});
    // Height 85 → y starts at 42; row 1: w = 320 / 3.
    expectPositions(columns, {{320.0f / 3 - 160, 22}, {2 * 320.0f / 3 + 10 - 160, 22}, {0, -23}});

    auto rows = makeItems(&log, {{100, 40}, {100, 40}, {100, 40}});
    menuOf(rows)->alignItemsInRows({2, 1});
    // Width 210 → x starts at −105; column heights 85 and 40 in a 480 window.
    expectPositions(rows, {{-55, 42.5f}, {-55, -7.5f}, {50, 20}});

    // Fractional sizes are truncated where the measure is whole.
    auto odd = makeItems(&log, {{30, 20.9f}, {30, 10.5f}});
    menuOf(odd)->alignItemsInColumns({1, 1});
    // Height −5 + 25 + 15 = 35 → y = 17; 17 − 10.45; then 17 − 25 − 5.25.
    expectPositions(odd, {{0, 17 - 10.45f}, {0, -8 - 5.25f}});
}

TEST(Menu, GridNumbersMustMatchTheItems) {
    FakeDirector director;
    Log log;
    struct Case {
        const char* name;
        bool byColumns;
        std::vector<uint32_t> numbers;
        const char* message;
    };
    const Case cases[] = {
        {"columns: incomplete last row", true, {2, 2}, "Too many rows/columns for available menu items."},
        {"rows: incomplete last column", false, {1, 3}, "Too many rows/columns for available menu items."},
        {"columns: too few numbers", true, {1, 1}, "Too many menu items for the amount of rows/columns."},
        {"rows: no numbers", false, {}, "Too many menu items for the amount of rows/columns."},
        {"columns: a zero", true, {0, 3}, "Can't have zero columns on a row"},
        {"rows: a zero", false, {2, 0, 1}, "Can't have zero rows on a column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = makeItems(&log, {{10, 10}, {10, 10}, {10, 10}});
        Ref<CCMenu> menu = menuOf(items);
        core::testing::expectAssertion(
            [&] {
                if (c.byColumns)
                    menu->alignItemsInColumns(c.numbers);
                else
                    menu->alignItemsInRows(c.numbers);
            },
            c.message);
    }
}

// --- touches

namespace {

// A running scene holding a touch-enabled layer and, above it, a menu of
// three 100 × 40 items in a column. In view points (y down) the items' middles
// are at y = 205 (A), 250 (B) and 295 (C), x from 110 to 210.
class MenuTouches : public ::testing::Test {
protected:
    MenuTouches() {
        scene = CCScene::node();
        layer = Background::make(&log);
        layer->setIsTouchEnabled(true);
        scene->addChild(layer);
        items = makeItems(&log, {{100, 40}, {100, 40}, {100, 40}});
        menu = menuOf(items);
        menu->alignItemsVertically();
        scene->addChild(menu, 1);
        scene->onEnter();
    }
    ~MenuTouches() override {
        if (scene->isRunning()) scene->onExit();
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }

    class Background : public CCLayer {
    public:
        static Ref<Background> make(Log* log) {
            Ref<Background> b(new Background);
            b->init();
            b->log_ = log;
            return b;
        }
        void ccTouchesBegan(const ui::TouchSet&, ui::Event*) override { log_->push_back("layer.began"); }
        void ccTouchesMoved(const ui::TouchSet&, ui::Event*) override { log_->push_back("layer.moved"); }
        void ccTouchesEnded(const ui::TouchSet&, ui::Event*) override { log_->push_back("layer.ended"); }

    private:
        Log* log_ = nullptr;
    };

    FakeDirector director;
    TouchScreen screen;
    Log log;
    Ref<CCScene> scene;
    Ref<Background> layer;
    std::vector<Ref<LoggingItem>> items;
    Ref<CCMenu> menu;
};

}  // namespace

TEST_F(MenuTouches, RegistersAheadOfEveryOrdinaryDelegate) {
    ASSERT_EQ(CCTouchDispatcher::sharedDispatcher()->targetedHandlers().size(), 1u);
    const auto& handler = CCTouchDispatcher::sharedDispatcher()->targetedHandlers()[0];
    EXPECT_EQ(handler->delegate(), menu.get());
    EXPECT_EQ(handler->priority(), -2147483647);
    EXPECT_TRUE(handler->swallowsTouches());
}

// Selected on began, unselected and activated on ended over it; the touch is
// swallowed: the layer behind never sees it.
TEST_F(MenuTouches, TapActivatesTheItemOnce) {
    screen.began(160, 250);
    EXPECT_EQ(menu->state(), kCCMenuStateTrackingTouch);
    EXPECT_EQ(menu->selectedItem(), items[1].get());
    EXPECT_TRUE(items[1]->isSelected());
    screen.moved(165, 252);
    screen.ended(165, 252);
    EXPECT_EQ(take(), (Log{"B.selected", "B.unselected", "B.activate"}));
    EXPECT_FALSE(items[1]->isSelected());
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

TEST_F(MenuTouches, TheItemUnderTheFingerWhenLiftedIsActivated) {
    struct Case {
        const char* name;
        std::vector<gfx::Point> path;  // began, moves..., ended
        Log expected;
    };
    const Case cases[] = {
        {"down on A, up on B",
         {{160, 205}, {160, 230}, {160, 250}, {160, 250}},
         {"A.selected", "A.unselected", "B.selected", "B.unselected", "B.activate"}},
        {"down on B, off every item, up", {{160, 250}, {20, 250}, {20, 250}}, {"B.selected", "B.unselected"}},
        {"off and back on",
         {{160, 295}, {300, 300}, {150, 296}, {150, 296}},
         {"C.selected", "C.unselected", "C.selected", "C.unselected", "C.activate"}},
        // Rectangles are half-open: B's bottom edge (GL y 210) is B's.
        {"on B's bottom edge", {{160, 270}, {160, 270}}, {"B.selected", "B.unselected", "B.activate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.began(c.path.front().x, c.path.front().y);
        for (size_t i = 1; i + 1 < c.path.size(); ++i) screen.moved(c.path[i].x, c.path[i].y);
        screen.ended(c.path.back().x, c.path.back().y);
        EXPECT_EQ(take(), c.expected);
    }
}

// Touches the menu refuses go on to the layer: outside every item, on a
// disabled or invisible item, or anywhere while the menu is hidden.
TEST_F(MenuTouches, RefusedTouchesReachTheLayer) {
    struct Case {
        const char* name;
        std::function<void()> setUp, tearDown;
        gfx::Point at;
    };
    const Case cases[] = {
        {"outside the items", [] {}, [] {}, {20, 20}},
        {"on B's top edge (GL y 250)", [] {}, [] {}, {160, 230}},
        {"disabled item",
         [&] { items[1]->setIsEnabled(false); },
         [&] { items[1]->setIsEnabled(true); },
         {160, 250}},
        {"invisible item",
         [&] { items[1]->setVisible(false); },
         [&] { items[1]->setVisible(true); },
         {160, 250}},
        {"hidden menu", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }, {160, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        screen.began(c.at.x, c.at.y);
        screen.moved(c.at.x, c.at.y + 1);
        screen.ended(c.at.x, c.at.y + 1);
        EXPECT_EQ(take(), (Log{"layer.began", "layer.moved", "layer.ended"}));
        EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
        c.tearDown();
    }
}

// The menu follows one touch at a time: a second finger goes to the layer.
TEST_F(MenuTouches, FollowsOneTouchAtATime) {
    screen.view()->setMultipleTouchEnabled(true);
    screen.began(160, 205, 1);
    screen.began(160, 295, 2);
    screen.ended(160, 295, 2);
    screen.ended(160, 205, 1);
    EXPECT_EQ(take(), (Log{"A.selected", "layer.began", "layer.ended", "A.unselected", "A.activate"}));
}

// A menu that leaves the running scene while tracking a touch (its end never
// reaches it) goes back to waiting, so it works when it is shown again.
TEST_F(MenuTouches, LeavingWhileTrackingResetsTheMenu) {
    screen.began(160, 250);
    scene->onExit();
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    EXPECT_FALSE(items[1]->isSelected());
    screen.ended(160, 250);
    EXPECT_EQ(take(), (Log{"B.selected", "B.unselected"}));

    scene->onEnter();
    screen.tap(160, 295);
    EXPECT_EQ(take(), (Log{"C.selected", "C.unselected", "C.activate"}));
}

// The item under a tracked touch may be taken away meanwhile: the touch goes
// on over nothing, and over the items that are left.
TEST_F(MenuTouches, TheTrackedItemMayBeRemoved) {
    screen.began(160, 250);
    CCMenuItem* b = items[1].get();
    items.erase(items.begin() + 1);
    menu->removeChild(b, true);  // the last reference: B is gone
    EXPECT_EQ(menu->selectedItem(), nullptr);
    screen.moved(160, 251);
    screen.ended(160, 251);
    EXPECT_EQ(take(), (Log{"B.selected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);

    screen.began(160, 205);
    menu->removeAllChildrenWithCleanup(true);
    items.clear();
    screen.moved(160, 206);
    screen.ended(160, 206);
    EXPECT_EQ(take(), (Log{"A.selected"}));
}

// A cancelled touch unselects without activating.
TEST_F(MenuTouches, CancelledTouchUnselects) {
    screen.began(160, 205);
    screen.cancelled(160, 205);
    EXPECT_EQ(take(), (Log{"A.selected", "A.unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

// An item's call-back may take the menu out of the scene.
TEST_F(MenuTouches, ActivationMayRemoveTheMenu) {
    CCMenu* raw = menu.get();
    Ref<CCMenuItem> quit = CCMenuItem::itemWithBlock([this, raw](core::Object*) {
        log.push_back("quit");
        raw->removeFromParentAndCleanup(true);
    });
    quit->setContentSize({40, 40});
    quit->setPosition({-140, 200});  // GL (20, 430): view (20, 50)
    menu->addChild(quit);
    core::Weak<CCMenu> weak(menu.get());
    menu = nullptr;
    screen.tap(20, 50);
    EXPECT_EQ(take(), (Log{"quit"}));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->targetedHandlers().empty());
}

// --- phase assertions --------------------------------------------------------

TEST(Menu, LaterPhasesWhileWaitingAreAssertions) {
    FakeDirector director;
    Ref<CCMenu> menu = CCMenu::menuWithItems({});
    Ref<ui::Touch> touch = ui::Touch::touchInView(nullptr, {0, 0}, 0);
    core::testing::expectAssertion([&] { menu->ccTouchMoved(touch.get(), nullptr); },
                                   "[Menu ccTouchMoved] -- invalid state");
    core::testing::expectAssertion([&] { menu->ccTouchEnded(touch.get(), nullptr); },
                                   "[Menu ccTouchEnded] -- invalid state");
    core::testing::expectAssertion([&] { menu->ccTouchCancelled(touch.get(), nullptr); },
                                   "[Menu ccTouchCancelled] -- invalid state");
}

// --- colour and opacity ------------------------------------------------------

// Colour and opacity are stored and passed to the items that show something;
// plain items ignore them.
TEST(Menu, PassesColourAndOpacityToItemsThatShowSomething) {
    FakeDirector director;
    Log log;
    Ref<menutest::Swatch> normal = menutest::Swatch::make("n", &log);
    Ref<menutest::Swatch> selected = menutest::Swatch::make("s", &log);
    Ref<CCMenuItemSprite> sprite = CCMenuItemSprite::itemFromNormalSprite(normal.get(), selected.get());
    Ref<LoggingItem> plain = LoggingItem::make("P", &log);
    Ref<CCMenu> menu = CCMenu::menuWithItems({sprite.get(), plain.get()});
    menu->setColor(ccc3(1, 2, 3));
    menu->setOpacity(77);
    EXPECT_EQ(menu->color(), ccc3(1, 2, 3));
    EXPECT_EQ(menu->opacity(), 77);
    EXPECT_EQ(normal->color(), ccc3(1, 2, 3));
    EXPECT_EQ(selected->opacity(), 77);
}
