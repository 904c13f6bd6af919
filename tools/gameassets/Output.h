#pragma once
// Where the generator's files go: one folder, each file written once under
// its exact name (the bundle is case-sensitive); a name with slashes goes
// into the sub-folders it names, made as needed. Write failures and a name
// written twice throw GeneratorError.
#include <set>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "tools/gameassets/Paint.h"
#include "tools/gamesounds/SoundFiles.h"

namespace gameassets {

// PNG colour types: RGB 2 (opaque), RGBA 6, grey + alpha 4.
enum class PngKind { RGB, RGBA, GrayAlpha };

class Output {
public:
    // `only`: when not empty, the names to write; every other file is skipped.
    explicit Output(std::string folder, std::set<std::string> only = {});

    void png(const std::string& name, const Canvas& canvas, PngKind kind);
    void jpeg(const std::string& name, const Canvas& canvas, float quality);
    void plist(const std::string& name, const core::Value& value);
    // Renders a sound (tools/gamesounds) and writes it under its name.
    void sound(const gamesounds::SoundFile& file);
    // Whether a file of this name is wanted (callers may skip expensive work).
    bool wants(const std::string& name) const { return only_.empty() || only_.count(name) > 0; }

    // Names written so far, in order, and the canvases kept for the contact sheet.
    const std::vector<std::string>& written() const { return written_; }
    struct Picture {
        std::string name;
        std::vector<uint8_t> rgba;
        int width, height;
    };
    void keepPictures(bool keep) { keepPictures_ = keep; }
    const std::vector<Picture>& pictures() const { return pictures_; }

private:
    std::string path(const std::string& name);
    void record(const std::string& name, const Canvas& canvas);
    std::string folder_;
    std::set<std::string> only_;
    std::set<std::string> seen_;
    std::vector<std::string> written_;
    bool keepPictures_ = false;
    std::vector<Picture> pictures_;
};

}  // namespace gameassets
