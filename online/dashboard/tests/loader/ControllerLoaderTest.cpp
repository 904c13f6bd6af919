// Screens, cells and views by short name: the look-up order with the
// large-screen and landscape variants and the override pair, a missing or
// malformed file or a class whose init fails moving on to the next
// candidate, the large-screen cell height, and parameters reaching only
// registered properties.
#include <gtest/gtest.h>

#include <fstream>

#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/controls/Button.h"

namespace {

// Checks which of several layout files and registered classes the loader picks for a short name.
// The fixture makes a temporary directory the main bundle, tests write layout files into it and
// change the device or the override names, and the probe classes reveal who answered: a file sets
// `origin` to its own name, while an object made from its class keeps "class". The class registry
// is shared by the process, whereas the loader's names last as long as the fixture's settings
// object.
class ProbeController : public ui::ViewController {
public:
    std::string origin = "class";
    int score = 0;
    void setOrigin(std::string o) { origin = std::move(o); }
    void setScore(int s) { score = s; }
};

// The game's own replacement (the override prefix "Game").
class GameProbeController : public ProbeController {};

// Screens and cells whose init fails.
class RefusingController : public ProbeController {
public:
    // Stands for a screen that can be constructed but not set up; the loader must not hand such an
    // object out.
    bool init() override { return false; }
};
// A type of its own, registered under one prefix, so that its short name has no second class to
// turn to.
class OnlyRefusingController : public RefusingController {};
// Inherits an init that succeeds and keeps the origin "class", which is how a test recognises it.
class FallbackController : public ProbeController {};
class RefusingCell : public ui::TableViewCell {
public:
    // The cell counterpart: cells are set up through initWithStyle, so that is where the refusal
    // has to sit.
    bool initWithStyle(ui::TableViewCellStyle, std::string) override { return false; }
};

// Being an OFCustomLoader makes it receive the parameter list in one piece. The `score` setter is
// registered as well, so that a value arriving there would expose the loader setting properties
// one by one.
class WholeParamsController : public ui::ViewController, public OFCustomLoader {
public:
    OFControllerLoader::Params received;
    int score = 0;
    void setScore(int s) { score = s; }
    void customLoader(const OFControllerLoader::Params& params) override { received = params; }
};

// Records what the loader tells a cell made from its class. The height is a constructor argument,
// so a registered maker can produce cells of a chosen height.
class ProbeCell : public ui::TableViewCell, public OFNamedCell {
public:
    explicit ProbeCell(float h = 44) : height(h) {}
    float height;
    std::string helperName;
    core::Object* owner = nullptr;
    // Passes the name on as the reuse identifier and takes on its full height here, which gives
    // the loader a real height to compare with the large-screen one.
    void initOFTableCellHelper(const std::string& name) override {
        helperName = name;
        initWithStyle(ui::TableViewCellStyle::Default, name);
        setFrame(gfx::makeRect(0, 0, 320, height));
    }
    void setOwner(core::Object* o) override { owner = o; }
};

// Runs before each test and puts back the plain registrations, including the OFProbeCell maker
// that one test replaces.
void registerProbes() {
    ui::ClassRegistry& r = ui::ClassRegistry::shared();
    r.add<ProbeController, ui::ViewController>("OFProbeController")
        .property("origin", &ProbeController::setOrigin)
        .property("score", &ProbeController::setScore);
    // Registers no properties itself. A layout file naming this class can still set `origin`,
    // because properties are also found through the registered parent.
    r.add<GameProbeController, ProbeController>("GameProbeController");
    r.add<WholeParamsController, ui::ViewController>("OFWholeController")
        .property("score", &WholeParamsController::setScore);
    r.add<ProbeCell, ui::View>("OFProbeCell");
    // This name and OFRefusingController below differ only in their prefix: for the short name
    // "Refusing" the "Game" class fails its init and the "OF" class succeeds.
    r.add<RefusingController, ui::ViewController>("GameRefusingController");
    r.add<FallbackController, ui::ViewController>("OFRefusingController");
    r.add<OnlyRefusingController, ui::ViewController>("OFOnlyRefusingController");
    r.add<RefusingCell, ui::View>("OFRefusingCell");
}

// Holds the state the loader reads during a test; changing `device` or writing a file takes effect
// at the next look-up, with nothing to refresh.
class ControllerLoaderTest : public ::testing::Test {
protected:
    // The prefix and suffix go into loaderSettings, which as a member is already alive. The `ui`
    // directory is made before the bundle is pointed at its parent, since the layout files are
    // looked for there.
    void SetUp() override {
        registerProbes();
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        // Captures the fixture and not a copy of the device, so a test can turn the device between
        // two look-ups.
        OFControllerLoader::setDeviceQuery([this] { return device; });
        std::filesystem::create_directories(std::filesystem::path(dir.path()) / "ui");
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
    }
    // The bundle is dropped here, before the members are destroyed, so that the main bundle
    // doesn't outlive the temporary directory it points to.
    void TearDown() override { core::Bundle::setMainBundle(nullptr); }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a look-up reads it. Writing the same name again replaces the old contents.
    void write(const std::string& file, const std::string& text) {
        std::ofstream(std::filesystem::path(dir.path()) / "ui" / (file + ".layout")) << text;
    }
    // A file holding one controller whose `origin` names the file.
    void writeController(const std::string& file, const std::string& cls = "OFProbeController") {
        write(file, "<layout version=\"1\"><object id=\"c\" class=\"" + cls + "\" origin=\"" + file +
                        "\"/></layout>");
    }
    // Turns a look-up into a word: the answering file's name, "class" for a probe made from its
    // class, "other" for a controller of another kind, "none" for null.
    std::string originOf(const std::string& name) {
        core::Ref<ui::ViewController> c = OFControllerLoader::load(name);
        auto* probe = dynamic_cast<ProbeController*>(c.get());
        return probe ? probe->origin : (c ? "other" : "none");
    }

    // Constructed before SetUp and destroyed after TearDown, so the setters used in a test have
    // settings to write to.
    OFControllerLoader::Settings loaderSettings;  // the loader's for the test
    core::testing::TempDir dir;
    OFControllerLoader::Device device;
};

// Compares whole candidate lists, so both the order and the absence of extra entries are checked,
// without any file or class having to exist.
TEST_F(ControllerLoaderTest, CandidatesFollowTheDeviceAndTheOverridePair) {
    struct Case {
        bool large, landscape;
        std::optional<std::string> overridePrefix, overrideSuffix;
        std::vector<std::string> controller, cell, view;
    };
    // An entry is the short name, the kind, the variant and the suffix. Controllers put the
    // variant after the kind ("HighScoreControllerLandscapeOf"), cells before it
    // ("HighScoreLandscapeCellOf"). Views have no kind word and no class entry at the end.
    const std::vector<Case> cases = {
        {false,
         false,
         {},
         {},
         {"file:HighScoreControllerOf", "class:OFHighScoreController"},
         {"file:HighScoreCellOf", "class:OFHighScoreCell"},
         {"file:HighScoreOf"}},
        {false,
         true,
         {},
         {},
         {"file:HighScoreControllerLandscapeOf", "file:HighScoreControllerOf", "class:OFHighScoreController"},
         {"file:HighScoreLandscapeCellOf", "file:HighScoreCellOf", "class:OFHighScoreCell"},
         {"file:HighScoreLandscapeOf", "file:HighScoreOf"}},
        // A large screen never tries the landscape file for controllers and
        // cells; views try it after a missing large-screen file.
        {true,
         true,
         {},
         {},
         {"file:HighScoreControllerIPadOf", "file:HighScoreControllerOf", "class:OFHighScoreController"},
         {"file:HighScoreIPadCellOf", "file:HighScoreCellOf", "class:OFHighScoreCell"},
         {"file:HighScoreIPadOf", "file:HighScoreLandscapeOf", "file:HighScoreOf"}},
        {false,
         false,
         "Game",
         "Gm",
         {"file:HighScoreControllerGm", "class:GameHighScoreController", "file:HighScoreControllerOf",
          "class:OFHighScoreController"},
         {"file:HighScoreCellGm", "class:GameHighScoreCell", "file:HighScoreCellOf", "class:OFHighScoreCell"},
         {"file:HighScoreGm", "file:HighScoreOf"}},
        // One half of the pair: controllers and cells ignore it, views use
        // an override suffix alone.
        {false,
         false,
         "Game",
         {},
         {"file:HighScoreControllerOf", "class:OFHighScoreController"},
         {"file:HighScoreCellOf", "class:OFHighScoreCell"},
         {"file:HighScoreOf"}},
        {false,
         false,
         {},
         "Gm",
         {"file:HighScoreControllerOf", "class:OFHighScoreController"},
         {"file:HighScoreCellOf", "class:OFHighScoreCell"},
         {"file:HighScoreGm", "file:HighScoreOf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "large " << c.large << " landscape " << c.landscape << " override "
                     << c.overridePrefix.value_or("-") << "/" << c.overrideSuffix.value_or("-"));
        device = {c.large, c.landscape};
        // Passed on even when the row has none: an empty value clears the override the previous
        // row set.
        OFControllerLoader::setOverrideClassNamePrefix(c.overridePrefix);
        OFControllerLoader::setOverrideAssetFileSuffix(c.overrideSuffix);
        EXPECT_EQ(OFControllerLoader::controllerCandidates("HighScore"), c.controller);
        EXPECT_EQ(OFControllerLoader::cellCandidates("HighScore"), c.cell);
        EXPECT_EQ(OFControllerLoader::viewCandidates("HighScore"), c.view);
    }
}

// The game's own suffix and prefix come from the client's start-up settings:
// each key sets its override, an absent one clears it.
TEST_F(ControllerLoaderTest, TheStartUpSettingsSetTheOverrides) {
    using namespace ZaruZudivSettings;
    OFDashboard::applyStartupSettings({{kOverrideSuffixString, "Game"}});
    EXPECT_EQ(OFControllerLoader::viewCandidates("HighScore").front(), "file:HighScoreGame")
        << "views need the suffix alone";
    EXPECT_EQ(OFControllerLoader::controllerCandidates("HighScore").front(), "file:HighScoreControllerOf")
        << "controllers need the pair";
    // With both halves present the override file comes first and the override class second, ahead
    // of the default file; this is why positions 0 and 1 are compared.
    OFDashboard::applyStartupSettings(
        {{kOverrideSuffixString, "Game"}, {kOverrideClassNamePrefixString, "VT"}});
    EXPECT_EQ(OFControllerLoader::controllerCandidates("HighScore")[0], "file:HighScoreControllerGame");
    EXPECT_EQ(OFControllerLoader::controllerCandidates("HighScore")[1], "class:VTHighScoreController");
    // Empty settings have to undo the earlier ones; otherwise the overrides would stay in force
    // after a second start.
    OFDashboard::applyStartupSettings({});
    EXPECT_EQ(OFControllerLoader::controllerCandidates("HighScore").front(), "file:HighScoreControllerOf");
    EXPECT_EQ(OFControllerLoader::viewCandidates("HighScore").front(), "file:HighScoreOf");
}

// Files pile up through the test, and most steps add a candidate that must win over the previous
// answer, so a changed origin shows the order at work with real files and classes.
TEST_F(ControllerLoaderTest, TheFirstCandidatePresentAnswers) {
    EXPECT_EQ(originOf("Probe"), "class");
    EXPECT_EQ(originOf("Nothing"), "none");
    writeController("ProbeControllerOf");
    EXPECT_EQ(originOf("Probe"), "ProbeControllerOf");
    // Stays set for the rest of the test, so the later large-screen steps also show that the large
    // screen wins over landscape.
    device.landscape = true;
    writeController("ProbeControllerLandscapeOf");
    EXPECT_EQ(originOf("Probe"), "ProbeControllerLandscapeOf");
    // A large screen does not take the landscape file.
    device.largeScreen = true;
    EXPECT_EQ(originOf("Probe"), "ProbeControllerOf");
    writeController("ProbeControllerIPadOf");
    EXPECT_EQ(originOf("Probe"), "ProbeControllerIPadOf");
    // The override pair comes first, its class before the default files.
    OFControllerLoader::setOverrideClassNamePrefix("Game");
    OFControllerLoader::setOverrideAssetFileSuffix("Gm");
    writeController("ProbeControllerGm", "GameProbeController");
    EXPECT_EQ(originOf("Probe"), "ProbeControllerGm");
    // The default files are still there and would answer with their own names. "class" can
    // therefore only come from the override class, which stands ahead of them.
    std::filesystem::remove(std::filesystem::path(dir.path()) / "ui" / "ProbeControllerGm.layout");
    EXPECT_EQ(originOf("Probe"), "class");  // GameProbeController, made in code
}

// no
TEST_F(ControllerLoaderTest,
       LargeScreenControllerWithOnlyALandscapeFileComesFromItsClassButAViewFromTheFile) {
    // The same device and the same kind of file give different results: a controller's list skips
    // the landscape file on a large screen, a view's list includes it.
    device = {true, true};
    writeController("ProbeControllerLandscapeOf");
    EXPECT_EQ(originOf("Probe"), "class");
    write("BannerLandscapeOf", R"(<layout version="1"><object id="v" class="View" tag="7"/></layout>)");
    core::Ref<ui::View> view = OFControllerLoader::loadView("Banner");
    ASSERT_TRUE(view);
    // The tag is written in the file alone, so 7 shows that the view was read from it.
    EXPECT_EQ(view->tag(), 7);
    EXPECT_FALSE(OFControllerLoader::loadView("Probe"));  // views never come from a class
}

// Goes through two kinds of bad file in the first candidate's place: one that parses but holds a
// plain view where a controller is wanted, and one that breaks off in the middle of a tag.
TEST_F(ControllerLoaderTest, UnusableFilesMoveTheLookUpOn) {
    device.landscape = true;
    // No object of the wanted kind: the next candidate answers.
    write("ProbeControllerLandscapeOf", R"(<layout version="1"><object id="v" class="View"/></layout>)");
    // The plain landscape-free file doesn't exist yet, so the next usable candidate is the class.
    EXPECT_EQ(originOf("Probe"), "class");
    // Malformed: reported with file, line and column, then the next one.
    write("ProbeControllerLandscapeOf",
          "<layout version=\"1\">\n  <object id=\"c\" class=\"OFProbeController\"\n");
    writeController("ProbeControllerOf");
    // Must be alive before the look-up, since it collects the lines logged while it exists.
    core::LogCapture log{"ProbeControllerLandscapeOf"};
    EXPECT_EQ(originOf("Probe"), "ProbeControllerOf");
    // One bad file gives one line; the good file that answers afterwards adds none.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("ProbeControllerLandscapeOf"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(":3:"), std::string::npos) << log.lines()[0];
}

// On a large screen 60 is a minimum height and not a scale or an addition: 44 becomes 60, while 70
// stays 70. On a small screen 44 is left alone.
TEST_F(ControllerLoaderTest, CellsFromClassesHearTheirNameAndOwnerAndGrowOnLargeScreens) {
    core::Ref<ui::View> owner = ui::View::viewWithFrame({});
    struct Case {
        bool large;
        float height, expected;
    };
    for (const Case c : {Case{false, 44, 44}, Case{true, 44, 60}, Case{true, 70, 70}}) {
        SCOPED_TRACE(testing::Message() << "large " << c.large << " height " << c.height);
        device.largeScreen = c.large;
        // Adding the same name again replaces the maker. The height is captured by value because
        // the registry keeps the maker after this loop's case has gone.
        ui::ClassRegistry::shared().add<ProbeCell, ui::View>(
            "OFProbeCell", [h = c.height] { return core::Ref<ProbeCell>(new ProbeCell(h)); });
        core::Ref<ui::TableViewCell> cell = OFControllerLoader::loadCell("Probe", owner.get());
        auto* probe = dynamic_cast<ProbeCell*>(cell.get());
        ASSERT_TRUE(probe);
        // The cell hears the short name it was asked for, not the registered "OFProbeCell", and
        // the same word becomes its reuse identifier.
        EXPECT_EQ(probe->helperName, "Probe");
        EXPECT_EQ(probe->reuseIdentifier(), "Probe");
        EXPECT_EQ(probe->owner, owner.get());
        EXPECT_FLOAT_EQ(cell->frame().size.height, c.expected);
    }
}

// No half-made screen or cell: a class whose init fails is passed over like
// a missing one, and the next candidate answers (or nothing does).
TEST_F(ControllerLoaderTest, AClassWhoseInitFailsIsPassedOver) {
    OFControllerLoader::setOverrideClassNamePrefix("Game");
    EXPECT_EQ(originOf("Refusing"), "class");
    EXPECT_FALSE(OFControllerLoader::load("OnlyRefusing"));
    // No other cell class is registered for this short name, so the answer is null and not a cell
    // that was never set up.
    EXPECT_FALSE(OFControllerLoader::loadCell("Refusing"));
}

TEST_F(ControllerLoaderTest, ParametersReachOnlyRegisteredProperties) {
    // Names the two messages this test provokes, and is created before the load so that it catches
    // them.
    core::LogCapture log{"ControllerLoader received unknown key deleteEverything = 1",
                         "ControllerLoader refused score = x"};
    // The parameters are a list and not a map: `score` occurs twice and is applied in order, so
    // "12" is set first and the refused "x" then has a value it could have damaged.
    core::Ref<ui::ViewController> c = OFControllerLoader::loadWithParamsDictionary(
        "Probe", {{"score", "12"}, {"title", "Scores"}, {"deleteEverything", "1"}, {"score", "x"}});
    auto* probe = dynamic_cast<ProbeController*>(c.get());
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->score, 12);  // the refused "x" left it as it was
    // The probe registers no `title`; the key is accepted because the parent class's registered
    // properties count too.
    EXPECT_EQ(probe->title(), "Scores");
    EXPECT_TRUE(log.contains("ControllerLoader received unknown key deleteEverything = 1"));
    EXPECT_TRUE(log.contains("ControllerLoader refused score = x"));

    // A controller taking the list whole gets every key and no setter runs.
    c = OFControllerLoader::loadWithParamsDictionary("Whole", {{"score", "5"}, {"x", "1"}});
    auto* whole = dynamic_cast<WholeParamsController*>(c.get());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->received, (OFControllerLoader::Params{{"score", "5"}, {"x", "1"}}));
    // Still the initial 0 although "5" was in the list and a setter is registered: the list
    // replaces the setting of single properties.
    EXPECT_EQ(whole->score, 0);
    EXPECT_FALSE(OFControllerLoader::loadWithParamsDictionary("Nothing", {{"score", "1"}}));
}

// Here the override prefix works by itself, unlike in the candidate lists for controllers, which
// ignore it until the suffix is set too.
TEST_F(ControllerLoaderTest, ClassLookUpTriesTheOverridePrefixFirst) {
    EXPECT_EQ(OFControllerLoader::getControllerClass("Probe")->name, "OFProbeController");
    EXPECT_EQ(OFControllerLoader::getControllerClass("Nothing"), nullptr);
    OFControllerLoader::setOverrideClassNamePrefix("Game");
    EXPECT_EQ(OFControllerLoader::getControllerClass("Probe")->name, "GameProbeController");
    // "Probe" has a controller and a cell class, and neither is accepted as a view class: the kind
    // is part of the look-up.
    EXPECT_EQ(OFControllerLoader::getViewClass("Probe"), nullptr);
}

TEST_F(ControllerLoaderTest, ACellIsAvailableWithItsFileOrItsClassAndNothingIsMadeToTell) {
    device.landscape = true;
    // The file holds a plain view and not a cell, yet the name counts as available: the file's
    // presence decides, and its contents are not judged.
    write("ListedLandscapeCellOf", R"(<layout version="1"><object id="v" class="View"/></layout>)");
    struct Case {
        const char* name;
        bool available;
    };
    for (const Case c : {Case{"Probe", true}, Case{"Listed", true}, Case{"Nothing", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OFControllerLoader::hasCell(c.name), c.available);
    }
    // Answered from the registry alone: the class's maker does not run.
    static bool made = false;  // the registry keeps the maker
    // Set again because a static keeps its value when the test is repeated within one process.
    made = false;
    ui::ClassRegistry::shared().add<ProbeCell, ui::View>("OFCountedCell", [] {
        made = true;
        return core::Ref<ProbeCell>(new ProbeCell);
    });
    EXPECT_TRUE(OFControllerLoader::hasCell("Counted"));
    EXPECT_FALSE(made);
}

}  // namespace

// The names belong to their owner: the newest settings alive are the
// loader's, the ones they hide come back when they go, and with none alive
// the names are empty and setting one is said and changes nothing.
TEST_F(ControllerLoaderTest, TheNewestSettingsAreTheLoadersAndTheOnesBeforeComeBackWhenTheyGo) {
    // Takes the last candidate, which for a controller is the default class, so the prefix in
    // force can be read off directly.
    const auto classCandidate = [] { return OFControllerLoader::controllerCandidates("HighScore").back(); };
    EXPECT_EQ(classCandidate(), "class:OFHighScoreController");
    {
        // From here to the end of the block this object receives the names that are set, and the
        // fixture's settings are hidden but not altered.
        OFControllerLoader::Settings newer;
        EXPECT_EQ(classCandidate(), "class:HighScoreController") << "new settings start empty";
        OFControllerLoader::setClassNamePrefix("VT");
        EXPECT_EQ(classCandidate(), "class:VTHighScoreController");
    }
    EXPECT_EQ(classCandidate(), "class:OFHighScoreController") << "the fixture's are back, untouched";
}

// A plain TEST under its own suite name: the fixture would bring live settings with it, and a
// suite can't mix tests with and without a fixture.
TEST(ControllerLoaderWithoutSettings, TheNamesAreEmptyAndSettingOneIsSaidAndChangesNothing) {
    core::LogCapture log{"no loader settings are alive"};
    OFControllerLoader::setClassNamePrefix("OF");
    // The prefix is still empty after the attempt, so the class name begins directly with the
    // short name.
    EXPECT_EQ(OFControllerLoader::controllerCandidates("HighScore").back(), "class:HighScoreController");
    EXPECT_TRUE(log.contains("no loader settings are alive")) << ::testing::PrintToString(log.lines());
}
