// The script bridge's recogniser: the table's calls with their literal
// arguments, texts that are not exactly one call (an argument that is not a
// literal, a second statement, an unknown name), and string literals made
// by core::quotedLiteral with a single quote read back as they were.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/TextEscapes.h"
#include "platform/web/ScriptBridge.h"

namespace {

using web::parseScript;
using web::ScriptCall;
using web::ScriptCommand;

// Each row gives a script and the whole ScriptCall it must produce. The first string takes a name,
// either an attribute's or the object before `.blur()`, and the second takes the value. A string
// the call has no use for must come back empty.
TEST(ScriptBridge, RecognisesTheTableWithLiteralArguments) {
    struct Row {
        const char* script;
        ScriptCall call;
    };
    const Row rows[] = {
        {"document.title", {ScriptCommand::DocumentTitle, "", ""}},
        {" document.body.className ;", {ScriptCommand::BodyClassName, "", ""}},
        {"document.body.setAttribute('orientation', 90);",
         {ScriptCommand::SetBodyAttribute, "orientation", "90"}},
        {"document.body.setAttribute(\"dir\", \"rtl\")", {ScriptCommand::SetBodyAttribute, "dir", "rtl"}},
        {"document.body.removeAttribute('orientation');",
         {ScriptCommand::RemoveBodyAttribute, "orientation", ""}},
        {"email.blur();", {ScriptCommand::Blur, "email", ""}},
        {"setOrientation('portrait')", {ScriptCommand::SetOrientation, "", "portrait"}},
        {"setOrientation('landscape')", {ScriptCommand::SetOrientation, "", "landscape"}},
        {"OF.navigateToUrl('https://api.zz.test/webnav/b.html', {})",
         {ScriptCommand::NavigateToUrl, "", "https://api.zz.test/webnav/b.html"}},
        {"OF.navigateToUrl('https://h/it\\'s \\u00e9\\x41', {})",
         {ScriptCommand::NavigateToUrl, "",
          "https://h/it's \xC3\xA9"
          "A"}},
        {"OF.navigateToUrl(\"https://h/a'b\")", {ScriptCommand::NavigateToUrl, "", "https://h/a'b"}},
        {"OF.goBack()", {ScriptCommand::GoBack, "", ""}},
        {"OF.tappedBarButton();", {ScriptCommand::TappedBarButton, "", ""}},
        {"OF.flags.globalBarButton", {ScriptCommand::GlobalBarButtonFlag, "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const std::optional<ScriptCall> call = parseScript(row.script);
        // Ends the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(call);
        EXPECT_EQ(*call, row.call);
    }
}

TEST(ScriptBridge, AnythingButExactlyOneCallIsNone) {
    const char* const scripts[] = {
        "",
        "document.cookie",
        "document.title; alert(1)",
        "OF.navigateToUrl('https://h/', {}); evil()",
        "OF.navigateToUrl('https://h/' + document.cookie, {})",
        "OF.navigateToUrl('https://h/'', {})",   // a quote spliced in, unescaped
        "OF.navigateToUrl('https://h/\\', {})",  // the escape eats the closing quote
        "OF.navigateToUrl('line\nbreak', {})",
        "OF.navigateToUrl('a', {x: 1})",
        "OF.navigateToUrl(url, {})",
        "OF.goBack(1)",
        "OF.flags.other",
        "setOrientation('upside down')",
        "setOrientation(portrait)",
        "document.body.setAttribute('orientation')",
        "document.body.setAttribute('a', b)",
        "window.location = 'https://h/'",
        "email.focus()",
        "OF.navigateToUrl('\\u12', {})",
        "OF.navigateToUrl('\\ud800', {})",
        "OF.navigateToUrl('\\1', {})",
    };
    for (const char* script : scripts) EXPECT_FALSE(parseScript(script)) << script;
}

TEST(ScriptBridge, StringLiteralsReadBackAsWritten) {
    const std::string texts[] = {
        "https://api.zz.test/webnav/page.html?a=1&b=2",
        "it's a \"quote\"",
        "back\\slash and ') ; evil(); ('",
        std::string("line\nbreak\rreturn\ttab\x01\x7f"),
        "caf\xC3\xA9 \xF0\x9F\x9A\x97",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // quotedLiteral adds the surrounding quotes itself, so none are written here.
        const std::string script = "OF.navigateToUrl(" + core::quotedLiteral(text, '\'') + ", {})";
        const std::optional<ScriptCall> call = parseScript(script);
        ASSERT_TRUE(call) << script;
        EXPECT_EQ(call->value, text);
    }
    // Fixes the exact spelling, which the round trip above can't do: it would pass with any escape
    // that parseScript decodes to a quote.
    EXPECT_EQ(core::quotedLiteral("a'b", '\''), "'a\\'b'");
}

}  // namespace
