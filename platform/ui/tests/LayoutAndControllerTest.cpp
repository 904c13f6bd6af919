// Interface files and view controllers: the loader's checks, decode and
// connection order, the name look-up order, and the controller life cycle.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/layout/LayoutNames.h"
#include "platform/ui/layout/LayoutValues.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace {

// The life cycle tests point this at a local vector, and every PageController then writes to it.
// It is null otherwise, which makes record do nothing. Each of those tests sets it back to null at
// its end, before the vector goes out of scope, so a late callback cannot write to a dead list.
std::vector<std::string>* gCalls = nullptr;

// Serves two kinds of test: layout files reach it by its registered outlet and action, and the
// life cycle tests read the order of its callbacks from gCalls.
class PageController : public ui::ViewController {
public:
    void setOfflineButton(ui::Button* button) { offline_ = button; }
    ui::Button* offlineButton() const { return offline_; }
    void offlinePressed() { ++presses; }
    // Keeps what was true at the moment of the call. A look at the outlet after loading could not
    // tell whether it was connected before or after awaking.
    void awakeFromNib() override { awakeSawOutlet = offline_ != nullptr; }
    void viewDidLoad() override { record("didLoad"); }
    void viewDidUnload() override { record("didUnload"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }
    // The name in front lets two controllers share one list, so the order between them can be
    // checked too, as in "modal.willAppear", "below.willDisappear".
    void record(const char* what) {
        if (gCalls) gCalls->push_back(name + "." + what);
    }
    // Must be set before the first call of view(), because loading the view already records
    // "didLoad" under this name.
    std::string name;
    int presses = 0;
    bool awakeSawOutlet = false;

private:
    // Holds no reference: the button is kept alive by its view tree or by the list of loaded
    // objects, and one of these must outlive the use of this pointer.
    ui::Button* offline_ = nullptr;
};

// Built on the first call and then shared by the tests. It is never deleted, so it stays valid
// until the process ends, whatever order statics are destroyed in.
ui::ClassRegistry& registry() {
    static ui::ClassRegistry* r = [] {
        auto* reg = new ui::ClassRegistry;
        ui::registerUiClasses(*reg);
        // The second template argument states the kind this class belongs to, by which firstOfKind
        // finds it when asked for "ViewController". The outlet and action names are the ones the
        // connect elements use.
        reg->add<PageController, ui::ViewController>("PageController")
            .outlet("offlineButton", &PageController::setOfflineButton)
            .action("offlinePressed", &PageController::offlinePressed);
        return reg;
    }();
    return *r;
}

// The page is an object of the file itself, so its connections name the id "page" and not "owner".
// The nested object with the role "view" becomes the controller's view, and tag 3 lets the test
// reach the button without going through the outlet.
const char* kPage = R"(<layout version="1">
  <object id="page" class="PageController">
    <object role="view" id="root" class="View" frame="0 0 320 416" autoresizing="width height">
      <object id="offline" class="Button" frame="60 260 200 44" tag="3">
        <state for="normal" title="Offline Mode"/>
      </object>
    </object>
  </object>
  <connect outlet="offlineButton" of="page" to="offline"/>
  <connect action="offlinePressed" of="offline" event="touchUpInside" to="page"/>
</layout>)";

TEST(Layout, LoadsObjectsConnectsOutletsThenActionsThenAwakes) {
    // No owner is passed, since every connection in this text joins two of its own objects.
    auto objects = ui::Layout::loadOrThrow("Page.layout", kPage, nullptr, registry());
    // The look-up goes by registered kind, so the cast is what proves that the file's own class
    // was made and not a plain ViewController.
    auto* page =
        dynamic_cast<PageController*>(ui::Layout::firstOfKind(objects, "ViewController", registry()));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->decodedFromLayout());
    EXPECT_TRUE(page->awakeSawOutlet);
    // Checked before view() is called, because that call would itself load a view and hide a
    // missing one.
    ASSERT_TRUE(page->isViewLoaded());
    ui::View* root = page->view();
    EXPECT_TRUE(root->decodedFromLayout());
    EXPECT_EQ(root->frame(), (gfx::Rect{{0, 0}, {320, 416}}));
    EXPECT_EQ(root->autoresizingMask(), ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The same button must be reached by both ways, through the view tree by its tag and through
    // the outlet.
    ASSERT_EQ(root->viewWithTag(3), page->offlineButton());
    EXPECT_EQ(page->offlineButton()->titleForState(ui::ControlStateBit::Normal).value_or(""), "Offline Mode");
    // Sending the event by hand runs the connected action without a touch; the count goes from 0
    // to 1.
    page->offlineButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(page->presses, 1);
    // The code path is not marked as decoded.
    EXPECT_FALSE(ui::View::viewWithFrame({})->decodedFromLayout());
}

TEST(Layout, UnknownClassBecomesItsFallbackOrViewWithALogLine) {
    // Both names are logged, also the one whose fallback is used: a fallback chooses the class
    // that is made but does not silence the report.
    core::LogCapture log{"Unknown class Nope in layout F.layout", "Unknown class Nope2 in layout F.layout"};
    auto objects = ui::Layout::loadOrThrow(
        "F.layout",
        R"(<layout version="1"><object id="a" class="Nope"/><object class="Nope2" fallback="Button"/></layout>)",
        nullptr, registry());
    ASSERT_EQ(objects.size(), 2u);
    // Button is a View too, so both checks are needed to show that the first object is a plain
    // fallback to View.
    EXPECT_EQ(dynamic_cast<ui::Button*>(objects[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::View*>(objects[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::Button*>(objects[1].get()), nullptr);
    EXPECT_TRUE(log.contains("Unknown class Nope in layout F.layout"));
    EXPECT_TRUE(log.contains("Unknown class Nope2 in layout F.layout"));
}

// Each text is refused twice: by loadFromData, which logs and returns nothing, and by loadOrThrow,
// whose exception carries file, line and message as separate fields.
TEST(Layout, MalformedFilesAreRefusedWithFileLineAndReason) {
    // A line of 0 means that the refusal has no place in the text, as for a file that is too
    // large.
    struct Case {
        std::string text;
        unsigned long line;
        const char* reason;
    };
    // 70 levels pass the limit of 64. The elements are never closed, yet depth is the expected
    // reason, so the limit has to be applied during parsing and not after the whole text is read.
    std::string deep = "<layout version=\"1\">";
    for (int i = 0; i < 70; ++i) deep += "<object class=\"View\">";
    // 10001 objects are the first count over the limit of 10000.
    std::string many = "<layout version=\"1\">";
    for (int i = 0; i < 10001; ++i) many += "<object class=\"View\"/>";
    const std::vector<Case> cases = {
        {"<layout version=\"1\"><object class=\"View\">", 1, "malformed XML"},
        {"<root/>", 1, "<layout>"},
        {"<layout version=\"2\"/>", 1, "version"},
        {"<layout version=\"1\">\n<object id=\"a\"/></layout>", 2, "needs a class"},
        {"<layout version=\"1\"><object id=\"a\" class=\"View\"/>\n<object id=\"a\" "
         "class=\"View\"/></layout>",
         2, "duplicate id"},
        {"<layout version=\"1\">\n\n<connect outlet=\"x\" of=\"a\" to=\"b\"/></layout>", 3, "unknown id"},
        {"<layout version=\"1\"><object class=\"View\" frame=\"0 0 -1 5\"/></layout>", 1, "bad rectangle"},
        {"<layout version=\"1\"><object class=\"View\" backgroundColor=\"#12\"/></layout>", 1, "bad colour"},
        {"<layout version=\"1\"><object class=\"View\" alpha=\"0,5\"/></layout>", 1, "bad number"},
        {"<layout version=\"1\"><object class=\"View\" alpha=\"1e300\"/></layout>", 1, "out of range"},
        {"<layout version=\"1\"><object class=\"View\" tag=\"1.5\"/></layout>", 1, "whole number"},
        {"<layout version=\"1\"><object class=\"View\" tag=\"1e300\"/></layout>", 1, "whole number"},
        {"<layout version=\"1\"><object class=\"View\" contentMode=\"sideways\"/></layout>", 1,
         "named value"},
        {"<layout version=\"1\"><object class=\"View\"><wobble/></object></layout>", 1, "no <wobble>"},
        {"<layout version=\"1\">text</layout>", 1, "unexpected text"},
        {"<layout version=\"1\"><object class=\"Nope\" fallback=\"Nope\"/></layout>", 1, "fallback"},
        {deep + std::string(70, ' '), 1, "deeper than 64"},
        {many + "</layout>", 1, "more than 10000"},
        {std::string(ui::Layout::kMaxFileBytes + 1, ' '), 0, "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        {
            // The child's line (handed to this process) says the file, the line and the reason.
            core::LogCapture log{"LayoutError Bad.layout:"};
            EXPECT_TRUE(core::testing::runsWithinLimits([&] {
                core::testing::require(!ui::Layout::loadFromData("Bad.layout", c.text, nullptr, registry()),
                                       "accepted");
            }));
            ASSERT_EQ(log.lines().size(), 1u) << c.reason;
            if (c.line > 0) {
                EXPECT_NE(log.lines()[0].find("Bad.layout:" + std::to_string(c.line) + ":"),
                          std::string::npos)
                    << log.lines()[0];
            }
            EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        }
        // The same text again, now in this process, because an exception thrown in the child could
        // not be examined here.
        try {
            ui::Layout::loadOrThrow("Bad.layout", c.text, nullptr, registry());
            // Cut to 80 characters because some of these texts are very long, one of them over 1
            // MiB.
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
        } catch (const ui::LayoutError& e) {
            EXPECT_EQ(e.file, "Bad.layout");
            EXPECT_EQ(e.line, c.line) << e.what();
            EXPECT_NE(e.message.find(c.reason), std::string::npos) << e.what();
        }
    }
    // The captures in the loop have ended with their block, so this one sees only the cut-off
    // "<layout" that follows.
    core::LogCapture log{"LayoutError Bad.layout:"};
    EXPECT_FALSE(ui::Layout::loadFromData("Bad.layout", "<layout", nullptr, registry()));
    EXPECT_TRUE(log.contains("LayoutError Bad.layout:"));
}

TEST(Layout, LoadsByNameFromTheBundleWithTheOwnerAndSkipsUnknownNames) {
    core::testing::TempDir dir;
    std::filesystem::create_directories(dir.file("ui"));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the bundle reads the file. The unknown colour property and outlet are there on purpose,
    // between parts that must still work.
    std::ofstream(dir.file("ui/Owned.layout")) << R"(<layout version="1">
  <object id="b" class="Button" colour="#000000"/>
  <connect outlet="offlineButton" of="owner" to="b"/>
  <connect outlet="noSuchOutlet" of="owner" to="b"/>
  <connect action="offlinePressed" of="b" event="touchUpInside" to="owner"/>
</layout>)";
    auto bundle = core::Bundle::bundleWithPath(dir.path());
    core::Ref<PageController> owner(new PageController);
    core::LogCapture log{"no outlet \"noSuchOutlet\"", "no property \"colour\""};
    // A name without a file is no error: the result is empty and nothing is logged, unlike a file
    // that is there but refused.
    EXPECT_FALSE(ui::Layout::load(*bundle, "Missing", owner.get(), registry()));
    EXPECT_TRUE(log.lines().empty());
    auto objects = ui::Layout::load(*bundle, "Owned", owner.get(), registry());
    ASSERT_TRUE(objects);
    // Only the button is listed. The owner was passed in and is not one of the loaded objects.
    ASSERT_EQ(objects->size(), 1u);
    // The owner's pointer holds no reference, so objects has to stay alive until the button has
    // been used below.
    EXPECT_EQ(owner->offlineButton(), objects->front().get());
    owner->offlineButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->presses, 1);
    EXPECT_TRUE(log.contains("no outlet \"noSuchOutlet\""));
    EXPECT_TRUE(log.contains("no property \"colour\""));
}

TEST(Layout, AFileOverTheCapInTheBundleIsRefusedWithOneLine) {
    core::testing::TempDir dir;
    std::filesystem::create_directories(dir.file("ui"));
    // One byte over the cap is enough to be refused.
    std::ofstream(dir.file("ui/Huge.layout")) << std::string(ui::Layout::kMaxFileBytes + 1, ' ');
    auto bundle = core::Bundle::bundleWithPath(dir.path());
    // Both position numbers are 0, since the size alone is at fault and no place in the text is.
    core::LogCapture log{"LayoutError Huge.layout:0:0:"};
    EXPECT_FALSE(ui::Layout::load(*bundle, "Huge", nullptr, registry()));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("LayoutError Huge.layout:0:0:"));
    EXPECT_TRUE(log.contains("larger than"));
}

TEST(LayoutValues, AcceptAndRefuse) {
    // Numbers ignore the process locale (a comma locale must not change them).
    const bool changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // A parser that followed a comma locale would stop at the point and read 0. Where the locale
    // is not installed, setlocale returns null and the check runs in the current one.
    EXPECT_EQ(ui::layout::parseNumber("0.5"), 0.5);
    // C++ programs start in the "C" locale, so this puts numbers back for the rest of the process.
    // It is skipped when nothing was changed.
    if (changed) std::setlocale(LC_NUMERIC, "C");
    // Each flag says whether that parser must accept the text. No row sets more than one, so every
    // accepted text is also a refusal test for the other three parsers.
    struct Case {
        const char* text;
        bool rect, color, font, number;
    };
    // Several rows sit next to an accepted one: an origin may be negative (-2) but a width may not
    // (-1), "#-fffff" has the right length but a sign among its digits, and a white of 2 is above
    // the range that 0.8 lies in. "+1" and "nan" are refused although the C library's number
    // functions would take them.
    const std::vector<Case> cases = {
        {"0 0 320 416", true, false, false, false},
        {"1.5 -2 3 4", true, false, false, false},
        {"0 0 -1 4", false, false, false, false},
        {"0 0 1", false, false, false, false},
        {"#ff8800", false, true, false, false},
        {"#ff8800cc", false, true, false, false},
        {"#ff88zz", false, false, false, false},
        {"#-fffff", false, false, false, false},
        {"white:0.8/1", false, true, false, false},
        {"white:2/1", false, false, false, false},
        {"system-bold 18", false, false, true, false},
        {"system 0", false, false, false, false},
        {"12", false, false, false, true},
        {"-0.25", false, false, false, true},
        {"1e3", false, false, false, true},
        {"+1", false, false, false, false},
        {"0,5", false, false, false, false},
        {"nan", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::layout::parseRect(c.text).has_value(), c.rect) << c.text;
        EXPECT_EQ(ui::layout::parseColor(c.text).has_value(), c.color) << c.text;
        EXPECT_EQ(ui::layout::parseFont(c.text).has_value(), c.font) << c.text;
        EXPECT_EQ(ui::layout::parseNumber(c.text).has_value(), c.number) << c.text;
    }
    const ui::layout::EnumNames names = {{"width", 2}, {"height", 16}};
    // Flags are joined, 2 | 16 = 18, and the next check shows that the number itself may be
    // written instead.
    EXPECT_EQ(ui::layout::parseFlags("width height", names), 18);
    EXPECT_EQ(ui::layout::parseFlags("18", names), 18);
    // One unknown name refuses the whole text; the flag for "width" is not returned alone.
    EXPECT_EQ(ui::layout::parseFlags("width depth", names), std::nullopt);
    // An enum may also be written as a number, but only one that the table holds: 16 is there, 3
    // is not.
    EXPECT_EQ(ui::layout::parseEnum("16", names), 16);
    EXPECT_EQ(ui::layout::parseEnum("3", names), std::nullopt);
    EXPECT_EQ(ui::layout::parseCaps("12 0"), (std::pair{12, 0}));
    EXPECT_EQ(ui::layout::parseCaps("-1 0"), std::nullopt);
    auto c = ui::layout::parseColor("#ff000080");
    ASSERT_TRUE(c);
    // The eighth-digit form ends in alpha: 80 in hexadecimal is 128, so alpha is 128 / 255, about
    // 0.502.
    EXPECT_FLOAT_EQ(c->rgba().r, 1.0f);
    EXPECT_NEAR(c->rgba().a, 128.0 / 255.0, 1e-6);
}

// A name belongs to one class: registering that class again is harmless
// (its entry is replaced), another class under the name is refused and the
// first keeps it, so files naming it still make the class they meant.
TEST(ClassRegistry, AnotherClassUnderATakenNameIsRefused) {
    // A registry of its own, so the clash made here cannot touch the one the other tests share.
    ui::ClassRegistry reg;
    ui::registerUiClasses(reg);
    reg.add<PageController, ui::ViewController>("PageController");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_NO_THROW((reg.add<PageController, ui::ViewController>("PageController")));
    try {
        reg.add<ui::Button, ui::View>("PageController");
        ADD_FAILURE() << "a second class took the name";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.name(), "ClassNameTaken");
        EXPECT_NE(e.reason().find("\"PageController\""), std::string::npos) << e.reason();
    }
    const auto* info = reg.find("PageController");
    ASSERT_NE(info, nullptr);
    // Making an object shows which factory the entry holds after the refusal, which the name alone
    // would not.
    auto made = info->make();
    EXPECT_NE(dynamic_cast<PageController*>(made.get()), nullptr);
}

TEST(LayoutNames, LookUpOrder) {
    using K = ui::LayoutKind;
    // Turns each candidate into one string such as "file HighScoreCellOf", so a single comparison
    // checks kind, name and order together.
    auto names = [](K kind, ui::LayoutNaming naming) {
        std::vector<std::string> out;
        for (const auto& c : ui::layoutCandidates(kind, "HighScore", naming))
            out.push_back((c.isFile ? "file " : "class ") + c.name);
        return out;
    };
    // The prefix goes in front of class names and the suffix at the end of file names; the two
    // empty values are their overrides, and the flags stand for large and landscape.
    ui::LayoutNaming base{"OF", "Of", std::nullopt, std::nullopt, false, false};
    ui::LayoutNaming ipad = base;
    ipad.large = true;
    ui::LayoutNaming both = base;
    both.overridePrefix = "My";
    both.overrideSuffix = "Mine";
    ui::LayoutNaming suffixOnly = base;
    suffixOnly.overrideSuffix = "Mine";
    suffixOnly.large = true;
    suffixOnly.landscape = true;
    using V = std::vector<std::string>;
    EXPECT_EQ(names(K::Controller, base), (V{"file HighScoreControllerOf", "class OFHighScoreController"}));
    EXPECT_EQ(names(K::Controller, ipad), (V{"file HighScoreControllerIPadOf", "file HighScoreControllerOf",
                                             "class OFHighScoreController"}));
    // Files come before classes, and within each group the override comes before the base name.
    EXPECT_EQ(names(K::Cell, both), (V{"file HighScoreCellMine", "file HighScoreCellOf",
                                       "class MyHighScoreCell", "class OFHighScoreCell"}));
    // With only the suffix overridden a cell ignores it: no "Mine" name is expected, nor a
    // landscape one. For a cell IPad stands before the word Cell, while for a controller it
    // follows the word Controller.
    EXPECT_EQ(names(K::Cell, suffixOnly),
              (V{"file HighScoreIPadCellOf", "file HighScoreCellOf", "class OFHighScoreCell"}));
    // A view does use the lone suffix and has no class candidates. All three forms (IPad,
    // Landscape, plain) are tried with the override suffix before any is tried with the base one.
    EXPECT_EQ(names(K::View, suffixOnly),
              (V{"file HighScoreIPadMine", "file HighScoreLandscapeMine", "file HighScoreMine",
                 "file HighScoreIPadOf", "file HighScoreLandscapeOf", "file HighScoreOf"}));
}

TEST(ViewController, ViewLoadsOnceAndMemoryWarningDropsOnlyAWindowlessView) {
    std::vector<std::string> calls;
    gCalls = &calls;
    core::Ref<PageController> page(new PageController);
    page->name = "p";
    EXPECT_FALSE(page->isViewLoaded());
    // The first call loads the view and the second returns the same one, so a single didLoad is
    // recorded. The pointer is not used after the warning, which drops the view.
    ui::View* first = page->view();
    EXPECT_EQ(page->view(), first);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.didLoad"}));
    // The view was never put into a window, which is what allows the warning to unload it.
    page->didReceiveMemoryWarning();
    EXPECT_FALSE(page->isViewLoaded());
    EXPECT_EQ(calls, (std::vector<std::string>{"p.didLoad", "p.didUnload"}));
    // Asking for the view after it was dropped loads it anew and sends didLoad a second time.
    page->view();
    EXPECT_EQ(calls.back(), "p.didLoad");
    gCalls = nullptr;
}

TEST(ViewController, ModalPresentAndDismissSendAppearanceInOrder) {
    std::vector<std::string> calls;
    gCalls = &calls;
    auto host = ui::View::viewWithFrame({{0, 0}, {320, 480}});
    core::Ref<PageController> below(new PageController);
    core::Ref<PageController> modal(new PageController);
    below->name = "below";
    modal->name = "modal";
    // Asking for the view loads it, so the calls recorded up to here are cleared next and the list
    // starts with the presentation.
    host->addSubview(below->view());
    calls.clear();
    below->presentModalViewController(modal.get(), false);
    EXPECT_EQ(below->modalViewController(), modal.get());
    // The modal view takes the place of the one below in the same host, whose view then has no
    // superview but stays with its controller.
    EXPECT_EQ(modal->view()->superview(), host.get());
    EXPECT_EQ(below->view()->superview(), nullptr);
    // Dismissing is asked of the modal controller itself, which has to find the one that presented
    // it.
    modal->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(below->view()->superview(), host.get());
    EXPECT_EQ(below->modalViewController(), nullptr);
    // Both will calls come before both did calls, and within each pair the modal's is first, in
    // presenting as in dismissing. Without animation all of them are sent before the two methods
    // return.
    EXPECT_EQ(calls, (std::vector<std::string>{"modal.didLoad", "modal.willAppear", "below.willDisappear",
                                               "modal.didAppear", "below.didDisappear", "modal.willDisappear",
                                               "below.willAppear", "modal.didDisappear", "below.didAppear"}));
    gCalls = nullptr;
}

TEST(ViewController, AnimatedModalSlidesUpOnTheClockAndSendsDidCallsWhenItStops) {
    while (ui::FrameTimer::shared().isArmed()) ui::FrameTimer::shared().tick();
    // Time moves only when the test moves it, so the slide can be stopped midway. The loop above
    // first runs the frame timer until it is no longer armed, so animations left by earlier tests
    // do not mix in.
    core::ManualClock clock{10.0};
    // The order matters: the clock moves first, the engine is brought to the new time, and then
    // the completions of animations that have ended are run, which is where the did calls come
    // from.
    auto step = [&](double seconds) {
        clock.advance(seconds);
        ui::AnimationEngine::shared().advance(core::clockNow());
        ui::AnimationEngine::shared().runCompletions();
    };
    std::vector<std::string> calls;
    gCalls = &calls;
    auto window = ui::Window::windowWithFrame({{0, 0}, {320, 480}});
    window->setHidden(false);
    core::Ref<PageController> below(new PageController);
    core::Ref<PageController> modal(new PageController);
    below->name = "below";
    modal->name = "modal";
    window->addSubview(below->view());
    // Not the full window, so the check below shows that the modal view takes over this frame and
    // not the window's bounds.
    below->view()->setFrame({{0, 20}, {320, 460}});
    calls.clear();
    below->presentModalViewController(modal.get(), true);
    // The did calls are missing here because the slide has only begun.
    EXPECT_EQ(calls, (std::vector<std::string>{"modal.didLoad", "modal.willAppear", "below.willDisappear"}));
    EXPECT_EQ(modal->view()->frame(), (gfx::Rect{{0, 20}, {320, 460}}));  // the model is at its place at once
    step(0.15);
    // The presentation holds the values shown at this moment, while the frame already has its
    // final ones. The centre ends at 20 + 460 / 2 = 250 and starts one window height lower, at 250
    // + 480 = 730.
    const float midway = modal->view()->presentation().center.y;
    EXPECT_GT(midway, 250.0f);  // centre 250 in place, 730 below the window
    EXPECT_LT(midway, 730.0f);
    // During the slide the view below is still partly visible, so it may leave the window only at
    // the end.
    EXPECT_EQ(below->view()->superview(), window.get());
    // The slide has now had 0.15 + 0.2 = 0.35 seconds and is over: the lower view is taken out and
    // the two did calls bring the list from 3 to 5.
    step(0.2);
    EXPECT_EQ(below->view()->superview(), nullptr);
    EXPECT_EQ(calls.size(), 5u);
    modal->dismissModalViewControllerAnimated(true);
    // The lower view is back before the clock moves, since the modal view uncovers it while
    // sliding down.
    EXPECT_EQ(below->view()->superview(), window.get());
    step(0.31);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(below->modalViewController(), nullptr);
    // The same nine calls in the same order as without animation; only the moment of the did calls
    // differs.
    EXPECT_EQ(calls, (std::vector<std::string>{"modal.didLoad", "modal.willAppear", "below.willDisappear",
                                               "modal.didAppear", "below.didDisappear", "modal.willDisappear",
                                               "below.willAppear", "modal.didDisappear", "below.didAppear"}));
    gCalls = nullptr;
}

}  // namespace
