// make_game_assets OUT_DIR [--only NAME...] [--contact-sheet FILE.png]
//
// Writes every picture, frame list, character map and data file the game
// loads into OUT_DIR. A full run writes into OUT_DIR.partial and renames it
// into place at the end, so an interrupted build never leaves half a bundle;
// --only writes just the named files straight into OUT_DIR (for looking at
// one picture while working on it). --contact-sheet lays every picture out on
// one page with its name.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tools/gameassets/ContactSheet.h"
#include "tools/gameassets/Families.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--only NAME...] [--contact-sheet FILE.png]\n", argv[0]);
        return 2;
    }
    const fs::path target = argv[1];
    std::set<std::string> only;
    std::string sheet;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--contact-sheet" && i + 1 < argc) {
            sheet = argv[++i];
        } else if (arg == "--only") {
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) only.insert(argv[++i]);
        } else {
            std::fprintf(stderr, "make_game_assets: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    const fs::path folder = only.empty() ? fs::path(target.string() + ".partial") : target;
    try {
        std::error_code ec;
        if (only.empty()) fs::remove_all(folder, ec);
        fs::create_directories(folder);
        gameassets::Output out(folder.string(), only);
        out.keepPictures(!sheet.empty());
        for (auto family :
             {gameassets::makeRoads, gameassets::makeBridges, gameassets::makeCars, gameassets::makePowerUps,
              gameassets::makeExplosion, gameassets::makeHud, gameassets::makeParticles,
              gameassets::makeCharacterMap, gameassets::makeScreens, gameassets::makeData,
              gameassets::makeSounds, gameassets::makeClientArt, gameassets::makeDashboardArt,
              gameassets::makeAchievementArt, gameassets::makeCommunityArt, gameassets::makeChallengeArt,
              gameassets::makeGamesArt, gameassets::makeMessagingArt, gameassets::makeSampleArt})
            family(out);
        for (const std::string& name : only)
            if (std::find(out.written().begin(), out.written().end(), name) == out.written().end())
                throw gameassets::GeneratorError("no asset is named " + name);
        if (!sheet.empty()) gameassets::writeContactSheet(sheet, out.pictures());
        if (only.empty()) {
            fs::remove_all(target, ec);
            fs::rename(folder, target);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_game_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
