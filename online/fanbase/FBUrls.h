#pragma once
// Where the connector may send anything, and the small URL texts it builds.
//
// FBHosts holds the social network's hosts as the kernel settings give them
// ("fanbase-rest-url", "fanbase-video-url", "fanbase-web-url", base URLs
// ending in "/", and "fanbase-cookie-domain"); nothing is built in, so with
// empty settings no request leaves. FBIsAllowedUrl is the one gate every
// request and page of the connector passes: https, or plain http only to a
// loopback address (the local test server), so logins, session keys and
// signatures never travel in the clear.
//
// Plain values and free functions; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OFSettings;

struct FBHosts {
    std::string restUrl;
    std::string videoUrl;
    std::string webUrl;
    std::string cookieDomain;

    // The four settings as they stand (empty texts when absent).
    static FBHosts fromSettings(const OFSettings& settings);

    // "<restUrl>restserver.php"; empty when the setting is empty.
    std::string restEndpoint() const;
    // "<videoUrl>restserver.php"; empty when the setting is empty.
    std::string videoEndpoint() const;
    // A page of the web host: webPage("login.php"); empty without the setting.
    std::string webPage(std::string_view path) const;
    // The REST host's name ("sn-api.zz.test"), the error domain of REST replies.
    std::string restHostName() const;
    // A page of the network's own: FBIsAllowedUrl's (https, or http to
    // loopback) on the host of one of the three base URLs or the cookie
    // domain.
    bool isNetworkUrl(std::string_view url) const;
};

// True for an https URL with a host, or an http URL whose host is a
// loopback address (127.0.0.0/8, ::1, "localhost").
bool FBIsAllowedUrl(std::string_view url);
// The host of an absolute URL, lower case, without port or brackets; empty
// when the URL has none.
std::string FBUrlHost(std::string_view url);

// Decodes %XX escapes ('+' stays a '+'); a malformed escape stays as it
// is; a text whose decoded bytes are not UTF-8 is answered as it came.
std::string FBPercentDecode(std::string_view text);

using FBQueryPairs = std::vector<std::pair<std::string, std::string>>;
// "name=value" pairs joined with "&", each name and value percent-encoded
// (platform/core/PercentEncoding.h).
std::string FBQueryString(const FBQueryPairs& pairs);
// `url` followed by "?" (or "&" when it already has a query) and the query.
std::string FBAppendQuery(const std::string& url, const FBQueryPairs& pairs);
// The value of the parameter `name` in a URL's query (or a bare query),
// matched by its whole name and decoded; nothing when absent. Only the part
// after the first "?" counts, up to any "#"; for a URL without "?" the text
// after the scheme's colon is read as the query ("fbauth:success?a=b" and
// "fbauth://success?a=b" both work).
std::optional<std::string> FBQueryParameter(std::string_view url, std::string_view name);
