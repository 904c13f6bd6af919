#pragma once
// The pictures the image picker offers: the PNG and JPEG files (by their
// .png, .jpg or .jpeg name, any case) directly in one folder, the player's
// pictures folder by default (core::picturesFolder(): $XDG_PICTURES_DIR …).
// Subfolders, links to folders and other files are not looked at.
//
// Limits: files over kMaxPictureBytes are skipped, and only the first
// kMaxPictures of the rest by name are listed; what was skipped is counted
// and told in one log line per scan. A folder that cannot be read gives an
// empty library (logged).
//
// A plain value; scan() reads the folder (any thread; it logs).
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct LibraryPicture {
    std::string path;
    std::string name;  // the file name
    uint64_t bytes = 0;
};

class PictureLibrary {
public:
    static constexpr size_t kMaxPictures = 500;
    static constexpr uint64_t kMaxPictureBytes = uint64_t(20) << 20;

    static PictureLibrary scan(const std::string& folder);

    const std::string& folder() const { return folder_; }
    // By file name.
    const std::vector<LibraryPicture>& pictures() const { return pictures_; }
    size_t skippedAsTooLarge() const { return tooLarge_; }
    size_t skippedBeyondTheCap() const { return beyondCap_; }

private:
    std::string folder_;
    std::vector<LibraryPicture> pictures_;
    size_t tooLarge_ = 0;
    size_t beyondCap_ = 0;
};

}  // namespace ui
