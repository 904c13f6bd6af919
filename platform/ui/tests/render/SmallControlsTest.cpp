// The small controls on the headless driver: the switch's fixed size and
// value-changed, the segmented control's selection (plain and momentary),
// the activity indicator's spokes stepping on the clock, and the action
// sheet's button indices, slide, delegate calls and wrapped title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Dump.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;

// A black 320 by 480 key window on a headless driver. The driver is declared before the window, so
// it is built before the constructor body makes the window and is destroyed after the window's
// reference is released; keep that order. The black background also matters to the indicator test,
// which compares the brightness of drawn pixels.
struct ControlsScreen {
    ControlsScreen() {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setBackgroundColor(ui::Color::blackColor());
        window->makeKeyAndVisible();
    }
    ui::testing::Driver ui;
    Ref<ui::Window> window;
};

// Counts value-changed actions and what the control read inside them.
class ValueLog : public core::Object {
public:
    static Ref<ValueLog> make() { return Ref<ValueLog>(new ValueLog); }
    // The value is read inside the action, so the log shows what a target would see at that
    // moment. The target must be attached to a Switch only: for a sender of another type the cast
    // gives null, which is dereferenced here.
    void switched(core::Object* sender) {
        values.push_back(dynamic_cast<ui::Switch*>(sender)->isOn() ? 1 : 0);
    }
    // The index is stored as read during the action, which is what tells a momentary control
    // apart: its selection is there now and gone once the tap is over.
    void segmentChosen(core::Object* sender) {
        values.push_back(dynamic_cast<ui::SegmentedControl*>(sender)->selectedSegmentIndex());
    }
    std::vector<int> values;
};

TEST(SmallControls, SwitchKeepsItsSizeAndTapsSendValueChanged) {
    ControlsScreen s;
    Ref<ui::Switch> sw = ui::Switch::switchWithFrame(makeRect(100, 100, 300, 300));
    EXPECT_EQ(sw->frame(), makeRect(100, 100, 94, 27));
    // Only the origin of the requested rectangle is used; the 10 by 10 size is dropped just as the
    // 300 by 300 one was at creation.
    sw->setSwitchFrame(makeRect(110, 120, 10, 10));
    EXPECT_EQ(sw->frame(), makeRect(110, 120, 94, 27));
    s.window->addSubview(sw.get());
    Ref<ValueLog> log = ValueLog::make();
    sw->addTarget(log.get(), CORE_SELECTOR(ValueLog, switched), ui::ControlEvent::ValueChanged);

    sw->setOn(true);  // code sends nothing
    EXPECT_TRUE(log->values.empty());
    // The switch was turned on in code just before, so the first tap turns it off and logs 0, and
    // the second turns it on again and logs 1. It is left on for the checks below.
    s.ui.tap(sw.get());
    s.ui.tap(sw.get());
    EXPECT_EQ(log->values, (std::vector<int>{0, 1}));

    // A touch that leaves the grown bounds before it ends changes nothing.
    s.ui.press({150, 133});
    // The switch covers y 120 to 147, so the press at 133 was inside it and 300 is 153 points
    // below its bottom edge, too far for any margin the bounds gain while tracking.
    s.ui.move({150, 300});
    s.ui.release({150, 300});
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(log->values.size(), 2u);

    sw->setEnabled(false);
    s.ui.tap(sw.get());
    EXPECT_TRUE(sw->isOn());
    EXPECT_NE(ui::testing::dump(sw.get()).find(" on"), std::string::npos);
}

TEST(SmallControls, SegmentedControlSelectsPlainAndMomentary) {
    struct Case {
        const char* name;
        bool momentary;
        std::vector<int> taps;
        // Holds one entry per action sent, not per tap, so it may be shorter than taps: in the
        // plain case four taps give three values.
        std::vector<int> values;  // what each action read
        int selectedAfter;
    };
    const Case cases[] = {
        {"plain", false, {1, 1, 2, 0}, {1, 2, 0}, 0},  // the same segment again sends nothing
        {"momentary", true, {1, 1, 2}, {1, 1, 2}, ui::SegmentedControl::kNoSegment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsScreen s;
        Ref<ui::SegmentedControl> seg =
            ui::SegmentedControl::segmentedControlWithItems({"Reply", "Close", "More"});
        seg->setFrame(makeRect(10, 10, 300, 44));
        seg->setMomentary(c.momentary);
        s.window->addSubview(seg.get());
        Ref<ValueLog> log = ValueLog::make();
        seg->addTarget(log.get(), CORE_SELECTOR(ValueLog, segmentChosen), ui::ControlEvent::ValueChanged);
        // Three segments share 300 points from x 10, so segment 0 is tapped at x 60, segment 1 at
        // 160 and segment 2 at 260. The y of 32 is halfway down the 44 point height, which starts
        // at 10.
        for (int index : c.taps) s.ui.tap({10 + 100 * float(index) + 50, 32});
        EXPECT_EQ(log->values, c.values);
        // For the momentary case the last action read 2, yet no segment is selected here: the
        // selection lasts through the action and is cleared after it.
        EXPECT_EQ(seg->selectedSegmentIndex(), c.selectedAfter);
    }
}

TEST(SmallControls, SegmentsOfStringsAndImagesKeepTheSelectionOnItsSegment) {
    ControlsScreen s;
    auto context = gfx::BitmapContext::create(nullptr, 8, 8, 8, 32, gfx::ColorSpace::RGB,
                                              gfx::AlphaInfo::PremultipliedLast);
    Ref<ui::Image> image = ui::Image::withImage(context->createImage().get());
    Ref<ui::SegmentedControl> seg =
        ui::SegmentedControl::segmentedControlWithItems({image, std::string("Close")});
    EXPECT_EQ(seg->numberOfSegments(), 2);
    EXPECT_EQ(seg->imageForSegmentAtIndex(0), image.get());
    EXPECT_EQ(seg->titleForSegmentAtIndex(0), "");
    EXPECT_EQ(seg->titleForSegmentAtIndex(1), "Close");
    EXPECT_EQ(seg->frame().size, (gfx::Size{200, 44}));

    seg->setSelectedSegmentIndex(1);
    // Inserting in front of the selected segment moves the selection from 1 to 2 so that it stays
    // on "Close"; removing the new segment moves it back to 1. An index kept unchanged would point
    // at the image instead.
    seg->insertSegmentWithTitle("First", 0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    EXPECT_EQ(seg->titleForSegmentAtIndex(2), "Close");
    seg->removeSegmentAtIndex(0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    seg->setSelectedSegmentIndex(7);  // outside: ignored
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    // This removes the selected segment itself, so the selection has nothing to follow and becomes
    // kNoSegment rather than passing to a neighbour.
    seg->removeSegmentAtIndex(1);
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);

    // A disabled segment takes no tap.
    seg->insertSegmentWithTitle("B", 1);
    // The segments are now the image and "B", 100 points wide each, so x 150 falls on the disabled
    // "B" and x 50 on the image. The second tap proves that the control as a whole still takes
    // touches.
    seg->setFrame(makeRect(0, 100, 200, 44));
    s.window->addSubview(seg.get());
    seg->setEnabled(false, 1);
    s.ui.tap({150, 122});
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    s.ui.tap({50, 122});
    EXPECT_EQ(seg->selectedSegmentIndex(), 0);
}

// Takes the top byte of the pixel, its red channel. That is enough to compare white spokes fading
// into a black background, where the channels rise and fall together.
int brightness(uint32_t rgba) {
    return int(rgba >> 24);
}

TEST(SmallControls, IndicatorSpokesStepOnTheClock) {
    ControlsScreen s;
    Ref<ui::ActivityIndicator> large =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    Ref<ui::ActivityIndicator> small =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::Gray);
    EXPECT_EQ(large->frame().size, (gfx::Size{37, 37}));
    EXPECT_EQ(small->frame().size, (gfx::Size{20, 20}));
    EXPECT_TRUE(large->isHidden()) << "hidden while stopped";
    // The change takes effect at once: the indicator was never started, yet it stops being hidden
    // without any call to startAnimating.
    small->setHidesWhenStopped(false);
    EXPECT_FALSE(small->isHidden());

    large->setFrame(makeRect(140, 220, 40, 40));  // a page's 40 × 40: the spokes are centred in it
    s.window->addSubview(large.get());
    large->startAnimating();
    EXPECT_FALSE(large->isHidden());
    s.ui.frame();
    // Spoke 0 points up and leads; spoke 6, below, is the faintest.
    const float reach = 37 * 0.4f;
    EXPECT_EQ(large->leadingSpoke(), 0);
    // The frame's centre is (160, 240) and the reach is 37 × 0.4 = 14.8, so the pixels read lie at
    // y 225.2 and 254.8. The margin of 60 out of 255 asks for a plain difference between the two
    // spokes, not one of rounding.
    EXPECT_GT(brightness(s.ui.pixel(160, 240 - reach)), brightness(s.ui.pixel(160, 240 + reach)) + 60);

    // Each twelfth of a second is one spoke further, redrawn by its timer.
    std::vector<int> seen;
    for (int i = 0; i < 14; ++i) {
        // The spoke is noted before the clock moves, so the list starts at 0. Fourteen steps go
        // past the twelve spokes and show the wrap from 11 back to 0.
        seen.push_back(large->leadingSpoke());
        s.ui.advance(1.0 / 12);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    // The loop has used 14/12 of a second. This brings the total to 1.5 seconds, or 18 steps, and
    // 18 modulo 12 is 6. The added 1 is a full turn: without it the advance would be negative.
    s.ui.advance(0.5 - 14.0 / 12 + 1);  // spoke 6 now
    s.ui.frame();
    EXPECT_EQ(large->leadingSpoke(), 6);
    EXPECT_GT(brightness(s.ui.pixel(160, 240 + reach)), brightness(s.ui.pixel(160, 240 - reach)) + 60);

    large->stopAnimating();
    EXPECT_TRUE(large->isHidden());
    EXPECT_FALSE(large->isAnimating());
}

// Writes the three delegate calls into one list, so a test can check their order among themselves
// as well as their indices.
class SheetLog : public core::Object, public ui::ActionSheetDelegate {
public:
    static Ref<SheetLog> make() { return Ref<SheetLog>(new SheetLog); }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet*, int32_t i) override { add("clicked", i); }
    void actionSheetWillDismissWithButtonIndex(ui::ActionSheet*, int32_t i) override { add("will", i); }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet*, int32_t i) override { add("did", i); }
    std::vector<std::string> lines;

private:
    void add(const char* what, int32_t i) { lines.push_back(core::format("%s %d", what, i)); }
};

TEST(SmallControls, ActionSheetIndicesPutDestructiveFirstAndCancelLast) {
    struct Case {
        // An absent cancel or destructive title adds no button, and its expected index is then -1;
        // the same holds for firstOther when others is empty. With "Logout", "Other" and "Cancel"
        // the indices are 0, 1 and 2.
        std::optional<std::string> cancel, destructive;
        std::vector<std::string> others;
        std::vector<std::string> byIndex;
        int cancelIndex, destructiveIndex, firstOther;
    };
    const Case cases[] = {
        {"Cancel", "Yes, Report", {}, {"Yes, Report", "Cancel"}, 1, 0, -1},
        {"Cancel",
         std::nullopt,
         {"Take Photo With Camera", "Choose From Library"},
         {"Take Photo With Camera", "Choose From Library", "Cancel"},
         2,
         -1,
         0},
        {"Cancel", "Logout", {"Other"}, {"Logout", "Other", "Cancel"}, 2, 0, 1},
        {std::nullopt, std::nullopt, {"A"}, {"A"}, -1, -1, 0},
    };
    ControlsScreen s;
    for (const Case& c : cases) {
        Ref<ui::ActionSheet> sheet =
            ui::ActionSheet::sheetWithTitle("T", nullptr, c.cancel, c.destructive, c.others);
        SCOPED_TRACE(sheet->buttonTitleAtIndex(0));
        // Stops the test on a wrong count, because the loop below uses the sheet's own count to
        // index byIndex and could run past its end.
        ASSERT_EQ(sheet->numberOfButtons(), int32_t(c.byIndex.size()));
        for (int32_t i = 0; i < sheet->numberOfButtons(); ++i)
            EXPECT_EQ(sheet->buttonTitleAtIndex(i), c.byIndex[size_t(i)]);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
    }
}

// A sheet's title wraps onto as many lines as it needs, whole, and the
// sheet grows to fit it: the buttons start below its last line.
TEST(SmallControls, ActionSheetTitleWrapsWholeAndTheSheetGrowsToFit) {
    struct Case {
        std::string title;
        int lines;  // at 13 points in the 280 points between the margins
    };
    const Case cases[] = {
        {"", 0},
        {"Are you sure?", 1},
        {"Warning! Your account will be lost and you will not be able to get it back unless you "
         "first secure it in the Settings tab.",
         3},
        // However long, at most five lines: the buttons stay on the screen.
        {[] {
             std::string story;
             for (int i = 0; i < 30; ++i) story += "The coast road is closed for the night race. ";
             return story;
         }(),
         ui::ActionSheet::kMaxTitleLines},
    };
    ControlsScreen s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Ref<ui::ActionSheet> sheet =
            ui::ActionSheet::sheetWithTitle(c.title, nullptr, "Go Back", std::nullopt, {"Continue"});
        sheet->showInView(s.window.get());
        s.ui.advance(0.5);
        const ui::Label* title = nullptr;
        // The title label is found by its text among the sheet's direct subviews. For the empty
        // title this needs a label with empty text, so the label must exist even when it takes no
        // room.
        for (const auto& view : sheet->subviews())
            if (auto* label = dynamic_cast<const ui::Label*>(view.get()); label && label->text() == c.title)
                title = label;
        ASSERT_NE(title, nullptr);
        const float lineHeight = title->font()->lineHeight();
        // A title never takes less than kTitleHeight, even if its lines are lower; taller text is
        // rounded up to whole points. An empty title takes nothing, and the gap below it goes as
        // well.
        const float titleHeight =
            c.lines == 0 ? 0
                         : std::max(ui::ActionSheet::kTitleHeight, std::ceil(float(c.lines) * lineHeight));
        if (c.lines > 0) {
            EXPECT_FALSE(title->isHidden());
            EXPECT_EQ(title->frame().width(), 280);
            EXPECT_EQ(title->frame().height(), titleHeight);
            // Drawn whole: the text's own rectangle at this size holds every line.
            EXPECT_NEAR(title->textRectForBounds(title->bounds(), title->numberOfLines()).height(),
                        float(c.lines) * lineHeight, 1);
        }
        const float gap = c.lines == 0 ? 0 : titleHeight + ui::ActionSheet::kButtonGap;
        // 16, the title and 8, Continue 44, 8 + 8, Go Back 44, 16.
        const float height = 16 + gap + 44 + 16 + 44 + 16;
        // With no title the height is 16 + 44 + 16 + 44 + 16 = 136, so the sheet's top is at y
        // 344. A taller title moves the top up while the bottom edge stays at 480.
        EXPECT_EQ(sheet->frame(), makeRect(0, 480 - height, 320, height));
        EXPECT_EQ(sheet->buttonAtIndex(0)->frame().origin.y, 16 + gap);
        // The cases share one window, so this sheet has to be gone before the next is shown.
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        s.ui.advance(0.5);
    }
}

TEST(SmallControls, ActionSheetSlidesUpAndReportsTheTappedIndex) {
    ControlsScreen s;
    Ref<SheetLog> log = SheetLog::make();
    Ref<ui::ActionSheet> sheet = ui::ActionSheet::sheetWithTitle(
        "Logging out will disable all features.  Are you sure?", log.get(), "Cancel", "Logout", {});
    sheet->showInView(s.window.get());
    // 16 + 34 (the title's two lines) + 8 + 44 + 8 + 8 + 44 + 16 = 178 high, at
    // the bottom after the slide.
    const gfx::Rect end = makeRect(0, 480 - 178, 320, 178);
    // The frame holds its final value as soon as the sheet is shown; only the presentation, read
    // below, travels during the slide.
    EXPECT_EQ(sheet->frame(), end);
    s.ui.advance(0.1);
    EXPECT_GT(sheet->presentation().center.y, end.midY() + 1) << "still sliding up";
    s.ui.advance(0.3);
    EXPECT_EQ(sheet->presentation().center.y, end.midY());
    // The top is 16 + 34 + 8 + 44 + 8 + 8 = 118: the margin, the title and its gap, the Logout
    // button, the usual gap and the extra one before the cancel button.
    EXPECT_EQ(sheet->buttonAtIndex(1)->frame(), makeRect(20, 118, 280, 44)) << "cancel 8 further down";

    s.ui.tap(sheet->buttonAtIndex(0));  // Logout
    // The click and the will call arrive within the tap itself, in that order; the did call waits
    // until the dismissal's animation has run.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"clicked 0", "will 0"}));
    s.ui.advance(0.3);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"clicked 0", "will 0", "did 0"}));
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), s.window.get());

    // Dismissed in code (an orientation change cancels it): no click call.
    sheet->showInView(s.window.get());
    // Without animation both the will and the did call arrive before this returns, so the clock is
    // not advanced before the check. The same sheet object can be shown again after a dismissal,
    // and its cancel index is 1.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"clicked 0", "will 0", "did 0", "will 1", "did 1"}));
}

}  // namespace
