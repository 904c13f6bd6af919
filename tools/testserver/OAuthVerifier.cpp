/*
 * Recomputes the OAuth signature of a request and compares it with the one received. The helpers
 * build on one another: escape() feeds parameterString(), which feeds baseString(), and
 * signingKey() gives the key under which hmacSha1Base64() signs the result. verify() runs them in
 * that order, asks the caller's Secrets for the two secrets, and stops at the first check that
 * fails. Nothing is kept between calls.
 */
#include "tools/testserver/OAuthVerifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace testserver::oauth {

std::string escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char byte : text) {
        // Unsigned, so that bytes from 0x80 up give a hex index of 0 to 15 below: C3 A9 becomes
        // "%C3%A9". A signed char would shift to a negative index.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string hmacSha1Base64(std::string_view key, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    // Base64 turns each 3 bytes, or part of them, into 4 characters, and EVP_EncodeBlock adds a
    // NUL, hence the + 1. The 20 bytes of SHA-1 give 28 characters; the returned count leaves out
    // the NUL.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
}

// Takes its list by value because it sorts it. Sorting comes before escaping, and the order
// matters: '{' sorts after 'a' as a raw byte, but its escape "%7B" would sort before it.
std::string parameterString(Params signedParams) {
    // std::string compares bytes as unsigned char: the order of the
    // unescaped UTF-8 bytes.
    std::sort(signedParams.begin(), signedParams.end());
    std::string out;
    for (const auto& [name, value] : signedParams) {
        if (!out.empty()) out += '&';
        out += escape(name) + "=" + escape(value);
    }
    return out;
}

// Values are escaped twice, once in the parameter string and again here: "a b" becomes "a%20b",
// then "a%2520b". The second pass also hides the inner '&' and '=', so the '&' joining the three
// fields stay unambiguous.
std::string baseString(std::string_view method, std::string_view baseUri, const Params& signedParams) {
    return std::string(method) + "&" + escape(baseUri) + "&" + escape(parameterString(signedParams));
}

// The '&' stays even when there is no token secret, so a request without a token is signed with
// "secret&".
std::string signingKey(std::string_view consumerSecret, std::string_view tokenSecret) {
    return escape(consumerSecret) + "&" + escape(tokenSecret);
}

namespace {

bool constantTimeEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The text parameters the request carries, in arrival order, and its file parts.
Params textParameters(const Request& r) {
    Params out = r.params;
    for (const Part& p : r.parts)
        if (!p.filename) out.emplace_back(p.name, p.bytes);
    return out;
}

}  // namespace

std::string Verdict::explain() const {
    std::string out = ok ? "signature valid" : "refused: " + (problem.empty() ? std::string("?") : problem);
    out += "\n  base string: " + baseString;
    out += "\n  expected:    " + expectedSignature;
    out += "\n  received:    " + receivedSignature;
    for (const std::string& b : blobProblems) out += "\n  blob: " + b;
    return out;
}

// Fills the verdict's fields and base string before the first check, so that explain() can show
// them for a refused request too.
Verdict verify(const Request& request, std::string_view baseUri, const Secrets& secrets) {
    Verdict v;
    Params all = textParameters(request);
    int signatures = 0;
    // The signature cannot sign itself, so it leaves the list before the base string is built. The
    // count shows later whether there was exactly one.
    for (auto it = all.begin(); it != all.end();) {
        if (it->first.rfind("oauth_", 0) == 0) v.present = true;
        if (it->first == "oauth_signature") {
            ++signatures;
            v.receivedSignature = it->second;
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    // Answers the first parameter of that name, or null. The pointer leads into `all`, which must
    // not change from here on.
    auto value = [&](std::string_view name) -> const std::string* {
        for (const auto& [k, val] : all)
            if (k == name) return &val;
        return nullptr;
    };
    auto fail = [&](std::string problem) {
        v.ok = false;
        v.problem = std::move(problem);
        return v;
    };
    if (const auto* p = value("oauth_consumer_key")) v.consumerKey = *p;
    if (const auto* p = value("oauth_token")) v.token = *p;
    if (const auto* p = value("oauth_nonce")) v.nonce = *p;
    if (const auto* p = value("oauth_timestamp")) v.timestamp = *p;
    if (const auto* p = value("oauth_signature_method")) v.signatureMethod = *p;

    std::string path = std::string(baseUri);
    size_t schemeEnd = path.find("://");
    if (schemeEnd != std::string::npos && path.find('/', schemeEnd + 3) == std::string::npos) path += '/';
    v.signedParams = all;
    std::sort(v.signedParams.begin(), v.signedParams.end());
    v.baseString = baseString(request.method, path, all);

    // A repeated oauth_signature is refused under the same name as a missing one. oauth_token is
    // not required here: a request may be signed with the consumer's secret alone.
    if (signatures != 1 || !value("oauth_consumer_key") || !value("oauth_signature_method") ||
        !value("oauth_timestamp") || !value("oauth_nonce"))
        return fail("parameter_absent");
    if (const auto* version = value("oauth_version"); version && *version != "1.0")
        return fail("version_rejected");
    // An unset lookup counts as an unknown key; calling an empty std::function would throw.
    auto consumerSecret = secrets.consumerSecret ? secrets.consumerSecret(v.consumerKey) : std::nullopt;
    if (!consumerSecret) return fail("consumer_key_unknown");
    std::string tokenSecret;
    if (!v.token.empty()) {
        auto s = secrets.tokenSecret ? secrets.tokenSecret(v.token) : std::nullopt;
        if (!s) return fail("token_rejected");
        tokenSecret = *s;
    }
    const std::string key = signingKey(*consumerSecret, tokenSecret);
    if (v.signatureMethod == "HMAC-SHA1") {
        v.expectedSignature = hmacSha1Base64(key, v.baseString);
    } else if (v.signatureMethod == "PLAINTEXT" && secrets.allowPlaintext) {
        v.expectedSignature = key;
    } else {
        return fail("signature_method_rejected");
    }
    if (!constantTimeEqual(v.expectedSignature, v.receivedSignature)) return fail("signature_invalid");
    // Reached only once the request's own signature matches, so the N_signature parameters read
    // here are themselves signed. All file parts are checked before refusing, so the verdict lists
    // each bad one.
    for (const Part& p : request.parts) {
        if (!p.filename) continue;
        const std::string* sig = value(p.name + "_signature");
        // Blob signatures are HMAC-SHA1 whatever the request's method.
        const std::string expected = hmacSha1Base64(key, std::to_string(p.bytes.size()));
        if (!sig)
            v.blobProblems.push_back(p.name + ": no " + p.name + "_signature");
        else if (!constantTimeEqual(*sig, expected))
            v.blobProblems.push_back(p.name + ": " + p.name + "_signature does not sign " +
                                     std::to_string(p.bytes.size()) + " bytes");
    }
    // The same problem name as for a wrong request signature; a non-empty blobProblems tells the
    // two apart.
    if (!v.blobProblems.empty()) return fail("signature_invalid");
    v.ok = true;
    return v;
}

}  // namespace testserver::oauth
