#pragma once
// The pictures the image picker offers: the PNG and JPEG files (by their
// .png, .jpg or .jpeg name, any case) directly in one folder, the player's
// pictures folder by default (core::picturesFolder(): $XDG_PICTURES_DIR …).
// Subfolders, links to folders and other files are not looked at. A link
// is followed only when it leads to a file inside the folder (its links and
// the folder's own resolved): a link out of it is skipped, so the picker
// never reads a file elsewhere through the pictures folder.
//
// Limits: files over kMaxPictureBytes are skipped, and only the first
// kMaxPictures of the rest by name are listed; what was skipped (those and
// the links out of the folder) is counted and told in one log line per scan. A folder that cannot be read
// gives an empty library (logged).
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
    size_t skippedAsLinksOut() const { return linksOut_; }

private:
    std::string folder_;
    std::vector<LibraryPicture> pictures_;
    size_t tooLarge_ = 0;
    size_t beyondCap_ = 0;
    size_t linksOut_ = 0;
};

}  // namespace ui
