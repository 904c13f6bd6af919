// make_sprite_assets FOLDER: writes the sprite and label test assets (the same
// files the tests make at run time) into FOLDER, for looking at them.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "engine/testing/SpriteAssets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        testassets::writeSpriteSheet(argv[1], "sheet");
        testassets::writeCharMap(argv[1], "digits");
        testassets::writeBitmapFont(argv[1], "dejavu");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sprite_assets: %s\n", e.what());
        return 1;
    }
    std::printf(
        "wrote sheet.png, sheet.plist, sheet0.png, sheet0.plist, digits.png, dejavu.fnt, dejavu.png\n");
    return 0;
}
