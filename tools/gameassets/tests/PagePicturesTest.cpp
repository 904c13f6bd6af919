// Every picture the online client's code and the interface files ask for by
// name is in the built bundle: the names are read from the sources (string
// literals ending in ".png" under online/ and app/, outside tests and test
// helpers, and the pictures the checked-in .layout files name), so a page
// that names a picture nothing draws fails here rather than showing an
// empty place.
//
// A name with "%@" is a pattern the code fills at run time: each pattern
// must be listed below with the words it is filled with. A literal that is
// only the tail of a name put together in code ("Hit.png") is listed as a
// fragment, and the names it ends are checked through their own entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/ReadFile.h"

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::vector<std::string>> kPatterns = {
    {"OFIconChat%@.png", {"", "Full"}},
    {"OFTickerBar%@.png", {"", "IPad"}},
    {"OFTickerClose%@.png", {"", "IPad"}},
};
// Tails of names made in code; each full name is asked for elsewhere too.
const std::set<std::string> kFragments = {"Hit.png", "Offline.png"};
// Pictures the web view's demo scene draws in memory and serves its page
// itself (app/WebScenes.cpp); no bundle holds them.
const std::set<std::string> kDrawnByScenes = {"badge.png", "stripe.png", "tile.png"};

fs::path sourceRoot() {
    const char* root = std::getenv("VT_SOURCE_DIR");
    return root && *root ? fs::path(root) : fs::current_path();
}

bool isTestSource(const fs::path& path) {
    const std::string text = path.generic_string();
    return text.find("/tests/") != std::string::npos || text.find("/testing/") != std::string::npos;
}

// "<name>.png" inside double quotes (code) or as an attribute value (layouts).
void collectNames(const fs::path& file, std::map<std::string, std::string>& names) {
    static const std::regex kName(R"re("([A-Za-z0-9_%@().-]+\.png)")re");
    const std::optional<std::string> text = core::readFile(file.string());
    if (!text) return;
    for (auto it = std::sregex_iterator(text->begin(), text->end(), kName); it != std::sregex_iterator();
         ++it)
        names.emplace((*it)[1].str(), file.lexically_relative(sourceRoot()).generic_string());
}

// Picture name -> the first file naming it.
std::map<std::string, std::string> namesAskedFor() {
    std::map<std::string, std::string> names;
    for (const char* tree : {"online", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / tree)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || isTestSource(path)) continue;
            if (path.extension() == ".cpp" || path.extension() == ".h") collectNames(path, names);
        }
    }
    for (const auto& entry : fs::directory_iterator(sourceRoot() / "assets" / "ui"))
        if (entry.path().extension() == ".layout") collectNames(entry.path(), names);
    return names;
}

}  // namespace

TEST(PagePictures, EveryPictureTheCodeAndInterfaceFilesNameIsInTheBundle) {
    const fs::path bundle = core::Bundle::buildAssetsPath();
    const std::map<std::string, std::string> names = namesAskedFor();
    ASSERT_GT(names.size(), 100u) << "the sources were not found under " << sourceRoot();
    for (const auto& [name, where] : names) {
        if (kFragments.count(name) || kDrawnByScenes.count(name)) continue;
        std::vector<std::string> files{name};
        if (name.find("%@") != std::string::npos) {
            auto pattern = kPatterns.find(name);
            if (pattern == kPatterns.end()) {
                ADD_FAILURE() << name << " (" << where << ") is a pattern: list the words it is filled with";
                continue;
            }
            files.clear();
            for (const std::string& word : pattern->second)
                files.push_back(name.substr(0, name.find("%@")) + word + name.substr(name.find("%@") + 2));
        }
        for (const std::string& file : files)
            EXPECT_TRUE(fs::exists(bundle / file))
                << file << " is asked for by " << where << " and nothing draws it";
    }
}
