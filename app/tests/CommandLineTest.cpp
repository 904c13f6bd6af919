// The command line and the scene registry behind --scene and --list-scenes:
// what plays, what is printed where, and which exit status a mistake gets.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SceneRegistry.h"
#include "engine/nodes/CCScene.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using app::CommandLine;
using app::SceneRegistry;

namespace {

// Stands in wherever the registry asks for a maker, since a scene added with an empty one is
// refused. These tests only register, look up and list scenes, so the null result is never used.
core::Ref<CCScene> noScene() {
    return nullptr;  // never called: no director here
}

// Builds a fresh registry by value, so a test may add to its copy without touching another test.
// The order of the two adds matters: names() and the listing are expected as first, then other.
// Neither add gives a screen size, so both scenes get the default one.
SceneRegistry twoScenes() {
    SceneRegistry scenes;
    scenes.add("first", "the first scene", noScene);
    scenes.add("other", "another one", noScene);
    return scenes;
}

// One command line and its expected result. Rows fill the fields by position, so a new field in
// the middle shifts the existing rows. Only one of status and scene is compared, depending on
// plays; the other is a filler, 0 or an empty string.
struct Case {
    const char* name;
    std::vector<std::string> args;
    bool plays;
    int status;               // when it exits
    std::string scene;        // when it plays
    std::string outContains;  // "" : nothing on standard output
    std::string errContains;  // "" : nothing on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Case. Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineCases : public ::testing::TestWithParam<Case> {};

// Runs once per row, with "first" as the default scene. Both output texts are checked in either
// outcome, so a command line that plays is also shown to print nothing when its row leaves them
// empty.
TEST_P(CommandLineCases, PlaysOrExitsWithTheRightOutput) {
    const Case& c = GetParam();
    const SceneRegistry scenes = twoScenes();
    const CommandLine command = app::readCommandLine(c.args, scenes, "first");
    EXPECT_EQ(command.action == CommandLine::Action::Play, c.plays);
    if (c.plays) {
        // Must come before the comparison below: find() gives null for an unknown name, so a
        // misspelt scene in a row would otherwise match a missing scene and pass.
        ASSERT_NE(command.options.scene, nullptr);
        // Compares addresses, not names: the options point at the entry inside the registry that
        // was passed in. That registry therefore has to outlive the command line read from it.
        EXPECT_EQ(command.options.scene, scenes.find(c.scene));
    } else {
        EXPECT_EQ(command.exitStatus, c.status);
    }
    // An empty expectation needs its own exact check, because searching for an empty string
    // succeeds at position 0 of any text and would prove nothing.
    if (c.outContains.empty()) {
        EXPECT_EQ(command.out, "");
    } else {
        EXPECT_NE(command.out.find(c.outContains), std::string::npos) << command.out;
    }
    if (c.errContains.empty()) {
        EXPECT_EQ(command.err, "");
    } else {
        EXPECT_NE(command.err.find(c.errContains), std::string::npos) << command.err;
    }
}

// Listing and help exit with 0, mistakes with 2. In ListIgnoresTheScene the unknown name comes
// before --list-scenes and still gives no error, so a scene name can't be rejected the moment it
// is read. Numbers must fill the whole text, which is why 12x fails, and 4294967296 is one above
// the largest unsigned 32-bit value. The crawl path " > " holds only blank parts, so it names no
// tab. The row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineCases,
    ::testing::Values(
        Case{"NothingPlaysTheDefault", {}, true, 0, "first", "", ""},
        Case{"SceneChoosesTheScene", {"--headless", "--scene", "other"}, true, 0, "other", "", ""},
        Case{"ListPrintsNameTwoSpacesDescription",
             {"--list-scenes"},
             false,
             0,
             "",
             "first  the first scene\nother  another one\n",
             ""},
        Case{"ListIgnoresTheScene",
             {"--scene", "nope", "--list-scenes"},
             false,
             0,
             "",
             "first  the first",
             ""},
        Case{"UnknownSceneNamesTheKnownOnes",
             {"--headless", "--scene", "nope"},
             false,
             2,
             "",
             "",
             "unknown scene \"nope\"; the scenes are: first, other"},
        Case{"SceneWithoutAName", {"--scene"}, false, 2, "", "", "missing value for \"--scene\""},
        Case{"ScreenshotWithAnEmptyName", {"--screenshot", ""}, false, 2, "", "", "missing value"},
        Case{"FramesOfZero", {"--frames", "0"}, false, 2, "", "", "whole number above 0, not \"0\""},
        Case{"FramesNotANumber", {"--frames", "12x"}, false, 2, "", "", "not \"12x\""},
        Case{"FramesNegative", {"--frames", "-3"}, false, 2, "", "", "not \"-3\""},
        Case{"UnknownArgument", {"--fast"}, false, 2, "", "", "unknown argument \"--fast\""},
        Case{"TapWithoutAFrame", {"--tap", "10,20"}, false, 2, "", "", "X,Y@FRAME"},
        Case{"TapAtFrameZero", {"--tap", "10,20@0"}, false, 2, "", "", "not \"10,20@0\""},
        Case{"TapWithoutY", {"--tap", "10@3"}, false, 2, "", "", "not \"10@3\""},
        Case{"TapNotANumber", {"--tap", "1x,2@3"}, false, 2, "", "", "not \"1x,2@3\""},
        Case{"TextTapWithoutAFrame", {"--tap-text", "OK"}, false, 2, "", "", "TEXT@FRAME"},
        Case{"WheelWithoutSteps", {"--wheel", "10,20@3"}, false, 2, "", "", "not \"10,20@3\""},
        Case{"WheelOfNoSteps", {"--wheel", "10,20,0@3"}, false, 2, "", "", "STEPS not 0"},
        Case{"WheelWithoutAFrame", {"--wheel", "10,20,-2"}, false, 2, "", "", "not \"10,20,-2\""},
        Case{"TextTapWithoutAText", {"--tap-text", "@3"}, false, 2, "", "", "not \"@3\""},
        Case{"TextTapAtFrameZero", {"--tap-text", "OK@0"}, false, 2, "", "", "not \"OK@0\""},
        Case{"TextTapWithAWordForAFrame", {"--tap-text", "a@b"}, false, 2, "", "", "not \"a@b\""},
        Case{"ScreenshotAtFrameZero", {"--screenshot", "a.png@0"}, false, 2, "", "", "not \"a.png@0\""},
        Case{"ScreenshotWithOnlyAFrame", {"--screenshot", "@4"}, false, 2, "", "", "not \"@4\""},
        Case{"SeedNotANumber", {"--seed", "x"}, false, 2, "", "", "--seed needs"},
        Case{"SeedPast32Bits", {"--seed", "4294967296"}, false, 2, "", "", "not \"4294967296\""},
        Case{"SeedNegative", {"--seed", "-1"}, false, 2, "", "", "not \"-1\""},
        Case{"CrawlWithoutATab", {"--crawl", " > "}, false, 2, "", "", "--crawl needs a tab's name"},
        Case{"CrawlDepthOfZero", {"--crawl", "Games", "--crawl-depth", "0"}, false, 2, "", "", "not \"0\""},
        Case{"CrawlDepthWithoutACrawl", {"--crawl-depth", "2"}, false, 2, "", "", "need --crawl"},
        Case{"HelpGoesToStandardOutput", {"--help"}, false, 0, "", "--list-scenes", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The game's registry lacks the dashboard's scenes: its help, its listing
// and an unknown scene's error say they are varnotrek-scenes'; the scenes'
// binary, which has them, says nothing of it.
TEST(CommandLine, TheGameSaysWhereTheDashboardsScenesAre) {
    SceneRegistry game;
    game.startGroup(app::kGameScreensGroup);
    game.add("menu", "the menu", noScene);
    // Copied before the dashboard group is added, so the two registries differ only in that group
    // and any difference in the output comes from it.
    SceneRegistry all = game;
    all.startGroup(app::kDashboardGroup);
    all.add("dashboard-my-page", "the player's own page", noScene);
    const std::string note = "screens are scenes of varnotrek-scenes";
    // Hides the outer Case inside this test. The flag says which text should carry the note: help
    // and listing go to standard output, the unknown scene's error to standard error.
    struct Case {
        std::vector<std::string> args;
        bool toStandardError;
    };
    for (const Case& c : {Case{{"--help"}, false}, Case{{"--list-scenes"}, false},
                          Case{{"--scene", "dashboard-my-page"}, true}}) {
        // The last argument tells the rounds apart in a failure: --help, --list-scenes or the
        // scene's name.
        SCOPED_TRACE(c.args.back());
        const CommandLine inGame = app::readCommandLine(c.args, game, "menu");
        EXPECT_NE((c.toStandardError ? inGame.err : inGame.out).find(note), std::string::npos)
            << inGame.out << inGame.err;
        // The fourth argument is the program's name. Here dashboard-my-page is registered, so the
        // same arguments that fail above now find their scene. Both texts are joined so that the
        // note can't slip through on either.
        const CommandLine inScenes = app::readCommandLine(c.args, all, "menu", "varnotrek-scenes");
        EXPECT_EQ((inScenes.out + inScenes.err).find(note), std::string::npos) << inScenes.out;
    }
    const std::string listing = app::readCommandLine({"--list-scenes"}, game, "menu").out;
    // Scene names can't contain a space, so a line that begins with a blank can't be mistaken for
    // an entry, just as with the group headings.
    EXPECT_EQ(listing.find('\n' + std::string(" The demos")) != std::string::npos, true)
        << "the note starts with a blank, as a heading: no scene name is read from it\n"
        << listing;
}

// The crawl is the tests': the player's help does not offer it.
TEST(CommandLine, TheHelpDoesNotOfferTheCrawl) {
    SceneRegistry game;
    game.startGroup(app::kGameScreensGroup);
    game.add("menu", "the menu", noScene);
    const CommandLine help = app::readCommandLine({"--help"}, game, "menu");
    // One lower-case word covers --crawl, --crawl-depth, --crawl-alike and --crawl-skip together.
    EXPECT_EQ(help.out.find("crawl"), std::string::npos) << help.out;
}

TEST(CommandLine, KeepsTheOptionsItPlaysWith) {
    const SceneRegistry scenes = twoScenes();
    const CommandLine command = app::readCommandLine(
        {"--headless", "--frames", "10", "--screenshot", "shot.png", "--scene", "other"}, scenes, "first");
    // Stops the test here on failure, because the checks below read through the scene pointer.
    ASSERT_EQ(command.action, CommandLine::Action::Play);
    EXPECT_TRUE(command.options.headless);
    EXPECT_EQ(command.options.frames, 10u);
    // A screenshot given without @FRAME is kept with frame 0. The value is free for that use,
    // since a written frame of 0, as in a.png@0, is refused.
    EXPECT_EQ(command.options.screenshots, (std::vector<app::Screenshot>{{"shot.png", 0}}));
    EXPECT_EQ(command.options.scene->name, "other");
    EXPECT_FALSE(command.options.seed);

    const CommandLine plain = app::readCommandLine({}, scenes, "first");
    EXPECT_FALSE(plain.options.headless);
    EXPECT_EQ(plain.options.frames, 0u);  // the display's default
    EXPECT_TRUE(plain.options.screenshots.empty());
    EXPECT_TRUE(plain.options.taps.empty());
    EXPECT_TRUE(plain.options.playersLaunch) << "nothing named: the window fits the desktop";
    // Any one of these arguments is enough to clear playersLaunch, even --scene first, which picks
    // the same scene as the default. Only the first element spells out its type; the others
    // convert to it.
    for (const std::vector<std::string>& scripted :
         {std::vector<std::string>{"--scene", "first"}, {"--frames", "5"}, {"--seed", "1"}, {"--headless"}})
        EXPECT_FALSE(app::readCommandLine(scripted, scenes, "first").options.playersLaunch)
            << scripted[0] << ": the scene's own screen size";
}

TEST(CommandLine, TapsScreenshotsAndTheSeedAreKeptInOrder) {
    const SceneRegistry scenes = twoScenes();
    const CommandLine command =
        app::readCommandLine({"--seed", "4294967295", "--tap", "160,240@1", "--screenshot", "menu@2.png@12",
                              "--tap-text", "Mail me@home.test@20", "--tap", "-1.5,.5@30", "--wheel",
                              "160,300,-2.5@31", "--screenshot", "last.png", "--screenshot", "a@b.png"},
                             scenes, "first");
    ASSERT_EQ(command.action, CommandLine::Action::Play) << command.err;
    EXPECT_EQ(command.options.seed, 4294967295u);
    // A text tap keeps its place among the point taps; its text may hold an '@'.
    EXPECT_EQ(command.options.taps, (std::vector<app::Tap>{{160, 240, 1, ""},
                                                           {0, 0, 20, "Mail me@home.test"},
                                                           {-1.5f, 0.5f, 30, ""},
                                                           {160, 300, 31, "", -2.5f}}));
    EXPECT_EQ(command.options.screenshots,
              (std::vector<app::Screenshot>{{"menu@2.png", 12}, {"last.png", 0}, {"a@b.png", 0}}));
    // Zero is a real seed, distinct from no seed at all: an empty optional would not equal 0u.
    EXPECT_EQ(app::readCommandLine({"--seed", "0"}, scenes, "first").options.seed, 0u);
}

TEST(CommandLine, ACrawlKeepsItsStartPathBoundsAndSkippedTexts) {
    const SceneRegistry scenes = twoScenes();
    // The first --crawl-skip stands before --crawl on purpose: the crawl's options are gathered
    // whichever comes first, and repeated skips add up instead of replacing each other.
    const CommandLine command =
        app::readCommandLine({"--crawl-skip", "Close", "--crawl", " My Ruzez >  Settings > Log Out ",
                              "--crawl-depth", "3", "--crawl-alike", "5", "--crawl-skip", "A > B"},
                             scenes, "first");
    ASSERT_EQ(command.action, CommandLine::Action::Play) << command.err;
    ASSERT_TRUE(command.options.crawl);
    // The path is split at each > and the blanks around the parts are dropped, while those inside
    // a name stay, as in "My Ruzez".
    EXPECT_EQ(command.options.crawl->start, (std::vector<std::string>{"My Ruzez", "Settings", "Log Out"}));
    EXPECT_EQ(command.options.crawl->depth, 3);
    EXPECT_EQ(command.options.crawl->alikeRows, 5);
    // Skipped texts are not split as the path is: "A > B" remains one entry.
    EXPECT_EQ(command.options.crawl->skip, (std::vector<std::string>{"Close", "A > B"}));
    EXPECT_FALSE(app::readCommandLine({}, scenes, "first").options.crawl);
}

TEST(SceneRegistry, FindsByNameInTheOrderAdded) {
    const SceneRegistry scenes = twoScenes();
    // Guards the indexing on the next line, which would read past the end of an empty list.
    ASSERT_EQ(scenes.entries().size(), 2u);
    EXPECT_EQ(scenes.entries()[0].name, "first");
    EXPECT_EQ(scenes.find("other")->description, "another one");
    // Lookup is by exact spelling, upper and lower case included, and a miss gives null instead of
    // throwing.
    EXPECT_EQ(scenes.find("Other"), nullptr);
    EXPECT_EQ(scenes.find(""), nullptr);
    EXPECT_EQ(scenes.names(), "first, other");
    EXPECT_EQ(SceneRegistry().listing(), "");
    EXPECT_EQ(scenes.find("first")->screen, app::kPhoneScreen);
}

TEST(SceneRegistry, AScenesScreenSizeIsKeptAndNeedsAnArea) {
    SceneRegistry scenes = twoScenes();
    scenes.add("large", "a large screen", noScene, app::kLargeScreen);
    EXPECT_EQ(scenes.find("large")->screen, (gfx::Size{768, 1024}));
    core::testing::expectException(
        [&] {
            // A width alone is not enough: 768 by 0 has no area, so the add throws.
            scenes.add("flat", "no height", noScene, {768, 0});
        },
        "SceneRegistry", "the scene \"flat\" needs a screen");
    // The two starting scenes plus "large"; the refused "flat" must leave no entry behind.
    EXPECT_EQ(scenes.entries().size(), 3u);
}

// Groups list in the order first started, a group started again gathering
// its later scenes; scenes added before any group come first, unheaded.
TEST(SceneRegistry, ListsTheGroupsInTurnEachHeaded) {
    SceneRegistry scenes;
    scenes.add("loose", "before any group", noScene);
    scenes.startGroup("Game");
    scenes.add("menu", "the menu", noScene);
    scenes.startGroup("Demos");
    scenes.add("ui-alert", "an alert", noScene);
    // Starting a group again reopens it and makes no second heading, so "run" is listed under Game
    // beside "menu" although it is added after "ui-alert".
    scenes.startGroup("Game");
    scenes.add("run", "a run", noScene);
    // Each heading follows an empty line and is set in by one blank, while entries start at the
    // margin with two spaces between name and description.
    EXPECT_EQ(scenes.listing(),
              "loose  before any group\n"
              "\n"
              " Game:\n"
              "menu  the menu\n"
              "run  a run\n"
              "\n"
              " Demos:\n"
              "ui-alert  an alert\n");
    EXPECT_EQ(scenes.names(), "loose, menu, ui-alert, run") << "the registry's own order";
}

TEST(SceneRegistry, RefusesWhatTheListCouldNotShowOrPlay) {
    struct Refusal {
        const char* name;
        const char* description;
        bool hasMaker;
        const char* reason;
    };
    // The reasons are the messages expected from add(). "first" counts as taken only because
    // twoScenes() has already added it.
    const Refusal refusals[] = {
        {"", "no name", true, "a scene needs a name"},
        {"two words", "a space", true, "the scene name \"two words\" has a space or a control character"},
        {"tab\there", "a tab", true, "the scene name \"tab\there\" has a space or a control character"},
        {"first", "taken", true, "the scene name \"first\" is taken"},
        {"quiet", "", true, "the scene \"quiet\" needs a one-line description"},
        {"tall", "two\nlines", true, "the scene \"tall\" needs a one-line description"},
        {"empty", "no maker", false, "the scene \"empty\" has no maker"},
    };
    for (const Refusal& r : refusals) {
        // A new registry for each row, so a scene wrongly accepted in one round can't change the
        // result of the next.
        SceneRegistry scenes = twoScenes();
        core::testing::expectException(
            [&] {
                // Both branches are written as SceneMaker because a function and an empty maker
                // share no type by themselves. The default-made one is the empty maker that must
                // be refused.
                scenes.add(r.name, r.description, r.hasMaker ? app::SceneMaker(noScene) : app::SceneMaker());
            },
            "SceneRegistry", r.reason);
        EXPECT_EQ(scenes.entries().size(), 2u) << r.name;
    }
}

}  // namespace

// --autopilot and --crash-at-km start the run unless --scene names another
// scene; --until-km sets where the autopilot stops.
TEST(CommandLine, TheAutopilotAndTheCrashStartTheRun) {
    // The scene has to be registered under the name "run", as the two options look for it; the
    // last check of this test leaves it out and expects status 2.
    SceneRegistry scenes = twoScenes();
    scenes.add("run", "the run", noScene);
    struct Row {
        std::vector<std::string> args;
        std::string scene;
        bool autopilot;
        int32_t untilKm;
        std::optional<int32_t> crashAtKm;
    };
    // Without --until-km the limit is 51. A crash alone opens the run but leaves the autopilot
    // off, and --until-km alone changes neither the scene nor the autopilot. Its 0 is accepted,
    // unlike a frame count of 0.
    const Row rows[] = {
        {{"--autopilot"}, "run", true, 51, std::nullopt},
        {{"--autopilot", "--until-km", "3"}, "run", true, 3, std::nullopt},
        {{"--crash-at-km", "2"}, "run", false, 51, 2},
        {{"--autopilot", "--scene", "other"}, "other", true, 51, std::nullopt},
        {{"--until-km", "0"}, "first", false, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        const CommandLine command = app::readCommandLine(r.args, scenes, "first");
        ASSERT_EQ(command.action, CommandLine::Action::Play) << command.err;
        EXPECT_EQ(command.options.scene->name, r.scene) << r.args[0];
        EXPECT_EQ(command.options.autopilot, r.autopilot) << r.args[0];
        EXPECT_EQ(command.options.untilKm, r.untilKm) << r.args[0];
        EXPECT_EQ(command.options.crashAtKm, r.crashAtKm) << r.args[0];
    }
    // Text that is no number, a negative value, 1000001 and a missing value are all refused. Each
    // row begins with the option at fault, since the error is expected to name bad[0].
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--until-km", "x"}, {"--until-km", "-1"}, {"--crash-at-km", "1000001"}, {"--crash-at-km"}}) {
        const CommandLine command = app::readCommandLine(bad, scenes, "first");
        EXPECT_EQ(command.action, CommandLine::Action::Exit) << bad[0];
        EXPECT_EQ(command.exitStatus, 2) << bad[0];
        EXPECT_NE(command.err.find(bad[0]), std::string::npos) << command.err;
    }
    // Without a run registered, the autopilot has nothing to start.
    EXPECT_EQ(app::readCommandLine({"--autopilot"}, twoScenes(), "first").exitStatus, 2);
}
