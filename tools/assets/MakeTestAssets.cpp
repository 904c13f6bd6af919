// make_test_assets FOLDER: writes the sample files into FOLDER (made if needed).
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gfx/testing/AssetMaker.h"

// Encodes one generated 100 by 30 picture as PNG, JPEG and TGA variants, then adds a single-colour
// palette PNG, two PVR mip chains and a short text in compressed forms. The pixels and text are
// computed here, so no input files are read. The output folder has to exist before the first
// write, and the closing message is printed after the last one.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    auto put = [&](const std::string& name, const assets::Bytes& data) {
        assets::writeFile(out + "/" + name, data);
    };
    using assets::Rgba;
    // The factors keep each channel within a byte: x stops at 99 and y at 29, so red peaks at 198,
    // green at 232, and blue falls no lower than 156. Alpha drops from 255 to 128 at x = 50,
    // giving both opaque and translucent pixels.
    const assets::Bytes picture = assets::pattern(100, 30, [](int x, int y) {
        return Rgba{uint8_t(x * 2), uint8_t(y * 8), uint8_t(255 - x), uint8_t(x < 50 ? 255 : 128)};
    });
    put("rgba.png", assets::encodePng(picture, 100, 30));
    put("rgb.png", assets::encodePng(picture, 100, 30, {PNG_COLOR_TYPE_RGB, 8}));
    put("rgba16.png", assets::encodePng(picture, 100, 30, {PNG_COLOR_TYPE_RGBA, 16}));
    // A PNG palette holds at most 256 colours and the shared picture has 3000 distinct ones, hence
    // the solid tile.
    put("palette.png", assets::encodePng(assets::solid(16, 16, Rgba{10, 200, 30, 255}), 16, 16,
                                         {PNG_COLOR_TYPE_PALETTE, 8}));
    put("gray4.png", assets::encodePng(picture, 100, 30, {PNG_COLOR_TYPE_GRAY, 4}));
    put("gray8.png", assets::encodePng(picture, 100, 30, {PNG_COLOR_TYPE_GRAY, 8}));
    put("grayalpha.png", assets::encodePng(picture, 100, 30, {PNG_COLOR_TYPE_GRAY_ALPHA, 8}));
    put("photo.jpg", assets::encodeJpeg(picture, 100, 30));
    put("photo-gray.JPEG", assets::encodeJpeg(picture, 100, 30, true));
    put("plain24.tga", assets::encodeTga(picture, 100, 30, {2, 24, false, ""}));
    put("plain32-top.tga", assets::encodeTga(picture, 100, 30, {2, 32, true, "id"}));
    put("gray.tga", assets::encodeTga(picture, 100, 30, {3, 8, false, ""}));
    put("rle32.tga", assets::encodeTga(picture, 100, 30, {10, 32, false, ""}));
    for (uint32_t bpp : {2u, 4u}) {
        std::vector<assets::Bytes> levels;
        for (uint32_t s = 64;; s /= 2) {
            levels.push_back(
                assets::pvrtcLevel(s, s, bpp, 0, assets::pvrtcColorWord({255, 0, 0, 255}, {0, 0, 255, 255})));
            // The loop header has no condition: sizes run 64, 32, 16, 8, 4, 2, 1, and without this
            // exit s would become 0 and stay there.
            if (s == 1) break;
        }
        put("red-" + std::to_string(bpp) + "bpp.pvr",
            assets::encodePvr(64, 64, levels, {bpp == 4 ? 25u : 24u}));
    }
    const assets::Bytes text(std::begin("sample data, sample data, sample data"),
                             std::end("sample data, sample data, sample data") - 1);
    put("sample.gz", assets::deflateBytes(text, true));
    put("sample.zlib", assets::deflateBytes(text, false));
    // Base64 of the same gzip form as sample.gz, not of the plain text.
    const std::string b64 = assets::base64Encode(assets::deflateBytes(text, true));
    put("sample.gz.b64", assets::Bytes(b64.begin(), b64.end()));
    std::printf("sample files written to %s\n", out.c_str());
    return 0;
}
