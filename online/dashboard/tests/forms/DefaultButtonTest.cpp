// Default buttons dressed from the bundle's pictures: the picture names per
// dress and screen size (the interface-file dress and the code constructor
// differ for the pressed green picture on a large screen), the height taken
// from the picture, the title colours kept or whitened, and the icon hiding
// with its button.
#include <gtest/gtest.h>

#include <string>

#include "online/dashboard/forms/OFDefaultButton.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/views/Device.h"

namespace {

class DefaultButtons : public core::testing::LogChecked<> {
protected:
    void SetUp() override {
        core::testing::useBuildAssetsAsMainBundle();
        ui::Image::purgeNamedCache();
    }
    void TearDown() override { ui::Screen::mainScreen().setBounds(gfx::makeRect(0, 0, 320, 480)); }
    static gfx::Size sizeOf(ui::Image* image) { return image ? image->size() : gfx::Size{-1, -1}; }
};

TEST_F(DefaultButtons, PicturesByDressAndScreen) {
    EXPECT_EQ(OFDefaultButton::buttonImageName("Green"), "OFButtonGreen.png");
    ui::Screen::mainScreen().setBounds(gfx::makeRect(0, 0, 768, 1024));
    EXPECT_EQ(OFDefaultButton::buttonImageName("GreenHit"), "OFButtonGreenHitIPad.png");

    // Large screen: the interface-file dress uses the large pictures for both
    // states, the code constructor only for the normal one.
    auto dressed =
        OFDefaultButton::buttonWithDress(OFDefaultButton::Dress::GreenBordered, gfx::makeRect(0, 0, 200, 50));
    auto made = OFDefaultButton::greenBorderedButton(gfx::makeRect(0, 0, 200, 50));
    EXPECT_EQ(sizeOf(dressed->backgroundImageForState(ui::ControlStateBit::Normal)), (gfx::Size{120, 37}));
    EXPECT_EQ(sizeOf(dressed->backgroundImageForState(ui::ControlStateBit::Highlighted)),
              (gfx::Size{120, 37}));
    EXPECT_EQ(sizeOf(made->backgroundImageForState(ui::ControlStateBit::Normal)), (gfx::Size{120, 37}));
    EXPECT_EQ(sizeOf(made->backgroundImageForState(ui::ControlStateBit::Highlighted)), (gfx::Size{80, 37}));

    ui::Screen::mainScreen().setBounds(gfx::makeRect(0, 0, 320, 480));
    const struct {
        OFDefaultButton::Dress dress;
        gfx::Size normal;
        gfx::Size pressed;
        float height;  // the frame's height after dressing (50 given)
    } cases[] = {
        {OFDefaultButton::Dress::RedBordered, {80, 37}, {80, 37}, 37},
        {OFDefaultButton::Dress::Green, {60, 30}, {60, 30}, 30},
        {OFDefaultButton::Dress::ShadowedGrey, {41, 41}, {41, 41}, 41},  // the normal picture serves both
        {OFDefaultButton::Dress::Bevel, {40, 32}, {40, 32}, 32},
        {OFDefaultButton::Dress::Text, {-1, -1}, {-1, -1}, 50},
    };
    for (const auto& c : cases) {
        auto b = OFDefaultButton::buttonWithDress(c.dress, gfx::makeRect(5, 6, 200, 50));
        EXPECT_EQ(sizeOf(b->backgroundImageForState(ui::ControlStateBit::Normal)), c.normal);
        EXPECT_EQ(sizeOf(b->backgroundImageForState(ui::ControlStateBit::Highlighted)), c.pressed);
        EXPECT_EQ(b->frame(), gfx::makeRect(5, 6, 200, c.height));
        const ui::Image* normal = b->backgroundImageForState(ui::ControlStateBit::Normal);
        if (normal) {
            EXPECT_TRUE(normal->isStretchable());
        }
    }
}

TEST_F(DefaultButtons, TitleColoursAndIcon) {
    const gfx::Color white{1, 1, 1, 1};
    const struct {
        std::optional<gfx::Color> chosen;
        gfx::Color expected;
    } cases[] = {
        {std::nullopt, white},
        {gfx::Color{0, 0, 0, 1}, white},
        {gfx::Color{0.19607843f, 0.30980393f, 0.52156866f, 1}, white},
        {gfx::Color{1, 0, 0, 1}, gfx::Color{1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        auto b = OFDefaultButton::buttonWithDress(OFDefaultButton::Dress::Text, gfx::makeRect(0, 0, 100, 30));
        b->setTitleColor(c.chosen, ui::ControlStateBit::Normal);
        b->awakeAfterUsingCoder();  // as an interface file's button is dressed
        EXPECT_EQ(b->titleColorForState(ui::ControlStateBit::Normal), c.expected);
    }
    auto button = OFDefaultButton::greenButton(gfx::makeRect(40, 100, 100, 30));
    auto icon = ui::ImageView::imageViewWithImage(ui::Image::named("OFProfilePictureFanbaseIcon.png").get());
    button->setIconImageView(icon.get());
    EXPECT_EQ(button->contentEdgeInsets(), (ui::EdgeInsets{0, 18, 0, 0}));
    button->layoutSubviews();
    EXPECT_EQ(icon->frame(), gfx::makeRect(50, 108, 14, 14));
    button->setHiddenWithIcon(true);
    EXPECT_TRUE(icon->isHidden());
    button->setHiddenWithIcon(false);
    EXPECT_FALSE(icon->isHidden());
}

}  // namespace
