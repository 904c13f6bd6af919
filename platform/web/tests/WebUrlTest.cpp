// URL helpers: references made absolute (RFC 3986 section 5's examples),
// schemes and hosts as the navigation rules read them, and HTML escaping of
// text.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/TextEscapes.h"
#include "platform/web/WebUrl.h"

namespace {

// A relative path replaces what follows the base's last slash, so "g" drops both "d;p" and the
// query. A lone query keeps "d;p", and a lone fragment keeps the query too. References with a
// scheme of their own come back unchanged.
TEST(WebUrl, ResolvesReferencesAgainstABase) {
    const std::string base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"../g", "http://a/b/g"},
        {"../../g", "http://a/g"},
        {"zaruzudiv:push?Leaderboard", "zaruzudiv:push?Leaderboard"},
        {"https://store.zz.test/x", "https://store.zz.test/x"},
    };
    for (const auto& [reference, expected] : cases)
        EXPECT_EQ(web::resolveUrl(base, reference), expected) << reference;
    EXPECT_EQ(web::resolveUrl("", "relative.html"), "relative.html") << "no base: left as it is";
}

// Schemes and hosts come back in lower case, without port or user name, while an IPv6 host keeps
// its brackets.
TEST(WebUrl, SchemesAndHosts) {
    EXPECT_EQ(web::urlScheme("HTTPS://Api.ZZ.test:8443/x"), "https");
    EXPECT_EQ(web::urlHost("HTTPS://Api.ZZ.test:8443/x"), "api.zz.test");
    EXPECT_EQ(web::urlHost("https://user:pw@store.zz.test/app"), "store.zz.test");
    EXPECT_EQ(web::urlHost("http://[::1]:80/"), "[::1]");
    EXPECT_EQ(web::urlScheme("zaruzudiv://action/alert?title=Hi"), "zaruzudiv");
    EXPECT_EQ(web::urlHost("zaruzudiv://action/alert?title=Hi"), "action");
    // Without "//" after the scheme there is no host part, so the host is empty.
    EXPECT_EQ(web::urlHost("zaruzudiv:push?Leaderboard"), "");
    EXPECT_EQ(web::urlScheme("fbauth:cancel"), "fbauth");
    // A slash before the colon makes this a path, not a scheme; in the next case the scheme is
    // refused because it starts with a digit.
    EXPECT_EQ(web::urlScheme("/relative:thing"), "");
    EXPECT_EQ(web::urlScheme("1http://x"), "");
    EXPECT_TRUE(web::isHttpUrl("http://a/"));
    EXPECT_TRUE(web::isHttpUrl("https://a"));
    // An http or https scheme is not enough: the host must not be empty.
    EXPECT_FALSE(web::isHttpUrl("https:///nohost"));
    EXPECT_FALSE(web::isHttpUrl("fbauth://success"));
    EXPECT_FALSE(web::isHttpUrl("about:blank"));
}

TEST(WebUrl, OnlyHttpsOrLoopbackIsTrusted) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.zz.test/x", true},
        {"HTTPS://API.ZZ.TEST:8443/x", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.9.9.9/", true},
        {"http://localhost/x", true},
        {"http://[::1]:80/", true},
        {"http://api.zz.test/x", false},
        {"http://128.0.0.1/", false},
        {"http://[::2]/", false},
        {"http://localhost.evil.test/", false},
        {"http://127.0.0.1.evil.test/", false},
        {"https:///nohost", false},
        {"ftp://127.0.0.1/", false},
        {"fbauth://success", false},
    };
    for (const auto& [url, trusted] : cases) EXPECT_EQ(web::isSecureOrLoopbackUrl(url), trusted) << url;
}

TEST(WebUrl, EscapesText) {
    // Both kinds of quote are escaped as well as the angle brackets, and the ampersands of the new
    // escapes are not escaped again.
    EXPECT_EQ(core::markupEscaped("<script>alert('x & \"y\"')</script>"),
              "&lt;script&gt;alert(&#39;x &amp; &quot;y&quot;&#39;)&lt;/script&gt;");
}

}  // namespace
