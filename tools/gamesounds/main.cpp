// make_game_sounds OUT_DIR [--only NAME...]
//
// Synthesises every effect and tune the game plays and writes them into
// OUT_DIR (created when missing) under the names the game loads; --only
// writes just the named files. Each file appears whole or not at all.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "tools/gamesounds/SoundFiles.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--only NAME...]\n", argv[0]);
        return 2;
    }
    std::set<std::string> only;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--only") {
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) only.insert(argv[++i]);
        } else {
            std::fprintf(stderr, "make_game_sounds: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    try {
        std::filesystem::create_directories(argv[1]);
        const auto written = gamesounds::writeGameSounds(
            argv[1], [&](const std::string& name) { return only.empty() || only.count(name) > 0; });
        for (const std::string& name : only)
            if (std::find(written.begin(), written.end(), name) == written.end())
                throw gamesounds::SoundError("no sound is named " + name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_game_sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
