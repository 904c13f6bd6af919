#pragma once
// The application's documents folder, where saved pictures and the score file
// go: $VARNOTREK_DOCUMENTS when set to an absolute path, else
// $XDG_DATA_HOME/varnotrek/Documents, or ~/.local/share/varnotrek/Documents
// when XDG_DATA_HOME is unset, empty or not absolute.
//
// documentPath() joins a file name to that folder and refuses any name that
// could reach outside it (empty, ".", "..", a '/' or a NUL byte), so what a
// caller is given can never name another file.
//
// writeFileAtomically() is the project's one durable writer: it writes a
// temporary file of its own beside the target ("NAME.partial.XXXXXX"),
// fsyncs it, renames it over the target and fsyncs the folder. A reader sees
// either the old file or the new one whole, also after the writer is killed
// or the machine loses power; a failure removes the temporary and keeps the
// old file. Without a mode in its options a new file gets mode 0644 and a
// replaced one keeps its mode; with one (0600 for secrets) the file has
// exactly that mode, new or replaced, from its first byte on (the temporary
// is made 0600 and changed before anything is written). A
// writer killed mid-write leaves its temporary behind;
// removeLeftoverTemporaries() clears them at the owner's next start.
// Any thread.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {

std::string documentsDirectory();

// False, with the reason in `error` (when given), for a name that is not a
// plain file name.
bool documentPath(const std::string& name, std::string* path, std::string* error = nullptr);

struct WriteOptions {
    // Make missing parent folders (mode 0777 less the umask); otherwise a
    // missing parent folder is a failure.
    bool createParents = false;
    // The file's permission bits (e.g. 0600), whatever the umask and the old
    // file's mode; unset: 0644 for a new file, a replaced one keeps its own.
    std::optional<mode_t> mode;
};

// False, with the reason, on failure.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         std::string* error = nullptr, const WriteOptions& options = {});

// Removes the temporaries a killed writeFileAtomically of `path` left beside
// it ("NAME.partial.*"); answers how many. Call it where no other writer of
// that file can be running (the owner's start).
size_t removeLeftoverTemporaries(const std::string& path);

// The durable writer's steps, in their order, for fault injection in tests.
enum class DurableWriteStep { Write, SyncFile, Rename, SyncFolder };
// Called before each step (null in the program): an errno other than 0 makes
// that step fail with it instead of running. Tests only; one at a time.
void setDurableWriteHook(std::function<int(DurableWriteStep step, const std::string& path)> hook);

}  // namespace core
