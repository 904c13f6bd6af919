#include "platform/gfx/FontShaping.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "platform/gfx/CombiningMarks.h"

namespace gfx {
namespace {

// What this thread has handed to the shaper and the bidirectional algorithm (shapingWorkOnThisThread).
thread_local ShapingWork tWork;

// Ranges of code points that shaping or reordering changes (needsShaping).
struct CodeRange {
    char32_t first, last;
};
constexpr CodeRange kShapedRanges[] = {
    {0x0590, 0x08FF},    // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic
    {0x0900, 0x0DFF},    // Devanagari to Sinhala
    {0x0E00, 0x0FFF},    // Thai, Lao, Tibetan
    {0x1000, 0x109F},    // Myanmar
    {0x1780, 0x18AF},    // Khmer, Mongolian
    {0x1900, 0x1AFF},    // Limbu, Tai Le, New Tai Lue, Buginese, Tai Tham
    {0x1B00, 0x1C4F},    // Balinese, Sundanese, Batak, Lepcha
    {0x200E, 0x200F},    // left-to-right and right-to-left marks
    {0x202A, 0x202E},    // embeddings and overrides
    {0x2066, 0x2069},    // isolates
    {0xA800, 0xAAFF},    // Syloti Nagri to Tai Viet
    {0xABC0, 0xABFF},    // Meetei Mayek
    {0xFB1D, 0xFDFF},    // Hebrew and Arabic presentation forms
    {0xFE70, 0xFEFC},    // Arabic presentation forms B
    {0x10800, 0x11FFF},  // right-to-left and Brahmic scripts of the second plane
    {0x1E800, 0x1EFFF},  // Mende Kikakui, Adlam, Arabic mathematical letters
};

bool isShapedCharacter(char32_t c) {
    for (const CodeRange& r : kShapedRanges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// A character that belongs with the character before it: a mark, a joiner
// or a variation selector. It is drawn by its letter's face when that face
// has it, so HarfBuzz sees them in one run.
bool attachesToPrevious(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F)) return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// A piece of a line that one HarfBuzz call shapes: one face, one script,
// one embedding level.
struct ShapingRun {
    size_t begin = 0, end = 0;
    Font* face = nullptr;
    hb_script_t script = HB_SCRIPT_COMMON;
    FriBidiLevel level = 0;
};

class Paragraph {
public:
    explicit Paragraph(std::u32string_view text) : chars_(text.begin(), text.end()), types_(text.size()) {
        tWork.bidiCharacters += chars_.size();
        if (!chars_.empty())
            fribidi_get_bidi_types(chars_.data(), FriBidiStrIndex(chars_.size()), types_.data());
    }

    // The direction of the first strong letter outside isolates (the
    // bidirectional algorithm's rule P2, which fribidi_get_par_direction
    // does not apply to isolates: a name isolated at a line's start would
    // turn the whole line); FRIBIDI_PAR_ON when there is none.
    FriBidiParType direction() const {
        int isolates = 0;
        for (const FriBidiCharType type : types_) {
            if (type == FRIBIDI_TYPE_PDI) {
                if (isolates > 0) --isolates;
            } else if (FRIBIDI_IS_ISOLATE(type)) {
                ++isolates;
            } else if (isolates == 0 && FRIBIDI_IS_LETTER(type)) {
                return FRIBIDI_IS_RTL(type) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            }
        }
        return FRIBIDI_PAR_ON;
    }

    // True when character `i` is a directional control or a boundary
    // neutral (an embedding, override or isolate mark, a joiner): it shows
    // nothing, and its level says nothing of where the letters after it go.
    bool isControl(size_t i) const { return isRemoved(i) || FRIBIDI_IS_ISOLATE(types_[i]); }

    // True when character `i` is an embedding or override mark, their end
    // or a boundary neutral: the ordering leaves it out altogether.
    bool isRemoved(size_t i) const { return FRIBIDI_IS_EXPLICIT_OR_BN(types_[i]); }

    // Each character's resolved level in a paragraph of direction `base`,
    // with trailing blanks at the paragraph's level (rule L1).
    std::vector<FriBidiLevel> levels(TextDirection base) const {
        const auto n = FriBidiStrIndex(chars_.size());
        std::vector<FriBidiLevel> out(chars_.size(), base == TextDirection::RightToLeft ? 1 : 0);
        if (n == 0) return out;
        std::vector<FriBidiBracketType> brackets(chars_.size());
        fribidi_get_bracket_types(chars_.data(), n, types_.data(), brackets.data());
        FriBidiParType dir = base == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (fribidi_get_par_embedding_levels_ex(types_.data(), brackets.data(), n, &dir, out.data()) == 0 ||
            fribidi_reorder_line(0, types_.data(), n, 0, dir, out.data(), nullptr, nullptr) == 0)
            std::fill(out.begin(), out.end(), base == TextDirection::RightToLeft ? 1 : 0);
        return out;
    }

    // The runs of the text in logical order, split where the face, the
    // script or the level changes.
    std::vector<ShapingRun> runs(Font& font, const std::vector<FriBidiLevel>& levels) const {
        const size_t n = chars_.size();
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        // Scripts: common and inherited characters (blanks, digits,
        // punctuation, marks) take the script of the letters before them,
        // or of the first letter after them at the start.
        std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
        hb_script_t current = HB_SCRIPT_COMMON;
        for (size_t i = 0; i < n; ++i) {
            const hb_script_t s = hb_unicode_script(unicode, chars_[i]);
            if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) {
                if (current == HB_SCRIPT_COMMON)
                    std::fill(scripts.begin(), scripts.begin() + std::ptrdiff_t(i), s);
                current = s;
            }
            scripts[i] = current;
        }
        std::vector<ShapingRun> out;
        Font* previousFace = nullptr;
        ClusterBound bound;
        for (size_t i = 0; i < n; ++i) {
            const char32_t c = chars_[i];
            Font* face = nullptr;
            if (previousFace && attachesToPrevious(c) &&
                (c == 0x200C || c == 0x200D || previousFace->glyphForCodePoint(c) != 0))
                face = previousFace;
            else
                face = font.glyphWithFallback(c).font;
            previousFace = face;
            const bool attached = attachesToCluster(c);
            // A run ends at kMaxShapingRun characters, at a cluster's start
            // when one comes within the last kMaxCombiningMarks; a cluster
            // past the bound (text no path bounded) is split off.
            const size_t length = out.empty() ? 0 : out.back().end - out.back().begin;
            const bool full =
                length == kMaxShapingRun || (!attached && length + kMaxCombiningMarks >= kMaxShapingRun);
            if (!bound.keep(c)) {
                bound = ClusterBound();
                bound.keep(c);
                out.push_back(ShapingRun{i, i, face, scripts[i], levels[i]});
            } else if (out.empty() || full || out.back().face != face || out.back().script != scripts[i] ||
                       out.back().level != levels[i]) {
                out.push_back(ShapingRun{i, i, face, scripts[i], levels[i]});
            }
            out.back().end = i + 1;
        }
        return out;
    }

    // Shapes `run`, with the whole text as context (Arabic joining across
    // a change of face or level); the glyphs come in visual order.
    hb_buffer_t* shape(const ShapingRun& run) const {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf32(buffer, chars_.data(), int(chars_.size()), unsigned(run.begin),
                            int(run.end - run.begin));
        hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_language(buffer, hb_language_get_default());
        hb_shape(run.face->shapingFont(), buffer, nullptr, 0);
        tWork.longestCall = std::max(tWork.longestCall, run.end - run.begin);
        return buffer;
    }

private:
    std::vector<FriBidiChar> chars_;
    std::vector<FriBidiCharType> types_;
};

struct BufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
using ShapedBuffer = std::unique_ptr<hb_buffer_t, BufferDeleter>;

// The runs' indices in the order they are shown (displayOrder over their levels).
std::vector<size_t> runsInDisplayOrder(const std::vector<ShapingRun>& runs) {
    std::vector<uint8_t> levels;
    levels.reserve(runs.size());
    for (const ShapingRun& r : runs) levels.push_back(uint8_t(r.level));
    return displayOrder(levels);
}

// Adds a shaped run's advances to its characters' (`advances` indexed by
// the character's place in the shaped text): a cluster's whole advance on
// its first character.
void addAdvances(const ShapingRun& run, hb_buffer_t* buffer, float size, float* advances) {
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    const float scale = size / float(run.face->unitsPerEm());
    for (unsigned i = 0; i < count; ++i) advances[info[i].cluster] += float(pos[i].x_advance) * scale;
}

// Appends a shaped run's glyphs to `line` from its pen position on.
void appendGlyphs(const ShapingRun& run, hb_buffer_t* buffer, float size, ShapedLine& line) {
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    const float scale = size / float(run.face->unitsPerEm());
    float pen = line.width;
    for (unsigned i = 0; i < count; ++i) {
        line.glyphs.push_back(FaceGlyph{run.face, uint16_t(info[i].codepoint)});
        line.positions.push_back(
            Point{pen + float(pos[i].x_offset) * scale, -float(pos[i].y_offset) * scale});
        line.clusters.push_back(info[i].cluster);
        pen += float(pos[i].x_advance) * scale;
    }
    line.width = pen;
}

}  // namespace

bool needsShaping(std::u32string_view text) {
    for (char32_t c : text)
        if (c >= 0x0590 && isShapedCharacter(c)) return true;
    return false;
}

bool hasRightToLeft(std::u32string_view text) {
    for (char32_t c : text) {
        if (c < 0x0590) continue;
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        // FRIBIDI_IS_ARABIC: Arabic letters and Arabic-Indic digits, which
        // stand at a level of their own even among left-to-right letters.
        if (FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) ||
            FRIBIDI_IS_ISOLATE(type))
            return true;
    }
    return false;
}

std::vector<uint8_t> bidiLevels(std::u32string_view line, TextDirection base) {
    const std::vector<FriBidiLevel> levels = Paragraph(line).levels(base);
    return std::vector<uint8_t>(levels.begin(), levels.end());
}

PieceOrder orderPieces(std::u32string_view line, std::span<const size_t> starts, TextDirection base) {
    PieceOrder out;
    out.levels.assign(starts.size(), base == TextDirection::RightToLeft ? 1 : 0);
    out.order.resize(starts.size());
    std::iota(out.order.begin(), out.order.end(), size_t(0));
    if (base == TextDirection::LeftToRight && !hasRightToLeft(line)) return out;
    const Paragraph paragraph(line);
    const std::vector<FriBidiLevel> levels = paragraph.levels(base);
    // Where each character is shown, counted from the left.
    const std::vector<size_t> shown = displayOrder(std::vector<uint8_t>(levels.begin(), levels.end()));
    std::vector<size_t> place(shown.size());
    for (size_t k = 0; k < shown.size(); ++k) place[shown[k]] = k;
    std::vector<size_t> leftmost(starts.size(), 0);
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : line.size();
        if (starts[k] >= end) continue;
        // The piece stands where its leftmost letter (or digit, blank,
        // mark...) is; failing one, where its leftmost isolate mark is;
        // failing one, where its first character is.
        size_t first = end, rank = 3 * shown.size();  // the best tier, then the leftmost place
        for (size_t i = starts[k]; i < end; ++i) {
            const size_t tier = !paragraph.isControl(i) ? 0 : !paragraph.isRemoved(i) ? 1 : 2;
            if (tier == 0) first = std::min(first, i);
            rank = std::min(rank, tier * shown.size() + place[i]);
        }
        leftmost[k] = rank % shown.size();
        out.levels[k] = uint8_t(levels[first < end ? first : end - 1]);
    }
    std::stable_sort(out.order.begin(), out.order.end(),
                     [&](size_t a, size_t b) { return leftmost[a] < leftmost[b]; });
    return out;
}

std::vector<size_t> displayOrder(std::span<const uint8_t> levels) {
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    int highest = 0, lowestOdd = 256;
    for (const uint8_t level : levels) {
        highest = std::max(highest, int(level));
        if (level % 2) lowestOdd = std::min(lowestOdd, int(level));
    }
    // Rule L2: from the highest level down to the lowest odd one, each
    // stretch of units at that level or above is reversed.
    for (int level = highest; level >= lowestOdd; --level) {
        for (size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < order.size() && levels[order[end]] >= level) ++end;
            std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return order;
}

TextDirection paragraphDirection(std::u32string_view paragraph) {
    return Paragraph(paragraph).direction() == FRIBIDI_PAR_RTL ? TextDirection::RightToLeft
                                                               : TextDirection::LeftToRight;
}

ShapedLine shapeLine(Font& font, std::u32string_view line, float size, TextDirection base) {
    ++tWork.texts;
    tWork.characters += line.size();
    ShapedLine out;
    const Paragraph paragraph(line);
    const std::vector<ShapingRun> runs = paragraph.runs(font, paragraph.levels(base));
    for (const size_t k : runsInDisplayOrder(runs))
        appendGlyphs(runs[k], ShapedBuffer(paragraph.shape(runs[k])).get(), size, out);
    return out;
}

void shapedAdvances(Font& font, std::u32string_view text, float size, std::vector<float>* advances) {
    ++tWork.texts;
    tWork.characters += text.size();
    const size_t first = advances->size();
    advances->resize(first + text.size(), 0.0f);
    const Paragraph paragraph(text);
    const TextDirection base =
        paragraph.direction() == FRIBIDI_PAR_RTL ? TextDirection::RightToLeft : TextDirection::LeftToRight;
    for (const ShapingRun& run : paragraph.runs(font, paragraph.levels(base)))
        addAdvances(run, ShapedBuffer(paragraph.shape(run)).get(), size, advances->data() + first);
}

ShapedText shapeText(Font& font, std::u32string_view text, float size) {
    ++tWork.texts;
    tWork.characters += text.size();
    ShapedText out;
    out.advances.assign(text.size(), 0.0f);
    const Paragraph paragraph(text);
    const TextDirection base =
        paragraph.direction() == FRIBIDI_PAR_RTL ? TextDirection::RightToLeft : TextDirection::LeftToRight;
    const std::vector<ShapingRun> runs = paragraph.runs(font, paragraph.levels(base));
    out.line.glyphs.reserve(text.size());
    out.line.positions.reserve(text.size());
    out.line.clusters.reserve(text.size());
    // Each run shaped in display order and let go at once: a long
    // paragraph never holds the shaper's buffers of all its runs.
    for (const size_t k : runsInDisplayOrder(runs)) {
        const ShapedBuffer buffer(paragraph.shape(runs[k]));
        addAdvances(runs[k], buffer.get(), size, out.advances.data());
        appendGlyphs(runs[k], buffer.get(), size, out.line);
    }
    return out;
}

ShapingWork& shapingWorkOnThisThread() {
    return tWork;
}

}  // namespace gfx
