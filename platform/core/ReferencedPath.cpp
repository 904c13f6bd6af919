/*
 * Turns a name found inside a data file into a path to open, refusing names that lead elsewhere.
 * The name is joined to the referring file's folder, then folder, bundle and result are resolved
 * with realpath, and containment is decided on those resolved forms. The checks on the text of the
 * name come first, before the file system is asked.
 */
#include "platform/core/ReferencedPath.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/core/Format.h"
#include "platform/core/ReadFile.h"

namespace core {
namespace {

// The path with every link, "." and ".." resolved; nullopt when some part
// of it does not exist.
std::optional<std::string> canonical(const std::string& path) {
    // With a null buffer realpath allocates the result with malloc, hence std::free as the
    // deleter.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// Both paths must be canonical. The character after the prefix has to be a slash: "/app/data2"
// starts with "/app/data" but is not inside it. The root folder is a case of its own because it
// already ends in the slash.
bool isInside(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::nullopt_t refuse(Error* error, FileErrorCode code, std::string message) {
    setError(error, kFileErrorDomain, code, std::move(message));
    return std::nullopt;
}

}  // namespace

std::optional<std::string> resolveReferencedPath(const std::string& referringFile, const std::string& name,
                                                 const std::string& bundlePath, Error* error) {
    const char* from = referringFile.c_str();
    if (name.empty()) return refuse(error, kFileNotFound, format("%s names an empty file name", from));
    // The C calls below would stop at the NUL and look up a shorter name than the string holds.
    if (name.find('\0') != std::string::npos)
        return refuse(error, kFileNotFound, format("%s names a file with a NUL byte in it", from));
    if (name[0] == '/')
        return refuse(
            error, kFileNotFound,
            format("'%s' (named in %s) is absolute; only relative names are followed", name.c_str(), from));

    // "maps/a.tmx" gives the folder "maps", "/a.tmx" gives "/" and a bare "a.tmx" gives ".".
    const size_t slash = referringFile.find_last_of('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : (slash == 0 ? std::string("/") : referringFile.substr(0, slash));
    const std::string path = folder == "/" ? "/" + name : (folder == "." ? name : folder + "/" + name);

    // The tree the name must stay in: the bundle, or the referring file's folder.
    const std::optional<std::string> realFolder = canonical(folder);
    if (!realFolder) return refuse(error, kFileNotFound, format("the folder of %s is not found", from));
    // The bundle widens the root only when it exists and holds the folder; otherwise the folder
    // itself stays the limit.
    std::string root = *realFolder;
    if (!bundlePath.empty())
        if (const std::optional<std::string> realBundle = canonical(bundlePath))
            if (isInside(*realFolder, *realBundle)) root = *realBundle;

    const std::optional<std::string> real = canonical(path);
    if (!real)
        return refuse(error, kFileNotFound, format("'%s' (named in %s) is not found", name.c_str(), from));
    if (!isInside(*real, root))
        return refuse(
            error, kFileNotFound,
            format("'%s' (named in %s) leads out of %s; not followed", name.c_str(), from, root.c_str()));
    struct stat info {};
    if (::stat(real->c_str(), &info) != 0)
        return refuse(error, kFileNotFound, format("'%s' (named in %s) is not found", name.c_str(), from));
    if (!S_ISREG(info.st_mode))
        return refuse(error, kFileNotRegular,
                      format("'%s' (named in %s) is not a regular file", name.c_str(), from));
    // The joined path is returned, not the resolved one, so it keeps the form of `referringFile`.
    return path;
}

}  // namespace core
