#pragma once
// The path of a helper program the build puts beside the running test
// program (both made by one CMakeLists.txt, so in one folder), found from
// /proc/self/exe when asked: no object names the build's folder, so a clone
// in another folder finds them all in the compiler cache.
#include <unistd.h>

#include <climits>
#include <string>

namespace core::testing {

// `name` in the running program's folder; `name` alone when the running
// program cannot be read.
inline std::string programBesideThisOne(const std::string& name) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return name;
    const std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace core::testing
