// Sections: values · runs · UTF-16 · attributed string · mutable attributed string

#include "engine/ttfont/ZAttributedString.h"

#include <algorithm>

#include "engine/ttfont/ZFont.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Utf8.h"
#include "platform/gfx/StringDrawing.h"

// Keeps text as UTF-16 units beside a list of attribute runs, and answers queries, enumerates and
// edits by translating character positions into run positions. Lookups go through a binary search
// over run starts, which relies on the first run starting at 0 and the starts being in order.
// Edits share one path: split runs so that the character range falls on run boundaries, change the
// runs covered, shift the later ones by the change in length, then merge equal neighbours next to
// the edit. Strings copy runs when they take them from one another, because attribute edits write
// into the run objects in place.
const char* const ZFontAttributeName = "ZFontAttributeName";
const char* const ZForegroundColorAttributeName = "ZForegroundColorAttributeName";
const char* const ZBackgroundColorAttributeName = "ZBackgroundColorAttributeName";
const char* const ZUnderlineStyleAttributeName = "ZUnderlineStyleAttributeName";

namespace {

// The text of an assertion on a parameter.
std::string notSatisfying(const char* condition) {
    return core::format("Invalid parameter not satisfying: %s", condition);
}

}  // namespace

// Returns the smallest range covering both, including a gap between them: {2,3} and {7,1} give
// start 2 and end 8, so {2,6}.
ZRange ZUnionRange(ZRange a, ZRange b) {
    const uint32_t start = std::min(a.location, b.location);
    return ZRange{start, std::max(ZMaxRange(a), ZMaxRange(b)) - start};
}

// --- Values ------------------------------------------------------------------

ZAttributeValue::ZAttributeValue(ZFont* font) {
    // A null font leaves the variant in its empty state, so the value reports isNull and
    // ZAttributeFind treats the attribute as absent.
    if (font) v_ = FontRef{core::Ref<core::Object>(font)};
}

ZFont* ZAttributeValue::font() const {
    const FontRef* f = std::get_if<FontRef>(&v_);
    // The downcast holds because a FontRef is built only in the constructor that takes a ZFont*.
    return f ? static_cast<ZFont*>(f->font.get()) : nullptr;
}

core::Object* ZAttributeValue::object() const {
    if (const auto* o = std::get_if<core::Ref<core::Object>>(&v_)) return o->get();
    return nullptr;
}

bool operator==(const ZAttributeValue& a, const ZAttributeValue& b) {
    // Comparing alternatives first guarantees that b holds a font whenever a does, so the isEqual
    // call below gets a real font.
    if (a.v_.index() != b.v_.index()) return false;
    if (ZFont* fa = a.font()) return fa->isEqual(b.font());
    // 5 is the position of the plain object reference in the variant's type list. Adding or
    // reordering alternatives in the header means changing this number too.
    if (a.v_.index() == 5) return a.object() == b.object();
    return a.v_ == b.v_;
}

std::string ZAttributeValue::description() const {
    if (isNull()) return "(null)";
    if (ZFont* f = font()) return f->description();
    if (const gfx::Color* c = color()) return c->toString();
    if (const double* n = number()) return core::format("%g", *n);
    if (const std::string* s = string()) return *s;
    // An object value may wrap a null pointer while isNull is still false, hence the second check.
    return object() ? object()->description() : "(null)";
}

// A stored null value counts as missing, the same as no entry at all. The result points into the
// map, so it is good only while that entry stays there.
const ZAttributeValue* ZAttributeFind(const ZAttributes& attributes, const std::string& name) {
    auto it = attributes.find(name);
    return it == attributes.end() || it->second.isNull() ? nullptr : &it->second;
}

// --- Runs ----------------------------------------------------------------------

core::Ref<ZAttributeRun> ZAttributeRun::attributeRunWithIndex(uint32_t index, const ZAttributes& attributes) {
    core::Ref<ZAttributeRun> run(new ZAttributeRun);
    run->initWithIndex(index, attributes);
    return run;
}

bool ZAttributeRun::initWithIndex(uint32_t index, const ZAttributes& attributes) {
    // The index has no setter; a run is moved by putting a new run in its place, as
    // offsetRunsInRange does.
    index_ = index;
    attributes_ = attributes;
    return true;
}

bool ZAttributeRun::isEqual(const core::Object* other) const {
    // The cast yields null for a null argument or another type, so both compare unequal.
    const auto* run = dynamic_cast<const ZAttributeRun*>(other);
    return run && run->index_ == index_ && run->attributes_ == attributes_;
}

core::Ref<ZAttributeRun> ZAttributeRun::copy() const {
    return attributeRunWithIndex(index_, attributes_);
}

std::string ZAttributeRun::description() const {
    std::string items;
    for (const auto& [name, value] : attributes_) {
        if (!items.empty()) items += " ";
        items.append(name).append("=").append(value.description());
    }
    return core::format("<%s: %p index=%lu attributes={%s}>", className().c_str(),
                        static_cast<const void*>(this), static_cast<unsigned long>(index_), items.c_str());
}

// --- UTF-16 ----------------------------------------------------------------------

std::u16string ZUtf16FromUtf8(const std::string& text) {
    std::u16string out;
    // Well-formed UTF-8 never has fewer bytes than the UTF-16 it becomes has units, so one
    // reservation is enough for it.
    out.reserve(text.size());
    for (char32_t cp : gfx::decodeUtf8(text)) {
        if (cp >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair, counted as two in
            // lengths and ranges. U+1F600 less 0x10000 is 0xF600: the top bits 0x3D give 0xD83D
            // and the low ten bits 0x200 give 0xDE00.
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string ZUtf8FromUtf16(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Only a high surrogate directly followed by a low one is joined. 0xD83D 0xDE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra increment skips the second half.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        core::appendUtf8(cp, out);  // a lone surrogate as U+FFFD
    }
    return out;
}

// --- Attributed string ----------------------------------------------------------

core::Ref<ZAttributedString> ZAttributedString::attributedStringWithString(const std::string& text,
                                                                           const ZAttributes& attributes) {
    core::Ref<ZAttributedString> s(new ZAttributedString);
    s->initWithString(text, attributes);
    return s;
}

bool ZAttributedString::initWithString(const std::u16string& text, const ZAttributes& attributes) {
    buffer_ = text;
    runs_.clear();
    // The run is added even for empty text, so the attributes given with an empty string are kept.
    runs_.push_back(ZAttributeRun::attributeRunWithIndex(0, attributes));
    return true;
}

bool ZAttributedString::initWithString(const std::string& text, const ZAttributes& attributes) {
    return initWithString(ZUtf16FromUtf8(text), attributes);
}

bool ZAttributedString::initWithAttributedString(const ZAttributedString* attr) {
    CORE_ASSERT(attr != nullptr, notSatisfying("attr != nil"));
    buffer_ = attr->buffer_;
    runs_.clear();
    // Each run is copied rather than shared: setAttributes and its siblings change a run's map in
    // place, and a shared run would carry that change into the other string.
    for (const auto& run : attr->runs_) runs_.push_back(run->copy());
    return true;
}

std::string ZAttributedString::utf8String() const {
    return ZUtf8FromUtf16(buffer_);
}

// The const_cast only satisfies the reference type. The mutable class overrides this, because
// returning itself would let later edits show through the copy.
core::Ref<ZAttributedString> ZAttributedString::copy() const {
    return core::Ref<ZAttributedString>(const_cast<ZAttributedString*>(this));
}

core::Ref<ZMutableAttributedString> ZAttributedString::mutableCopy() const {
    core::Ref<ZMutableAttributedString> m(new ZMutableAttributedString);
    m->initWithAttributedString(this);
    return m;
}

bool ZAttributedString::isEqual(const core::Object* other) const {
    // The cast also accepts the mutable subclass, so a mutable and an immutable string with the
    // same content are equal.
    const auto* s = dynamic_cast<const ZAttributedString*>(other);
    return s && isEqualToAttributedString(s);
}

// Compares run by run, so the division into runs matters: the same text with the same attributes
// is unequal if one string has a run split in two.
bool ZAttributedString::isEqualToAttributedString(const ZAttributedString* other) const {
    if (!other || other->buffer_ != buffer_ || other->runs_.size() != runs_.size()) return false;
    for (size_t i = 0; i < runs_.size(); ++i)
        if (!runs_[i]->isEqual(other->runs_[i].get())) return false;
    return true;
}

// Finds the last run starting at or before `index`. Run `lo` starts no later than the index and
// `hi` is past the candidates. With runs at 0, 4 and 9 and index 6, mid 1 moves lo to 1, mid 2
// moves hi to 2, and 1 is returned. An empty list also gives 0, which is then no valid position,
// so callers must rule that case out.
uint32_t ZAttributedString::indexOfEffectiveAttributeRunForIndex(uint32_t index) const {
    uint32_t lo = 0, hi = uint32_t(runs_.size());
    while (hi > lo + 1) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t start = runs_[mid]->index();
        if (start > index)
            hi = mid;
        else if (start == index)
            return mid;
        else
            lo = mid;
    }
    return lo;
}

// The effective range is the whole run around the index, even if a neighbour has the same value
// for the attribute asked about; the overloads with a limit can join such neighbours. The
// reference returned belongs to the run, so later edits can change it or end its life.
const ZAttributes& ZAttributedString::attributesAtIndex(uint32_t index, ZRange* effectiveRange,
                                                        const std::string*) const {
    if (index >= length()) throw core::Exception(core::kRange, "index beyond range of attributed string");
    const uint32_t pos = indexOfEffectiveAttributeRunForIndex(index);
    const ZAttributeRun* run = runs_[pos].get();
    if (effectiveRange) {
        const uint32_t end = pos + 1 < runs_.size() ? runs_[pos + 1]->index() : length();
        *effectiveRange = ZRange{run->index(), end - run->index()};
    }
    return run->attributes();
}

ZAttributes ZAttributedString::attributesAtIndex(uint32_t index, ZRange* effectiveRange) const {
    // The typed null picks the overload that returns a reference; this one hands the caller its
    // own copy.
    return attributesAtIndex(index, effectiveRange, static_cast<const std::string*>(nullptr));
}

const ZAttributeValue* ZAttributedString::attribute(const std::string& name, uint32_t index,
                                                    ZRange* effectiveRange) const {
    CORE_ASSERT(!name.empty(), notSatisfying("attributeName != nil"));
    return ZAttributeFind(attributesAtIndex(index, effectiveRange, &name), name);
}

// Starts from the run holding `index` and, when a name is given, grows over neighbours with an
// equal value for it, or with none if this run has none. With runs at 0, 3 and 6, the first two
// sharing the value, index 4 and limit {1,7}, it joins runs 0 and 1 and reports {1,5}. Without a
// name the range is that single run cut to the limit.
const ZAttributes& ZAttributedString::attributesAtIndex(uint32_t index, ZRange* longestRange, ZRange limit,
                                                        const std::string* name) const {
    if (index >= length()) throw core::Exception(core::kRange, "index beyond range of attributed string");
    // The sum is taken in 64 bits so that a huge length cannot wrap round and pass the check.
    if (uint64_t(limit.location) + limit.length > length())
        throw core::Exception(core::kRange, "rangeLimit beyond range of attributed string");
    const uint32_t pos = indexOfEffectiveAttributeRunForIndex(index);
    if (!longestRange) return runs_[pos]->attributes();
    uint32_t first = pos, end = pos + 1;
    if (name) {
        const ZAttributeValue* v = ZAttributeFind(runs_[pos]->attributes(), *name);
        auto joins = [&](uint32_t p) {
            const ZAttributeValue* w = ZAttributeFind(runs_[p]->attributes(), *name);
            return w == v || (v && w && *w == *v) || (!v && !w);
        };
        while (first > 0 && runs_[first]->index() > limit.location && joins(first - 1)) --first;
        while (end < runs_.size() && runs_[end]->index() < ZMaxRange(limit) && joins(end)) ++end;
    }
    // Joined runs may reach outside the limit, so both ends are clamped. If the limit does not
    // touch them, stop falls at or before start and the length becomes 0.
    const uint32_t start = std::max(limit.location, runs_[first]->index());
    const uint32_t stop = std::min(ZMaxRange(limit), end < runs_.size() ? runs_[end]->index() : length());
    *longestRange = ZRange{start, stop > start ? stop - start : 0};
    return runs_[first]->attributes();
}

ZAttributes ZAttributedString::attributesAtIndex(uint32_t index, ZRange* longestRange, ZRange limit) const {
    return attributesAtIndex(index, longestRange, limit, nullptr);
}

const ZAttributeValue* ZAttributedString::attribute(const std::string& name, uint32_t index,
                                                    ZRange* longestRange, ZRange limit) const {
    CORE_ASSERT(!name.empty(), notSatisfying("attributeName != nil"));
    // The lookup may read a joined run other than the one holding `index`, but that run agrees
    // with it on this name, so the value found is equal.
    return ZAttributeFind(attributesAtIndex(index, longestRange, limit, &name), name);
}

core::Ref<ZAttributedString> ZAttributedString::attributedSubstringFromRange(ZRange range) const {
    if (uint64_t(range.location) + range.length > length())
        throw core::Exception(core::kRange, "range was outisde of the attributed string");
    // Cuts a copy down to the range, head first. For length 10 and {3,4}, deleting {0,3} leaves 7
    // units, and the tail is then {4,3}; its length must be read after the first deletion.
    core::Ref<ZMutableAttributedString> m = mutableCopy();
    m->deleteCharactersInRange(ZRange{0, range.location});
    m->deleteCharactersInRange(ZRange{range.length, m->length() - range.length});
    return m;
}

// Collects the runs and their clipped ranges before calling the block, so that the block may edit
// the string without disturbing the walk over `runs_`.
void ZAttributedString::enumerateAttributesInRange(ZRange range, uint32_t options,
                                                   const AttributesBlock& block) const {
    if (runs_.empty()) return;
    if (range.location == 0 && range.length == 0) range.length = length();  // the whole text
    struct Visit {
        // Holding a reference keeps the run's attributes alive even if the block's edits drop it
        // from the string.
        core::Ref<ZAttributeRun> run;
        ZRange range;
    };
    std::vector<Visit> visits;
    const uint32_t end = ZMaxRange(range);
    for (uint32_t p = indexOfEffectiveAttributeRunForIndex(range.location); p < runs_.size(); ++p) {
        const uint32_t start = runs_[p]->index();
        if (start >= end) break;
        const uint32_t runEnd = p + 1 < runs_.size() ? runs_[p + 1]->index() : length();
        const uint32_t a = std::max(start, range.location), b = std::min(runEnd, end);
        visits.push_back(Visit{runs_[p], ZRange{a, b > a ? b - a : 0}});
    }
    const bool reverse = options & kEnumerationReverse;
    const int64_t originalLength = length();
    bool stop = false;
    for (size_t k = 0; k < visits.size() && !stop; ++k) {
        Visit& v = visits[reverse ? visits.size() - 1 - k : k];
        ZRange r = v.range;
        // Going forward, text added or removed by earlier calls moves what follows, so the start
        // is shifted by the total change in length: after a call that inserts 2 units, a range at
        // 5 is passed as 7. In reverse, edits within the visited range leave the earlier ranges
        // where they were.
        if (!reverse) r.location = uint32_t(int64_t(r.location) + (int64_t(length()) - originalLength));
        block(v.run->attributes(), r, &stop);
    }
}

void ZAttributedString::enumerateAttribute(const std::string& name, ZRange range, uint32_t options,
                                           const AttributeBlock& block) const {
    // Without merging, each run that has the attribute is reported by itself; runs lacking it are
    // skipped.
    if (options & kEnumerationLongestEffectiveRangeNotRequired) {
        enumerateAttributesInRange(range, options, [&](const ZAttributes& attrs, ZRange r, bool* stop) {
            if (const ZAttributeValue* v = ZAttributeFind(attrs, name)) block(v, r, stop);
        });
        return;
    }
    bool open = false, ended = false;
    ZAttributeValue groupValue;
    ZRange groupRange;
    // Gathers adjacent runs of equal value into one group, reported once a later run shows that it
    // has ended. With the same value on [0,3), [3,5) and [8,9) and none between, the block gets
    // {0,5} and then {8,1}: a run without the value closes the group. The union works in either
    // direction.
    enumerateAttributesInRange(range, options, [&](const ZAttributes& attrs, ZRange r, bool* stop) {
        const ZAttributeValue* v = ZAttributeFind(attrs, name);
        if (open && v && *v == groupValue) {
            groupRange = ZUnionRange(groupRange, r);
            return;
        }
        if (open) {
            open = false;
            block(&groupValue, groupRange, stop);
            if (*stop) {
                ended = true;
                return;
            }
        }
        if (v) {
            open = true;
            // The value is copied because the group outlives this visit, and the block could
            // change the map that `v` points into.
            groupValue = *v;
            groupRange = r;
        }
    });
    // The last group has no following run to close it, so it is reported here unless the block has
    // asked to stop.
    if (open && !ended) {
        bool stop = false;
        block(&groupValue, groupRange, &stop);
    }
}

std::string ZAttributedString::description() const {
    std::string out;
    for (size_t p = 0; p < runs_.size(); ++p) {
        // Both ends are clamped to the text, since substr throws when its start is past the end. A
        // run at the very end with no characters prints as empty quotes.
        const uint32_t start = std::min(runs_[p]->index(), length());
        const uint32_t end = p + 1 < runs_.size() ? std::min(runs_[p + 1]->index(), length()) : length();
        std::string items;
        for (const auto& [name, value] : runs_[p]->attributes()) {
            if (!items.empty()) items += ", ";
            items.append(name).append(": ").append(value.description());
        }
        if (!out.empty()) out += " ";
        out.append("\"").append(ZUtf8FromUtf16(buffer_.substr(start, end > start ? end - start : 0)));
        out.append("\" {").append(items).append("}");
    }
    return out;
}

// --- Mutable attributed string ----------------------------------------------------

core::Ref<ZMutableAttributedString> ZMutableAttributedString::attributedStringWithString(
    const std::string& text, const ZAttributes& attributes) {
    core::Ref<ZMutableAttributedString> s(new ZMutableAttributedString);
    s->initWithString(text, attributes);
    return s;
}

core::Ref<ZAttributedString> ZMutableAttributedString::copy() const {
    core::Ref<ZAttributedString> s(new ZAttributedString);
    s->initWithAttributedString(this);
    return s;
}

void ZMutableAttributedString::setAttributedString(const ZAttributedString* other) {
    initWithAttributedString(other);
}

// Makes run boundaries at both ends of the range and returns the positions of the runs between
// them. With length 12, runs at 0, 4 and 9 and range {2,4}, it adds runs at 2 and 6, giving 0, 2,
// 4, 6, 9, and returns {1,2}. Each new run takes the attributes of the one it splits, so the text
// looks the same. Run positions obtained earlier may be out of date after this call.
ZRange ZMutableAttributedString::rangeOfAttributeRunsForRange(ZRange range) {
    const uint64_t e64 = uint64_t(range.location) + range.length;
    CORE_ASSERT(e64 <= length(), notSatisfying("NSMaxRange(range) <= [_buffer length]"));
    const uint32_t s = range.location, e = uint32_t(e64);
    // The first run: one starting exactly at s, made by splitting when needed.
    uint32_t first = uint32_t(runs_.size());
    for (uint32_t p = 0; p < runs_.size(); ++p) {
        if (runs_[p]->index() == s) {
            first = p;
            break;
        }
        // The run before p exists because the first run starts at 0, which is never past s.
        if (runs_[p]->index() > s) {
            runs_.insert(runs_.begin() + p,
                         ZAttributeRun::attributeRunWithIndex(s, runs_[p - 1]->attributes()));
            first = p;
            break;
        }
    }
    if (first == runs_.size())
        runs_.push_back(ZAttributeRun::attributeRunWithIndex(
            s, runs_.empty() ? ZAttributes{} : runs_.back()->attributes()));
    // The end: the first run starting at or after e, made by splitting when needed.
    const uint32_t count = uint32_t(runs_.size());
    // The range ends inside the last run. `count` was taken before the tail run is added, so the
    // result leaves the tail out.
    if (e > runs_.back()->index()) {
        if (e < length())
            runs_.push_back(ZAttributeRun::attributeRunWithIndex(e, runs_.back()->attributes()));
        return ZRange{first, count - first};
    }
    // Here the range is empty and sits at the start of the last run, so no run is covered.
    if (first == count - 1) return ZRange{first, 0};
    // The last run starts at or after e by now, so the search always finds a position.
    uint32_t lo = first + 1, hi = count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (runs_[mid]->index() >= e)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (runs_[lo]->index() > e)
        runs_.insert(runs_.begin() + lo,
                     ZAttributeRun::attributeRunWithIndex(e, runs_[lo - 1]->attributes()));
    return ZRange{first, lo - first};
}

// Puts a new run in each place instead of changing the old one, so a run held elsewhere, such as
// by an enumeration in progress, keeps its index. The sum is signed 64-bit so that negative
// offsets work: 9 with -5 becomes 4.
void ZMutableAttributedString::offsetRunsInRange(ZRange runs, int32_t offset) {
    for (uint32_t p = runs.location; p < ZMaxRange(runs) && p < runs_.size(); ++p)
        runs_[p] = ZAttributeRun::attributeRunWithIndex(uint32_t(int64_t(runs_[p]->index()) + offset),
                                                        runs_[p]->attributes());
}

// Merges equal neighbours among the given runs and one more on each side. A range {r,0} therefore
// compares just runs r-1 and r, the seam left by an edit.
void ZMutableAttributedString::cleanupAttributesInRange(ZRange runs) {
    if (runs_.empty()) return;
    uint32_t start = runs.location > 0 ? runs.location - 1 : runs.location;
    uint32_t end = std::min<uint32_t>(ZMaxRange(runs) + 1, uint32_t(runs_.size()));
    if (start >= end) return;
    uint32_t kept = start;
    for (uint32_t p = start + 1; p < end;) {
        if (runs_[p]->attributes() == runs_[kept]->attributes()) {
            // The earlier run stays and, since a run reaches up to the next one's start, takes
            // over the erased run's characters. p does not advance because the next run has moved
            // into its place.
            runs_.erase(runs_.begin() + p);
            --end;
        } else {
            kept = p++;
        }
    }
}

void ZMutableAttributedString::replaceCharactersInRange(ZRange range, const std::string& text) {
    // The new text comes in with an empty attribute set; it does not take on the attributes of the
    // text it replaces.
    core::Ref<ZAttributedString> plain = ZAttributedString::attributedStringWithString(text);
    replaceCharactersInRange(range, plain.get());
}

void ZMutableAttributedString::replaceCharactersInRange(ZRange range, const ZAttributedString* other) {
    CORE_ASSERT(other != nullptr, notSatisfying("attributedString != nil"));
    // The reference, the text and the run copies are all taken before anything is changed, so
    // inserting a string into itself reads its old content.
    core::Ref<ZAttributedString> keep(const_cast<ZAttributedString*>(other));  // `other` may be this string
    const std::u16string text = other->string();
    ZAttributeRuns incoming;
    for (const auto& run : other->attributes()) incoming.push_back(run->copy());
    const ZRange r = rangeOfAttributeRunsForRange(range);
    // The change in length moves every run after the replaced part: putting 5 units in place of 3
    // gives 2, so a run at 5 goes to 7.
    const int32_t d = int32_t(text.size()) - int32_t(range.length);
    buffer_.replace(range.location, range.length, text);
    runs_.erase(runs_.begin() + r.location, runs_.begin() + ZMaxRange(r));
    runs_.insert(runs_.begin() + r.location, incoming.begin(), incoming.end());
    const uint32_t k = uint32_t(incoming.size());
    // Incoming indices count from the start of the inserted text, so they are moved to where it
    // now begins.
    offsetRunsInRange(ZRange{r.location, k}, int32_t(range.location));
    offsetRunsInRange(ZRange{r.location + k, uint32_t(runs_.size()) - (r.location + k)}, d);
    cleanupAttributesInRange(ZRange{r.location, 0});
    cleanupAttributesInRange(ZRange{std::min<uint32_t>(r.location + k, uint32_t(runs_.size())), 0});
}

void ZMutableAttributedString::appendAttributedString(const ZAttributedString* other) {
    insertAttributedString(other, length());
}

void ZMutableAttributedString::insertAttributedString(const ZAttributedString* other, uint32_t index) {
    // An empty range removes no characters; the run around `index` is split there to let the new
    // ones in.
    replaceCharactersInRange(ZRange{index, 0}, other);
}

void ZMutableAttributedString::deleteCharactersInRange(ZRange range) {
    // The runs must be split before the text is erased, as the range is checked against the
    // current length. With runs at 0, 4 and 9, deleting {4,5} drops the middle run and moves the
    // one at 9 to 4, where it merges with the first if their attributes are equal.
    const ZRange r = rangeOfAttributeRunsForRange(range);
    buffer_.erase(range.location, range.length);
    runs_.erase(runs_.begin() + r.location, runs_.begin() + ZMaxRange(r));
    offsetRunsInRange(ZRange{r.location, uint32_t(runs_.size()) - r.location}, -int32_t(range.length));
    cleanupAttributesInRange(ZRange{r.location, 0});
}

void ZMutableAttributedString::setAttributes(const ZAttributes& attributes, ZRange range) {
    const ZRange r = rangeOfAttributeRunsForRange(range);
    // Replaces the whole set, so attributes not named in the new one are lost, unlike in
    // addAttributes.
    for (uint32_t p = r.location; p < ZMaxRange(r); ++p) runs_[p]->attributes() = attributes;
    cleanupAttributesInRange(r);
}

void ZMutableAttributedString::addAttributes(const ZAttributes& attributes, ZRange range) {
    const ZRange r = rangeOfAttributeRunsForRange(range);
    // Names already present are overwritten and the others kept, separately in each run, so runs
    // that differ elsewhere stay apart.
    for (uint32_t p = r.location; p < ZMaxRange(r); ++p)
        for (const auto& [name, value] : attributes) runs_[p]->attributes()[name] = value;
    cleanupAttributesInRange(r);
}

void ZMutableAttributedString::addAttribute(const std::string& name, const ZAttributeValue& value,
                                            ZRange range) {
    const ZRange r = rangeOfAttributeRunsForRange(range);
    // A null value is stored as an entry. Lookups treat it as absent, but the run's map still
    // differs from one without the entry, so the two do not merge; removeAttribute takes the entry
    // out.
    for (uint32_t p = r.location; p < ZMaxRange(r); ++p) runs_[p]->attributes()[name] = value;
    cleanupAttributesInRange(r);
}

void ZMutableAttributedString::removeAttribute(const std::string& name, ZRange range) {
    const ZRange r = rangeOfAttributeRunsForRange(range);
    for (uint32_t p = r.location; p < ZMaxRange(r); ++p) runs_[p]->attributes().erase(name);
    // Runs that differed only in the removed attribute are now equal and are joined here.
    cleanupAttributesInRange(r);
}
