/*
 * Keeps each player's picture source, last upload and change counters in maps behind one mutex,
 * and reads the pixel size out of JPEG bytes. The counters become the stamps that callers compare:
 * an upload raises the own picture's, a refresh raises those of the types it is given. Freezing
 * holds back the refresh path only.
 */
#include "tools/testserver/ProfilePictures.h"

namespace testserver {

std::string ProfilePictures::source(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = sources_.find(user);
    return it == sources_.end() ? std::string("Upload") : it->second;
}

void ProfilePictures::setSource(int user, const std::string& source) {
    std::lock_guard<std::mutex> g(mutex_);
    sources_[user] = source;
}

void ProfilePictures::upload(int user, Upload picture) {
    std::lock_guard<std::mutex> g(mutex_);
    uploads_[user] = std::move(picture);
    sources_[user] = "Upload";
    // Counts directly and not through bumpLocked, so an upload changes the stamp even while
    // frozen.
    stamps_[{user, "http_basic"}] += 1;
}

std::optional<ProfilePictures::Upload> ProfilePictures::lastUpload(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = uploads_.find(user);
    if (it == uploads_.end()) return std::nullopt;
    return it->second;
}

std::string ProfilePictures::stamp(int user, const std::string& type) {
    std::lock_guard<std::mutex> g(mutex_);
    // A missing counter is created as 0, so the first answer is "1", and "2" after one change.
    return std::to_string(1 + stamps_[{user, type}]);
}

// The caller holds the mutex; locking again here would deadlock.
void ProfilePictures::bumpLocked(int user, const std::string& type) {
    if (!frozen_) stamps_[{user, type}] += 1;
}

void ProfilePictures::refresh(int user, const std::vector<std::string>& types) {
    std::lock_guard<std::mutex> g(mutex_);
    // Counted even while frozen, so a test can see that the request arrived although no stamp
    // moved.
    refreshes_[user] += 1;
    for (const std::string& type : types) bumpLocked(user, type);
}

void ProfilePictures::freeze(bool frozen) {
    std::lock_guard<std::mutex> g(mutex_);
    frozen_ = frozen;
}

int ProfilePictures::refreshCount(int user) {
    std::lock_guard<std::mutex> g(mutex_);
    return refreshes_[user];
}

std::optional<std::pair<int, int>> ProfilePictures::jpegSize(const std::string& bytes) {
    // char may be signed; without the cast 0xFF would compare as -1.
    const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    size_t i = 2;
    while (i + 4 <= bytes.size()) {
        if (at(i) != 0xFF) return std::nullopt;
        const unsigned marker = at(i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Big-endian, and it counts its own two bytes but not the marker: 00 10 is 16, so the next
        // marker is 18 bytes on.
        const size_t length = (size_t(at(i + 2)) << 8) | at(i + 3);
        // Start-of-frame markers C0-CF, but C4 (tables), C8 (reserved) and CC (arithmetic tables).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker 2, length 2, precision 1, height 2 and width 2 make the 9 bytes needed.
            if (i + 9 > bytes.size() || length < 7) return std::nullopt;
            // Height is stored before width: 01 2C 01 90 is 300 high and 400 wide, returned as
            // (400, 300).
            const int height = (at(i + 5) << 8) | at(i + 6);
            const int width = (at(i + 7) << 8) | at(i + 8);
            return std::make_pair(width, height);
        }
        // At the end of the image or the start of the scan data no frame header can follow in
        // order, and a length below 2 cannot even cover itself.
        if (marker == 0xD9 || marker == 0xDA || length < 2) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace testserver
