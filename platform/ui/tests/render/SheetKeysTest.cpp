// Alerts and action sheets answered from the keyboard, as the window's keys
// reach the application: Return presses the default button, Escape the
// cancel button, for every kind of sheet; the press goes the way of a tap;
// the name alert's field does not swallow Return; the newest of stacked
// alerts answers; keys with no sheet up, and automatic repeats, press nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

using core::Ref;
using gfx::makeRect;

// Both kinds of sheet report to it as "clicked TITLE INDEX".
class SheetAnswers : public core::Object, public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
public:
    static Ref<SheetAnswers> make() { return Ref<SheetAnswers>(new SheetAnswers); }
    void alertViewClickedButtonAtIndex(ui::AlertView* a, int32_t i) override {
        lines.push_back(core::format("clicked %s %d", a->title().c_str(), i));
        if (field) typed = field->text();
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView* a, int32_t i) override {
        lines.push_back(core::format("did %s %d", a->title().c_str(), i));
    }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* s, int32_t i) override {
        lines.push_back(core::format("clicked %s %d", s->title().c_str(), i));
    }
    std::vector<std::string> lines;
    Ref<ui::TextField> field;
    std::string typed;
};

struct KeysScreen {
    KeysScreen() {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    ui::testing::Driver ui;
    Ref<ui::Window> window;
};

// The index each key presses: none (-1) when the sheet stays up.
struct SheetKeysCase {
    bool actionSheet;
    const char* title;
    std::optional<std::string> cancel, destructive;  // destructive: action sheets only
    std::vector<std::string> others;
    int32_t onReturn;
    int32_t onEscape;
};

TEST(SheetKeys, ReturnPressesTheDefaultButtonAndEscapeTheCancelButtonOfEverySheet) {
    const SheetKeysCase cases[] = {
        // alerts
        {false, "GAME OVER", "OK", {}, {}, 0, 0},             // one button, the cancel button
        {false, "Notice", std::nullopt, {}, {"OK"}, 0, 0},    // one button, not a cancel button
        {false, "Online features", "No", {}, {"Yes"}, 1, 0},  // a question: Return says yes
        {false, "GAME PAUSED", "Resume", {}, {"Restart", "Main Menu"}, 0, 0},  // no obvious choice: cancel
        {false, "Pick", std::nullopt, {}, {"Left", "Right"}, -1, -1},          // no cancel, two choices
        // action sheets: the destructive button first, the cancel button last
        {true, "Report", "Cancel", "Yes, Report", {}, 1, 1},  // Return cancels, never destroys
        {true, "Photo", "Cancel", std::nullopt, {"Take Photo"}, 0, 1},
        {true, "Logout", "Cancel", "Logout", {"Other"}, 1, 2},  // the one plain choice
        {true, "Delete", std::nullopt, "Delete", {}, 0, 0},     // the only button
        {true, "Choose", std::nullopt, std::nullopt, {"A", "B"}, -1, -1},
    };
    for (const SheetKeysCase& c : cases) {
        for (const gl::Key key : {gl::Key::Return, gl::Key::Escape}) {
            SCOPED_TRACE(core::format("%s, %s", c.title, key == gl::Key::Return ? "Return" : "Escape"));
            KeysScreen s;
            Ref<SheetAnswers> answers = SheetAnswers::make();
            Ref<ui::ModalSheet> sheet;
            if (c.actionSheet) {
                Ref<ui::ActionSheet> actions = ui::ActionSheet::sheetWithTitle(
                    c.title, answers.get(), c.cancel, c.destructive, c.others);
                actions->showInView(s.window.get());
                sheet = actions;
            } else {
                Ref<ui::AlertView> alert =
                    ui::AlertView::alertWithTitle(c.title, "", answers.get(), c.cancel, c.others);
                alert->show();
                sheet = alert;
            }
            s.ui.advance(0.35);  // an action sheet slides up
            s.ui.key(key);
            const int32_t expected = key == gl::Key::Return ? c.onReturn : c.onEscape;
            if (expected < 0) {
                EXPECT_TRUE(answers->lines.empty());
                EXPECT_TRUE(sheet->isVisible());
                continue;
            }
            EXPECT_EQ(answers->lines,
                      (std::vector<std::string>{core::format("clicked %s %d", c.title, expected)}));
            EXPECT_FALSE(sheet->isVisible()) << "dismissed as by a tap";
            s.ui.advance(0.25);
            EXPECT_TRUE(ui::ModalSheet::sheets().empty());
            EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), s.window.get());
        }
    }
}

// The name alert: the field has the keyboard, yet Return is OK's, with the
// typed name; Escape is OK's too (its only button).
TEST(SheetKeys, TheNameAlertsFieldKeepsTheTextAndReturnPressesOk) {
    for (const gl::Key key : {gl::Key::Return, gl::Key::Escape}) {
        KeysScreen s;
        Ref<SheetAnswers> answers = SheetAnswers::make();
        Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
            "NEW HIGHSCORE", "Your Score is 3 Kms.\n\nPlease Enter Your Name\n\n", answers.get(), "OK", {});
        answers->field = ui::TextField::textFieldWithFrame(makeRect(40, 115, 200, 20));
        alert->addSubview(answers->field.get());
        alert->show();
        ASSERT_TRUE(answers->field->becomeFirstResponder());
        s.ui.type("Zoe");
        s.ui.key(key);
        EXPECT_EQ(answers->lines, (std::vector<std::string>{"clicked NEW HIGHSCORE 0"}));
        EXPECT_EQ(answers->typed, "Zoe");
        EXPECT_EQ(answers->field->text(), "Zoe") << "Return typed nothing into the field";
    }
}

TEST(SheetKeys, TheNewestAlertAnswersAndRepeatsPressNothing) {
    KeysScreen s;
    Ref<SheetAnswers> answers = SheetAnswers::make();
    Ref<ui::AlertView> first = ui::AlertView::alertWithTitle("First", "", answers.get(), "OK", {});
    Ref<ui::AlertView> second = ui::AlertView::alertWithTitle("Second", "", answers.get(), "OK", {});
    first->show();
    second->show();
    gl::KeyEvent held;
    held.key = gl::Key::Return;
    held.repeat = true;
    EXPECT_TRUE(ui::Application::sharedApplication().handleInput(held)) << "taken, so no field below gets it";
    EXPECT_TRUE(answers->lines.empty());
    s.ui.key(gl::Key::Return);
    EXPECT_EQ(answers->lines, (std::vector<std::string>{"clicked Second 0"}));
    s.ui.key(gl::Key::Return);  // during the fade: the first alert is not shown yet
    EXPECT_EQ(answers->lines, (std::vector<std::string>{"clicked Second 0"}));
    s.ui.advance(0.25);
    s.ui.key(gl::Key::Escape);
    EXPECT_EQ(answers->lines,
              (std::vector<std::string>{"clicked Second 0", "did Second 0", "clicked First 0"}));
}

// A screen's controller that closes on Escape, as the dashboard over the
// game does.
class ClosingScreenController : public ui::ViewController {
public:
    static Ref<ClosingScreenController> make() {
        Ref<ClosingScreenController> c(new ClosingScreenController);
        c->init();
        return c;
    }
    bool cancelOperation() override {
        ++closed;
        return true;
    }
    int closed = 0;

protected:
    ClosingScreenController() = default;
};

TEST(SheetKeys, AnEscapeNoSheetTookGoesToTheFrontmostViewThatCloses) {
    KeysScreen s;
    Ref<ClosingScreenController> dashboard = ClosingScreenController::make();
    s.window->addSubview(dashboard->view());
    Ref<ui::View> banner = ui::View::viewWithFrame(makeRect(0, 430, 320, 50));
    s.window->addSubview(banner.get());  // in front, but it does not close
    Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(makeRect(10, 10, 200, 30));
    dashboard->view()->addSubview(field.get());

    gl::KeyEvent returnKey;
    returnKey.key = gl::Key::Return;
    EXPECT_FALSE(ui::Application::sharedApplication().handleInput(returnKey)) << "no sheet, no text input";
    s.ui.key(gl::Key::Escape);
    EXPECT_EQ(dashboard->closed, 1);
    ASSERT_TRUE(field->becomeFirstResponder());
    s.ui.key(gl::Key::Escape);  // up the chain from the field
    EXPECT_EQ(dashboard->closed, 2);

    // An alert over it takes the Escape for itself.
    Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle("Sure?", "", nullptr, "OK", {});
    alert->show();
    s.ui.key(gl::Key::Escape);
    EXPECT_EQ(dashboard->closed, 2);
    EXPECT_FALSE(alert->isVisible());

    dashboard->view()->setHidden(true);
    s.ui.advance(0.25);
    field->resignFirstResponder();
    gl::KeyEvent escape;
    escape.key = gl::Key::Escape;
    EXPECT_FALSE(ui::Application::sharedApplication().handleInput(escape)) << "a hidden view closes nothing";
    EXPECT_EQ(dashboard->closed, 2);
}

// The chain runs from a view to its controller, and from a modal to the
// controller that presented it, so Escape reaches a screen's controller
// whichever of its views is in front.
TEST(SheetKeys, EscapeReachesTheControllerThroughItsViewAndThroughItsModal) {
    KeysScreen s;
    Ref<ClosingScreenController> screen = ClosingScreenController::make();
    s.window->addSubview(screen->view());
    Ref<ui::View> inner = ui::View::viewWithFrame(makeRect(0, 0, 100, 100));
    screen->view()->addSubview(inner.get());
    EXPECT_EQ(inner->nextResponder(), screen->view());
    EXPECT_EQ(screen->view()->nextResponder(), screen.get());
    s.ui.key(gl::Key::Escape);
    EXPECT_EQ(screen->closed, 1);

    Ref<ui::ViewController> modal = ui::ViewController::viewController();
    screen->presentModalViewController(modal.get(), false);
    ASSERT_EQ(modal->view()->window(), s.window.get());
    ASSERT_EQ(screen->view()->window(), nullptr) << "covered: out of the window";
    EXPECT_EQ(modal->nextResponder(), screen.get());
    s.ui.key(gl::Key::Escape);
    EXPECT_EQ(screen->closed, 2);
}

}  // namespace
