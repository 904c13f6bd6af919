// Sections: lines · parameters · decoding · values · cards
#include "platform/ui/people/VCardReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/ui/text/Utf8Text.h"

namespace ui {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// --- lines -----------------------------------------------------------------

// Physical lines (LF or CRLF) joined into logical ones: a line starting with
// a space or tab continues the one before, less that one blank.
class VCardLines {
public:
    explicit VCardLines(std::string_view text) : text_(text) {}

    // The next logical line and the number of its first physical line;
    // false at the end. The view lives until the next call.
    bool next(std::string_view& line, size_t& number) {
        if (position_ >= text_.size()) return false;
        number = lineNumber_ + 1;
        const std::string_view first = physical();
        if (!continues()) {
            line = first;
            return true;
        }
        joined_.assign(first);
        while (continues()) joined_.append(physical().substr(1));
        line = joined_;
        return true;
    }

    // Quoted-printable soft line breaks: while `line` (the last one next()
    // gave) ends in '=', drops that '=' and appends the next physical line.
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
    std::string_view physical() {
        const size_t end = text_.find('\n', position_);
        std::string_view line =
            text_.substr(position_, end == std::string_view::npos ? end : end - position_);
        position_ = end == std::string_view::npos ? text_.size() : end + 1;
        ++lineNumber_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    bool continues() const {
        return position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t');
    }

    std::string_view text_;
    size_t position_ = 0;
    size_t lineNumber_ = 0;
    std::string joined_;
};

// --- parameters ------------------------------------------------------------

// The type words a value's label is made from.
namespace type {
constexpr uint32_t kHome = 1, kWork = 2, kCell = 4, kFax = 8, kPager = 16, kMain = 32, kOther = 64;
}

struct VCardParameters {
    std::string_view encoding;  // empty: none
    std::string_view charset;   // empty: UTF-8
    std::string_view valueKind;
    uint32_t types = 0;
};

struct ContentLine {
    std::string_view name;  // without its group
    std::string_view parameters;
    std::string_view value;
};

// "group.NAME;PARAM=x;…:value"; false when there is no name or colon.
bool splitContentLine(std::string_view line, ContentLine& out) {
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == line.size()) return false;
    std::string_view name = line.substr(0, i);
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    if (name.empty()) return false;
    out.name = name;
    if (line[i] == ':') {
        out.parameters = {};
        out.value = line.substr(i + 1);
        return true;
    }
    const size_t start = i + 1;
    bool quoted = false;
    for (i = start; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            out.parameters = line.substr(start, i - start);
            out.value = line.substr(i + 1);
            return true;
        }
    }
    return false;
}

uint32_t typeBit(std::string_view word) {
    if (word.empty()) return 0;
    // The first letter picks the one or two words it can be.
    switch (word.front() & ~0x20) {
        case 'H':
            return equalsIgnoringCase(word, "HOME") ? type::kHome : 0;
        case 'W':
            return equalsIgnoringCase(word, "WORK") ? type::kWork : 0;
        case 'C':
            return equalsIgnoringCase(word, "CELL") ? type::kCell : 0;
        case 'M':
            return equalsIgnoringCase(word, "MOBILE") ? type::kCell
                   : equalsIgnoringCase(word, "MAIN") ? type::kMain
                                                      : 0;
        case 'F':
            return equalsIgnoringCase(word, "FAX") ? type::kFax : 0;
        case 'P':
            return equalsIgnoringCase(word, "PAGER") ? type::kPager : 0;
        case 'O':
            return equalsIgnoringCase(word, "OTHER") ? type::kOther : 0;
        default:
            return 0;
    }
}

bool isEncodingWord(std::string_view word) {
    return equalsIgnoringCase(word, "QUOTED-PRINTABLE") || equalsIgnoringCase(word, "BASE64") ||
           equalsIgnoringCase(word, "8BIT") || equalsIgnoringCase(word, "7BIT");
}

// Calls f(piece) for each piece of `text` split at `separator` outside quotes.
template <class F>
void forEachUnquoted(std::string_view text, char separator, F&& f) {
    if (text.find('"') == std::string_view::npos) {  // the usual case: split at each separator
        for (size_t start = 0;;) {
            const size_t end = text.find(separator, start);
            if (end == std::string_view::npos) {
                f(text.substr(start));
                return;
            }
            f(text.substr(start, end - start));
            start = end + 1;
        }
    }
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

VCardParameters readParameters(std::string_view text) {
    VCardParameters out;
    if (text.empty()) return out;
    forEachUnquoted(text, ';', [&](std::string_view parameter) {
        const size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) {  // 2.1: a bare type or encoding
            if (isEncodingWord(parameter))
                out.encoding = parameter;
            else
                out.types |= typeBit(parameter);
            return;
        }
        const std::string_view key = trimmed(parameter.substr(0, equals));
        const std::string_view value = unquoted(trimmed(parameter.substr(equals + 1)));
        if (equalsIgnoringCase(key, "ENCODING")) {
            out.encoding = value;
        } else if (equalsIgnoringCase(key, "CHARSET")) {
            out.charset = value;
        } else if (equalsIgnoringCase(key, "VALUE")) {
            out.valueKind = value;
        } else if (equalsIgnoringCase(key, "TYPE")) {
            forEachUnquoted(value, ',', [&](std::string_view word) { out.types |= typeBit(unquoted(word)); });
        }
    });
    return out;
}

// --- decoding --------------------------------------------------------------

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Soft breaks are joined already; "=XX" is a byte.
bool decodeQuotedPrintable(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += char(high * 16 + low);
        i += 2;
    }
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
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = kValues[static_cast<unsigned char>(c)];
        if (value < 0 || padding) return false;
        bits = (bits << 6) | uint32_t(value);
        if (++count == 4) {
            out.push_back(uint8_t(bits >> 16));
            out.push_back(uint8_t(bits >> 8));
            out.push_back(uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return false;
    if (count == 2) out.push_back(uint8_t(bits >> 4));
    if (count == 3) {
        out.push_back(uint8_t(bits >> 10));
        out.push_back(uint8_t(bits >> 2));
    }
    return true;
}

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252's 0x80–0x9F; 0 where the code page has no character.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

enum class Charset { Utf8, Ascii, Latin1, Windows1252, Unknown };

Charset charsetNamed(std::string_view name) {
    if (name.empty() || equalsIgnoringCase(name, "UTF-8") || equalsIgnoringCase(name, "UTF8"))
        return Charset::Utf8;
    if (equalsIgnoringCase(name, "US-ASCII") || equalsIgnoringCase(name, "ASCII")) return Charset::Ascii;
    if (equalsIgnoringCase(name, "ISO-8859-1") || equalsIgnoringCase(name, "LATIN1")) return Charset::Latin1;
    if (equalsIgnoringCase(name, "WINDOWS-1252") || equalsIgnoringCase(name, "CP1252"))
        return Charset::Windows1252;
    return Charset::Unknown;
}

// `bytes` in `charset` as UTF-8 in `out`: the bytes themselves when they
// are UTF-8 already, else converted into `converted`. False when a byte has
// no character there.
bool toUtf8(std::string_view bytes, Charset charset, std::string& converted, std::string_view& out) {
    switch (charset) {
        case Charset::Utf8:
            if (!utf8::isValid(bytes)) return false;
            out = bytes;
            return true;
        case Charset::Ascii:
            for (char c : bytes)
                if (static_cast<unsigned char>(c) >= 0x80) return false;
            out = bytes;
            return true;
        case Charset::Latin1:
        case Charset::Windows1252:
            converted.clear();
            for (char c : bytes) {
                const auto byte = static_cast<unsigned char>(c);
                char32_t code = byte;
                if (charset == Charset::Windows1252 && byte >= 0x80 && byte < 0xA0) {
                    code = kWindows1252High[byte - 0x80];
                    if (code == 0) return false;
                }
                appendUtf8(code, converted);
            }
            out = converted;
            return true;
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
std::string_view nextComponent(std::string_view text, size_t& start) {
    size_t i = start;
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

bool isPlausibleEmail(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size()) return false;
    for (char c : text)
        if (c == ' ' || c == '\t') return false;
    return true;
}

bool isPlausiblePhone(std::string_view text) {
    bool digit = false;
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
        digit = digit || (c >= '0' && c <= '9');
    }
    return digit;
}

const char* labelFor(uint32_t types, PersonProperty property) {
    if (property == PersonProperty::Phone) {
        if (types & type::kFax) return types & type::kWork ? "work fax" : "home fax";
        if (types & type::kCell) return "mobile";
        if (types & type::kPager) return "pager";
        if (types & type::kMain) return "main";
    }
    if (types & type::kHome) return "home";
    if (types & type::kWork) return "work";
    return "other";
}

// --- cards -----------------------------------------------------------------

// The properties a card's people are made from; the rest are skipped.
enum class Property { Version, Name, FullName, Organization, Email, Phone, Photo, Other };

Property propertyNamed(std::string_view name) {
    switch (name.size()) {
        case 1:
            return equalsIgnoringCase(name, "N") ? Property::Name : Property::Other;
        case 2:
            return equalsIgnoringCase(name, "FN") ? Property::FullName : Property::Other;
        case 3:
            return equalsIgnoringCase(name, "TEL")   ? Property::Phone
                   : equalsIgnoringCase(name, "ORG") ? Property::Organization
                                                     : Property::Other;
        case 5:
            return equalsIgnoringCase(name, "EMAIL")   ? Property::Email
                   : equalsIgnoringCase(name, "PHOTO") ? Property::Photo
                                                       : Property::Other;
        case 7:
            return equalsIgnoringCase(name, "VERSION") ? Property::Version : Property::Other;
        default:
            return Property::Other;
    }
}

class VCardParser {
public:
    VCardParser(std::string text, const VCardLimits& limits,
                const std::function<void(const Person&)>& personRead)
        : reading_{std::make_unique<PeopleStorage>(std::move(text)), {}, {}, 0},
          lines_(reading_.storage->text()),
          limits_(limits),
          personRead_(personRead) {}

    VCardReading read() {
        std::string_view line;
        size_t number = 0;
        while (lines_.next(line, number)) {
            if (full_) break;
            readLine(line, number);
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

    void readLine(std::string_view line, size_t number) {
        if (trimmed(line).empty()) return;
        ContentLine content;
        const bool wellFormed = splitContentLine(line, content);
        if (wellFormed && equalsIgnoringCase(content.name, "BEGIN")) {
            if (!equalsIgnoringCase(trimmed(content.value), "VCARD")) {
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
        if (equalsIgnoringCase(content.name, "END")) {
            if (equalsIgnoringCase(trimmed(content.value), "VCARD"))
                endCard();
            else
                refuseCard(number, "END:" + std::string(content.value) + " inside a card");
            return;
        }
        if (cardRefused_) return;
        const Property property = propertyNamed(content.name);
        // A property that is not kept needs its parameters only to know
        // whether its value goes on over soft line breaks.
        if (property == Property::Other && (line.empty() || line.back() != '=')) return;
        VCardParameters parameters = readParameters(content.parameters);
        if (equalsIgnoringCase(parameters.encoding, "QUOTED-PRINTABLE")) {
            // The value may go on over soft line breaks. Joining them may move
            // the line (a folded one lives in the reader's buffer), so it is
            // split again: the same name and parameters, the longer value.
            const std::string_view whole = lines_.joinSoftBreaks(line);
            if (whole.data() != line.data() || whole.size() != line.size()) {
                splitContentLine(whole, content);
                parameters = readParameters(content.parameters);
            }
        }
        readProperty(property, content, parameters, number);
    }

    void startCard(size_t number) {
        dropPerson();  // a card without END:VCARD before this one
        inCard_ = true;
        cardRefused_ = false;
        cardLine_ = number;
        reading_.people.emplace_back();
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
    // line's own bytes when nothing needed undoing); false, with a problem,
    // when it cannot be. `text` lives until the next line or decoding.
    bool decodeText(const ContentLine& content, const VCardParameters& parameters, size_t number,
                    std::string_view& text) {
        std::string_view bytes = content.value;
        const std::string_view encoding = parameters.encoding;
        if (equalsIgnoringCase(encoding, "QUOTED-PRINTABLE")) {
            if (!decodeQuotedPrintable(bytes, scratch_)) {
                problem(number,
                        std::string(content.name) + ": bad quoted-printable text; the value is skipped");
                return false;
            }
            bytes = scratch_;
        } else if (equalsIgnoringCase(encoding, "BASE64") || equalsIgnoringCase(encoding, "B")) {
            if (!decodeBase64(bytes, binary_)) {
                problem(number, std::string(content.name) + ": bad base64 text; the value is skipped");
                return false;
            }
            scratch_.assign(binary_.begin(), binary_.end());
            bytes = scratch_;
        } else if (!encoding.empty() && !equalsIgnoringCase(encoding, "8BIT") &&
                   !equalsIgnoringCase(encoding, "7BIT")) {
            problem(number, std::string(content.name) + ": the encoding " + std::string(encoding) +
                                " is not supported; the value is skipped");
            return false;
        }
        const Charset charset = charsetNamed(parameters.charset);
        if (charset == Charset::Unknown) {
            problem(number, std::string(content.name) + ": the charset " + std::string(parameters.charset) +
                                " is not supported; the value is skipped");
            return false;
        }
        if (!toUtf8(bytes, charset, decoded_, text)) {
            problem(number, std::string(content.name) + ": bytes that are not " +
                                (parameters.charset.empty() ? std::string("UTF-8")
                                                            : std::string(parameters.charset)) +
                                "; the value is skipped");
            return false;
        }
        return true;
    }

    // One text field, unescaped (into `scratch` when it has escapes) and
    // checked for length and control characters; nothing, with a problem,
    // when refused.
    std::optional<std::string_view> checkedText(std::string_view raw, std::string_view name, size_t number,
                                                std::string& scratch) {
        const std::string_view text = unescaped(raw, scratch);
        if (text.size() > limits_.maxTextBytes) {
            problem(number, std::string(name) + ": longer than " + std::to_string(limits_.maxTextBytes) +
                                " bytes; the value is skipped");
            return std::nullopt;
        }
        if (hasControlCharacter(text)) {
            problem(number, std::string(name) + ": holds a control character; the value is skipped");
            return std::nullopt;
        }
        return text;
    }

    // A checked text field kept in the storage and viewed by `out`; a
    // refused one leaves `out` as it was.
    void acceptText(std::string_view raw, std::string_view name, size_t number, std::string_view& out) {
        if (const std::optional<std::string_view> text = checkedText(raw, name, number, unescaped_))
            out = storage().keep(*text);
    }

    void readProperty(Property property, const ContentLine& content, const VCardParameters& parameters,
                      size_t number) {
        const std::string_view name = content.name;
        std::string_view text;
        size_t start = 0;
        switch (property) {
            case Property::Version: {
                const std::string_view version = trimmed(content.value);
                if (version != "2.1" && version != "3.0" && version != "4.0")
                    refuseCard(number, "version " + std::string(version) + " is not supported");
                break;
            }
            case Property::Name:
                readName(content, parameters, number);
                break;
            case Property::FullName:
                if (decodeText(content, parameters, number, text)) acceptText(text, name, number, fullName_);
                break;
            case Property::Organization:
                if (decodeText(content, parameters, number, text))
                    acceptText(nextComponent(text, start), name, number, person().organization);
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
            case Property::Other:
                break;
        }
    }

    // The family and given names; both are kept, or neither when one is refused.
    void readName(const ContentLine& content, const VCardParameters& parameters, size_t number) {
        std::string_view text;
        if (!decodeText(content, parameters, number, text)) return;
        size_t next = 0;
        const std::optional<std::string_view> family =
            checkedText(nextComponent(text, next), content.name, number, unescaped_);
        if (!family) return;
        std::optional<std::string_view> given = std::string_view();
        if (next <= text.size()) {
            given = checkedText(nextComponent(text, next), content.name, number, unescapedGiven_);
            if (!given) return;
        }
        person().lastName = storage().keep(*family);
        person().firstName = storage().keep(*given);
    }

    void readValue(const ContentLine& content, const VCardParameters& parameters, size_t number,
                   PersonProperty property) {
        std::vector<LabeledValue>& values = property == PersonProperty::Email ? emails_ : phones_;
        if (values.size() == limits_.maxValuesPerProperty) {
            problem(number, std::string(content.name) + ": more than " +
                                std::to_string(limits_.maxValuesPerProperty) +
                                " values; the rest are skipped");
            return;
        }
        std::string_view decoded;
        if (!decodeText(content, parameters, number, decoded)) return;
        const std::optional<std::string_view> text =
            checkedText(trimmed(decoded), content.name, number, unescaped_);
        if (!text) return;
        std::string_view value = *text;
        const std::string_view scheme = property == PersonProperty::Email ? "mailto:" : "tel:";
        const bool link = startsWithIgnoringCase(value, scheme);
        if (link) value.remove_prefix(scheme.size());
        if (property == PersonProperty::Phone) {
            // A tel: link's parameters ("tel:+1-555-0100;ext=2") are not part of the number.
            if (const size_t extra = value.find(';'); link && extra != std::string_view::npos)
                value = value.substr(0, extra);
            if (!isPlausiblePhone(value)) {
                problem(number, "TEL: \"" + std::string(value) + "\" is not a phone number; skipped");
                return;
            }
        } else if (!isPlausibleEmail(value)) {
            problem(number, "EMAIL: \"" + std::string(value) + "\" is not an e-mail address; skipped");
            return;
        }
        values.push_back(
            {int32_t(values.size()), labelFor(parameters.types, property), storage().keep(value)});
    }

    void readPhoto(const ContentLine& content, const VCardParameters& parameters, size_t number) {
        if (person().hasImageData()) return;  // the first photo counts
        std::string_view payload = trimmed(content.value);
        const bool base64 =
            equalsIgnoringCase(parameters.encoding, "BASE64") || equalsIgnoringCase(parameters.encoding, "B");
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
    std::vector<uint8_t> binary_;
};

}  // namespace

VCardReading readVCards(std::string text, const VCardLimits& limits,
                        const std::function<void(const Person&)>& personRead) {
    return VCardParser(std::move(text), limits, personRead).read();
}

}  // namespace ui
