#pragma once
// The names a screen, cell or view is looked for under, in order: interface
// files first (device variant, then plain; the override suffix before the
// default), then, for controllers and cells, a class. Pure; any thread.
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class LayoutKind { Controller, Cell, View };

struct LayoutNaming {
    std::string prefix;                         // class-name prefix ("OF")
    std::string suffix;                         // file suffix ("Of")
    std::optional<std::string> overridePrefix;  // the game's own pair; used first when both are set
    std::optional<std::string> overrideSuffix;
    bool large = false;      // large screen: the "IPad" variant
    bool landscape = false;  // landscape: the "Landscape" variant
};

struct LayoutCandidate {
    bool isFile = true;  // false: a class name
    std::string name;
    friend bool operator==(const LayoutCandidate&, const LayoutCandidate&) = default;
};

std::vector<LayoutCandidate> layoutCandidates(LayoutKind kind, const std::string& name,
                                              const LayoutNaming& naming);

}  // namespace ui
