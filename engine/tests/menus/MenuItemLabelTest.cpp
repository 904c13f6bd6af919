// The items that show labels and images: the label item's zoom and greying,
// the font item's class-wide font, the atlas-font item, and the image item
// drawing the picture of its state (read back from GL).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/labels/CCLabel.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/testing/EngineServicesTest.h"
#include "engine/testing/SpriteTestSupport.h"
#include "engine/tests/menus/MenuTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using menutest::Log;

namespace {

// A tintable label of 10 points per character, 20 high.
class TextSwatch : public CCNode, public CCRGBAProtocol, public CCLabelProtocol {
public:
    static Ref<TextSwatch> make(const std::string& text) {
        Ref<TextSwatch> s(new TextSwatch);
        s->init();
        s->setString(text);
        return s;
    }
    void setString(const std::string& text) override {
        setContentSize({10.0f * static_cast<float>(text.size()), 20});
    }
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override { color_ = color; }
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    void draw() override { ++draws; }
    int draws = 0;

private:
    ccColor3B color_{255, 0, 0};
    uint8_t opacity_ = 255;
};

// Ticks the shared scheduler, which steps the running actions.
void tick(float dt) {
    CCScheduler::sharedScheduler()->tick(dt);
}

}  // namespace

class MenuItemLabel : public enginetest::EngineServicesTest {};

// Selected it zooms to 1.2 times in 0.1 s; unselected it goes back; activated
// while zoomed it snaps back before its call-back runs.
TEST_F(MenuItemLabel, ZoomsWhileSelected) {
    Ref<TextSwatch> label = TextSwatch::make("Play");
    float scaleSeen = 0;
    Ref<CCMenuItemLabel> item = CCMenuItemLabel::itemWithLabel(
        label.get(), [&](core::Object* sender) { scaleSeen = static_cast<CCNode*>(sender)->scale(); });
    EXPECT_EQ(item->contentSize(), (gfx::Size{40, 20}));
    item->onEnter();  // actions run only on running nodes

    item->selected();
    EXPECT_TRUE(item->isSelected());
    EXPECT_NE(item->getActionByTag(kCCZoomActionTag), nullptr);
    tick(0.05f);  // an interval action's first step only starts it
    tick(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);
    item->unselected();
    tick(0.05f);
    tick(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);

    item->selected();
    tick(0.05f);
    tick(0.05f);
    EXPECT_GT(item->scale(), 1.0f);
    item->activate();
    EXPECT_FLOAT_EQ(scaleSeen, 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0);

    // The label is drawn by the item, in the item's own draw.
    item->draw();
    EXPECT_EQ(label->draws, 1);
    item->setString("Quit game");
    EXPECT_EQ(item->contentSize(), (gfx::Size{90, 20}));
    item->onExit();
}

// Disabled it shows the disabled colour and neither zooms nor calls; enabled
// again it gets its colour back.
TEST_F(MenuItemLabel, GreysOutWhenDisabled) {
    Ref<TextSwatch> label = TextSwatch::make("Play");
    int calls = 0;
    Ref<CCMenuItemLabel> item = CCMenuItemLabel::itemWithLabel(label.get(), [&](core::Object*) { ++calls; });
    EXPECT_EQ(item->disabledColor(), ccc3(126, 126, 126));
    EXPECT_EQ(item->color(), ccc3(255, 0, 0));
    item->onEnter();

    item->setIsEnabled(false);
    item->setIsEnabled(false);  // the colour kept is still red
    EXPECT_EQ(label->color(), ccc3(126, 126, 126));
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0);
    item->activate();
    EXPECT_EQ(calls, 0);

    item->setIsEnabled(true);
    EXPECT_EQ(label->color(), ccc3(255, 0, 0));
    item->setDisabledColor(ccc3(1, 1, 1));
    item->setIsEnabled(false);
    EXPECT_EQ(item->color(), ccc3(1, 1, 1));
    item->setOpacity(9);
    EXPECT_EQ(label->opacity(), 9);
    item->onExit();

    Ref<CCNode> notALabel = CCNode::node();
    core::testing::expectAssertion([&] { CCMenuItemLabel::itemWithLabel(notALabel.get()); },
                                   "MenuItemLabel: the label must speak CCLabelProtocol and CCRGBAProtocol");
}

// --- items that make their own labels and sprites (GL, generated assets)

using LabelItems = spritetest::GLTest;

// Font items use the class-wide font as it is when they are made.
TEST_F(LabelItems, FontItemsUseTheClassWideFont) {
    EXPECT_EQ(CCMenuItemFont::fontName(), "Marker Felt");
    EXPECT_EQ(CCMenuItemFont::fontSize(), 32);
    Ref<CCMenuItemFont> before = CCMenuItemFont::itemFromString("Play");
    ASSERT_TRUE(before);
    auto* label = dynamic_cast<CCLabel*>(before->label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontName(), "Marker Felt");
    EXPECT_EQ(label->fontSize(), 32.0f);
    EXPECT_EQ(before->contentSize(), label->contentSize());
    EXPECT_GT(before->contentSize().width, 0);

    CCMenuItemFont::setFontSize(24);
    CCMenuItemFont::setFontName("DejaVu Sans");
    Ref<CCMenuItemFont> after = CCMenuItemFont::itemFromString("Play");
    auto* small = dynamic_cast<CCLabel*>(after->label());
    EXPECT_EQ(small->fontSize(), 24.0f);
    EXPECT_EQ(small->fontName(), "DejaVu Sans");
    EXPECT_LT(after->contentSize().height, before->contentSize().height);
    EXPECT_EQ(label->fontSize(), 32.0f);
    CCMenuItemFont::setFontSize(32);
    CCMenuItemFont::setFontName("Marker Felt");

    core::testing::expectAssertion([] { CCMenuItemFont::itemFromString(""); },
                                   "Value lenght must be greater than 0");
}

TEST_F(LabelItems, AtlasFontItemsShowACharacterMap) {
    Log log;
    Ref<menutest::Target> target = menutest::Target::make(&log);
    Ref<CCMenuItemAtlasFont> item = CCMenuItemAtlasFont::itemFromString(
        "0123", "digits.png", testassets::kCharCellWidth, testassets::kCharCellHeight, '0',
        {target.get(), CORE_SELECTOR(menutest::Target, onItem)});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentSize(),
              (gfx::Size{4.0f * testassets::kCharCellWidth, float(testassets::kCharCellHeight)}));
    item->activate();
    EXPECT_EQ(log, (Log{"onItem(CCMenuItemAtlasFont)"}));

    EXPECT_FALSE(CCMenuItemAtlasFont::itemFromString("1", "missing.png", 16, 24, '0'));
    core::testing::expectAssertion([] { CCMenuItemAtlasFont::itemFromString("", "digits.png", 16, 24, '0'); },
                                   "value lenght must be greater than 0");
}

// The image item loads its pictures from files and draws the one of its state.
TEST_F(LabelItems, ImageItemsDrawThePictureOfTheirState) {
    assets::writeFile(file("up.png"), assets::encodePng(assets::solid(40, 20, {255, 0, 0, 255}), 40, 20));
    assets::writeFile(file("down.png"), assets::encodePng(assets::solid(40, 20, {0, 0, 255, 255}), 40, 20));
    assets::writeFile(file("off.png"), assets::encodePng(assets::solid(40, 20, {0, 255, 0, 255}), 40, 20));
    int calls = 0;
    Ref<CCMenuItemImage> item =
        CCMenuItemImage::itemFromNormalImage("up.png", "down.png", [&](core::Object*) { ++calls; });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentSize(), (gfx::Size{40, 20}));
    EXPECT_EQ(item->disabledImage(), nullptr);
    item->setPosition({100, 100});  // covers (80..120, 90..110)

    render(item.get());
    EXPECT_TRUE(spritetest::near(pixel(100, 100), spritetest::rgba(255, 0, 0)));
    EXPECT_EQ(pixel(70, 100), 0u);
    item->selected();
    render(item.get());
    EXPECT_TRUE(spritetest::near(pixel(100, 100), spritetest::rgba(0, 0, 255)));
    item->unselected();
    item->activate();
    EXPECT_EQ(calls, 1);

    Ref<CCMenuItemImage> three = CCMenuItemImage::itemFromNormalImage("up.png", "down.png", "off.png");
    three->setIsEnabled(false);
    three->setPosition({100, 100});
    render(three.get());
    EXPECT_TRUE(spritetest::near(pixel(100, 100), spritetest::rgba(0, 255, 0)));

    core::LogCapture log{"MenuItemImage: cannot load the image 'nowhere.png'"};
    EXPECT_FALSE(CCMenuItemImage::itemFromNormalImage("up.png", "nowhere.png"));
    EXPECT_TRUE(log.contains("MenuItemImage: cannot load the image 'nowhere.png'"));
}
