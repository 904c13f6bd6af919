// One full request signature: a GET with two caller parameters, the five
// client parameters and the six protocol parameters, sorted, escaped, joined
// into the base string, signed with HMAC-SHA1 and written out as the signed
// query with oauth_signature last. The kernel's OAuthURLRequest beside the
// same recipe written plainly over OpenSSL's HMAC and Base64. Both start
// from the same parameters (fixed nonce and timestamp) and must agree.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/common/BenchSupport.h"
#include "online/kernel/oauth/OAuthCredentialStore.h"
#include "online/kernel/oauth/OAuthURLRequest.h"

namespace {

using P = OAuthURLRequestParameter;

// Goes out as it stands in the finished URL, but escaped in the base string, where "://" becomes
// "%3A%2F%2F". It has no query of its own, so "?" can simply be appended.
const std::string kUrl = "https://api.zz.test:4433/users/@me/activities.xml";

struct Fixture {
    OAuthURLRequest request{kUrl,
                            {P::text("last_seen_chat_message_id", "0"), P::text("filter", "friends & me")}};
    OAuthParameters extra = {P::text("oauth_consumer_key", "Qm4Lw8Zt2Hc7Rk5Vn3Xb1"),
                             P::text("oauth_token", "V5K4ph7S0TKkNOc50ZRRuF5"),
                             P::text("oauth_signature_method", "HMAC-SHA1"),
                             P::text("oauth_timestamp", "1797125795"),
                             P::text("oauth_nonce", "12ECB6C0-6F1B-488D-A4E7-E02FB5E094A7"),
                             P::text("oauth_version", "1.0")};
    // Two secrets already joined by "&", the form OAuth 1.0 gives an HMAC-SHA1 key, so neither
    // side has to build it.
    std::string key = "Pd6Sx2Gf9Jq4Wy8Nc3Bv7Kh1Mz5Tr0Le6Ua2Io9Yg&h7Gq2Lm9Xc4Vb1Nz8Kd3Wf6Rt0Ys5Pj2Ue7Ia";
};

// Built on the first call and then shared. Both benchmarks call it before their loops, so its
// construction is never timed.
const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// The recipe written plainly, with OpenSSL's HMAC and Base64.
std::string plainEscape(const std::string& s) {
    std::string out;
    // Unsigned, because a negative char would be undefined for isalnum and would print as more
    // than two hex digits.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two digits and the terminating null.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Keeps the order it is given, so the caller sorts where the order matters. "friends & me" comes
// out as "friends%20%26%20me".
std::string plainJoin(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out;
    for (const auto& [n, v] : params) out += (out.empty() ? "" : "&") + plainEscape(n) + "=" + plainEscape(v);
    return out;
}

std::string signWithOpenSsl(const Fixture& f) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const P& p : f.request.parameters()) all.emplace_back(p.name, p.value.value_or(""));
    for (const P& p : f.extra) all.emplace_back(p.name, p.value.value_or(""));
    // Only the copy is sorted, by name and then value, for the base string; the query keeps the
    // order of `all`.
    auto sorted = all;
    std::sort(sorted.begin(), sorted.end());
    // The joined parameters are escaped a second time here, so a space, already "%20", ends up as
    // "%2520".
    const std::string base = "GET&" + plainEscape(kUrl) + "&" + plainEscape(plainJoin(sorted));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), f.key.data(), static_cast<int>(f.key.size()),
         reinterpret_cast<const unsigned char*>(base.data()), base.size(), digest, &length);
    // SHA-1's 20 bytes encode to 28 characters, and EVP_EncodeBlock adds a null that its return
    // value leaves out.
    unsigned char encoded[64];
    const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    // Added after signing, so the signature does not cover itself. Its closing "=" leaves
    // plainJoin as "%3D".
    all.emplace_back("oauth_signature",
                     std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n)));
    return kUrl + "?" + plainJoin(all);
}

std::string signWithKernel(const Fixture& f) {
    return f.request.urlRequestSignedWithSecret(f.key, "HMAC-SHA1", f.extra)->url;
}

void BM_RequestSignature_Ours(benchmark::State& state) {
    const Fixture& f = fixture();
    // Compares whole URLs, so a difference in parameter order or escaping also stops the run
    // before anything is timed.
    if (signWithKernel(f) != signWithOpenSsl(f)) {
        state.SkipWithError("the two signatures differ");
        return;
    }
    double written = 0;
    for (auto _ : state) {
        const std::string url = signWithKernel(f);
        benchmark::DoNotOptimize(url.data());
        written += double(url.size());
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_RequestSignature_Ours)->Unit(benchmark::kMicrosecond);

void BM_RequestSignature_OpenSsl(benchmark::State& state) {
    const Fixture& f = fixture();
    double written = 0;
    for (auto _ : state) {
        const std::string url = signWithOpenSsl(f);
        benchmark::DoNotOptimize(url.data());
        written += double(url.size());
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_RequestSignature_OpenSsl)->Unit(benchmark::kMicrosecond);

}  // namespace
