// The style sheets a page names, found before it is built: each address
// once, in document order, however many imports there are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/StyleSheetAddresses.h"

namespace {

constexpr gfx::Size kAddressesViewport{320, 480};

TEST(StyleSheetAddresses, EachSheetOnceInDocumentOrder) {
    std::vector<web::StyleReference> references = {
        {true, "site.css", "", ""},
        {false, "@import 'a.css'; @import url(site.css); @import url(b.css);", "", ""},
        {true, "wide.css", "(min-width: 600px)", ""},
        {false, "@import 'a.css';", "", "https://other.zz.test/x/"},
    };
    EXPECT_EQ(web::styleSheetsToFetch(references, "https://api.zz.test/p/page.html", kAddressesViewport),
              (std::vector<std::string>{"https://api.zz.test/p/site.css", "https://api.zz.test/p/a.css",
                                        "https://api.zz.test/p/b.css", "https://other.zz.test/x/a.css"}));
}

// 200,000 imports (4 MB of them) in one style element: before, each new
// address was looked for among all before it (1.7 s for 40,000 in a
// release build; here some minutes), now in a set.
TEST(StyleSheetAddresses, ManyImportsAreListedInLinearTime) {
    constexpr int kImports = 200000;
    web::StyleReference style;
    for (int i = 0; i < kImports; ++i)
        style.text += "@import '" + std::to_string(i % (kImports / 2)) + ".css';";
    size_t looks = 0;
    const std::vector<std::string> sheets =
        web::styleSheetsToFetch({style}, "https://api.zz.test/", kAddressesViewport, &looks);
    ASSERT_EQ(sheets.size(), size_t(kImports / 2));
    // Every look at an address found is counted, whatever code makes it:
    // each import's address hashed, each repeat compared with the one found
    // before, each address handed out; a search of those found before, put
    // back beside the set, counts each address it passes (some five thousand
    // million here).
    EXPECT_GE(looks, size_t(kImports + kImports / 2 + kImports / 2));
    EXPECT_LE(looks, size_t(3 * kImports));
    EXPECT_EQ(sheets.front(), "https://api.zz.test/0.css");
    EXPECT_EQ(sheets.back(), "https://api.zz.test/99999.css");
}

}  // namespace
