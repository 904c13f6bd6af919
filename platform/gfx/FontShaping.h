#pragma once
// Shaping and ordering a line of text for drawing: FriBidi resolves each
// character's direction (the paragraph's base direction, right-to-left
// letters, digits and neutrals between them) and orders the runs for
// display; HarfBuzz picks and places each run's glyphs in the face that
// draws it (Arabic letters joined, Thai and Indic marks stacked and
// reordered, marks placed on their letters, kerning).
//
// Text that needs neither (needsShaping false: Latin, Greek, Cyrillic,
// Chinese, Japanese, Korean...) is drawn character by character as before
// (glyphsWithFallback), so its pixels do not change; the drawing paths
// (StringDrawing, the web view's WebFont) ask needsShaping first.
//
// Bounded work: one shaping call takes at most kMaxShapingRun characters
// (a longer run of one face, script and level is cut at a cluster's
// start), and a cluster longer than CombiningMarks.h allows, which every
// drawing path drops before it gets here, is split off into a run of its
// own; the shaper's work per call is bounded whatever the text.
//
// Faces: each character is drawn by the face Font::glyphWithFallback gives
// it; a mark or joiner stays in its letter's face when that face has it.
// Any thread: a font's shaping face is made once under its lock
// (Font::shapingFont) and shared.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

enum class TextDirection { LeftToRight, RightToLeft };

// The most characters one shaping call takes.
inline constexpr size_t kMaxShapingRun = 256;

// True when `text` has a character that shaping or reordering changes: a
// right-to-left letter (Hebrew, Arabic, Syriac, Thaana, N'Ko...), a
// directional control (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), or a
// letter of a script whose glyphs join, stack or reorder (the Indic
// scripts, Thai, Lao, Tibetan, Myanmar, Khmer, Mongolian...). Everything
// below U+0590 answers false at once.
bool needsShaping(std::u32string_view text);

// True when `text` has a right-to-left letter, an Arabic-Indic digit or a
// directional control, that is when the order it is shown in may differ
// from the order it is written in.
bool hasRightToLeft(std::u32string_view text);

// Each character's resolved embedding level (even: left to right, odd:
// right to left) in `line`, one line of a paragraph whose base direction
// is `base`; blanks at the line's end take the paragraph's level.
std::vector<uint8_t> bidiLevels(std::u32string_view line, TextDirection base);

// The pieces of `line` (words, blanks, inline boxes, each drawn whole) in
// the order they are shown: `starts` holds each piece's first character,
// ascending, the first 0.
struct PieceOrder {
    // Each piece's level: that of its first character that is not a
    // directional control (an isolate or embedding mark before a name does
    // not hold the name's first word back); a piece of controls only, that
    // of its last.
    std::vector<uint8_t> levels;
    // The pieces left to right, each where its leftmost character that
    // shows is (a piece of controls only, where its first is): a closing
    // isolate mark before a word does not move the word.
    std::vector<size_t> order;
};
// All pieces at the base level and in written order when nothing in the
// line can reorder (left to right with no hasRightToLeft character).
PieceOrder orderPieces(std::u32string_view line, std::span<const size_t> starts, TextDirection base);

// The order, left to right, in which units (runs, words) of the given
// levels are shown: the indices of `levels`.
std::vector<size_t> displayOrder(std::span<const uint8_t> levels);

// The direction of a paragraph: that of its first strong letter, left to
// right when it has none.
TextDirection paragraphDirection(std::u32string_view paragraph);

// A line's glyphs in visual order, left to right: each glyph's pen
// position relative to the line's left end on its baseline (y down, in
// pixels), and the index in the line of the first character it draws.
struct ShapedLine {
    std::vector<FaceGlyph> glyphs;
    std::vector<Point> positions;
    std::vector<uint32_t> clusters;
    float width = 0;  // the sum of the advances
};

// Shapes and orders one line (no line breaks inside) of a paragraph whose
// base direction is `base`, at `size` pixels per em.
ShapedLine shapeLine(Font& font, std::u32string_view line, float size, TextDirection base);

// Appends each character's advance in pixels at `size` after shaping, in
// logical order: a cluster's whole advance on its first character, 0 on
// the others (a mark, the second letter of a ligature). Line breaking
// measures shaped text with these.
void shapedAdvances(Font& font, std::u32string_view text, float size, std::vector<float>* advances);

// A line shaped once for both uses: `line` as shapeLine gives it in the
// paragraph's own direction (paragraphDirection), `advances` as
// shapedAdvances gives them, from the same glyphs.
struct ShapedText {
    ShapedLine line;
    std::vector<float> advances;
};
ShapedText shapeText(Font& font, std::u32string_view text, float size);

// What this thread has handed to the shaper and to the bidirectional
// algorithm, from the thread's start (or the last time a test set it to
// {}): tests count the shaping a piece of work does by the difference in
// `texts`, what reached the shaper by `characters` and the longest call, and
// how often the bidirectional algorithm read a character by
// `bidiCharacters`: every function here that orders a text or finds its
// direction (paragraphDirection, bidiLevels, orderPieces past its quick
// check, the shaping calls) runs it over the whole text given, so a layout
// that gives it a paragraph again for each line shows there.
struct ShapingWork {
    size_t texts = 0;           // calls of shapeLine, shapedAdvances or shapeText
    size_t characters = 0;      // the characters of those texts
    size_t longestCall = 0;     // the most characters one shaping call of a run took
    size_t bidiCharacters = 0;  // the characters of the texts the bidirectional algorithm read
};
ShapingWork& shapingWorkOnThisThread();

}  // namespace gfx
