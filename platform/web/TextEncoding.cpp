#include "platform/web/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/ui/text/Utf8Text.h"
#include "platform/web/AsciiText.h"

namespace web {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool isLabelBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '"' || c == '\'';
}

std::string normalisedLabel(std::string_view label) {
    while (!label.empty() && isLabelBlank(label.front())) label.remove_prefix(1);
    while (!label.empty() && isLabelBlank(label.back())) label.remove_suffix(1);
    return asciiLowercase(label);
}

// The number after `prefix` in `label` when it lies in [low, high].
std::optional<int> numberAfter(std::string_view label, std::string_view prefix, int low, int high) {
    if (label.substr(0, prefix.size()) != prefix || label.size() == prefix.size() ||
        label.size() > prefix.size() + 4)
        return std::nullopt;
    int n = 0;
    for (char c : label.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

// "utf-16": by the byte-order mark, little-endian without one.
constexpr std::string_view kUtf16ByMark = "utf-16";

// "utf-8", "utf-16le" or "utf-16be" for a byte-order mark at the start, else "".
std::string_view charsetOfByteOrderMark(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return "utf-8";
    if (bytes.substr(0, 2) == "\xFF\xFE") return "utf-16le";
    if (bytes.substr(0, 2) == "\xFE\xFF") return "utf-16be";
    return {};
}

// `bytes` converted from `charset` (canonical) to well-formed UTF-8.
std::string convertedToUtf8(std::string_view bytes, const std::string& charset) {
    if (charset == "utf-8") return ui::utf8::sanitize(bytes);
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return ui::utf8::sanitize(bytes);
    const size_t unit = charset.substr(0, 6) == "utf-16" ? 2 : 1;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, size_t(o - buffer));
        if (done != size_t(-1) || errno == E2BIG) continue;
        // A byte (or UTF-16 unit) the charset does not define, or one cut short at the end.
        out.append(kReplacementCharacter);
        const size_t skipped = std::min(inLeft, unit);
        in += skipped;
        inLeft -= skipped;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, size_t(o - buffer));
    iconv_close(cd);
    return ui::utf8::sanitize(out);
}

// The parts a declaration search found: the first usable charset, and the
// first one that is not.
struct Declared {
    std::string charset;
    std::string unsupported;
    void consider(std::string_view label) {
        if (!charset.empty() || normalisedLabel(label).empty()) return;
        charset = canonicalCharset(label);
        if (charset.empty() && unsupported.empty()) unsupported = normalisedLabel(label);
    }
};

// --- the meta scan ----------------------------------------------------------------

bool isTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/';
}

// The attributes of the tag whose name ends at `at`, up to its `>`; calls
// `found(name, value)` for each and returns where the tag ends.
template <class Found>
size_t readAttributes(std::string_view head, size_t at, Found found) {
    while (at < head.size()) {
        while (at < head.size() && isTagSpace(head[at])) ++at;
        if (at >= head.size() || head[at] == '>') break;
        const size_t nameStart = at;
        while (at < head.size() && !isTagSpace(head[at]) && head[at] != '=' && head[at] != '>') ++at;
        const std::string name = asciiLowercase(head.substr(nameStart, at - nameStart));
        while (at < head.size() && isTagSpace(head[at]) && head[at] != '/') ++at;
        std::string_view value;
        if (at < head.size() && head[at] == '=') {
            ++at;
            while (at < head.size() && isTagSpace(head[at]) && head[at] != '/') ++at;
            if (at < head.size() && (head[at] == '"' || head[at] == '\'')) {
                const size_t close = head.find(head[at], at + 1);
                const size_t end = close == std::string_view::npos ? head.size() : close;
                value = head.substr(at + 1, end - at - 1);
                at = std::min(head.size(), end + 1);
            } else {
                const size_t start = at;
                while (at < head.size() && !isTagSpace(head[at]) && head[at] != '>') ++at;
                value = head.substr(start, at - start);
            }
        }
        found(name, value);
    }
    return at;
}

// The charset the page's first metas declare.
Declared metaCharset(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, kMetaScanBytes);
    Declared declared;
    for (size_t at = 0; at < head.size() && declared.charset.empty();) {
        if (head.compare(at, 4, "<!--") == 0) {
            const size_t end = head.find("-->", at + 4);
            if (end == std::string_view::npos) break;
            at = end + 3;
            continue;
        }
        const bool meta = head[at] == '<' && at + 5 < head.size() &&
                          equalsIgnoringAsciiCase(head.substr(at + 1, 4), "meta") && isTagSpace(head[at + 5]);
        if (!meta) {
            ++at;
            continue;
        }
        std::string charset, httpEquiv, content;
        at = readAttributes(head, at + 5, [&](const std::string& name, std::string_view value) {
            if (name == "charset" && charset.empty()) charset = value;
            if (name == "http-equiv") httpEquiv = asciiLowercase(value);
            if (name == "content") content = value;
        });
        if (charset.empty() && httpEquiv == "content-type") charset = charsetOfContentType(content);
        // Read as ASCII, the page cannot be UTF-16.
        if (canonicalCharset(charset).substr(0, 6) == kUtf16ByMark) charset = "utf-8";
        declared.consider(charset);
    }
    return declared;
}

// `@charset "…";` at the very start of a style sheet.
std::string_view atCharset(std::string_view bytes) {
    constexpr std::string_view kStart = "@charset \"";
    if (bytes.substr(0, kStart.size()) != kStart) return {};
    const size_t close = bytes.find("\";", kStart.size());
    if (close == std::string_view::npos || close - kStart.size() > 64) return {};
    return bytes.substr(kStart.size(), close - kStart.size());
}

DecodedText decoded(std::string_view bytes, Declared declared) {
    std::string charset = declared.charset.empty() ? "utf-8" : declared.charset;
    const std::string_view mark = charsetOfByteOrderMark(bytes);
    if (charset == kUtf16ByMark) charset = mark == "utf-16be" ? "utf-16be" : "utf-16le";
    if (!mark.empty() && mark == charset) bytes.remove_prefix(mark == "utf-8" ? 3 : 2);
    DecodedText out;
    out.text = convertedToUtf8(bytes, charset);
    out.charset = std::move(charset);
    out.unsupported = std::move(declared.unsupported);
    return out;
}

}  // namespace

std::string charsetOfContentType(std::string_view contentType) {
    size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        const size_t next = contentType.find(';', at + 1);
        const std::string_view parameter = contentType.substr(
            at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        const size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && normalisedLabel(parameter.substr(0, equals)) == "charset")
            return normalisedLabel(parameter.substr(equals + 1));
        at = next;
    }
    return {};
}

std::string canonicalCharset(std::string_view label) {
    const std::string name = normalisedLabel(label);
    struct Alias {
        std::string_view label;
        std::string_view charset;
    };
    static constexpr Alias kAliases[] = {
        {"utf-8", "utf-8"},
        {"utf8", "utf-8"},
        {"unicode-1-1-utf-8", "utf-8"},
        {"utf-16", kUtf16ByMark},
        {"utf-16le", "utf-16le"},
        {"utf-16be", "utf-16be"},
        {"iso-8859-1", "windows-1252"},
        {"iso8859-1", "windows-1252"},
        {"iso_8859-1", "windows-1252"},
        {"latin1", "windows-1252"},
        {"l1", "windows-1252"},
        {"cp819", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"ascii", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"x-cp1252", "windows-1252"},
        {"koi8-r", "koi8-r"},
        {"koi8-u", "koi8-u"},
        {"shift_jis", "shift_jis"},
        {"sjis", "shift_jis"},
        {"ms_kanji", "shift_jis"},
        {"euc-jp", "euc-jp"},
        {"euc-kr", "euc-kr"},
        {"gbk", "gbk"},
        {"gb2312", "gbk"},
        {"gb18030", "gb18030"},
        {"big5", "big5"},
    };
    for (const Alias& a : kAliases)
        if (name == a.label) return std::string(a.charset);
    for (std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-"})
        if (const std::optional<int> part = numberAfter(name, prefix, 1, 16); part && *part != 12)
            return *part == 1 ? "windows-1252" : "iso-8859-" + std::to_string(*part);
    for (std::string_view prefix : {"windows-", "cp"})
        if (const std::optional<int> page = numberAfter(name, prefix, 1250, 1258))
            return "windows-" + std::to_string(*page);
    return {};
}

DecodedText decodePage(std::string_view bytes, std::string_view transportCharset) {
    Declared declared;
    declared.consider(transportCharset);
    declared.consider(charsetOfByteOrderMark(bytes));
    if (declared.charset.empty()) {
        Declared meta = metaCharset(bytes);
        declared.charset = std::move(meta.charset);
        if (declared.unsupported.empty()) declared.unsupported = std::move(meta.unsupported);
    }
    return decoded(bytes, std::move(declared));
}

DecodedText decodeStyleSheet(std::string_view bytes, std::string_view transportCharset,
                             std::string_view pageCharset) {
    Declared declared;
    declared.consider(transportCharset);
    declared.consider(charsetOfByteOrderMark(bytes));
    declared.consider(atCharset(bytes));
    declared.consider(pageCharset);
    return decoded(bytes, std::move(declared));
}

}  // namespace web
