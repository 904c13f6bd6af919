#pragma once
// Where each player's profile picture comes from, for the picture endpoints
// (endpoints/Users.cpp): the source ("Upload", "FbauthCredential",
// "TwitterCredential"), the last uploaded JPEG (empty: the default icon) with
// its size read from its frame header, and a stamp per credential type that
// changes whenever that credential's picture does ("profile_picture_updated_at").
// An upload changes the own picture's stamp; a refresh request changes every
// linked network's stamp and the own picture's, unless a test froze the
// pictures (freeze), when nothing ever changes.
//
// Threads: any; every public member takes the state's own lock.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

class ProfilePictures {
public:
    struct Upload {
        std::string jpeg;  // the bytes as received; empty for the default icon
        int width = 0, height = 0;
    };

    // "Upload" until the player picks a network.
    std::string source(int user);
    void setSource(int user, const std::string& source);
    // Keeps the picture (or none) and changes the own picture's stamp.
    void upload(int user, Upload picture);
    std::optional<Upload> lastUpload(int user);
    // The stamp of a credential type's picture ("1" at first).
    std::string stamp(int user, const std::string& type);
    // Changes the stamps of `types` (unless frozen).
    void refresh(int user, const std::vector<std::string>& types);
    void freeze(bool frozen);
    int refreshCount(int user);

    // The pixel size in a JPEG's first frame header; none when the bytes are
    // not a JPEG or end before one.
    static std::optional<std::pair<int, int>> jpegSize(const std::string& bytes);

private:
    void bumpLocked(int user, const std::string& type);

    std::mutex mutex_;
    bool frozen_ = false;
    std::map<int, std::string> sources_;
    std::map<int, Upload> uploads_;
    std::map<std::pair<int, std::string>, int> stamps_;
    std::map<int, int> refreshes_;
};

}  // namespace testserver
