#pragma once
// For the tables of file names read from data (a map's tileset and image, a
// font's page, a particle file's texture): a bundle folder with hostile
// things in it, and the names that must not be followed, in one place for
// every loader's tests.
//
// Under `root` it makes
//   bundle/sub/ok<ext>        a valid file (the loader's own content)
//   bundle/folder<ext>/       a folder
//   bundle/pipe<ext>          a named pipe nobody writes to
//   bundle/out-link<ext>      a link to outside/secret<ext>
//   bundle/zero-link<ext>     a link to /dev/zero
//   outside/secret<ext>       a valid file outside the bundle
// A name that reaches outside/secret<ext> would load: the loaders must
// answer "not found" for it all the same. Header-only; test threads only.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace core::testing {

struct HostileNameTree {
    std::string bundle;   // root/bundle: point the loading bundle here
    std::string outside;  // root/outside
    std::string extension;
    // The valid name, relative to the bundle's root.
    std::string validName() const { return "sub/ok" + extension; }
};

inline HostileNameTree makeHostileNameTree(const std::string& root, const std::string& content,
                                           const std::string& extension) {
    namespace fs = std::filesystem;
    HostileNameTree tree{root + "/bundle", root + "/outside", extension};
    fs::create_directories(tree.bundle + "/sub");
    fs::create_directories(tree.bundle + "/folder" + extension);
    fs::create_directories(tree.outside);
    for (const std::string& path :
         {tree.bundle + "/sub/ok" + extension, tree.outside + "/secret" + extension}) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    ::mkfifo((tree.bundle + "/pipe" + extension).c_str(), 0600);
    std::error_code ignored;
    fs::create_symlink(tree.outside + "/secret" + extension, tree.bundle + "/out-link" + extension, ignored);
    fs::create_symlink("/dev/zero", tree.bundle + "/zero-link" + extension, ignored);
    return tree;
}

// Names (as a data file at the bundle's root would hold them) that must be
// refused, each with what it tries.
inline std::vector<std::pair<std::string, std::string>> hostileReferencedNames(const HostileNameTree& tree) {
    const std::string& ext = tree.extension;
    return {
        {"../outside/secret" + ext, "climbs out of the bundle to a valid file"},
        {"sub/../../outside/secret" + ext, "climbs out through a subfolder"},
        {"../../etc/passwd", "climbs out to a system file"},
        {tree.outside + "/secret" + ext, "an absolute path to a valid file"},
        {"/etc/passwd", "an absolute system path"},
        {"out-link" + ext, "a link pointing out of the bundle"},
        {"zero-link" + ext, "a link to an endless device"},
        {"folder" + ext, "a folder"},
        {"pipe" + ext, "a named pipe without a writer"},
        {"missing" + ext, "nothing at all"},
    };
}

// The lines that say a name read from data was refused ("'NAME' (named in
// FILE) is not found", "... leads out of BUNDLE; not followed"), taken while
// it lives: a row of the table above holds one around its work (run in a
// child, whose lines come back to this process: Isolated.h) and checks that
// the loader said which name it refused.
class NameRefusals {
public:
    bool named(const std::string& name) const {
        for (const std::string& line : log_.lines())
            if (line.find("'" + name + "' (named in ") != std::string::npos) return true;
        return false;
    }

private:
    core::LogCapture log_{"(named in "};
};

}  // namespace core::testing
