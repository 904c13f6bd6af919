/*
 * Answers four separate questions for the crawl: whether a server is a local test server, which
 * button answers a sheet, whether a request removes something, and whether a row may do nothing
 * when tapped. Each answer depends on the arguments alone, and the only lasting data are constant
 * tables.
 */
#include "app/CrawlRules.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "platform/web/WebUrl.h"

namespace app {

namespace {

// The leading dot makes a whole label match: "latest" does not end in it.
constexpr std::string_view kTestDomain = ".test";

bool isUnderTestDomain(std::string_view host) {
    // The size test comes first so that the subtraction cannot wrap. "game.test" has 9 characters,
    // and its last 5 match; ".test" alone is refused.
    return host.size() > kTestDomain.size() && host.substr(host.size() - kTestDomain.size()) == kTestDomain;
}

}  // namespace

bool isLocalTestServer(std::string_view serverUrl, const std::vector<net::HostMapping>& hostMap) {
    if (!web::isHttpUrl(serverUrl)) return false;
    const std::string host = web::urlHost(serverUrl);
    if (host.empty()) return false;
    if (web::isLoopbackHost(host)) return true;
    if (!isUnderTestDomain(host)) return false;
    // A test name needs a mapping to loopback as well, so an empty map refuses it.
    return std::any_of(hostMap.begin(), hostMap.end(), [&](const net::HostMapping& mapping) {
        const bool bareV6 = mapping.address.find(':') != std::string::npos && mapping.address.front() != '[';
        const std::string address = bareV6 ? "[" + mapping.address + "]" : mapping.address;
        return web::urlHost("http://" + mapping.host + "/") == host && web::isLoopbackHost(address);
    });
}

int32_t sheetAnswer(int32_t count, int32_t cancel, int32_t destructive) {
    // With 3 buttons, cancel 2 and destructive 0 the answer is 2; without a cancel button it is 1.
    if (cancel >= 0 && cancel < count && cancel != destructive) return cancel;
    for (int32_t i = 0; i < count; ++i)
        if (i != destructive) return i;
    return -1;
}

namespace {

// The parts of a path that remove, each a whole part or its start before
// "_" or ".": "remove.xml", "remove_from_device.xml".
constexpr std::string_view kRemovingWords[] = {"remove", "unlink",      "delete", "destroy",
                                               "leave",  "unsubscribe", "ignore"};

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool partRemoves(std::string_view part) {
    return std::any_of(std::begin(kRemovingWords), std::end(kRemovingWords), [&](std::string_view word) {
        // "remove.xml" matches at its dot, "remover" does not. The size test keeps the index in
        // range.
        return part.substr(0, word.size()) == word &&
               (part.size() == word.size() || part[word.size()] == '_' || part[word.size()] == '.');
    });
}

}  // namespace

std::optional<std::string> removalIn(std::string_view method, std::string_view url, std::string_view body) {
    if (lowered(method) == "delete") return "it is a DELETE";
    const std::string address = lowered(url);
    const size_t query = address.find_first_of("?#");
    if (lowered(body).find("_method=delete") != std::string::npos ||
        (query != std::string::npos && address.find("_method=delete", query) != std::string::npos))
        return "it stands in for a DELETE (_method=delete)";
    const size_t scheme = address.find("://");
    const size_t pathStart = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    // A slash at or after the query is no path. Without a query, npos exceeds any position.
    if (pathStart == std::string::npos || pathStart >= query) return std::nullopt;
    std::string_view path = std::string_view(address).substr(pathStart, query - pathStart);
    while (!path.empty()) {
        path.remove_prefix(1);
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (partRemoves(part)) return "its path's part \"" + std::string(part) + "\" removes";
        // Must stop here, as removing npos characters would be undefined.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash);
    }
    return std::nullopt;
}

const std::vector<QuietRowRule>& quietRowRules() {
    // Built once and kept, so the pointers quietRowRule returns stay valid.
    static const std::vector<QuietRowRule> rules = {
        {"switch row", [](const QuietRow& row) { return row.holdsSwitch; }},
        {"list end",
         [](const QuietRow& row) {
             return row.cellKind == "TableSequenceControllerLoadMore" && row.text == "No More To Load";
         }},
        {"achievement", [](const QuietRow& row) { return row.pageClass == "OFAchievementListController"; }},
        {"section header", [](const QuietRow& row) { return row.cellKind == "DefaultLeading"; }},
    };
    return rules;
}

const QuietRowRule* quietRowRule(const QuietRow& row) {
    // Iterates by reference, since the address of a copy would dangle. The first match names the
    // rule.
    for (const QuietRowRule& rule : quietRowRules())
        if (rule.allows(row)) return &rule;
    return nullptr;
}

}  // namespace app
