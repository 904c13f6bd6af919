/*
 * Builds an ordered search list of names from plain strings and flags, without checking that
 * anything exists. layoutCandidates() runs addFiles() once for the override suffix, if it applies,
 * and once for the default, so every file variant of the override precedes every default one.
 * Class names go last, and views get none. Equal suffixes are not merged, so names can repeat.
 */
#include "platform/ui/layout/LayoutNames.h"

namespace ui {
namespace {

void addFiles(std::vector<LayoutCandidate>& out, LayoutKind kind, const std::string& n, const std::string& s,
              const LayoutNaming& naming) {
    // The variant's place depends on the kind: with name "Shop", variant "IPad" and suffix "Of"
    // the results are "ShopControllerIPadOf", "ShopIPadCellOf" and "ShopIPadOf".
    auto file = [&](const char* variant) {
        switch (kind) {
            case LayoutKind::Controller:
                return n + "Controller" + variant + s;
            case LayoutKind::Cell:
                return n + variant + "Cell" + s;
            case LayoutKind::View:
                return n + variant + s;
        }
        return std::string();
    };
    if (naming.large) out.push_back({true, file("IPad")});
    // Views fall back to the landscape file after a missing large one.
    if (naming.landscape && (!naming.large || kind == LayoutKind::View))
        out.push_back({true, file("Landscape")});
    out.push_back({true, file("")});
}

}  // namespace

std::vector<LayoutCandidate> layoutCandidates(LayoutKind kind, const std::string& name,
                                              const LayoutNaming& naming) {
    std::vector<LayoutCandidate> out;
    const bool overridePair = naming.overridePrefix && naming.overrideSuffix;
    // For views the override suffix alone is enough.
    if (overridePair || (kind == LayoutKind::View && naming.overrideSuffix))
        addFiles(out, kind, name, *naming.overrideSuffix, naming);
    addFiles(out, kind, name, naming.suffix, naming);
    if (kind != LayoutKind::View) {
        const char* word = kind == LayoutKind::Controller ? "Controller" : "Cell";
        if (overridePair) out.push_back({false, *naming.overridePrefix + name + word});
        out.push_back({false, naming.prefix + name + word});
    }
    return out;
}

}  // namespace ui
