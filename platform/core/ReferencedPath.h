#pragma once
// Resolving a file name read from inside a data file — a tileset named by a
// map, a page image named by a font description, a texture named by a
// particle file — to the path to open.
//
// The name is taken relative to the folder of the file that names it. The
// result must lie inside the bundle when the referring file does, or else
// inside the referring file's own folder tree; it is checked after every
// symbolic link is followed. Absolute names, names that climb out ("..")
// and links that point out are not found; folders, devices and pipes are
// not regular files. Nothing is read.
//
// Failures come back as a core::Error in kFileErrorDomain (kFileNotFound, or
// kFileNotRegular) whose message names the refused name and the reason.
//
// Threads: any; the call asks the file system.
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace core {

// The path of `name` (as named inside `referringFile`, itself the path the
// data was read from), or nullopt with `error` set. `bundlePath` is the
// bundle's folder (may be empty when there is none).
std::optional<std::string> resolveReferencedPath(const std::string& referringFile, const std::string& name,
                                                 const std::string& bundlePath, Error* error = nullptr);

}  // namespace core
