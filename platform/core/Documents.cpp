/*
 * Locates the documents folder, checks names that go into it, and replaces files durably. A write
 * goes to a temporary beside the target, which is synced and then renamed over it; on failure the
 * temporary is unlinked and the reason handed back. The system calls that matter for durability
 * run through one helper, where a test hook can make them fail.
 */
#include "platform/core/Documents.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Error.h"
#include "platform/core/UserFolders.h"

namespace core {
namespace {

std::function<int(DurableWriteStep, const std::string&)> gDurableWriteHook;

// Runs one step of the durable writer unless the hook fails it: answers the
// call's result, or -1 with errno set to the injected error.
template <class Call>
auto step(DurableWriteStep which, const std::string& path, Call call) -> decltype(call()) {
    if (gDurableWriteHook) {
        if (const int injected = gDurableWriteHook(which, path)) {
            errno = injected;
            return -1;
        }
    }
    return call();
}

}  // namespace

void setDurableWriteHook(std::function<int(DurableWriteStep step, const std::string& path)> hook) {
    gDurableWriteHook = std::move(hook);
}

size_t removeLeftoverTemporaries(const std::string& path) {
    const std::filesystem::path target(path);
    // For "scores.dat" this matches names beginning "scores.dat.partial.", whatever suffix the
    // writer drew.
    const std::string prefix = target.filename().string() + ".partial.";
    std::error_code ec;
    // A bare file name has no parent path, so the current folder is searched. If the folder cannot
    // be opened, ec is set, the loop is skipped and the answer is 0.
    std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec);
    size_t removed = 0;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

std::string documentsDirectory() {
    // A relative or empty value is ignored and the default folder used.
    if (const char* own = std::getenv("VARNOTREK_DOCUMENTS"); own && own[0] == '/') return own;
    return gameDataFolder() + "/Documents";
}

// The result is stored in path, which must not be null, only when the name is accepted.
bool documentPath(const std::string& name, std::string* path, std::string* error) {
    if (name.empty() || name == "." || name == "..")
        return core::failWithReason(error, "not a file name: \"" + name + "\"");
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return core::failWithReason(error, "a document name may not contain '/' or NUL: \"" + name + "\"");
    *path = documentsDirectory() + "/" + name;
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data, std::string* error,
                         const WriteOptions& options) {
    if (path.empty()) return core::failWithReason(error, "empty file name");
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (options.createParents && !parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return core::failWithReason(error, "cannot create " + parent.string() + ": " + ec.message());
    }
    // A name of its own per writer, so two writers never share a temporary.
    std::string temporary = path + ".partial.XXXXXX";
    // mkstemp creates the file and replaces the X's in the string itself, so temporary then holds
    // the real name for the rename or unlink.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return core::failWithReason(error, "cannot write " + path + ": " + std::strerror(errno));
    // The caller's mode, else the one a plain new file would have had (or the
    // old file's), not mkstemp's 0600.
    struct stat old {};
    // The mask drops the file-type bits of st_mode: a regular file's 0100600 gives 0600.
    const mode_t mode = options.mode                      ? (*options.mode & 07777)
                        : ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                          : 0644;
    // fchmod is not subject to the umask, and it runs before the first write so that no content
    // ever sits under another mode.
    bool ok = ::fchmod(fd, mode) == 0;
    // A short write only moves done forward: if 4 of 10 bytes were taken, the next call offers the
    // 6 from offset 4. Empty data skips the loop and yields an empty file.
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = step(DurableWriteStep::Write, path,
                               [&] { return ::write(fd, data.data() + done, data.size() - done); });
        // An interrupted call wrote nothing, so it is repeated from the same offset.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The bytes reach the disk before the name points at them.
    ok = ok && step(DurableWriteStep::SyncFile, path, [&] { return ::fsync(fd); }) == 0;
    // Saved now because close may change errno before the message is made.
    int savedErrno = errno;
    // The descriptor is closed on failure as well, but a close error is reported only if nothing
    // failed earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // Reached only after a successful sync and close; until it succeeds the target keeps its old
    // content.
    if (ok && step(DurableWriteStep::Rename, path,
                   [&] { return std::rename(temporary.c_str(), path.c_str()); }) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return core::failWithReason(error, "cannot write " + path + ": " + std::strerror(savedErrno));
    }
    // The rename itself is durable once the folder's entry is on disk.
    const std::string folder = parent.empty() ? "." : parent.string();
    // The new file is already in place here, so failing to open or sync the folder does not change
    // the result.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        step(DurableWriteStep::SyncFolder, path, [&] { return ::fsync(dir); });
        ::close(dir);
    }
    return true;
}

}  // namespace core
