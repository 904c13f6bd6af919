/*
 * Builds the picker's list in one pass over the folder, then sorts and caps it. Each directory
 * entry goes through the tests in turn: regular file with a picture extension, link target inside
 * the folder, size. What fails the link or size test is only counted. The counts end up in the
 * returned library and in a single log line. An unreadable folder returns early with the folder's
 * name set and no pictures.
 */
#include "platform/ui/pickers/PictureLibrary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace ui {
namespace {

bool hasPictureExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char of a non-ASCII name can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// Whether `path`, a link, leads to a file inside `folder` (the folder's own
// path with its links resolved): every link on the way followed, and no
// ".." left to climb out by.
bool linkStaysInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) return false;
    auto inside = target.begin();
    // Compares whole path components, not characters: for the folder /a/Pics, the target
    // /a/Pics2/x.png fails at "Pics2", while /a/Pics/sub/x.png passes.
    for (const std::filesystem::path& part : folder) {
        if (inside == target.end() || *inside != part) return false;
        ++inside;
    }
    // A target equal to the folder itself has no component left over and does not count as inside.
    return inside != target.end();
}

}  // namespace

PictureLibrary PictureLibrary::scan(const std::string& folder) {
    PictureLibrary library;
    library.folder_ = folder;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        core::log("ImagePicker: the pictures folder %s cannot be read: %s", folder.c_str(),
                  error.message().c_str());
        return library;
    }
    std::error_code canonicalError;
    const std::filesystem::path resolvedFolder = std::filesystem::canonical(folder, canonicalError);
    std::vector<LibraryPicture> found;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        std::error_code statError;
        if (!entry.is_regular_file(statError) || !hasPictureExtension(entry.path())) continue;
        // If the folder's own path could not be resolved there is nothing to compare with, so
        // every link that got this far is counted as leading out.
        if (entry.is_symlink(statError) &&
            (canonicalError || !linkStaysInside(entry.path(), resolvedFolder))) {
            ++library.linksOut_;
            continue;
        }
        const uint64_t bytes = entry.file_size(statError);
        if (statError) continue;
        if (bytes > kMaxPictureBytes) {
            ++library.tooLarge_;
            continue;
        }
        found.push_back({entry.path().string(), entry.path().filename().string(), bytes});
    }
    // Sorting comes before the cap, so which pictures are dropped does not depend on directory
    // order. With 520 found, the last 20 by name go. Names compare by character code, so "B.png"
    // precedes "a.png".
    std::sort(found.begin(), found.end(),
              [](const LibraryPicture& a, const LibraryPicture& b) { return a.name < b.name; });
    if (found.size() > kMaxPictures) {
        library.beyondCap_ = found.size() - kMaxPictures;
        found.resize(kMaxPictures);
    }
    library.pictures_ = std::move(found);
    if (library.tooLarge_ || library.beyondCap_ || library.linksOut_)
        core::log(
            "ImagePicker: in %s, %zu pictures over %llu MB and %zu beyond the first %zu were skipped, and "
            "%zu "
            "links out of the folder not followed",
            folder.c_str(), library.tooLarge_, static_cast<unsigned long long>(kMaxPictureBytes >> 20),
            library.beyondCap_, kMaxPictures, library.linksOut_);
    return library;
}

}  // namespace ui
