// The connector's texts without a network: signatures, the multipart body,
// reply parsing and the URL helpers.
#include <gtest/gtest.h>

#include <optional>

#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBUrls.h"
#include "online/fanbase/FBXMLHandler.h"
#include "online/fanbase/testing/HostileReplies.h"
#include "platform/core/testing/AllocFailure.h"
#include "platform/core/testing/Isolated.h"
#include "platform/net/Md5.h"

namespace {

// Hashes a text written out by the test, so the signature checks pin the exact string that
// generateSig has to put together.
std::string md5Hex(const std::string& text) {
    return net::Md5::hex(net::Md5::digest(text));
}

TEST(FanbaseSignature, DigestsSortedPairsThenSecret) {
    // Names sort without regard to case; the secret follows the last pair.
    EXPECT_EQ(FBRequest::generateSig({{"b", "2"}, {"A", "1"}, {"method", "x"}}, "s3cr3t"),
              md5Hex("A=1b=2method=xs3cr3t"));
    // An empty secret adds nothing after the last pair, and the signature is still made.
    EXPECT_EQ(FBRequest::generateSig({{"b", "2"}, {"A", "1"}, {"method", "x"}}, ""),
              md5Hex("A=1b=2method=x"));
    // Byte order would put the capitals first: Mid, Zeta, alpha. Ignoring case gives alpha, Mid,
    // Zeta. The é goes into the digest as its raw bytes, not percent-escaped.
    EXPECT_EQ(FBRequest::generateSig({{"Zeta", "z"}, {"alpha", "a"}, {"Mid", "é"}}, "k"),
              md5Hex("alpha=aMid=éZeta=zk"));
    // Without parameters the secret alone is hashed.
    EXPECT_EQ(FBRequest::generateSig({}, "only"), md5Hex("only"));
    EXPECT_EQ(FBRequest::generateSig({{"a", "1"}}, "x").size(), 32u);
}

TEST(FanbaseMultipart, EveryPartThenTheClosingDelimiter) {
    const std::string b = FBRequest::kBoundary;
    // A null data pointer gives a body of text parts alone.
    std::optional<std::string> body = FBRequest::generatePostBody({{"a", "1"}, {"m", "x y"}}, nullptr);
    ASSERT_TRUE(body);
    // A part is the delimiter, its header, an empty line, the value and a line break. The last
    // delimiter differs from the others by its two trailing hyphens, which tell the reader that no
    // part follows.
    EXPECT_EQ(*body, "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b +
                         "\r\nContent-Disposition: form-data; name=\"m\"\r\n\r\nx y\r\n--" + b + "--\r\n");

    // The eight bytes are the PNG signature; the length is given explicitly so that the string is
    // built from exactly these bytes.
    FBDataParam png{FBDataParam::Kind::Image, std::string("\x89PNG\r\n\x1a\n", 8)};
    body = FBRequest::generatePostBody({{"a", "1"}}, &png);
    ASSERT_TRUE(body);
    EXPECT_NE(body->find("filename=\"photo\"\r\nContent-Type: image/png\r\n\r\n\x89PNG"), std::string::npos);
    // The file's bytes need their own line break before the closing delimiter, just as a text
    // value does.
    EXPECT_TRUE(body->ends_with("\r\n--" + b + "--\r\n"));

    // Data of no known type goes out as content/unknown with the file name "data". With no
    // parameters, it is the sole part of the body.
    FBDataParam raw{FBDataParam::Kind::Data, "bytes"};
    body = FBRequest::generatePostBody({}, &raw);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "--" + b +
                         "\r\nContent-Disposition: form-data; filename=\"data\"\r\nContent-Type: "
                         "content/unknown\r\n\r\nbytes\r\n--" +
                         b + "--\r\n");

    // A value holding the boundary would cut the body in two: refused.
    EXPECT_FALSE(FBRequest::generatePostBody({{"a", "x\r\n--" + b + "\r\nevil"}}, nullptr));
    // A quote in a name would end the name="..." attribute early, so no body is made.
    EXPECT_FALSE(FBRequest::generatePostBody({{"a\"b", "1"}}, nullptr));
}

TEST(FanbaseReplies, ValuesFromElements) {
    // list="true" on the root makes the result an array with one entry per child. The user element
    // becomes the dictionary {uid: "5"}, and the number stays text.
    auto parsed = FBRequest::parseXMLResponse(
        "<?xml version=\"1.0\"?><users_getInfo_response list=\"true\"><user><uid>5</uid></user>"
        "</users_getInfo_response>",
        "sn-api.zz.test");
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.rootName, "users_getInfo_response");
    ASSERT_TRUE(parsed.result.isArray());
    ASSERT_EQ(parsed.result.getArray()->size(), 1u);
    EXPECT_EQ(parsed.result.getArray()->at(0).getDictionary()->at("uid").asString().view(), "5");

    // The line break and spaces between the children are layout: the root still reads as a
    // dictionary.
    parsed = FBRequest::parseXMLResponse(
        "<a>\n  <b>one</b><b>two</b><c>  </c><d list=\"true\"><e>x</e></d></a>", "h");
    ASSERT_FALSE(parsed.error);
    // This refers into parsed.result, so it must not be used after parsed is assigned again below.
    const core::Value::Dictionary& a = *parsed.result.getDictionary();
    EXPECT_EQ(a.at("b").asString().view(), "two");  // a later child replaces an earlier one
    EXPECT_TRUE(a.at("c").isNull());                // white space only
    // Text directly inside a list's child: {name: text}.
    EXPECT_EQ(a.at("d").getArray()->at(0).getDictionary()->at("e").asString().view(), "x");

    // The root follows the same rules as its descendants: white space alone gives null, and text
    // gives a string.
    parsed = FBRequest::parseXMLResponse("<blank>   </blank>", "h");
    EXPECT_TRUE(parsed.result.isNull());
    parsed = FBRequest::parseXMLResponse("<n>42</n>", "h");
    EXPECT_EQ(parsed.result.asString().view(), "42");
}

TEST(FanbaseReplies, ErrorResponseAndMalformedXmlAreFailures) {
    // An error_response root turns into an error rather than a value. The code is read as a
    // number, the domain is the host passed in, and the echoed request arguments are kept apart in
    // requestArgs.
    auto parsed = FBRequest::parseXMLResponse(
        "<error_response><error_code>102</error_code><error_msg>Session key invalid</error_msg>"
        "<request_args list=\"true\"><arg><key>method</key><value>x</value></arg></request_args>"
        "</error_response>",
        "sn-api.zz.test");
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->domain, "sn-api.zz.test");
    EXPECT_EQ(parsed.error->code, 102);
    EXPECT_EQ(parsed.error->message, "Session key invalid");
    EXPECT_TRUE(parsed.requestArgs.isArray());

    // A missing error_msg leaves the message empty; the code is still reported.
    parsed = FBRequest::parseXMLResponse("<error_response><error_code>7</error_code></error_response>", "h");
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->code, 7);
    EXPECT_EQ(parsed.error->message, "");

    // In turn: tags that do not match, no input at all, text without an element, and a root that
    // is never closed.
    for (const char* bad : {"<a><b></a>", "", "not xml", "<html><body>500</body>"}) {
        parsed = FBRequest::parseXMLResponse(bad, "h");
        ASSERT_TRUE(parsed.error) << bad;
        // The XML domain, not the host "h", lets a caller tell an unreadable reply from an error
        // the server reported.
        EXPECT_EQ(parsed.error->domain, kFBXmlErrorDomain) << bad;
    }
}

// Memory running out at each allocation of a reply's parse in turn: the
// parse lets std::bad_alloc out, or fails with an error, or gives the values
// of the whole reply; never values in part, nothing leaked.
TEST(FanbaseReplies, RunningOutOfMemoryAnywhereIsReported) {
    // The long texts are meant to need heap blocks of their own, and the nested lists and
    // dictionaries add more, so the sweep meets failures at many stages of the parse.
    const std::string reply =
        "<?xml version=\"1.0\"?><users_getInfo_response list=\"true\">"
        "<user><uid>5</uid><name>A name long enough to own a block of memory</name>"
        "<affiliations list=\"true\"><affiliation><nid>1</nid></affiliation></affiliations></user>"
        "<user><uid>6</uid><status><message>a status message long enough to own a block</message></status>"
        "</user></users_getInfo_response>";
    // Parsed before the sweep, with no allocation made to fail, as the measure for complete
    // results.
    const FBRequest::Parsed whole = FBRequest::parseXMLResponse(reply, "h");
    ASSERT_FALSE(whole.error);
    // Kept outside the action so that the second lambda can examine what the run left behind.
    std::optional<FBRequest::Parsed> parsed;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            // Emptied first, or a run that throws would leave the previous run's result in place.
            parsed.reset();
            parsed = FBRequest::parseXMLResponse(reply, "h");
        },
        [&](const core::testing::FailedAllocationRun& run) {
            // The exception reaching the caller is an accepted outcome, and there is then no
            // result to compare.
            if (run.threwBadAlloc) return true;
            EXPECT_TRUE(parsed) << "allocation " << run.nth;
            if (!parsed) return false;
            if (parsed->error) {
                // The reply is well formed, so an error is acceptable only when an allocation was
                // really made to fail.
                EXPECT_TRUE(run.fired) << parsed->error->message;
                EXPECT_EQ(parsed->error->domain, kFBXmlErrorDomain);
            } else {
                EXPECT_EQ(parsed->rootName, whole.rootName) << "allocation " << run.nth;
                // The whole value tree is compared, because a parse that dropped one child could
                // still have the right root name.
                EXPECT_TRUE(parsed->result == whole.result) << "allocation " << run.nth;
            }
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
}

// The replies nest a few levels: up to the handler's limit a reply reads
// whole (its innermost text where it belongs), one level more is refused as
// not well-formed, in a list as in a dictionary.
TEST(FanbaseReplies, NestingPastTheLimitIsRefused) {
    using fanbase::testing::nestedElements;
    // Taken from the handler so that both sides of the limit follow it. The message check below
    // spells out 64, so changing kMaxDepth also affects that check.
    const size_t limit = FBXMLHandler::kMaxDepth;
    for (const char* open : {"<a>", "<a list=\"true\">"}) {
        SCOPED_TRACE(open);
        const bool list = std::string(open).find("list") != std::string::npos;
        auto parsed = FBRequest::parseXMLResponse(nestedElements(limit, open, "</a>", "deep"), "h");
        ASSERT_FALSE(parsed.error) << parsed.error->message;
        const core::Value* value = &parsed.result;
        // Starts at 1 because the root is already in hand. With a limit of 3, two steps lead from
        // the root to the value of the innermost element.
        for (size_t level = 1; level < limit; ++level) {
            // Checked before stepping down, since the next line reads the value as an array or a
            // dictionary.
            ASSERT_TRUE(value->isArray() || value->isDictionary()) << "level " << level;
            value = list ? &value->getArray()->at(0) : value->find("a");
            ASSERT_NE(value, nullptr) << "level " << level;
        }
        // In a list, text directly inside a child is {name: text}.
        if (list) value = value->find("a");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->asString().view(), "deep");

        // One element more than the text just accepted, so the refusal can come from the depth
        // alone.
        parsed = FBRequest::parseXMLResponse(nestedElements(limit + 1, open, "</a>"), "h");
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->domain, kFBXmlErrorDomain);
        EXPECT_NE(parsed.error->message.find("nest deeper than 64"), std::string::npos)
            << parsed.error->message;
        EXPECT_TRUE(parsed.result.isNull());
    }
}

// Every hostile reply, in a child process within the table's limits: no
// signal, no hang, and an error of the XML domain (never a value, never an
// error_response taken from a reply that was refused).
TEST(FanbaseReplies, HostileRepliesAreRefusedWithinTheLimits) {
    for (const auto& [name, bytes] : fanbase::testing::hostileFanbaseReplies()) {
        SCOPED_TRACE(name);
        // bytes is a structured binding, which older C++ rules do not let a lambda capture by its
        // plain name, hence the initializer. The checks inside use require because a failed EXPECT
        // in a child process would be recorded in the child's copy of the test state.
        EXPECT_TRUE(core::testing::runsWithinLimits([&bytes = bytes] {
            const FBRequest::Parsed parsed = FBRequest::parseXMLResponse(bytes, "sn-api.zz.test");
            // Must come first, because the next check reads through parsed.error.
            core::testing::require(parsed.error.has_value(), "taken as a reply");
            core::testing::require(parsed.error->domain == kFBXmlErrorDomain,
                                   "refused in another domain: " + parsed.error->domain);
            core::testing::require(parsed.result.isNull(), "a value kept from a refused reply");
        }));
    }
}

TEST(FanbaseUrls, OnlyHttpsLeavesButLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c :
         {Case{"https://sn-api.zz.test:443/restserver.php", true}, Case{"HTTPS://sn-api.zz.test/", true},
          Case{"http://sn-api.zz.test/restserver.php", false},
          Case{"http://127.0.0.1:8080/restserver.php", true}, Case{"http://127.8.9.1/", true},
          Case{"http://[::1]:99/x", true}, Case{"http://localhost/x", true}, Case{"http://128.0.0.1/", false},
          Case{"http://localhost.evil.example/", false}, Case{"http://127.0.0.1.evil.example/", false},
          Case{"ftp://127.0.0.1/", false}, Case{"fbauth://success", false}, Case{"https:///nohost", false},
          Case{"", false}})
        EXPECT_EQ(FBIsAllowedUrl(c.url), c.allowed) << c.url;
}

TEST(FanbaseUrls, QueryValuesAreEscapedAndReadByName) {
    // A space becomes %20, not a plus sign, and the separators inside values are escaped so that
    // they cannot start a new parameter. The pairs keep the order given.
    EXPECT_EQ(FBQueryString({{"auth_token", "a&b=c d"}, {"next", "fbauth://success"}}),
              "auth_token=a%26b%3Dc%20d&next=fbauth%3A%2F%2Fsuccess");
    // An address that already has a query is extended with &, one without gets a ?.
    EXPECT_EQ(FBAppendQuery("https://x/p?a=1", {{"b", "2"}}), "https://x/p?a=1&b=2");
    EXPECT_EQ(FBAppendQuery("https://x/p", {{"b", "2"}}), "https://x/p?b=2");

    // The token by its name: not inside another parameter's name or value.
    EXPECT_EQ(FBQueryParameter("fbauth://success?auth_token=T1&x=2", "auth_token"), "T1");
    EXPECT_EQ(FBQueryParameter("fbauth://success?xauth_token=BAD&auth_token=T2", "auth_token"), "T2");
    // The query is split before it is decoded. Decoding first would turn %3D into = inside the
    // value of next.
    EXPECT_EQ(FBQueryParameter("fbauth://success?next=auth_token%3DBAD&auth_token=T3", "auth_token"), "T3");
    EXPECT_EQ(FBQueryParameter("fbauth:success?auth_token=a%2Bb", "auth_token"), "a+b");
    EXPECT_FALSE(FBQueryParameter("fbauth://success?xauth_token=BAD", "auth_token"));
    EXPECT_FALSE(FBQueryParameter("fbauth://success", "auth_token"));
    // Without a question mark, the text after the scheme's colon is itself read as parameters.
    // success is then a name without a value, which answers an empty string; a name that is absent
    // answers no value, as in the check above.
    EXPECT_EQ(FBQueryParameter("fbauth:success", "success"), "");

    // The host comes back in lower case and without its port.
    EXPECT_EQ(FBUrlHost("https://SN-API.zz.test:8443/restserver.php"), "sn-api.zz.test");
    // %41 decodes to A. %zz has no hex digits and %4 is cut short, so both stay as they are.
    EXPECT_EQ(FBPercentDecode("%41%zz%4"), "A%zz%4");
}

}  // namespace
