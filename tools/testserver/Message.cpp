/*
 * Looks up headers, parameters and parts of a request, and builds the replies given to it. The
 * makers of XML errors join their document as a string and pass it through Reply::xml, which
 * parses it before it may become a reply. Each maker returns a Reply of its own, which header can
 * still extend. The lookups scan in arrival order and answer a pointer into the request, valid
 * only while that request is neither changed nor destroyed.
 */
#include "tools/testserver/Message.h"

#include <expat.h>
#include <strings.h>

#include <stdexcept>

namespace testserver {

// The sizes are compared first because a string_view need not end in a zero, and the comparison
// must not run past either text. Of repeated headers the first is answered.
const std::string* findHeader(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return &value;
    return nullptr;
}

// Params are searched before multipart parts, so a name found in both answers the params value.
// File parts are passed over; part finds those.
const std::string* Request::param(std::string_view name) const {
    for (const auto& [key, value] : params)
        if (key == name) return &value;
    for (const Part& p : parts)
        if (p.name == name && !p.filename) return &p.bytes;
    return nullptr;
}

const Part* Request::part(std::string_view name) const {
    for (const Part& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Unlike text, this leaves out the Content-Type when the body is empty.
Reply Reply::status(int code, std::string body) {
    Reply r;
    r.statusCode = code;
    r.body = std::move(body);
    if (!r.body.empty()) r.header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

Reply Reply::text(std::string body, int code) {
    Reply r;
    r.statusCode = code;
    r.body = std::move(body);
    return r.header("Content-Type", "text/plain; charset=utf-8");
}

Reply Reply::xml(std::string document, int code) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    // XML_TRUE marks the text as the final piece, so a document that stops before its root element
    // closes fails, and so does an empty one.
    const bool ok =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
    // The error code has to be read before the parser is freed, and the parser is freed before the
    // throw so that it does not leak.
    std::string why = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    if (!ok) throw std::invalid_argument("Reply::xml: the document is not well-formed XML: " + why);
    Reply r;
    r.statusCode = code;
    r.body = std::move(document);
    return r.header("Content-Type", "application/xml; charset=utf-8");
}

Reply Reply::raw(std::string bytes, std::string contentType, int code) {
    Reply r;
    r.statusCode = code;
    r.body = std::move(bytes);
    return r.header("Content-Type", std::move(contentType));
}

Reply Reply::redirect(int code, std::string location) {
    Reply r;
    r.statusCode = code;
    return r.header("Location", std::move(location));
}

Reply Reply::oauthProblem(std::string_view name) {
    // The name goes into the body as given, without any encoding.
    return text("oauth_problem=" + std::string(name), 401);
}

Reply Reply::upgradeRequired(std::string_view message) {
    return xml("<errors><error_message>" + xmlEscape(message) + "</error_message></errors>", 426);
}

Reply Reply::maintenance(std::string html) {
    Reply r;
    r.statusCode = 450;
    r.body = std::move(html);
    return r.header("Content-Type", "text/html; charset=utf-8");
}

// Reasons and field names are escaped, so quotes in them cannot end the attribute. An empty list
// gives an empty errors element, still with 422.
Reply Reply::formErrors(const std::vector<std::pair<std::string, std::string>>& fieldReasons) {
    std::string body = "<errors>";
    for (const auto& [field, reason] : fieldReasons)
        body += "<error field=\"" + xmlEscape(field) + "\" reason=\"" + xmlEscape(reason) + "\"/>";
    return xml(body + "</errors>", 422);
}

// Each credential becomes an element name, which cannot be escaped, so one that is not a valid XML
// name makes xml throw.
Reply Reply::extendedCredentials(const std::vector<std::string>& credentials) {
    std::string body = "<errors>";
    for (const std::string& c : credentials) body += "<" + c + ">extended_credentials</" + c + ">";
    return xml(body + "</errors>", 430);
}

// Appends and does not replace, so a name set twice stays in the list twice and findHeader answers
// the first. Returning the reply itself lets calls be chained.
Reply& Reply::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::string xmlElement(std::string_view name, std::string_view text) {
    std::string out;
    // The 5 counts the angle brackets and the slash of both tags. Escaping can lengthen the text,
    // and the string then grows past the reserve. The element name is written unescaped.
    out.reserve(name.size() * 2 + text.size() + 5);
    out.append("<").append(name).append(">").append(xmlEscape(text)).append("</").append(name).append(">");
    return out;
}

// Looks at each input character once, so the ampersands it writes are not escaped again, but text
// that was already escaped comes out escaped twice. Bytes other than the five special characters
// pass unchanged, which keeps UTF-8 sequences whole.
std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 406:
            return "Not Acceptable";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 426:
            return "Upgrade Required";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        // Codes such as 430 and 450, which the makers above use, end here and give a status line
        // like "HTTP/1.1 450 Status".
        default:
            return "Status";
    }
}

}  // namespace testserver
