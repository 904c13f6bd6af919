// The process-wide registries of the network layer: the host map's parsing
// of its environment form, lookups (newest wins, host ignoring case) and
// reset keeping nothing a call added; the cookie store's matching of domain,
// subdomains, path, Secure and expiry, and deleting by name.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/net/CookieStore.h"
#include "platform/net/TrustRegistry.h"

namespace {

using net::Cookie;
using net::CookieStore;
using net::TrustRegistry;

TEST(TrustRegistry, HostMapEntriesAreParsedOrRejected) {
    std::vector<std::string> rejected;
    // Commas separate the entries, and the address is all that follows the second colon, so
    // "blob.zz.test:8443:::1" yields port 8443 and "::1". The refused ones have no colons, an
    // empty host, a port outside 1 to 65535 (0, 70000), a port with a trailing letter (12x) or an
    // empty address.
    auto map = TrustRegistry::parseHostMap(
        "api.zz.test:443:127.0.0.1,bad,:1:127.0.0.1,h:0:127.0.0.1,h:70000:1.2.3.4,h:12x:127.0.0.1,h:5:,"
        "blob.zz.test:8443:::1",
        &rejected);
    // Stops the test here on a wrong count, since map[0] and map[1] are read next.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].host, "api.zz.test");
    EXPECT_EQ(map[0].port, 443);
    EXPECT_EQ(map[0].address, "127.0.0.1");
    EXPECT_EQ(map[1].address, "::1");
    // Each refused entry comes back whole and in input order, and does not stop the valid one
    // after it from being parsed.
    EXPECT_EQ(rejected, (std::vector<std::string>{"bad", ":1:127.0.0.1", "h:0:127.0.0.1", "h:70000:1.2.3.4",
                                                  "h:12x:127.0.0.1", "h:5:"}));
}

TEST(TrustRegistry, LookupsAndReset) {
    // Both calls name the same host, as case is ignored, so the second mapping wins; the port
    // belongs to the key, so 11 finds nothing.
    TrustRegistry::mapHost("Api.zz.test", 10, "127.0.0.2");
    TrustRegistry::mapHost("api.zz.test", 10, "127.0.0.3");
    EXPECT_EQ(TrustRegistry::addressFor("API.ZZ.TEST", 10), "127.0.0.3");
    EXPECT_FALSE(TrustRegistry::addressFor("api.zz.test", 11));
    // The text is accepted here without complaint; that it holds no certificate shows only in the
    // count of 0 from addAnchorsTo.
    TrustRegistry::addAnchor("not a certificate");
    X509_STORE* store = X509_STORE_new();
    EXPECT_EQ(TrustRegistry::addAnchorsTo(store), 0);  // no PEM certificate in it
    X509_STORE_free(store);
    TrustRegistry::reset();
    EXPECT_FALSE(TrustRegistry::addressFor("api.zz.test", 10));
    EXPECT_TRUE(TrustRegistry::anchors().empty());
}

// With expires left at 0 the cookie has no expiry time: "host" below is returned, while "old",
// whose time has passed, is not.
Cookie cookie(std::string name, std::string domain, bool subdomains, std::string path, bool secure,
              int64_t expires = 0) {
    Cookie c;
    c.name = std::move(name);
    c.value = "v";
    c.domain = std::move(domain);
    c.includeSubdomains = subdomains;
    c.path = std::move(path);
    c.secure = secure;
    c.expires = expires;
    return c;
}

std::vector<std::string> namesFor(const std::string& url) {
    std::vector<std::string> names;
    for (const Cookie& c : CookieStore::shared().cookiesForUrl(url)) names.push_back(c.name);
    // Sorted so that the expected lists do not depend on the store's order; a cookie returned
    // twice would still show as a repeated name.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CookieStore, CookiesMatchDomainPathSchemeAndExpiry) {
    CookieStore& store = CookieStore::shared();
    // The store is shared by the whole process, so the test empties it before and after.
    store.removeAll();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    store.setCookie(cookie("host", "api.zz.test", false, "/", false));
    store.setCookie(cookie("wide", "zz.test", true, "/", false));
    store.setCookie(cookie("secure", "api.zz.test", false, "/", true));
    store.setCookie(cookie("deep", "api.zz.test", false, "/users", false));
    store.setCookie(cookie("old", "api.zz.test", false, "/", false, now - 10));
    store.setCookie(cookie("later", "api.zz.test", false, "/", false, now + 3600));
    // The port (4) plays no part in matching. Path "/users" covers "/users/1.xml" but not
    // "/usersX", and domain "zz.test" covers "blob.zz.test" but not "evilzz.test", which merely
    // ends in the same letters. Plain http loses "secure".
    struct Case {
        const char* url;
        std::vector<std::string> names;
    } cases[] = {
        {"https://api.zz.test:4/x", {"host", "later", "secure", "wide"}},
        {"http://api.zz.test:4/x", {"host", "later", "wide"}},
        {"https://api.zz.test/users/1.xml", {"deep", "host", "later", "secure", "wide"}},
        {"https://api.zz.test/usersX", {"host", "later", "secure", "wide"}},
        {"https://blob.zz.test/", {"wide"}},
        {"https://evilzz.test/", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(namesFor(c.url), c.names) << c.url;

    // Replaced by domain, path and name; deleted by name.
    Cookie changed = cookie("host", "api.zz.test", false, "/", false);
    changed.value = "w";
    store.setCookie(changed);
    auto hostCookies = store.cookiesForUrl("http://api.zz.test/");
    ASSERT_FALSE(hostCookies.empty());
    EXPECT_EQ(std::count_if(hostCookies.begin(), hostCookies.end(),
                            [](const Cookie& c) { return c.name == "host"; }),
              1);
    store.deleteCookies("host");
    // "wide" was stored under zz.test, so naming other.test leaves it in place.
    store.deleteCookies("wide", "other.test");  // another domain: kept
    EXPECT_EQ(namesFor("http://api.zz.test/x"), (std::vector<std::string>{"later", "wide"}));
    store.removeAll();
    EXPECT_TRUE(store.cookies().empty());
}

}  // namespace
