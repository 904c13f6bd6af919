#pragma once
// OAuth 1.0 request signing: turns a resource URL, an HTTP method and named
// parameters into a ready net::UrlRequest.
//
// Every request carries five client parameters (application version and
// bundle identifier, client version, locale, session id) after the caller's
// own; the credential store adds the protocol parameters at signing time
// (extra parameters, signed but not kept). Text parameters are sorted by
// name then value (plain byte order of the unescaped texts), written as
// escape(name)=escape(value) joined by "&", and signed over
//   METHOD & escape(normalised URL) & escape(parameter string)
// where escape is core::percentEncoded (platform/core/PercentEncoding.h:
// all but A-Z a-z 0-9 - . _ ~ as %XX, upper-case hex).
// with HMAC-SHA1 (Base64) under the signing key, or PLAINTEXT (the key
// itself). A binary parameter is not signed itself: a text parameter
// "<name>_signature" carries the HMAC of its decimal byte length.
// GET, PUT and DELETE put every parameter in the query; POST sends an
// urlencoded form, or a multipart form when a blob is present.
//
// Failures (answered as nullopt with a message, never thrown): a signature
// method other than "HMAC-SHA1" and "PLAINTEXT" (RSA-SHA1 is refused
// clearly: there is no key pair), PLAINTEXT over plain http (it would put the
// secret on the wire), a binary parameter on anything but POST, a URL that
// already holds a query (its parameters would be signed twice, wrongly), a
// method other than GET, PUT, DELETE and POST, and a multipart form that
// could not say what it holds: the boundary is fixed, so a name, value or
// blob holding its delimiter line, or a name or blob type holding CR, LF or
// a double quote, would split or forge parts (multipartRefusal). Secrets
// are never logged.
//
// Value types; any thread.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/UrlConnection.h"

class OFHttpQueryParameter;

namespace OAuth {

// Base64 of HMAC-SHA1(key, text): 28 characters.
std::string hmacSha1Base64(std::string_view key, std::string_view text);
// Four "."-separated parts of 1 to 3 digits, each 0-255.
bool isIPAddress(std::string_view host);
// True when `host` is `domain` or lies under it on a label boundary (both
// ignoring case); an IP address matches only itself.
bool domainMatches(std::string_view host, std::string_view domain);
// The host of an absolute URL ("" when it has none).
std::string hostOfUrl(std::string_view url);
// The URL with "/" appended when it has neither a path nor a query.
std::string absoluteNormalizedString(std::string_view url);
// A new upper-case UUID text (8-4-4-4-12).
std::string newUuid();
// The multipart boundary of signed forms.
inline constexpr const char* kBoundaryString = "sadf8as9fha3fpaef8ah";
// True when `text` holds the delimiter line ("--" and the boundary) of a
// multipart body with this boundary: written into a part, it would end it.
bool holdsMultipartDelimiter(std::string_view text, std::string_view boundary);

}  // namespace OAuth

// One request parameter: a text value (absent reads as "") or a blob with
// its data type (file extension and part content type).
struct OAuthURLRequestParameter {
    std::string name;
    std::optional<std::string> value;
    std::string blob;
    std::string blobDataType;
    bool binary = false;

    static OAuthURLRequestParameter text(std::string name, std::optional<std::string> value);
    static OAuthURLRequestParameter binaryParameter(std::string name, std::string bytes,
                                                    std::string dataType);
    // Copies the query-string writer's parameters (binary ones with their
    // sink's bytes).
    static std::vector<OAuthURLRequestParameter> fromHttpQueryParameters(
        const std::vector<const OFHttpQueryParameter*>& parameters);

    // Orders by name, then value (byte order of the unescaped texts).
    bool operator<(const OAuthURLRequestParameter& other) const;
    // "name=value", both percent-escaped; an absent value is empty ("name=").
    std::string URLEncodedParameterString() const;
    void appendURLEncodedParameterString(std::string& out) const;
    // Each parameter's URLEncodedParameterString in order, joined by "&".
    static std::string parameterStringForParameters(const std::vector<OAuthURLRequestParameter>& parameters);
    // "a=1&b=x%20y": names as read, values percent-decoded; a name without
    // "=" has an empty value. Later duplicates replace earlier ones.
    static std::map<std::string, std::string> parameterDictionaryFromString(std::string_view text);
};

using OAuthParameters = std::vector<OAuthURLRequestParameter>;

class OAuthURLRequest {
public:
    // Keeps the URL, copies the parameters and appends the five client
    // parameters (OAuthClientInfo). Method "GET".
    explicit OAuthURLRequest(std::string url, OAuthParameters parameters = {});

    const std::string& url() const { return m_url; }
    const std::string& HTTPMethod() const { return m_method; }
    void setHTTPMethod(std::string method) { m_method = std::move(method); }
    const OAuthParameters& parameters() const { return m_parameters; }
    // Appends to the parameters for good: the next signing carries them.
    void addParameters(const OAuthParameters& parameters);

    // Builds the signed request (see the header comment); nullopt with
    // `error` set when it cannot be built.
    std::optional<net::UrlRequest> urlRequestSignedWithSecret(std::string_view secret,
                                                              std::string_view method,
                                                              const OAuthParameters& extra = {},
                                                              std::string* error = nullptr) const;

    static std::string signatureBaseString(std::string_view method, std::string_view url,
                                           std::string_view parameterString);
    static std::string createMultipartFormContent(const OAuthParameters& parameters);
    // Why createMultipartFormContent could not carry these parameters
    // faithfully (see the header comment); empty when it can.
    static std::string multipartRefusal(const OAuthParameters& parameters);

private:
    std::string m_url;
    std::string m_method = "GET";
    OAuthParameters m_parameters;
};

// What every request reports about the client. The session id is made once
// per process (an upper-case UUID) until replaced; the other values come from
// the kernel settings (OFSettings) when it exists.
namespace OAuthClientInfo {
inline constexpr const char* kClientVersion = "12102010";
const std::string& sessionId();
void setSessionId(std::string id);
OAuthParameters clientParameters();
}  // namespace OAuthClientInfo
