// What a player reads: each text stands out from what is behind it, and no
// control, picture or text is cut by its list's or window's edge or drawn
// over by a control (ScreenChecks.h), the checks on small screens that show
// each fault. Every registered scene is held to them where it is played
// (AppScenesTest.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/LayoutChecks.h"
#include "app/tests/ScreenChecks.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Window.h"

namespace {

constexpr gfx::Size kScreen{320, 480};

TEST(ScreenChecks, ContrastFollowsRelativeLuminance) {
    const struct {
        gfx::Color a, b;
        double ratio;
    } cases[] = {
        {gfx::Color::black(), gfx::Color::white(), 21.0},
        {gfx::Color::white(), gfx::Color::white(), 1.0},
        {{0.4667f, 0.4667f, 0.4667f, 1}, gfx::Color::white(), 4.48},  // #777 on white: just short
        {{0.1f, 0.15f, 0.35f, 1}, gfx::Color::black(), 1.47},         // black on navy
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(scenechecks::contrastRatio(c.a, c.b), c.ratio, 0.05) << c.a.toString() << c.b.toString();
        EXPECT_DOUBLE_EQ(scenechecks::contrastRatio(c.a, c.b), scenechecks::contrastRatio(c.b, c.a));
    }
}

// A window of navy rows with a label each way, and a switch in a clipping
// list: the checks name exactly the faults.
TEST(ScreenChecks, NameUnreadableCutAndOverdrawnViews) {
    ui::testing::Driver driver;
    auto window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    window->setBackgroundColor(ui::Color::colorWithRed(0.1f, 0.15f, 0.35f, 1));
    window->makeKeyAndVisible();
    const auto addLabel = [&](const char* text, float y, gfx::Color colour) {
        auto label = ui::Label::labelWithFrame(gfx::makeRect(10, y, 200, 30));
        label->setText(text);
        label->setTextColor(colour);
        window->addSubview(label.get());
        return label;
    };
    addLabel("black on navy", 10, gfx::Color::black());
    addLabel("white on navy", 50, gfx::Color::white());
    auto list = ui::View::viewWithFrame(gfx::makeRect(0, 100, 300, 100));
    list->setClipsToBounds(true);
    window->addSubview(list.get());
    auto cutSwitch = ui::Switch::switchWithFrame(gfx::makeRect(250, 10, 94, 27));
    list->addSubview(cutSwitch.get());
    auto tries = ui::Label::labelWithFrame(gfx::makeRect(10, 60, 100, 30));
    tries->setText("3 tries");
    tries->setTextColor(gfx::Color::white());
    list->addSubview(tries.get());
    auto overSwitch = ui::Switch::switchWithFrame(gfx::makeRect(20, 60, 94, 27));
    list->addSubview(overSwitch.get());
    // A right-aligned rank and the name beside it: the first name starts
    // over the rank's digit, the second clear of it.
    const auto addRow = [&](const char* rank, const char* name, float y, float nameX) {
        auto rankLabel = addLabel(rank, y, gfx::Color::white());
        rankLabel->setFrame(gfx::makeRect(0, y, 40, 20));
        rankLabel->setTextAlignment(gfx::TextAlignment::Right);
        addLabel(name, y, gfx::Color::white())->setFrame(gfx::makeRect(nameX, y, 200, 20));
    };
    addRow("6", "Eli Novak [82.6 kms]", 220, 20);
    addRow("7", "Kavya Iyer [80.1 kms]", 250, 46);
    // Two tabs' faces: a name squeezed onto the first face's rim, one
    // centred clear of the second's ends.
    std::vector<uint8_t> navy(4 * 4 * 4);
    for (size_t i = 0; i < navy.size(); i += 4) {
        navy[i] = 40;
        navy[i + 1] = 60;
        navy[i + 2] = 140;
        navy[i + 3] = 255;
    }
    const core::Ref<ui::Image> face =
        ui::Image::withImage(gfx::Image::imageWithRGBA(navy.data(), 4, 4).get());
    const auto addTab = [&](float x, float labelX, float labelWidth, const char* name) {
        auto picture = ui::ImageView::imageViewWithFrame(gfx::makeRect(x, 300, 100, 30));
        picture->setImage(face.get());
        window->addSubview(picture.get());
        addLabel(name, 300, gfx::Color::white())->setFrame(gfx::makeRect(labelX, 300, labelWidth, 30));
    };
    // A card made for a wider page and shown narrower: its name's box still
    // reaches past its right edge, though the short name ends inside it.
    auto card = ui::View::viewWithFrame(gfx::makeRect(10, 350, 200, 40));
    card->setBackgroundColor(ui::Color::colorWithRed(0.93f, 0.95f, 0.98f, 1));
    window->addSubview(card.get());
    auto name = ui::Label::labelWithFrame(gfx::makeRect(58, 6, 160, 20));
    name->setText("Tester");
    card->addSubview(name.get());
    // A page's frame over a tab bar cuts its last button across its foot;
    // the same button in a scroll view can be scrolled in.
    auto page = ui::View::viewWithFrame(gfx::makeRect(10, 400, 140, 40));
    page->setClipsToBounds(true);
    window->addSubview(page.get());
    auto scroller = ui::ScrollView::scrollViewWithFrame(gfx::makeRect(170, 400, 140, 40));
    window->addSubview(scroller.get());
    for (ui::View* holder : {page.get(), static_cast<ui::View*>(scroller.get())}) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        button->setFrame(gfx::makeRect(10, 20, 120, 40));
        button->setTitle("Create", ui::ControlStateBit::Normal);
        holder->addSubview(button.get());
    }
    addTab(10, 40, 67, "This week");
    addTab(130, 130, 100, "Today");
    dynamic_cast<ui::Label*>(window->subviews().back().get())->setTextAlignment(gfx::TextAlignment::Center);
    driver.frame();

    const std::vector<std::string> unreadable =
        scenechecks::unreadableTexts(ui::Application::sharedApplication(), driver, kScreen);
    // The text under the switch shows none of its pixels: the overdraw check names it.
    ASSERT_EQ(unreadable.size(), 1u) << scenechecks::oneALine(unreadable);
    EXPECT_NE(unreadable[0].find("\"black on navy\": contrast 1.47:1"), std::string::npos) << unreadable[0];

    const std::vector<std::string> cut =
        app::layout::cutOrOverdrawn(ui::Application::sharedApplication(), kScreen);
    ASSERT_EQ(cut.size(), 6u) << scenechecks::oneALine(cut);
    EXPECT_NE(cut[0].find("cut by the right edge"), std::string::npos) << cut[0];
    EXPECT_NE(cut[1].find("\"Tester\"'s box {{58, 6}, {160, 20}} past the right edge of View"),
              std::string::npos)
        << cut[1];
    EXPECT_NE(cut[2].find("Button \"Create\" at {{20, 420}, {120, 40}} cut at its foot by View"),
              std::string::npos)
        << cut[2];
    EXPECT_NE(cut[3].find("\"3 tries\" overdrawn by"), std::string::npos) << cut[3];
    EXPECT_NE(cut[4].find("\"6\" overdrawn by Label \"Eli Novak [82.6 kms]\""), std::string::npos) << cut[4];
    EXPECT_NE(cut[5].find("\"This week\" 3.0 points from the end of ImageView"), std::string::npos) << cut[5];
    window->setHidden(true);
}

// What takes the keys must be seen on top: a field that only decorates (no
// interaction), one under another view or a hidden one is named; a shown
// field passes.
TEST(ScreenChecks, NameAFirstResponderNotSeenOnTop) {
    ui::testing::Driver driver;
    auto window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    const auto addField = [&](float y) {
        auto field = ui::TextField::textFieldWithFrame(gfx::makeRect(10, y, 300, 30));
        window->addSubview(field.get());
        return field;
    };
    auto decoration = addField(10);
    decoration->setUserInteractionEnabled(false);
    auto covered = addField(60);
    window->addSubview(ui::View::viewWithFrame(gfx::makeRect(0, 50, 320, 50)).get());
    auto hidden = addField(110);
    hidden->setHidden(true);
    auto shown = addField(160);
    const ui::Application& application = ui::Application::sharedApplication();
    for (ui::TextField* field : {decoration.get(), covered.get(), hidden.get()}) {
        ASSERT_TRUE(field->becomeFirstResponder());
        const std::vector<std::string> faults = app::layout::hiddenFocus(application);
        ASSERT_EQ(faults.size(), 1u) << gfx::toString(field->frame());
        EXPECT_NE(faults[0].find("TextField"), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("takes the keys unseen or under another view"), std::string::npos)
            << faults[0];
    }
    ASSERT_TRUE(shown->becomeFirstResponder());
    EXPECT_EQ(scenechecks::oneALine(app::layout::hiddenFocus(application)), "");
    shown->resignFirstResponder();
    window->setHidden(true);
}

}  // namespace
