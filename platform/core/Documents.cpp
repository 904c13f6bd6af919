#include "platform/core/Documents.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace core {
namespace {

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

std::string documentsDirectory() {
    if (const char* own = std::getenv("VARNOTREK_DOCUMENTS"); own && own[0] == '/') return own;
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/share";
    }
    return base + "/varnotrek/Documents";
}

bool documentPath(const std::string& name, std::string* path, std::string* error) {
    if (name.empty() || name == "." || name == "..") return fail(error, "not a file name: \"" + name + "\"");
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return fail(error, "a document name may not contain '/' or NUL: \"" + name + "\"");
    *path = documentsDirectory() + "/" + name;
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data, std::string* error,
                         bool createParents) {
    if (path.empty()) return fail(error, "empty file name");
    if (createParents) {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (ec) return fail(error, "cannot create " + parent.string() + ": " + ec.message());
    }
    const std::string temporary = path + ".partial";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fail(error, "cannot write " + path + ": " + std::strerror(errno));
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    int savedErrno = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) savedErrno = errno;
        std::remove(temporary.c_str());
        return fail(error, "cannot write " + path + ": " + std::strerror(savedErrno));
    }
    return true;
}

}  // namespace core
