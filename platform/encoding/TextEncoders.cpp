// Sections: pointers by code point · the encoders · encodeText
#include "platform/encoding/TextEncoders.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/encoding/EncodingIndexes.h"

namespace encoding {
namespace {

// --- pointers by code point -----------------------------------------------------

// An index turned round: its (code point, pointer) pairs sorted, so a code
// point's first pointer is found by a binary search.
class PointersByCodePoint {
public:
    template <class Cell, size_t N, class Keep>
    PointersByCodePoint(const Cell (&index)[N], Keep keep) {
        for (size_t pointer = 0; pointer < N; ++pointer)
            if (index[pointer] != 0 && keep(pointer))
                pairs_.emplace_back(char32_t(index[pointer]), uint32_t(pointer));
        std::sort(pairs_.begin(), pairs_.end());
    }
    // The first pointer of `codePoint` (the last when `last`), or -1.
    long find(char32_t codePoint, bool last = false) const {
        const auto from =
            std::lower_bound(pairs_.begin(), pairs_.end(), std::pair<char32_t, uint32_t>{codePoint, 0});
        if (from == pairs_.end() || from->first != codePoint) return -1;
        if (!last) return long(from->second);
        const auto to =
            std::upper_bound(from, pairs_.end(), std::pair<char32_t, uint32_t>{codePoint, UINT32_MAX});
        return long(std::prev(to)->second);
    }

private:
    std::vector<std::pair<char32_t, uint32_t>> pairs_;
};

constexpr auto kEveryPointer = [](size_t) { return true; };

const PointersByCodePoint& jis0208Pointers() {
    static const PointersByCodePoint pointers(index::kJis0208, kEveryPointer);
    return pointers;
}

// Shift_JIS's encoder leaves out the index's pointers 8272–8835 (the rows
// that repeat the IBM extensions), so those characters take their own rows.
const PointersByCodePoint& shiftJisPointers() {
    static const PointersByCodePoint pointers(index::kJis0208, [](size_t p) { return p < 8272 || p > 8835; });
    return pointers;
}

const PointersByCodePoint& eucKrPointers() {
    static const PointersByCodePoint pointers(index::kEucKr, kEveryPointer);
    return pointers;
}

const PointersByCodePoint& gb18030Pointers() {
    static const PointersByCodePoint pointers(index::kGb18030, kEveryPointer);
    return pointers;
}

// Big5's encoder leaves out the Hong Kong rows (lead bytes below 0xA1).
const PointersByCodePoint& big5Pointers() {
    static const PointersByCodePoint pointers(index::kBig5,
                                              [](size_t p) { return p >= (0xA1 - 0x81) * 157; });
    return pointers;
}

// --- the encoders ------------------------------------------------------------------

using Kind = TextDecoderKind;

void putByte(std::string& out, unsigned byte) {
    out += char(byte);
}

void putTwo(std::string& out, unsigned lead, unsigned trail) {
    out += char(lead);
    out += char(trail);
}

// Each encoder appends `c` (not ASCII: the caller writes ASCII itself) and
// is false when its encoding cannot hold it.

bool encodeSingleByte(char32_t c, const char16_t* upperBytes, std::string& out) {
    const auto* found = std::find(upperBytes, upperBytes + 128, c);
    if (found == upperBytes + 128) return false;
    putByte(out, 0x80 + unsigned(found - upperBytes));
    return true;
}

// Shift_JIS and EUC-JP alike: ¥ and ‾ are their 0x5C and 0x7E, a minus sign
// their full-width hyphen-minus; false when `c` is not one of those.
bool japaneseSubstitute(char32_t& c, std::string& out) {
    if (c == 0xA5) {
        putByte(out, 0x5C);
        return true;
    }
    if (c == 0x203E) {
        putByte(out, 0x7E);
        return true;
    }
    if (c == 0x2212) c = 0xFF0D;
    return false;
}

bool isHalfWidthKatakana(char32_t c) {
    return c >= 0xFF61 && c <= 0xFF9F;
}

bool encodeShiftJis(char32_t c, std::string& out) {
    if (c == 0x80) {
        putByte(out, 0x80);
        return true;
    }
    if (japaneseSubstitute(c, out)) return true;
    if (isHalfWidthKatakana(c)) {
        putByte(out, unsigned(c - 0xFF61 + 0xA1));
        return true;
    }
    const long pointer = shiftJisPointers().find(c);
    if (pointer < 0) return false;
    const unsigned lead = unsigned(pointer / 188), trail = unsigned(pointer % 188);
    putTwo(out, lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
    return true;
}

bool encodeEucJp(char32_t c, std::string& out) {
    if (japaneseSubstitute(c, out)) return true;
    if (isHalfWidthKatakana(c)) {
        putTwo(out, 0x8E, unsigned(c - 0xFF61 + 0xA1));
        return true;
    }
    const long pointer = jis0208Pointers().find(c);
    if (pointer < 0 || pointer >= 94 * 94) return false;  // the rows past 94 are Shift_JIS's own
    putTwo(out, unsigned(pointer / 94 + 0xA1), unsigned(pointer % 94 + 0xA1));
    return true;
}

bool encodeEucKr(char32_t c, std::string& out) {
    const long pointer = eucKrPointers().find(c);
    if (pointer < 0) return false;
    putTwo(out, unsigned(pointer / 190 + 0x81), unsigned(pointer % 190 + 0x41));
    return true;
}

bool encodeBig5(char32_t c, std::string& out) {
    // Six code points the index has twice take their last pointer.
    const bool last = c == 0x2550 || c == 0x255E || c == 0x2561 || c == 0x256A || c == 0x5341 || c == 0x5345;
    const long pointer = big5Pointers().find(c, last);
    if (pointer < 0) return false;
    const unsigned trail = unsigned(pointer % 157);
    putTwo(out, unsigned(pointer / 157 + 0x81), trail + (trail < 0x3F ? 0x40 : 0x62));
    return true;
}

// GB18030's private-use characters that its two-byte rows give to other
// characters now, and that it still writes with those bytes.
constexpr std::pair<char32_t, uint16_t> kGb18030PrivateUse[] = {
    {0xE78D, 0xA6D9}, {0xE78E, 0xA6DA}, {0xE78F, 0xA6DB}, {0xE790, 0xA6DC}, {0xE791, 0xA6DD},
    {0xE792, 0xA6DE}, {0xE793, 0xA6DF}, {0xE794, 0xA6EC}, {0xE795, 0xA6ED}, {0xE796, 0xA6F3},
    {0xE81E, 0xFE59}, {0xE826, 0xFE61}, {0xE82B, 0xFE66}, {0xE82C, 0xFE67}, {0xE832, 0xFE6D},
    {0xE843, 0xFE7E}, {0xE854, 0xFE90}, {0xE864, 0xFEA0},
};

// The four-byte pointer of a code point the two-byte rows do not hold.
uint32_t gb18030RangesPointer(char32_t c) {
    if (c == 0xE7C7) return 7457;
    const auto after = std::upper_bound(
        std::begin(index::kGb18030Ranges), std::end(index::kGb18030Ranges), c,
        [](char32_t codePoint, const index::Gb18030Range& range) { return codePoint < range.codePoint; });
    const index::Gb18030Range& range = *(after - 1);  // the first range starts at U+0080
    return range.pointer + uint32_t(c - range.codePoint);
}

bool encodeGb18030(char32_t c, bool gbk, std::string& out) {
    if (gbk && c == 0x20AC) {
        putByte(out, 0x80);
        return true;
    }
    for (const auto& [codePoint, bytes] : kGb18030PrivateUse)
        if (c == codePoint) {
            putTwo(out, bytes >> 8, bytes & 0xFF);
            return true;
        }
    const long pointer = gb18030Pointers().find(c);
    if (pointer >= 0) {
        const unsigned trail = unsigned(pointer % 190);
        putTwo(out, unsigned(pointer / 190 + 0x81), trail + (trail < 0x3F ? 0x40 : 0x41));
        return true;
    }
    if (gbk) return false;
    uint32_t p = gb18030RangesPointer(c);
    const unsigned b1 = p / 12600;
    p %= 12600;
    const unsigned b2 = p / 1260;
    p %= 1260;
    putTwo(out, b1 + 0x81, b2 + 0x30);
    putTwo(out, p / 10 + 0x81, p % 10 + 0x30);
    return true;
}

// Half-width katakana as ISO-2022-JP writes them: their full-width letters
// (the web's ISO-2022-JP katakana index, U+FF61 on).
constexpr char16_t kFullWidthKatakana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// ISO-2022-JP: escapes switch between ASCII, JIS X 0201 Roman (for ¥ and ‾)
// and JIS X 0208, and the text ends in ASCII. A character it cannot hold
// is written as a reference (`reference`) in ASCII or Roman.
class Iso2022JpWriter {
public:
    explicit Iso2022JpWriter(std::string& out) : out_(out) {}
    template <class Reference>
    void put(char32_t c, Reference reference) {
        if (c == 0x0E || c == 0x0F || c == 0x1B) {  // the shift and escape bytes are never written
            leaveJis0208();
            reference(0xFFFD);
            return;
        }
        if (c < 0x80) {  // Roman holds ASCII but \ and ~
            if (state_ == State::Jis0208 || (state_ == State::Roman && (c == 0x5C || c == 0x7E)))
                switchTo(State::Ascii);
            putByte(out_, unsigned(c));
            return;
        }
        if (c == 0xA5 || c == 0x203E) {
            switchTo(State::Roman);
            putByte(out_, c == 0xA5 ? 0x5C : 0x7E);
            return;
        }
        if (c == 0x2212) c = 0xFF0D;
        if (isHalfWidthKatakana(c)) c = kFullWidthKatakana[c - 0xFF61];
        const long pointer = jis0208Pointers().find(c);
        if (pointer < 0 || pointer >= 94 * 94) {
            leaveJis0208();
            reference(c);
            return;
        }
        switchTo(State::Jis0208);
        putTwo(out_, unsigned(pointer / 94 + 0x21), unsigned(pointer % 94 + 0x21));
    }
    void finish() { switchTo(State::Ascii); }

private:
    enum class State { Ascii, Roman, Jis0208 };
    // A reference is ASCII, which Roman holds too.
    void leaveJis0208() {
        if (state_ == State::Jis0208) switchTo(State::Ascii);
    }
    void switchTo(State state) {
        if (state == state_) return;
        state_ = state;
        out_ += state == State::Ascii ? "\x1B(B" : state == State::Roman ? "\x1B(J" : "\x1B$B";
    }
    std::string& out_;
    State state_ = State::Ascii;
};

bool encodeXUserDefined(char32_t c, std::string& out) {
    if (c < 0xF780 || c > 0xF7FF) return false;
    putByte(out, unsigned(c - 0xF780 + 0x80));
    return true;
}

bool encodeCodePoint(char32_t c, const TextEncoding& encoding, std::string& out) {
    switch (encoding.kind) {
        case Kind::SingleByte:
            return encodeSingleByte(c, index::upperBytesOf(encoding.name), out);
        case Kind::Gb18030:
            return encodeGb18030(c, encoding.name == "gbk", out);
        case Kind::Big5:
            return encodeBig5(c, out);
        case Kind::EucJp:
            return encodeEucJp(c, out);
        case Kind::ShiftJis:
            return encodeShiftJis(c, out);
        case Kind::EucKr:
            return encodeEucKr(c, out);
        case Kind::XUserDefined:
            return encodeXUserDefined(c, out);
        case Kind::Utf8:
        case Kind::Utf16Be:
        case Kind::Utf16Le:
        case Kind::Iso2022Jp:  // Iso2022JpWriter
        case Kind::Replacement:
            break;
    }
    return false;
}

// The code point starting at `i` of well-formed UTF-8; `i` moves past it.
char32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more && i < text.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return c;
}

}  // namespace

// --- encodeText -----------------------------------------------------------------

bool hasEncoder(const TextEncoding& encoding) {
    return encoding.kind != Kind::Utf16Be && encoding.kind != Kind::Utf16Le &&
           encoding.kind != Kind::Replacement;
}

std::string encodeText(std::string_view text, const TextEncoding& encoding) {
    // Well-formed first: UTF-8's decoder copies well-formed text as it stands.
    const std::string utf8 = decodeText(text, *textEncodingNamed("utf-8"));
    if (encoding.kind == Kind::Utf8 || !hasEncoder(encoding)) return utf8;
    std::string out;
    out.reserve(utf8.size());
    const auto reference = [&out](char32_t c) { out += "&#" + std::to_string(uint32_t(c)) + ";"; };
    if (encoding.kind == Kind::Iso2022Jp) {
        Iso2022JpWriter writer(out);
        for (size_t i = 0; i < utf8.size();) writer.put(nextCodePoint(utf8, i), reference);
        writer.finish();
        return out;
    }
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c < 0x80) {
            putByte(out, unsigned(c));
        } else if (!encodeCodePoint(c, encoding, out)) {
            reference(c);
        }
    }
    return out;
}

}  // namespace encoding
