// The server's own OAuth verifier against vectors written out by hand from
// published examples and from the client's recipe: the HMAC-SHA1 primitive,
// escaping, the client's sort on unescaped bytes (where it departs from the
// RFC's), the bootstrap base string, a full signed request, blob signatures,
// PLAINTEXT and each refusal.
#include <gtest/gtest.h>

#include "tools/testserver/FormDecoding.h"
#include "tools/testserver/OAuthVerifier.h"

namespace testserver {
namespace {

using oauth::escape;

// Both expected digests come from outside this code, so an error shared by the signing and the
// verifying side would still show here. The later tests sign with this same function and could not
// reveal one.
TEST(OAuthVerifier, HmacSha1Base64MatchesPublishedVectors) {
    // RFC 2202 case 2, and the well-known "quick brown fox" digest.
    EXPECT_EQ(oauth::hmacSha1Base64("Jefe", "what do ya want for nothing?"), "7/zfauXrL6LSdBbV8YTfnCWafHk=");
    EXPECT_EQ(oauth::hmacSha1Base64("key", "The quick brown fox jumps over the lazy dog"),
              "3nybhbi3iqa8ino29wqQcBydtNk=");
    // An empty key and text still give a full digest. Base64 turns each started group of 3 bytes
    // into 4 characters: 20 bytes make 7 groups, so 28 characters.
    EXPECT_EQ(oauth::hmacSha1Base64("", "").size(), 28u);  // 20 bytes, padded
}

// Letters, digits and "-", ".", "_", "~" stay as they are. A blank becomes %20 and not "+", a
// slash is escaped too, and a character of two UTF-8 bytes gives two escapes with capital hex
// digits.
TEST(OAuthVerifier, EscapingKeepsOnlyUnreservedBytes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b&c", "a%20b%26c"}, {"~-._", "~-._"}, {"=%", "%3D%25"},     {"[user_stats]", "%5Buser_stats%5D"},
        {"\xC3\xA9", "%C3%A9"}, {"+", "%2B"},     {"@me/", "%40me%2F"},
    };
    for (const Case& c : cases) EXPECT_EQ(escape(c.in), c.out) << c.in;
}

TEST(OAuthVerifier, ParameterStringSortsUnescapedNamesThenValues) {
    // RFC 5849 3.4.1.3.2's parameters; the client's rule sorts "c2" before
    // "c@" ('2' < '@'), where the RFC's escaped order puts "c%40" first.
    Params rfc{{"b5", "=%3D"},
               {"a3", "a"},
               {"c@", ""},
               {"a2", "r b"},
               {"oauth_consumer_key", "9djdj82h48djs9d2"},
               {"oauth_token", "kkg2d1bg8f75shh5"},
               {"oauth_signature_method", "HMAC-SHA1"},
               {"oauth_timestamp", "137131201"},
               {"oauth_nonce", "7d8f3e4a"},
               {"c2", ""},
               {"a3", "2 q"}};
    // The values go in already decoded, so the "%" in "=%3D" is plain text and is escaped again,
    // giving %3D%253D. The two a3 entries are ordered by value: "2 q" comes before "a".
    EXPECT_EQ(oauth::parameterString(rfc),
              "a2=r%20b&a3=2%20q&a3=a&b5=%3D%253D&c2=&c%40=&oauth_consumer_key=9djdj82h48djs9d2&oauth_nonce="
              "7d8f3e4a&"
              "oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131201&oauth_token=kkg2d1bg8f75shh5");

    struct Case {
        Params in;
        const char* out;
    } cases[] = {
        {{{"[x]", "1"}, {"A", "2"}}, "A=2&%5Bx%5D=1"},  // 'A' < '[' unescaped; '%' < 'A' escaped
        {{{"n", "b"}, {"n", "a"}, {"n", ""}}, "n=&n=a&n=b"},
        {{{"2", "x"}, {"@", "y"}}, "2=x&%40=y"},
        {{{"\xC3\xA9", "1"}, {"z", "2"}}, "z=2&%C3%A9=1"},  // bytes above ASCII sort last
    };
    // An empty value keeps its "=" and sorts ahead of the other values of the same name, as
    // "n=&n=a&n=b" shows.
    for (const Case& c : cases) EXPECT_EQ(oauth::parameterString(c.in), c.out);
}

// The names and values are escaped once when the parameter string is built, and that string is
// escaped again as a part of the base string: "[" becomes %5B, then %255B. The port stays in the
// signed address.
TEST(OAuthVerifier, BootstrapBaseStringEscapesTheParameterStringTwice) {
    Params params{{"udid", "D1"},
                  {"[user_stats]total_dashboard_duration", "0"},
                  {"oauth_consumer_key", "K"},
                  {"oauth_signature_method", "HMAC-SHA1"}};
    const std::string base = oauth::baseString("POST", "http://127.0.0.1:8080/bootstrap.xml", params);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The "[user_stats]" name leads because "[" sorts before the small letters.
    EXPECT_EQ(base.rfind("POST&http%3A%2F%2F127.0.0.1%3A8080%2Fbootstrap.xml&%255Buser_stats%255D"
                         "total_dashboard_duration%3D0%26oauth_consumer_key%3DK",
                         0),
              0u)
        << base;
    // The "@" of a path is escaped once, as %40; had the path been escaped beforehand, it would
    // read %2540 here.
    EXPECT_NE(oauth::baseString("GET", "https://api.zz.test:4/users/@me/activities.xml", {})
                  .find("%2Fusers%2F%40me%2Factivities.xml"),
              std::string::npos);
}

// The photo example of the OAuth 1.0 protocol's appendix: consumer
// dpf43f3p2l4k3l03 / kd94hf93k423kf44, token nnch734d00sl2jdk /
// pfkkdhi9sl3r4s00, signature tR3+Ty81lMeYAr/Fid0kMTYa/WM=.
Request photoRequest() {
    Request r;
    r.method = "GET";
    // The entries are deliberately not in sorted order, and the signature stands among them: the
    // verifier has to sort the list and leave oauth_signature out of what it signs.
    r.params = {{"file", "vacation.jpg"},
                {"size", "original"},
                {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                {"oauth_token", "nnpp935s01sl7vtp"},
                {"oauth_signature_method", "HMAC-SHA1"},
                {"oauth_signature", "tR3+Ty81lMeYAr/Fid0kMTYa/WM="},
                {"oauth_timestamp", "1191242096"},
                {"oauth_nonce", "kllo9940pd9333jh"},
                {"oauth_version", "1.0"}};
    return r;
}

// Knows one consumer and one token. An empty optional means an unknown key, which is different
// from a known key whose secret is empty.
oauth::Secrets photoSecrets(bool allowPlaintext = false) {
    oauth::Secrets s;
    s.consumerSecret = [](const std::string& key) -> std::optional<std::string> {
        if (key == "dpf43f3p2l4k3l03") return "kd94hf93k423kf44";
        return std::nullopt;
    };
    s.tokenSecret = [](const std::string& token) -> std::optional<std::string> {
        if (token == "nnpp935s01sl7vtp") return "pfkkdhi9sl3r4s00";
        return std::nullopt;
    };
    s.allowPlaintext = allowPlaintext;
    return s;
}

// Changes every parameter of that name and adds none if the name is missing, so a misspelt name
// would leave the request as it was.
void setParam(Request& r, const std::string& name, const std::string& value) {
    for (auto& [k, v] : r.params)
        if (k == name) v = value;
}

// The unchanged request is verified first; without that, the refusals below could come from a
// fault in the request itself and not from the one change made to it.
TEST(OAuthVerifier, PublishedRequestVerifiesAndEachChangeIsRefusedForItsReason) {
    const std::string uri = "http://photos.example.net/photos";
    oauth::Verdict good = oauth::verify(photoRequest(), uri, photoSecrets());
    EXPECT_TRUE(good.ok) << good.explain();
    EXPECT_TRUE(good.present);

    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(Request&);
        const char* problem;
    } cases[] = {
        {"a parameter changed", [](Request& r) { setParam(r, "size", "large"); }, "signature_invalid"},
        {"an extra parameter", [](Request& r) { r.params.emplace_back("x", "1"); }, "signature_invalid"},
        {"the method changed", [](Request& r) { r.method = "POST"; }, "signature_invalid"},
        {"an unknown consumer", [](Request& r) { setParam(r, "oauth_consumer_key", "nobody"); },
         "consumer_key_unknown"},
        {"an unknown token", [](Request& r) { setParam(r, "oauth_token", "stale"); }, "token_rejected"},
        {"two signatures", [](Request& r) { r.params.emplace_back("oauth_signature", "x"); },
         "parameter_absent"},
        {"no nonce",
         [](Request& r) { std::erase_if(r.params, [](auto& p) { return p.first == "oauth_nonce"; }); },
         "parameter_absent"},
        {"RSA-SHA1", [](Request& r) { setParam(r, "oauth_signature_method", "RSA-SHA1"); },
         "signature_method_rejected"},
        {"PLAINTEXT when not allowed",
         [](Request& r) {
             // The signature set here is the right one for PLAINTEXT, so what gets refused is the
             // method and not a wrong key.
             setParam(r, "oauth_signature_method", "PLAINTEXT");
             setParam(r, "oauth_signature", "kd94hf93k423kf44&pfkkdhi9sl3r4s00");
         },
         "signature_method_rejected"},
        {"version 2.0", [](Request& r) { setParam(r, "oauth_version", "2.0"); }, "version_rejected"},
    };
    // Several changes also break the signature, yet the expected problem names the more exact
    // cause: version 2.0 alters a signed parameter but must give version_rejected. Those checks
    // therefore have to take precedence over the signature's.
    for (const Case& c : cases) {
        // A fresh request for each case keeps one change from reaching the next.
        Request r = photoRequest();
        c.change(r);
        oauth::Verdict v = oauth::verify(r, uri, photoSecrets());
        EXPECT_FALSE(v.ok) << c.what;
        EXPECT_EQ(v.problem, c.problem) << c.what << "\n" << v.explain();
    }
    // The URI is used as received: another host or a changed case fails.
    EXPECT_EQ(oauth::verify(photoRequest(), "http://Photos.example.net/photos", photoSecrets()).problem,
              "signature_invalid");
}

// The key is the consumer's secret, "&" and the token's secret, and PLAINTEXT sends it as the
// signature itself. The same values are refused in the test above, where photoSecrets is called
// without true.
TEST(OAuthVerifier, PlaintextSignatureIsTheKeyWhenAllowed) {
    Request r = photoRequest();
    setParam(r, "oauth_signature_method", "PLAINTEXT");
    setParam(r, "oauth_signature", "kd94hf93k423kf44&pfkkdhi9sl3r4s00");
    EXPECT_TRUE(oauth::verify(r, "http://photos.example.net/photos", photoSecrets(true)).ok);
}

TEST(OAuthVerifier, ABareHostSignsWithASlash) {
    Request r = photoRequest();
    r.params = {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                {"oauth_signature_method", "HMAC-SHA1"},
                {"oauth_timestamp", "1"},
                {"oauth_nonce", "n"}};
    // Written out by hand with the slash (%2F) after the port, while the address passed to verify
    // has none; the verifier has to add it.
    const std::string base = "GET&http%3A%2F%2Fh.zz.test%3A9%2F&" +
                             escape(
                                 "oauth_consumer_key=dpf43f3p2l4k3l03&oauth_nonce=n&oauth_signature_method="
                                 "HMAC-SHA1&oauth_timestamp=1");
    // There is no token, so the key ends in "&" with nothing after it; the "&" must not be
    // dropped. The signature is computed first and appended afterwards, as it is not part of its
    // own base string.
    r.params.emplace_back("oauth_signature", oauth::hmacSha1Base64("kd94hf93k423kf44&", base));
    oauth::Verdict v = oauth::verify(r, "http://h.zz.test:9", photoSecrets());
    EXPECT_TRUE(v.ok) << v.explain();
    EXPECT_EQ(v.baseString, base);
}

// A multipart POST with a 1,000-byte blob: the blob's bytes are not signed;
// its blob_signature (HMAC of the text "1000") is, like every text part.
TEST(OAuthVerifier, BlobPartsNeedASignatureOfTheirLength) {
    const std::string key = "kd94hf93k423kf44&pfkkdhi9sl3r4s00";
    // Takes the blob's real size and the size its signature claims, so that the two can be made to
    // disagree.
    auto build = [&](size_t blobBytes, size_t signedLength) {
        Request r;
        r.method = "POST";
        Params text{{"key", "save 1"},
                    {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                    {"oauth_token", "nnpp935s01sl7vtp"},
                    {"oauth_signature_method", "HMAC-SHA1"},
                    {"oauth_timestamp", "5"},
                    {"oauth_nonce", "N"},
                    {"blob_signature", oauth::hmacSha1Base64(key, std::to_string(signedLength))}};
        // Signed before oauth_signature joins the list. The blob_signature is already in it and so
        // is covered by the request's signature.
        const std::string sig =
            oauth::hmacSha1Base64(key, oauth::baseString("POST", "https://b.zz.test/x", text));
        text.emplace_back("oauth_signature", sig);
        const std::string boundary = "sadf8as9fha3fpaef8ah";
        std::string body;
        // Each text field becomes a part of its own. The values go in as they are, without form
        // escaping, so "save 1" keeps its blank.
        for (const auto& [name, value] : text)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                    value + "\r\n";
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"blob\"; filename=\"blob.blob\"\r\nContent-Type: "
                "blob\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                std::string(blobBytes, '\x7f') + "\r\n--" + boundary + "--";
        // The parameters travel only as parts; r.params stays empty, so the verifier has to
        // collect them from there.
        r.parts = *parseMultipart(body, boundary);
        return r;
    };
    oauth::Verdict ok = oauth::verify(build(1000, 1000), "https://b.zz.test/x", photoSecrets());
    EXPECT_TRUE(ok.ok) << ok.explain();
    // One byte is missing from the blob, but the text parts and their signature still agree. Only
    // the comparison with the blob's real length can refuse this request.
    oauth::Verdict lying = oauth::verify(build(999, 1000), "https://b.zz.test/x", photoSecrets());
    EXPECT_EQ(lying.problem, "signature_invalid");
    // Guards the access to the first entry below.
    ASSERT_EQ(lying.blobProblems.size(), 1u);
    EXPECT_NE(lying.blobProblems[0].find("999 bytes"), std::string::npos);
}

// A query's or form's '+' is a blank, as web forms send one (an escaped
// plus, %2B, stays a plus); a path keeps its '+'.
TEST(FormDecoding, QueriesReadPlusAsABlankAndSplitAtTheFirstEquals) {
    // The "b" without "=" gets an empty value and the empty piece in "&&" is skipped. "c=%3D="
    // splits at its first "=", and the rest, "%3D=", decodes to "==". The malformed "%zz" is kept
    // as text.
    EXPECT_EQ(parseQuery("a=1+2&b&c=%3D=&&d=%zz&e=%2B"),
              (Params{{"a", "1 2"}, {"b", ""}, {"c", "=="}, {"d", "%zz"}, {"e", "+"}}));
    // Small hex digits are accepted, and a "%" without two hex digits after it stays as it is.
    EXPECT_EQ(percentDecode("%40me%2f%+"), "@me/%+");
}

// A line break inside a value belongs to it; only one followed by the boundary marker ends the
// value. So "x\r\ny" stays whole, and a part whose headers are followed directly by the marker has
// an empty value.
TEST(FormDecoding, MultipartIsReadTolerantly) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> values;
    } cases[] = {
        {"closing marker without CRLF",
         "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--",
         {"1"}},
        {"closing marker with CRLF",
         "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--\r\n",
         {"1"}},
        {"no closing marker", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n", {"1"}},
        {"two parts, CRLF inside a value",
         "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\ny\r\n--B\r\nContent-Disposition: "
         "form-data; "
         "name=\"b\"\r\n\r\n\r\n--B--",
         {"x\r\ny", ""}},
    };
    for (const Case& c : cases) {
        auto parts = parseMultipart(c.body, "B");
        // Stops before the result is dereferenced if the body was not accepted.
        ASSERT_TRUE(parts) << c.what;
        std::vector<std::string> values;
        for (const Part& p : *parts) values.push_back(p.bytes);
        EXPECT_EQ(values, c.values) << c.what;
    }
    // Tolerance has a limit: a text without a boundary marker gives no result at all, not an empty
    // list.
    EXPECT_FALSE(parseMultipart("junk", "B"));
    EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=sadf8as9fha3fpaef8ah"),
              "sadf8as9fha3fpaef8ah");
    // The blank after the semicolon may be missing, and quotes round the boundary are not part of
    // it.
    EXPECT_EQ(multipartBoundary("multipart/form-data;boundary=\"q\""), "q");
    EXPECT_FALSE(multipartBoundary("application/x-www-form-urlencoded"));
}

}  // namespace
}  // namespace testserver
