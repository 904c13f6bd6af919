#pragma once
// The platform's string measuring and drawing with a named font
// (SystemFont), for text that has no font file of its own.
//
// Sizes are in points (one point is one pixel of the context). Drawing goes
// into the current context of the thread (BitmapContext.h) in top-down
// coordinates: the caller has flipped the context so that y grows downwards
// and the rectangle's origin is its top-left corner.
//
// Layout: lines break at line feeds (and CR, CR LF, U+2028, U+2029); a line
// too long for the width wraps at its last break opportunity as Unicode's
// line breaking says (LineBreaking.h: after blanks, between Thai words and
// Chinese or Japanese letters, never at a no-break space; word wrap, and
// every mode except character wrap), the blanks before it hanging past the
// line's end, or before the character that does not fit (character wrap,
// and a word longer than the width); a line always keeps at least one
// character. Each cluster (a letter and what attaches to it) is bounded first
// (CombiningMarks.h). The height allows floor(height / line height) lines,
// at least one; on the last of them the rest of the text is clipped (clip,
// word and character wrap) or replaced by an ellipsis "…" at the end (tail),
// start (head) or middle (middle truncation) of that line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/SystemFont.h"

namespace gfx {

// The platform's values.
enum class LineBreakMode : int {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class TextAlignment : int { Left = 0, Center = 1, Right = 2 };

// The forms below each lay their string out anew. A view that measures,
// draws and places a caret in one redraw keeps a LaidOutText instead.

// One line, however long (line breaks count as blanks); rounded up to whole points.
Size sizeWithFont(const std::string& text, const SystemFont* font);
// Within `constrained`; rounded up to whole points.
Size sizeWithFont(const std::string& text, const SystemFont* font, Size constrained,
                  LineBreakMode mode = LineBreakMode::WordWrap);
// The width of the last line of `text` word-wrapped within `width`, not
// rounded (0 for no text, and for text ending in a line break): where a
// character typed after the text goes.
float lastLineWidth(const std::string& text, const SystemFont* font, float width);
// How far from the start of `text`, laid out as one line, the characters
// before byte `offset` reach, each as wide as it is within the whole text
// (shaped text: a cluster's advance on its first character), rounded up to
// whole points: where a text field's caret stands. It grows with the
// offset and never passes the text's width.
float widthBefore(const std::string& text, size_t offset, const SystemFont* font);
// widthBefore at every code point boundary of `text` at once: entry i is
// where the caret stands before code point i (i = 0 ... the count), in one
// layout of the text. A tap is placed by the stop nearest to it.
std::vector<float> caretStops(const std::string& text, const SystemFont* font);
// Draws in the current context with its fill colour; returns the size drawn.
Size drawInRect(const std::string& text, const Rect& rect, const SystemFont* font,
                LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);
// One line from the point (its top-left corner).
Size drawAtPoint(const std::string& text, Point point, const SystemFont* font);

// The work of one drawInRect of `text` (drawAtPoint's, with `oneLine`):
// the characters its passes visited (decoded, copied, scanned for breaks,
// paragraphs and directions) and those handed to the shaper. Drawing goes
// into the current context, as drawInRect's; with none, it only lays out.
// For tests that keep layout linear in the text's length.
struct TextLayoutWork {
    size_t charactersVisited = 0;
    size_t charactersShaped = 0;
};
TextLayoutWork drawnLayoutWork(const std::string& text, const Rect& rect, const SystemFont* font,
                               LineBreakMode mode, bool oneLine);

// The lines drawInRect lays `text` out in within `constrained` in `mode`:
// the characters as laid out (marks bounded), each one's advance, and each
// line's range of them. For tests that check how lines are filled.
struct FilledText {
    std::u32string text;
    std::vector<float> advances;
    std::vector<std::pair<size_t, size_t>> lines;
};
FilledText filledLines(const std::string& text, const SystemFont* font, Size constrained, LineBreakMode mode);

// A string laid out in a font once, for everything asked of it while both
// stay the same: each answer is the same function's above of the same
// string and font. The text is decoded and shaped (FontShaping.h: runs,
// bidi order, advances) once; a layout's lines, for a size and a mode, when
// first asked for, and a few kept; a line drawn shaped is kept with them.
// So one redraw of a text field holding Arabic shapes its string once for
// its measuring, drawing and caret, not five times. A null font gives empty
// sizes and draws nothing. Not shared between threads: asking fills its
// caches (a view's is the main thread's). The font is kept alive.
class LaidOutText {
public:
    LaidOutText(std::string text, const SystemFont* font);
    LaidOutText(LaidOutText&&) noexcept;
    LaidOutText& operator=(LaidOutText&&) noexcept;
    ~LaidOutText();

    const std::string& text() const { return text_; }
    const SystemFont* font() const { return font_.get(); }

    Size size() const;                                                                // sizeWithFont
    Size size(Size constrained, LineBreakMode mode = LineBreakMode::WordWrap) const;  // sizeWithFont
    float lastLineWidth(float width) const;                                           // lastLineWidth
    float widthBefore(size_t offset) const;                                           // widthBefore
    const std::vector<float>& caretStops() const;                                     // caretStops
    Size drawInRect(const Rect& rect, LineBreakMode mode = LineBreakMode::WordWrap,
                    TextAlignment alignment = TextAlignment::Left) const;  // drawInRect
    Size drawAtPoint(Point point) const;                                   // drawAtPoint

    // A line of the text word-wrapped to a width, for a caret: the code
    // points of the text it shows, [begin, end) (the blanks of a wrap and a
    // line break lie between it and the next line), and where the caret
    // stands across before each of them and after the last, from the
    // line's left end: stops[k] before code point begin + k (a character
    // the cluster bound drops takes no room).
    struct CaretLine {
        size_t begin = 0, end = 0;
        std::vector<float> stops;
    };
    // The lines drawInRect draws in `width` with word wrap, one a font's
    // line height below the other; a text that is empty or ends with a
    // line break ends with an empty line, where a caret after it stands.
    const std::vector<CaretLine>& caretLines(float width) const;

    // Lends this text's paragraphs, as far as they are laid out, to
    // `next`, a text in the same font: those it holds too are not laid out
    // again (KeptTextLayout).
    void handParagraphsTo(LaidOutText& next) const;

private:
    // One form of the text laid out (StringDrawing.cpp).
    class Form;
    // Paragraphs of an earlier text that this one may take.
    struct Reusable;
    friend TextLayoutWork drawnLayoutWork(const std::string&, const Rect&, const SystemFont*, LineBreakMode,
                                          bool);
    friend FilledText filledLines(const std::string&, const SystemFont*, Size, LineBreakMode);

    // The text as written (line breaks break lines), made when first asked for.
    Form& asWritten() const;
    // The text on one line (line breaks count as blanks): the same form
    // when the text has none.
    Form& oneLine() const;

    std::string text_;
    core::Ref<const SystemFont> font_;
    mutable std::unique_ptr<Form> asWritten_, oneLine_;
    mutable std::unique_ptr<Reusable> reusable_;  // until the text is laid out
    mutable std::optional<std::vector<float>> caretStops_;
    mutable std::optional<std::pair<float, std::vector<CaretLine>>> caretLines_;  // for a width
};

// The laid-out text a view keeps for the string it shows: the one last
// asked for while the string and the font are the same, else a new one.
class KeptTextLayout {
public:
    const LaidOutText& of(const std::string& text, const SystemFont* font);

private:
    std::optional<LaidOutText> kept_;
};

// A piece of text (a player's name) to be composed into a longer string,
// such as "NAME | " or "NAME is ONLINE": text that needs shaping comes back
// between a first-strong isolate and its end (U+2068 ... U+2069), so a
// right-to-left name keeps its own order without reordering what is put
// around it or turning the whole line right to left; other text comes back
// as it is (its pixels unchanged).
std::string isolated(const std::string& text);

// UTF-8 to code points; a malformed sequence becomes U+FFFD.
std::u32string decodeUtf8(const std::string& text);

}  // namespace gfx
