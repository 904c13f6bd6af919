// Menu items: call-back forms, the item rectangle, the sprite item's choice of
// image and its colours, and the toggle item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/menus/MenuTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using menutest::Log;
using menutest::LoggingItem;
using menutest::Swatch;
using menutest::Target;

// Every call-back form: a selector without argument, one that receives the
// item, a block (called with the item), or nothing. Disabled items call
// nothing, and neither does an item whose target is gone.
TEST(MenuItem, CallsItsCallBackWhenEnabled) {
    // Call-backs and assertions share this log. The block below also captures it by reference, so
    // it has to outlive every activation in the test.
    Log log;
    Ref<Target> target = Target::make(&log);
    CCMenuItem* seen = nullptr;
    struct Case {
        const char* name;
        Ref<CCMenuItem> item;
        Log expected;
    };
    // The last two rows expect an empty log: a null target or an empty selector still gives a
    // usable item, and activating it calls nothing.
    const Case cases[] = {
        {"selector without argument",
         CCMenuItem::itemWithTarget(target.get(), CORE_SELECTOR(Target, play)),
         {"play()"}},
        {"selector with the item",
         CCMenuItem::itemWithTarget(target.get(), CORE_SELECTOR(Target, onItem)),
         {"onItem(CCMenuItem)"}},
        {"block",
         CCMenuItem::itemWithBlock([&](core::Object* sender) {
             // The cast holds because an item passes itself as the sender; the check after the
             // loop compares this pointer with the item.
             seen = static_cast<CCMenuItem*>(sender);
             log.push_back("block");
         }),
         {"block"}},
        {"no target", CCMenuItem::itemWithTarget(nullptr, CORE_SELECTOR(Target, play)), {}},
        {"no selector", CCMenuItem::itemWithTarget(target.get(), core::CallSelector()), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.item);
        EXPECT_TRUE(c.item->isEnabled());
        EXPECT_FALSE(c.item->isSelected());
        EXPECT_EQ(c.item->anchorPoint(), (gfx::Point{0.5f, 0.5f}));
        c.item->activate();
        EXPECT_EQ(log, c.expected);
        // Emptied here so that the next check sees what the disabled activation adds, not the
        // entry left by the enabled one.
        log.clear();
        c.item->setIsEnabled(false);
        c.item->activate();
        EXPECT_TRUE(log.empty());
    }
    // Index 2 is the block row. Inserting or moving rows above it means changing this index too.
    EXPECT_EQ(seen, cases[2].item.get());

    Ref<CCMenuItem> orphan = CCMenuItem::itemWithTarget(target.get(), CORE_SELECTOR(Target, play));
    // Drops the test's own reference. The items made from this target do not keep it alive,
    // otherwise the activation below would log play().
    target = nullptr;
    orphan->activate();
    EXPECT_TRUE(log.empty());
}

TEST(MenuItem, PlainInitIsRefused) {
    // A null block is accepted and gives an item without a call-back, which is enough to have an
    // object to call init() on.
    Ref<CCMenuItem> item = CCMenuItem::itemWithBlock(nullptr);
    core::testing::expectException([&] { item->init(); }, "MenuItemInit",
                                   "Init not supported. Use InitFromString");
}

// The rectangle in the parent: position − size × anchor, unscaled, unrotated.
TEST(MenuItem, RectIgnoresScaleAndRotation) {
    struct Case {
        gfx::Point position, anchor;
        gfx::Size size;
        gfx::Rect expected;
    };
    // Third row worked through: x = −5 − 8 × 1 = −13 and y = 7 − 4 × 0.25 = 6. The products come
    // out exact in float, so the rectangles can be compared for equality.
    const Case cases[] = {
        {{100, 50}, {0.5f, 0.5f}, {40, 20}, gfx::makeRect(80, 40, 40, 20)},
        {{0, 0}, {0, 0}, {10, 10}, gfx::makeRect(0, 0, 10, 10)},
        {{-5, 7}, {1, 0.25f}, {8, 4}, gfx::makeRect(-13, 6, 8, 4)},
    };
    for (const Case& c : cases) {
        Ref<CCMenuItem> item = CCMenuItem::itemWithBlock(nullptr);
        item->setPosition(c.position);
        item->setAnchorPoint(c.anchor);
        item->setContentSize(c.size);
        // If scale counted, the first row would be 120 × 60 instead of 40 × 20.
        item->setScale(3);
        item->setRotation(45);
        EXPECT_EQ(item->rect(), c.expected);
    }
}

// --- the sprite item

TEST(MenuItemSprite, DrawsTheImageOfItsState) {
    struct Case {
        const char* name;
        bool enabled, selected, withSelected, withDisabled;
        Log expected;
    };
    // The two missing-image cases differ. Without a selected image a selected item draws nothing,
    // while without a disabled image a disabled item falls back to the normal one. The last row
    // shows that disabled wins over selected: the selected image is there but is not drawn.
    const Case cases[] = {
        {"normal", true, false, true, true, {"normal.draw"}},
        {"selected", true, true, true, true, {"selected.draw"}},
        {"selected, no selected image", true, true, false, true, {}},
        {"disabled", false, false, true, true, {"disabled.draw"}},
        {"disabled, no disabled image", false, false, true, false, {"normal.draw"}},
        {"disabled while selected", false, true, true, false, {"normal.draw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        // The three sizes differ so that the content size check can tell which image the item
        // measures: 60 × 30 belongs to the normal one.
        Ref<Swatch> normal = Swatch::make("normal", &log, {60, 30});
        Ref<Swatch> selected = Swatch::make("selected", &log, {10, 10});
        Ref<Swatch> disabled = Swatch::make("disabled", &log, {20, 20});
        Ref<CCMenuItemSprite> item =
            CCMenuItemSprite::itemFromNormalSprite(normal.get(), c.withSelected ? selected.get() : nullptr,
                                                   c.withDisabled ? disabled.get() : nullptr);
        EXPECT_EQ(item->contentSize(), (gfx::Size{60, 30}));
        // Selection comes before the enabled flag is set, so the last row selects an item that is
        // still enabled and then disables it.
        if (c.selected) item->selected();
        item->setIsEnabled(c.enabled);
        item->draw();
        EXPECT_EQ(log, c.expected);
        // The images are drawn by the item, not as children.
        EXPECT_EQ(item->children(), nullptr);
    }
}

// Colour and opacity are read from the normal image and set on all three.
TEST(MenuItemSprite, TintsEveryImage) {
    Log log;
    Ref<Swatch> normal = Swatch::make("n", &log), selected = Swatch::make("s", &log),
                disabled = Swatch::make("d", &log);
    // A log separate from the one the images write to, so the final check sees the call-back
    // alone.
    Log calls;
    Ref<Target> target = Target::make(&calls);
    Ref<CCMenuItemSprite> item = CCMenuItemSprite::itemFromNormalSprite(
        normal.get(), selected.get(), disabled.get(), {target.get(), CORE_SELECTOR(Target, onItem)});
    // Set on the image directly, behind the item's back: the item's getter has to read through to
    // the image to report it.
    normal->setColor(ccc3(9, 8, 7));
    EXPECT_EQ(item->color(), ccc3(9, 8, 7));
    item->setColor(ccc3(1, 2, 3));
    item->setOpacity(40);
    for (Swatch* s : {normal.get(), selected.get(), disabled.get()}) {
        EXPECT_EQ(s->color(), ccc3(1, 2, 3));
        EXPECT_EQ(s->opacity(), 40);
    }
    EXPECT_EQ(item->opacity(), 40);
    item->activate();
    EXPECT_EQ(calls, (Log{"onItem(CCMenuItemSprite)"}));

    // Images must be tintable.
    Ref<CCNode> plain = CCNode::node();
    // A bare CCNode has no colour protocol, so the setter asserts.
    core::testing::expectAssertion([&] { item->setDisabledImage(plain.get()); },
                                   "MenuItem images and labels must speak CCRGBAProtocol");
}

// --- the toggle item

namespace {

// Three sub-items and the toggle over them. Member order matters: log comes before subs because
// the sub-items are built with its address. The call-back captures this, so a Toggle must stay
// where it was constructed; a copy's toggle would still record into the first object.
struct Toggle {
    Log log;
    std::vector<Ref<LoggingItem>> subs{LoggingItem::make("a", &log, {10, 20}),
                                       LoggingItem::make("b", &log, {30, 40}),
                                       LoggingItem::make("c", &log, {50, 60})};
    Ref<CCMenuItemToggle> toggle;
    std::vector<uint32_t> indexesSeen;

    Toggle() {
        toggle = CCMenuItemToggle::itemWithItems(
            {subs[0].get(), subs[1].get(), subs[2].get()}, [this](core::Object* sender) {
                indexesSeen.push_back(static_cast<CCMenuItemToggle*>(sender)->selectedIndex());
            });
    }
    // Finds the shown item through the toggle's children by tag, so the tests check what is really
    // attached and not just what selectedIndex() reports.
    CCNode* shown() const { return toggle->getChildByTag(kCCCurrentItemTag); }
};

}  // namespace

// Starts on the first sub-item and steps to the next on every activation;
// the call-back sees the new index; the toggle takes the shown item's size
// and centres it.
TEST(MenuItemToggle, StepsThroughItsItems) {
    Toggle t;
    EXPECT_EQ(t.toggle->selectedIndex(), 0u);
    EXPECT_EQ(t.shown(), t.subs[0].get());
    EXPECT_EQ(t.toggle->contentSize(), (gfx::Size{10, 20}));
    // Centred means half the toggle's size: 10 / 2 and 20 / 2.
    EXPECT_EQ(t.subs[0]->position(), (gfx::Point{5, 10}));

    t.toggle->activate();
    EXPECT_EQ(t.toggle->selectedIndex(), 1u);
    EXPECT_EQ(t.shown(), t.subs[1].get());
    // The earlier sub-item has been detached, not merely covered.
    EXPECT_EQ(t.toggle->children()->count(), 1u);
    EXPECT_EQ(t.toggle->contentSize(), (gfx::Size{30, 40}));
    EXPECT_EQ(t.subs[1]->position(), (gfx::Point{15, 20}));
    t.toggle->activate();
    t.toggle->activate();
    EXPECT_EQ(t.toggle->selectedItem(), t.subs[0].get());
    // Three activations from index 0 give 1, 2 and then 0, as the step wraps after the last item.
    EXPECT_EQ(t.indexesSeen, (std::vector<uint32_t>{1, 2, 0}));
    // Sub-items' own call-backs are not called by the toggle.
    EXPECT_TRUE(t.log.empty());

    // Disabled: no step and no call; the sub-items are disabled too.
    t.toggle->setIsEnabled(false);
    // The third sub-item is not on show here, so disabling reaches hidden sub-items as well.
    EXPECT_FALSE(t.subs[2]->isEnabled());
    t.toggle->activate();
    EXPECT_EQ(t.toggle->selectedIndex(), 0u);
    EXPECT_EQ(t.indexesSeen.size(), 3u);

    // The toggle is still disabled: that stops activation, but not choosing an index directly.
    t.toggle->setSelectedIndex(2);
    EXPECT_EQ(t.shown(), t.subs[2].get());
    // With three items, 3 is the first index out of range. The refused call leaves the shown item
    // as it was, which the next check confirms.
    core::testing::expectAssertion([&] { t.toggle->setSelectedIndex(3); },
                                   "Invalid index for MenuItemToggle");
    EXPECT_EQ(t.shown(), t.subs[2].get());
}

TEST(MenuItemToggle, PassesSelectionAndColourOn) {
    Toggle t;
    t.toggle->selected();
    t.toggle->unselected();
    // Just the shown sub-item, a, hears about selection; b and c share the log and add nothing.
    EXPECT_EQ(t.log, (Log{"a.selected", "a.unselected"}));

    Log draws;
    Ref<Swatch> swatch = Swatch::make("s", &draws);
    Ref<CCMenuItemSprite> tintable = CCMenuItemSprite::itemFromNormalSprite(swatch.get(), nullptr);
    // The tintable item goes second, behind one that is on show first, so the colour must travel
    // past the first sub-item to reach the swatch.
    t.toggle->setSubItems({t.subs[0].get(), tintable.get()});
    t.toggle->setColor(ccc3(4, 5, 6));
    t.toggle->setOpacity(7);
    EXPECT_EQ(t.toggle->color(), ccc3(4, 5, 6));
    EXPECT_EQ(t.toggle->opacity(), 7);
    EXPECT_EQ(swatch->color(), ccc3(4, 5, 6));
    EXPECT_EQ(swatch->opacity(), 7);
}

// A toggle without items shows nothing and is harmless to select and
// activate; its call-back still runs.
TEST(MenuItemToggle, WithoutItemsIsHarmless) {
    int calls = 0;
    Ref<CCMenuItemToggle> toggle = CCMenuItemToggle::itemWithItems({}, [&](core::Object*) { ++calls; });
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->selectedItem(), nullptr);
    toggle->selected();
    toggle->unselected();
    toggle->activate();
    // Index 0 is accepted on an empty toggle, although there is no item at that position.
    toggle->setSelectedIndex(0);
    toggle->setIsEnabled(false);
    toggle->setIsEnabled(true);
    // The single call comes from activate(); neither the index change nor the enabling adds one.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(toggle->children(), nullptr);
    EXPECT_EQ(toggle->contentSize(), gfx::kSizeZero);
}
