#include "app/CrawlRules.h"

#include <algorithm>
#include <string>

#include "platform/web/WebUrl.h"

namespace app {

namespace {

constexpr std::string_view kTestDomain = ".test";

bool isUnderTestDomain(std::string_view host) {
    return host.size() > kTestDomain.size() && host.substr(host.size() - kTestDomain.size()) == kTestDomain;
}

}  // namespace

bool isLocalTestServer(std::string_view serverUrl, const std::vector<net::HostMapping>& hostMap) {
    if (!web::isHttpUrl(serverUrl)) return false;
    const std::string host = web::urlHost(serverUrl);
    if (host.empty()) return false;
    if (web::isLoopbackHost(host)) return true;
    if (!isUnderTestDomain(host)) return false;
    return std::any_of(hostMap.begin(), hostMap.end(), [&](const net::HostMapping& mapping) {
        const bool bareV6 = mapping.address.find(':') != std::string::npos && mapping.address.front() != '[';
        const std::string address = bareV6 ? "[" + mapping.address + "]" : mapping.address;
        return web::urlHost("http://" + mapping.host + "/") == host && web::isLoopbackHost(address);
    });
}

int32_t sheetAnswer(int32_t count, int32_t cancel, int32_t destructive) {
    if (cancel >= 0 && cancel < count && cancel != destructive) return cancel;
    for (int32_t i = 0; i < count; ++i)
        if (i != destructive) return i;
    return -1;
}

}  // namespace app
