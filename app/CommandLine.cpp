/*
 * Turns the program's arguments into a CommandLine that says either to play, with filled options,
 * or to exit, with a status and the text for each output. readCommandLine goes through the
 * arguments once from left to right and passes values to the small is... and read... helpers,
 * which report success and write through a pointer. The first bad argument ends the reading with
 * status 2. Help, the scene list and the scene's name are dealt with after the loop, when the
 * whole line has been checked. Nothing is printed here: the caller gets the text.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/core/Format.h"

namespace app {

namespace {

// The program's name as the player typed it and the scene it plays by default.
struct Invocation {
    // Both are views and not copies, so the caller's text has to outlive the reading. They need
    // not end in a zero byte, which is why usage prints them with a length.
    std::string_view program;
    std::string_view defaultScene;
};

// Each %.*s takes a length as int and then a pointer, so the arguments after the text must keep
// the order of the placeholders. The defaults shown come from the constants the program uses, so
// they cannot drift from the text.
std::string usage(const Invocation& invocation) {
    const int nameWidth = static_cast<int>(invocation.program.size());
    return core::format(
        "usage: %.*s [--headless] [--frames N] [--scene NAME] [--seed N]\n"
        "    [--tap X,Y@FRAME]... [--tap-text TEXT@FRAME]...\n"
        "    [--wheel X,Y,STEPS@FRAME]...\n"
        "    [--screenshot FILE.png[@FRAME]]...\n"
        "    [--autopilot [--until-km K]] [--crash-at-km K]\n"
        "       %.*s --list-scenes\n"
        "  --headless          play without a window (also when there is no display)\n"
        "  --frames N          stop after N frames (headless default %llu; windowed: until closed)\n"
        "  --screenshot FILE[@FRAME]\n"
        "                      write frame FRAME (from 1; default the last) as a PNG file; repeatable\n"
        "  --tap X,Y@FRAME     tap at X,Y (points from the top left) after frame FRAME; repeatable\n"
        "  --tap-text TEXT@FRAME\n"
        "                      tap the visible control showing TEXT (or labelled so) after frame\n"
        "                      FRAME; the run fails when none shows then; repeatable\n"
        "  --wheel X,Y,STEPS@FRAME\n"
        "                      turn the wheel STEPS steps over X,Y after frame FRAME (negative\n"
        "                      scrolls a list down); repeatable, in order with the taps\n"
        "  --seed N            seed every random draw with N; the clock steps 1/60 s per frame\n"
        "  --autopilot         steer the run; headless, play until the distance passes --until-km\n"
        "  --until-km K        where the autopilot stops (default %d); it exits 1 on a crash before\n"
        "  --crash-at-km K     crash the car once the distance reaches K (for checks of the game over)\n"
        "  --scene NAME        start with that scene (default: %.*s; with --autopilot or\n"
        "                      --crash-at-km: %s)\n"
        "  --list-scenes       print the scenes by group (the game's screens, demos, the dashboard's):\n"
        "                      a heading line starting with a blank, then per scene its name, two\n"
        "                      spaces, its description\n",
        nameWidth, invocation.program.data(), nameWidth, invocation.program.data(),
        static_cast<unsigned long long>(kHeadlessFrames), kDefaultUntilKm,
        static_cast<int>(invocation.defaultScene.size()), invocation.defaultScene.data(), kRunScene);
}

// The scenes' binary that holds what this one lacks.
constexpr const char* kScenesProgram = "varnotrek-scenes";

// For a registry without the dashboard's scenes (the game's own): where
// they are, one line starting with a blank ("" for the scenes' binary).
std::string scenesElsewhere(const SceneRegistry& scenes) {
    for (const SceneEntry& entry : scenes.entries())
        if (entry.group == kDashboardGroup) return "";
    // Both lines begin with a blank, like the group headings in the scene list, so a script that
    // picks scene names from the list can pass over them in the same way.
    return core::format(
        " The demos and the online dashboard's screens are scenes of %s, which takes the\n"
        " same words (%s --list-scenes lists every scene).\n",
        kScenesProgram, kScenesProgram);
}

CommandLine exitWith(int status, std::string out, std::string err) {
    CommandLine result;
    result.action = CommandLine::Action::Exit;
    result.exitStatus = status;
    result.out = std::move(out);
    result.err = std::move(err);
    return result;
}

// For mistakes in the arguments themselves: status 2, the reason on one line and the usage after
// it. An unknown scene is answered separately, with the scenes' names in place of the usage.
CommandLine badCommandLine(const std::string& why, const Invocation& invocation) {
    return exitWith(2, "", std::string(invocation.program) + ": " + why + "\n" + usage(invocation));
}

// The first character must be a digit because strtoull itself would accept leading blanks and a
// sign. The text must also be used up to its end: "12" passes, while "12x", "-3", "0" and "" fail.
// The value is written on success only.
bool isWholeNumberAboveZero(const std::string& text, uint64_t* value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || n == 0) return false;
    *value = n;
    return true;
}

// Like the check above, but zero is allowed and a number too large for the type is refused. errno
// is cleared first because strtoull sets it on overflow and leaves it alone on success, so an
// older ERANGE would be taken for this call's.
bool isWholeNumber(const std::string& text, uint64_t* value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return false;
    *value = n;
    return true;
}

// Takes a finite decimal such as "12", "-3.5" or ".5". The test of the first character keeps out
// blanks, "+", "inf" and "nan", which strtof would accept; "-inf" and numbers too large for a
// float get past it and are stopped by isfinite.
bool isPoint(const std::string& text, float* value) {
    if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// "X,Y@FRAME".
bool readTap(const std::string& text, Tap* tap) {
    // For "10,20.5@30" the comma is at 2 and the '@' at 7, which gives x = 10, y = 20.5 and frame
    // 30. A failure may leave the tap partly filled, so callers must drop it.
    const size_t comma = text.find(','), at = text.find('@');
    if (comma == std::string::npos || at == std::string::npos || at < comma) return false;
    return isPoint(text.substr(0, comma), &tap->x) &&
           isPoint(text.substr(comma + 1, at - comma - 1), &tap->y) &&
           isWholeNumberAboveZero(text.substr(at + 1), &tap->frame);
}

// "X,Y,STEPS@FRAME", STEPS not zero.
bool readWheel(const std::string& text, Tap* tap) {
    // Cuts the steps out and lets readTap read the rest: "100,200,-3@60" becomes "100,200@60" plus
    // wheel = -3. Without any comma the inner find gives npos, and npos + 1 wraps to 0, so the
    // outer search starts at the front and finds none either.
    const size_t second = text.find(',', text.find(',') + 1), at = text.find('@');
    if (second == std::string::npos || at == std::string::npos || at < second) return false;
    return readTap(text.substr(0, second) + text.substr(at), tap) &&
           isPoint(text.substr(second + 1, at - second - 1), &tap->wheel) && tap->wheel != 0;
}

// "TEXT@FRAME": the last '@' marks the frame, so TEXT may hold one.
bool readTextTap(const std::string& text, Tap* tap) {
    // "me@home@12" gives the text "me@home" and frame 12. An '@' in first place would leave no
    // text to look for, so it is refused.
    const size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    tap->text = text.substr(0, at);
    return isWholeNumberAboveZero(text.substr(at + 1), &tap->frame);
}

// "FILE" or "FILE@FRAME" (the last '@' followed by digits only marks a frame).
bool readScreenshot(const std::string& text, Screenshot* shot) {
    const size_t at = text.rfind('@');
    shot->file = text;
    shot->frame = 0;
    if (at == std::string::npos) return true;
    const std::string frame = text.substr(at + 1);
    if (frame.find_first_not_of("0123456789") != std::string::npos) return true;  // part of the name
    shot->file = text.substr(0, at);
    return !shot->file.empty() && isWholeNumberAboveZero(frame, &shot->frame);
}

// "Tab > Text > Text": the parts without their outer blanks, empty parts dropped.
std::vector<std::string> splitStartPath(const std::string& text) {
    // " Home >  > Top scores " gives "Home" and "Top scores": the piece between the two separators
    // is empty and dropped. Text with nothing but blanks gives an empty list, which the caller
    // refuses.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t to = text.find(" > ", from);
        const std::string part = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        const size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos)
            parts.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
        if (to == std::string::npos) return parts;
        from = to + 3;
    }
}

}  // namespace

// Reads the arguments in one pass, then settles what depends on several of them. An option given
// twice keeps its last value, except for screenshots, taps, wheel turns and --crawl-skip, which
// add up.
CommandLine readCommandLine(const std::vector<std::string>& args, const SceneRegistry& scenes,
                            std::string_view defaultScene, std::string_view program) {
    const Invocation invocation{program, defaultScene};
    PlayOptions options;
    // True only for a start without any arguments; even a lone --headless makes it false.
    options.playersLaunch = args.empty();
    std::optional<std::string> sceneName;
    bool help = false;
    bool list = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every option whose branch below reads args[++i] must be listed here, because the check
        // that follows is what guarantees that the next element exists and is not empty. A new
        // option with a value needs an entry in both places.
        const bool takesValue = arg == "--frames" || arg == "--screenshot" || arg == "--scene" ||
                                arg == "--seed" || arg == "--tap" || arg == "--tap-text" ||
                                arg == "--wheel" || arg == "--until-km" || arg == "--crash-at-km" ||
                                arg == "--crawl" || arg == "--crawl-depth" || arg == "--crawl-alike" ||
                                arg == "--crawl-skip";
        if (takesValue && (i + 1 >= args.size() || args[i + 1].empty()))
            return badCommandLine("missing value for \"" + arg + "\"", invocation);
        // Help is only noted, so a mistake later on the line is still reported in its place.
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--list-scenes") {
            list = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const std::string& text = args[++i];
            if (!isWholeNumberAboveZero(text, &options.frames))
                return badCommandLine("--frames needs a whole number above 0, not \"" + text + "\"",
                                      invocation);
        } else if (arg == "--screenshot") {
            const std::string& text = args[++i];
            Screenshot shot;
            if (!readScreenshot(text, &shot))
                return badCommandLine(
                    "--screenshot needs FILE or FILE@FRAME (FRAME from 1), not \"" + text + "\"", invocation);
            options.screenshots.push_back(shot);
        } else if (arg == "--tap" || arg == "--tap-text" || arg == "--wheel") {
            const std::string& text = args[++i];
            const bool byText = arg == "--tap-text", byWheel = arg == "--wheel";
            Tap tap;
            if (!(byText ? readTextTap(text, &tap) : byWheel ? readWheel(text, &tap) : readTap(text, &tap)))
                return badCommandLine(arg + " needs " +
                                          (byText    ? "TEXT@FRAME (FRAME from 1)"
                                           : byWheel ? "X,Y,STEPS@FRAME (STEPS not 0, FRAME from 1)"
                                                     : "X,Y@FRAME (FRAME from 1)") +
                                          ", not \"" + text + "\"",
                                      invocation);
            // Taps, text taps and wheel turns share one list, which keeps them in the order they
            // were typed.
            options.taps.push_back(tap);
        } else if (arg == "--seed") {
            const std::string& text = args[++i];
            uint64_t seed = 0;
            // Read as 64 bits and then limited to 32, so the cast below loses nothing: 4294967295
            // passes and 4294967296 is refused.
            if (!isWholeNumber(text, &seed) || seed > 0xFFFFFFFFu)
                return badCommandLine(
                    "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"", invocation);
            options.seed = static_cast<unsigned>(seed);
        } else if (arg == "--scene") {
            sceneName = args[++i];
        } else if (arg == "--autopilot") {
            options.autopilot = true;
        } else if (arg == "--until-km" || arg == "--crash-at-km") {
            const std::string& text = args[++i];
            uint64_t km = 0;
            // The limit keeps the value well inside int32_t. Of the two targets below only the
            // chosen one is evaluated, so crashAtKm is created for --crash-at-km alone, and a 0
            // given there still counts as set.
            if (!isWholeNumber(text, &km) || km > 1000000)
                return badCommandLine(arg + " needs a whole number from 0 to 1000000, not \"" + text + "\"",
                                      invocation);
            (arg == "--until-km" ? options.untilKm : options.crashAtKm.emplace()) = static_cast<int32_t>(km);
        } else if (arg == "--crawl") {
            // Whichever crawl option comes first creates the crawl settings and the later ones add
            // to them, so they may stand in any order.
            CrawlOptions& crawl = options.crawl ? *options.crawl : options.crawl.emplace();
            crawl.start = splitStartPath(args[++i]);
            if (crawl.start.empty())
                return badCommandLine("--crawl needs a tab's name, not \"" + args[i] + "\"", invocation);
        } else if (arg == "--crawl-depth" || arg == "--crawl-alike") {
            const std::string& text = args[++i];
            uint64_t n = 0;
            if (!isWholeNumberAboveZero(text, &n) || n > 100)
                return badCommandLine(arg + " needs a whole number from 1 to 100, not \"" + text + "\"",
                                      invocation);
            CrawlOptions& crawl = options.crawl ? *options.crawl : options.crawl.emplace();
            (arg == "--crawl-depth" ? crawl.depth : crawl.alikeRows) = static_cast<int>(n);
        } else if (arg == "--crawl-skip") {
            (options.crawl ? *options.crawl : options.crawl.emplace()).skip.push_back(args[++i]);
        } else {
            return badCommandLine("unknown argument \"" + arg + "\"", invocation);
        }
    }
    // Checked after the loop because --crawl may follow the options that need it. An empty start
    // here means --crawl was not given, as an empty path has already been refused.
    if (options.crawl && options.crawl->start.empty())
        return badCommandLine("--crawl-depth, --crawl-alike and --crawl-skip need --crawl", invocation);
    const std::string elsewhere = scenesElsewhere(scenes);
    // Help goes before the list when both are asked for, and both go before the scene is looked
    // up, so an unknown scene name does not get in their way.
    if (help) return exitWith(0, usage(invocation) + elsewhere, "");
    if (list) return exitWith(0, scenes.listing() + (elsewhere.empty() ? "" : "\n" + elsewhere), "");
    // A scene named by the player wins. Otherwise the autopilot and the planned crash choose
    // kRunScene, and everything else gets the caller's default.
    if (!sceneName)
        sceneName =
            std::string(options.autopilot || options.crashAtKm ? std::string_view(kRunScene) : defaultScene);
    options.scene = scenes.find(*sceneName);
    if (!options.scene)
        return exitWith(2, "",
                        std::string(program) + ": unknown scene \"" + *sceneName +
                            "\"; the scenes are: " + scenes.names() + " (see --list-scenes)\n" + elsewhere);
    CommandLine result;
    result.action = CommandLine::Action::Play;
    result.options = options;
    return result;
}

}  // namespace app
