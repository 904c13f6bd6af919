/*
 * Encodes pictures, property lists and sounds and writes them below one folder. Each writer asks
 * wants() first, so a skipped name leaves no trace, and then gets its target from path(). That
 * call also claims the name and makes the folders, so it must run just once per file. Pictures go
 * on to record() after a successful write.
 */
#include "tools/gameassets/Output.h"

#include <filesystem>

#include "platform/core/Documents.h"
#include "platform/core/PropertyList.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"

namespace gameassets {

Output::Output(std::string folder, std::set<std::string> only)
    : folder_(std::move(folder)), only_(std::move(only)) {}

std::string Output::path(const std::string& name) {
    // The name is claimed before anything is written, so it stays in seen_ and written_ even if
    // the write then fails.
    if (!seen_.insert(name).second) throw GeneratorError(name + ": written twice");
    written_.push_back(name);
    const std::string full = folder_ + "/" + name;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), error);
    if (error) throw GeneratorError(name + ": " + error.message());
    return full;
}

void Output::record(const std::string& name, const Canvas& canvas) {
    // Copies the pixels, so the canvas need not outlive the call; pictures written before
    // keepPictures(true) are not collected.
    if (keepPictures_) pictures_.push_back({name, canvas.rgba(), canvas.width(), canvas.height()});
}

void Output::png(const std::string& name, const Canvas& canvas, PngKind kind) {
    if (!wants(name)) return;
    const std::vector<uint8_t> rgba = canvas.rgba();
    const size_t n = size_t(canvas.width()) * canvas.height();
    std::vector<uint8_t> px;
    int channels = 4;
    switch (kind) {
        case PngKind::RGBA:
            px = rgba;
            break;
        case PngKind::RGB:
            channels = 3;
            px.resize(n * 3);
            for (size_t i = 0; i < n; ++i) {
                // This format has no alpha channel to carry transparency, so a single pixel below
                // 255 stops the picture before its name is claimed.
                if (rgba[i * 4 + 3] != 255)
                    throw GeneratorError(name + ": an opaque picture has a clear pixel");
                for (int k = 0; k < 3; ++k) px[i * 3 + size_t(k)] = rgba[i * 4 + size_t(k)];
            }
            break;
        case PngKind::GrayAlpha:
            channels = 2;
            px.resize(n * 2);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = &rgba[i * 4];
                // Integer luma: the weights add up to 1000 and the 500 rounds to nearest, so white
                // stays 255 and pure red gives 76745 / 1000 = 76.
                px[i * 2] = uint8_t((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
                px[i * 2 + 1] = p[3];
            }
            break;
    }
    std::string error;
    if (!gfx::writePngFile(path(name), px.data(), canvas.width(), canvas.height(), channels,
                           size_t(canvas.width()) * size_t(channels), &error))
        throw GeneratorError(name + ": " + error);
    record(name, canvas);
}

void Output::jpeg(const std::string& name, const Canvas& canvas, float quality) {
    if (!wants(name)) return;
    const std::vector<uint8_t> rgba = canvas.rgba();
    std::vector<uint8_t> bytes;
    std::string error;
    // Encoding comes first, and the || stops there on failure, so path() claims no name for a
    // picture that could not be encoded.
    if (!gfx::encodeJpeg(rgba.data(), canvas.width(), canvas.height(), 4, size_t(canvas.width()) * 4, quality,
                         &bytes, &error) ||
        !core::writeFileAtomically(path(name), bytes, &error))
        throw GeneratorError(name + ": " + error);
    record(name, canvas);
}

void Output::plist(const std::string& name, const core::Value& value) {
    if (!wants(name)) return;
    core::Error error;
    if (!core::writePropertyListFile(value, path(name), core::PropertyListFormat::XML, &error))
        throw GeneratorError(name + ": " + error.message);
}

void Output::sound(const gamesounds::SoundFile& file) {
    if (!wants(file.name)) return;
    try {
        gamesounds::writeSoundFile(path(file.name), file);
    } catch (const gamesounds::SoundError& e) {
        // Rethrown as GeneratorError so that callers have one error type to catch.
        throw GeneratorError(e.what());
    }
}

}  // namespace gameassets
