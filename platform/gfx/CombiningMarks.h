#pragma once
// The bound on what attaches to one letter, applied by every text path
// (StringDrawing's labels, fields, text views and bubbles, the engine's
// TrueType labels, the web view's words) before it measures, shapes or
// draws. A shaper places each mark against the marks and invisible
// characters before it on its letter, so a letter followed by n marks
// costs about n², and it does so whatever invisible characters part the
// marks (a zero-width non-joiner or space, a word joiner, a soft hyphen,
// a direction mark): a player's name of 33,000 such pairs aborted the
// shaper.
//
// A cluster here is a base character and every character after it that
// attaches to it (attachesToCluster): marks and default-ignorable
// characters alike. A cluster keeps its base and the first
// kMaxCombiningMarks characters attached to it and drops the rest, which
// stack past any line's height or show nothing anyway. Unicode's
// Stream-Safe Text Format bounds a run of non-starters at the same 30.
// ClusterBound is the one place that decides; every path keeps what it
// keeps.
#include <cstddef>
#include <string>

namespace gfx {

// The most characters kept attached to one base.
inline constexpr size_t kMaxCombiningMarks = 30;

// True for a character that joins the cluster before it rather than start
// one: a combining mark (general category M, or a non-zero canonical
// combining class), a grapheme extender (a half-width sound mark, a
// skin tone) or a default-ignorable character (joiners, zero-width spaces,
// the word joiner, the soft hyphen, direction marks, embeddings and
// isolates, variation selectors, tags). Nothing below U+00AD is one.
bool attachesToCluster(char32_t c);

// Decides, character by character in written order, what one text keeps.
class ClusterBound {
public:
    // True when `c` is kept: a base, or one of the first kMaxCombiningMarks
    // characters attached to the cluster it follows (at the text's start,
    // attached characters count as one cluster with no base).
    bool keep(char32_t c) {
        if (!attachesToCluster(c)) {
            attached_ = 0;
            return true;
        }
        return ++attached_ <= kMaxCombiningMarks;
    }

private:
    size_t attached_ = 0;
};

// Drops, in place, each character ClusterBound does not keep; answers how
// many went. The bound of a text's start is the start of the bounded
// text, so an offset counted in the text maps by bounding the text before
// it.
size_t boundClusters(std::u32string& text);

}  // namespace gfx
