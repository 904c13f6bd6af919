#include "platform/gfx/StringDrawing.h"

// Sections: layout · drawing · the laid-out text · the public forms

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/LineBreaking.h"

namespace gfx {
namespace {

// --- layout ------------------------------------------------------------------------

constexpr char32_t kEllipsis = 0x2026;

struct Glyphs {
    std::vector<FaceGlyph> glyphs;  // each character's, then the ellipsis
    std::vector<float> advances;
};

struct Line {
    size_t begin = 0, end = 0;  // character range of the laid-out text
    bool ellipsisAtStart = false, ellipsisAtEnd = false;
    size_t cutBegin = 0, cutEnd = 0;  // middle truncation: characters left out
    float width = 0;
};

}  // namespace

// One paragraph (the text between line breaks) laid out in one font, kept
// by every layout of the same font that holds the same paragraph: a view
// whose text changes in one paragraph lays out only that one again
// (KeptTextLayout). Its caches fill as they are asked for.
struct ParagraphLayout {
    std::u32string text;
    bool shaped = false;
    std::vector<FaceGlyph> glyphs;  // each character's (unshaped text)
    std::vector<float> advances;
    ShapedLine whole;  // the paragraph shaped as one line (shaped text)
    std::optional<std::vector<uint8_t>> opportunities;
    std::optional<TextDirection> direction;
    // Lines of it drawn shaped, by their range within it.
    std::map<std::pair<size_t, size_t>, ShapedLine> drawn;
};

// The paragraphs of a text's last layout, by their text: those of the next
// text that are the same are not laid out again.
struct LaidOutText::Reusable {
    // Keyed by their own text (the key views the layout's: no copy); the
    // same paragraph twice is one entry.
    std::unordered_map<std::u32string_view, std::shared_ptr<ParagraphLayout>> paragraphs;

    std::shared_ptr<ParagraphLayout> find(std::u32string_view text, bool shaped) const {
        const auto kept = paragraphs.find(text);
        return kept != paragraphs.end() && kept->second->shaped == shaped ? kept->second : nullptr;
    }
};

// One form of a laid-out text (as written, or on one line), paragraph by
// paragraph. Text that needs shaping (FontShaping.h) is shaped a paragraph
// at a time, as one line (shapeText): its advances measure every layout,
// and a line that is a whole paragraph is drawn with its glyphs; another
// line is shaped on its own when first drawn, and kept with its
// paragraph. Other text keeps a glyph per character. Every pass is linear
// in the text's length: `work` counts the characters each visits and
// those handed to the shaper.
class LaidOutText::Form {
public:
    Form(std::u32string text, const SystemFont* font, TextLayoutWork* work, Reusable* reusable = nullptr)
        : text_(std::move(text)),
          font_(font),
          shaped_(needsShaping(text_)),
          hasLineBreak_(std::any_of(text_.begin(), text_.end(), isLineEnd)),
          work_(work ? work : &ownWork_) {
        g_.advances.reserve(text_.size() + 1);
        if (!shaped_) g_.glyphs.reserve(text_.size() + 1);
        for (size_t begin = 0; begin <= text_.size();) {
            size_t end = begin;
            while (end < text_.size() && !isLineEnd(text_[end])) ++end;
            paragraphs_.push_back(Paragraph{begin, end, paragraphOf(begin, end, reusable)});
            const ParagraphLayout& p = *paragraphs_.back().layout;
            g_.advances.insert(g_.advances.end(), p.advances.begin(), p.advances.end());
            if (!shaped_) g_.glyphs.insert(g_.glyphs.end(), p.glyphs.begin(), p.glyphs.end());
            if (end == text_.size()) break;
            // A line break takes no room and draws nothing (CR LF is two).
            begin = end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
            g_.advances.resize(begin, 0.0f);
            if (!shaped_) g_.glyphs.resize(begin);
        }
        work_->charactersVisited += text_.size();
        if (shaped_) g_.glyphs.resize(g_.advances.size());  // unused: lines are drawn shaped
        glyphsWithFallback(*font->font(), std::u32string_view(&kEllipsis, 1), font->pointSize(), &g_.glyphs,
                           &g_.advances);
    }

    const std::u32string& text() const { return text_; }
    const SystemFont* font() const { return font_; }
    bool hasLineBreak() const { return hasLineBreak_; }
    bool shaped() const { return shaped_; }
    float advance(size_t i) const { return g_.advances[i]; }
    float ellipsisWidth() const { return g_.advances.back(); }
    FaceGlyph glyph(size_t i) const { return g_.glyphs[i]; }  // unshaped text only
    FaceGlyph ellipsisGlyph() const { return g_.glyphs.back(); }
    // Hands this form's paragraphs to the next text's layout.
    void keepParagraphs(Reusable& reusable) const {
        reusable.paragraphs.reserve(paragraphs_.size());
        for (const Paragraph& p : paragraphs_) reusable.paragraphs.emplace(p.layout->text, p.layout);
    }
    // The base direction of the paragraph that holds character `i`, found
    // once per paragraph.
    TextDirection directionAt(size_t i) const {
        ParagraphLayout& p = *paragraphAt(i).layout;
        if (!p.direction) {
            p.direction = paragraphDirection(p.text);
            work_->charactersVisited += p.text.size();
        }
        return *p.direction;
    }
    // A line's characters as drawn, the ellipsis where truncation puts it.
    std::u32string lineText(const Line& line) const {
        std::u32string out;
        if (line.ellipsisAtStart) out += kEllipsis;
        for (size_t k = line.begin; k < line.end; ++k) {
            if (line.cutEnd > line.cutBegin && k == line.cutBegin) {
                out += kEllipsis;
                k = line.cutEnd;
                if (k >= line.end) break;
            }
            out += text_[k];
        }
        if (line.ellipsisAtEnd) out += kEllipsis;
        return out;
    }
    // A line shaped for drawing: its paragraph's own shaping when the line
    // is the whole paragraph, else shaped on its own (a plain line once,
    // kept with its paragraph). Shaping a truncated line beside its
    // ellipsis can widen the letters at the cut (an Arabic letter's final
    // form); one more character goes while it is wider than `width`.
    ShapedLine shapedLine(Line line, float width) const {
        const bool plain = !line.ellipsisAtStart && !line.ellipsisAtEnd && line.cutEnd <= line.cutBegin;
        const Paragraph& paragraph = paragraphAt(line.begin);
        ParagraphLayout& p = *paragraph.layout;
        if (plain && line.begin == paragraph.begin && line.end == paragraph.end) return p.whole;
        const std::pair<size_t, size_t> range{line.begin - paragraph.begin, line.end - paragraph.begin};
        if (plain)
            if (auto kept = p.drawn.find(range); kept != p.drawn.end()) return kept->second;
        const TextDirection direction = directionAt(line.begin);
        for (;;) {
            const std::u32string characters = lineText(line);
            work_->charactersShaped += characters.size();
            ShapedLine shaped = shapeLine(*font_->font(), characters, font_->pointSize(), direction);
            if (plain) return p.drawn.emplace(range, std::move(shaped)).first->second;
            if (shaped.width <= width) return shaped;
            if (line.ellipsisAtEnd && line.end > line.begin)
                --line.end;
            else if (line.ellipsisAtStart && line.begin < line.end)
                ++line.begin;
            else if (line.cutEnd > line.cutBegin && line.cutBegin > line.begin)
                --line.cutBegin;
            else if (line.cutEnd > line.cutBegin && line.cutEnd < line.end)
                ++line.cutEnd;
            else
                return shaped;
        }
    }

    // The lines of a layout within `constrained` in `mode`, and the size
    // they take (not rounded); the last few asked for are kept.
    struct Lines {
        Size constrained;
        LineBreakMode mode;
        std::vector<Line> lines;
        Size size;
        std::vector<std::optional<ShapedLine>> drawn;  // each shaped line, once drawn
    };
    Lines& lines(Size constrained, LineBreakMode mode) {
        for (const std::unique_ptr<Lines>& kept : lines_)
            if (kept->constrained == constrained && kept->mode == mode) return *kept;
        if (lines_.size() == kKeptLayouts) lines_.erase(lines_.begin());
        auto laid = std::make_unique<Lines>();
        laid->constrained = constrained;
        laid->mode = mode;
        laid->lines = run(constrained, mode);
        for (const Line& l : laid->lines) laid->size.width = std::max(laid->size.width, l.width);
        laid->size.height = float(laid->lines.size()) * font_->lineHeight();
        laid->drawn.resize(laid->lines.size());
        lines_.push_back(std::move(laid));
        return *lines_.back();
    }

    // Draws the layout within `rect` into the current context; returns its
    // size (not rounded).
    Size draw(const Rect& rect, LineBreakMode mode, TextAlignment alignment);

private:
    // Layouts kept for one text: a view measures, draws and places its
    // caret with two or three.
    static constexpr size_t kKeptLayouts = 4;

    std::vector<Line> run(Size constrained, LineBreakMode mode) {
        const float w = constrained.width, lineHeight = font_->lineHeight();
        size_t maxLines = lineHeight > 0 && constrained.height < FLT_MAX
                              ? size_t(std::max(1.0f, std::floor(constrained.height / lineHeight)))
                              : SIZE_MAX;
        std::vector<Line> lines;
        size_t i = 0;
        const size_t n = text_.size();
        while (i < n) {
            if (lines.size() + 1 == maxLines) {
                lines.push_back(lastLine(i, w, mode));
                break;
            }
            Line line;
            line.begin = i;
            while (i < n && !isLineEnd(text_[i])) {
                ++work_->charactersVisited;
                if (line.width + advance(i) > w && i > line.begin) break;
                line.width += advance(i);
                ++i;
            }
            line.end = i;
            if (i < n && !isLineEnd(text_[i])) {
                // Overflowed: at the last opportunity, else cut between graphemes.
                size_t end = mode != LineBreakMode::CharacterWrap ? wrapBefore(line.begin, i) : SIZE_MAX;
                if (end == SIZE_MAX) end = graphemeCut(text_, line.begin, i);
                if (end != i) {
                    line.width = 0;
                    for (size_t k = line.begin; k < end; ++k) line.width += advance(k);
                    line.end = i = end;
                }
            }
            if (i < n && !isLineEnd(text_[i]))  // wrapped: the blanks at the break are dropped
                while (i < n && isHangingBlank(text_[i])) ++i, ++work_->charactersVisited;
            if (i < n && isLineEnd(text_[i]))
                i += (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ? 2 : 1;
            lines.push_back(line);
        }
        return lines;
    }

    struct Paragraph {
        size_t begin, end;  // its characters in the text
        std::shared_ptr<ParagraphLayout> layout;
    };

    // The paragraph [begin, end) of the text laid out: the previous
    // layout's when it had the same one, else laid out now.
    std::shared_ptr<ParagraphLayout> paragraphOf(size_t begin, size_t end, Reusable* reusable) {
        const std::u32string_view characters = std::u32string_view(text_).substr(begin, end - begin);
        if (reusable)
            if (std::shared_ptr<ParagraphLayout> kept = reusable->find(characters, shaped_)) return kept;
        auto p = std::make_shared<ParagraphLayout>();
        p->text = characters;
        p->shaped = shaped_;
        if (shaped_) {
            ShapedText shaped = shapeText(*font_->font(), p->text, font_->pointSize());
            work_->charactersShaped += p->text.size();
            p->advances = std::move(shaped.advances);
            p->whole = std::move(shaped.line);
        } else {
            glyphsWithFallback(*font_->font(), p->text, font_->pointSize(), &p->glyphs, &p->advances);
        }
        return p;
    }

    // The paragraph that holds character `i` (a line break: the one it ends).
    const Paragraph& paragraphAt(size_t i) const {
        if (i < paragraphs_[lastParagraph_].begin || i > paragraphs_[lastParagraph_].end) {
            const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), i,
                                                [](size_t at, const Paragraph& p) { return at < p.begin; });
            lastParagraph_ = after == paragraphs_.begin() ? 0 : size_t(after - paragraphs_.begin()) - 1;
        }
        return paragraphs_[lastParagraph_];
    }

    // True when a line may start at `i` (LineBreaking.h), asked of the
    // paragraph's opportunities, found once per paragraph when a line of it
    // first wraps.
    bool opportunityAt(size_t i) {
        const Paragraph& paragraph = paragraphAt(i);
        ParagraphLayout& p = *paragraph.layout;
        if (!p.opportunities) {
            p.opportunities = lineBreakOpportunities(p.text);
            work_->charactersVisited += p.text.size();
        }
        return i - paragraph.begin < p.opportunities->size() && (*p.opportunities)[i - paragraph.begin] != 0;
    }

    // Where a line from `begin` that overflows at `overflow` ends
    // (wrappedLineEnd, LineBreaking.h); SIZE_MAX when it is cut there.
    size_t wrapBefore(size_t begin, size_t overflow) {
        return wrappedLineEnd(
            text_, begin, overflow, [this](size_t i) { return opportunityAt(i); }, &work_->charactersVisited);
    }

    // The last line that fits: the rest of its paragraph, clipped or
    // truncated to the width when it or later text does not fit.
    Line lastLine(size_t begin, float w, LineBreakMode mode) {
        Line line;
        line.begin = begin;
        size_t end = begin;
        while (end < text_.size() && !isLineEnd(text_[end])) ++end;
        work_->charactersVisited += end - begin;
        float full = 0;
        for (size_t k = begin; k < end; ++k) full += advance(k);
        const bool more = end < text_.size();
        const bool truncate = mode == LineBreakMode::TailTruncation ||
                              mode == LineBreakMode::HeadTruncation ||
                              mode == LineBreakMode::MiddleTruncation;
        if (full <= w && !(more && truncate)) {
            line.end = end;
            line.width = full;
            return line;
        }
        if (!truncate) {  // clip: whatever fits, at least one grapheme
            line.end = begin;
            while (line.end < end && (line.end == begin || line.width + advance(line.end) <= w))
                line.width += advance(line.end++);
            if (line.end < end) {
                const size_t cut = graphemeCut(std::u32string_view(text_).substr(0, end), begin, line.end);
                for (; line.end > cut; --line.end) line.width -= advance(line.end - 1);
                for (; line.end < cut; ++line.end) line.width += advance(line.end);
            }
            return line;
        }
        const float room = w - ellipsisWidth();
        if (mode == LineBreakMode::HeadTruncation) {
            line.ellipsisAtStart = true;
            line.end = end;
            line.begin = end;
            while (line.begin > begin && line.width + advance(line.begin - 1) <= room)
                line.width += advance(--line.begin);
        } else if (mode == LineBreakMode::TailTruncation) {
            line.ellipsisAtEnd = true;
            line.end = begin;
            while (line.end < end && line.width + advance(line.end) <= room)
                line.width += advance(line.end++);
            while (line.end > begin && isHangingBlank(text_[line.end - 1])) line.width -= advance(--line.end);
        } else {
            // Middle: alternate characters from both ends while they fit.
            line.end = end;
            size_t head = begin, tail = end;
            bool front = true;
            for (;;) {
                if (head >= tail) break;
                const size_t k = front ? head : tail - 1;
                if (line.width + advance(k) > room) break;
                line.width += advance(k);
                front ? ++head : --tail;
                front = !front;
            }
            line.cutBegin = head;
            line.cutEnd = tail;
        }
        line.width += ellipsisWidth();
        return line;
    }

    const std::u32string text_;
    const SystemFont* font_;
    const bool shaped_;
    const bool hasLineBreak_;
    TextLayoutWork ownWork_;
    TextLayoutWork* work_;
    Glyphs g_;
    std::vector<Paragraph> paragraphs_;  // in order, at least one
    mutable size_t lastParagraph_ = 0;   // the one last asked for: lines come in order
    std::vector<std::unique_ptr<Lines>> lines_;
};

namespace {

// --- drawing -----------------------------------------------------------------------

// Text as drawn, measured and shaped: decoded, each cluster bounded
// (CombiningMarks.h).
std::u32string textToLayOut(const std::string& text, TextLayoutWork* work) {
    std::u32string chars = decodeUtf8(text);
    if (work) work->charactersVisited += chars.size();
    boundClusters(chars);
    return chars;
}

// The text on one line: each line break a blank, CR LF one blank.
std::u32string singleLine(const std::u32string& text, TextLayoutWork* work) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += isLineEnd(text[i]) ? char32_t(' ') : text[i];
    }
    if (work) work->charactersVisited += text.size();
    return out;
}

// Unbounded both ways: one line, however long.
constexpr Size kUnbounded{FLT_MAX, FLT_MAX};

}  // namespace

Size LaidOutText::Form::draw(const Rect& rect, LineBreakMode mode, TextAlignment alignment) {
    Lines& laid = lines(rect.size, mode);
    BitmapContext* c = currentContext();
    if (!c) return laid.size;
    c->saveGState();
    c->setTextMatrix(AffineTransform{1, 0, 0, -1, 0, 0});
    c->setFont(font_->font());
    c->setFontSize(font_->pointSize());
    float y = rect.origin.y + font_->ascender();
    std::vector<FaceGlyph> glyphs;
    std::vector<Point> positions;
    auto lineStart = [&](float width) {
        if (alignment == TextAlignment::Center) return rect.origin.x + (rect.size.width - width) / 2;
        if (alignment == TextAlignment::Right) return rect.origin.x + rect.size.width - width;
        return rect.origin.x;
    };
    // Lines the canvas does not show are neither shaped nor drawn: a tall
    // label (a text view's) drawn for a screenful of its lines.
    const float reach = 2 * font_->lineHeight();  // marks stacked past a line's box
    auto shown = [&](float top) {
        const AffineTransform& m = c->ctm();
        if (m.b != 0 || m.c != 0) return true;  // rotated: not worth the bounds
        const float y0 = m.d * (top - reach) + m.ty, y1 = m.d * (top + font_->lineHeight() + reach) + m.ty;
        return std::max(y0, y1) >= 0 && std::min(y0, y1) <= float(c->height());
    };
    for (size_t l = 0; l < laid.lines.size(); ++l) {
        const Line& line = laid.lines[l];
        if (!shown(y - font_->ascender())) {
            y += font_->lineHeight();
            continue;
        }
        if (shaped_) {
            if (!laid.drawn[l]) laid.drawn[l] = shapedLine(line, rect.size.width);
            const ShapedLine& shaped = *laid.drawn[l];
            const float x = lineStart(shaped.width);
            positions.clear();
            for (const Point& p : shaped.positions) positions.push_back(Point{x + p.x, y + p.y});
            c->showGlyphsAtPositions(shaped.glyphs.data(), positions.data(), shaped.glyphs.size());
            y += font_->lineHeight();
            continue;
        }
        float x = lineStart(line.width);
        glyphs.clear();
        positions.clear();
        auto add = [&](FaceGlyph g, float adv) {
            glyphs.push_back(g);
            positions.push_back(Point{x, y});
            x += adv;
        };
        if (line.ellipsisAtStart) add(ellipsisGlyph(), ellipsisWidth());
        for (size_t k = line.begin; k < line.end; ++k) {
            if (line.cutEnd > line.cutBegin && k == line.cutBegin) {
                add(ellipsisGlyph(), ellipsisWidth());
                k = line.cutEnd;
                if (k >= line.end) break;
            }
            add(glyph(k), advance(k));
        }
        if (line.ellipsisAtEnd) add(ellipsisGlyph(), ellipsisWidth());
        c->showGlyphsAtPositions(glyphs.data(), positions.data(), glyphs.size());
        y += font_->lineHeight();
    }
    c->restoreGState();
    return laid.size;
}

// --- the laid-out text ---------------------------------------------------------------

LaidOutText::LaidOutText(std::string text, const SystemFont* font) : text_(std::move(text)), font_(font) {}
LaidOutText::LaidOutText(LaidOutText&&) noexcept = default;
LaidOutText& LaidOutText::operator=(LaidOutText&&) noexcept = default;
LaidOutText::~LaidOutText() = default;

LaidOutText::Form& LaidOutText::asWritten() const {
    if (!asWritten_) {
        asWritten_ =
            std::make_unique<Form>(textToLayOut(text_, nullptr), font_.get(), nullptr, reusable_.get());
        reusable_.reset();
    }
    return *asWritten_;
}

void LaidOutText::handParagraphsTo(LaidOutText& next) const {
    if (next.font_.get() != font_.get() || !asWritten_) return;
    next.reusable_ = std::make_unique<Reusable>();
    asWritten_->keepParagraphs(*next.reusable_);
}

LaidOutText::Form& LaidOutText::oneLine() const {
    if (oneLine_) return *oneLine_;
    if (asWritten_ && !asWritten_->hasLineBreak()) return *asWritten_;
    std::u32string chars = textToLayOut(text_, nullptr);
    if (std::none_of(chars.begin(), chars.end(), isLineEnd)) {  // both forms are one
        asWritten_ = std::make_unique<Form>(std::move(chars), font_.get(), nullptr, reusable_.get());
        reusable_.reset();
        return *asWritten_;
    }
    oneLine_ = std::make_unique<Form>(singleLine(chars, nullptr), font_.get(), nullptr);
    return *oneLine_;
}

Size LaidOutText::size() const {
    return size(kUnbounded, LineBreakMode::Clip);
}

Size LaidOutText::size(Size constrained, LineBreakMode mode) const {
    if (!font_) return {};
    const bool unbounded = constrained.width >= FLT_MAX && constrained.height >= FLT_MAX;
    const Size s = (unbounded ? oneLine() : asWritten()).lines(constrained, mode).size;
    return Size{std::ceil(s.width), std::ceil(s.height)};
}

float LaidOutText::lastLineWidth(float width) const {
    if (!font_) return 0;
    Form& form = asWritten();
    if (form.text().empty() || isLineEnd(form.text().back())) return 0;
    const std::vector<Line>& lines = form.lines(Size{width, FLT_MAX}, LineBreakMode::WordWrap).lines;
    return lines.empty() ? 0 : lines.back().width;
}

float LaidOutText::widthBefore(size_t offset) const {
    if (!font_ || offset == 0) return 0;
    const size_t before = textToLayOut(text_.substr(0, offset), nullptr).size();
    const Form& form = oneLine();
    float width = 0;
    for (size_t i = 0; i < before && i < form.text().size(); ++i) width += form.advance(i);
    return std::ceil(width);
}

const std::vector<float>& LaidOutText::caretStops() const {
    if (caretStops_) return *caretStops_;
    const std::u32string whole = singleLine(decodeUtf8(text_), nullptr);
    std::vector<float>& stops = caretStops_.emplace(whole.size() + 1, 0.0f);
    if (!font_) return stops;
    // The text as drawn keeps what ClusterBound keeps: a dropped character
    // takes no room, so its stop is the one before it.
    const Form& form = oneLine();
    float width = 0;
    ClusterBound bound;
    for (size_t i = 0, at = 0; i < whole.size(); ++i) {
        if (bound.keep(whole[i])) width += form.advance(at++);
        stops[i + 1] = std::ceil(width);
    }
    return stops;
}

const std::vector<LaidOutText::CaretLine>& LaidOutText::caretLines(float width) const {
    if (caretLines_ && caretLines_->first == width) return caretLines_->second;
    std::vector<CaretLine>& out = caretLines_.emplace(width, std::vector<CaretLine>{}).second;
    const std::u32string whole = decodeUtf8(text_);
    if (font_) {
        // Where each character of the laid-out text stands in the whole.
        std::vector<size_t> source;
        source.reserve(whole.size() + 1);
        ClusterBound bound;
        for (size_t i = 0; i < whole.size(); ++i)
            if (bound.keep(whole[i])) source.push_back(i);
        source.push_back(whole.size());
        Form& form = asWritten();
        for (const Line& line : form.lines(Size{width, FLT_MAX}, LineBreakMode::WordWrap).lines) {
            CaretLine& caret = out.emplace_back();
            caret.begin = source[line.begin];
            caret.end = source[line.end];
            caret.stops.reserve(caret.end - caret.begin + 1);
            float x = 0;
            for (size_t i = caret.begin, k = line.begin; i <= caret.end; ++i) {
                caret.stops.push_back(std::ceil(x));
                if (k < line.end && source[k] == i) x += form.advance(k++);
            }
        }
    }
    if (whole.empty() || isLineEnd(whole.back()))
        out.push_back(CaretLine{whole.size(), whole.size(), {0.0f}});
    return out;
}

Size LaidOutText::drawInRect(const Rect& rect, LineBreakMode mode, TextAlignment alignment) const {
    if (!font_) return {};
    return asWritten().draw(rect, mode, alignment);
}

Size LaidOutText::drawAtPoint(Point point) const {
    if (!font_) return {};
    return oneLine().draw(Rect{point, Size{FLT_MAX, font_->lineHeight()}}, LineBreakMode::Clip,
                          TextAlignment::Left);
}

const LaidOutText& KeptTextLayout::of(const std::string& text, const SystemFont* font) {
    if (kept_ && kept_->font() == font && kept_->text() == text) return *kept_;
    LaidOutText next(text, font);
    if (kept_) kept_->handParagraphsTo(next);
    kept_.emplace(std::move(next));
    return *kept_;
}

// --- the public forms ----------------------------------------------------------------

std::string isolated(const std::string& text) {
    if (!needsShaping(decodeUtf8(text))) return text;
    return "\u2068" + text + "\u2069";
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? size_t(len) : 1;
    }
    return out;
}

Size sizeWithFont(const std::string& text, const SystemFont* font) {
    return LaidOutText(text, font).size();
}

Size sizeWithFont(const std::string& text, const SystemFont* font, Size constrained, LineBreakMode mode) {
    return LaidOutText(text, font).size(constrained, mode);
}

float lastLineWidth(const std::string& text, const SystemFont* font, float width) {
    return LaidOutText(text, font).lastLineWidth(width);
}

float widthBefore(const std::string& text, size_t offset, const SystemFont* font) {
    return LaidOutText(text, font).widthBefore(offset);
}

std::vector<float> caretStops(const std::string& text, const SystemFont* font) {
    return LaidOutText(text, font).caretStops();
}

Size drawInRect(const std::string& text, const Rect& rect, const SystemFont* font, LineBreakMode mode,
                TextAlignment alignment) {
    return LaidOutText(text, font).drawInRect(rect, mode, alignment);
}

Size drawAtPoint(const std::string& text, Point point, const SystemFont* font) {
    return LaidOutText(text, font).drawAtPoint(point);
}

TextLayoutWork drawnLayoutWork(const std::string& text, const Rect& rect, const SystemFont* font,
                               LineBreakMode mode, bool oneLine) {
    TextLayoutWork work;
    std::u32string chars = textToLayOut(text, &work);
    if (oneLine) chars = singleLine(chars, &work);
    if (!font) return work;
    LaidOutText::Form form(std::move(chars), font, &work);
    form.draw(rect, mode, TextAlignment::Left);
    return work;
}

FilledText filledLines(const std::string& text, const SystemFont* font, Size constrained,
                       LineBreakMode mode) {
    FilledText out;
    if (!font) return out;
    LaidOutText::Form form(textToLayOut(text, nullptr), font, nullptr);
    out.text = form.text();
    for (size_t i = 0; i < out.text.size(); ++i) out.advances.push_back(form.advance(i));
    for (const Line& line : form.lines(constrained, mode).lines) out.lines.emplace_back(line.begin, line.end);
    return out;
}

}  // namespace gfx
