#include "app/CommandLine.h"

#include <cstdlib>

#include "platform/core/Format.h"

namespace app {

namespace {

std::string usage(std::string_view defaultScene) {
    return core::format(
        "usage: varnotrek [--headless] [--frames N] [--screenshot FILE.png] [--scene NAME]\n"
        "       varnotrek --list-scenes\n"
        "  --headless          play without a window (also when there is no display)\n"
        "  --frames N          stop after N frames (headless default %llu; windowed: until closed)\n"
        "  --screenshot FILE   write the last frame as a PNG file\n"
        "  --scene NAME        start with that scene (default: %.*s)\n"
        "  --list-scenes       print the scenes, one per line: name, two spaces, description\n",
        static_cast<unsigned long long>(kHeadlessFrames), static_cast<int>(defaultScene.size()),
        defaultScene.data());
}

CommandLine exitWith(int status, std::string out, std::string err) {
    CommandLine result;
    result.action = CommandLine::Action::Exit;
    result.exitStatus = status;
    result.out = std::move(out);
    result.err = std::move(err);
    return result;
}

CommandLine badCommandLine(const std::string& why, std::string_view defaultScene) {
    return exitWith(2, "", "varnotrek: " + why + "\n" + usage(defaultScene));
}

bool isWholeNumberAboveZero(const std::string& text, uint64_t* value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || n == 0) return false;
    *value = n;
    return true;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& args, const SceneRegistry& scenes,
                            std::string_view defaultScene) {
    PlayOptions options;
    std::string sceneName(defaultScene);
    bool help = false;
    bool list = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--frames" || arg == "--screenshot" || arg == "--scene";
        if (takesValue && (i + 1 >= args.size() || args[i + 1].empty()))
            return badCommandLine("missing value for \"" + arg + "\"", defaultScene);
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
                                      defaultScene);
        } else if (arg == "--screenshot") {
            options.screenshot = args[++i];
        } else if (arg == "--scene") {
            sceneName = args[++i];
        } else {
            return badCommandLine("unknown argument \"" + arg + "\"", defaultScene);
        }
    }
    if (help) return exitWith(0, usage(defaultScene), "");
    if (list) return exitWith(0, scenes.listing(), "");
    options.scene = scenes.find(sceneName);
    if (!options.scene)
        return exitWith(2, "",
                        "varnotrek: unknown scene \"" + sceneName + "\"; the scenes are: " + scenes.names() +
                            " (see --list-scenes)\n");
    CommandLine result;
    result.action = CommandLine::Action::Play;
    result.options = options;
    return result;
}

}  // namespace app
