/*
 * Works out per-user folder paths from environment variables, each with a fallback under the home
 * folder. Every variable goes through one filter that lets only absolute paths through, so a bad
 * setting falls to the next choice. The pictures folder has one more step, a lookup in a settings
 * file under the config home, between its variable and its fallback. Nothing is cached, so each
 * call reads the environment again.
 */
#include "platform/core/UserFolders.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/core/ReadFile.h"

namespace core {
namespace {

constexpr const char* kGameFolderName = "varnotrek";
// user-dirs.dirs is a few lines; anything larger is not one.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

// The variable's value when it is an absolute path.
std::optional<std::string> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails this test too, its first character being the terminator. The text is
    // copied because getenv() hands out storage that a later change to the environment may
    // overwrite.
    if (value && value[0] == '/') return std::string(value);
    return std::nullopt;
}

std::string homeFolder() {
    return absoluteVariable("HOME").value_or("/tmp");
}

std::string configHome() {
    return absoluteVariable("XDG_CONFIG_HOME").value_or(homeFolder() + "/.config");
}

// The XDG_PICTURES_DIR entry of user-dirs.dirs: a line
// XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path in the quotes).
std::optional<std::string> picturesFromUserDirs() {
    const std::optional<std::string> text = readFile(configHome() + "/user-dirs.dirs", kMaxUserDirsBytes);
    if (!text) return std::nullopt;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    std::string_view rest(*text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline leaves the rest empty, which ends the loop after that
        // line.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        const size_t quote = line.find('"');
        // The first line with the key decides: when its value is unusable, later lines are not
        // tried.
        if (quote == std::string_view::npos) return std::nullopt;
        line = line.substr(0, quote);
        constexpr std::string_view kHome = "$HOME";
        // $HOME counts only as a whole path component, so "$HOMEWORK/x" is not expanded. With
        // HOME=/home/a, "$HOME/Pictures" gives /home/a/Pictures.
        if (line.substr(0, kHome.size()) == kHome &&
            (line.size() == kHome.size() || line[kHome.size()] == '/'))
            return homeFolder() + std::string(line.substr(kHome.size()));
        if (!line.empty() && line[0] == '/') return std::string(line);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string gameDataFolder() {
    return absoluteVariable("XDG_DATA_HOME").value_or(homeFolder() + "/.local/share") + "/" + kGameFolderName;
}

std::string gameConfigFolder() {
    return configHome() + "/" + kGameFolderName;
}

std::string picturesFolder() {
    if (std::optional<std::string> own = absoluteVariable("XDG_PICTURES_DIR")) return *own;
    if (std::optional<std::string> listed = picturesFromUserDirs()) return *listed;
    return homeFolder() + "/Pictures";
}

}  // namespace core
