/*
 * Turns UTF-8, UTF-16 or attributed text into positioned glyphs, and either measures the result or
 * draws it into the current bitmap context. The public forms all come down to one layout call:
 * Text prepares the characters and resolves glyphs, advances and break opportunities, Layout
 * splits the clusters into lines, and drawLine paints the lines afterwards. Clusters, character
 * codes and break opportunities share one index, which the line ranges also use. Sizes of zero
 * come back when there is no font or no text. Measuring and drawing go through the same layout, so
 * a measured size matches what is drawn with the same arguments.
 */
#include "engine/ttfont/TTFontStringDrawing.h"

// Sections: 'cmap' tables · characters to glyphs · line layout · drawing ·
//     the public forms · attributed strings

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/ByteOrder.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/LineBreaking.h"
#include "platform/gfx/SystemFont.h"

namespace {

using gfx::LineBreakMode;
using gfx::TextAlignment;

// --- 'cmap' tables ------------------------------------------------------------------

constexpr uint32_t kCmapTag = 0x636D6170;  // 'cmap'

// The part of a font's 'cmap' the glyph mapping needs. Every offset has been
// checked against the table's length when the table was read.
struct FontTable {
    // The whole 'cmap' table, not just the chosen subtable. The offsets below count from its first
    // byte, so they stay valid however the vector is moved.
    std::vector<uint8_t> data;
    int format = 0;  // 4 or 12
    // format 4
    uint32_t segCountX2 = 0;
    // Byte offsets of four parallel arrays with one 16-bit entry per segment. The same byte step s
    // therefore selects a segment's entry in each of them.
    size_t endCode = 0, startCode = 0, idDelta = 0, idRangeOffset = 0;
    // format 12
    uint32_t nGroups = 0;
    // Byte offset of the first group. A group takes 12 bytes: first character, last character and
    // the glyph of the first character, 32 bits each.
    size_t groups = 0;

    // Finds the first segment whose end is not below c, which relies on segments being sorted by
    // end. If that segment starts after c, the character lies in a gap and gets glyph 0.
    uint16_t glyph4(uint32_t c) const {
        const uint8_t* d = data.data();
        for (uint32_t s = 0; s < segCountX2; s += 2) {
            if (core::loadBigEndian16(d + endCode + s) < c) continue;
            const uint16_t start = core::loadBigEndian16(d + startCode + s);
            if (start > c) return 0;
            const uint16_t delta = core::loadBigEndian16(d + idDelta + s);
            const uint16_t rangeOffset = core::loadBigEndian16(d + idRangeOffset + s);
            // The sum wraps at 16 bits, which is how a negative delta works: c = 0x41 with delta
            // 0xFFE3 gives 0x10024, cut to glyph 0x24.
            if (rangeOffset == 0) return uint16_t(c + delta);
            // A range offset counts from the position of its own entry, not from the start of the
            // table, hence the idRangeOffset + s. The last term steps two bytes for each character
            // past the segment's start.
            const size_t at = idRangeOffset + s + rangeOffset + 2 * size_t(c - start);
            if (at + 2 > data.size()) return 0;  // points outside the table
            const uint16_t g = core::loadBigEndian16(d + at);
            // A stored 0 means no glyph and must stay 0; adding the delta to it would give some
            // unrelated glyph and stop the fallback to another face.
            return g == 0 ? 0 : uint16_t(g + delta);
        }
        return 0;
    }
    // Looks c up in the groups, which must be sorted by start: the scan stops at the first group
    // starting after c, and the binary search assumes the same order. A group 0x1F600 to 0x1F64F
    // with first glyph 500 maps 0x1F603 to 503.
    uint16_t glyph12(uint32_t c) const {
        const uint8_t* g = data.data() + groups;
        auto start = [g](uint32_t i) { return core::loadBigEndian32(g + 12 * size_t(i)); };
        // nGroups doubles as the "not found" value, since valid indexes end one below it.
        uint32_t found = nGroups;
        if (c < 128) {  // small code points: from the first group on
            for (uint32_t i = 0; i < nGroups && start(i) <= c; ++i)
                if (core::loadBigEndian32(g + 12 * size_t(i) + 4) >= c) {
                    found = i;
                    break;
                }
        } else {  // the last group starting at or before c
            uint32_t lo = 0, hi = nGroups;
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (start(mid) <= c)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // After the search, lo is the number of groups starting at or before c, so the
            // candidate is lo - 1. It still has to reach c, because c may fall in the gap behind
            // it.
            if (lo > 0 && core::loadBigEndian32(g + 12 * size_t(lo - 1) + 4) >= c) found = lo - 1;
        }
        if (found == nGroups) return 0;
        return uint16_t(core::loadBigEndian32(g + 12 * size_t(found) + 8) + (c - start(found)));
    }
};

// Reads the font's 'cmap'; null when it has none, a bad version or no
// usable subtable (the text then draws glyph 0).
std::shared_ptr<const FontTable> readFontTable(gfx::Font* font) {
    std::optional<std::vector<uint8_t>> bytes = font->copyTable(kCmapTag);
    if (!bytes || bytes->size() < 4 || core::loadBigEndian16(bytes->data()) != 0) return nullptr;
    auto t = std::make_shared<FontTable>();
    t->data = std::move(*bytes);
    const std::vector<uint8_t>& d = t->data;
    const size_t size = d.size();
    const uint32_t numTables = core::loadBigEndian16(&d[2]);
    bool chosen = false;
    uint16_t chosenEncoding = 0;
    // The second condition stops at the last record that lies wholly inside the data, so a record
    // count larger than the table cannot cause a read past its end.
    for (uint32_t i = 0; i < numTables && 4 + 8 * size_t(i) + 8 <= size; ++i) {
        const uint8_t* rec = &d[4 + 8 * size_t(i)];
        const uint16_t platform = core::loadBigEndian16(rec), encoding = core::loadBigEndian16(rec + 2);
        const size_t offset = core::loadBigEndian32(rec + 4);
        // Accepts platform 0 with any encoding, and platform 3 with encoding 1.
        if (platform != 0 && !(platform == 3 && encoding == 1)) continue;
        // The first usable record is taken, and later replaced only by a platform 0 record with a
        // higher encoding. With 0/3, 0/4 and 3/1 in that order, 0/3 is taken, 0/4 replaces it and
        // 3/1 is passed over.
        if (chosen && !(platform == 0 && encoding > chosenEncoding)) continue;
        if (offset + 4 > size) continue;
        const uint16_t format = core::loadBigEndian16(&d[offset]);
        if (format == 4) {
            if (offset + 14 > size) continue;
            const uint32_t segX2 = core::loadBigEndian16(&d[offset + 6]);
            // The 14-byte header, the four arrays and the 2-byte pad after the end codes must all
            // fit: 16 + 4 * segX2 bytes. For two segments at offset 12, segX2 is 4 and the arrays
            // begin at 26, 32, 36 and 40, ending at 44.
            if (segX2 == 0 || segX2 % 2 != 0 || offset + 16 + 4 * size_t(segX2) > size) continue;
            t->format = 4;
            t->segCountX2 = segX2;
            t->endCode = offset + 14;
            t->startCode = t->endCode + segX2 + 2;
            t->idDelta = t->startCode + segX2;
            t->idRangeOffset = t->idDelta + segX2;
        } else if (format == 12 && core::loadBigEndian16(&d[offset + 2]) == 0) {
            if (offset + 16 > size) continue;
            const uint32_t n = core::loadBigEndian32(&d[offset + 12]);
            // Dividing the space left, instead of multiplying the group count, keeps a huge count
            // from overflowing the comparison.
            if (n > (size - offset - 16) / 12) continue;
            t->format = 12;
            t->nGroups = n;
            t->groups = offset + 16;
        } else {
            continue;
        }
        // Reached only after a subtable has passed its checks. A rejected record changes nothing
        // in t, so an earlier choice stays in force.
        chosen = true;
        chosenEncoding = encoding;
    }
    return chosen ? t : nullptr;
}

// --- Characters to glyphs -----------------------------------------------------------

bool isHigh(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}
// The carriage return is left out because layLine handles it separately, to take CR LF as one
// break.
bool isLineFeed(char32_t c) {
    return c == 0x0A || c == 0x85;
}
// A wider set than the characters that end a line in layLine. It decides what becomes a blank when
// the text is laid out on a single line.
bool isNewlineChar(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}
struct Run {
    // Range in UTF-16 units of the prepared text, not of the caller's string.
    uint32_t start = 0, end = 0;
    core::Ref<ZFont> font;
    // Borrowed from the caller's attribute runs, so those must outlive any use of it; null stands
    // for text without attributes.
    const ZAttributes* attributes = nullptr;
    // The ellipsis is looked up and measured with the run's own font alone. Unlike the characters,
    // it gets no fallback face.
    uint16_t ellipsisGlyph = 0;
    float ellipsisWidth = 0;
};

// One glyph: one UTF-16 unit, or a surrogate pair.
struct Cluster {
    // Index of the first unit in the prepared text. The line layout works with cluster indexes
    // instead, and the two drift apart after a surrogate pair.
    uint32_t pos = 0;
    uint8_t units = 1;
    uint32_t run = 0;
    char32_t code = 0;
    uint16_t glyph = 0;
    // In the same units as the layout width, with the font's ratio already applied.
    float advance = 0;
    gfx::Font* fallback = nullptr;  // the face of `glyph` when the run's font lacks the character
};

// Built once, on the first call, and shared from then on. Without a system font the font entry is
// missing, and runs that name no font are then left out of the layout.
const ZAttributes& defaultValues() {
    static const ZAttributes defaults = [] {
        ZAttributes d;
        core::Ref<gfx::SystemFont> system = gfx::SystemFont::systemFontOfSize(12);
        if (system) d[ZFontAttributeName] = ZAttributeValue(ZFont::fontWithUIFont(system.get()));
        d[ZForegroundColorAttributeName] = ZAttributeValue(gfx::Color::black());
        d[ZBackgroundColorAttributeName] = ZAttributeValue(gfx::Color::clear());
        d[ZUnderlineStyleAttributeName] = ZAttributeValue(0);
        return d;
    }();
    return defaults;
}

// getValueOrDefaultForRun: the run's value, else the default one.
const ZAttributeValue* valueOrDefault(const ZAttributes* attributes, const char* name) {
    if (attributes)
        if (const ZAttributeValue* v = ZAttributeFind(*attributes, name)) return v;
    return ZAttributeFind(defaultValues(), name);
}

// The text ready for layout: characters cleaned up, split into runs and clusters, with glyphs and
// advances resolved. Nothing in it depends on the available width, so Layout can measure it and
// drawLine paint it without looking anything up again.
class Text {
public:
    Text(const std::u16string& source, const ZAttributeRuns& runs, bool singleLine) {
        std::vector<uint32_t> starts;
        std::vector<const ZAttributes*> attrs;
        if (runs.empty() || runs.front()->index() != 0) {  // text before the first run has no attributes
            starts.push_back(0);
            attrs.push_back(nullptr);
        }
        for (const auto& r : runs) {
            starts.push_back(r->index());
            attrs.push_back(&r->attributes());
        }
        // Rewrites starts as well, so from here on they index chars_. The clamping below has to
        // come after this call.
        chars_ = preparedText(source, singleLine, starts);
        const uint32_t n = uint32_t(chars_.size());
        std::map<gfx::Font*, std::shared_ptr<const FontTable>> tables;  // each font's 'cmap' read once
        for (size_t r = 0; r < starts.size(); ++r) {
            Run run;
            run.start = std::min(starts[r], n);
            // A run ends where the next one starts. Taking the maximum with its own start keeps
            // the range from turning negative: a run at 10 followed by one at 5 ends at 10 and is
            // empty.
            run.end = r + 1 < starts.size() ? std::min(std::max(starts[r + 1], run.start), n) : n;
            run.attributes = attrs[r];
            const ZAttributeValue* f = valueOrDefault(run.attributes, ZFontAttributeName);
            run.font = core::Ref<ZFont>(f ? f->font() : nullptr);
            if (!run.font) continue;  // no font at all: nothing to lay out
            gfx::Font* cg = run.font->cgFont();
            auto it = tables.find(cg);
            if (it == tables.end()) it = tables.emplace(cg, readFontTable(cg)).first;
            const FontTable* table = it->second.get();
            const size_t firstCluster = clusters_.size();
            for (uint32_t k = run.start; k < run.end;) {
                Cluster c;
                c.pos = k;
                // The index this run will have once it is pushed at the end of the loop. It can
                // differ from r, since runs without a font are skipped and never stored.
                c.run = uint32_t(runs_.size());
                c.code = chars_[k];
                // The test against run.end keeps the look-ahead inside the run, and so inside the
                // text. An unpaired surrogate stays a one-unit cluster.
                if (isHigh(chars_[k]) && k + 1 < run.end && isLow(chars_[k + 1])) {
                    // The constant is 0xD800 shifted left by 10, plus 0xDC00, minus 0x10000. For
                    // D83D DE00 the sum is 0x361D200, and subtracting 0x35FDC00 leaves 0x1F600.
                    c.code = (char32_t(chars_[k]) << 10) + chars_[k + 1] - 0x35FDC00;
                    c.units = 2;
                }
                // Format 4 holds only 16-bit characters, so a surrogate pair is not looked up
                // there. It keeps glyph 0 and goes to the fallback below, as does everything in a
                // font without a usable table.
                if (table && table->format == 12)
                    c.glyph = table->glyph12(c.code);
                else if (table && c.units == 1)
                    c.glyph = table->glyph4(c.code);
                clusters_.push_back(c);
                k += c.units;
            }
            // Advances: the run's glyphs and its ellipsis, in font units times the ratio.
            std::vector<uint16_t> glyphs;
            for (size_t i = firstCluster; i < clusters_.size(); ++i) glyphs.push_back(clusters_[i].glyph);
            run.ellipsisGlyph = !table                ? 0
                                : table->format == 12 ? table->glyph12(0x2026)
                                                      : table->glyph4(0x2026);
            // The ellipsis goes last so that one call measures the whole run, and advances.back()
            // is then its width. It also keeps the arrays from being empty when the run has no
            // clusters.
            glyphs.push_back(run.ellipsisGlyph);
            std::vector<int> advances(glyphs.size());
            cg->glyphAdvances(glyphs.data(), glyphs.size(), advances.data());
            for (size_t i = firstCluster; i < clusters_.size(); ++i)
                clusters_[i].advance = float(advances[i - firstCluster]) * run.font->ratio();
            run.ellipsisWidth = float(advances.back()) * run.font->ratio();
            // What the font lacks comes from the first installed face that has it.
            for (size_t i = firstCluster; i < clusters_.size(); ++i)
                if (clusters_[i].glyph == 0) fallBack(clusters_[i], *cg, run.font->pointSize());
            runs_.push_back(std::move(run));
        }
        // Must follow the loop over the runs: breaks are found over the whole text, since a word
        // may continue from one run into the next.
        findBreakOpportunities();
    }

    const std::vector<Cluster>& clusters() const { return clusters_; }
    // The clusters' characters, one each.
    std::u32string_view codes() const { return codes_; }
    // True when Unicode's line breaking lets a line start at cluster `k`
    // (gfx/LineBreaking.h).
    bool opportunityAt(size_t k) const { return k < opportunities_.size() && opportunities_[k] != 0; }
    const Run& run(uint32_t i) const { return runs_[i]; }

private:
    // The glyph and advance of another face for a character `font` lacks;
    // the cluster keeps its box when no installed face has it.
    static void fallBack(Cluster& c, gfx::Font& font, float pointSize) {
        const gfx::FaceGlyph other = font.glyphWithFallback(c.code);
        // Getting the same face back, or glyph 0, means there is no substitute. The cluster then
        // keeps glyph 0 and the advance already measured for it.
        if (other.font == &font || other.glyph == 0) return;
        std::vector<float> advance;
        std::vector<gfx::FaceGlyph> glyph;
        // This call is given the point size, so the advance is stored as returned, without the
        // ratio that the run's own glyphs need.
        gfx::glyphsWithFallback(*other.font, std::u32string_view(&c.code, 1), pointSize, &glyph, &advance);
        c.fallback = other.font;
        c.glyph = other.glyph;
        c.advance = advance[0];
    }

    // The characters laid out, in one pass: each cluster bounded
    // (gfx/CombiningMarks.h) and, on one line, each line break a
    // blank (CR LF one blank); each run start in `starts` moves to the
    // character it stood before.
    static std::u16string preparedText(const std::u16string& source, bool singleLine,
                                       std::vector<uint32_t>& starts) {
        std::u16string out;
        out.reserve(source.size());
        // One entry more than there are units, so that a run starting at the very end of the
        // source can be mapped too.
        std::vector<uint32_t> kept(source.size() + 1);  // units kept before each unit of `source`
        gfx::ClusterBound bound;
        for (size_t i = 0; i < source.size();) {
            const size_t units = isHigh(source[i]) && i + 1 < source.size() && isLow(source[i + 1]) ? 2 : 1;
            const char32_t code =
                units == 2 ? (char32_t(source[i]) << 10) + source[i + 1] - 0x35FDC00 : char32_t(source[i]);
            // Both halves of a pair map to the same place, so a run starting on the second half
            // moves back to the pair's start and does not split it. A start on a dropped character
            // moves to the next one kept.
            for (size_t k = 0; k < units; ++k) kept[i + k] = uint32_t(out.size());
            // Asked before the newline test, so newlines pass through the bound as well, though on
            // a single line the blank is written whatever the answer.
            const bool keep = bound.keep(code);
            if (singleLine && isNewlineChar(code)) {
                out += u' ';
                // The line feed is consumed here and maps to the position after the blank. For
                // "a\r\nb" the output is "a b", and a run starting at unit 3 moves to 2.
                if (code == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                    kept[++i] = uint32_t(out.size());
            } else if (keep) {
                out.append(source, i, units);
            }
            i += units;
        }
        kept[source.size()] = uint32_t(out.size());
        // Starts beyond the text are clamped to its end and so give empty runs.
        for (uint32_t& s : starts) s = kept[std::min<size_t>(s, source.size())];
        return out;
    }

    // Adds one code per cluster, surrogate pairs included. Layout passes cluster indexes straight
    // to the line-breaking functions and depends on this.
    void findBreakOpportunities() {
        codes_.reserve(clusters_.size());
        for (const Cluster& c : clusters_) codes_ += c.code;
        opportunities_ = gfx::lineBreakOpportunities(codes_);
    }

    std::u16string chars_;
    std::vector<Run> runs_;
    std::vector<Cluster> clusters_;
    std::u32string codes_;
    std::vector<uint8_t> opportunities_;  // per cluster
};

// --- Line layout -----------------------------------------------------------------

struct Line {
    // What lies between end and next, a line break or blanks at a wrap, is neither drawn nor
    // counted in the width.
    size_t begin = 0, end = 0;  // clusters [begin, end)
    size_t next = 0;            // first cluster of the next line
    // The height is the largest leading and the ascender the largest ascender among the line's
    // runs, so mixed fonts share one baseline at the line's top plus ascender.
    float width = 0, height = 0, ascender = 0;
    bool ellipsis = false;
    uint32_t ellipsisRun = 0;
};

// Splits a Text into lines within a width and height. It keeps references to the Text and its
// clusters, so the Text must outlive it. A maxLines of 0 sets no limit, but the height can still
// end the layout.
class Layout {
public:
    Layout(const Text& text, gfx::Size size, uint32_t maxLines, LineBreakMode mode)
        : text_(text),
          c_(text.clusters()),
          w_(size.width),
          h_(size.height),
          maxLines_(maxLines),
          mode_(mode) {}

    // Lays out every line; calls `line` for each as it is finished.
    template <class F>
    gfx::Size run(F&& line) {
        float resultW = 0, resultH = 0;
        size_t i = 0;
        bool last = false;
        // The loop relies on next moving past i with each line. A line break at the very end adds
        // no empty line after it: "a\n" is one line, since next then equals the number of
        // clusters.
        for (uint32_t number = 1; i < c_.size() && !last; ++number) {
            last = maxLines_ > 0 && number == maxLines_;
            Line l = layLine(i, resultH, &last);
            // Shortening comes before the width is recorded and the line handed on, because it
            // changes both the line's end and its width.
            if (last && l.end < c_.size() && mode_ == LineBreakMode::TailTruncation) truncateTail(&l);
            resultW = std::max(resultW, l.width);
            // The callback gets the line's top, before its height is added. Three lines with a
            // leading of 14 have tops 0, 14 and 28, and the total height is 42.
            line(l, resultH);
            resultH += l.height;
            i = l.next;
        }
        return gfx::Size{resultW, resultH};
    }

private:
    const ZFont& font(uint32_t run) const { return *text_.run(run).font; }

    // Fills one line from cluster start, which must be a valid index. It sets *last when the text
    // is used up or no further line fits the height, and never clears it, so a limit set by the
    // caller stands.
    Line layLine(size_t start, float resultH, bool* last) {
        Line l;
        l.begin = start;
        uint32_t run = c_[start].run;
        l.height = font(run).leading();
        l.ascender = font(run).ascender();
        size_t k = start;
        for (;;) {
            if (k >= c_.size()) {  // the end of the text
                l.end = l.next = k;
                *last = true;
                return l;
            }
            const Cluster& c = c_[k];
            if (c.run != run) {  // entering a new run
                run = c.run;
                const ZFont& f = font(run);
                if (f.leading() > l.height) {
                    l.height = f.leading();
                    // The taller run would start too low for its ascender to fit, so the line
                    // stops in front of it and the layout ends. With nothing on the line yet it
                    // goes in anyway, otherwise the line would be empty.
                    if (resultH + f.ascender() > h_ && k > start) {
                        l.ascender = std::max(l.ascender, f.ascender());
                        l.end = l.next = k;
                        *last = true;
                        return l;
                    }
                }
                l.ascender = std::max(l.ascender, f.ascender());
            }
            if (isLineFeed(c.code) || c.code == '\r') {  // the line ends; the break is skipped
                l.end = k;
                l.next = k + 1;
                // Uses cluster indexes across the whole text, so CR LF counts as one break even
                // when the two belong to different runs.
                if (c.code == '\r' && l.next < c_.size() && c_[l.next].code == '\n') ++l.next;
                return l;
            }
            if (l.width + c.advance <= w_ || k == start) {
                // The first character always goes in, however narrow the width.
                l.width += c.advance;
                ++k;
                continue;
            }
            // This character does not fit: the line ends at the last break
            // opportunity up to it, as the system fonts' lines do.
            if (resultH + l.height + font(run).ascender() > h_) *last = true;
            // A further line needs room for its ascender only, not its full height. With height
            // 40, leading 14 and ascender 11, the second line (14 + 14 + 11 = 39) allows a third,
            // and the third (28 + 14 + 11 = 53) is the last. Clip cuts in mid-word only there and
            // wraps at break opportunities above it; CharacterWrap cuts on any line.
            const bool cutHere =
                mode_ == LineBreakMode::CharacterWrap || (mode_ == LineBreakMode::Clip && *last);
            const size_t wrap =
                cutHere ? SIZE_MAX : gfx::wrappedLineEnd(text_.codes(), start, k, [this](size_t i) {
                    return text_.opportunityAt(i);
                });
            if (wrap == SIZE_MAX) {  // cut between graphemes
                const size_t cut = gfx::graphemeCut(text_.codes(), start, k);
                // When the cut stays at k, the width added up so far already covers exactly the
                // line's clusters. Otherwise the clusters after the cut have to be taken out
                // again.
                if (cut != k) measure(&l, start, cut);
                l.end = l.next = cut;
                return l;
            }
            measure(&l, start, wrap);
            // Going back to the wrap may change the line's height and the run the next line starts
            // with, so the test for a further line is repeated with those values.
            if (!*last && resultH + l.height + font(c_[wrap].run).ascender() > h_) *last = true;
            // The next line may begin later than this one ends, so blanks at the wrap do not
            // indent it.
            l.next = gfx::pastHangingBlanks(text_.codes(), wrap);
            return l;
        }
    }

    // The line as far as cluster `end`: its width, and its height and
    // ascender, the tallest of its runs'.
    void measure(Line* l, size_t begin, size_t end) const {
        // Worked out afresh instead of subtracting what was removed: height and ascender are
        // maxima, and a tall run that drops off the line must stop counting.
        l->end = end;
        l->width = 0;
        l->height = font(c_[begin].run).leading();
        l->ascender = font(c_[begin].run).ascender();
        for (size_t k = begin; k < end; ++k) {
            l->width += c_[k].advance;
            l->height = std::max(l->height, font(c_[k].run).leading());
            l->ascender = std::max(l->ascender, font(c_[k].run).ascender());
        }
    }

    // Ends the last line with an ellipsis, removing characters until it fits.
    void truncateTail(Line* l) {
        // The ellipsis takes the font of the character before it, so its run, and with it its
        // width, is looked up again after each removal below.
        uint32_t run = c_[l->end > l->begin ? l->end - 1 : l->begin].run;
        // At width 50, five characters of 10 and an ellipsis of 10 need 60, so one is removed and
        // 40 + 10 fits. At least one character stays, even if the line is then wider than allowed.
        while (l->end - l->begin >= 2 && l->width + text_.run(run).ellipsisWidth > w_) {
            l->width -= c_[--l->end].advance;
            run = c_[l->end - 1].run;
        }
        // Blanks left at the end are dropped so that the ellipsis follows a visible character
        // directly.
        while (l->end - l->begin > 1 && isSpace(c_[l->end - 1].code)) {
            l->width -= c_[--l->end].advance;
            run = c_[l->end - 1].run;
        }
        l->ellipsis = true;
        l->ellipsisRun = run;
        l->width += text_.run(run).ellipsisWidth;
    }

    const Text& text_;
    const std::vector<Cluster>& c_;
    float w_, h_;
    uint32_t maxLines_;
    LineBreakMode mode_;
};

// --- Drawing -----------------------------------------------------------------------

void drawLine(gfx::BitmapContext* ctx, const Text& text, const Line& l, float y, float width,
              TextAlignment alignment, bool ignoreColor) {
    // For width 100 and a line of 60, x starts at 20 when centred and at 40 on the right. Other
    // alignments start at 0, and a line wider than the width gets a negative x when centred or
    // right-aligned.
    float x = 0;
    if (alignment == TextAlignment::Center) x = (width - l.width) / 2;
    if (alignment == TextAlignment::Right) x = width - l.width;
    const std::vector<Cluster>& c = text.clusters();
    std::vector<gfx::FaceGlyph> glyphs;
    std::vector<gfx::Point> positions;
    size_t k = l.begin;
    // The ellipsis counts as one extra item after the clusters. An empty line without one has a
    // total of 0 and draws nothing.
    const size_t total = l.end - l.begin + (l.ellipsis ? 1 : 0);
    // Each pass draws one stretch of clusters from the same run, since font, colours and underline
    // are set per run. The ellipsis joins the last stretch because it has that run's index.
    for (size_t done = 0; done < total;) {
        const uint32_t runIndex = done < l.end - l.begin ? c[k].run : l.ellipsisRun;
        const Run& run = text.run(runIndex);
        glyphs.clear();
        positions.clear();
        float fragment = 0;
        const float baseline = y + l.ascender;
        while (done < total) {
            const bool isEllipsis = done >= l.end - l.begin;
            const uint32_t r = isEllipsis ? l.ellipsisRun : c[k].run;
            if (r != runIndex) break;
            // A glyph number has meaning only within its own face, so each glyph is passed along
            // with the face it came from.
            gfx::Font* face = !isEllipsis && c[k].fallback ? c[k].fallback : run.font->cgFont();
            glyphs.push_back(gfx::FaceGlyph{face, isEllipsis ? run.ellipsisGlyph : c[k].glyph});
            positions.push_back(gfx::Point{x + fragment, baseline});
            fragment += isEllipsis ? run.ellipsisWidth : c[k].advance;
            if (!isEllipsis) ++k;
            ++done;
        }
        ctx->setFont(run.font->cgFont());
        ctx->setFontSize(run.font->pointSize());
        // When colours are ignored, glyphs and underline use the fill colour already set in the
        // context, which is how plain text takes the caller's colour.
        if (!ignoreColor) {
            const ZAttributeValue* bg = valueOrDefault(run.attributes, ZBackgroundColorAttributeName);
            if (bg && bg->color() && *bg->color() != gfx::Color::clear()) {
                ctx->setFillColor(*bg->color());
                ctx->setBlendMode(gfx::BlendMode::Normal);
                // Drawn before the glyphs so that it lies behind them. It covers the full line
                // height, so neighbouring runs with different fonts get backgrounds of equal
                // height.
                ctx->fillRect(gfx::makeRect(x, y, fragment, l.height));
            }
            const ZAttributeValue* fg = valueOrDefault(run.attributes, ZForegroundColorAttributeName);
            // Has to come after the background, which uses the same fill colour. The underline
            // further down is then drawn in the text colour too.
            ctx->setFillColor(fg && fg->color() ? *fg->color() : gfx::Color::black());
        }
        ctx->showGlyphsAtPositions(glyphs.data(), positions.data(), glyphs.size());
        const ZAttributeValue* underline = valueOrDefault(run.attributes, ZUnderlineStyleAttributeName);
        // Only the low byte of the style turns the underline on: 1 draws it, 0x100 does not. It is
        // a bar one unit thick, from the baseline down.
        if (underline && underline->number() && (int64_t(*underline->number()) & 0xFF))
            ctx->fillRect(gfx::makeRect(x, baseline, fragment, 1));
        x += fragment;
    }
}

gfx::Size ceilSize(gfx::Size s) {
    return gfx::Size{std::ceil(s.width), std::ceil(s.height)};
}

// Moves the origin to the rectangle's corner so that layout and drawing can count from 0, and
// restores the context afterwards. Without a current context it only measures. The returned size
// is not rounded up, unlike that of the measuring forms.
gfx::Size drawTextInRect(gfx::Rect rect, const std::u16string& text, const ZAttributeRuns& runs,
                         LineBreakMode mode, TextAlignment alignment, uint32_t maxLines, bool ignoreColor,
                         bool centred = false) {
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (ctx) {
        ctx->saveGState();
        // Flips the glyphs vertically, to suit drawLine's positions, where y grows downwards.
        ctx->setTextMatrix(gfx::AffineTransform{1, 0, 0, -1, 0, 0});
        ctx->translateCTM(rect.origin.x, rect.origin.y);
        ctx->setTextDrawingMode(gfx::TextDrawingMode::Fill);
    }
    gfx::Size size = drawOrSizeTextConstrainedToSize(ctx != nullptr, text, runs, rect.size, maxLines, mode,
                                                     alignment, ignoreColor, centred);
    if (ctx) ctx->restoreGState();
    return size;
}

}  // namespace

// A single run from index 0, which covers the whole text.
ZAttributeRuns attributeRunForFont(ZFont* font) {
    ZAttributes attributes;
    attributes[ZFontAttributeName] = ZAttributeValue(font);
    return ZAttributeRuns{ZAttributeRun::attributeRunWithIndex(0, attributes)};
}

// The common core of measuring and drawing. It draws from the context's current origin and does
// not save the context's state; drawTextInRect does both of these jobs around it.
gfx::Size drawOrSizeTextConstrainedToSize(bool draw, const std::u16string& text, const ZAttributeRuns& runs,
                                          gfx::Size size, uint32_t maxLines, LineBreakMode mode,
                                          TextAlignment alignment, bool ignoreColor, bool centred) {
    // With one line allowed, line breaks become blanks, so the text after them stays on that line
    // instead of being cut off.
    Text laidOut(text, runs, maxLines == 1);
    if (laidOut.clusters().empty()) return {};
    gfx::BitmapContext* ctx = draw ? gfx::currentContext() : nullptr;
    Layout layout(laidOut, size, maxLines, mode);
    // Lines are collected first and drawn later because centring needs the total height, known
    // only once the last line is laid out.
    std::vector<std::pair<Line, float>> lines;  // each with its top
    const gfx::Size laid = layout.run([&](const Line& line, float y) {
        if (ctx) lines.emplace_back(line, y);
    });
    // Centred, the lines measured are the lines drawn: one layout.
    const float shift = centred ? std::round((size.height - std::ceil(laid.height)) / 2) : 0;
    // In a height of 50, text 41.2 high is rounded up to 42 and moves down by 4. Text taller than
    // the rectangle gets a negative shift and sticks out evenly above and below.
    for (const auto& [line, y] : lines)
        drawLine(ctx, laidOut, line, y + shift, size.width, alignment, ignoreColor);
    // The size is that of the text alone; the centring shift is not part of it.
    return laid;
}

gfx::FilledText filledZFontLines(const std::string& text, ZFont* font, gfx::Size size, LineBreakMode mode) {
    gfx::FilledText out;
    if (!font) return out;
    // The temporary run list ends with this statement, so the attribute pointers in laidOut must
    // not be read after it. The layout needs only the retained fonts and the stored widths.
    const Text laidOut(ZUtf16FromUtf8(text), attributeRunForFont(font), false);
    out.text = laidOut.codes();
    for (const Cluster& c : laidOut.clusters()) out.advances.push_back(c.advance);
    Layout layout(laidOut, size, 0, mode);
    // Line ranges index both out.text and out.advances, as all three count clusters. An ellipsis
    // is not reported; a shortened line just ends earlier.
    layout.run([&](const Line& line, float) { out.lines.emplace_back(line.begin, line.end); });
    return out;
}

gfx::Size drawTextCentredInRect(const std::u16string& text, const ZAttributeRuns& runs, gfx::Rect rect,
                                uint32_t maxLines, LineBreakMode mode, TextAlignment alignment,
                                bool ignoreColor) {
    return drawTextInRect(rect, text, runs, mode, alignment, maxLines, ignoreColor, true);
}

// --- The public forms --------------------------------------------------------------

namespace {
// Wide enough that no line wraps and no height limit is met.
constexpr gfx::Size kUnlimited{FLT_MAX, FLT_MAX};

// Rounds up to whole units so that a box of the returned size is not smaller than the text. A null
// font gives a zero size.
gfx::Size sizeOf(const std::string& text, ZFont* font, gfx::Size size, LineBreakMode mode, uint32_t lines) {
    if (!font) return {};
    return ceilSize(drawOrSizeTextConstrainedToSize(false, ZUtf16FromUtf8(text), attributeRunForFont(font),
                                                    size, lines, mode, TextAlignment::Left, true));
}

// Plain text is drawn with colours ignored, so the caller sets the fill colour beforehand.
gfx::Size drawIn(const std::string& text, gfx::Rect rect, ZFont* font, LineBreakMode mode,
                 TextAlignment alignment, uint32_t lines) {
    if (!font) return {};
    return drawTextInRect(rect, ZUtf16FromUtf8(text), attributeRunForFont(font), mode, alignment, lines,
                          true);
}
}  // namespace

gfx::Size TTFontStringDrawing::sizeWithZFont(const std::string& text, ZFont* font) {
    return sizeOf(text, font, kUnlimited, LineBreakMode::Clip, 1);
}
// No line limit, though the height in size can still stop the layout early.
gfx::Size TTFontStringDrawing::sizeWithZFont(const std::string& text, ZFont* font, gfx::Size size) {
    return sizeOf(text, font, size, LineBreakMode::WordWrap, 0);
}
gfx::Size TTFontStringDrawing::sizeWithZFont(const std::string& text, ZFont* font, gfx::Size size,
                                             LineBreakMode mode) {
    return sizeOf(text, font, size, mode, 0);
}
gfx::Size TTFontStringDrawing::sizeWithZFont(const std::string& text, ZFont* font, gfx::Size size,
                                             LineBreakMode mode, uint32_t numberOfLines) {
    return sizeOf(text, font, size, mode, numberOfLines);
}
gfx::Size TTFontStringDrawing::drawAtPoint(const std::string& text, gfx::Point point, ZFont* font) {
    return drawAtPoint(text, point, FLT_MAX, font, LineBreakMode::Clip);
}
gfx::Size TTFontStringDrawing::drawAtPoint(const std::string& text, gfx::Point point, float width,
                                           ZFont* font, LineBreakMode mode) {
    // The alignment has to stay Left: the width may be FLT_MAX, and centring or right-aligning
    // within that would push the text far out of sight.
    return drawIn(text, gfx::Rect{point, gfx::Size{width, FLT_MAX}}, font, mode, TextAlignment::Left, 1);
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, ZFont* font) {
    return drawIn(text, rect, font, LineBreakMode::WordWrap, TextAlignment::Left, 0);
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, ZFont* font,
                                          LineBreakMode mode) {
    return drawIn(text, rect, font, mode, TextAlignment::Left, 0);
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, ZFont* font,
                                          LineBreakMode mode, TextAlignment alignment) {
    return drawIn(text, rect, font, mode, alignment, 0);
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, ZFont* font,
                                          LineBreakMode mode, TextAlignment alignment,
                                          uint32_t numberOfLines) {
    return drawIn(text, rect, font, mode, alignment, numberOfLines);
}

// In this and the other gfx::Font forms, the temporary ZFont lives until the end of the full
// expression, so the raw pointer stays valid throughout the call.
gfx::Size TTFontStringDrawing::sizeWithCGFont(const std::string& text, gfx::Font* font, float pointSize) {
    return sizeWithZFont(text, ZFont::fontWithCGFont(font, pointSize).get());
}
gfx::Size TTFontStringDrawing::sizeWithCGFont(const std::string& text, gfx::Font* font, float pointSize,
                                              gfx::Size size) {
    return sizeWithZFont(text, ZFont::fontWithCGFont(font, pointSize).get(), size);
}
gfx::Size TTFontStringDrawing::sizeWithCGFont(const std::string& text, gfx::Font* font, float pointSize,
                                              gfx::Size size, LineBreakMode mode) {
    return sizeWithZFont(text, ZFont::fontWithCGFont(font, pointSize).get(), size, mode);
}
gfx::Size TTFontStringDrawing::drawAtPoint(const std::string& text, gfx::Point point, gfx::Font* font,
                                           float pointSize) {
    return drawAtPoint(text, point, ZFont::fontWithCGFont(font, pointSize).get());
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, gfx::Font* font,
                                          float pointSize) {
    return drawInRect(text, rect, ZFont::fontWithCGFont(font, pointSize).get());
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, gfx::Font* font,
                                          float pointSize, LineBreakMode mode) {
    return drawInRect(text, rect, ZFont::fontWithCGFont(font, pointSize).get(), mode);
}
gfx::Size TTFontStringDrawing::drawInRect(const std::string& text, gfx::Rect rect, gfx::Font* font,
                                          float pointSize, LineBreakMode mode, TextAlignment alignment) {
    return drawInRect(text, rect, ZFont::fontWithCGFont(font, pointSize).get(), mode, alignment);
}

// --- Attributed strings ------------------------------------------------------------

gfx::Size ZAttributedString::size() const {
    // Text without attributes is measured with the default font. Colours do not affect the size,
    // so the ignoreColor argument makes no difference here.
    return ceilSize(drawOrSizeTextConstrainedToSize(false, buffer_, runs_, kUnlimited, 1, LineBreakMode::Clip,
                                                    TextAlignment::Left, false));
}
gfx::Size ZAttributedString::sizeConstrainedToSize(gfx::Size size) const {
    return sizeConstrainedToSize(size, LineBreakMode::WordWrap);
}
gfx::Size ZAttributedString::sizeConstrainedToSize(gfx::Size size, LineBreakMode mode) const {
    return sizeConstrainedToSize(size, mode, 0);
}
gfx::Size ZAttributedString::sizeConstrainedToSize(gfx::Size size, LineBreakMode mode, uint32_t lines) const {
    return ceilSize(drawOrSizeTextConstrainedToSize(false, buffer_, runs_, size, lines, mode,
                                                    TextAlignment::Left, false));
}
gfx::Size ZAttributedString::drawAtPoint(gfx::Point point) const {
    return drawAtPoint(point, FLT_MAX, LineBreakMode::Clip);
}
gfx::Size ZAttributedString::drawAtPoint(gfx::Point point, float width, LineBreakMode mode) const {
    // Unlike the plain string forms, colours are not ignored: each run sets its own, or the
    // defaults, and the fill colour set by the caller is overridden.
    return drawTextInRect(gfx::Rect{point, gfx::Size{width, FLT_MAX}}, buffer_, runs_, mode,
                          TextAlignment::Left, 1, false);
}
gfx::Size ZAttributedString::drawInRect(gfx::Rect rect) const {
    return drawInRect(rect, LineBreakMode::WordWrap);
}
gfx::Size ZAttributedString::drawInRect(gfx::Rect rect, LineBreakMode mode) const {
    return drawInRect(rect, mode, TextAlignment::Left);
}
gfx::Size ZAttributedString::drawInRect(gfx::Rect rect, LineBreakMode mode, TextAlignment alignment) const {
    return drawInRect(rect, mode, alignment, 0);
}
// The other drawInRect forms end here with 0 lines, meaning no limit. Passing 1 also turns line
// breaks into blanks, so it is not the same as the first line of a longer layout.
gfx::Size ZAttributedString::drawInRect(gfx::Rect rect, LineBreakMode mode, TextAlignment alignment,
                                        uint32_t lines) const {
    return drawTextInRect(rect, buffer_, runs_, mode, alignment, lines, false);
}
