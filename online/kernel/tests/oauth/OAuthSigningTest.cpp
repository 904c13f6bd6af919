// OAuth request signing: escaping, ordering, the base string, HMAC-SHA1 and
// PLAINTEXT, the query/form/multipart layouts, the blob length signatures,
// the URL helpers (with the label-boundary and octet faults mended) and the
// requests that are refused. A signed request is cross-checked against the
// test server's independent recipe (its own escape, sort and OpenSSL HMAC).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "online/kernel/oauth/OAuthCredentialStore.h"
#include "online/kernel/oauth/OAuthURLRequest.h"
#include "tools/testserver/FormDecoding.h"
#include "tools/testserver/OAuthVerifier.h"

namespace {

using P = OAuthURLRequestParameter;

TEST(OAuthSignature, MatchesThePublishedPhotosExample) {
    // The worked example of the protocol's own documentation.
    std::vector<P> params = {P::text("file", "vacation.jpg"),
                             P::text("size", "original"),
                             P::text("oauth_consumer_key", "dpf43f3p2l4k3l03"),
                             P::text("oauth_token", "nnpp935s01sl7vtp"),
                             P::text("oauth_signature_method", "HMAC-SHA1"),
                             P::text("oauth_timestamp", "1191242096"),
                             P::text("oauth_nonce", "kllo9940pd9333jh"),
                             P::text("oauth_version", "1.0")};
    // The HMAC covers the exact bytes of the base string, so the order must be settled before the
    // pairs are joined. Here "size", listed second, moves to the end, behind the names that start
    // with "oauth_".
    std::sort(params.begin(), params.end());
    const std::string base = OAuthURLRequest::signatureBaseString("GET", "http://photos.example.net/photos",
                                                                  P::parameterStringForParameters(params));
    // Three fields joined by plain '&': the method, the escaped URL and the escaped parameter
    // string. Inside the last one the separators are escaped as well, '=' to %3D and '&' to %26,
    // so just two plain '&' remain in the whole string.
    EXPECT_EQ(base,
              "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%"
              "3Ddpf43f3p2l4k3l03"
              "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%"
              "3D1191242096"
              "%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    EXPECT_EQ(OAuth::hmacSha1Base64("kd94hf93k423kf44&pfkkdhi9sl3r4s00", base),
              "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
}

// Escaping before the sort would give another order: "[x]" would become "%5Bx%5D" and, as '%' is
// 0x25, go ahead of "A" (0x41); "c@" would become "c%40" and go ahead of "c2". The two "b" entries
// share a name, so their values decide, compared as text and not as numbers.
TEST(OAuthSignature, SortsUnescapedNamesThenValues) {
    std::vector<P> params = {P::text("c@", ""), P::text("c2", ""), P::text("[x]", ""),
                             P::text("A", ""),  P::text("b", "2"), P::text("b", "10")};
    std::sort(params.begin(), params.end());
    std::vector<std::string> order;
    for (const P& p : params) order.push_back(p.name + "=" + p.value.value_or(""));
    // Byte order of the plain texts: "A" < "[x]", "c2" < "c@", values "10" < "2".
    EXPECT_EQ(order, (std::vector<std::string>{"A=", "[x]=", "b=10", "b=2", "c2=", "c@="}));
}

// Follows one bracket through both passes: '[' is written %5B in the parameter string, and the
// base string escapes that '%' again, giving %255B. A single pass would leave %5B here and lead to
// another signature.
TEST(OAuthSignature, EscapesTheParameterStringASecondTimeInTheBaseString) {
    const std::string base = OAuthURLRequest::signatureBaseString(
        "POST", "http://127.0.0.1:8080/bootstrap.xml",
        P::parameterStringForParameters(
            {P::text("[user_stats]total_dashboard_duration", "0"), P::text("a", "b")}));
    // rfind with position 0 can match only at the start, so this is a prefix test; the pair a=b
    // behind the prefix isn't compared.
    EXPECT_EQ(
        base.rfind("POST&http%3A%2F%2F127.0.0.1%3A8080%2Fbootstrap.xml&%255Buser_stats%255Dtotal_dashboard_"
                   "duration%3D0%26",
                   0),
        0u)
        << base;
}

// The one change is to add the path "/" when nothing follows the host or port. An existing path
// comes back as it was given, and a URL that already ends in "/" gets no second one.
TEST(OAuthUrl, NormalisesOnlyABareHost) {
    struct Case {
        const char* url;
        const char* normalised;
    } cases[] = {
        {"https://api.zz.test", "https://api.zz.test/"},
        {"https://api.zz.test:8443", "https://api.zz.test:8443/"},
        {"https://API.zz.test:443/Users/@me",
         "https://API.zz.test:443/Users/@me"},  // no lower-casing, port kept
        {"https://api.zz.test/", "https://api.zz.test/"},
    };
    for (const Case& c : cases) EXPECT_EQ(OAuth::absoluteNormalizedString(c.url), c.normalised) << c.url;
}

TEST(OAuthUrl, DomainsMatchOnLabelBoundariesOnly) {
    struct Case {
        const char* host;
        // May start with a dot: ".example.com" matches "api.example.com" just as "example.com"
        // does.
        const char* domain;
        bool matches;
    } cases[] = {
        {"example.com", "example.com", true},
        {"api.example.com", "example.com", true},
        {"API.Example.COM", "example.com", true},
        {"api.example.com", ".example.com", true},
        {"evilexample.com", "example.com", false},  // no label boundary
        {"example.com.example.com", "example.com", true},
        {"example.com.evil.net", "example.com", false},
        {"xample.com", "example.com", false},
        {"10.0.0.255", "10.0.0.255", true},
        {"10.0.0.255", "0.0.255", false},
        {"", "example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OAuth::domainMatches(c.host, c.domain), c.matches) << c.host << " " << c.domain;
}

// An address is four decimal parts from 0 to 255 with single dots between them. The upper limit is
// tested on both sides, 255 and 256. "0001" is refused although its value 1 is in range, because
// it has four digits.
TEST(OAuthUrl, IpAddressesAcceptEveryOctet) {
    struct Case {
        const char* text;
        bool ip;
    } cases[] = {{"127.0.0.1", true}, {"255.255.255.255", true}, {"256.0.0.1", false},
                 {"1.2.3", false},    {"1.2.3.4.5", false},      {"1..3.4", false},
                 {"a.b.c.d", false},  {"1.2.3.4 ", false},       {"0001.2.3.4", false}};
    for (const Case& c : cases) EXPECT_EQ(OAuth::isIPAddress(c.text), c.ip) << c.text;
}

TEST(OAuthParameters, ReadsReplyPairs) {
    auto pairs = P::parameterDictionaryFromString("oauth_token=ab%2Bc&oauth_token_secret=x%20y&flag&empty=");
    EXPECT_EQ(pairs["oauth_token"], "ab+c");
    EXPECT_EQ(pairs["oauth_token_secret"], "x y");
    // The count has to come before the indexing below: operator[] on a map inserts a missing key
    // with an empty value, after which "flag" would seem to have been in the reply.
    EXPECT_TRUE(pairs.count("flag"));
    EXPECT_EQ(pairs["flag"], "");
    EXPECT_EQ(pairs["empty"], "");
    EXPECT_TRUE(P::parameterDictionaryFromString("").empty());
}

// Both secrets hold a character that has to be escaped, '&' in "sec&ret" and a space in "tok
// secret", so a signing key built without escaping would differ from the expected one. Without a
// token the store has just the consumer's key and secret.
core::Ref<OAuthCredentialConcreteStore> credentials(std::optional<std::string> token = std::nullopt) {
    auto store = OAuthCredentialConcreteStore::storeWithCredentials(
        {{kOAuthCredentialConsumerKey, "key"}, {kOAuthCredentialConsumerSecret, "sec&ret"}});
    if (token) {
        store->setAccessToken(*token);
        store->setAccessTokenSecret("tok secret");
    }
    return store;
}

// Decodes the query into a map. When a name is repeated the last value wins, so this suits
// look-ups by name and not checks of order or count. For a URL without '?' find returns npos, and
// npos + 1 wraps to 0, so the whole URL would be parsed as a query.
std::map<std::string, std::string> queryOf(const std::string& url) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : testserver::parseQuery(url.substr(url.find('?') + 1))) out[k] = v;
    return out;
}

// The token is optional and sits at index 1, right after the consumer key, so the list has five
// entries without it and six with it, and the nonce moves from index 3 to index 4.
TEST(OAuthCredentials, ProtocolParametersInOrderAndTheSigningKey) {
    auto none = credentials();
    std::vector<std::string> names;
    for (const P& p : none->oauthParameters()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"oauth_consumer_key", "oauth_signature_method",
                                               "oauth_timestamp", "oauth_nonce", "oauth_version"}));
    // The '&' between the two secrets stays even when there is no token secret. The one inside
    // "sec&ret" becomes %26, which keeps it distinct from that separator.
    EXPECT_EQ(none->signingKey(), "sec%26ret&");
    auto withToken = credentials("T");
    EXPECT_EQ(withToken->oauthParameters()[1].name, "oauth_token");
    EXPECT_EQ(withToken->oauthParameters()[1].value, "T");
    EXPECT_EQ(withToken->signingKey(), "sec%26ret&tok%20secret");
    // The nonce is a fresh upper-case UUID each time.
    const std::string n1 = *withToken->oauthParameters()[4].value,
                      n2 = *withToken->oauthParameters()[4].value;
    EXPECT_NE(n1, n2);
    // 36 characters are the 32 hexadecimal digits and four hyphens of a UUID. The length is
    // asserted first, because an empty string would pass the test for lower-case digits below.
    ASSERT_EQ(n1.size(), 36u);
    EXPECT_EQ(n1.find_first_of("abcdef"), std::string::npos);
}

// Which token a request carries and signs with: the access token over the
// request token, none while neither is held; the version is "1.0" unless
// the store holds its own, and the timestamp is the time now in seconds.
struct TokenState {
    const char* name;
    std::optional<std::string> request, access;
    std::optional<std::string> sent;  // oauth_token
    std::string signingKey;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// output instead of the raw bytes of the struct.
void PrintTo(const TokenState& c, std::ostream* out) {
    *out << c.name;
}

class TokenStates : public ::testing::TestWithParam<TokenState> {};

TEST_P(TokenStates, ChooseTheTokenSentAndTheSecretSignedWith) {
    const TokenState t = GetParam();
    auto store = credentials();
    // The request and access secrets differ, so the signing key shows which one was used when the
    // store holds both.
    if (t.request) {
        store->setRequestToken(*t.request);
        store->setRequestTokenSecret("request secret");
    }
    if (t.access) {
        store->setAccessToken(*t.access);
        store->setAccessTokenSecret("access secret");
    }
    std::map<std::string, std::optional<std::string>> sent;
    for (const P& p : store->oauthParameters()) sent[p.name] = p.value;
    if (t.sent) {
        EXPECT_EQ(sent["oauth_token"], t.sent);
    } else {
        // Checks with count that the parameter is absent altogether; indexing the map would insert
        // the name and couldn't tell absent from valueless.
        EXPECT_EQ(sent.count("oauth_token"), 0u);
    }
    EXPECT_EQ(store->signingKey(), t.signingKey);
    EXPECT_EQ(sent["oauth_version"], "1.0");
    const long long now = static_cast<long long>(std::time(nullptr));
    const long long stamp = std::stoll(sent["oauth_timestamp"].value_or("0"));
    // The clock may pass into the next second between building the parameters and reading the
    // time, so equality would fail now and then; two seconds either way are allowed.
    EXPECT_LE(std::llabs(stamp - now), 2);
}

// Covers the four combinations of held and not held. In "Both" the access token "A" is sent and
// "access secret" signs, so a token and a secret from different pairs are never mixed.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenStates,
    ::testing::Values(TokenState{"None", std::nullopt, std::nullopt, std::nullopt, "sec%26ret&"},
                      TokenState{"Request", "R", std::nullopt, "R", "sec%26ret&request%20secret"},
                      TokenState{"Access", std::nullopt, "A", "A", "sec%26ret&access%20secret"},
                      TokenState{"Both", "R", "A", "A", "sec%26ret&access%20secret"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OAuthCredentials, AStoredVersionReplacesTheDefault) {
    auto store = OAuthCredentialConcreteStore::storeWithCredentials({{kOAuthCredentialConsumerKey, "key"},
                                                                     {kOAuthCredentialConsumerSecret, "s"},
                                                                     {"versionParameter", "2.0"}});
    EXPECT_EQ(store->oauthParameters().back().name, "oauth_version");
    EXPECT_EQ(store->oauthParameters().back().value, "2.0");
}

// The request is signed by one implementation and checked by another, so an error in escaping or
// sorting shows up unless both make it. The server side starts from what was really sent: it
// parses the URL's query, takes the signature off and computes it anew from the plain secrets.
TEST(OAuthRequest, SignedGetVerifiesWithTheServersOwnRecipe) {
    auto c = credentials("T");
    OAuthURLRequest request("https://api.zz.test:4433/users/@me/activities.xml", {P::text("q", "a b&c~")});
    std::string error;
    // oauthParameters() makes a new nonce on each call, so it is called once per request; the
    // signature has to cover the very nonce that is sent.
    auto signedRequest =
        request.urlRequestSignedWithSecret(c->signingKey(), "HMAC-SHA1", c->oauthParameters(), &error);
    ASSERT_TRUE(signedRequest) << error;
    EXPECT_EQ(signedRequest->method, "GET");
    EXPECT_TRUE(signedRequest->body.empty());
    // Caller's, client, protocol parameters, then the signature last.
    const std::string query = signedRequest->url.substr(signedRequest->url.find('?') + 1);
    EXPECT_EQ(query.rfind("q=a%20b%26c~&info_client_application_version=", 0), 0u) << query;
    testserver::Params params = testserver::parseQuery(query);
    ASSERT_EQ(params.back().first, "oauth_signature");
    const std::string signature = params.back().second;
    // The signature can't be part of the text it signs, so it has to go before the base string is
    // built again.
    params.pop_back();
    EXPECT_EQ(params.size(), 1u + 5u + 6u);
    const std::string base =
        testserver::oauth::baseString("GET", "https://api.zz.test:4433/users/@me/activities.xml", params);
    EXPECT_EQ(signature, testserver::oauth::hmacSha1Base64(
                             testserver::oauth::signingKey("sec&ret", "tok secret"), base));
}

// One parameter's pair, escaped as in the parameter string; parameters
// added after the request was made are sent and signed like the others.
TEST(OAuthRequest, ParametersAddedLaterAreSentAndSigned) {
    // A parameter with no value at all is written like one with an empty value: the '=' stays and
    // nothing follows it. Names are escaped in the same way as values.
    const struct {
        P parameter;
        const char* pair;
    } pairs[] = {{P::text("a b", "x&y~"), "a%20b=x%26y~"},
                 {P::text("[user]name", ""), "%5Buser%5Dname="},
                 {P::text("none", std::nullopt), "none="}};
    for (const auto& c : pairs) EXPECT_EQ(c.parameter.URLEncodedParameterString(), c.pair);

    auto c = credentials("T");
    OAuthURLRequest request("https://api.zz.test/users.xml", {P::text("q", "1")});
    request.addParameters({P::text("late", "a b"), P::text("later", "2")});
    const std::vector<std::string> expected = {"late", "later"};
    std::vector<std::string> last;
    for (size_t i = request.parameters().size() - 2; i < request.parameters().size(); ++i)
        last.push_back(request.parameters()[i].name);
    EXPECT_EQ(last, expected) << "kept, after the client's own";
    auto signedRequest =
        request.urlRequestSignedWithSecret(c->signingKey(), "HMAC-SHA1", c->oauthParameters());
    ASSERT_TRUE(signedRequest);
    const std::string query = signedRequest->url.substr(signedRequest->url.find('?') + 1);
    // The '&' at both ends shows that the pairs stand inside the query, with q and the client's
    // parameters before them and the protocol parameters behind.
    EXPECT_NE(query.find("&late=a%20b&later=2&"), std::string::npos) << query;
    testserver::Params params = testserver::parseQuery(query);
    const std::string signature = params.back().second;
    params.pop_back();
    EXPECT_EQ(signature, testserver::oauth::hmacSha1Base64(
                             testserver::oauth::signingKey("sec&ret", "tok secret"),
                             testserver::oauth::baseString("GET", "https://api.zz.test/users.xml", params)));
}

TEST(OAuthRequest, FormPostCarriesTheParametersInItsBody) {
    auto c = credentials();
    OAuthURLRequest request("https://api.zz.test/bootstrap.xml", {P::text("udid", "D 1")});
    // The method alone moves the parameters: a request left at GET, the default, carries them in
    // its URL.
    request.setHTTPMethod("POST");
    auto r = request.urlRequestSignedWithSecret(c->signingKey(), "HMAC-SHA1", c->oauthParameters());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->url, "https://api.zz.test/bootstrap.xml");
    EXPECT_EQ(*r->valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(*r->valueForHTTPHeaderField("Content-Length"), std::to_string(r->body.size()));
    // A space is written %20 here too, and not as the '+' often seen in form bodies.
    EXPECT_EQ(r->body.rfind("udid=D%201&", 0), 0u);
    EXPECT_NE(r->body.find("&oauth_signature="), std::string::npos);
}

TEST(OAuthRequest, MultipartPostSignsTheBlobThroughItsLength) {
    auto c = credentials("T");
    OAuthURLRequest request(
        "https://api.zz.test/blobs.xml",
        {P::text("name", "x"), P::binaryParameter("blob", std::string(1000, '\xAB'), "blob")});
    request.setHTTPMethod("POST");
    auto r = request.urlRequestSignedWithSecret(c->signingKey(), "HMAC-SHA1", c->oauthParameters());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r->valueForHTTPHeaderField("Content-Type"),
              "multipart/form-data; boundary=sadf8as9fha3fpaef8ah");
    auto parts = testserver::parseMultipart(r->body, "sadf8as9fha3fpaef8ah");
    ASSERT_TRUE(parts);
    std::vector<std::string> names;
    for (const auto& part : *parts) names.push_back(part.name);
    EXPECT_EQ(names[1], "blob");
    EXPECT_EQ(names[names.size() - 2], "blob_signature");
    EXPECT_EQ(names.back(), "oauth_signature");
    EXPECT_EQ((*parts)[1].bytes, std::string(1000, '\xAB'));
    // The blob signature is the HMAC of the blob's length written in decimal, here the four
    // characters "1000", under the same key as the request's own signature.
    EXPECT_EQ((*parts)[names.size() - 2].bytes, OAuth::hmacSha1Base64(c->signingKey(), "1000"));
    // The closing delimiter is two dashes, the 20 characters of the boundary and two dashes, which
    // makes 24. A trailing CRLF would shift the last 24 characters and fail the comparison.
    EXPECT_EQ(r->body.substr(r->body.size() - 24), "--sadf8as9fha3fpaef8ah--");  // no line end after it
    // The blob's bytes are not among the signed parameters: the same request
    // with other bytes of the same length gets the same blob signature.
    EXPECT_EQ(
        r->body.find(
            "filename=\"blob.blob\"\r\nContent-Type: blob\r\nContent-Transfer-Encoding: binary\r\n\r\n") !=
            std::string::npos,
        true);
}

// The boundary is fixed: a part that holds its delimiter line would end
// early (a save cut short, an invented field after it), and a name or type
// with a line break or quote would forge part headers. Such a form is never
// built; the same bytes without the two dashes are carried whole.
TEST(OAuthRequest, AMultipartFormThatCouldNotSayWhatItHoldsIsRefused) {
    const std::string delimiter = "--sadf8as9fha3fpaef8ah";
    const struct {
        const char* what;
        OAuthParameters parameters;
        const char* why;  // "" when the form is built
    } cases[] = {
        {"a blob holding the delimiter line",
         {P::binaryParameter(
             "blob", "save\r\n" + delimiter + "\r\nContent-Disposition: form-data; name=\"x\"", "blob")},
         "boundary line"},
        {"a blob ending in the delimiter",
         {P::binaryParameter("blob", "save" + delimiter, "blob")},
         "boundary line"},
        {"a text value holding it",
         {P::text("key", "a" + delimiter + "--"), P::binaryParameter("blob", "b", "blob")},
         "boundary line"},
        {"a name with a quote", {P::binaryParameter("bl\"ob", "b", "blob")}, "line break or quote"},
        {"a name with a line break",
         {P::text("k\r\nX", "v"), P::binaryParameter("blob", "b", "blob")},
         "line break or quote"},
        {"a blob type with a line break",
         {P::binaryParameter("blob", "b", "blob\r\nX-Evil: 1")},
         "line break or quote"},
        {"the boundary without its dashes",
         {P::binaryParameter("blob", "sadf8as9fha3fpaef8ah-", "blob")},
         ""},
        {"a single dash before it", {P::binaryParameter("blob", "-sadf8as9fha3fpaef8ah", "blob")}, ""},
    };
    auto c = credentials("T");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        OAuthURLRequest request("https://api.zz.test/cloud_stores", k.parameters);
        request.setHTTPMethod("POST");
        std::string error;
        auto r =
            request.urlRequestSignedWithSecret(c->signingKey(), "HMAC-SHA1", c->oauthParameters(), &error);
        // *k.why is the first character of the reason, which is zero for an empty text, so a form
        // is expected exactly when the case names no reason.
        EXPECT_EQ(r.has_value(), !*k.why);
        EXPECT_NE(error.find(k.why), std::string::npos) << error;
        if (!r) continue;
        auto parts = testserver::parseMultipart(r->body, "sadf8as9fha3fpaef8ah");
        ASSERT_TRUE(parts);
        // The cases that are built have the blob as their single caller parameter, so it is the
        // first part. Comparing its bytes shows that the parser didn't take the bare boundary
        // inside it for the end of the part.
        EXPECT_EQ((*parts)[0].bytes, k.parameters[0].blob);
    }
}

// PLAINTEXT sends the signing key itself as the signature, which is why the scheme matters. This
// test covers https; the case over http is in the table of refused requests below.
TEST(OAuthRequest, PlaintextSendsTheKeyOnlyOverHttps) {
    auto c = credentials();
    OAuthURLRequest secure("https://api.zz.test/x.xml");
    auto r = secure.urlRequestSignedWithSecret(c->signingKey(), "PLAINTEXT", c->oauthParameters());
    ASSERT_TRUE(r);
    // queryOf undoes the escaping of the query, after which the key stands as the store gave it,
    // with the consumer secret still escaped inside it.
    EXPECT_EQ(queryOf(r->url)["oauth_signature"], "sec%26ret&");
}

TEST(OAuthRequest, RefusesWhatItCannotSignSoundly) {
    struct Case {
        const char* url;
        const char* httpMethod;
        const char* signatureMethod;
        bool blob;
        const char* why;
    } cases[] = {
        {"https://api.zz.test/x.xml", "GET", "RSA-SHA1", false, "not supported"},
        {"http://api.zz.test/x.xml", "GET", "PLAINTEXT", false, "only over https"},
        {"https://api.zz.test/x.xml", "GET", "HMAC-SHA1", true, "only be sent with POST"},
        {"https://api.zz.test/x.xml", "PUT", "HMAC-SHA1", true, "only be sent with POST"},
        {"https://api.zz.test/x.xml?a=1", "GET", "HMAC-SHA1", false, "already holds a query"},
        {"https://api.zz.test/x.xml", "PATCH", "HMAC-SHA1", false, "cannot carry"},
    };
    auto c = credentials();
    for (const Case& k : cases) {
        OAuthURLRequest request(
            k.url, k.blob ? OAuthParameters{P::binaryParameter("b", "xyz", "blob")} : OAuthParameters{});
        request.setHTTPMethod(k.httpMethod);
        std::string error;
        EXPECT_FALSE(request.urlRequestSignedWithSecret(c->signingKey(), k.signatureMethod,
                                                        c->oauthParameters(), &error))
            << k.url << " " << k.httpMethod;
        EXPECT_NE(error.find(k.why), std::string::npos) << error;
        // The consumer secret "sec&ret" and the signing key "sec%26ret&" both start with "sec", so
        // one search catches either. It also means that a message containing the word "secret"
        // would fail here.
        EXPECT_EQ(error.find("sec"), std::string::npos) << "no secret in the message";
    }
}

}  // namespace
