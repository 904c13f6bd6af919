/*
 * Keeps the scenes in one vector in the order added, each stamped with the heading current at that
 * moment. add() makes its checks before it stores, so a refused scene leaves the registry as it
 * was; lookups and both texts walk the vector.
 */
#include "app/SceneRegistry.h"

#include <algorithm>
#include <utility>

#include "platform/core/Exception.h"

namespace app {

namespace {

[[noreturn]] void refuse(const std::string& reason) {
    throw core::Exception("SceneRegistry", reason);
}

bool isNameCharacter(char c) {
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from comparing as negative where char is
    // signed.
    return static_cast<unsigned char>(c) > ' ' && c != 0x7F;
}

}  // namespace

void SceneRegistry::add(std::string name, std::string description, SceneMaker make, gfx::Size screen) {
    if (name.empty()) refuse("a scene needs a name");
    if (!std::all_of(name.begin(), name.end(), isNameCharacter))
        refuse("the scene name \"" + name + "\" has a space or a control character");
    if (find(name)) refuse("the scene name \"" + name + "\" is taken");
    if (description.empty() || description.find('\n') != std::string::npos)
        refuse("the scene \"" + name + "\" needs a one-line description");
    if (!make) refuse("the scene \"" + name + "\" has no maker");
    // Negating the whole test refuses a NaN side too, as comparisons with NaN are false.
    if (!(screen.width >= 1 && screen.height >= 1)) refuse("the scene \"" + name + "\" needs a screen");
    // group_ is copied, not moved: the scenes added next need it as well.
    entries_.push_back({std::move(name), std::move(description), std::move(make), group_, screen});
}

const SceneEntry* SceneRegistry::find(std::string_view name) const {
    for (const SceneEntry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::string SceneRegistry::names() const {
    std::string out;
    for (const SceneEntry& entry : entries_) out += (out.empty() ? "" : ", ") + entry.name;
    return out;
}

std::string SceneRegistry::listing() const {
    std::vector<std::string> groups;  // in the order first started
    for (const SceneEntry& entry : entries_)
        if (std::find(groups.begin(), groups.end(), entry.group) == groups.end())
            groups.push_back(entry.group);
    std::string out;
    for (const std::string& group : groups) {
        if (!out.empty()) out += "\n";
        if (!group.empty()) out += " " + group + ":\n";
        for (const SceneEntry& entry : entries_)
            if (entry.group == group) out += entry.name + "  " + entry.description + "\n";
    }
    return out;
}

}  // namespace app
