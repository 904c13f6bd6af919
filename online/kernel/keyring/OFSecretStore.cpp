/*
 * Stores secrets as text records, one per line with four tab-separated fields, and holds no copy
 * in memory between calls. A lookup parses the file into a map; a change parses it, edits the map
 * and writes the whole map back. Escaping on the way out and unescaping after the split keep tabs
 * and line ends inside a field from breaking a record.
 */
#include "online/kernel/keyring/OFSecretStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Documents.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"
#include "platform/core/UserFolders.h"

namespace {

constexpr size_t kMaxStoreBytes = size_t(1) << 20;
// The tokens are readable by their user only.
constexpr mode_t kStoreFileMode = 0600;

// Fields are written escaped so that tabs and line ends inside them cannot
// split a record: "\\" "\t" "\n" become "\\\\" "\\t" "\\n".
std::string escapeField(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The backslash itself must be escaped too, or a field holding a backslash followed by "t"
        // would read back as a tab.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string unescapeField(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before anything but "t" or "n" yields that next character; one at the very
        // end has nothing to escape and is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Makes the parents only: "/a/b/c" makes "/a", then "/a/b", and leaves "c" to be written as the
// file. The search starts at 1 to pass over the root slash, and a folder that exists already
// counts as made.
bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string OFFileSecretStore::defaultPath() {
    return core::gameDataFolder() + "/oauth-tokens";
}

OFFileSecretStore::OFFileSecretStore(std::string path) : m_path(std::move(path)) {}

std::map<OFSecretKey, std::string> OFFileSecretStore::load() const {
    std::map<OFSecretKey, std::string> items;
    std::optional<std::string> bytes = core::readFile(m_path, kMaxStoreBytes);
    if (!bytes) return items;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The last line may lack its line end; npos + 1 would wrap to 0, remove nothing and loop
        // for ever.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        std::string_view fields[4];
        int count = 0;
        while (count < 4) {
            size_t tab = line.find('\t');
            fields[count++] = line.substr(0, tab);
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        if (count != 4) continue;  // a damaged line is skipped
        // Unescaped only now, after the split. When a key occurs twice, the later line wins.
        items[{unescapeField(fields[0]), unescapeField(fields[1]), unescapeField(fields[2])}] =
            unescapeField(fields[3]);
    }
    return items;
}

bool OFFileSecretStore::save(const std::map<OFSecretKey, std::string>& items) const {
    if (!makeFolders(m_path)) {
        core::log("token store: cannot make the folder of %s: %s", m_path.c_str(), std::strerror(errno));
        return false;
    }
    std::string text;
    for (const auto& [key, value] : items)
        text += escapeField(key.securityDomain) + "\t" + escapeField(key.server) + "\t" +
                escapeField(key.account) + "\t" + escapeField(value) + "\n";
    std::string reason;
    if (!core::writeFileAtomically(m_path, std::vector<uint8_t>(text.begin(), text.end()), &reason,
                                   {.mode = kStoreFileMode})) {
        core::log("token store: %s", reason.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> OFFileSecretStore::find(const OFSecretKey& key) {
    auto items = load();
    auto it = items.find(key);
    if (it == items.end()) return std::nullopt;
    return it->second;
}

bool OFFileSecretStore::add(const OFSecretKey& key, const std::string& value) {
    auto items = load();
    items[key] = value;
    return save(items);
}

void OFFileSecretStore::remove(const OFSecretKey& key) {
    auto items = load();
    // An absent key leaves the file untouched.
    if (items.erase(key)) save(items);
}
