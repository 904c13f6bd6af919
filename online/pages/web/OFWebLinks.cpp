/*
 * Splits links into words, paths, queries and options, and decides by host which of them may act
 * on the dashboard. The host tests read their settings on every call and treat a missing host as
 * no match. Other helpers build a signed request through a provider, hand web addresses to the
 * system browser, and produce the HTML shown when a page cannot load.
 */
#include "online/pages/web/OFWebLinks.h"

#include <algorithm>
#include <cctype>

#include "online/client/front/ZaruZudiv.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/Log.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/TextEscapes.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/views/Application.h"
#include "platform/web/WebUrl.h"

namespace OFWebLinks {
namespace {

// The start of a URL's path: past "scheme:" and, when "//" follows, the authority.
size_t pathStart(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return 0;
    size_t at = colon + 1;
    if (url.substr(at, 2) != "//") return at;
    at += 2;
    const size_t end = url.find_first_of("/?#", at);
    return end == std::string_view::npos ? url.size() : end;
}

std::string hostSetting(const char* key) {
    const OFSettings* settings = OFSettings::Instance();
    // An empty result makes isUrlOnHostOf answer false, so missing settings match no URL.
    if (!settings) return {};
    const std::string host = settings->getSettingOr(key);
    std::string lower;
    // Lowercased because the host is later compared with exact equality. The unsigned char cast is
    // needed since std::tolower is undefined for negative values.
    for (char ch : host) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

}  // namespace

// Splits "x:go?a&b" into the word "go" and the parameters "a" and "b", without percent-decoding
// them. Slashes after the colon stay in the word. With no question mark the parameters are left as
// constructed, whereas a trailing one yields a single empty parameter; a second question mark
// rejects the whole command.
std::optional<SchemeCommand> parseSchemeCommand(std::string_view url) {
    const size_t colon = url.find(':');
    const std::string_view specifier = colon == std::string_view::npos ? url : url.substr(colon + 1);
    const size_t question = specifier.find('?');
    SchemeCommand command;
    command.word = std::string(specifier.substr(0, question));
    if (question == std::string_view::npos) return command;
    const std::string_view rest = specifier.substr(question + 1);
    if (rest.find('?') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> parameters;
    size_t start = 0;
    while (true) {
        const size_t amp = rest.find('&', start);
        // Empty pieces are kept so that positions hold: "a&&b" gives three parameters, the middle
        // one empty.
        parameters.emplace_back(rest.substr(start, amp == std::string_view::npos ? rest.npos : amp - start));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    command.parameters = std::move(parameters);
    return command;
}

std::string urlPath(std::string_view url) {
    const size_t start = pathStart(url);
    const size_t end = url.find_first_of("?#", start);
    return std::string(url.substr(start, end == std::string_view::npos ? url.npos : end - start));
}

std::optional<std::string> urlQuery(std::string_view url) {
    const size_t question = url.find('?', pathStart(url));
    if (question == std::string_view::npos) return std::nullopt;
    const size_t hash = url.find('#', question);
    return std::string(
        url.substr(question + 1, hash == std::string_view::npos ? url.npos : hash - question - 1));
}

OFControllerLoader::Params optionsFromQuery(std::string_view query) {
    OFControllerLoader::Params options;
    size_t start = 0;
    // For "a=1&b", size 5, the first piece ends at 3 and the second is clamped to 5; start then
    // becomes 6 and ends the loop. Start may equal the size, after a trailing ampersand, which
    // gives an empty piece that is skipped.
    while (start <= query.size()) {
        const size_t amp = std::min(query.find('&', start), query.size());
        const std::string_view piece = query.substr(start, amp - start);
        if (!piece.empty()) {
            // The split at the first equals sign comes before decoding, so an encoded "%3D" or
            // "%26" stays part of its name or value.
            const size_t equals = piece.find('=');
            if (equals == std::string_view::npos)
                options.emplace_back(core::percentDecoded(piece), "");
            else
                options.emplace_back(core::percentDecoded(piece.substr(0, equals)),
                                     core::percentDecoded(piece.substr(equals + 1)));
        }
        start = amp + 1;
    }
    return options;
}

std::optional<std::string> optionValue(const OFControllerLoader::Params& options, std::string_view key) {
    // When a name occurs more than once, the first one wins.
    for (const auto& [name, value] : options)
        if (name == key) return value;
    return std::nullopt;
}

std::string serviceUrl() {
    const OFSettings* settings = OFSettings::Instance();
    return settings ? settings->getSettingOr("server-url") : std::string();
}

std::string serviceHost() {
    return web::urlHost(serviceUrl());
}

bool isServiceUrl(std::string_view url) {
    const std::string host = serviceHost();
    // The empty check comes first, since otherwise a URL with no host would equal an unset service
    // host.
    return !host.empty() && web::isSecureOrLoopbackUrl(url) && web::urlHost(url) == host;
}

bool isUrlOnHostOf(std::string_view url, const char* setting) {
    const std::string host = hostSetting(setting);
    return !host.empty() && web::isHttpUrl(url) && web::urlHost(url) == host;
}

bool linkMayDriveDashboard(std::string_view pageUrl, const char* who) {
    // What is tested is the address of the page holding the link, not the link itself.
    if (isServiceUrl(pageUrl)) return true;
    core::log("%s: a %s link on a page off the service's host is ignored", who, kScheme);
    return false;
}

bool isStoreOrAffiliateUrl(std::string_view url) {
    return isUrlOnHostOf(url, kStoreHostSetting) || isUrlOnHostOf(url, kAffiliateHostSetting);
}

OFProvider* runningClientProvider() {
    ZaruZudiv* client = ZaruZudiv::sharedInstance();
    return client ? client->provider() : nullptr;
}

std::optional<net::UrlRequest> signedPageRequest(OFProvider& provider, const std::string& path,
                                                 OAuthParameters parameters, std::string* error) {
    core::Ref<OAuthAPIRequestLoader> loader =
        provider.getRequestForAction(path, std::move(parameters), "GET", {}, {});
    // The loader is held in a Ref so its error message can still be read after it fails to give a
    // request. The error text is written only on failure, and the caller may pass null for it.
    std::optional<net::UrlRequest> request = loader ? loader->getConfiguredRequest() : std::nullopt;
    if (!request && error) *error = loader ? loader->errorMessage() : "no request";
    return request;
}

bool openOutside(const std::string& url) {
    if (!web::isHttpUrl(url)) {
        // Only the scheme is logged, not the address.
        core::log("OFWebLinks: not opened outside the dashboard (only http and https are): %s",
                  web::urlScheme(url).c_str());
        return false;
    }
    // False covers both a refused scheme and a browser that did not start, but only the latter
    // shows the alert.
    if (ui::Application::sharedApplication().openURL(url)) return true;
    // The desktop could not start a browser: the player gets the address to open by hand.
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
            kCannotOpenTitle, std::string(kCannotOpenMessage) + url, nullptr, "OK", {}))
        alert->show();
    return false;
}

std::string errorPage(std::string_view bodyHtml) {
    // The body is inserted as markup without escaping, so callers must escape any plain text
    // first, as failureErrorPage does.
    return std::string(
               "<html>\t<head>\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; "
               "charset=iso-8859-1\">"
               "\t\t<meta name=\"viewport\" content=\"width=device-width, user-scalable=no\" />\t</head>"
               "\t<body bgcolor=\"#000000\" style=\"width:100%;height:480px;margin:0px;padding:0px; "
               "color: white; font-family: Helvetica\">\t\t<table width=\"100%\" height=\"480\">"
               "\t\t\t<tr valign=\"middle\">\t\t\t\t<td align=\"center\" style=\"padding: 0px "
               "16px\">") +
           std::string(bodyHtml) + "</td>\t\t\t</tr>\t\t</table>\t</body></html>";
}

std::string offlineErrorPage() {
    return errorPage(
        "You must be connected to the Internet.<br /><br /><i style=\"color: gray\">Try again once you're "
        "online.</i>");
}

std::string failureErrorPage(std::string_view description) {
    return errorPage(
        "Oops! An Error Occurred. Press the Back button to return to the previous screen.<br /><br /><i "
        "style=\"color: gray\">" +
        core::markupEscaped(description) + "</i>");
}

}  // namespace OFWebLinks
