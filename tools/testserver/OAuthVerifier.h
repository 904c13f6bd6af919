#pragma once
// The server's own OAuth 1.0 signature check, following the client's recipe:
// every text parameter except oauth_signature signed, sorted by name then
// value on the unescaped bytes, each written esc(name)=esc(value) and joined
// by '&'; base string METHOD&esc(base URI)&esc(parameter string); key
// esc(consumer secret)&esc(token secret); HMAC-SHA1 in Base64, compared in
// constant time. Each file part N needs a signed text parameter N_signature
// = Base64(HMAC-SHA1(key, decimal byte length)). PLAINTEXT (when allowed):
// the signature is the key itself.
//
// Built on OpenSSL's HMAC and Base64 only (never the client's code), so a
// fault in the client's hashes cannot hide. Pure functions; any thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/testserver/Message.h"

namespace testserver::oauth {

// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~, upper-case hex.
std::string escape(std::string_view text);
// Base64 (standard alphabet, padded) of HMAC-SHA1(key, text).
std::string hmacSha1Base64(std::string_view key, std::string_view text);

// The parameter string of a signed list (sorted here, by name then value).
std::string parameterString(Params signedParams);
std::string baseString(std::string_view method, std::string_view baseUri, const Params& signedParams);
std::string signingKey(std::string_view consumerSecret, std::string_view tokenSecret);

// What the verifier needs of the server's state: secrets by key or token
// (nullopt when unknown).
struct Secrets {
    std::function<std::optional<std::string>(const std::string& consumerKey)> consumerSecret;
    std::function<std::optional<std::string>(const std::string& token)> tokenSecret;
    bool allowPlaintext = false;
};

struct Verdict {
    bool present = false;  // the request carried OAuth parameters at all
    bool ok = false;
    // Empty when ok; else one of signature_invalid, consumer_key_unknown,
    // token_rejected, parameter_absent, signature_method_rejected,
    // version_rejected.
    std::string problem;
    std::string consumerKey, token, nonce, timestamp, signatureMethod;
    std::string receivedSignature, expectedSignature;
    std::string baseString;                 // as the server computed it
    Params signedParams;                    // sorted
    std::vector<std::string> blobProblems;  // file parts without a valid N_signature

    // Both sides in one text: the server's base string, the expected and the
    // received signature; for a failure the reason first.
    std::string explain() const;
};

// Checks a request. `baseUri` is scheme://Host + raw path (no query); an
// empty path becomes "/". Text parameters: the query for GET/PUT/DELETE, the
// urlencoded body or the text parts of a multipart body for POST; file parts
// are blobs.
Verdict verify(const Request& request, std::string_view baseUri, const Secrets& secrets);

}  // namespace testserver::oauth
