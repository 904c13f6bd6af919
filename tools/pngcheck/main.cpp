// pngcheck FILE...: checks that each file is a PNG image (its signature and
// a decode through platform/gfx) and that not all its pixels are equal: a
// screenshot of a scene that drew nothing, or drew one flat colour, fails.
//
// pngcheck --compare REFERENCE FILE [--diff OUT.png]: FILE must pass the
// check above and match the reference picture exactly, pixel for pixel
// (PictureCompare.h); OUT.png (when given) shows where they differ.
//
// Prints one line per file; exit status 0 when every file passes, 1 when one
// does not, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/gfx/PngWriter.h"
#include "tools/pngcheck/PictureCompare.h"

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool hasPngSignature(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kPngSignature] = {};
    return in.read(head, sizeof head) && std::memcmp(head, kPngSignature, sizeof head) == 0;
}

// The decoded picture, or null with the reason in `failure`.
core::Ref<gfx::Image> load(const char* path, std::string* failure) {
    if (!hasPngSignature(path)) {
        *failure = "missing, unreadable or not a PNG file";
        return nullptr;
    }
    core::Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(path);
    if (!image || image->width() <= 0 || image->height() <= 0) {
        *failure = "a PNG file that cannot be decoded";
        return nullptr;
    }
    return image;
}

// The reason the file fails, or "" when it passes; `summary` describes it.
std::string check(const char* path, std::string* summary) {
    std::string failure;
    core::Ref<gfx::Image> image = load(path, &failure);
    if (!image) return failure;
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

int checkFiles(int count, char** paths) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        std::string summary;
        const std::string failure = check(paths[i], &summary);
        if (failure.empty()) {
            std::printf("pngcheck: %s: %s\n", paths[i], summary.c_str());
        } else {
            std::fprintf(stderr, "pngcheck: %s: %s\n", paths[i], failure.c_str());
            status = 1;
        }
    }
    return status;
}

int compare(const char* referencePath, const char* shotPath, const char* diffPath) {
    std::string summary;
    std::string failure = check(shotPath, &summary);
    if (!failure.empty()) {
        std::fprintf(stderr, "pngcheck: %s: %s\n", shotPath, failure.c_str());
        return 1;
    }
    core::Ref<gfx::Image> reference = load(referencePath, &failure);
    if (!reference) {
        std::fprintf(stderr, "pngcheck: reference %s: %s\n", referencePath, failure.c_str());
        return 1;
    }
    core::Ref<gfx::Image> shot = load(shotPath, &failure);
    const pngcheck::Comparison result =
        pngcheck::comparePictures({reference->width(), reference->height(), reference->rgba()},
                                  {shot->width(), shot->height(), shot->rgba()});
    if (diffPath && !result.diff.empty()) {
        std::string error;
        if (!gfx::writePngFile(diffPath, result.diff.data(), reference->width(), reference->height(), 4,
                               size_t(reference->width()) * 4, &error))
            std::fprintf(stderr, "pngcheck: cannot write %s: %s\n", diffPath, error.c_str());
    }
    if (!result.matches) {
        std::fprintf(stderr, "pngcheck: %s differs from %s: %s\n", shotPath, referencePath,
                     result.summary.c_str());
        return 1;
    }
    std::printf("pngcheck: %s matches %s: %s\n", shotPath, referencePath, result.summary.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--compare") == 0) {
        const bool withDiff = argc == 6 && std::strcmp(argv[4], "--diff") == 0;
        if (argc != 4 && !withDiff) {
            std::fprintf(stderr, "usage: pngcheck --compare REFERENCE.png FILE.png [--diff OUT.png]\n");
            return 2;
        }
        return compare(argv[2], argv[3], withDiff ? argv[5] : nullptr);
    }
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: pngcheck FILE.png... | pngcheck --compare REFERENCE.png FILE.png [--diff OUT.png]\n");
        return 2;
    }
    return checkFiles(argc - 1, argv + 1);
}
