// Markup escaping and quoted literals: every character each form changes,
// in both apostrophe forms and with either quote character, and the bytes
// they leave alone (UTF-8, the other quote).
#include "platform/core/TextEscapes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(TextEscapes, EachFormChangesItsCharactersAndNothingElse) {
    struct Case {
        std::string text;
        // The expected results, in the order the rows give them: markup with the default
        // apostrophe form, markup with the XML one, then the literal in each quote character.
        std::string html, xml, doubleQuoted, singleQuoted;
    };
    // In the third row the two markup forms differ only in the apostrophe, and each literal puts a
    // backslash only before its own quote character. The fourth shows that an existing entity is
    // escaped again. The last needs the s suffix: its text starts with a zero byte, where a plain
    // C string would end.
    const Case cases[] = {
        {"", "", "", "\"\"", "''"},
        {"plain Zo\xC3\xAB", "plain Zo\xC3\xAB", "plain Zo\xC3\xAB", "\"plain Zo\xC3\xAB\"",
         "'plain Zo\xC3\xAB'"},
        {"<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;",
         "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;", "\"<a href=\\\"x\\\">&'</a>\"",
         "'<a href=\"x\">&\\'</a>'"},
        {"&amp;", "&amp;amp;", "&amp;amp;", "\"&amp;\"", "'&amp;'"},
        {"a\\b\nc\rd\te", "a\\b\nc\rd\te", "a\\b\nc\rd\te", "\"a\\\\b\\nc\\rd\\te\"", "'a\\\\b\\nc\\rd\\te'"},
        {"\0\x01\x1f\x7f "s, "\0\x01\x1f\x7f "s, "\0\x01\x1f\x7f "s, "\"\\u0000\\u0001\\u001f\\u007f \"",
         "'\\u0000\\u0001\\u001f\\u007f '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doubleQuoted);
        EXPECT_EQ(core::markupEscaped(c.text), c.html);
        EXPECT_EQ(core::markupEscaped(c.text, core::Apostrophe::xml), c.xml);
        EXPECT_EQ(core::quotedLiteral(c.text), c.doubleQuoted);
        EXPECT_EQ(core::quotedLiteral(c.text, '\''), c.singleQuoted);
        // Starting from "x" shows that both append functions keep what the string already holds.
        std::string appended = "x";
        core::appendQuotedLiteral(appended, c.text);
        core::appendMarkupEscaped(appended, c.text, core::Apostrophe::xml);
        EXPECT_EQ(appended, "x" + c.doubleQuoted + c.xml);
    }
}

}  // namespace
