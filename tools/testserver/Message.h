#pragma once
// The test server's view of one HTTP exchange: the request as it arrived
// (raw target, headers in arrival order, raw body, decoded parameters and
// multipart parts) and the reply a rule or an endpoint gives.
//
// Plain values, copied freely; no locking of their own.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testserver {

using Headers = std::vector<std::pair<std::string, std::string>>;
// name=value pairs in arrival order; names may repeat.
using Params = std::vector<std::pair<std::string, std::string>>;

// A header by name, ignoring case; null when absent.
const std::string* findHeader(const Headers& headers, std::string_view name);

enum class Transport { Https, Http };

// One part of a multipart body.
struct Part {
    std::string name;
    std::optional<std::string> filename;  // set for file parts (blobs)
    std::string contentType;
    std::string bytes;
};

struct Request {
    int connection = 0;  // the connection's number (1, 2, …) on its server
    Transport transport = Transport::Https;
    bool piped = false;  // arrived over the presence connection (SEND destination:mcp)
    std::string sni;     // the TLS server name the client asked for
    std::string method;  // as received
    std::string target;  // the raw request target, query included
    std::string path;    // the target up to '?', percent-decoded
    std::string host;    // the Host header as received
    Headers headers;     // in arrival order
    std::string body;    // raw
    Params params;       // query (and urlencoded body) parameters, decoded, '+' a blank
    std::vector<Part> parts;

    // The first value of a parameter (text parts included); null when absent.
    const std::string* param(std::string_view name) const;
    // The same as a value, none when absent: what a test compares, so a
    // missing parameter fails the comparison instead of being dereferenced.
    std::optional<std::string> paramValue(std::string_view name) const {
        const std::string* value = param(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
    const Part* part(std::string_view name) const;
    const std::string* header(std::string_view name) const { return findHeader(headers, name); }
};

struct Reply {
    int statusCode = 200;
    Headers headers;
    std::string body;

    static Reply status(int code, std::string body = {});
    static Reply text(std::string body, int code = 200);
    // Well-formed XML (checked with expat; a malformed document throws).
    static Reply xml(std::string document, int code = 200);
    // Bytes sent as they are, with this content type.
    static Reply raw(std::string bytes, std::string contentType = "application/octet-stream", int code = 200);
    static Reply redirect(int code, std::string location);
    // 401 text/plain "oauth_problem=<name>", which the client's token
    // interrogation reads.
    static Reply oauthProblem(std::string_view name);
    // 426 with an XML error message the client formats for the user.
    static Reply upgradeRequired(std::string_view message);
    // 450 with an HTML maintenance notice.
    static Reply maintenance(std::string html);
    // 422 <errors><error field="…" reason="…"/></errors>, one per pair.
    static Reply formErrors(const std::vector<std::pair<std::string, std::string>>& fieldReasons);
    // 430 naming the credentials (e.g. "FbauthCredential") that lack extended rights.
    static Reply extendedCredentials(const std::vector<std::string>& credentials);

    Reply& header(std::string name, std::string value);
};

// Text escaped for XML character data and attribute values.
std::string xmlEscape(std::string_view text);
// "<name>text</name>", the text escaped.
std::string xmlElement(std::string_view name, std::string_view text);

// The standard reason phrase of a status ("OK", "Not Found"…; "Status" for others).
const char* reasonPhrase(int status);

}  // namespace testserver
