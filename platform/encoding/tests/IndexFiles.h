#pragma once
// The web's index files as the tests of the decoders and encoders read them
// (platform/encoding/indexes; the source tree's from VT_SOURCE_DIR, else the
// current folder's), code points as UTF-8, and GB18030's four-byte sequences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/Utf8.h"

namespace encoding::testing {

inline std::filesystem::path indexFolder() {
    const char* root = std::getenv("VT_SOURCE_DIR");
    return (root && *root ? std::filesystem::path(root) : std::filesystem::current_path()) /
           "platform/encoding/indexes";
}

// An index file: pointer → code point.
inline std::map<size_t, char32_t> readIndexFile(const std::string& name) {
    std::ifstream file(indexFolder() / ("index-" + name + ".txt"));
    EXPECT_TRUE(file) << "index-" << name << ".txt not found under " << indexFolder();
    std::map<size_t, char32_t> index;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        size_t pointer = 0;
        std::string codePoint;
        fields >> pointer >> codePoint;
        index[pointer] = char32_t(std::stoul(codePoint, nullptr, 16));
    }
    return index;
}

inline std::string utf8(char32_t codePoint) {
    std::string out;
    core::appendUtf8(codePoint, out);
    return out;
}

// GB18030's four bytes of a pointer of its ranges.
inline std::string gb18030FourBytes(size_t pointer) {
    return {char(0x81 + pointer / 12600), char(0x30 + pointer / 1260 % 10), char(0x81 + pointer / 10 % 126),
            char(0x30 + pointer % 10)};
}

}  // namespace encoding::testing
