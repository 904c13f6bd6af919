// Alerts on the headless driver: button indices and placement by the fixed
// metrics, the click → will-dismiss → did-dismiss order around the 0.2-s
// fade, stacking, the dim window, the key window coming back, and a
// delegate held weakly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::AlertView;

// Records every delegate call as one line of call, alert title and button index, such as "clicked
// GAME PAUSED 1". The title tells alerts apart when several share one log.
class AlertLog : public core::Object, public ui::AlertViewDelegate {
public:
    static Ref<AlertLog> make() { return Ref<AlertLog>(new AlertLog); }
    void alertViewClickedButtonAtIndex(AlertView* a, int32_t i) override { add("clicked", a, i); }
    void alertViewWillDismissWithButtonIndex(AlertView* a, int32_t i) override { add("will", a, i); }
    void alertViewDidDismissWithButtonIndex(AlertView* a, int32_t i) override { add("did", a, i); }
    void pressedBelow(core::Object*) { lines.push_back("below"); }
    std::vector<std::string> lines;

private:
    void add(const char* what, AlertView* a, int32_t i) {
        lines.push_back(core::format("%s %s %d", what, a->title().c_str(), i));
    }
};

// A white 320 × 480 key window under the alerts. The driver is declared before the window so that
// it outlives it, and the white gives the dim a known colour to darken.
struct Screen {
    Screen() {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::whiteColor());
        window->makeKeyAndVisible();
    }
    ui::testing::Driver ui;
    Ref<ui::Window> window;
};

using ui::testing::channel;

// The cancel button has index 0 and the others follow from 1 in the order given, but in a stacked
// layout the cancel row is drawn last, so index and position differ.
TEST(Alerts, PauseAlertIndicesAndStackedButtons) {
    Screen s;
    Ref<AlertLog> log = AlertLog::make();
    Ref<AlertView> alert =
        AlertView::alertWithTitle("GAME PAUSED", "", log.get(), "Resume", {"Restart", "Main Menu"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    const char* titles[] = {"Resume", "Restart", "Main Menu"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(alert->buttonTitleAtIndex(i), titles[i]);
    alert->show();
    s.ui.frame();
    // 16 + 22 of title, 16, three rows of 43 with gaps of 6, 16: 211 high, centred.
    EXPECT_EQ(alert->frame(), makeRect(18, 134, 284, 211));
    // The first row starts at 16 + 22 + 16 = 54, with nothing set aside for the empty message;
    // each further row is 43 + 6 = 49 lower.
    EXPECT_EQ(alert->buttonAtIndex(1)->frame(), makeRect(12, 54, 260, 43));   // Restart first
    EXPECT_EQ(alert->buttonAtIndex(2)->frame(), makeRect(12, 103, 260, 43));  // Main Menu
    EXPECT_EQ(alert->buttonAtIndex(0)->frame(), makeRect(12, 152, 260, 43));  // Resume, the cancel, last
    EXPECT_EQ(alert->subviews()[0]->frame(), makeRect(12, 16, 260, 22));      // the title
}

TEST(Alerts, ClickThenWillDismissThenDidDismissAfterTheFade) {
    Screen s;
    Ref<AlertLog> log = AlertLog::make();
    Ref<AlertView> alert =
        AlertView::alertWithTitle("GAME PAUSED", "", log.get(), "Resume", {"Restart", "Main Menu"});
    alert->show();
    s.ui.frame();
    // All alerts share one sheet window, which takes the key status from the page's window while
    // an alert is up.
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), AlertView::sheetWindow());
    // The dim: 40 % black over the white window, outside the panel.
    EXPECT_NEAR(channel(s.ui.pixel(5, 5), 0), 153, 2);

    // Sends the button's action directly, without a touch or hit testing.
    alert->buttonAtIndex(1)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);  // Restart
    // Both calls are made inside the click, in this order, before any time has passed.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"clicked GAME PAUSED 1", "will GAME PAUSED 1"}));
    s.ui.advance(0.1);
    EXPECT_EQ(log->lines.size(), 2u);  // still fading
    // Half of the 0.2-s fade has run. The wide bounds ask only that the alert is partly
    // transparent, whatever the curve.
    EXPECT_LT(alert->presentation().alpha, 0.9f);
    EXPECT_GT(alert->presentation().alpha, 0.1f);
    // Brings the total to 0.25 s, past the end of the fade.
    s.ui.advance(0.15);
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{"clicked GAME PAUSED 1", "will GAME PAUSED 1", "did GAME PAUSED 1"}));
    EXPECT_EQ(alert->superview(), nullptr);
    // The sheet window is hidden rather than given up, so it can still be asked for after the last
    // alert has gone.
    EXPECT_TRUE(AlertView::sheetWindow()->isHidden());
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), s.window.get());
    s.ui.frame();
    EXPECT_EQ(s.ui.pixel(5, 5), 0xFFFFFFFFu);  // the dim is gone

    // A second click after dismissal does nothing; dismissing in code skips the click call.
    alert->buttonAtIndex(2)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(log->lines.size(), 3u);
    // A dismissed alert can be shown again, and its buttons and delegate still serve.
    alert->show();
    // Without animation the will and did calls are both made before this returns.
    alert->dismissWithClickedButtonIndex(2, false);
    EXPECT_EQ(log->lines.back(), "did GAME PAUSED 2");
    EXPECT_EQ(log->lines[log->lines.size() - 2], "will GAME PAUSED 2");
}

TEST(Alerts, NameAlertLeavesBlankLinesForItsFieldAboveOk) {
    Screen s;
    const std::string message = "Your Score is 5 Kms.\n\nPlease Enter Your Name\n\n";
    // Four line breaks make five lines: the score, a blank, the request and two blanks. An empty
    // message counts 0 rather than 1, so it takes no room in the layout.
    EXPECT_EQ(AlertView::messageLineCount(message), 5);  // the final break starts one more line
    EXPECT_EQ(AlertView::messageLineCount("One line"), 1);
    EXPECT_EQ(AlertView::messageLineCount(""), 0);
    Ref<AlertView> alert = AlertView::alertWithTitle<AlertLog>("NEW HIGHSCORE", message, nullptr, "OK", {});
    // The message starts at y 44 with 19 points a line, so its last two, blank lines cover y 101
    // to 139. The field's 115 to 135 falls within them, clear of the text.
    Ref<ui::View> field = ui::View::viewWithFrame(makeRect(40, 115, 200, 20));
    field->setBackgroundColor(ui::Color::whiteColor());
    alert->addSubview(field.get());
    alert->show();
    s.ui.frame();
    // 16 + 22 + 6 = 44 for the top and 5 × 19 = 95 for the height. Adding a subview before show()
    // leaves the message second, after the title.
    EXPECT_EQ(alert->subviews()[1]->frame(), makeRect(12, 44, 260, 95));  // the message: y 44–139
    // 16 points below the message's end at 139.
    EXPECT_EQ(alert->buttonAtIndex(0)->frame(), makeRect(12, 155, 260, 43));
    EXPECT_LE(field->frame().maxY(), alert->buttonAtIndex(0)->frame().minY());
    EXPECT_EQ(alert->frame().size.height, 155 + 43 + 16);
    // The field shows white, in alert coordinates.
    const gfx::Point p = field->convertPointToWindow({100, 10});
    EXPECT_EQ(s.ui.pixel(p.x, p.y), 0xFFFFFFFFu);
}

TEST(Alerts, TwoButtonsSitSideBySideWithCancelOnTheLeft) {
    Screen s;
    Ref<AlertView> alert =
        AlertView::alertWithTitle<AlertLog>("Sure?", "Really quit?", nullptr, "No", {"Yes"});
    alert->show();
    s.ui.frame();
    // Two buttons share one row: (260 - 6) / 2 = 127 points each, so the second starts at 12 + 127
    // + 6 = 145.
    EXPECT_EQ(alert->buttonAtIndex(0)->frame(), makeRect(12, 79, 127, 43));  // 44 + 19 + 16
    EXPECT_EQ(alert->buttonAtIndex(1)->frame(), makeRect(145, 79, 127, 43));
}

// A title too long for the panel's one line shrinks until it fits whole.
TEST(Alerts, ALongTitleShrinksToFitItsLine) {
    struct Case {
        const char* title;
        bool shrinks;
    };
    const Case cases[] = {{"Sure?", false}, {"Oops! There was a problem:", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own driver and window, so no alert from the case before is on the
        // screen.
        Screen s;
        Ref<AlertView> alert = AlertView::alertWithTitle<AlertLog>(c.title, "Try again.", nullptr, "OK", {});
        alert->show();
        s.ui.frame();
        // Found by its text rather than its place among the subviews, so the check does not depend
        // on their order.
        const ui::Label* title = nullptr;
        for (const auto& view : alert->subviews())
            if (auto* label = dynamic_cast<const ui::Label*>(view.get()); label && label->text() == c.title)
                title = label;
        ASSERT_NE(title, nullptr);
        const float width = title->bounds().width();
        // The font the label settles on for this width; the label's own font would not show the
        // shrinking.
        const core::Ref<gfx::SystemFont> drawn = title->fontFittingWidth(width);
        EXPECT_EQ(drawn->pointSize() < AlertView::kTitleSize, c.shrinks);
        EXPECT_GE(drawn->pointSize(), AlertView::kTitleMinimumSize);
        // Measured with that font, the complete title fits, so it was not cut short to pass the
        // size checks.
        EXPECT_LE(gfx::sizeWithFont(c.title, drawn.get()).width, width) << "drawn whole";
    }
}

TEST(Alerts, StackedAlertsShowTheNewestAndComeBackInTurn) {
    Screen s;
    Ref<AlertLog> log = AlertLog::make();
    Ref<AlertView> first = AlertView::alertWithTitle("First", "", log.get(), "OK", {});
    Ref<AlertView> second = AlertView::alertWithTitle("Second", "", log.get(), "OK", {});
    first->show();
    second->show();
    s.ui.frame();
    // Oldest first: the newest alert is at the end and is the one shown, while those before it
    // stay in the list hidden.
    EXPECT_EQ(AlertView::sheets(), (std::vector<ui::ModalSheet*>{first.get(), second.get()}));
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    second->dismissWithClickedButtonIndex(0, true);
    s.ui.advance(0.25);
    // The earlier alert comes back once the later one's fade is over, without another call to
    // show().
    EXPECT_FALSE(first->isHidden());
    // The page's window does not become key between two alerts, only after the last.
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), AlertView::sheetWindow());
    first->dismissWithClickedButtonIndex(0, true);
    s.ui.advance(0.25);
    EXPECT_TRUE(AlertView::sheets().empty());
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), s.window.get());
    // No "clicked" lines, because both alerts were dismissed by the program.
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{"will Second 0", "did Second 0", "will First 0", "did First 0"}));
}

TEST(Alerts, DelegateIsHeldWeakly) {
    Screen s;
    Ref<AlertLog> log = AlertLog::make();
    Ref<AlertView> alert = AlertView::alertWithTitle("Weak", "", log.get(), "OK", {});
    // Counted when the alert already has its delegate, so the comparison covers what show() does.
    const auto count = log->retainCount();
    alert->show();
    EXPECT_EQ(log->retainCount(), count);
    // Drops the test's reference. The click below then runs with no delegate to tell, and the
    // alert must still fade and leave its superview.
    log = nullptr;  // the delegate goes; the alert still works
    alert->buttonAtIndex(0)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    s.ui.advance(0.25);
    EXPECT_EQ(alert->superview(), nullptr);
}

}  // namespace

namespace {

// Reads the name field when OK is clicked, as the game's name alert does.
class NameReader : public core::Object, public ui::AlertViewDelegate {
public:
    static Ref<NameReader> make() { return Ref<NameReader>(new NameReader); }
    // Takes the text at the moment of the click, while the alert and its field are still up. With
    // no field set the name is empty.
    void alertViewClickedButtonAtIndex(AlertView*, int32_t index) override {
        clicked = index;
        name = field ? field->text() : "";
    }
    // A strong reference. It makes no cycle through the alert, which holds this reader only weakly
    // as its delegate.
    Ref<ui::TextField> field;
    // Not a valid index, so a click on OK, index 0, can be told from no click at all.
    int32_t clicked = -1;
    std::string name;
};

// Follows the whole path of a typed name: a tap gives the field the focus, keys edit its text, and
// the tap on OK has the delegate read it back.
TEST(Alerts, NameAlertFieldTakesTypedTextAndOkPassesIndexZeroWithIt) {
    Screen s;
    Ref<NameReader> reader = NameReader::make();
    Ref<AlertView> alert = AlertView::alertWithTitle(
        "NEW HIGHSCORE", "Your Score is 12 Kms.\n\nPlease Enter Your Name\n\n", reader.get(), "OK", {});
    reader->field = ui::TextField::textFieldWithFrame(makeRect(40, 115, 200, 20));
    reader->field->setBackgroundColor(ui::Color::whiteColor());
    alert->addSubview(reader->field.get());
    alert->show();
    s.ui.frame();

    s.ui.tap(reader->field.get());  // a tap in the field makes it the first responder
    ASSERT_TRUE(reader->field->isFirstResponder());
    // Four bytes of UTF-8 for three characters, so deleting by bytes instead of code points would
    // leave half a character behind.
    s.ui.type("Zoë");
    EXPECT_EQ(reader->field->text(), "Zoë");
    s.ui.key(gl::Key::Backspace);  // one code point: the two bytes of ë
    EXPECT_EQ(reader->field->text(), "Zo");
    s.ui.frame();

    s.ui.tap(alert->buttonAtIndex(0));  // OK, through hit testing in the sheet window
    EXPECT_EQ(reader->clicked, 0);
    // The name is there as soon as the tap returns, before the fade has run.
    EXPECT_EQ(reader->name, "Zo");
}

// A tap outside the panel lands on the dim sheet window: nothing below hears of it.
TEST(Alerts, TapsOutsideThePanelReachNothingBelow) {
    Screen s;
    Ref<ui::Button> below = ui::Button::buttonWithType(ui::ButtonType::Custom);
    below->setFrame(makeRect(0, 0, 320, 100));
    s.window->addSubview(below.get());
    Ref<AlertLog> log = AlertLog::make();
    below->addTarget(log.get(), CORE_SELECTOR(AlertLog, pressedBelow), ui::ControlEvent::TouchUpInside);
    // Tapped once without an alert to prove that the button hears this point; otherwise the
    // silence later would show nothing.
    s.ui.tap({160, 50});
    EXPECT_EQ(log->lines, (std::vector<std::string>{"below"}));
    Ref<AlertView> alert = AlertView::alertWithTitle("GAME PAUSED", "", log.get(), "Resume", {});
    alert->show();
    s.ui.frame();
    // The panel is 16 + 22 + 16 + 43 + 16 = 113 high and centred, so it starts near y 183, well
    // below this tap at y 50.
    s.ui.tap({160, 50});
    EXPECT_EQ(log->lines, (std::vector<std::string>{"below"}));
    s.ui.tap(alert->buttonAtIndex(0));
    // The list ends at "will" because the clock has not moved: the did call comes only after the
    // fade.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"below", "clicked GAME PAUSED 0", "will GAME PAUSED 0"}));
}

}  // namespace

namespace {

// The dump lists buttons in index order, so Resume comes first though it is the lowest at y 152.
// Index 0 shows no number, and the empty message adds no line. Each title is centred in its
// button: (260 - 77) / 2 = 91.5 gives Resume's x of 92.
TEST(Alerts, PauseAlertDumpShowsTheButtonsByIndex) {
    Screen s;
    Ref<AlertView> alert =
        AlertView::alertWithTitle("GAME PAUSED", "", nullptr, "Resume", {"Restart", "Main Menu"});
    alert->show();
    s.ui.frame();
    ui::testing::DumpOptions visible;
    visible.visibleOnly = true;
    // Stacked with the cancel button (index 0) last; the tags are the indices.
    EXPECT_EQ(ui::testing::dump(alert.get(), visible),
              "AlertView (18,134,284,211)\n"
              "  Label (12,16,260,22) noinput \"GAME PAUSED\"\n"
              "  Button (12,152,260,43) \"Resume\"\n"
              "    ImageView (0,0,260,43) noinput\n"
              "    Label (92,11,77,21) noinput \"Resume\"\n"
              "  Button #1 (12,54,260,43) \"Restart\"\n"
              "    ImageView (0,0,260,43) noinput\n"
              "    Label (95,11,71,21) noinput \"Restart\"\n"
              "  Button #2 (12,103,260,43) \"Main Menu\"\n"
              "    ImageView (0,0,260,43) noinput\n"
              "    Label (78,11,105,21) noinput \"Main Menu\"\n");
}

}  // namespace
