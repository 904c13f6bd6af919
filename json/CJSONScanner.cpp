// Sections: encoding detection and conversion · the string-run search · the parser (values, objects,
//     arrays, strings, numbers) · the public scans
#include "json/CJSONScanner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>
#include <tuple>

#include "json/JSONErrors.h"
#include "json/NumberText.h"
#include "json/Utf8.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/HexDigit.h"

using core::Value;
using json::appendUtf8;

namespace {

// ---------------------------------------------------------------------------
// Encoding detection and conversion

enum class Encoding { UTF8, UTF16BE, UTF16LE, UTF32BE, UTF32LE };

Encoding detectEncoding(std::string_view d) {
    if (d.size() <= 3) return Encoding::UTF8;
    bool z0 = d[0] == 0, z1 = d[1] == 0, z2 = d[2] == 0, z3 = d[3] == 0;
    if (z0 && z1 && z2 && !z3) return Encoding::UTF32BE;
    if (z0 && !z1 && z2 && !z3) return Encoding::UTF16BE;
    if (!z0 && z1 && z2 && z3) return Encoding::UTF32LE;
    if (!z0 && z1 && !z2 && z3) return Encoding::UTF16LE;
    return Encoding::UTF8;
}

bool isSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}
bool isHighSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-16 or UTF-32 to UTF-8; false on a truncated unit, an unpaired
// surrogate or a code point beyond U+10FFFF.
bool convertWide(std::string_view d, Encoding enc, std::string& out) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(d[i])); };
    out.reserve(d.size());
    if (enc == Encoding::UTF32BE || enc == Encoding::UTF32LE) {
        if (d.size() % 4 != 0) return false;
        bool be = enc == Encoding::UTF32BE;
        for (size_t i = 0; i < d.size(); i += 4) {
            uint32_t c = be ? (byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3))
                            : (byte(i + 3) << 24 | byte(i + 2) << 16 | byte(i + 1) << 8 | byte(i));
            if (c > 0x10FFFF || isSurrogate(c)) return false;
            appendUtf8(out, c);
        }
        return true;
    }
    if (d.size() % 2 != 0) return false;
    bool be = enc == Encoding::UTF16BE;
    auto unit = [&](size_t i) { return be ? (byte(i) << 8 | byte(i + 1)) : (byte(i + 1) << 8 | byte(i)); };
    for (size_t i = 0; i < d.size(); i += 2) {
        uint32_t u = unit(i);
        if (isHighSurrogate(u)) {
            if (i + 3 >= d.size()) return false;
            uint32_t lo = unit(i + 2);
            if (!isLowSurrogate(lo)) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        } else if (isLowSurrogate(u)) {
            return false;
        }
        appendUtf8(out, u);
    }
    return true;
}

// --- the string-run search ---------------------------------------------------

// The first quotation mark or backslash in [p, end), or end. Sets `high`
// when a byte of 0x80 or more comes before it. Sixteen bytes at a time where
// the processor has SSE2 (every x86-64 does), then eight, then one.
inline const uint8_t* findQuoteOrBackslash(const uint8_t* p, const uint8_t* end, bool& high) {
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"'), backslashes = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned stop = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes))));
        unsigned tops = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (stop) {
            unsigned k = static_cast<unsigned>(__builtin_ctz(stop));
            high |= (tops & ((1u << k) - 1)) != 0;
            return p + k;
        }
        high |= tops != 0;
        p += 16;
    }
#endif
    constexpr uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
    auto zeroBytes = [](uint64_t x) { return (x - ones) & ~x & tops; };
    uint64_t highBits = 0;
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        uint64_t stop = zeroBytes(w ^ (ones * '"')) | zeroBytes(w ^ (ones * '\\'));
        if (stop) {
            // The lowest flagged byte is a true match (little-endian order).
            unsigned k = static_cast<unsigned>(__builtin_ctzll(stop)) >> 3;
            if (k) highBits |= w & tops & ((uint64_t{1} << (k * 8)) - 1);
            high |= highBits != 0;
            return p + k;
        }
        highBits |= w & tops;
        p += 8;
    }
    high |= highBits != 0;
    while (p < end && *p != '"' && *p != '\\') {
        high |= *p >= 0x80;
        ++p;
    }
    return p;
}

// The first byte at or after p that is not white space. Tokens mostly
// follow each other directly: one inline test, and the loop out of line.
[[gnu::noinline]] const uint8_t* whitespaceRunEnd(const uint8_t* p, const uint8_t* end) {
    while (p < end && CDataScanner::isWhitespace(*p)) ++p;
    return p;
}
inline const uint8_t* whitespaceEnd(const uint8_t* p, const uint8_t* end) {
    return p < end && *p <= ' ' ? whitespaceRunEnd(p, end) : p;
}

// A string at p that closes within the 16 bytes after its opening quotation
// mark, with no escape and only ASCII bytes before the closing one (most
// keys and many values): sets `text` to its bytes in the data and answers
// the position after it, with one 16-byte test. Null for any other string,
// for anything else at p, and when fewer than 17 bytes remain.
inline const uint8_t* shortAsciiString(const uint8_t* p, const uint8_t* end, std::string_view& text) {
#if defined(__SSE2__)
    if (end - p > 16 && *p == '"') {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
        const unsigned stops =
            quotes | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
        const unsigned first = stops & (0u - stops);
        if ((first & quotes) && (static_cast<unsigned>(_mm_movemask_epi8(v)) & (first - 1)) == 0) {
            const auto length = static_cast<size_t>(__builtin_ctz(first));
            text = std::string_view(reinterpret_cast<const char*>(p + 1), length);
            return p + length + 2;
        }
    }
#else
    (void)p, (void)end, (void)text;
#endif
    return nullptr;
}

// Where a key read by shortAsciiString() lies in the data: its bytes from
// the opening quotation mark to the closing one, and the colon when it
// follows at once. Records of one shape repeat their keys in order, so the
// key at the same place in the next object is first compared with it.
struct KeySpan {
    const uint8_t* at = nullptr;
    unsigned length = 0;  // 3 to 16 bytes
    bool colon = false;   // the last byte is the colon
};

// When the 16 bytes at p begin with the same `span.length` bytes as the
// earlier key (16 bytes are readable there too: it lies before p), `text` is
// the same key and the answer the position after it (after its colon when
// the span holds one); null otherwise. The position after a match does not
// wait for the bytes, so the next token's read starts at once.
inline const uint8_t* repeatedKey(const uint8_t* p, const uint8_t* end, const KeySpan& span,
                                  std::string_view& text) {
#if defined(__SSE2__)
    if (span.at && end - p >= 16) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.at));
        const unsigned wanted = (1u << span.length) - 1;
        if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(now, before))) & wanted) == wanted) {
            text = std::string_view(reinterpret_cast<const char*>(p + 1), span.length - 2 - span.colon);
            return p + span.length;
        }
    }
#else
    (void)p, (void)end, (void)span, (void)text;
#endif
    return nullptr;
}

// Where containers are built.
//
// An inner array is built in place in its own vector, which starts with room
// for as many elements as the last array closed at the same depth (records
// of one shape come in a row) and is cut to its exact size when that guess
// was wrong; a guess is at most kLargestSizeHint elements, so one long array
// does not make every later array at its depth reserve as much. An object's
// pairs are gathered in the reader's vector for its depth and moved into the
// object's own block at their exact size; that vector keeps its room (up to
// kLargestSizeHint pairs) for the next object there.
//
// The outermost open array (often the one long list of a reply) is built in
// the buffer that the reader keeps between reads instead, and takes that
// buffer with it, spare room included; the reader then keeps a new buffer of
// the same size for the next one. So a reader of many documents does not
// grow its long list again for each.
constexpr size_t kLargestSizeHint = 4096;

template <class T>
void startAtRememberedSize(std::vector<T>& elements, const std::vector<uint32_t>& sizes, size_t depth) {
    if (depth < sizes.size() && sizes[depth]) elements.reserve(sizes[depth]);
}

template <class T>
void rememberSize(const std::vector<T>& elements, std::vector<uint32_t>& sizes, size_t depth) {
    if (depth >= sizes.size()) sizes.resize(depth + 1, 0);
    sizes[depth] = static_cast<uint32_t>(std::min(elements.size(), kLargestSizeHint));
}

// The pairs of the object being read at one depth, built in the reader's
// slots for that depth: handed over to their dictionary at its close, or
// destroyed when the object fails or an exception passes. Either way the
// slots are left empty, their room kept.
class ObjectPairs {
public:
    explicit ObjectPairs(std::vector<Value::Dictionary::PairSlot>& slots) : slots_(slots) {}
    ~ObjectPairs() {
        if (!handedOver_)
            for (auto& slot : slots_) std::destroy_at(&slot.entry());
        slots_.clear();
    }
    ObjectPairs(const ObjectPairs&) = delete;
    ObjectPairs& operator=(const ObjectPairs&) = delete;

    template <class V>
    void add(std::string_view key, V&& v) {
        Value::Dictionary::PairSlot& slot = slots_.emplace_back();
        try {
            new (slot.bytes) Value::Dictionary::Entry(std::piecewise_construct, std::forward_as_tuple(key),
                                                      std::forward_as_tuple(std::forward<V>(v)));
        } catch (...) {
            slots_.pop_back();
            throw;
        }
    }
    Value::Dictionary handOver() {
        handedOver_ = true;
        return Value::Dictionary::adopt(slots_.data(), slots_.size());
    }

private:
    std::vector<Value::Dictionary::PairSlot>& slots_;
    bool handedOver_ = false;
};

template <class T>
std::vector<T> finishInPlace(std::vector<T>& elements, std::vector<uint32_t>& sizes, size_t depth) {
    rememberSize(elements, sizes, depth);
    if (elements.capacity() != elements.size()) elements.shrink_to_fit();
    return std::move(elements);
}

}  // namespace

// ---------------------------------------------------------------------------
// The parser: works on a local copy of the position and writes it back when
// done. On failure `code` holds the error code.

class CJSONScanner::Parser {
public:
    explicit Parser(CJSONScanner& s)
        : s_(s),
          p_(s.current_),
          end_(s.end_),
          numberChars_(s.doubleCharacters_),
          standardNumbers_(s.standardNumberCharacters_),
          maxDepth_(s.maximumDepth_) {}
    ~Parser() { s_.current_ = p_; }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    int code = 0;

    // Reads one value and hands it to `place` (called once, with a double,
    // bool, nullptr, std::string_view, Array or Dictionary rvalue), so that
    // scalars and strings are built right where they go in their container.
    // A string view points into the data or the parser's buffer and lives
    // only for the call.
    // The scalars are read on a local position, which the compiler keeps in
    // a register; p_ is written once they are read.
    template <class Place>
    bool value(size_t depth, Place&& place) {
        const uint8_t* p = whitespaceEnd(p_, end_);
        p_ = p;
        if (p >= end_) return fail(json::kNoValue);
        switch (*p) {
            case '"':
            case '\'': {
                // A string with escapes is decoded into the parser's buffer,
                // whose room is kept from string to string, and copied once
                // into its value.
                std::string_view text;
                escaped_.clear();
                if (!string(text, escaped_)) return false;
                place(text);
                return true;
            }
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': {
                double d;
                if (!number(d)) return false;
                place(d);
                return true;
            }
            case '[': {
                Value::Array a;
                if (!array(a, depth + 1)) return false;
                place(std::move(a));
                return true;
            }
            case '{': {
                Value::Dictionary d;
                if (!dictionary(d, depth + 1)) return false;
                place(std::move(d));
                return true;
            }
            case 't':
                if (!literal("true", 4)) break;
                place(true);
                return true;
            case 'f':
                if (!literal("false", 5)) break;
                place(false);
                return true;
            case 'n':
                if (!literal("null", 4)) break;
                place(nullptr);
                return true;
            default:
                break;
        }
        return fail(json::kNoValue);
    }

    bool value(Value& out, size_t depth) {
        return value(depth, [&](auto&& v) { out = Value(std::forward<decltype(v)>(v)); });
    }

    bool dictionary(Value::Dictionary& out, size_t depth) {
        const uint8_t* entry = p_;
        if (depth > maxDepth_) return fail(json::kNestingTooDeep);
        if (!at('{')) return fail(json::kDictionaryNotStarted);
        ++p_;
        auto& pairsByDepth = s_.scratch_.dictionaryPairs;
        while (pairsByDepth.size() <= depth) pairsByDepth.emplace_back();  // references stay valid
        std::vector<Value::Dictionary::PairSlot>& slots = pairsByDepth[depth];
        ObjectPairs entries(slots);
        auto bail = [&](int c) {
            p_ = entry;
            return fail(c);
        };
        while (keySpans_.size() <= depth) keySpans_.emplace_back();  // references stay valid
        std::vector<KeySpan>& spans = keySpans_[depth];
        // From key to value on a local position (see value()).
        for (size_t pair = 0;; ++pair) {
            const uint8_t* p = whitespaceEnd(p_, end_);
            p_ = p;
            if (p >= end_ || *p == '}') break;
            std::string decodedKey;
            std::string_view key;
            if (pair >= spans.size()) spans.emplace_back();
            KeySpan& span = spans[pair];
            const uint8_t* after = repeatedKey(p, end_, span, key);
            if (after && span.colon) {
                p_ = after;
            } else {
                if (!after) after = shortAsciiString(p, end_, key);
                if (after) {
                    const bool colon = after < end_ && *after == ':';
                    span = after - p + colon <= 16
                               ? KeySpan{p, static_cast<unsigned>(after - p + colon), colon}
                               : KeySpan{};
                } else {
                    span = KeySpan{};
                    if (!stringOutOfLine(key, decodedKey)) return bail(json::kDictionaryKey);
                    after = p_;
                }
                p = whitespaceEnd(after, end_);
                if (p >= end_ || *p != ':') return bail(json::kDictionaryColon);
                p_ = p + 1;
            }
            auto place = [&](auto&& v) { entries.add(key, std::forward<decltype(v)>(v)); };
            if (!value(depth, place)) return bail(json::kDictionaryValue);
            p = whitespaceEnd(p_, end_);
            if (p < end_ && *p == ',') {
                p_ = p + 1;
                continue;
            }
            p_ = p;
            if (p >= end_ || *p != '}') return bail(json::kDictionaryComma);
            break;
        }
        if (!at('}')) return bail(json::kDictionaryNotTerminated);
        ++p_;
        out = entries.handOver();
        if (slots.capacity() > kLargestSizeHint) std::vector<Value::Dictionary::PairSlot>().swap(slots);
        return true;
    }

    bool array(Value::Array& out, size_t depth) {
        if (depth > maxDepth_) return fail(json::kNestingTooDeep);
        if (!at('[')) return fail(json::kArrayNotStarted);
        Scratch& scratch = s_.scratch_;
        if (!scratch.outermostArrayOpen) {
            scratch.outermostArrayOpen = true;
            Value::Array& elements = scratch.outermostArray;
            const bool read = arrayElements(elements, depth);
            scratch.outermostArrayOpen = false;
            if (!read) {
                elements.clear();  // the room is kept
                return false;
            }
            rememberSize(elements, scratch.arraySizes, depth);
            out.clear();
            out.swap(elements);
            elements.reserve(out.size());
            return true;
        }
        Value::Array elements;
        startAtRememberedSize(elements, scratch.arraySizes, depth);
        if (!arrayElements(elements, depth)) return false;
        out = finishInPlace(elements, scratch.arraySizes, depth);
        return true;
    }

    // From "[" to "]": appends the elements.
    bool arrayElements(Value::Array& elements, size_t depth) {
        const uint8_t* entry = p_;
        ++p_;
        auto bail = [&](int c) {
            p_ = entry;
            return fail(c);
        };
        auto place = [&](auto&& v) { elements.emplace_back(std::forward<decltype(v)>(v)); };
        skipWhitespace();
        while (!atEndOr(']')) {
            if (!value(depth, place)) return bail(json::kArrayValue);
            skipWhitespace();
            if (at(',')) {
                ++p_;
                skipWhitespace();
                continue;
            }
            if (!at(']')) return bail(json::kArrayNotDelimited);
            break;
        }
        skipWhitespace();
        if (!at(']')) return bail(json::kArrayNotTerminated);
        ++p_;
        return true;
    }

    // Reads a string into `text`. Most strings start right here and have no
    // escape: `text` is then their run in the data, read inline (a short
    // ASCII one with one 16-byte test). Everything else takes
    // stringOutOfLine(), which decodes into `decoded` (expected empty) when
    // needed and points `text` at it.
    bool string(std::string_view& text, std::string& decoded) {
        if (const uint8_t* after = shortAsciiString(p_, end_, text)) {
            p_ = after;
            return true;
        }
        return stringOutOfLine(text, decoded);
    }

    // Strings longer than 16 bytes or with other bytes than ASCII are still
    // taken from the data when they have no escape; the rest are decoded.
    [[gnu::noinline]] bool stringOutOfLine(std::string_view& text, std::string& decoded) {
        if (p_ < end_ && *p_ == '"') {
            const uint8_t* run = p_ + 1;
            bool high = false;
            const uint8_t* stop = findQuoteOrBackslash(run, end_, high);
            if (stop < end_ && *stop == '"' && !(high && !json::isValidUtf8(run, stop))) {
                text = std::string_view(reinterpret_cast<const char*>(run), static_cast<size_t>(stop - run));
                p_ = stop + 1;
                return true;
            }
        }
        if (!stringInGeneral(decoded)) return false;
        text = decoded;
        return true;
    }

    [[gnu::noinline]] bool stringInGeneral(std::string& out) {
        const uint8_t* entry = p_;
        auto bail = [&](int c) {
            p_ = entry;
            return fail(c);
        };
        skipWhitespace();
        if (!at('"')) return bail(json::kStringNotStarted);
        ++p_;
        for (;;) {
            const uint8_t* run = p_;
            bool high = false;
            p_ = findQuoteOrBackslash(p_, end_, high);
            if (high && !json::isValidUtf8(run, p_)) return bail(json::kStringUnicode);
            out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p_ - run));
            if (p_ >= end_) return bail(json::kStringNotTerminated);
            if (*p_++ == '"') return true;
            // A backslash: the next byte selects the escape.
            if (p_ >= end_) return bail(json::kStringNotTerminated);
            switch (*p_++) {
                case '"':
                    out.push_back('"');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    uint32_t u;
                    if (!hex4(u)) return bail(json::kStringUnicode);
                    if (isHighSurrogate(u)) {
                        // Joined with a following low-surrogate escape; any
                        // other follower is read on its own.
                        const uint8_t* next = p_;
                        uint32_t lo;
                        if (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u' && (p_ += 2, hex4(lo)) &&
                            isLowSurrogate(lo)) {
                            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                        } else {
                            p_ = next;
                            u = 0xFFFD;
                        }
                    } else if (isLowSurrogate(u)) {
                        u = 0xFFFD;
                    }
                    appendUtf8(out, u);
                    break;
                }
                default:
                    return bail(json::kStringEscape);
            }
        }
    }

    bool number(double& out) {
        if (standardNumbers_) {
            if (const uint8_t* q = json::scanShortDecimal(p_, end_, &out)) {
                p_ = q;
                return true;
            }
        }
        const uint8_t* q = json::scanNumberRun(p_, end_, numberChars_, standardNumbers_, &out);
        if (!q) return fail(json::kNumber);
        p_ = q;
        return true;
    }

private:
    bool fail(int c) {
        // The nesting limit is reported as it is, not as the container's error.
        if (code != json::kNestingTooDeep) code = c;
        return false;
    }
    bool at(uint8_t c) const { return p_ < end_ && *p_ == c; }
    bool atEndOr(uint8_t c) const { return p_ >= end_ || *p_ == c; }
    void skipWhitespace() { p_ = whitespaceEnd(p_, end_); }
    bool literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }
    bool hex4(uint32_t& u) {
        if (end_ - p_ < 4) return false;
        u = 0;
        for (int i = 0; i < 4; ++i) {
            int h = core::hexDigitValue(char(p_[i]));
            if (h < 0) return false;
            u = u << 4 | static_cast<uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    CJSONScanner& s_;
    std::string escaped_;  // a value's decoded text; the place it is handed to copies it at once
    std::deque<std::vector<KeySpan>> keySpans_;  // per depth, the keys of the last object read there
    const uint8_t* p_;
    const uint8_t* const end_;
    const json::CharacterSet& numberChars_;
    const bool standardNumbers_;
    const size_t maxDepth_;
};

// ---------------------------------------------------------------------------
// The public scans

core::Ref<CJSONScanner> CJSONScanner::scannerWithData(std::string_view data) {
    core::Ref<CJSONScanner> scanner =
        core::makeInitialised(new CJSONScanner, [](CJSONScanner& s) { return s.init(); });
    if (scanner) scanner->setData(data);
    return scanner;
}

void CJSONScanner::setData(std::string_view data) {
    encodingError_ = false;
    Encoding enc = detectEncoding(data);
    if (enc == Encoding::UTF8) {
        CDataScanner::setData(data);
        return;
    }
    std::string utf8;
    if (!convertWide(data, enc, utf8)) {
        encodingError_ = true;
        utf8.clear();
    }
    setOwnedData(std::move(utf8));
}

void CJSONScanner::swapScratch(Scratch& other) noexcept {
    // Member by member: swapping the whole struct moves it through a
    // temporary, and moving a deque allocates (out of memory, that ended the
    // process here).
    scratch_.outermostArray.swap(other.outermostArray);
    std::swap(scratch_.outermostArrayOpen, other.outermostArrayOpen);
    scratch_.arraySizes.swap(other.arraySizes);
    scratch_.dictionaryPairs.swap(other.dictionaryPairs);
    for (Scratch* scratch : {&scratch_, &other}) {
        scratch->outermostArray.clear();
        scratch->outermostArrayOpen = false;
        for (auto& pairs : scratch->dictionaryPairs) pairs.clear();
    }
}

void CJSONScanner::setMaximumDepth(size_t depth) {
    if (depth == 0 || depth > kMaximumDepthCeiling)
        throw core::Exception(core::kInvalidArgument, core::format("Maximum depth %zu outside 1 to %zu",
                                                                   depth, kMaximumDepthCeiling));
    maximumDepth_ = depth;
}

// Runs one read of the parser from the current position: the result goes to
// `out` on success, the error (with its description) to `error` on failure.
template <class T, class Read>
bool CJSONScanner::scan(T* out, core::Error* error, Read read) {
    int code = json::kEncoding;
    if (!encodingError_) {
        Parser p(*this);
        T result{};
        if (read(p, result)) {
            if (out) *out = std::move(result);
            return true;
        }
        code = p.code;
    }
    core::setError(error, json::kScannerErrorDomain, code,
                   json::scannerErrorDescription(code, maximumDepth_));
    return false;
}

bool CJSONScanner::scanJSONObject(Value* out, core::Error* error) {
    return scan(out, error, [](Parser& p, Value& v) { return p.value(v, 0); });
}

bool CJSONScanner::scanJSONDictionary(Value::Dictionary* out, core::Error* error) {
    return scan(out, error, [](Parser& p, Value::Dictionary& d) { return p.dictionary(d, 1); });
}

bool CJSONScanner::scanJSONArray(Value::Array* out, core::Error* error) {
    return scan(out, error, [](Parser& p, Value::Array& a) { return p.array(a, 1); });
}

bool CJSONScanner::scanJSONStringConstant(std::string* out, core::Error* error) {
    return scan(out, error, [](Parser& p, std::string& s) {
        std::string_view text;
        if (!p.string(text, s)) return false;
        if (text.data() != s.data()) s.assign(text);
        return true;
    });
}

bool CJSONScanner::scanJSONNumberConstant(double* out, core::Error* error) {
    return scan(out, error, [](Parser& p, double& d) { return p.number(d); });
}

bool CJSONScanner::scanNotQuoteCharactersIntoString(std::string* out) {
    bool high = false;
    const uint8_t* stop = findQuoteOrBackslash(current_, end_, high);
    if (stop == current_) return false;
    if (out) out->assign(reinterpret_cast<const char*>(current_), static_cast<size_t>(stop - current_));
    current_ = stop;
    return true;
}
