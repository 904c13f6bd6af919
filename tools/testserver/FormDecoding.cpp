/*
 * Turns raw request text into names, values and multipart parts. Both public decoders share
 * decoded() and differ only in how they treat '+'; parseQuery() splits first and then uses the
 * form variant. For uploads, multipartBoundary() takes the boundary from the Content-Type header,
 * and parseMultipart() needs it to cut the body. Parsing works on views into the caller's text,
 * while results are owned strings, so the input may go away afterwards.
 */
#include "tools/testserver/FormDecoding.h"

#include <strings.h>

namespace testserver {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The value of `key="value"` or `key=value` inside a header's parameters.
std::optional<std::string> headerParameter(std::string_view header, std::string_view key) {
    size_t pos = 0;
    // The search begins after the first ';', so the leading media type or disposition is not taken
    // for a parameter.
    while ((pos = header.find(';', pos)) != std::string_view::npos) {
        ++pos;
        std::string_view rest = trimmed(header.substr(pos));
        // The size test makes rest[key.size()] a valid read, and requiring '=' there stops "name"
        // from matching a longer key such as "names".
        if (rest.size() > key.size() && strncasecmp(rest.data(), key.data(), key.size()) == 0 &&
            rest[key.size()] == '=') {
            std::string_view value = rest.substr(key.size() + 1);
            if (!value.empty() && value.front() == '"') {
                size_t close = value.find('"', 1);
                // For "ab" in quotes, `close` is 3 and two characters are taken from index 1.
                // Without a closing quote, the rest of the header is the value.
                return std::string(value.substr(1, close == std::string_view::npos ? value.npos : close - 1));
            }
            return std::string(trimmed(value.substr(0, value.find(';'))));
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {

std::string decoded(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. "%41"
        // becomes 4 * 16 + 1 = 65, the letter A, and `i` then skips the two digits.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += plusIsBlank && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    return decoded(text, false);
}

std::string formDecode(std::string_view text) {
    return decoded(text, true);
}

Params parseQuery(std::string_view text) {
    Params out;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        // After the last piece the view becomes empty, which ends the loop.
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (piece.empty()) continue;
        // The split is made on the raw text and decoding comes after, so an encoded separator
        // stays in its value: "a=1%262" gives a the value "1&2".
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
            out.emplace_back(formDecode(piece), std::string());
        else
            out.emplace_back(formDecode(piece.substr(0, eq)), formDecode(piece.substr(eq + 1)));
    }
    return out;
}

std::optional<std::string> multipartBoundary(std::string_view contentType) {
    static constexpr std::string_view kType = "multipart/form-data";
    contentType = trimmed(contentType);
    // The length is tested first because a string_view need not end in a null, and strncasecmp
    // could otherwise read past it.
    if (contentType.size() < kType.size() || strncasecmp(contentType.data(), kType.data(), kType.size()) != 0)
        return std::nullopt;
    auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->empty()) return std::nullopt;
    return boundary;
}

std::optional<std::vector<Part>> parseMultipart(std::string_view body, std::string_view boundary) {
    const std::string marker = "--" + std::string(boundary);
    if (body.substr(0, marker.size()) != marker) return std::nullopt;
    std::vector<Part> parts;
    size_t pos = marker.size();
    // The CRLF before a marker belongs to the delimiter, not to the data. With boundary "XY" the
    // marker has 4 characters and `next` has 6.
    const std::string next = "\r\n" + marker;
    while (pos < body.size()) {
        if (body.substr(pos, 2) == "--") break;  // the closing marker
        if (body.substr(pos, 2) == "\r\n") pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        // A part whose headers do not end in a blank line is dropped; the parts read so far are
        // still returned.
        if (headEnd == std::string_view::npos) break;
        Part part;
        std::string_view head = body.substr(pos, headEnd - pos);
        while (!head.empty()) {
            size_t eol = head.find("\r\n");
            std::string_view line = head.substr(0, eol);
            head = eol == std::string_view::npos ? std::string_view{} : head.substr(eol + 2);
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view name = trimmed(line.substr(0, colon));
            std::string_view value = trimmed(line.substr(colon + 1));
            // strncasecmp compares just name.size() characters, so an empty name or a prefix such
            // as "Content" would match without the test for 19, the full length. The Content-Type
            // branch does the same with 12.
            if (strncasecmp(name.data(), "Content-Disposition", name.size()) == 0 && name.size() == 19) {
                part.name = headerParameter(value, "name").value_or("");
                part.filename = headerParameter(value, "filename");
            } else if (strncasecmp(name.data(), "Content-Type", name.size()) == 0 && name.size() == 12) {
                part.contentType = std::string(value);
            }
        }
        size_t dataStart = headEnd + 4;
        size_t end = body.find(next, dataStart);
        if (end == std::string_view::npos) {
            // No closing marker: the rest is this part (a trailing CRLF dropped).
            std::string_view rest = body.substr(dataStart);
            if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "\r\n") rest.remove_suffix(2);
            part.bytes = std::string(rest);
            parts.push_back(std::move(part));
            break;
        }
        part.bytes = std::string(body.substr(dataStart, end - dataStart));
        parts.push_back(std::move(part));
        // Puts `pos` right after the marker, where it also stood for the first part, so the loop
        // can test again for the closing "--".
        pos = end + next.size();
    }
    return parts;
}

}  // namespace testserver
