// Sections: bytes · lines · parameters · content lines · decoding · values · cards
#include "platform/ui/people/VCardReader.h"
#include "platform/core/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/HexDigit.h"
#include "platform/encoding/TextDecoders.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/ui/people/LineEnds.h"
#include "platform/ui/text/Utf8Text.h"

namespace ui {
namespace {

using namespace std::string_view_literals;

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// `name` is `word` (upper-case letters only) in any case.
inline bool isWord(std::string_view name, std::string_view word) {
    if (name.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((name[i] & ~0x20) != word[i]) return false;  // a letter's two cases differ in that bit only
    return true;
}

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The first bytes first: they tell most texts apart without a call.
    return text.size() >= prefix.size() && (prefix.empty() || (text[0] | 0x20) == (prefix[0] | 0x20)) &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// --- bytes -----------------------------------------------------------------

// What a value's bytes hold, as bits: a set of them summarises a text in
// one walk over it, and a check whose bit is clear has nothing to find. A
// summary may claim more than the text holds (kUnknownBytes after a charset
// conversion), never less.
namespace byteKind {
constexpr uint8_t kControl = 1;    // below 0x20, or 0x7F
constexpr uint8_t kNonAscii = 2;   // 0x80 and above: a charset's business
constexpr uint8_t kBackslash = 4;  // an escape
constexpr uint8_t kSpace = 8;      // ' ' (a tab is a control character)
constexpr uint8_t kAt = 16;        // '@'
constexpr uint8_t kUnknownBytes = 31;
}  // namespace byteKind

// Every byte's kinds, looked up (texts under eight bytes, or without SSE2):
// a table load per byte has no chain of arithmetic behind it, so the loads
// of a word's eight bytes overlap.
constexpr std::array<uint8_t, 256> kByteKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (int byte = 0; byte < 256; ++byte) {
        uint8_t k = 0;
        if (byte < 0x20 || byte == 0x7F) k |= byteKind::kControl;
        if (byte >= 0x80) k |= byteKind::kNonAscii;
        if (byte == '\\') k |= byteKind::kBackslash;
        if (byte == ' ') k |= byteKind::kSpace;
        if (byte == '@') k |= byteKind::kAt;
        kinds[size_t(byte)] = k;
    }
    return kinds;
}();

#if defined(__SSE2__)
// The kinds of a text of at least eight bytes, sixteen at a time: a compare
// per kind over each piece, or-ed up, and a bit mask per kind at the end.
// Pieces may overlap (the last sixteen bytes, or a short text's first and
// last eight): a byte seen twice changes no summary.
uint8_t byteKindsOfLong(const unsigned char* bytes, size_t size) {
    const __m128i zero = _mm_setzero_si128();
    __m128i any = zero, control = zero, backslash = zero, space = zero, at = zero;
    const auto add = [&](__m128i piece) {
        any = _mm_or_si128(any, piece);  // its top bits: the non-ASCII bytes
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(piece, _mm_set1_epi8(0x1F)), piece);
        control = _mm_or_si128(control, _mm_or_si128(low, _mm_cmpeq_epi8(piece, _mm_set1_epi8(0x7F))));
        backslash = _mm_or_si128(backslash, _mm_cmpeq_epi8(piece, _mm_set1_epi8('\\')));
        space = _mm_or_si128(space, _mm_cmpeq_epi8(piece, _mm_set1_epi8(' ')));
        at = _mm_or_si128(at, _mm_cmpeq_epi8(piece, _mm_set1_epi8('@')));
    };
    const auto load = [bytes](size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
    };
    if (size < 16) {
        add(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + size - 8))));
    } else {
        size_t i = 0;
        for (; i + 16 <= size; i += 16) add(load(i));
        if (i < size) add(load(size - 16));
    }
    uint8_t kinds = 0;
    if (_mm_movemask_epi8(any)) kinds |= byteKind::kNonAscii;
    if (_mm_movemask_epi8(control)) kinds |= byteKind::kControl;
    if (_mm_movemask_epi8(backslash)) kinds |= byteKind::kBackslash;
    if (_mm_movemask_epi8(space)) kinds |= byteKind::kSpace;
    if (_mm_movemask_epi8(at)) kinds |= byteKind::kAt;
    return kinds;
}
#endif

uint8_t byteKindsOf(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
#if defined(__SSE2__)
    if (size >= 8) return byteKindsOfLong(bytes, size);
#endif
    // Two summaries side by side, so that neither waits on the other's or.
    uint8_t even = 0, odd = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        even |= uint8_t(kByteKinds[bytes[i]] | kByteKinds[bytes[i + 2]] | kByteKinds[bytes[i + 4]] |
                        kByteKinds[bytes[i + 6]]);
        odd |= uint8_t(kByteKinds[bytes[i + 1]] | kByteKinds[bytes[i + 3]] | kByteKinds[bytes[i + 5]] |
                       kByteKinds[bytes[i + 7]]);
    }
    for (; i < size; ++i) even |= kByteKinds[bytes[i]];
    return uint8_t(even | odd);
}

// The separators a content line's name and parameters are split at.
namespace separator {
constexpr uint8_t kName = 1;          // ';' ':' '.': where a name or its group ends
constexpr uint8_t kParameterEnd = 2;  // ':' '"': where the parameters end, or a quote
}  // namespace separator

constexpr std::array<uint8_t, 256> kSeparators = [] {
    std::array<uint8_t, 256> kinds{};
    kinds[size_t(';')] = separator::kName;
    kinds[size_t(':')] = separator::kName | separator::kParameterEnd;
    kinds[size_t('.')] = separator::kName;
    kinds[size_t('"')] = separator::kParameterEnd;
    return kinds;
}();

// The index of the first byte of `text` from `from` on that is one of
// `separators`; the size of `text` when there is none. Byte by byte: names
// and parameters are a few bytes long.
inline size_t findSeparator(std::string_view text, size_t from, uint8_t separators) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = from;
    while (i < text.size() && !(kSeparators[bytes[i]] & separators)) ++i;
    return i;
}

// Bit 7 of each byte of `word` that equals `byte`, exact for the lowest
// such byte (the carry of the subtraction may mark a byte above it).
inline uint64_t bytesEqualTo(uint64_t word, unsigned char byte) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & (kOnes * 0x80);
}

// findSeparator for a name's end (';' ':' '.'), eight bytes at a time while
// eight are left: where the loop byte by byte would leave at a byte that
// varies from line to line (a guess the processor gets wrong), one word's
// compares find the first of them at once.
inline size_t findNameSeparator(std::string_view text, size_t from) {
    for (; from + 8 <= text.size(); from += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + from, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const uint64_t found = bytesEqualTo(word, ';') | bytesEqualTo(word, ':') | bytesEqualTo(word, '.');
        if (found) return from + size_t(std::countr_zero(found)) / 8;
    }
    return findSeparator(text, from, separator::kName);
}

// --- lines -----------------------------------------------------------------

// Physical lines grouped into logical ones: a line starting with a space
// or tab continues the one before, less that one blank. A line ends at LF,
// and the CRs right before it are part of its end (CRLF, and the CR CR LF
// some phones write); a UTF-8 byte-order mark opening the text is skipped. A
// folded line is joined into one text only when asked (join()): a property
// that is skipped needs only its first physical line and its last byte.
class VCardLines {
public:
    struct Line {
        std::string_view first;  // the first physical line, without its line end
        size_t number = 0;       // of the first physical line, from 1
        size_t rest = 0;         // where the continuation lines start in the text
        size_t end = 0;          // where the next logical line starts
        bool folded = false;
        bool endsInEquals = false;  // the joined line's last byte is '='
    };

    explicit VCardLines(std::string_view text)
        : text_(text),
          lineEnds_(text),
          position_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

    // The next logical line; false at the end.
    bool next(Line& line) {
        if (position_ >= text_.size()) return false;
        line.number = lineNumber_ + 1;
        line.first = physical();
        line.rest = position_;
        line.folded = false;
        line.endsInEquals = !line.first.empty() && line.first.back() == '=';
        while (continues()) {
            const std::string_view piece = physical().substr(1);
            line.folded = true;
            if (!piece.empty()) line.endsInEquals = piece.back() == '=';
        }
        line.end = position_;
        return true;
    }

    // The logical line `line` (the last one next() gave) as one text, which
    // lives until the next join.
    std::string_view join(const Line& line) {
        if (!line.folded) return line.first;
        joined_.assign(line.first);
        for (size_t position = line.rest; position < line.end;)
            joined_.append(physicalAt(position).substr(1));
        return joined_;
    }

    // Quoted-printable soft line breaks: while `line` (the last line next()
    // gave, or its join) ends in '=', drops that '=' and appends the next
    // physical line.
    std::string_view joinSoftBreaks(std::string_view line) {
        if (line.empty() || line.back() != '=' || position_ >= text_.size()) return line;
        if (line.data() != joined_.data()) joined_.assign(line);
        while (!joined_.empty() && joined_.back() == '=' && position_ < text_.size()) {
            joined_.pop_back();
            joined_.append(physical());
        }
        return joined_;
    }

private:
    // The physical line at `position`, without its line end; `position`
    // moves past it.
    std::string_view physicalAt(size_t& position) {
        const char* start = text_.data() + position;
        const size_t end = lineEnds_.next(position);
        size_t length = end - position;
        position = end < text_.size() ? end + 1 : end;
        while (length != 0 && start[length - 1] == '\r') --length;
        return {start, length};
    }
    std::string_view physical() {
        ++lineNumber_;
        return physicalAt(position_);
    }
    bool continues() const {
        return position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t');
    }

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    std::string_view text_;
    LineEnds lineEnds_;
    size_t position_;
    size_t lineNumber_ = 0;
    std::string joined_;
};

// --- parameters ------------------------------------------------------------

// The type words a value's label is made from.
namespace type {
constexpr uint32_t kHome = 1, kWork = 2, kCell = 4, kFax = 8, kPager = 16, kMain = 32, kOther = 64;
}

enum class Encoding { None, QuotedPrintable, Base64, Unknown };
enum class Charset { Utf8, Ascii, Latin1, Windows1252, Unknown };

struct VCardParameters {
    std::string_view encoding;  // empty: none
    std::string_view charset;   // empty: UTF-8
    std::string_view valueKind;
    uint32_t types = 0;
    Encoding encodingKind = Encoding::None;  // encoding's (8BIT and 7BIT are none)
    Charset charsetKind = Charset::Utf8;     // charset's
};

uint32_t typeBit(std::string_view word) {
    if (word.empty()) return 0;
    // The first letter picks the one or two words it can be.
    switch (word.front() & ~0x20) {
        case 'H':
            return isWord(word, "HOME") ? type::kHome : 0;
        case 'W':
            return isWord(word, "WORK") ? type::kWork : 0;
        case 'C':
            return isWord(word, "CELL") ? type::kCell : 0;
        case 'M':
            return isWord(word, "MOBILE") ? type::kCell : isWord(word, "MAIN") ? type::kMain : 0;
        case 'F':
            return isWord(word, "FAX") ? type::kFax : 0;
        case 'P':
            return isWord(word, "PAGER") ? type::kPager : 0;
        case 'O':
            return isWord(word, "OTHER") ? type::kOther : 0;
        default:
            return 0;
    }
}

bool isEncodingWord(std::string_view word) {
    switch (word.size()) {  // most bare words are types that are not kept ("INTERNET", "VOICE")
        case 16:
            return equalsIgnoringCase(word, "QUOTED-PRINTABLE");
        case 6:
            return equalsIgnoringCase(word, "BASE64");
        case 4:
            return equalsIgnoringCase(word, "8BIT") || equalsIgnoringCase(word, "7BIT");
        default:
            return false;
    }
}

Encoding encodingNamed(std::string_view name) {
    if (name.empty() || equalsIgnoringCase(name, "8BIT") || equalsIgnoringCase(name, "7BIT"))
        return Encoding::None;
    if (equalsIgnoringCase(name, "QUOTED-PRINTABLE")) return Encoding::QuotedPrintable;
    if (equalsIgnoringCase(name, "BASE64") || equalsIgnoringCase(name, "B")) return Encoding::Base64;
    return Encoding::Unknown;
}

Charset charsetNamed(std::string_view name) {
    if (name.empty() || equalsIgnoringCase(name, "UTF-8") || equalsIgnoringCase(name, "UTF8"))
        return Charset::Utf8;
    if (equalsIgnoringCase(name, "US-ASCII") || equalsIgnoringCase(name, "ASCII")) return Charset::Ascii;
    if (equalsIgnoringCase(name, "ISO-8859-1") || equalsIgnoringCase(name, "LATIN1")) return Charset::Latin1;
    if (equalsIgnoringCase(name, "WINDOWS-1252") || equalsIgnoringCase(name, "CP1252"))
        return Charset::Windows1252;
    return Charset::Unknown;
}

// Calls f(piece) for each piece of `text` split at `separator` outside quotes.
template <class F>
void forEachUnquoted(std::string_view text, char separator, F&& f) {
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '"') quoted = !quoted;
        if (i == text.size() || (text[i] == separator && !quoted)) {
            f(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

std::string_view unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// One parameter ("TYPE=home,work", "ENCODING=b", 2.1's bare "HOME") into `out`.
void readParameter(std::string_view parameter, VCardParameters& out) {
    size_t equals = 0;  // a short text: no call to a search
    while (equals < parameter.size() && parameter[equals] != '=') ++equals;
    if (equals == parameter.size()) {  // 2.1: a bare type or encoding (no word is both)
        if (const uint32_t bit = typeBit(parameter))
            out.types |= bit;
        else if (isEncodingWord(parameter))
            out.encoding = parameter;
        return;
    }
    const std::string_view key = trimmed(parameter.substr(0, equals));
    const std::string_view value = unquoted(trimmed(parameter.substr(equals + 1)));
    if (isWord(key, "ENCODING")) {
        out.encoding = value;
    } else if (isWord(key, "CHARSET")) {
        out.charset = value;
    } else if (isWord(key, "VALUE")) {
        out.valueKind = value;
    } else if (isWord(key, "TYPE")) {
        forEachUnquoted(value, ',', [&](std::string_view word) { out.types |= typeBit(unquoted(word)); });
    }
}

// --- content lines ---------------------------------------------------------

// What a line is by its name; only these are read, the rest are skipped.
enum class Property { Begin, End, Version, Name, FullName, Organization, Email, Phone, Photo, Other };

Property propertyNamed(std::string_view name) {
    switch (name.size()) {
        case 1:
            return isWord(name, "N") ? Property::Name : Property::Other;
        case 2:
            return isWord(name, "FN") ? Property::FullName : Property::Other;
        case 3:
            return isWord(name, "TEL")   ? Property::Phone
                   : isWord(name, "ORG") ? Property::Organization
                   : isWord(name, "END") ? Property::End
                                         : Property::Other;
        case 5:
            return isWord(name, "EMAIL")   ? Property::Email
                   : isWord(name, "PHOTO") ? Property::Photo
                   : isWord(name, "BEGIN") ? Property::Begin
                                           : Property::Other;
        case 7:
            return isWord(name, "VERSION") ? Property::Version : Property::Other;
        default:
            return Property::Other;
    }
}

struct ContentLine {
    std::string_view name;  // without its group
    std::string_view parameters;
    std::string_view value;
    Property property = Property::Other;
};

// The name of "group.NAME;PARAM=x;…:value" into `out` (and what it names);
// the index of the ';' or ':' after it, or npos when there is none or the
// name is empty. Inlined into the line's walk, as scanParametersAndValue is
// (called apart, each line paid the calls and the results' round trip
// through memory; measured 3% of the whole read).
[[gnu::always_inline]] inline size_t scanName(std::string_view line, ContentLine& out) {
    size_t i = 0, dot = std::string_view::npos;
    while ((i = findNameSeparator(line, i)) < line.size() && line[i] == '.') dot = i++;
    if (i == line.size()) return std::string_view::npos;
    const size_t start = dot == std::string_view::npos ? 0 : dot + 1;
    out.name = std::string_view(line.data() + start, i - start);
    if (out.name.empty()) return std::string_view::npos;
    out.property = propertyNamed(out.name);
    return i;
}

// All the parameters of a content line (its text between the name and the
// ':') into `out`: each piece between ';' outside quotes.
void readParameters(std::string_view section, VCardParameters& out) {
    forEachUnquoted(section, ';', [&out](std::string_view piece) { readParameter(piece, out); });
    out.encodingKind = encodingNamed(out.encoding);
    out.charsetKind = charsetNamed(out.charset);
}

// The parameter sections read so far, by their bytes: one writer wrote the
// whole file, so the same few sections ("TYPE=INTERNET,HOME",
// "CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE") come back card after card, and
// each is read once. A section's parameters depend on its bytes alone, so
// a section found here reads exactly as it would anew. It is found where a
// line's parameters start, before their end is known: a known section whose
// bytes are there, followed by ':', is that line's section (its bytes hold
// no ':' outside quotes and leave no quote open, so the walk that found it
// stops at that ':' again).
class ParameterCache {
public:
    // The size of the known section at `start` in `line`, its parameters set
    // into `out` when it is given (which holds none yet; views into `line`);
    // npos when none is known there.
    size_t find(std::string_view line, size_t start, VCardParameters* out) const {
        const size_t left = line.size() - start;
        const uint64_t word = firstWord(line, start);
        const size_t first = setOf(word);
        for (size_t slot = first; slot < first + kWays; ++slot) {
            const Entry& entry = entries_[slot];
            if (entry.size >= left || (word & entry.mask) != entry.word || line[start + entry.size] != ':' ||
                (entry.size > 8 && !sameTail(entry, line.data() + start)))
                continue;
            if (out) copyInto(entry, line.data() + start, *out);
            return entry.size;
        }
        return std::string_view::npos;
    }

    // The section of `size` bytes at `start` in `line` (a walk found the
    // ':' after it), kept when it is not too long, and its parameters read
    // into `out` when it is given (which holds none yet).
    void add(std::string_view line, size_t start, size_t size, VCardParameters* out) {
        if (size > kMaxSectionBytes) {
            if (out) readParameters(line.substr(start, size), *out);
            return;
        }
        const size_t first = setOf(firstWord(line, start));
        uint8_t& next = nextFree_[first / kWays];  // a new section takes a set's places in turn
        Entry& fresh = entries_[first + next];
        next = uint8_t((next + 1) % kWays);
        fresh.size = size;
        std::memcpy(fresh.bytes, line.data() + start, size);
        fresh.mask = size >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * size)) - 1;
        fresh.word = firstWord(line, start) & fresh.mask;
        fresh.parameters = {};
        readParameters(std::string_view(fresh.bytes, size), fresh.parameters);
        if (out) copyInto(fresh, line.data() + start, *out);
    }

private:
    static constexpr size_t kMaxSectionBytes = 56;
    static constexpr size_t kSlots = 64;
    static constexpr size_t kWays = 4;  // the places of a set

    struct Entry {
        // An empty place fits no line: its size is past any line's (one
        // just past the longest kept would fit every longer line).
        size_t size = SIZE_MAX;
        uint64_t word = 0;  // the first bytes (up to eight), as firstWord reads them
        uint64_t mask = 0;  // which bytes of a word those are
        char bytes[kMaxSectionBytes];
        VCardParameters parameters;  // views into bytes
    };

    // Up to eight bytes of `line` from `start` as a number, byte i in bits
    // 8i (zeros past the line's end).
    static uint64_t firstWord(std::string_view line, size_t start) {
        uint64_t word = 0;
        const size_t left = line.size() - start;
        if (left >= 8) {
            std::memcpy(&word, line.data() + start, 8);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            return word;
        }
        for (size_t i = 0; i < left; ++i)
            word |= uint64_t(static_cast<unsigned char>(line[start + i])) << (8 * i);
        return word;
    }

    // The first place of the set a section starting with `word` belongs to:
    // from its bytes before the first ':' among them (all of a short
    // section's bytes, whatever follows it; the first eight of a longer one).
    static size_t setOf(uint64_t word) {
        if (const uint64_t colons = bytesEqualTo(word, ':')) {
            const unsigned before = unsigned(std::countr_zero(colons)) & ~7u;  // bits below that byte
            word &= (uint64_t(1) << before) - 1;
        }
        return size_t((word * 0x9E3779B97F4A7C15ull) >> 60) * kWays;  // one of kSlots / kWays sets
    }

    // Whether the bytes of `entry` after its first eight are those at
    // `section` (whose section is at least as long), a word at a time, the
    // last word ending with the entry's last byte.
    static bool sameTail(const Entry& entry, const char* section) {
        const auto wordAt = [](const char* bytes) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            return word;
        };
        for (size_t at = 8; at + 8 < entry.size; at += 8)
            if (wordAt(entry.bytes + at) != wordAt(section + at)) return false;
        return wordAt(entry.bytes + entry.size - 8) == wordAt(section + entry.size - 8);
    }

    // `entry`'s parameters into `out`, their views moved to the same bytes
    // at `section`. Field by field: a whole struct built aside and copied
    // in stalls on its own stores.
    static void copyInto(const Entry& entry, const char* section, VCardParameters& out) {
        const auto moved = [&](std::string_view view) {
            return view.empty() ? view : std::string_view(section + (view.data() - entry.bytes), view.size());
        };
        const VCardParameters& known = entry.parameters;
        out.encoding = moved(known.encoding);
        out.charset = moved(known.charset);
        out.valueKind = moved(known.valueKind);
        out.types = known.types;
        out.encodingKind = known.encodingKind;
        out.charsetKind = known.charsetKind;
    }

    std::array<Entry, kSlots> entries_;
    std::array<uint8_t, kSlots / kWays> nextFree_{};  // per set: the place a new section takes
};

// The parameters and value after the name (`separator`: scanName's index)
// into `out`, reading the parameters into `parameters` (through `cache`)
// when it is given; false when no ':' ends the parameters. Inlined (above).
[[gnu::always_inline]] inline bool scanParametersAndValue(std::string_view line, size_t separator,
                                                          ContentLine& out, VCardParameters* parameters,
                                                          ParameterCache& cache) {
    size_t colon = separator;
    if (line[separator] == ';') {
        const size_t start = separator + 1;
        const size_t known = cache.find(line, start, parameters);
        if (known != std::string_view::npos) {
            colon = start + known;
        } else {
            bool quoted = false;
            for (colon = start;; ++colon) {
                colon = findSeparator(line, colon, separator::kParameterEnd);
                if (colon == line.size()) return false;
                if (line[colon] == '"')
                    quoted = !quoted;
                else if (!quoted)
                    break;
            }
            cache.add(line, start, colon - start, parameters);
        }
        out.parameters = std::string_view(line.data() + start, colon - start);
    } else {
        out.parameters = {};
    }
    out.value = std::string_view(line.data() + colon + 1, line.size() - colon - 1);
    return true;
}

// --- decoding --------------------------------------------------------------

// Soft breaks are joined already; "=XX" is a byte.
bool decodeQuotedPrintable(std::string_view text, std::string& out) {
    out.resize(text.size());  // never longer than the text
    char* to = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            *to++ = text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = core::hexDigitValue(text[i + 1]), low = core::hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        *to++ = char(high * 16 + low);
        i += 2;
    }
    out.resize(size_t(to - out.data()));
    return true;
}

// Blanks are skipped; padding only at the end. False for any other byte.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
    static constexpr std::array<int8_t, 256> kValues = [] {
        std::array<int8_t, 256> values{};
        values.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = int8_t(i);
        return values;
    }();
    // Written through a pointer into room for every byte the text could
    // give (three per four characters, rounded up), trimmed at the end.
    out.resize(text.size() / 4 * 3 + 3);
    uint8_t* to = out.data();
    uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (char c : text) {
        const int value = kValues[static_cast<unsigned char>(c)];
        if (value < 0) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            if (c != '=') return false;
            padding = true;
            continue;
        }
        if (padding) return false;
        bits = (bits << 6) | uint32_t(value);
        if (++count == 4) {
            to[0] = uint8_t(bits >> 16);
            to[1] = uint8_t(bits >> 8);
            to[2] = uint8_t(bits);
            to += 3;
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return false;
    if (count == 2) *to++ = uint8_t(bits >> 4);
    if (count == 3) {
        to[0] = uint8_t(bits >> 10);
        to[1] = uint8_t(bits >> 2);
        to += 2;
    }
    out.resize(size_t(to - out.data()));
    return true;
}

// Whether UTF-8 `text` holds a C1 control (U+0080–U+009F): what the web's
// Windows-1252 reads the five bytes the code page leaves undefined as.
bool hasC1Control(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\xC2' && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
    return false;
}

// `bytes` in `charset` as UTF-8 in `out`: the bytes themselves when they
// are UTF-8 already (plain ASCII is in every charset here), else converted
// into `converted` (and `kinds` then unknown). `kinds` summarises `bytes`.
// False when a byte has no character there.
bool toUtf8(std::string_view bytes, Charset charset, uint8_t& kinds, std::string& converted,
            std::string_view& out) {
    out = bytes;
    if (!(kinds & byteKind::kNonAscii)) return charset != Charset::Unknown;
    switch (charset) {
        case Charset::Utf8:
            return utf8::isValid(bytes);
        case Charset::Ascii:
            for (char c : bytes)
                if (static_cast<unsigned char>(c) >= 0x80) return false;
            return true;
        case Charset::Latin1:
            converted.clear();
            for (char c : bytes) core::appendUtf8(static_cast<unsigned char>(c), converted);
            out = converted;
            kinds = byteKind::kUnknownBytes;
            return true;
        case Charset::Windows1252:
            converted = encoding::decodeText(bytes, *encoding::textEncodingNamed("windows-1252"));
            out = converted;
            kinds = byteKind::kUnknownBytes;
            return !hasC1Control(converted);
        case Charset::Unknown:
            break;
    }
    return false;
}

// Backslash escapes of 3.0 and 4.0 (\n, \N, \, \; \\ and \:) undone: the
// text itself when it has none, else its unescaped form in `scratch`.
std::string_view unescaped(std::string_view text, std::string& scratch) {
    if (text.find('\\') == std::string_view::npos) return text;
    scratch.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            scratch += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            scratch += text[i];
        }
    }
    return scratch;
}

// The component of a structured value (N, ORG) that starts at `start`, up to
// the next unescaped ';' (a lone backslash at the end escapes nothing).
// `start` moves past that ';': beyond the end after the last component.
// `kinds` summarises `text`: without a backslash the first ';' ends it,
// found eight bytes at a time while eight are left.
std::string_view nextComponent(std::string_view text, size_t& start, uint8_t kinds) {
    size_t i = start;
    if (!(kinds & byteKind::kBackslash)) {
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            if (const uint64_t found = bytesEqualTo(word, ';')) {
                i += size_t(std::countr_zero(found)) / 8;
                break;
            }
        }
    }
    while (i < text.size() && text[i] != ';') i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
    const std::string_view component = text.substr(start, i - start);
    start = i + 1;
    return component;
}

bool hasControlCharacter(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// --- values ----------------------------------------------------------------

bool isPngOrJpeg(const std::vector<uint8_t>& data) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), data.begin())) return true;
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// An '@' with something before and after it, and no blank. `kinds`
// summarises `text` (or a text holding it): without a blank or a control
// character the first '@' is all there is to find.
bool isPlausibleEmail(std::string_view text, uint8_t kinds) {
    if (!(kinds & byteKind::kAt)) return false;
    if (!(kinds & (byteKind::kSpace | byteKind::kControl))) {
        const auto* found = static_cast<const char*>(std::memchr(text.data(), '@', text.size()));
        return found != nullptr && found != text.data() && found + 1 != text.data() + text.size();
    }
    size_t at = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t') return false;
        if (text[i] == '@' && at == std::string_view::npos) at = i;
    }
    return at != std::string_view::npos && at != 0 && at + 1 != text.size();
}

// A digit, and only printable ASCII (known from `kinds`, which summarises
// `text` or a text holding it, when it has no control or non-ASCII byte).
bool isPlausiblePhone(std::string_view text, uint8_t kinds) {
    if (!(kinds & (byteKind::kControl | byteKind::kNonAscii)))
        return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool digit = false;
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
        digit = digit || (c >= '0' && c <= '9');
    }
    return digit;
}

// Whether a tel: link's parameter starts with "ext=" (in any case).
inline bool isExtensionKey(std::string_view parameter) {
    return parameter.size() >= 4 && (parameter[0] | 0x20) == 'e' && (parameter[1] | 0x20) == 'x' &&
           (parameter[2] | 0x20) == 't' && parameter[3] == '=';
}

// A tel: link's number (the scheme taken off) and its extension parameter
// ("ext=102" of "+1-418-656-9254;ext=102;phone-context=…"; empty when it has
// none). The link's other parameters are not part of the number.
std::string_view splitTelLink(std::string_view link, std::string_view& extension) {
    extension = {};
    const size_t numberEnd = link.find(';');
    if (numberEnd == std::string_view::npos) return link;
    for (size_t start = numberEnd + 1; start <= link.size();) {
        const size_t end = std::min(link.find(';', start), link.size());
        const std::string_view parameter = link.substr(start, end - start);
        if (parameter.size() > 4 && isExtensionKey(parameter)) {
            extension = parameter;
            break;
        }
        start = end + 1;
    }
    return link.substr(0, numberEnd);
}

// `number;extension` as the link wrote it: a view of the link when the
// extension follows the number there, else joined in `scratch`.
std::string_view numberWithExtension(std::string_view number, std::string_view extension,
                                     std::string& scratch) {
    if (extension.data() == number.data() + number.size() + 1)
        return std::string_view(number.data(), number.size() + 1 + extension.size());
    scratch.assign(number).append(";").append(extension);
    return scratch;
}

// "2.1", "3.0" or "4.0": its three bytes as one number against each's
// (compared as texts, each compare was a call to the library's).
inline bool isSupportedVersion(std::string_view version) {
    constexpr auto number = [](std::string_view text) {
        return uint32_t(static_cast<unsigned char>(text[0])) |
               uint32_t(static_cast<unsigned char>(text[1])) << 8 |
               uint32_t(static_cast<unsigned char>(text[2])) << 16;
    };
    if (version.size() != 3) return false;
    const uint32_t given = number(version);
    return given == number("2.1") || given == number("3.0") || given == number("4.0");
}

std::string_view labelFor(uint32_t types, PersonProperty property) {
    if (property == PersonProperty::Phone) {
        if (types & type::kFax) return types & type::kWork ? "work fax"sv : "home fax"sv;
        if (types & type::kCell) return "mobile"sv;
        if (types & type::kPager) return "pager"sv;
        if (types & type::kMain) return "main"sv;
    }
    if (types & type::kHome) return "home"sv;
    if (types & type::kWork) return "work"sv;
    return "other"sv;
}

// --- cards -----------------------------------------------------------------

class VCardParser {
public:
    VCardParser(std::string text, const VCardLimits& limits,
                const std::function<void(const Person&)>& personRead)
        : reading_{std::make_unique<PeopleStorage>(std::move(text)), {}, {}, 0},
          lines_(reading_.storage->text()),
          limits_(limits),
          personRead_(personRead) {}

    VCardReading read() {
        VCardLines::Line line;
        while (lines_.next(line)) {
            if (full_) break;
            readLine(line.first, line);
        }
        if (inCard_) {
            problem(cardLine_, "the text ends inside the card that starts here; the card is skipped");
            dropPerson();
        }
        return std::move(reading_);
    }

private:
    void problem(size_t line, std::string message) {
        ++reading_.problemCount;
        if (reading_.problems.size() < limits_.maxProblemsKept)
            reading_.problems.push_back({line, std::move(message)});
    }
    void refuseCard(size_t line, std::string message) {
        if (!cardRefused_) problem(line, std::move(message) + "; the card is skipped");
        cardRefused_ = true;
        dropPerson();
    }

    // The person of the open card is built in place at the end of the list.
    Person& person() { return reading_.people.back(); }
    PeopleStorage& storage() { return *reading_.storage; }
    void dropPerson() {
        if (personOpen_) reading_.people.pop_back();
        personOpen_ = false;
    }

    // One logical line (`first`: its first physical line, given apart so
    // that it comes in registers). A folded one is joined only when more
    // than its name and where its parameters end is needed.
    void readLine(std::string_view first, const VCardLines::Line& logical) {
        const size_t number = logical.number;
        std::string_view line = first;
        bool whole = !logical.folded;
        const auto join = [&] {
            line = lines_.join(logical);
            whole = true;
        };
        if (line.empty() || line.front() == ' ' || line.front() == '\t') {
            if (!whole) join();
            if (trimmed(line).empty()) return;
        }
        ContentLine content;
        size_t separator = scanName(line, content);
        if (separator == std::string_view::npos && !whole) {
            join();
            separator = scanName(line, content);
        }
        const Property property = separator == std::string_view::npos ? Property::Other : content.property;
        // A property that is not kept needs its parameters only to know
        // whether its value goes on over soft line breaks.
        const bool readsParameters = inCard_ && !cardRefused_ && property != Property::Begin &&
                                     property != Property::End &&
                                     (property != Property::Other || logical.endsInEquals);
        if (!whole && (readsParameters || property == Property::Begin || property == Property::End)) {
            join();
            separator = scanName(line, content);
        }
        VCardParameters parameters;
        bool wellFormed = separator != std::string_view::npos &&
                          scanParametersAndValue(line, separator, content,
                                                 readsParameters ? &parameters : nullptr, parameterCache_);
        if (!wellFormed && !whole) {  // the ':' may be on a continuation line
            join();
            separator = scanName(line, content);
            wellFormed = separator != std::string_view::npos &&
                         scanParametersAndValue(line, separator, content, nullptr, parameterCache_);
        }
        if (wellFormed && property == Property::Begin) {
            if (!isWord(trimmed(content.value), "VCARD")) {
                if (inCard_)
                    refuseCard(number, "BEGIN:" + std::string(content.value) + " inside a card");
                else
                    problem(number, "BEGIN:" + std::string(content.value) + " is not a card; skipped");
                return;
            }
            if (inCard_)
                problem(cardLine_, "the card that starts here has no END:VCARD; the card is skipped");
            startCard(number);
            return;
        }
        if (!inCard_) {
            problem(number, "text outside a card; skipped");
            return;
        }
        if (!wellFormed) {
            refuseCard(number, "not a property line (name:value)");
            return;
        }
        if (property == Property::End) {
            if (isWord(trimmed(content.value), "VCARD"))
                endCard();
            else
                refuseCard(number, "END:" + std::string(content.value) + " inside a card");
            return;
        }
        if (!readsParameters) return;  // a refused card's line, or a property not kept
        if (parameters.encodingKind == Encoding::QuotedPrintable) {
            // The value may go on over soft line breaks. Joining them may move
            // the line (a folded one lives in the reader's buffer), so it is
            // read again: the same name and parameters, the longer value.
            const std::string_view longer = lines_.joinSoftBreaks(line);
            if (longer.data() != line.data() || longer.size() != line.size()) {
                parameters = {};
                scanParametersAndValue(longer, scanName(longer, content), content, &parameters,
                                       parameterCache_);
            }
        }
        readProperty(content, parameters, number);
    }

    void startCard(size_t number) {
        dropPerson();  // a card without END:VCARD before this one
        inCard_ = true;
        cardRefused_ = false;
        cardLine_ = number;
        // Copied from an empty person: the compiler clears a new one with a
        // string instruction whose start-up costs more than the copy.
        static constexpr Person kNoOne{};
        reading_.people.push_back(kNoOne);
        personOpen_ = true;
        fullName_ = {};
        emails_.clear();
        phones_.clear();
    }

    void endCard() {
        inCard_ = false;
        if (cardRefused_) return;
        if (reading_.people.size() > limits_.maxPeople) {
            problem(cardLine_, "more than " + std::to_string(limits_.maxPeople) +
                                   " people; this card and the rest are skipped");
            dropPerson();
            full_ = true;
            return;
        }
        personOpen_ = false;
        Person& done = person();
        if (done.firstName.empty() && done.lastName.empty()) done.firstName = fullName_;
        done.recordId = int32_t(reading_.people.size());
        done.emails = MultiValue(storage().keepEntries(emails_));
        done.phones = MultiValue(storage().keepEntries(phones_));
        if (personRead_) personRead_(done);
    }

    // The value's text as UTF-8 in `text` (encoding and charset undone; the
    // line's own bytes when nothing needed undoing) and what its bytes hold
    // in `kinds`; false, with a problem, when it cannot be. `text` lives
    // until the next line or decoding.
    bool decodeText(const ContentLine& content, const VCardParameters& parameters, size_t number,
                    std::string_view& text, uint8_t& kinds) {
        std::string_view bytes = content.value;
        kinds = byteKindsOf(bytes);
        switch (parameters.encodingKind) {
            case Encoding::None:
                break;
            case Encoding::QuotedPrintable:
                if (bytes.find('=') == std::string_view::npos) break;  // nothing encoded
                if (!decodeQuotedPrintable(bytes, scratch_)) {
                    problem(number,
                            std::string(content.name) + ": bad quoted-printable text; the value is skipped");
                    return false;
                }
                bytes = scratch_;
                kinds = byteKindsOf(bytes);
                break;
            case Encoding::Base64:
                if (!decodeBase64(bytes, binary_)) {
                    problem(number, std::string(content.name) + ": bad base64 text; the value is skipped");
                    return false;
                }
                scratch_.assign(binary_.begin(), binary_.end());
                bytes = scratch_;
                kinds = byteKindsOf(bytes);
                break;
            case Encoding::Unknown:
                problem(number, std::string(content.name) + ": the encoding " +
                                    std::string(parameters.encoding) +
                                    " is not supported; the value is skipped");
                return false;
        }
        if (parameters.charsetKind == Charset::Unknown) {
            problem(number, std::string(content.name) + ": the charset " + std::string(parameters.charset) +
                                " is not supported; the value is skipped");
            return false;
        }
        if (!toUtf8(bytes, parameters.charsetKind, kinds, decoded_, text)) {
            problem(number, std::string(content.name) + ": bytes that are not " +
                                (parameters.charset.empty() ? std::string("UTF-8")
                                                            : std::string(parameters.charset)) +
                                "; the value is skipped");
            return false;
        }
        return true;
    }

    // One text field (a part of a text whose bytes `kinds` summarises),
    // unescaped (into `scratch` when it has escapes) and checked for length
    // and control characters; nothing, with a problem, when refused.
    // `textKinds`, when given, is set to a summary of the text returned.
    std::optional<std::string_view> checkedText(std::string_view raw, uint8_t kinds, std::string_view name,
                                                size_t number, std::string& scratch,
                                                uint8_t* textKinds = nullptr) {
        std::string_view text = raw;
        if (kinds & byteKind::kBackslash) {
            text = unescaped(raw, scratch);
            kinds = byteKindsOf(text);
        }
        if (text.size() > limits_.maxTextBytes) {
            problem(number, std::string(name) + ": longer than " + std::to_string(limits_.maxTextBytes) +
                                " bytes; the value is skipped");
            return std::nullopt;
        }
        if ((kinds & byteKind::kControl) && hasControlCharacter(text)) {
            problem(number, std::string(name) + ": holds a control character; the value is skipped");
            return std::nullopt;
        }
        if (textKinds) *textKinds = kinds;
        return text;
    }

    // A checked text field kept in the storage and viewed by `out`; a
    // refused one leaves `out` as it was.
    void acceptText(std::string_view raw, uint8_t kinds, std::string_view name, size_t number,
                    std::string_view& out) {
        if (const std::optional<std::string_view> text = checkedText(raw, kinds, name, number, unescaped_))
            out = storage().keep(*text);
    }

    void readProperty(const ContentLine& content, const VCardParameters& parameters, size_t number) {
        const std::string_view name = content.name;
        std::string_view text;
        uint8_t kinds = 0;
        size_t start = 0;
        switch (content.property) {
            case Property::Version: {
                const std::string_view version = trimmed(content.value);
                if (!isSupportedVersion(version))
                    refuseCard(number, "version " + std::string(version) + " is not supported");
                break;
            }
            case Property::Name:
                readName(content, parameters, number);
                break;
            case Property::FullName:
                // Trimmed: a blank full name is no name, and the person is
                // then named as a card without one.
                if (decodeText(content, parameters, number, text, kinds))
                    acceptText(trimmed(text), kinds, name, number, fullName_);
                break;
            case Property::Organization:
                if (decodeText(content, parameters, number, text, kinds))
                    acceptText(nextComponent(text, start, kinds), kinds, name, number, person().organization);
                break;
            case Property::Email:
                readValue(content, parameters, number, PersonProperty::Email);
                break;
            case Property::Phone:
                readValue(content, parameters, number, PersonProperty::Phone);
                break;
            case Property::Photo:
                readPhoto(content, parameters, number);
                break;
            case Property::Begin:
            case Property::End:
            case Property::Other:
                break;
        }
    }

    // The family and given names; both are kept, or neither when one is refused.
    void readName(const ContentLine& content, const VCardParameters& parameters, size_t number) {
        std::string_view text;
        uint8_t kinds = 0;
        if (!decodeText(content, parameters, number, text, kinds)) return;
        size_t next = 0;
        const std::optional<std::string_view> family =
            checkedText(nextComponent(text, next, kinds), kinds, content.name, number, unescaped_);
        if (!family) return;
        std::optional<std::string_view> given = std::string_view();
        if (next <= text.size()) {
            given =
                checkedText(nextComponent(text, next, kinds), kinds, content.name, number, unescapedGiven_);
            if (!given) return;
        }
        person().lastName = storage().keep(*family);
        person().firstName = storage().keep(*given);
    }

    // Inlined into the line's walk (measured 3% of the whole read): most
    // lines of a card are e-mail addresses and phone numbers.
    [[gnu::always_inline]] void readValue(const ContentLine& content, const VCardParameters& parameters,
                                          size_t number, PersonProperty property) {
        std::vector<LabeledValue>& values = property == PersonProperty::Email ? emails_ : phones_;
        if (values.size() == limits_.maxValuesPerProperty) {
            problem(number, std::string(content.name) + ": more than " +
                                std::to_string(limits_.maxValuesPerProperty) +
                                " values; the rest are skipped");
            return;
        }
        std::string_view value;
        uint8_t kinds = 0;
        if (parameters.encodingKind == Encoding::None && parameters.charsetKind != Charset::Unknown &&
            content.value.size() <= limits_.maxTextBytes &&
            !((kinds = byteKindsOf(content.value)) &
              (byteKind::kNonAscii | byteKind::kBackslash | byteKind::kControl))) {
            // Short plain ASCII: what decodeText and checkedText would pass as it is.
            value = trimmed(content.value);
        } else {
            std::string_view decoded;
            if (!decodeText(content, parameters, number, decoded, kinds)) return;
            const std::optional<std::string_view> text =
                checkedText(trimmed(decoded), kinds, content.name, number, unescaped_, &kinds);
            if (!text) return;
            value = *text;
        }
        const std::string_view scheme = property == PersonProperty::Email ? "mailto:"sv : "tel:"sv;
        const bool link = startsWithIgnoringCase(value, scheme);
        if (link) value.remove_prefix(scheme.size());
        if (property == PersonProperty::Phone) {
            std::string_view extension;
            if (link) value = splitTelLink(value, extension);
            if (!isPlausiblePhone(value, kinds)) {
                problem(number, "TEL: \"" + std::string(value) + "\" is not a phone number; skipped");
                return;
            }
            // The extension is part of the number dialled: without it the
            // number reaches the switchboard. One that is no number is dropped.
            if (!extension.empty() && isPlausiblePhone(extension.substr(4), kinds))
                value = numberWithExtension(value, extension, telNumber_);
        } else if (!isPlausibleEmail(value, kinds)) {
            problem(number, "EMAIL: \"" + std::string(value) + "\" is not an e-mail address; skipped");
            return;
        }
        // Field by field: a whole entry built aside and copied in stalls on its own stores.
        LabeledValue& entry = values.emplace_back();
        entry.identifier = int32_t(values.size() - 1);
        entry.label = labelFor(parameters.types, property);
        entry.value = storage().keep(value);
    }

    void readPhoto(const ContentLine& content, const VCardParameters& parameters, size_t number) {
        if (person().hasImageData()) return;  // the first photo counts
        std::string_view payload = trimmed(content.value);
        const bool base64 = parameters.encodingKind == Encoding::Base64;
        if (startsWithIgnoringCase(payload, "data:")) {
            const size_t comma = payload.find(',');
            const std::string_view header = payload.substr(0, comma);
            constexpr std::string_view kBase64 = ";base64";
            if (comma == std::string_view::npos || header.size() < kBase64.size() ||
                !equalsIgnoringCase(header.substr(header.size() - kBase64.size()), kBase64)) {
                problem(number, "PHOTO: a data link that is not base64; the photo is skipped");
                return;
            }
            payload.remove_prefix(comma + 1);
        } else if (!base64) {
            problem(number, equalsIgnoringCase(parameters.valueKind, "URI") ||
                                    payload.find("://") != std::string_view::npos
                                ? "PHOTO: a link to a photo is never fetched; the photo is skipped"
                                : "PHOTO: not base64; the photo is skipped");
            return;
        }
        if (payload.size() / 4 * 3 > limits_.maxPhotoBytes + 3) {
            problem(number, "PHOTO: larger than " + std::to_string(limits_.maxPhotoBytes) +
                                " bytes; the photo is skipped");
            return;
        }
        std::vector<uint8_t>& data = binary_;
        if (!decodeBase64(payload, data)) {
            problem(number, "PHOTO: bad base64 text; the photo is skipped");
            return;
        }
        if (data.size() > limits_.maxPhotoBytes) {
            problem(number, "PHOTO: larger than " + std::to_string(limits_.maxPhotoBytes) +
                                " bytes; the photo is skipped");
            return;
        }
        if (!isPngOrJpeg(data)) {
            problem(number, "PHOTO: not a PNG or JPEG picture; the photo is skipped");
            return;
        }
        person().imageData = storage().keepBytes(data);
    }

    VCardReading reading_;  // first: lines_ reads its storage's text
    VCardLines lines_;
    const VCardLimits& limits_;
    const std::function<void(const Person&)>& personRead_;
    bool inCard_ = false;
    bool cardRefused_ = false;
    bool full_ = false;
    bool personOpen_ = false;  // the open card's person is the last of reading_.people
    size_t cardLine_ = 0;
    std::string_view fullName_;  // kept in the storage
    // The open card's values, gathered so that each multi-value is kept in
    // one piece at the card's end (their texts are kept already).
    std::vector<LabeledValue> emails_;
    std::vector<LabeledValue> phones_;
    std::string scratch_;         // quoted-printable or base64 text, decoded
    std::string decoded_;         // the value converted to UTF-8
    std::string unescaped_;       // a text field with its escapes undone
    std::string unescapedGiven_;  // the given name's, beside the family name's
    std::string telNumber_;       // a tel: link's number joined to its extension
    std::vector<uint8_t> binary_;
    ParameterCache parameterCache_;
};

}  // namespace

VCardReading readVCards(std::string text, const VCardLimits& limits,
                        const std::function<void(const Person&)>& personRead) {
    return VCardParser(std::move(text), limits, personRead).read();
}

}  // namespace ui
