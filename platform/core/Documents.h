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
// old file. A new file gets mode 0644, a replaced one keeps its mode. A
// writer killed mid-write leaves its temporary behind;
// removeLeftoverTemporaries() clears them at the owner's next start.
// Any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

std::string documentsDirectory();

// False, with the reason in `error` (when given), for a name that is not a
// plain file name.
bool documentPath(const std::string& name, std::string* path, std::string* error = nullptr);

// False, with the reason, on failure; a missing parent folder is a failure
// unless `createParents` asks for it to be made.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data,
                         std::string* error = nullptr, bool createParents = false);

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
