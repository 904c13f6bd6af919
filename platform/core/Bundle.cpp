/*
 * Finds resource files by joining a bundle's folder, an optional subfolder, a name and a type into
 * a path, and answers it only when a regular file is there. The process-wide main bundle sits in a
 * slot behind a mutex and is chosen when first asked for.
 */
#include "platform/core/Bundle.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/Format.h"

namespace core {
namespace {

// The main bundle, made on first use and never destroyed (see Bundle.h).
struct MainBundleSlot {
    std::mutex mutex;
    core::Ref<Bundle> bundle;
};
MainBundleSlot& mainBundleSlot() {
    static auto* slot = new MainBundleSlot;
    return *slot;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool climbsOut(const std::string& part) {
    size_t start = 0;
    // Walks the parts between slashes. "a/../b" is refused at its second part, while "..a" passes
    // because the whole part must be "..".
    while (start <= part.size()) {
        size_t end = part.find('/', start);
        if (end == std::string::npos) end = part.size();
        if (part.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

core::Ref<Bundle> Bundle::bundleWithPath(const std::string& path) {
    core::Ref<Bundle> b(new Bundle);
    // Trailing slashes are trimmed, "/data//" becoming "/data", but a lone "/" is kept.
    b->path_ = path;
    while (b->path_.size() > 1 && b->path_.back() == '/') b->path_.pop_back();
    return b;
}

Bundle* Bundle::mainBundle() {
    MainBundleSlot& slot = mainBundleSlot();
    std::lock_guard<std::mutex> g(slot.mutex);
    if (!slot.bundle) {
        // Read only while the slot is empty, so a later change of the variable has no effect until
        // setMainBundle(nullptr) clears the slot. A variable set to nothing counts as unset.
        const char* env = std::getenv("VARNOTREK_BUNDLE");
        slot.bundle = bundleWithPath(env && *env ? env : buildAssetsPath());
    }
    return slot.bundle.get();
}

void Bundle::setMainBundle(Bundle* bundle) {
    MainBundleSlot& slot = mainBundleSlot();
    std::lock_guard<std::mutex> g(slot.mutex);
    slot.bundle = core::Ref<Bundle>(bundle);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& directory) const {
    if (name.empty() || climbsOut(name) || climbsOut(directory)) return std::nullopt;
    std::string path = path_;
    if (!directory.empty()) path.append("/").append(directory);
    path.append("/").append(name);
    // The type may come with or without its dot: "png" and ".png" both turn "icon" into
    // "icon.png".
    if (!type.empty()) path += (type[0] == '.' ? "" : ".") + type;
    if (!isRegularFile(path)) return std::nullopt;
    return path;
}

std::string Bundle::description() const {
    return core::describe(this, "Path = %s", path_.c_str());
}

}  // namespace core
