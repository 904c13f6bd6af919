/*
 * Turns named parameters into a signed HTTP request. A request takes its own parameters and the
 * client information at construction; urlRequestSignedWithSecret() joins the caller's extra ones,
 * sorts a copy for the signature base string, and writes the unsorted list plus the signature into
 * a query, a form body or a multipart body. The parameter type escapes both the signed and the
 * sent text, so the two agree. The remaining helpers make HMACs and UUIDs and take apart or
 * compare hosts. The session id is shared by the whole process.
 */
#include "online/kernel/oauth/OAuthURLRequest.h"

#include <algorithm>
#include <random>

#include "online/kernel/crypto/Base64.h"
#include "online/kernel/crypto/SHA1.h"
#include "online/kernel/serializer/OFHttpQueryParameter.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/PercentEncoding.h"

namespace OAuth {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Folds ASCII letters only, so the result does not depend on the locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Where the authority of an absolute URL starts and ends (after "//").
std::pair<size_t, size_t> authorityOf(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {std::string_view::npos, std::string_view::npos};
    size_t start = scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    return {start, end};
}

}  // namespace

// The 20-byte digest becomes 28 Base64 characters, which fit the 32-byte buffer. `length` goes in
// as the capacity and comes back as the count written, so the string is built from it and not from
// a terminator.
std::string hmacSha1Base64(std::string_view key, std::string_view text) {
    uint8_t digest[kSHA1DigestLength];
    hmac_sha1(text.data(), text.size(), key.data(), key.size(), digest);
    char encoded[32];
    size_t length = sizeof encoded;
    Base64EncodeData(digest, sizeof digest, encoded, &length);
    return std::string(encoded, length);
}

// Accepts exactly four dotted decimal groups of one to three digits, each at most 255. "1.2.3"
// fails at the end with three parts, "1..2.3" on the empty group and "1.2.3.4.5" on the dot after
// the fourth part. IPv6 text answers false.
bool isIPAddress(std::string_view host) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        int value = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 3)
            value = value * 10 + (host[i++] - '0');
        if (i == start || value > 255) return false;
        ++parts;
        if (i == host.size()) return parts == 4;
        if (host[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool domainMatches(std::string_view host, std::string_view domain) {
    if (host.empty() || domain.empty()) return false;
    if (isIPAddress(host) || isIPAddress(domain)) return host == domain;
    if (domain.front() == '.') domain.remove_prefix(1);
    if (equalsIgnoringCase(host, domain)) return true;
    // A subdomain must end at a dot: for "example.com", "api.example.com" has one at index 3 and
    // matches, while "badexample.com" has a "d" before the suffix and does not. The size test
    // comes first because it keeps the index from wrapping below zero.
    return host.size() > domain.size() + 1 && host[host.size() - domain.size() - 1] == '.' &&
           equalsIgnoringCase(host.substr(host.size() - domain.size()), domain);
}

std::string hostOfUrl(std::string_view url) {
    auto [start, end] = authorityOf(url);
    if (start == std::string_view::npos) return {};
    std::string_view authority = url.substr(start, end - start);
    // User information ends at the last "@", and it goes first because it may hold a ":" that
    // would be taken for the port's.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 literal holds colons itself, so it is cut at the bracket: "[::1]:80" gives "::1".
    if (!authority.empty() && authority.front() == '[')
        return std::string(authority.substr(1, authority.find(']') - 1));
    return std::string(authority.substr(0, authority.find(':')));
}

std::string absoluteNormalizedString(std::string_view url) {
    auto [start, end] = authorityOf(url);
    if (start != std::string_view::npos && end == url.size()) return std::string(url) + "/";
    return std::string(url);
}

std::string newUuid() {
    // One generator per thread, so calls need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    uint64_t a = generator(), b = generator();
    // Bits 12 to 15 of the first word are the 13th hex digit, which is therefore always 4. The top
    // two bits of the second word are set to 10, so the 17th digit is 8, 9, A or B.
    a = (a & ~uint64_t{0xF000}) | 0x4000;                      // version 4
    b = (b & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);  // variant 10
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        const uint64_t word = i < 16 ? a : b;
        // Digits are taken from the high end: digit 0 shifts by 60, digit 15 by 0, and digit 16
        // starts again at 60 in the second word.
        out += kHex[(word >> (60 - 4 * (i % 16))) & 15];
    }
    return out;
}

// Looks for the boundary with "--" directly before it, anywhere in the text and not only at a line
// start. The search moves on by one character so that overlapping occurrences are tested too.
bool holdsMultipartDelimiter(std::string_view text, std::string_view boundary) {
    for (size_t at = text.find(boundary); at != std::string_view::npos; at = text.find(boundary, at + 1))
        if (at >= 2 && text[at - 1] == '-' && text[at - 2] == '-') return true;
    return false;
}

}  // namespace OAuth

// --- parameters -------------------------------------------------------------------

OAuthURLRequestParameter OAuthURLRequestParameter::text(std::string name, std::optional<std::string> value) {
    OAuthURLRequestParameter p;
    p.name = std::move(name);
    p.value = std::move(value);
    return p;
}

// `value` stays unset and `binary` is what tells the signing and body code to use the blob.
OAuthURLRequestParameter OAuthURLRequestParameter::binaryParameter(std::string name, std::string bytes,
                                                                   std::string dataType) {
    OAuthURLRequestParameter p;
    p.name = std::move(name);
    p.blob = std::move(bytes);
    p.blobDataType = std::move(dataType);
    p.binary = true;
    return p;
}

std::vector<OAuthURLRequestParameter> OAuthURLRequestParameter::fromHttpQueryParameters(
    const std::vector<const OFHttpQueryParameter*>& parameters) {
    std::vector<OAuthURLRequestParameter> out;
    out.reserve(parameters.size());
    for (const OFHttpQueryParameter* p : parameters) {
        // Null entries are skipped, so the result may be shorter than the input.
        if (!p) continue;
        // isBinary() alone picks the static_cast, so it must agree with the object's real class.
        if (p->isBinary()) {
            auto* binary = static_cast<const OFHttpBinaryParameter*>(p);
            const auto& bytes = binary->getData()->getData();
            out.push_back(binaryParameter(p->getName(), std::string(bytes.begin(), bytes.end()),
                                          binary->getDataType()));
        } else {
            out.push_back(text(p->getName(), static_cast<const OFHttpAsciiParameter*>(p)->getValue()));
        }
    }
    return out;
}

// Orders by name, then by value, on the text before escaping. Values compare as strings, so "10"
// comes before "9", and an unset value ranks as an empty one.
bool OAuthURLRequestParameter::operator<(const OAuthURLRequestParameter& other) const {
    if (int c = name.compare(other.name)) return c < 0;
    return value.value_or(std::string()) < other.value.value_or(std::string());
}

// An unset value and an empty one both give "name=", which matches how operator< treats them.
void OAuthURLRequestParameter::appendURLEncodedParameterString(std::string& out) const {
    core::appendPercentEncoded(out, name);
    out += '=';
    if (value) core::appendPercentEncoded(out, *value);
}

std::string OAuthURLRequestParameter::URLEncodedParameterString() const {
    std::string out;
    appendURLEncodedParameterString(out);
    return out;
}

std::string OAuthURLRequestParameter::parameterStringForParameters(
    const std::vector<OAuthURLRequestParameter>& parameters) {
    std::string out;
    for (const OAuthURLRequestParameter& p : parameters) {
        // Every parameter writes at least its "=", so `out` is empty only before the first one and
        // no separator is lost.
        if (!out.empty()) out += '&';
        p.appendURLEncodedParameterString(out);
    }
    return out;
}

// "a=1&b&a=2" gives a = "2" and b = "": the last duplicate wins and a name without "=" gets an
// empty value. Values are percent-decoded, names are kept as received, and pairs with an empty
// name are dropped.
std::map<std::string, std::string> OAuthURLRequestParameter::parameterDictionaryFromString(
    std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        size_t eq = pair.find('=');
        std::string name(pair.substr(0, eq));
        std::string value =
            eq == std::string_view::npos ? std::string() : core::percentDecoded(pair.substr(eq + 1));
        if (!name.empty()) out[std::move(name)] = std::move(value);
        // Must come before the cut: npos + 1 wraps to 0, nothing would be removed and the loop
        // would not end.
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

// --- the request ------------------------------------------------------------------------

OAuthURLRequest::OAuthURLRequest(std::string url, OAuthParameters parameters)
    : m_url(std::move(url)), m_parameters(std::move(parameters)) {
    // The client information is copied here, so a session id set later does not reach a request
    // that already exists.
    OAuthParameters client = OAuthClientInfo::clientParameters();
    m_parameters.insert(m_parameters.end(), client.begin(), client.end());
}

void OAuthURLRequest::addParameters(const OAuthParameters& parameters) {
    m_parameters.insert(m_parameters.end(), parameters.begin(), parameters.end());
}

std::string OAuthURLRequest::signatureBaseString(std::string_view method, std::string_view url,
                                                 std::string_view parameterString) {
    std::string out(method);
    out += '&';
    core::appendPercentEncoded(out, OAuth::absoluteNormalizedString(url));
    out += '&';
    core::appendPercentEncoded(out, parameterString);
    return out;
}

// Answers the reason a form cannot be written, or an empty string when it can. Names and types
// land inside header lines, where a line break or quote would end the field early; contents follow
// the headers, so they are checked for the boundary only.
std::string OAuthURLRequest::multipartRefusal(const OAuthParameters& parameters) {
    auto breaksHeader = [](std::string_view text) {
        return text.find_first_of("\r\n\"") != std::string_view::npos;
    };
    for (const OAuthURLRequestParameter& p : parameters) {
        if (breaksHeader(p.name)) return "the form field name \"" + p.name + "\" holds a line break or quote";
        if (p.binary && breaksHeader(p.blobDataType))
            return "the type of the form field \"" + p.name + "\" holds a line break or quote";
        const std::string_view content = p.binary  ? std::string_view(p.blob)
                                         : p.value ? std::string_view(*p.value)
                                                   : std::string_view();
        if (OAuth::holdsMultipartDelimiter(p.name, OAuth::kBoundaryString) ||
            OAuth::holdsMultipartDelimiter(content, OAuth::kBoundaryString))
            return "the form field \"" + p.name + "\" holds the form's boundary line";
    }
    return {};
}

// Copies names, types and contents unescaped, so multipartRefusal() has to pass the same list
// first. Each part ends with a line break, which the next boundary line needs before it.
std::string OAuthURLRequest::createMultipartFormContent(const OAuthParameters& parameters) {
    const std::string start = std::string("--") + OAuth::kBoundaryString + "\r\n";
    std::string body;
    for (const OAuthURLRequestParameter& p : parameters) {
        body += start;
        if (p.binary) {
            body += "Content-Disposition: form-data; name=\"" + p.name + "\"; filename=\"" + p.name + "." +
                    p.blobDataType + "\"\r\nContent-Type: " + p.blobDataType +
                    "\r\nContent-Transfer-Encoding: binary\r\n\r\n";
            body += p.blob;
        } else {
            body += "Content-Disposition: form-data; name=\"" + p.name + "\"\r\n\r\n";
            body += p.value.value_or(std::string());
        }
        body += "\r\n";
    }
    body += std::string("--") + OAuth::kBoundaryString + "--";
    return body;
}

// `secret` is the complete signing key and `method` the signature method; the HTTP method is
// m_method. On failure the reason goes to `error` if it is not null, and on success `error` is
// left untouched.
std::optional<net::UrlRequest> OAuthURLRequest::urlRequestSignedWithSecret(std::string_view secret,
                                                                           std::string_view method,
                                                                           const OAuthParameters& extra,
                                                                           std::string* error) const {
    auto fail = [&](std::string message) -> std::optional<net::UrlRequest> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    const bool hmac = method == "HMAC-SHA1";
    if (!hmac && method != "PLAINTEXT")
        return fail("the signature method \"" + std::string(method) + "\" is not supported");
    // A PLAINTEXT signature is the signing key itself, so it must not travel over an unencrypted
    // connection.
    if (!hmac && m_url.rfind("https://", 0) != 0)
        return fail("PLAINTEXT signatures are sent only over https");
    // Parameters in the URL would miss the sorted list that is signed, and a GET would end up with
    // a second "?".
    if (m_url.find('?') != std::string::npos) return fail("the request URL already holds a query");
    const bool post = m_method == "POST";
    if (!post && m_method != "GET" && m_method != "PUT" && m_method != "DELETE")
        return fail("the HTTP method \"" + m_method + "\" cannot carry signed parameters");

    // All parameters: the request's, the extra ones, the blob signatures,
    // then the signature itself.
    OAuthParameters all;
    all.reserve(m_parameters.size() + extra.size() + 2);
    all.insert(all.end(), m_parameters.begin(), m_parameters.end());
    all.insert(all.end(), extra.begin(), extra.end());
    // Two lists are kept: `all` holds what is sent, in its given order and with the blobs, while
    // `signedList` holds only text parameters and is sorted for the signature.
    OAuthParameters signedList;
    signedList.reserve(all.size() + 1);
    OAuthParameters blobSignatures;
    bool hasBlob = false;
    for (const OAuthURLRequestParameter& p : all) {
        if (!p.binary) {
            signedList.push_back(p);
            continue;
        }
        hasBlob = true;
        // A blob's bytes stay out of the base string. Its companion entry is an HMAC over the byte
        // count as decimal text, so a 2048-byte blob "photo" adds "photo_signature" computed from
        // "2048", whichever signature method is in use.
        blobSignatures.push_back(OAuthURLRequestParameter::text(
            p.name + "_signature", OAuth::hmacSha1Base64(secret, std::to_string(p.blob.size()))));
    }
    if (hasBlob && !post) return fail("a binary parameter can only be sent with POST");
    // The blob signatures join both lists before the sort, so the main signature covers them and
    // the receiver gets them.
    signedList.insert(signedList.end(), blobSignatures.begin(), blobSignatures.end());
    all.insert(all.end(), blobSignatures.begin(), blobSignatures.end());
    std::sort(signedList.begin(), signedList.end());

    const std::string base = signatureBaseString(
        m_method, m_url, OAuthURLRequestParameter::parameterStringForParameters(signedList));
    // Added only after the base string is built, since the signature cannot cover itself.
    all.push_back(OAuthURLRequestParameter::text(
        "oauth_signature", hmac ? OAuth::hmacSha1Base64(secret, base) : std::string(secret)));

    net::UrlRequest request;
    request.method = m_method;
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    // GET, PUT and DELETE carry everything in the query and have no body.
    if (!post) {
        request.url = m_url + "?" + OAuthURLRequestParameter::parameterStringForParameters(all);
        return request;
    }
    request.url = m_url;
    if (hasBlob) {
        // Checked on the final list, so the extra parameters and the signatures are covered as
        // well. The urlencoded form below escapes its text and needs no such check.
        if (std::string why = multipartRefusal(all); !why.empty()) return fail(why);
        request.body = createMultipartFormContent(all);
        request.setValue(std::string("multipart/form-data; boundary=") + OAuth::kBoundaryString,
                         "Content-Type");
    } else {
        request.body = OAuthURLRequestParameter::parameterStringForParameters(all);
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
    }
    // Counts bytes of the finished body, so it has to follow the last change to it.
    request.setValue(std::to_string(request.body.size()), "Content-Length");
    return request;
}

// --- client information -----------------------------------------------------------------

namespace OAuthClientInfo {

namespace {
std::string& storedSessionId() {
    // Made on first use and then kept, so requests share one id until setSessionId() replaces it.
    static std::string id = OAuth::newUuid();
    return id;
}
}  // namespace

const std::string& sessionId() {
    return storedSessionId();
}

void setSessionId(std::string id) {
    storedSessionId() = std::move(id);
}

OAuthParameters clientParameters() {
    // Without a settings object the names are still sent, with empty values, so the set of signed
    // parameters stays the same.
    const OFSettings* s = OFSettings::Instance();
    auto text = [](const char* name, std::string value) {
        return OAuthURLRequestParameter::text(name, std::move(value));
    };
    return {text("info_client_application_version", s ? s->bundleVersion() : std::string()),
            text("info_client_application_bundle_id", s ? s->bundleIdentifier() : std::string()),
            text("info_client_zaruzudiv_version", kClientVersion),
            text("info_client_device_locale", s ? s->localeIdentifier() : std::string()),
            text("session_id", sessionId())};
}

}  // namespace OAuthClientInfo
