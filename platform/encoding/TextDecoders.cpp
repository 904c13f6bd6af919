// Sections: the encodings · tables · the decoders · decodeText
#include "platform/encoding/TextDecoders.h"
#include "platform/core/Utf8.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/encoding/EncodingIndexes.h"

namespace encoding {

namespace {

// --- the encodings ------------------------------------------------------------

using Kind = TextDecoderKind;

// Turns bytes in a named encoding into UTF-8. textEncodingNamed finds an entry of this table, and
// decodeText switches on its kind to pick the decoder. Apart from UTF-8's, the decoders append
// code points to a TextSink, with U+FFFD for what they cannot read. Those with an index compute a
// pointer from the bytes and look it up; a cell of 0 becomes an error. No state outlives a call.
// Names are keys too: a SingleByte name must be one upperBytesOf knows, because decodeText uses it
// to choose the 128 cells.
constexpr TextEncoding kTextEncodings[] = {
    {"utf-8", "UTF-8", Kind::Utf8},
    {"ibm866", "IBM866", Kind::SingleByte},
    {"iso-8859-2", "ISO-8859-2", Kind::SingleByte},
    {"iso-8859-3", "ISO-8859-3", Kind::SingleByte},
    {"iso-8859-4", "ISO-8859-4", Kind::SingleByte},
    {"iso-8859-5", "ISO-8859-5", Kind::SingleByte},
    {"iso-8859-6", "ISO-8859-6", Kind::SingleByte},
    {"iso-8859-7", "ISO-8859-7", Kind::SingleByte},
    {"iso-8859-8", "ISO-8859-8", Kind::SingleByte},
    {"iso-8859-8-i", "ISO-8859-8-I", Kind::SingleByte},
    {"iso-8859-10", "ISO-8859-10", Kind::SingleByte},
    {"iso-8859-13", "ISO-8859-13", Kind::SingleByte},
    {"iso-8859-14", "ISO-8859-14", Kind::SingleByte},
    {"iso-8859-15", "ISO-8859-15", Kind::SingleByte},
    {"iso-8859-16", "ISO-8859-16", Kind::SingleByte},
    {"koi8-r", "KOI8-R", Kind::SingleByte},
    {"koi8-u", "KOI8-U", Kind::SingleByte},
    {"macintosh", "macintosh", Kind::SingleByte},
    {"windows-874", "windows-874", Kind::SingleByte},
    {"windows-1250", "windows-1250", Kind::SingleByte},
    {"windows-1251", "windows-1251", Kind::SingleByte},
    {"windows-1252", "windows-1252", Kind::SingleByte},
    {"windows-1253", "windows-1253", Kind::SingleByte},
    {"windows-1254", "windows-1254", Kind::SingleByte},
    {"windows-1255", "windows-1255", Kind::SingleByte},
    {"windows-1256", "windows-1256", Kind::SingleByte},
    {"windows-1257", "windows-1257", Kind::SingleByte},
    {"windows-1258", "windows-1258", Kind::SingleByte},
    {"x-mac-cyrillic", "x-mac-cyrillic", Kind::SingleByte},
    {"gbk", "GBK", Kind::Gb18030},
    {"gb18030", "gb18030", Kind::Gb18030},
    {"big5", "Big5", Kind::Big5},
    {"euc-jp", "EUC-JP", Kind::EucJp},
    {"iso-2022-jp", "ISO-2022-JP", Kind::Iso2022Jp},
    {"shift_jis", "Shift_JIS", Kind::ShiftJis},
    {"euc-kr", "EUC-KR", Kind::EucKr},
    {"replacement", "replacement", Kind::Replacement},
    {"utf-16be", "UTF-16BE", Kind::Utf16Be},
    {"utf-16le", "UTF-16LE", Kind::Utf16Le},
    {"x-user-defined", "x-user-defined", Kind::XUserDefined},
};

// --- tables ---------------------------------------------------------------------

}  // namespace

// Declared in EncodingIndexes.h and also called by the encoders, so it stands between two unnamed
// namespaces rather than in one.
const char16_t* index::upperBytesOf(std::string_view encoding) {
    if (encoding == "iso-8859-8-i")
        encoding = "iso-8859-8";  // the same bytes; only the text's direction differs
    // The position of a name is the row of its table, so kSingleByteNames and kSingleByte must
    // keep the same order.
    for (size_t i = 0; i < kSingleByteCount; ++i)
        if (encoding == kSingleByteNames[i]) return kSingleByte[i];
    return nullptr;
}

namespace {

// The cell `pointer` of an index (0: none, also past its end).
template <class Cell, size_t N>
char32_t cellAt(const Cell (&index)[N], size_t pointer) {
    // The bound matters: EUC-KR accepts 0xFE as a lead, whose first pointer is 125 * 190 = 23750,
    // exactly the size of kEucKr, so that whole row reads as undefined.
    return pointer < N ? char32_t(index[pointer]) : 0;
}

// GB18030's four-byte pointers: those of the Basic Multilingual Plane, then
// U+10000 on; the ranges table covers both. One pointer is outside them (a
// private-use character kept from GBK).
constexpr size_t kGb18030BmpPointers = 39420;
// 1237575 is 189000 + 0xFFFFF, so counting on from U+10000 ends exactly at U+10FFFF.
constexpr size_t kGb18030FirstSupplementaryPointer = 189000, kGb18030LastPointer = 1237575;
constexpr size_t kGb18030PrivateUsePointer = 7457;

// Answers 0, which the decoder writes as an error, for pointers between the two blocks and for
// those past U+10FFFF.
char32_t gb18030RangesCodePoint(size_t pointer) {
    if ((pointer >= kGb18030BmpPointers && pointer < kGb18030FirstSupplementaryPointer) ||
        pointer > kGb18030LastPointer)
        return 0;
    // Must come before the search, which would place this pointer inside an ordinary range. The
    // encoder's gb18030RangesPointer holds the same pair the other way round; the bytes are 81 35
    // F4 37.
    if (pointer == kGb18030PrivateUsePointer) return 0xE7C7;
    // Finds the first range that starts after `pointer`, so the one before it holds the pointer. A
    // pointer equal to a range's start belongs to that range.
    const auto* after =
        std::upper_bound(std::begin(index::kGb18030Ranges), std::end(index::kGb18030Ranges), pointer,
                         [](size_t p, const index::Gb18030Range& range) { return p < range.pointer; });
    const index::Gb18030Range& range = *(after - 1);  // the first range starts at pointer 0
    return char32_t(range.codePoint + (pointer - range.pointer));
}

// --- the decoders -------------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Bytes in, code points out, as UTF-8.
class TextSink {
public:
    // Half as much again fits two-byte characters that take three bytes in UTF-8. Text that grows
    // more, such as single-byte katakana, only makes the string reallocate.
    explicit TextSink(size_t inputBytes) { out_.reserve(inputBytes + inputBytes / 2); }
    void ascii(unsigned char byte) { out_ += char(byte); }
    void put(char32_t codePoint) {
        if (codePoint < 0x80)
            out_ += char(codePoint);
        else
            core::appendUtf8(codePoint, out_);
    }
    void error() { put(kReplacement); }
    // Moves the buffer out, so this is the last call on a sink.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

bool isAsciiByte(unsigned char byte) {
    return byte < 0x80;
}

// Reads `bytes` as UTF-8, calling `error(start, end, cutShort)` for each
// ill-formed sequence [start, end), in order; `cutShort` for a sequence the
// end of the bytes cuts short (the last error).
template <class Error>
void readUtf8(std::string_view bytes, Error&& error) {
    size_t start = 0;  // the sequence being read
    int needed = 0, seen = 0;
    // The bounds for the next continuation byte. Some leads narrow them for the second byte only,
    // and they go back to 80–BF as soon as that byte is read or refused.
    unsigned char lower = 0x80, upper = 0xBF;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            start = i;
            // ASCII is complete in itself, hence the empty branch. C0 and C1 are not among the
            // leads below because they could only spell ASCII in two bytes; F5 and up would pass
            // U+10FFFF.
            if (byte < 0x80) {
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
                // would be a surrogate (ED A0 80 would be U+D800).
                if (byte == 0xE0) lower = 0xA0;
                if (byte == 0xED) upper = 0x9F;
                needed = 2;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                // The same for four bytes: F0 followed by less than 90 is overlong, F4 followed by
                // more than 8F passes U+10FFFF.
                if (byte == 0xF0) lower = 0x90;
                if (byte == 0xF4) upper = 0x8F;
                needed = 3;
            } else {
                error(start, i + 1, false);
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one error; the byte starts afresh.
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            error(start, i, false);
            // Cancels the loop's ++i, so the refused byte is read again as a possible start. E3 81
            // 41 thus gives one error for [0, 2) and then a plain A. `i` is at least 1 here, since
            // a lead came before.
            --i;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        if (++seen == needed) needed = seen = 0;
    }
    // However many bytes of the last sequence are there, they make one error.
    if (needed != 0) error(start, bytes.size(), true);
}

// Well-formed sequences are copied as they stand: the output is built only
// from the first error on, and well-formed input is copied whole.
std::string decodeUtf8(std::string_view bytes) {
    std::string out;
    bool anyError = false;
    size_t copied = 0;  // bytes before it are in `out` (once there is an error)
    readUtf8(bytes, [&](size_t start, size_t end, bool) {
        // True only at the first error, so input without errors never allocates `out`.
        if (!std::exchange(anyError, true)) out.reserve(bytes.size() + bytes.size() / 2);
        // Copies the well-formed stretch since the previous error. For 61 FF 62 the error is [1,
        // 2): "a" and U+FFFD are written, `copied` becomes 2, and the "b" follows after the loop.
        out.append(bytes.substr(copied, start - copied));
        out += "\xEF\xBF\xBD";
        copied = end;
    });
    if (!anyError) return std::string(bytes);
    out.append(bytes.substr(copied));
    return out;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    TextSink sink(bytes.size());
    char32_t leadSurrogate = 0;
    size_t i = 0;
    // Stops before an odd last byte, leaving `i` below the size, which the check after the loop
    // relies on.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const char32_t unit = bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
        if (leadSurrogate != 0) {
            const char32_t lead = leadSurrogate;
            leadSurrogate = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = U+1F600.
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
    // A lead surrogate left waiting and an odd last byte together make one error, not two.
    if (leadSurrogate != 0 || i < bytes.size()) sink.error();
    return sink.take();
}

std::string decodeSingleByte(std::string_view bytes, const char16_t* upperBytes) {
    TextSink sink(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiByte(byte)) {
            sink.ascii(byte);
        } else {
            // `upperBytes` must point to 128 cells; the byte is 0x80 or more here, so the offset
            // runs from 0 to 127.
            const char32_t codePoint = upperBytes[byte - 0x80];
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
        // A lead as the very last byte has nothing to pair with.
        if (i + 1 == bytes.size()) {
            sink.error();
            break;
        }
        auto last = static_cast<unsigned char>(bytes[++i]);
        // Moves `i` and `last` together. `sequence` receives `last` by reference, so after more()
        // it sees the new byte, and the check below also judges the byte read last.
        auto more = [&] {
            if (i + 1 == bytes.size()) return false;
            last = static_cast<unsigned char>(bytes[++i]);
            return true;
        };
        if (sequence(byte, std::as_const(last), more, sink)) continue;
        sink.error();
        // Gives an ASCII byte back so that a broken sequence cannot swallow markup: in Shift_JIS
        // 82 20 becomes U+FFFD and a space. A last byte of 0x80 or more stays consumed as part of
        // the error.
        if (isAsciiByte(last)) --i;
    }
    return sink.take();
}

// Answers `codePoint` when there is one.
bool putDefined(TextSink& sink, char32_t codePoint) {
    // Writes nothing when it answers false, because decodeSequences then writes the error itself.
    if (codePoint != 0) sink.put(codePoint);
    return codePoint != 0;
}

// An error for a byte that cannot lead; false for one that can.
bool errorUnlessLead(TextSink& sink, bool leads) {
    // True means the byte is dealt with, here as an error, so decodeSequences moves on to the next
    // one.
    if (!leads) sink.error();
    return !leads;
}

std::string decodeShiftJis(std::string_view bytes) {
    return decodeSequences(
        bytes,
        [](unsigned char byte, TextSink& sink) {
            if (byte == 0x80) {
                sink.put(0x80);
                return true;
            }
            if (byte >= 0xA1 && byte <= 0xDF) {
                // A1 becomes U+FF61 and DF becomes U+FF9F, one byte a letter.
                sink.put(0xFF61 - 0xA1 + byte);
                return true;
            }
            // Leaves A0 and FD–FF, which are errors on their own and take no second byte with
            // them.
            return errorUnlessLead(sink, (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
        },
        [&](unsigned char lead, const unsigned char& trail, auto&, TextSink& sink) {
            if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return false;
            // Each lead covers 188 cells, two rows of 94. The subtracted values close the gaps at
            // trail 7F and between leads 9F and E0. For 82 A0: 1 * 188 + (0xA0 - 0x41) = 283,
            // which is あ.
            const size_t pointer =
                size_t(lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
            // The user-defined rows F0–F9 are the private-use area.
            if (pointer >= 8836 && pointer <= 10715)
                return putDefined(sink, char32_t(0xE000 - 8836 + pointer));
            return putDefined(sink, cellAt(index::kJis0208, pointer));
        });
}

std::string decodeEucJp(std::string_view bytes) {
    auto inRow = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
    return decodeSequences(
        bytes,
        [&](unsigned char byte, TextSink& sink) {
            return errorUnlessLead(sink, byte == 0x8E || byte == 0x8F || inRow(byte));
        },
        [&](unsigned char lead, const unsigned char& last, auto& more, TextSink& sink) {
            if (lead == 0x8E && last >= 0xA1 && last <= 0xDF) return putDefined(sink, 0xFF61 - 0xA1 + last);
            if (lead == 0x8F && inRow(last)) {
                // JIS X 0212: a row and a cell after the 0x8F.
                const unsigned char row = last;
                // `row` is saved first because more() overwrites `last`. When the bytes end here,
                // `last` is still the row byte, which is not ASCII, so the cut-off character is
                // one error.
                if (!more()) return false;
                return inRow(last) &&
                       putDefined(sink, cellAt(index::kJis0212, size_t(row - 0xA1) * 94 + last - 0xA1));
            }
            // `lead` is tested again because 8E and 8F also get here when what follows them does
            // not fit. For A4 A2: 3 * 94 + 1 = 283, the same cell as Shift_JIS's 82 A0.
            return inRow(lead) && inRow(last) &&
                   putDefined(sink, cellAt(index::kJis0208, size_t(lead - 0xA1) * 94 + last - 0xA1));
        });
}

// ISO-2022-JP: escape sequences switch between ASCII, JIS X 0201 Roman
// (¥ and ‾ in place of \ and ~), half-width katakana and JIS X 0208; two
// switches with nothing between them are an error, as are the shift bytes.
std::string decodeIso2022Jp(std::string_view bytes) {
    // Lead and Trail are both JIS X 0208, waiting for the first and the second byte of a
    // character.
    enum class State { Ascii, Roman, Katakana, Lead, Trail };
    TextSink sink(bytes.size());
    State state = State::Ascii;
    bool justSwitched = false;
    unsigned char lead = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B) {
            // An escape between the two bytes makes the half character an error. Going back to
            // Lead matters when the escape is unknown, as the text then goes on in JIS X 0208.
            if (state == State::Trail) {
                state = State::Lead;
                sink.error();
            }
            // Reads 0 past the end, which matches no escape, so an escape cut short counts as
            // unknown.
            const auto at = [&](size_t k) -> unsigned char {
                return i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0;
            };
            const unsigned char first = at(1), second = at(2);
            State next = state;
            bool known = true;
            // The known escapes are ESC ( B, ESC ( J, ESC ( I, and ESC $ @ or ESC $ B, the last
            // two both choosing JIS X 0208.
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
            // Skips the two bytes after the escape byte; the loop's ++i passes the escape byte
            // itself.
            i += 2;
            // The second switch still takes effect; only an error is added. The flag stays set, so
            // a third switch in a row adds another.
            if (justSwitched) sink.error();
            justSwitched = true;
            continue;
        }
        // Any byte that is not an escape counts as something between two switches, even one that
        // is itself an error.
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
                // The same 63 letters as in Shift_JIS, but from seven-bit bytes: 21 becomes U+FF61
                // and 5F becomes U+FF9F.
                if (byte >= 0x21 && byte <= 0x5F)
                    sink.put(0xFF61 - 0x21 + byte);
                else
                    sink.error();
                break;
            case State::Lead:
                // Anything else, a line break included, is an error here and leaves the state as
                // it is; only an escape returns to ASCII.
                if (byte >= 0x21 && byte <= 0x7E) {
                    lead = byte;
                    state = State::Trail;
                } else {
                    sink.error();
                }
                break;
            case State::Trail: {
                // Set before the byte is judged, so a bad second byte is used up with its lead and
                // the next byte starts a new character.
                state = State::Lead;
                const char32_t codePoint =
                    byte >= 0x21 && byte <= 0x7E
                        ? cellAt(index::kJis0208, size_t(lead - 0x21) * 94 + byte - 0x21)
                        : 0;
                if (codePoint != 0)
                    sink.put(codePoint);
                else
                    sink.error();
                break;
            }
        }
    }
    // Ending in the middle of a character is an error; ending in a set other than ASCII is not.
    if (state == State::Trail) sink.error();
    return sink.take();
}

std::string decodeEucKr(std::string_view bytes) {
    return decodeSequences(
        bytes,
        [](unsigned char byte, TextSink& sink) {
            return errorUnlessLead(sink, byte >= 0x81 && byte <= 0xFE);
        },
        [&](unsigned char lead, const unsigned char& trail, auto&, TextSink& sink) {
            // Trails 41–FE are 190 values without a gap, so one subtraction is enough. For B0 A1:
            // 47 * 190 + 96 = 9026.
            return trail >= 0x41 && trail <= 0xFE &&
                   putDefined(sink, cellAt(index::kEucKr, size_t(lead - 0x81) * 190 + trail - 0x41));
        });
}

std::string decodeBig5(std::string_view bytes) {
    return decodeSequences(
        bytes,
        [](unsigned char byte, TextSink& sink) {
            return errorUnlessLead(sink, byte >= 0x81 && byte <= 0xFE);
        },
        [&](unsigned char lead, const unsigned char& trail, auto&, TextSink& sink) {
            if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) return false;
            // The 63 trails 40–7E come first, then the 94 from A1, which 0x62 brings to cell 63.
            // For A4 40: 35 * 157 + 0 = 5495.
            const size_t pointer = size_t(lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
            // Four pointers are a letter with two marks: Ê̄ Ê̌ ê̄ ê̌.
            if (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166) {
                sink.put(pointer < 1164 ? 0x00CA : 0x00EA);
                sink.put(pointer == 1133 || pointer == 1164 ? 0x0304 : 0x030C);
                return true;
            }
            return putDefined(sink, cellAt(index::kBig5, pointer));
        });
}

std::string decodeGb18030(std::string_view bytes) {
    TextSink sink(bytes.size());
    // Takes a position in the whole input, unlike the helper of the same name in decodeIso2022Jp.
    // The 0 it gives past the end is neither a digit nor a lead.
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
        // Serves GBK and gb18030 alike, though the encoder writes the euro sign as this byte for
        // GBK only.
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
            // The bytes end inside a four-byte character that was right so far: one error stands
            // for all that is left. Past this check a `fourth` of 0 is a real byte, not the end.
            if (i + 2 == bytes.size() || (i + 3 == bytes.size() && isLead(third))) {
                sink.error();
                break;
            }
            // Only the lead is dropped, as `i` has not moved: 81 30 41 becomes U+FFFD, "0" and
            // "A".
            if (!isLead(third)) {
                sink.error();  // the second byte and what follows are read again
                continue;
            }
            // Here too only the lead is lost; the digit and the third byte are read again, and the
            // third may start a character of its own.
            if (!isDigit(fourth)) {
                sink.error();
                continue;
            }
            i += 3;
            // The digits count in tens and the leads in 126s, so a step of the second byte is
            // 1260. For 90 30 81 30: (15 * 10 + 0) * 1260 = 189000, the first pointer past the
            // Basic Multilingual Plane, U+10000.
            const size_t pointer = (size_t(byte - 0x81) * 10 + (second - 0x30)) * 1260 +
                                   size_t(third - 0x81) * 10 + (fourth - 0x30);
            const char32_t codePoint = gb18030RangesCodePoint(pointer);
            if (codePoint != 0)
                sink.put(codePoint);
            else
                sink.error();
            continue;
        }
        ++i;
        char32_t codePoint = 0;
        // 7F is no trail, so the 63 values below it and the 127 from 80 on fill the 190 cells of a
        // row. A second byte outside them leaves `codePoint` at 0 and takes the error path.
        if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
            codePoint =
                cellAt(index::kGb18030, size_t(byte - 0x81) * 190 + second - (second < 0x7F ? 0x40 : 0x41));
        if (codePoint != 0) {
            sink.put(codePoint);
            continue;
        }
        sink.error();
        // As in decodeSequences, an ASCII second byte is read again on its own.
        if (isAsciiByte(second)) --i;
    }
    return sink.take();
}

// Byte 80 becomes U+F780 and FF becomes U+F7FF, so each upper byte can be recovered from the text;
// encodeXUserDefined does the reverse.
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
    // The comparison is exact, so "UTF-8" finds nothing. The pointer leads into the constant table
    // and stays valid for the whole run.
    for (const TextEncoding& encoding : kTextEncodings)
        if (encoding.name == name) return &encoding;
    return nullptr;
}

bool isUtf8(std::string_view bytes) {
    bool wellFormed = true;
    // A single error that is not a cut-off end settles the answer as false. 61 E3 81 passes, 61 FF
    // does not, and empty input passes.
    readUtf8(bytes, [&](size_t, size_t, bool cutShort) { wellFormed = wellFormed && cutShort; });
    return wellFormed;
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
            // The name, not the kind, chooses the table, since all the single-byte encodings share
            // one kind.
            return decodeSingleByte(bytes, index::upperBytesOf(encoding.name));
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
            // The length makes no difference: any input gives one U+FFFD, and only empty input
            // gives empty text.
            return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
        case Kind::XUserDefined:
            return decodeXUserDefined(bytes);
    }
    // Each kind returns from the switch above, so this is reached only by a value outside the
    // enum. A new kind needs its own case, or its text comes out empty.
    return {};
}

}  // namespace encoding
