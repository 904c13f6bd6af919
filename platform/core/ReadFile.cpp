/*
 * Opens and reads regular files, turning each failure into a core::Error. openRegularFile() opens
 * without blocking, checks the file type on the open descriptor and hands that descriptor to its
 * caller; readFile() builds on it, checks the size and then copies the contents in chunks.
 * FileDescriptor owns the descriptor in between, so an early return closes it.
 */
#include "platform/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Format.h"

namespace core {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor does not close what the caller now owns.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::nullopt_t fail(Error* error, FileErrorCode code, std::string message) {
    setError(error, kFileErrorDomain, code, std::move(message));
    return std::nullopt;
}

std::nullopt_t tooLarge(Error* error, const std::string& path, size_t maxBytes) {
    return fail(error, kFileTooLarge, format("%s is larger than %zu bytes", path.c_str(), maxBytes));
}

}  // namespace

int openRegularFile(const std::string& path, Error* error) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer forever; the
    // flag is dropped again once the file is known to be regular.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // Copied at once, since errno picks both the code and the message and later calls may
        // overwrite it.
        const int e = errno;
        fail(error, e == ENOENT || e == ENOTDIR ? kFileNotFound : kFileUnreadable,
             format("cannot open %s: %s", path.c_str(), std::strerror(e)));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        fail(error, kFileUnreadable, format("cannot read %s: %s", path.c_str(), std::strerror(errno)));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(error, kFileNotRegular, format("%s is not a regular file", path.c_str()));
        return -1;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd.release();
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes, Error* error) {
    FileDescriptor fd(openRegularFile(path, error));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return fail(error, kFileUnreadable, format("cannot read %s: %s", path.c_str(), std::strerror(errno)));
    // An early refusal that spares the reading; the loop below still counts, because the size may
    // change after this.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) return tooLarge(error, path, maxBytes);

    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error, kFileUnreadable,
                        format("cannot read %s: %s", path.c_str(), std::strerror(errno)));
        }
        // Tested before the append, so `bytes` stays within the cap: with a cap of 100000 and
        // 65536 bytes held, a read of 34464 is accepted and one of 34465 refused.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) return tooLarge(error, path, maxBytes);
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

}  // namespace core
