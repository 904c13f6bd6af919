// The view tree's text dump and finding views: a golden text for a small
// tree, escaping, the options, and find/findAll.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Clock.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/testing/Find.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using ui::testing::By;

namespace {

// Builds a window holding one panel with five children, each set up to bring out different parts
// of a dump line. The order in which they are added is the order of the lines in the golden text,
// so a new child changes that text and may change what the find tests meet first.
class UiDump : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        panel = ui::View::viewWithFrame(makeRect(18, 134, 284, 212));
        panel->setDebugName("panel");
        panel->setTag(5);
        panel->setClipsToBounds(true);
        // Half alpha comes out as hex 80 in the dump: 0.5 × 255 = 127.5, rounded up to 128.
        panel->setBackgroundColor(ui::Color::colorWithWhite(1, 0.5f));
        window->addSubview(panel);

        title = ui::Label::labelWithFrame(makeRect(12, 16, 260, 22));
        title->setText("GAME PAUSED");
        panel->addSubview(title);

        // The long fractions are there for the rounding: the dump shows 11.01 and 100.33.
        button = ui::Control::controlWithFrame(makeRect(11.005f, 100.333f, 262, 43));
        button->setHighlighted(true);
        button->setEnabled(false);
        button->setTag(-2);
        panel->addSubview(button);

        field = ui::TextField::textFieldWithFrame(makeRect(22, 60, 240, 20));
        // A field's text holds no control character (it drops them), its placeholder may.
        field->setPlaceholder("Name\t\x01");
        field->setText("He said \"hi\"\\ Zo\xC3\xAB");
        panel->addSubview(field);

        hidden = ui::View::viewWithFrame(makeRect(0, 0, 10, 10));
        hidden->setHidden(true);
        hidden->setUserInteractionEnabled(false);
        hidden->setMultipleTouchEnabled(true);
        panel->addSubview(hidden);

        // The quarter turn swaps the sides about the centre (9.999, 5). The frame becomes 10 × 20
        // from (4.999, -5), which the dump rounds to (5,-5,10,20). The bounds keep their 20 × 10
        // size and only their origin moves, to y 5.
        turned = ui::View::viewWithFrame(makeRect(-0.001f, 0, 20, 10));
        turned->setTransform({0, 1, -1, 0, 0, 0});
        turned->setBounds(makeRect(0, 5, 20, 10));
        turned->setAlpha(0.25f);
        panel->addSubview(turned);
    }
    void TearDown() override { ui::Application::sharedApplication().setKeyWindow(nullptr); }

    Ref<ui::Window> window;
    Ref<ui::View> panel, hidden, turned;
    Ref<ui::Label> title;
    Ref<ui::Control> button;
    Ref<ui::TextField> field;
};

}  // namespace

TEST_F(UiDump, GoldenTextOfASmallTree) {
    ASSERT_TRUE(field->becomeFirstResponder());
    // Each level indents by two spaces, and settings at their usual value are left out. The label
    // shows noinput although SetUp never turned its interaction off. Control characters, quotes
    // and backslashes are escaped, while the UTF-8 letter passes through unchanged.
    const std::string expected =
        "Window (0,0,320,480) key\n"
        "  View panel #5 (18,134,284,212) clip bg=#ffffff80\n"
        "    Label (12,16,260,22) noinput \"GAME PAUSED\"\n"
        "    Control #-2 (11.01,100.33,262,43) highlighted disabled\n"
        "    TextField (22,60,240,20) first placeholder=\"Name\\t\\u0001\" \"He said \\\"hi\\\"\\\\ "
        "Zo\xC3\xAB\"\n"
        "    View (0,0,10,10) hidden noinput multi\n"
        "    View (5,-5,10,20) alpha=0.25 bounds=(0,5,20,10) transform=[0 1 -1 0 0 0]\n";
    EXPECT_EQ(ui::testing::dump(window), expected);
}

TEST_F(UiDump, OptionsChangeCoordinatesValuesAndWhatIsListed) {
    ui::testing::DumpOptions inWindow;
    inWindow.windowCoordinates = true;
    // The panel's origin is added to the label's: 18 + 12 = 30 and 134 + 16 = 150. The size stays
    // the same.
    EXPECT_NE(ui::testing::dump(window, inWindow).find("    Label (30,150,260,22) noinput \"GAME PAUSED\""),
              std::string::npos);

    ui::testing::DumpOptions visible;
    visible.visibleOnly = true;
    // The panel clips and is 284 wide, so a label starting at x 400 has no part left to show.
    title->setFrame(makeRect(400, 16, 260, 22));  // clipped away by the panel
    const std::string shown = ui::testing::dump(window, visible);
    EXPECT_EQ(shown.find("hidden"), std::string::npos);
    EXPECT_EQ(shown.find("GAME PAUSED"), std::string::npos);
    EXPECT_NE(shown.find("TextField"), std::string::npos);

    // The test never moves this clock on, so the fade committed below stays at its first instant:
    // the model alpha is already 0 while the presented alpha is still 1.
    core::ManualClock clock(5);
    ui::ViewAnimation::beginAnimations("fade", nullptr);
    panel->setAlpha(0);
    ui::ViewAnimation::commitAnimations();
    ui::testing::DumpOptions now;
    now.presentation = true;
    // Only the panel's own line may be searched, because the turned child further down carries an
    // alpha=0.25 of its own.
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    // The space after the 0 keeps a value such as alpha=0.25 from matching.
    EXPECT_NE(firstLine(ui::testing::dump(panel)).find("alpha=0 "), std::string::npos);  // the model
    // Full alpha is never written out, so a missing alpha= means 1.
    EXPECT_EQ(firstLine(ui::testing::dump(panel, now)).find("alpha="),
              std::string::npos);  // still fully shown
    panel->layer()->removeAllAnimations();
}

TEST_F(UiDump, NumbersHaveAtMostTwoDecimalsAndNoNegativeZero) {
    struct Case {
        float value;
        const char* text;
    };
    // Zeros are trimmed only after the point: 2.004 rounds to 2.00 and prints as 2, while 100
    // keeps its own. -0.001 rounds to zero and loses its sign.
    const Case cases[] = {{0, "0"},      {-0.0f, "0"},       {-0.001f, "0"}, {1.5f, "1.5"},
                          {2.004f, "2"}, {-3.256f, "-3.26"}, {100, "100"}};
    for (const Case& c : cases) EXPECT_EQ(ui::testing::dumpNumber(c.value), c.text) << c.value;
}

TEST_F(UiDump, FindAndFindAllGoDepthFirstOverVisibleViews) {
    EXPECT_EQ(ui::testing::find(window, By::text("GAME PAUSED")), title.get());
    EXPECT_EQ(ui::testing::find(window, By::name("panel")), panel.get());
    EXPECT_EQ(ui::testing::find(window, By::tag(-2) & By::cls("Control")), button.get());
    EXPECT_EQ(ui::testing::find(window, By::tag(-2) & By::cls("Label")), nullptr);
    // The class name has to match exactly. The window is a View too and comes first, yet the
    // search passes it over and returns the panel.
    EXPECT_EQ(ui::testing::find(window, By::cls("View")), panel.get());
    // The two are the panel and the turned view; the label, control and field go by their own
    // class names.
    EXPECT_EQ(ui::testing::findAll(window, By::cls("View")).size(), 2u);  // the hidden one is left out
    EXPECT_EQ(ui::testing::findAll(window, By::cls("Label") | By::cls("TextField")).size(), 2u);

    // The search uses the field's own text, so a difference in wording cannot be what makes it
    // come back empty.
    field->setSecureTextEntry(true);
    EXPECT_EQ(ui::testing::find(window, By::text(field->text())), nullptr);  // secure text is never matched
}
