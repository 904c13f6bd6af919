// Buttons: tracking sends the control events in order (down, drag exit and
// enter across the grown bounds, up inside or outside), a disabled button
// takes no touches, per-state looks fall back to Normal, and the layout
// places the image and the title.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/testing/AssetMaker.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::Button;
using ui::ControlStateBit::Disabled;
using ui::ControlStateBit::Highlighted;
using ui::ControlStateBit::Normal;
using ui::ControlStateBit::Selected;
namespace Ev = ui::ControlEvent;

// Records the events a button sends, by name.
class EventLog : public core::Object {
public:
    // The constructor is protected, so a log can only be made here and is held by a Ref from the
    // start.
    static Ref<EventLog> make() { return Ref<EventLog>(new EventLog); }
    // The log registers itself as the target, one method per event. Targets are held weakly by
    // controls, so whoever calls this must keep the log alive or the entries stop coming. Events
    // not in the table, such as the plain drag events, leave no line.
    void listen(Button* b) {
        const std::pair<ui::ControlEvents, core::SenderSelector> events[] = {
            {Ev::TouchDown, CORE_SELECTOR(EventLog, down)},
            {Ev::TouchDragExit, CORE_SELECTOR(EventLog, exit)},
            {Ev::TouchDragEnter, CORE_SELECTOR(EventLog, enter)},
            {Ev::TouchUpInside, CORE_SELECTOR(EventLog, upInside)},
            {Ev::TouchUpOutside, CORE_SELECTOR(EventLog, upOutside)},
            {Ev::TouchCancel, CORE_SELECTOR(EventLog, cancel)},
        };
        for (const auto& [event, selector] : events) b->addTarget(this, selector, event);
    }
    void down(core::Object*) { lines.push_back("down"); }
    void exit(core::Object*) { lines.push_back("exit"); }
    void enter(core::Object*) { lines.push_back("enter"); }
    void upInside(core::Object*) { lines.push_back("up-inside"); }
    void upOutside(core::Object*) { lines.push_back("up-outside"); }
    void cancel(core::Object*) { lines.push_back("cancel"); }
    std::vector<std::string> lines;

protected:
    EventLog() = default;
};

// One button in a window with a log listening to it. The log needs its own Ref here because the
// button does not retain its targets.
struct Fixture {
    Fixture() {
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->setHidden(false);
        button = Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(makeRect(100, 100, 100, 40));  // grown bounds: x 70..230, y 70..170
        window->addSubview(button.get());
        log = EventLog::make();
        log->listen(button.get());
    }
    Ref<ui::Window> window;
    Ref<Button> button;
    Ref<EventLog> log;
};

// Plays one touch per case and compares the whole list of events, so an extra or misplaced event
// fails too. The grown bounds decide what is inside: x 250 is past 230 and sends the exit, while x
// 210 is past the button's own edge at 200 but within 230, so the touch enters again.
TEST(ButtonTracking, TouchesSendTheControlEventsInOrder) {
    struct Step {
        ui::TouchPhase phase;
        gfx::Point at;  // window points
    };
    using P = ui::TouchPhase;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> expected;
        // Read after step index 1. In the tap and the cancelled case that step already ends the
        // touch, and in the two drags out it leaves the grown bounds, so only the move within the
        // margin expects true.
        bool highlightedAfterSecondStep;
    };
    const std::vector<Case> cases = {
        {"tap", {{P::Began, {150, 120}}, {P::Ended, {150, 120}}}, {"down", "up-inside"}, false},
        {"drag out and back in, up inside",
         {{P::Began, {150, 120}}, {P::Moved, {250, 120}}, {P::Moved, {210, 120}}, {P::Ended, {210, 120}}},
         {"down", "exit", "enter", "up-inside"},
         false},
        {"drag out, up outside",
         {{P::Began, {150, 120}}, {P::Moved, {150, 200}}, {P::Ended, {150, 200}}},
         {"down", "exit", "up-outside"},
         false},
        {"within the 30-point margin is inside",
         {{P::Began, {150, 120}}, {P::Moved, {225, 165}}, {P::Ended, {225, 165}}},
         {"down", "up-inside"},
         true},
        {"cancelled", {{P::Began, {150, 120}}, {P::Cancelled, {150, 120}}}, {"down", "cancel"}, false},
    };
    for (const Case& k : cases) {
        // A new fixture for each case, so the log starts empty and no highlight is carried over.
        Fixture f;
        ui::TouchInput input(f.button.get());
        double t = 1;
        bool highlighted = false;
        for (size_t i = 0; i < k.steps.size(); ++i) {
            // The time is raised before it is passed, so the steps come at 1.1, 1.2 and so on,
            // always later than the one before.
            input.handle(0, k.steps[i].phase, k.steps[i].at, t += 0.1);
            if (i == 1) highlighted = f.button->isHighlighted();
            if (i == 0) {
                EXPECT_TRUE(f.button->isHighlighted()) << k.what;
            }
        }
        EXPECT_EQ(f.log->lines, k.expected) << k.what;
        EXPECT_EQ(highlighted, k.highlightedAfterSecondStep) << k.what;
        // However the touch ended, by a release inside, a release outside or a cancel, the
        // highlight must be gone.
        EXPECT_FALSE(f.button->isHighlighted()) << k.what;
    }
}

// The same point is hit twice, so the only difference is the enabled flag. The second check says
// only that the button is not found, not which view is found in its place.
TEST(ButtonTracking, DisabledButtonIsSkippedByHitTesting) {
    Fixture f;
    EXPECT_EQ(f.window->hitTest({150, 120}, nullptr), f.button.get());
    f.button->setEnabled(false);
    EXPECT_NE(f.window->hitTest({150, 120}, nullptr), f.button.get());
    EXPECT_EQ(f.button->state(), Disabled);
}

// A value is looked up for the exact combination of state bits, and if there is none the Normal
// one is used. Selected and Highlighted together therefore do not pick up what was set for either
// bit alone.
TEST(ButtonLooks, PerStateValuesFallBackToNormal) {
    Ref<Button> b = Button::buttonWithType(ui::ButtonType::Custom);
    const gfx::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    b->setTitle("Play", Normal);
    b->setTitle("Playing", Highlighted);
    b->setTitleColor(red, Normal);
    b->setTitleColor(grey, Disabled);
    // No shadow is set for Normal, so the states other than Selected have nothing to fall back to
    // and expect nullopt.
    b->setTitleShadowColor(blue, Selected);
    const assets::Bytes px = assets::solid(4, 4, {1, 2, 3, 255});
    Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(px.data(), 4, 4);
    Ref<ui::Image> normalImage = ui::Image::withImage(pixels.get());
    // Both images share the same pixels but are separate objects. The checks below compare
    // pointers, so they can tell which one was chosen.
    Ref<ui::Image> selectedImage = ui::Image::withImage(pixels.get(), 2);
    b->setImage(normalImage.get(), Normal);
    b->setImage(selectedImage.get(), Selected);

    struct Case {
        ui::ControlState state;
        const char* title;
        gfx::Color colour;
        std::optional<gfx::Color> shadow;
        ui::Image* image;
    };
    const Case cases[] = {
        {Normal, "Play", red, std::nullopt, normalImage.get()},
        {Highlighted, "Playing", red, std::nullopt, normalImage.get()},
        {Disabled, "Play", grey, std::nullopt, normalImage.get()},
        {Selected, "Play", red, blue, selectedImage.get()},
        {Selected | Highlighted, "Play", red, std::nullopt, normalImage.get()},  // no value for the pair
    };
    for (const Case& k : cases) {
        // The three flags are set anew from each case, so nothing is left from the one before. The
        // assert then confirms the state before the looks are compared with it.
        b->setEnabled((k.state & Disabled) == 0);
        b->setSelected((k.state & Selected) != 0);
        b->setHighlighted((k.state & Highlighted) != 0);
        ASSERT_EQ(b->state(), k.state);
        EXPECT_EQ(b->currentTitle(), std::optional<std::string>(k.title)) << k.state;
        EXPECT_EQ(b->currentTitleColor(), k.colour) << k.state;
        EXPECT_EQ(b->currentTitleShadowColor(), k.shadow) << k.state;
        EXPECT_EQ(b->currentImage(), k.image) << k.state;
        // The label and the image view are checked as well as the current values, since these are
        // what is drawn. They must follow a change of state without the test asking for a layout.
        EXPECT_EQ(b->titleLabel()->text(), k.title) << "the label shows the current title";
        EXPECT_EQ(b->titleLabel()->currentTextColor(), k.colour) << k.state;
        EXPECT_EQ(b->imageView()->image(), k.image) << k.state;
    }
    b->setTitleColor(std::nullopt, Normal);
    // The last case left the button selected and highlighted. Clearing the flags brings it back to
    // Normal, where the grey still set for Disabled does not apply.
    b->setEnabled(true), b->setSelected(false), b->setHighlighted(false);
    EXPECT_EQ(b->currentTitleColor(), gfx::Color::white());  // nothing set: white
    // Only the Normal title is removed. "Playing" is still set for Highlighted, so this check
    // depends on the button not being highlighted.
    b->setTitle(std::nullopt, Normal);
    EXPECT_EQ(b->currentTitle(), std::nullopt);
}

// The picture is darkened only while the button is highlighted, the picture shown is the Normal
// one used as a fallback, and the adjusting flag is on. The steps below take these conditions away
// one at a time.
TEST(ButtonLooks, HighlightDarkensPicturesWithoutTheirOwnAndShowsTheGlow) {
    Ref<Button> b = Button::buttonWithType(ui::ButtonType::DetailDisclosure);
    EXPECT_EQ(b->frame(), makeRect(0, 0, 29, 31));
    EXPECT_TRUE(b->showsTouchWhenHighlighted());
    ASSERT_NE(b->currentImage(), nullptr);
    b->setHighlighted(true);
    EXPECT_FLOAT_EQ(b->imageView()->brightness(), Button::kHighlightBrightness);
    b->setHighlighted(false);
    EXPECT_FLOAT_EQ(b->imageView()->brightness(), 1);
    // A highlighted picture of its own is shown as it is.
    const assets::Bytes px = assets::solid(4, 4, {1, 2, 3, 255});
    Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(px.data(), 4, 4);
    b->setImage(ui::Image::withImage(pixels.get()).get(), Highlighted);
    b->setHighlighted(true);
    EXPECT_FLOAT_EQ(b->imageView()->brightness(), 1);
    // With its own highlighted picture removed, the button falls back to the Normal one while
    // still highlighted, which would darken it again. Only the cleared flag keeps the brightness
    // at 1.
    b->setAdjustsImageWhenHighlighted(false);
    b->setImage(nullptr, Highlighted);
    EXPECT_FLOAT_EQ(b->imageView()->brightness(), 1);
}

// The image and the title are placed as one group, image first, within the bounds less the content
// insets. Alignment decides where the group goes.
TEST(ButtonLayout, ImageThenTitleByAlignmentAndInsets) {
    Ref<Button> b = Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(makeRect(0, 0, 200, 44));
    const assets::Bytes px = assets::solid(20, 20, {1, 2, 3, 255});
    Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(px.data(), 20, 20);
    b->setImage(ui::Image::withImage(pixels.get()).get(), Normal);
    b->setTitle("OK", Normal);
    // The title is measured rather than given as a number, so the expected positions follow the
    // font in use.
    const float titleWidth = std::ceil(b->titleLabel()->sizeThatFitsText({0, 0}).width);

    struct Case {
        ui::ContentHorizontalAlignment alignment;
        ui::EdgeInsets content;
        float imageX;
    };
    // If the title were 25 wide, the total would be 45: centred, the image starts at round(155 /
    // 2) = 78, and aligned right with an inset of 6 it starts at 200 − 6 − 45 = 149.
    const float total = 20 + titleWidth;
    const Case cases[] = {
        {ui::ContentHorizontalAlignment::Center, {}, std::round((200 - total) / 2)},
        {ui::ContentHorizontalAlignment::Left, {}, 0},
        {ui::ContentHorizontalAlignment::Left, {0, 10, 0, 0}, 10},
        {ui::ContentHorizontalAlignment::Right, {0, 0, 0, 6}, std::round(200 - 6 - total)},
    };
    for (const Case& k : cases) {
        b->setContentHorizontalAlignment(k.alignment);
        b->setContentEdgeInsets(k.content);
        // The frames are read only after this call, so that the new alignment and insets have
        // taken effect.
        b->layoutIfNeeded();
        // One point of tolerance allows for rounding in x. The height has no such doubt, so y is
        // compared exactly.
        EXPECT_NEAR(b->imageView()->frame().origin.x, k.imageX, 1) << int(k.alignment);
        EXPECT_EQ(b->imageView()->frame().origin.y, 12) << int(k.alignment);  // centred: (44 − 20) / 2
        EXPECT_NEAR(b->titleLabel()->frame().origin.x, b->imageView()->frame().maxX(), 1);
    }
    // The second inset is the left one, so the title moves to 20 + 5 = 25.
    b->setTitleEdgeInsets({0, 5, 0, 0});
    b->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    b->setContentEdgeInsets({});
    b->layoutIfNeeded();
    EXPECT_NEAR(b->titleLabel()->frame().origin.x, 25, 1);
    // The title inset of 5 is still set but does not count here: it shifts the title without
    // widening the size the button asks for.
    EXPECT_EQ(b->sizeThatFits({0, 0}).width, 20 + b->titleLabel()->sizeThatFitsText({0, 0}).width);
}

}  // namespace
