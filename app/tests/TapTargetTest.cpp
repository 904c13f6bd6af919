// Finding the control that shows a text, for --tap-text: the middle of the
// view a tap would reach, in screen points; views that cannot be seen or
// reached are passed over, and a miss lists what shows instead.
#include "app/TapTarget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;

struct Screen {
    Screen() {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setHidden(false);
    }
    // A label showing `text` at `frame` in `parent`.
    ui::Label* label(ui::View* parent, const gfx::Rect& frame, const std::string& text) {
        Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
        label->setText(text);
        parent->addSubview(label.get());
        return label.get();
    }
    // A plain view taking touches at `frame` in `parent`.
    ui::View* panel(ui::View* parent, const gfx::Rect& frame) {
        Ref<ui::View> view = ui::View::viewWithFrame(frame);
        parent->addSubview(view.get());
        return view.get();
    }
    ui::Application& application = ui::Application::sharedApplication();
    Ref<ui::Window> window;
};

TEST(TapTarget, TheMiddleOfTheViewShowingTheTextInScreenPoints) {
    Screen screen;
    Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(makeRect(40, 300, 200, 40));
    button->setTitle("Leaderboards", ui::ControlStateBit::Normal);
    screen.window->addSubview(button.get());
    button->layoutIfNeeded();
    // A row inside a moved panel: the label in it takes no touches, so the tap goes to the row.
    ui::View* list = screen.panel(screen.window.get(), makeRect(0, 100, 320, 200));
    ui::View* row = screen.panel(list, makeRect(0, 44, 320, 44));
    screen.label(row, makeRect(10, 4, 100, 36), "Forums");
    // Only a label named for assistive tools, with no text of its own.
    ui::View* star = screen.panel(screen.window.get(), makeRect(280, 20, 30, 30));
    star->setAccessibilityLabel("Favorite");
    // A tab's name drawn over its button, a sibling: the tap goes to the button behind.
    ui::View* tab = screen.panel(screen.window.get(), makeRect(0, 430, 160, 50));
    Ref<ui::Button> tabButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    tabButton->setFrame(makeRect(0, 0, 160, 50));
    tab->addSubview(tabButton.get());
    screen.label(tab, makeRect(0, 30, 160, 20), "Games");

    // The point: where the text shows (a button's title lies inside it), in screen points.
    const struct {
        const char* text;
        std::optional<gfx::Point> point;
        const ui::View* reached;
    } cases[] = {
        {"Leaderboards", std::nullopt, button.get()},
        {"Forums", gfx::Point{60, 166}, row},
        {"Favorite", gfx::Point{295, 35}, star},
        {"Games", gfx::Point{80, 470}, tabButton.get()},
    };
    for (const auto& c : cases) {
        const app::TapTarget target = app::findTapTarget(screen.application, c.text);
        ASSERT_TRUE(target.point) << c.text;
        if (c.point) {
            EXPECT_EQ(*target.point, *c.point) << c.text;
        }
        EXPECT_EQ(screen.application.hitTest(*target.point), c.reached) << c.text;
        EXPECT_TRUE(target.shown.empty()) << c.text;
    }
}

TEST(TapTarget, UnseenOrCoveredViewsArePassedOverAndTheMissSaysWhatShows) {
    Screen screen;
    screen.label(screen.window.get(), makeRect(0, 0, 100, 20), "Hidden")->setHidden(true);
    screen.label(screen.window.get(), makeRect(0, 20, 100, 20), "Faded")->setAlpha(0);
    ui::View* scrolledAway = screen.panel(screen.window.get(), makeRect(0, 60, 320, 40));
    scrolledAway->setClipsToBounds(true);
    screen.label(scrolledAway, makeRect(0, 100, 100, 20), "Below");
    screen.label(screen.window.get(), makeRect(0, 200, 100, 20), "Covered");
    // A dimming panel over the lower half, with its own message.
    ui::View* dim = screen.panel(screen.window.get(), makeRect(0, 190, 320, 290));
    screen.label(dim, makeRect(0, 100, 320, 20), "Loading");

    for (const char* text : {"Hidden", "Faded", "Below", "Covered", "Nowhere"}) {
        const app::TapTarget target = app::findTapTarget(screen.application, text);
        EXPECT_FALSE(target.point) << text;
        EXPECT_EQ(target.shown, (std::vector<std::string>{"Loading", "Covered", "Below"})) << text;
    }
}

TEST(TapTarget, TheFrontWindowAndTheFrontViewWin) {
    Screen back;
    back.label(back.panel(back.window.get(), makeRect(0, 0, 320, 100)), makeRect(0, 0, 320, 100), "OK");
    Screen front;
    ui::View* sheet = front.panel(front.window.get(), makeRect(0, 300, 320, 100));
    front.label(front.panel(sheet, makeRect(0, 0, 160, 100)), makeRect(0, 0, 160, 100), "OK");
    ui::View* right = front.panel(sheet, makeRect(160, 0, 160, 100));
    front.label(right, makeRect(0, 0, 160, 100), "OK");

    const app::TapTarget target = app::findTapTarget(front.application, "OK");
    ASSERT_TRUE(target.point);
    EXPECT_EQ(front.application.hitTest(*target.point), right);
}

}  // namespace
