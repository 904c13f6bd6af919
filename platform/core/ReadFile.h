#pragma once
// Reads a whole regular file into memory, with a cap on its size: the one
// reader behind every "load this file" of the engine, the platform layer and
// the property lists.
//
// Failures come back as a core::Error in the domain kFileErrorDomain (through
// the optional out-pointer) and an empty optional; the message names the path.
// The cap is checked against the size on disk before reading and again while
// reading, so a file that grows meanwhile cannot exceed it either.
//
// Threads: any thread; the call blocks on the file system.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace core {

inline constexpr const char* kFileErrorDomain = "File";

enum FileErrorCode : int {
    kFileNotFound = 1,    // no such file (or a folder on the way is missing)
    kFileUnreadable = 2,  // exists but cannot be opened or read (permissions, I/O error)
    kFileNotRegular = 3,  // a folder, a device, a pipe...
    kFileTooLarge = 4,    // more bytes than the caller's cap
};

// The cap for callers without a reason to choose another.
inline constexpr size_t kDefaultMaxFileBytes = size_t(64) << 20;

// A descriptor (O_CLOEXEC, blocking) open for reading on the regular file at
// `path`, or -1 with `error` set (kFileNotRegular for a folder, a FIFO, a
// device...). The file is opened without waiting: a FIFO with no writer is
// refused at once, never waited on. The caller closes the descriptor.
int openRegularFile(const std::string& path, Error* error = nullptr);

// The bytes of the file at `path`, at most `maxBytes` of them; nullopt with
// `error` set on failure. An empty file gives an empty string.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes = kDefaultMaxFileBytes,
                                    Error* error = nullptr);

}  // namespace core
