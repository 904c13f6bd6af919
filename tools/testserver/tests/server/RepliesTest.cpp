// Reply templates: their statuses and bodies, XML checked for
// well-formedness (raw bodies are not), and text escaped where it enters XML.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/testserver/Message.h"

namespace testserver {
namespace {

// Builds replies directly, with no server or connection, and inspects the resulting status, body
// and headers. The first test covers the ready-made templates, the second the difference between
// Reply::xml, which throws on malformed text, and Reply::raw, which takes it as it is.
TEST(TestServerReplies, TemplatesCarryTheirStatusAndBody) {
    struct Case {
        Reply reply;
        int status;
        const char* body;
    } cases[] = {
        {Reply::oauthProblem("token_expired"), 401, "oauth_problem=token_expired"},
        {Reply::upgradeRequired("Update %@ now <b>"), 426,
         "<errors><error_message>Update %@ now &lt;b&gt;</error_message></errors>"},
        {Reply::formErrors({{"name", "is taken"}, {"email", "a\"b"}}), 422,
         "<errors><error field=\"name\" reason=\"is taken\"/><error field=\"email\" "
         "reason=\"a&quot;b\"/></errors>"},
        {Reply::extendedCredentials({"FbauthCredential"}), 430,
         "<errors><FbauthCredential>extended_credentials</FbauthCredential></errors>"},
        {Reply::maintenance("<p>Back soon</p>"), 450, "<p>Back soon</p>"},
        {Reply::redirect(302, "https://api.zz.test:1/x"), 302, ""},
        {Reply::status(204), 204, ""},
    };
    // Bodies are compared whole, so the order of the error fields and the absence of whitespace
    // between elements count too.
    for (const Case& c : cases) {
        EXPECT_EQ(c.reply.statusCode, c.status);
        EXPECT_EQ(c.reply.body, c.body);
    }
    // Index 5 is the redirect row, counted from zero; a row inserted above it shifts the index.
    EXPECT_EQ(*findHeader(cases[5].reply.headers, "location"), "https://api.zz.test:1/x");
}

TEST(TestServerReplies, XmlRepliesMustBeWellFormedRawOnesNeedNot) {
    // In turn: an unclosed element, a mismatched end tag, no document at all, an undeclared entity
    // and two root elements.
    for (const char* bad : {"<a>", "<a></b>", "", "<a>&nosuch;</a>", "<a/><b/>"})
        EXPECT_THROW(Reply::xml(bad), std::invalid_argument) << bad;
    EXPECT_NO_THROW(Reply::xml("<?xml version=\"1.0\"?><resources><x>&amp;</x></resources>"));
    // This is the text that Reply::xml refuses above; declaring an XML content type does not bring
    // the check back.
    EXPECT_EQ(Reply::raw("<a>", "application/xml").body, "<a>");
}

}  // namespace
}  // namespace testserver
