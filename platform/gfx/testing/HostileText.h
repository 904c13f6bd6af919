#pragma once
// Text that makes a shaper work hard: one letter followed by pairs of a
// combining mark and an invisible character, for each invisible character
// that can part marks (each default-ignorable kind: joiners, zero-width
// spaces, the word joiner, the soft hyphen, direction marks and isolates,
// variation selectors, tags). Every text path keeps at most
// kLongestCluster characters of such a cluster (CombiningMarks.h).
#include <cstddef>
#include <string>

#include "platform/gfx/CombiningMarks.h"

namespace gfx::testing {

struct PartingCharacter {
    const char* name;
    const char* utf8;
};
inline constexpr PartingCharacter kPartingCharacters[] = {
    {"zero width non-joiner", "\u200C"},
    {"zero width joiner", "\u200D"},
    {"word joiner", "\u2060"},
    {"zero width space", "\u200B"},
    {"soft hyphen", "\u00AD"},
    {"left-to-right mark", "\u200E"},
    {"right-to-left mark", "\u200F"},
    {"pop directional isolate", "\u2069"},
    {"combining grapheme joiner", "\u034F"},
    {"variation selector", "\uFE0F"},
    {"tag letter", "\U000E0061"},
};

// The most characters of one cluster any text path keeps: its base and
// what attaches to it.
inline constexpr size_t kLongestCluster = 1 + kMaxCombiningMarks;

// An Arabic letter (beh), then `pairs` times a fatha and `parting`.
inline std::string marksPartedBy(const char* parting, size_t pairs) {
    std::string out = "\u0628";
    const std::string pair = std::string("\u064E") + parting;
    out.reserve(out.size() + pair.size() * pairs);
    for (size_t i = 0; i < pairs; ++i) out += pair;
    return out;
}

}  // namespace gfx::testing
