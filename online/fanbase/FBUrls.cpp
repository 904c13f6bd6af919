/*
 * Builds the network's addresses from the configured hosts, and takes addresses apart to find
 * their host or a query parameter. FBHosts holds the settings; its endpoint methods share
 * withPath(), while isNetworkUrl() compares hosts as FBUrlHost() extracts them. The query
 * functions work in both directions: FBQueryString() encodes pairs, and FBQueryParameter() finds
 * one by name and decodes it.
 */
#include "online/fanbase/FBUrls.h"

#include <cctype>

#include "online/kernel/serializer/OFStringUtility.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/PercentEncoding.h"
#include "platform/web/WebUrl.h"

namespace {

std::string withPath(const std::string& base, std::string_view path) {
    // An unset host gives an empty address instead of a bare path, so callers can tell that it is
    // not configured.
    if (base.empty()) return {};
    std::string url = base;
    if (url.back() != '/') url += '/';
    return url + std::string(path);
}

// The scheme in lower case, and the rest after "scheme:".
std::pair<std::string, std::string_view> splitScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {{}, url};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) {
        // A character that no scheme may contain means that the colon belongs to something else:
        // "a/b:c" has no scheme and is returned whole. The casts are needed because these
        // functions are undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {{}, url};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return {scheme, url.substr(colon + 1)};
}

}  // namespace

FBHosts FBHosts::fromSettings(const OFSettings& settings) {
    // The values are matched by position, so their order must follow the fields of FBHosts.
    return FBHosts{settings.getSettingOr("fanbase-rest-url"), settings.getSettingOr("fanbase-video-url"),
                   settings.getSettingOr("fanbase-web-url"), settings.getSettingOr("fanbase-cookie-domain")};
}

std::string FBHosts::restEndpoint() const {
    return withPath(restUrl, "restserver.php");
}

std::string FBHosts::videoEndpoint() const {
    return withPath(videoUrl, "restserver.php");
}

std::string FBHosts::webPage(std::string_view path) const {
    return withPath(webUrl, path);
}

std::string FBHosts::restHostName() const {
    return FBUrlHost(restUrl);
}

bool FBHosts::isNetworkUrl(std::string_view url) const {
    if (!FBIsAllowedUrl(url)) return false;
    const std::string host = FBUrlHost(url);
    for (const std::string* base : {&restUrl, &videoUrl, &webUrl})
        if (!base->empty() && FBUrlHost(*base) == host) return true;
    std::string domain = cookieDomain;
    for (char& c : domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !domain.empty() && domain == host;
}

std::string FBUrlHost(std::string_view url) {
    auto [scheme, rest] = splitScheme(url);
    if (scheme.empty() || rest.substr(0, 2) != "//") return {};
    rest.remove_prefix(2);
    // The authority is cut off before the search for '@', so that an '@' in the path or query is
    // not taken for the end of a user name.
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string host;
    // A bracketed IPv6 address contains colons itself, so it is read up to the bracket: "[::1]:80"
    // gives "::1". Other hosts end at the first colon.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return {};
        host = std::string(authority.substr(1, close - 1));
    } else {
        host = std::string(authority.substr(0, authority.find(':')));
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

bool FBIsAllowedUrl(std::string_view url) {
    return web::isSecureOrLoopbackUrl(url);
}

std::string FBPercentDecode(std::string_view text) {
    // Bytes that do not form UTF-8 once decoded stay as they were sent.
    return OFStringUtility::convertFromValidParameter(text).value_or(std::string(text));
}

std::string FBQueryString(const FBQueryPairs& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        // Even a pair with an empty name leaves '=' in the output, so the test is true for the
        // first pair alone.
        if (!out.empty()) out += '&';
        core::appendPercentEncoded(out, name);
        out += '=';
        core::appendPercentEncoded(out, value);
    }
    return out;
}

std::string FBAppendQuery(const std::string& url, const FBQueryPairs& pairs) {
    if (pairs.empty()) return url;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + FBQueryString(pairs);
}

std::optional<std::string> FBQueryParameter(std::string_view url, std::string_view name) {
    std::string_view query;
    if (const size_t q = url.find('?'); q != std::string_view::npos) {
        query = url.substr(q + 1);
    } else {
        // Without '?' the text after the scheme is searched as the query, or the whole text when
        // it has no scheme, so a bare "a=1&b=2" works too.
        auto [scheme, rest] = splitScheme(url);
        query = scheme.empty() ? url : rest;
    }
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        // Pairs are split before decoding, so an encoded '&' stays inside its value: "t=a%26b"
        // gives "a&b" for t. The first match wins. A name without '=' gives an empty string, while
        // an absent name gives nothing.
        if (FBPercentDecode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : FBPercentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}
