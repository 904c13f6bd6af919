// Throughput of the kernel's SHA-1, HMAC-SHA1 and Base64 on 1 MB, each beside
// OpenSSL doing the same work. SHA-1 runs as the processor allows (the SHA
// extensions where present) and once more with the portable code. The benchmark's main() is here: it also
// lists the XML rows of KernelXmlBench.cpp. Each side witnesses its work
// (bench::witnessWork): the bytes it hashed, signed or encoded (the input's,
// so that line breaks in one side's output do not count); the signed
// query's bytes; the bytes of the tag got through (by the parser, or by the
// scan once it checked every name); the children read back.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/kernel/crypto/Base64.h"
#include "online/kernel/crypto/SHA1.h"
#include "online/kernel/crypto/SHA1Blocks.h"

namespace {

constexpr size_t kMessageLength = 1 << 20;

const std::vector<uint8_t>& message() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> v(kMessageLength);
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 131 + (i >> 9));
        return v;
    }();
    return data;
}

const std::string kKey = "consumer-secret&token-secret";

// Runs `work` on the 1 MB message once per iteration and reports bytes/s;
// `work` answers the bytes it got through (0 when it failed), the witness.
template <class Work>
void overMessage(benchmark::State& state, Work work) {
    const auto& data = message();
    double done = 0;
    for (auto _ : state) done += double(work(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    bench::witnessWork(state, done);
}

void BM_SHA1_Ours(benchmark::State& state) {
    uint8_t digest[kSHA1DigestLength];
    overMessage(state, [&](const uint8_t* data, size_t size) {
        SHA1_CTX context;
        SHA1Init(&context);
        SHA1Update(&context, data, size);
        SHA1Final(digest, &context);
        benchmark::DoNotOptimize(digest);
        return size;
    });
}
BENCHMARK(BM_SHA1_Ours)->Unit(benchmark::kMicrosecond);

// The portable compression, which processors without the SHA extensions run.
void BM_SHA1_Portable(benchmark::State& state) {
    sha1::setCompression(sha1::compressPortable);
    BM_SHA1_Ours(state);
    sha1::setCompression(nullptr);
}
BENCHMARK(BM_SHA1_Portable)->Unit(benchmark::kMicrosecond);

void BM_SHA1_OpenSsl(benchmark::State& state) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    overMessage(state, [&](const uint8_t* data, size_t size) {
        const int done = EVP_Digest(data, size, digest, nullptr, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
        return done == 1 ? size : 0;
    });
}
BENCHMARK(BM_SHA1_OpenSsl)->Unit(benchmark::kMicrosecond);

void BM_HMAC_Ours(benchmark::State& state) {
    uint8_t digest[kSHA1DigestLength];
    overMessage(state, [&](const uint8_t* data, size_t size) {
        hmac_sha1(data, size, kKey.data(), kKey.size(), digest);
        benchmark::DoNotOptimize(digest);
        return size;
    });
}
BENCHMARK(BM_HMAC_Ours)->Unit(benchmark::kMicrosecond);

void BM_HMAC_OpenSsl(benchmark::State& state) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    overMessage(state, [&](const uint8_t* data, size_t size) {
        const bool done = HMAC(EVP_sha1(), kKey.data(), int(kKey.size()), data, size, digest, &length);
        benchmark::DoNotOptimize(digest);
        return done ? size : 0;
    });
}
BENCHMARK(BM_HMAC_OpenSsl)->Unit(benchmark::kMicrosecond);

// Ours writes CR LF every 72 characters; OpenSSL's block encoder writes one
// unbroken line, so its output is slightly shorter.
void BM_Base64_Ours(benchmark::State& state) {
    std::string out(EstimateBas64EncodedDataSize(kMessageLength), '\0');
    overMessage(state, [&](const uint8_t* data, size_t size) {
        size_t length = out.size();
        const bool done = Base64EncodeData(data, size, out.data(), &length);
        benchmark::DoNotOptimize(out.data());
        return done ? size : 0;
    });
}
BENCHMARK(BM_Base64_Ours)->Unit(benchmark::kMicrosecond);

void BM_Base64_OpenSsl(benchmark::State& state) {
    std::string out(4 * ((kMessageLength + 2) / 3) + 1, '\0');
    overMessage(state, [&](const uint8_t* data, size_t size) {
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
        benchmark::DoNotOptimize(out.data());
        return length > 0 ? size : 0;
    });
}
BENCHMARK(BM_Base64_OpenSsl)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"SHA-1 of 1 MB", "BM_SHA1_Ours", "BM_SHA1_OpenSsl"},
         {"SHA-1 of 1 MB, portable", "BM_SHA1_Portable", "BM_SHA1_OpenSsl"},
         {"HMAC-SHA1 of 1 MB", "BM_HMAC_Ours", "BM_HMAC_OpenSsl"},
         {"Base64 of 1 MB", "BM_Base64_Ours", "BM_Base64_OpenSsl"},
         {"one signed GET (13 parameters)", "BM_RequestSignature_Ours", "BM_RequestSignature_OpenSsl"},
         {"1,000 attributes", "BM_XmlAttributes_Ours/1000", "BM_XmlAttributes_Set/1000"},
         {"10,000 attributes", "BM_XmlAttributes_Ours/10000", "BM_XmlAttributes_Set/10000"},
         {"8,000 children by name", "BM_XmlChildrenByName_Ours/8000", "BM_XmlChildrenByName_Scan/8000"},
         {"80,000 children by name", "BM_XmlChildrenByName_Ours/80000", "BM_XmlChildrenByName_Scan/80000"}},
        "(real time per iteration; OpenSSL uses its assembly SHA-1; the attribute rows "
        "parse one tag, the children rows build an element and read every child by name)");
}
