// Sections: the encodings · tables read from iconv · the decoders · decodeText
#include "platform/web/TextDecoders.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/gfx/StringDrawing.h"
#include "platform/ui/text/Utf8Text.h"

namespace web {
namespace {

// --- the encodings ------------------------------------------------------------

using Kind = TextDecoderKind;

constexpr TextEncoding kTextEncodings[] = {
    {"utf-8", Kind::Utf8},
    {"ibm866", Kind::SingleByte},
    {"iso-8859-2", Kind::SingleByte},
    {"iso-8859-3", Kind::SingleByte},
    {"iso-8859-4", Kind::SingleByte},
    {"iso-8859-5", Kind::SingleByte},
    {"iso-8859-6", Kind::SingleByte},
    {"iso-8859-7", Kind::SingleByte},
    {"iso-8859-8", Kind::SingleByte},
    {"iso-8859-8-i", Kind::SingleByte},
    {"iso-8859-10", Kind::SingleByte},
    {"iso-8859-13", Kind::SingleByte},
    {"iso-8859-14", Kind::SingleByte},
    {"iso-8859-15", Kind::SingleByte},
    {"iso-8859-16", Kind::SingleByte},
    {"koi8-r", Kind::SingleByte},
    {"koi8-u", Kind::SingleByte},
    {"macintosh", Kind::SingleByte},
    {"windows-874", Kind::SingleByte},
    {"windows-1250", Kind::SingleByte},
    {"windows-1251", Kind::SingleByte},
    {"windows-1252", Kind::SingleByte},
    {"windows-1253", Kind::SingleByte},
    {"windows-1254", Kind::SingleByte},
    {"windows-1255", Kind::SingleByte},
    {"windows-1256", Kind::SingleByte},
    {"windows-1257", Kind::SingleByte},
    {"windows-1258", Kind::SingleByte},
    {"x-mac-cyrillic", Kind::SingleByte},
    {"gbk", Kind::Gb18030},
    {"gb18030", Kind::Gb18030},
    {"big5", Kind::Big5},
    {"euc-jp", Kind::EucJp},
    {"iso-2022-jp", Kind::Iso2022Jp},
    {"shift_jis", Kind::ShiftJis},
    {"euc-kr", Kind::EucKr},
    {"replacement", Kind::Replacement},
    {"utf-16be", Kind::Utf16Be},
    {"utf-16le", Kind::Utf16Le},
    {"x-user-defined", Kind::XUserDefined},
};

// Where each single-byte encoding's upper half is read from, and whether the
// bytes 0x80–0x9F the converter leaves undefined are the C1 controls of the
// same value (as in every Windows code page on the web).
struct SingleByteSource {
    std::string_view encoding;
    const char* converter;
    bool controlsInHoles;
};

constexpr SingleByteSource kSingleByteSources[] = {
    {"ibm866", "IBM866", false},
    {"iso-8859-2", "ISO-8859-2", false},
    {"iso-8859-3", "ISO-8859-3", false},
    {"iso-8859-4", "ISO-8859-4", false},
    {"iso-8859-5", "ISO-8859-5", false},
    {"iso-8859-6", "ISO-8859-6", false},
    {"iso-8859-7", "ISO-8859-7", false},
    {"iso-8859-8", "ISO-8859-8", false},
    {"iso-8859-8-i", "ISO-8859-8", false},  // the same bytes; only the text's direction differs
    {"iso-8859-10", "ISO-8859-10", false},
    {"iso-8859-13", "ISO-8859-13", false},
    {"iso-8859-14", "ISO-8859-14", false},
    {"iso-8859-15", "ISO-8859-15", false},
    {"iso-8859-16", "ISO-8859-16", false},
    {"koi8-r", "KOI8-R", false},
    {"koi8-u", "KOI8-U", false},
    {"macintosh", "MACINTOSH", false},
    {"windows-874", "WINDOWS-874", true},
    {"windows-1250", "CP1250", true},
    {"windows-1251", "CP1251", true},
    {"windows-1252", "CP1252", true},
    {"windows-1253", "CP1253", true},
    {"windows-1254", "CP1254", true},
    {"windows-1255", "CP1255", true},
    {"windows-1256", "CP1256", true},
    {"windows-1257", "CP1257", true},
    {"windows-1258", "CP1258", true},
    {"x-mac-cyrillic", "MAC-CYRILLIC", false},
};

// Where the web's tables differ from the converter's.
struct ByteCorrection {
    std::string_view encoding;
    unsigned char byte;
    char32_t codePoint;
};

constexpr ByteCorrection kByteCorrections[] = {
    {"koi8-u", 0xAE, 0x045E},          // ў and Ў: the Belarusian letters (KOI8-RU), not box drawing
    {"koi8-u", 0xBE, 0x040E},          //
    {"macintosh", 0xC6, 0x2206},       // ∆ INCREMENT, not Greek Δ
    {"macintosh", 0xF0, 0xF8FF},       // the Apple logo's private-use point
    {"windows-1255", 0xCA, 0x05BA},    // HOLAM HASER FOR VAV
    {"x-mac-cyrillic", 0xFF, 0x20AC},  // the euro, which replaced ¤
};

// --- tables read from iconv -------------------------------------------------------

// A converter from one of the C library's charsets to UTF-32LE; closed with it.
class Utf32Converter {
public:
    explicit Utf32Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1) && errno == ENOMEM) throw std::bad_alloc();
    }
    ~Utf32Converter() {
        if (opened()) iconv_close(cd_);
    }
    Utf32Converter(const Utf32Converter&) = delete;
    Utf32Converter& operator=(const Utf32Converter&) = delete;
    bool opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The one or two code points `bytes` decode to whole, or {0, 0} when
    // they are not one defined sequence.
    std::pair<char32_t, char32_t> convert(std::string_view bytes) {
        char out[16];
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char* o = out;
        size_t outLeft = sizeof out;
        const size_t done = iconv(cd_, &in, &inLeft, &o, &outLeft);
        const size_t flushed = iconv(cd_, nullptr, nullptr, &o, &outLeft);  // also resets the state
        const size_t units = size_t(o - out) / 4;
        if (done == size_t(-1) || flushed == size_t(-1) || inLeft != 0 || units == 0 || units > 2) return {};
        auto unit = [&](size_t i) {
            const auto* b = reinterpret_cast<const unsigned char*>(out + 4 * i);
            return char32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
        };
        return {unit(0), units == 2 ? unit(1) : 0};
    }

private:
    iconv_t cd_;
};

struct UpperBytes {
    std::array<char32_t, 128> codePoints{};  // 0: not defined
    bool available = false;
};

UpperBytes readUpperBytes(const SingleByteSource& source) {
    UpperBytes table;
    Utf32Converter converter(source.converter);
    if (!converter.opened()) return table;
    table.available = true;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char c = char(byte);
        const auto [codePoint, second] = converter.convert(std::string_view(&c, 1));
        table.codePoints[byte - 0x80] = second == 0 ? codePoint : 0;
        if (table.codePoints[byte - 0x80] == 0 && source.controlsInHoles && byte <= 0x9F)
            table.codePoints[byte - 0x80] = char32_t(byte);
    }
    for (const ByteCorrection& c : kByteCorrections)
        if (c.encoding == source.encoding) table.codePoints[c.byte - 0x80] = c.codePoint;
    return table;
}

template <size_t I>
const UpperBytes& upperBytesRead() {
    static const UpperBytes table = readUpperBytes(kSingleByteSources[I]);
    return table;
}

template <size_t... I>
const UpperBytes* upperBytesOf(std::string_view encoding, std::index_sequence<I...>) {
    using Reader = const UpperBytes& (*)();
    static constexpr Reader kReaders[] = {&upperBytesRead<I>...};
    for (size_t i = 0; i < sizeof...(I); ++i)
        if (kSingleByteSources[i].encoding == encoding) return &kReaders[i]();
    return nullptr;
}

// The table of a single-byte encoding (an unavailable one for any other name).
const UpperBytes& upperBytesOf(std::string_view encoding) {
    static const UpperBytes kNoTable;
    const UpperBytes* table =
        upperBytesOf(encoding, std::make_index_sequence<std::size(kSingleByteSources)>());
    return table ? *table : kNoTable;
}

// A multi-byte encoding's index: pointer → code point (0: none).
struct CodeIndex {
    std::vector<char32_t> codePoints;
    bool available = false;
    char32_t at(size_t pointer) const { return pointer < codePoints.size() ? codePoints[pointer] : 0; }
};

// Each pointer below `count` read by converting the bytes `bytesOf` gives
// it; a pointer whose bytes decode to two code points is left empty (the
// decoders that have such pointers answer them themselves).
template <class BytesOf>
CodeIndex readIndex(const char* converterName, size_t count, BytesOf bytesOf) {
    CodeIndex index;
    Utf32Converter converter(converterName);
    if (!converter.opened()) return index;
    index.codePoints.assign(count, 0);
    index.available = true;
    for (size_t pointer = 0; pointer < count; ++pointer) {
        const auto [codePoint, second] = converter.convert(bytesOf(pointer));
        if (second == 0) index.codePoints[pointer] = codePoint;
    }
    return index;
}

bool isPrivateUse(char32_t c) {
    return c >= 0xE000 && c <= 0xF8FF;
}

// JIS X 0208 with Windows' extensions (NEC's row 13, the IBM kanji): the
// table Shift_JIS, EUC-JP and ISO-2022-JP share, pointers in Shift_JIS's
// order (188 a row), read from Windows' Shift_JIS.
constexpr size_t kJis0208Pointers = 60 * 188;

std::string shiftJisBytes(size_t pointer) {
    const size_t lead = pointer / 188, trail = pointer % 188;
    return {char(lead + (lead < 0x1F ? 0x81 : 0xC1)), char(trail + (trail < 0x3F ? 0x40 : 0x41))};
}

const CodeIndex& jis0208Index() {
    static const CodeIndex index = readIndex("CP932", kJis0208Pointers, shiftJisBytes);
    return index;
}

// JIS X 0212 (EUC-JP's three-byte characters), 94 a row.
const CodeIndex& jis0212Index() {
    static const CodeIndex index = readIndex("EUC-JP", 94 * 94, [](size_t p) {
        return std::string{'\x8F', char(0xA1 + p / 94), char(0xA1 + p % 94)};
    });
    return index;
}

// KS X 1001 with Windows' 8,822 further Hangul syllables (190 a row).
const CodeIndex& eucKrIndex() {
    static const CodeIndex index = [] {
        CodeIndex read = readIndex("CP949", 126 * 190, [](size_t p) {
            return std::string{char(0x81 + p / 190), char(0x41 + p % 190)};
        });
        // The postal mark ㉾ that KS X 1001:2002 added beside the euro and ®.
        if (read.available) read.codePoints[(0xA2 - 0x81) * 190 + 0xE8 - 0x41] = 0x327E;
        return read;
    }();
    return index;
}

// Big5 with the Hong Kong supplement (157 a row): the supplement's table,
// with plain Big5's own answer wherever it has one that is not private use
// (the symbols of rows A1–A3 and F9FE as browsers have always read them).
const CodeIndex& big5Index() {
    static const CodeIndex index = [] {
        auto bytesOf = [](size_t p) {
            const size_t trail = p % 157;
            return std::string{char(0x81 + p / 157), char(trail + (trail < 0x3F ? 0x40 : 0x62))};
        };
        CodeIndex read = readIndex("BIG5-HKSCS", 126 * 157, bytesOf);
        if (!read.available) return read;
        const CodeIndex plain = readIndex("BIG5", 126 * 157, bytesOf);
        for (size_t p = 0; p < plain.codePoints.size(); ++p)
            if (plain.codePoints[p] != 0 && !isPrivateUse(plain.codePoints[p]))
                read.codePoints[p] = plain.codePoints[p];
        return read;
    }();
    return index;
}

// GB18030's two-byte characters (190 a row, GBK's).
const CodeIndex& gb18030TwoByteIndex() {
    static const CodeIndex index = readIndex("GB18030", 126 * 190, [](size_t p) {
        const size_t trail = p % 190;
        return std::string{char(0x81 + p / 190), char(trail + (trail < 0x3F ? 0x40 : 0x41))};
    });
    return index;
}

// GB18030's four-byte characters within the Basic Multilingual Plane, by
// their linear pointer (those past it are counted out by rule).
constexpr size_t kGb18030BmpPointers = 39420;

std::string gb18030FourBytes(size_t pointer) {
    return {char(0x81 + pointer / 12600), char(0x30 + pointer / 1260 % 10), char(0x81 + pointer / 10 % 126),
            char(0x30 + pointer % 10)};
}

const CodeIndex& gb18030FourByteIndex() {
    static const CodeIndex index = readIndex("GB18030", kGb18030BmpPointers, gb18030FourBytes);
    return index;
}

// --- the decoders -------------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Bytes in, code points out, as UTF-8.
class TextSink {
public:
    explicit TextSink(size_t inputBytes) { out_.reserve(inputBytes + inputBytes / 2); }
    void ascii(unsigned char byte) { out_ += char(byte); }
    void put(char32_t codePoint) {
        if (codePoint < 0x80)
            out_ += char(codePoint);
        else
            gfx::appendUtf8(codePoint, out_);
    }
    void error() { put(kReplacement); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

bool isAsciiByte(unsigned char byte) {
    return byte < 0x80;
}

std::string decodeUtf8(std::string_view bytes) {
    if (ui::utf8::isValid(bytes)) return std::string(bytes);
    TextSink sink(bytes.size());
    char32_t codePoint = 0;
    int needed = 0, seen = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (byte < 0x80) {
                sink.ascii(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                codePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                if (byte == 0xE0) lower = 0xA0;
                if (byte == 0xED) upper = 0x9F;
                needed = 2;
                codePoint = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0) lower = 0x90;
                if (byte == 0xF4) upper = 0x8F;
                needed = 3;
                codePoint = byte & 0x07;
            } else {
                sink.error();
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one error; the byte starts afresh.
            codePoint = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            sink.error();
            --i;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        codePoint = codePoint << 6 | (byte & 0x3F);
        if (++seen == needed) {
            sink.put(codePoint);
            codePoint = 0;
            needed = seen = 0;
        }
    }
    if (needed != 0) sink.error();
    return sink.take();
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    TextSink sink(bytes.size());
    char32_t leadSurrogate = 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const char32_t unit = bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
        if (leadSurrogate != 0) {
            const char32_t lead = leadSurrogate;
            leadSurrogate = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                sink.put(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            sink.error();  // the unit is read again on its own
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            leadSurrogate = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            sink.error();
        else
            sink.put(unit);
    }
    if (leadSurrogate != 0 || i < bytes.size()) sink.error();
    return sink.take();
}

std::string decodeSingleByte(std::string_view bytes, const UpperBytes& table) {
    TextSink sink(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiByte(byte)) {
            sink.ascii(byte);
        } else {
            const char32_t codePoint = table.codePoints[byte - 0x80];
            sink.put(codePoint != 0 ? codePoint : kReplacement);
        }
    }
    return sink.take();
}

// The multi-byte encodings but GB18030 and ISO-2022-JP: ASCII bytes are
// themselves; `single(byte, sink)` answers another byte alone (true) or lets
// it lead a sequence (false); `sequence(lead, last, more, sink)` answers the
// sequence from the byte after the lead (`last`; `more()` reads one byte
// further into it, false at the end) and is false when the sequence is not
// defined: it is then one error, and its last byte, when ASCII, is read
// again on its own. The bytes ending inside a sequence are one error.
template <class Single, class Sequence>
std::string decodeSequences(std::string_view bytes, Single single, Sequence sequence) {
    TextSink sink(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (isAsciiByte(byte)) {
            sink.ascii(byte);
            continue;
        }
        if (single(byte, sink)) continue;
        if (i + 1 == bytes.size()) {
            sink.error();
            break;
        }
        auto last = static_cast<unsigned char>(bytes[++i]);
        auto more = [&] {
            if (i + 1 == bytes.size()) return false;
            last = static_cast<unsigned char>(bytes[++i]);
            return true;
        };
        if (sequence(byte, std::as_const(last), more, sink)) continue;
        sink.error();
        if (isAsciiByte(last)) --i;
    }
    return sink.take();
}

// Answers `codePoint` when there is one.
bool putDefined(TextSink& sink, char32_t codePoint) {
    if (codePoint != 0) sink.put(codePoint);
    return codePoint != 0;
}

// An error for a byte that cannot lead; false for one that can.
bool errorUnlessLead(TextSink& sink, bool leads) {
    if (!leads) sink.error();
    return !leads;
}

std::string decodeShiftJis(std::string_view bytes) {
    const CodeIndex& jis0208 = jis0208Index();
    return decodeSequences(
        bytes,
        [](unsigned char byte, TextSink& sink) {
            if (byte == 0x80) {
                sink.put(0x80);
                return true;
            }
            if (byte >= 0xA1 && byte <= 0xDF) {
                sink.put(0xFF61 - 0xA1 + byte);
                return true;
            }
            return errorUnlessLead(sink, (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
        },
        [&](unsigned char lead, const unsigned char& trail, auto&, TextSink& sink) {
            if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return false;
            const size_t pointer =
                size_t(lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
            // The user-defined rows F0–F9 are the private-use area.
            if (pointer >= 8836 && pointer <= 10715)
                return putDefined(sink, char32_t(0xE000 - 8836 + pointer));
            return putDefined(sink, jis0208.at(pointer));
        });
}

std::string decodeEucJp(std::string_view bytes) {
    const CodeIndex& jis0208 = jis0208Index();
    auto inRow = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
    return decodeSequences(
        bytes,
        [&](unsigned char byte, TextSink& sink) {
            return errorUnlessLead(sink, byte == 0x8E || byte == 0x8F || inRow(byte));
        },
        [&](unsigned char lead, const unsigned char& last, auto& more, TextSink& sink) {
            if (lead == 0x8E && last >= 0xA1 && last <= 0xDF) return putDefined(sink, 0xFF61 - 0xA1 + last);
            const CodeIndex* index = &jis0208;
            unsigned char row = lead;
            if (lead == 0x8F && inRow(last)) {
                // JIS X 0212: a row and a cell after the 0x8F.
                index = &jis0212Index();
                row = last;
                if (!more()) return false;
            }
            return inRow(row) && inRow(last) &&
                   putDefined(sink, index->at(size_t(row - 0xA1) * 94 + last - 0xA1));
        });
}

// ISO-2022-JP: escape sequences switch between ASCII, JIS X 0201 Roman
// (¥ and ‾ in place of \ and ~), half-width katakana and JIS X 0208; two
// switches with nothing between them are an error, as are the shift bytes.
std::string decodeIso2022Jp(std::string_view bytes) {
    enum class State { Ascii, Roman, Katakana, Lead, Trail };
    const CodeIndex& jis0208 = jis0208Index();
    TextSink sink(bytes.size());
    State state = State::Ascii;
    bool justSwitched = false;
    unsigned char lead = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B) {
            if (state == State::Trail) {
                state = State::Lead;
                sink.error();
            }
            const auto at = [&](size_t k) -> unsigned char {
                return i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0;
            };
            const unsigned char first = at(1), second = at(2);
            State next = state;
            bool known = true;
            if (first == 0x28 && second == 0x42)
                next = State::Ascii;
            else if (first == 0x28 && second == 0x4A)
                next = State::Roman;
            else if (first == 0x28 && second == 0x49)
                next = State::Katakana;
            else if (first == 0x24 && (second == 0x40 || second == 0x42))
                next = State::Lead;
            else
                known = false;
            if (!known) {
                // The escape byte alone is the error; what follows is read as text.
                justSwitched = false;
                sink.error();
                continue;
            }
            state = next;
            i += 2;
            if (justSwitched) sink.error();
            justSwitched = true;
            continue;
        }
        justSwitched = false;
        switch (state) {
            case State::Ascii:
                if (isAsciiByte(byte) && byte != 0x0E && byte != 0x0F)
                    sink.ascii(byte);
                else
                    sink.error();
                break;
            case State::Roman:
                if (byte == 0x5C)
                    sink.put(0x00A5);
                else if (byte == 0x7E)
                    sink.put(0x203E);
                else if (isAsciiByte(byte) && byte != 0x0E && byte != 0x0F)
                    sink.ascii(byte);
                else
                    sink.error();
                break;
            case State::Katakana:
                if (byte >= 0x21 && byte <= 0x5F)
                    sink.put(0xFF61 - 0x21 + byte);
                else
                    sink.error();
                break;
            case State::Lead:
                if (byte >= 0x21 && byte <= 0x7E) {
                    lead = byte;
                    state = State::Trail;
                } else {
                    sink.error();
                }
                break;
            case State::Trail: {
                state = State::Lead;
                const char32_t codePoint =
                    byte >= 0x21 && byte <= 0x7E ? jis0208.at(size_t(lead - 0x21) * 94 + byte - 0x21) : 0;
                if (codePoint != 0)
                    sink.put(codePoint);
                else
                    sink.error();
                break;
            }
        }
    }
    if (state == State::Trail) sink.error();
    return sink.take();
}

std::string decodeEucKr(std::string_view bytes) {
    const CodeIndex& index = eucKrIndex();
    return decodeSequences(
        bytes,
        [](unsigned char byte, TextSink& sink) {
            return errorUnlessLead(sink, byte >= 0x81 && byte <= 0xFE);
        },
        [&](unsigned char lead, const unsigned char& trail, auto&, TextSink& sink) {
            return trail >= 0x41 && trail <= 0xFE &&
                   putDefined(sink, index.at(size_t(lead - 0x81) * 190 + trail - 0x41));
        });
}

std::string decodeBig5(std::string_view bytes) {
    const CodeIndex& index = big5Index();
    return decodeSequences(
        bytes,
        [](unsigned char byte, TextSink& sink) {
            return errorUnlessLead(sink, byte >= 0x81 && byte <= 0xFE);
        },
        [&](unsigned char lead, const unsigned char& trail, auto&, TextSink& sink) {
            if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) return false;
            const size_t pointer = size_t(lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
            // Four pointers are a letter with two marks: Ê̄ Ê̌ ê̄ ê̌.
            if (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166) {
                sink.put(pointer < 1164 ? 0x00CA : 0x00EA);
                sink.put(pointer == 1133 || pointer == 1164 ? 0x0304 : 0x030C);
                return true;
            }
            return putDefined(sink, index.at(pointer));
        });
}

std::string decodeGb18030(std::string_view bytes) {
    const CodeIndex& twoByte = gb18030TwoByteIndex();
    TextSink sink(bytes.size());
    auto at = [&](size_t k) -> unsigned char {
        return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0;
    };
    auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
    auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (isAsciiByte(byte)) {
            sink.ascii(byte);
            continue;
        }
        if (byte == 0x80) {
            sink.put(0x20AC);
            continue;
        }
        if (!isLead(byte)) {
            sink.error();
            continue;
        }
        if (i + 1 == bytes.size()) {
            sink.error();
            break;
        }
        const unsigned char second = at(i + 1);
        if (isDigit(second)) {
            // Four bytes: lead, digit, lead, digit.
            const unsigned char third = at(i + 2), fourth = at(i + 3);
            if (i + 2 == bytes.size() || (i + 3 == bytes.size() && isLead(third))) {
                sink.error();
                break;
            }
            if (!isLead(third)) {
                sink.error();  // the second byte and what follows are read again
                continue;
            }
            if (!isDigit(fourth)) {
                sink.error();
                continue;
            }
            i += 3;
            const size_t pointer = (size_t(byte - 0x81) * 10 + (second - 0x30)) * 1260 +
                                   size_t(third - 0x81) * 10 + (fourth - 0x30);
            char32_t codePoint = 0;
            if (pointer < kGb18030BmpPointers)
                codePoint = gb18030FourByteIndex().at(pointer);
            else if (pointer >= 189000 && pointer <= 1237575)
                codePoint = char32_t(0x10000 + pointer - 189000);
            if (codePoint != 0)
                sink.put(codePoint);
            else
                sink.error();
            continue;
        }
        ++i;
        char32_t codePoint = 0;
        if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
            codePoint = twoByte.at(size_t(byte - 0x81) * 190 + second - (second < 0x7F ? 0x40 : 0x41));
        if (codePoint != 0) {
            sink.put(codePoint);
            continue;
        }
        sink.error();
        if (isAsciiByte(second)) --i;
    }
    return sink.take();
}

std::string decodeXUserDefined(std::string_view bytes) {
    TextSink sink(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiByte(byte))
            sink.ascii(byte);
        else
            sink.put(0xF780 + byte - 0x80);
    }
    return sink.take();
}

}  // namespace

// --- decodeText -------------------------------------------------------------------

const TextEncoding* textEncodingNamed(std::string_view name) {
    for (const TextEncoding& encoding : kTextEncodings)
        if (encoding.name == name) return &encoding;
    return nullptr;
}

bool textEncodingAvailable(const TextEncoding& encoding) {
    switch (encoding.kind) {
        case Kind::SingleByte:
            return upperBytesOf(encoding.name).available;
        // The rarer tables (GB18030's four-byte characters, JIS X 0212) are
        // read when a page first has one of theirs, from the same converters.
        case Kind::Gb18030:
            return gb18030TwoByteIndex().available;
        case Kind::Big5:
            return big5Index().available;
        case Kind::EucJp:
        case Kind::Iso2022Jp:
        case Kind::ShiftJis:
            return jis0208Index().available;
        case Kind::EucKr:
            return eucKrIndex().available;
        case Kind::Utf8:
        case Kind::Utf16Be:
        case Kind::Utf16Le:
        case Kind::Replacement:
        case Kind::XUserDefined:
            return true;
    }
    return false;
}

std::string decodeText(std::string_view bytes, const TextEncoding& encoding) {
    switch (encoding.kind) {
        case Kind::Utf8:
            return decodeUtf8(bytes);
        case Kind::Utf16Be:
            return decodeUtf16(bytes, true);
        case Kind::Utf16Le:
            return decodeUtf16(bytes, false);
        case Kind::SingleByte:
            return decodeSingleByte(bytes, upperBytesOf(encoding.name));
        case Kind::Gb18030:
            return decodeGb18030(bytes);
        case Kind::Big5:
            return decodeBig5(bytes);
        case Kind::EucJp:
            return decodeEucJp(bytes);
        case Kind::Iso2022Jp:
            return decodeIso2022Jp(bytes);
        case Kind::ShiftJis:
            return decodeShiftJis(bytes);
        case Kind::EucKr:
            return decodeEucKr(bytes);
        case Kind::Replacement:
            return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
        case Kind::XUserDefined:
            return decodeXUserDefined(bytes);
    }
    return {};
}

}  // namespace web
