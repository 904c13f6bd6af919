// pngcheck FILE...: checks that each file is a PNG image (its signature and
// a decode through platform/gfx) and that not all its pixels are equal: a
// screenshot of a scene that drew nothing, or drew one flat colour, fails.
//
// Prints one line per file; exit status 0 when every file passes, 1 when one
// does not, 2 without a file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gfx/Image.h"

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool hasPngSignature(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kPngSignature] = {};
    return in.read(head, sizeof head) && std::memcmp(head, kPngSignature, sizeof head) == 0;
}

// The reason the file fails, or "" when it passes; `summary` describes it.
std::string check(const char* path, std::string* summary) {
    if (!hasPngSignature(path)) return "missing, unreadable or not a PNG file";
    core::Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(path);
    if (!image || image->width() <= 0 || image->height() <= 0) return "a PNG file that cannot be decoded";
    const size_t bytes = static_cast<size_t>(image->width()) * static_cast<size_t>(image->height()) * 4;
    const uint8_t* rgba = image->rgba();
    size_t first = 4;
    while (first < bytes && std::memcmp(rgba + first, rgba, 4) == 0) first += 4;
    char colour[10];
    std::snprintf(colour, sizeof colour, "%02X%02X%02X%02X", rgba[0], rgba[1], rgba[2], rgba[3]);
    if (first >= bytes)
        return std::to_string(image->width()) + " x " + std::to_string(image->height()) +
               " pixels, all of one colour #" + colour;
    *summary = std::to_string(image->width()) + " x " + std::to_string(image->height()) +
               " PNG, more than one colour";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pngcheck FILE.png...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string summary;
        const std::string failure = check(argv[i], &summary);
        if (failure.empty()) {
            std::printf("pngcheck: %s: %s\n", argv[i], summary.c_str());
        } else {
            std::fprintf(stderr, "pngcheck: %s: %s\n", argv[i], failure.c_str());
            status = 1;
        }
    }
    return status;
}
