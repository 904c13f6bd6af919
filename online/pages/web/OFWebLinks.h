#pragma once
// What the dashboard's web pages (OFWebViewController, OFWebNavController)
// make of the links and loads of the service's HTML pages:
//
//  - "zaruzudiv:" links: the command word and its parameters
//    ("zaruzudiv:push?Leaderboard"), the path and options of the
//    web-navigation stack's links ("zaruzudiv://action/alert?title=Hi%20there"),
//    keys and values percent-decoded, a piece without "=" an empty value;
//  - whose link it is: only a page from the service's own host (the host of
//    the "server-url" setting) over https (or plain http to a loopback
//    address: the test server) may drive the dashboard or load inside it; the application
//    store's and the affiliate links' hosts ("store-host", "affiliate-host")
//    open outside the dashboard, as does every other http(s) address; the
//    OAuth-redirect host ("oauth-redirect-host") is asked for again, signed;
//  - the error page shown in place of a page that failed to load, its text
//    HTML-escaped.
//
// Hosts come from the kernel settings (OFSettings) as they stand; a host
// setting that is absent or empty matches nothing.
// Pure functions but for the settings read and openOutside; main thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/client/net/OFProvider.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/oauth/OAuthURLRequest.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/net/UrlConnection.h"

namespace OFWebLinks {

inline constexpr const char* kScheme = "zaruzudiv";
inline constexpr const char* kStoreHostSetting = OFSettings::kStoreHost;
inline constexpr const char* kAffiliateHostSetting = OFSettings::kAffiliateHost;
inline constexpr const char* kOAuthRedirectHostSetting = OFSettings::kOAuthRedirectHost;

// A "zaruzudiv:" link's command: the word before "?" and the pieces of the
// text after it split at "&", as they stand (no "?": no parameters).
struct SchemeCommand {
    std::string word;
    std::optional<std::vector<std::string>> parameters;
};
// Null when the text after the scheme's colon holds more than one "?" (the
// link is then the web view's to load, or refuse).
std::optional<SchemeCommand> parseSchemeCommand(std::string_view url);

// The path of an absolute URL ("zaruzudiv://action/alert?x" → "/alert"),
// "" when it has none.
std::string urlPath(std::string_view url);
// The query (after the first "?", before any "#"); null without "?".
std::optional<std::string> urlQuery(std::string_view url);
// The query's pairs in order, keys and values percent-decoded; a piece
// without "=" has the empty value; empty pieces are skipped.
OFControllerLoader::Params optionsFromQuery(std::string_view query);
// The value of the first pair named `key`.
std::optional<std::string> optionValue(const OFControllerLoader::Params& options, std::string_view key);

// The "server-url" setting, "" without one.
std::string serviceUrl();
// The host of the "server-url" setting (lower case), "" without one.
std::string serviceHost();
// True for an https URL on the service's host (or plain http when that host
// is a loopback address): a plain-http page can be rewritten on the way, so
// it is not the service's.
bool isServiceUrl(std::string_view url);
// True for an http(s) URL whose host is the setting's host.
bool isUrlOnHostOf(std::string_view url, const char* hostSetting);
// True when a "zaruzudiv:" link may act: the page shown at `pageUrl` is on
// the service's host. Otherwise logs, naming `who`, that the link is ignored.
bool linkMayDriveDashboard(std::string_view pageUrl, const char* who);
// The store's and the affiliate links' hosts.
bool isStoreOrAffiliateUrl(std::string_view url);

// The running client's provider (ZaruZudiv::sharedInstance), or null.
OFProvider* runningClientProvider();
// A GET of `path` (relative to "server-url") with `parameters`, signed by
// `provider` as the pages load it; null with the reason in `error` when it
// cannot be signed.
std::optional<net::UrlRequest> signedPageRequest(OFProvider& provider, const std::string& path,
                                                 OAuthParameters parameters, std::string* error);

// Hands an http(s) URL to the desktop (ui::Application::openURL, which
// records it); anything else is refused and logged. True when handed over;
// when no browser could be started, an alert (kCannotOpenTitle) gives the
// player the address.
inline constexpr const char* kCannotOpenTitle = "Cannot Open the Link";
inline constexpr const char* kCannotOpenMessage = "No web browser could be started. The link's address is ";
bool openOutside(const std::string& url);

// The page shown when a page fails: `bodyHtml` centred in white on a black
// page as wide as the view and 480 high, its lines kept 16 pixels off the
// sides. The body is markup: callers escape what they put in.
std::string errorPage(std::string_view bodyHtml);
// "You must be connected to the Internet." with the gray hint.
std::string offlineErrorPage();
// "Oops! An Error Occurred. …" with `description` escaped in gray.
std::string failureErrorPage(std::string_view description);

}  // namespace OFWebLinks
