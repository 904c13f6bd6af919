// Requests per second of signed GETs against the local test server over one
// kept-alive TLS connection: net::UrlConnection on the main run loop beside
// libcurl's multi loop sending the same requests with the same trust and
// host map. Each iteration sends 100 GETs one after another; every GET is
// signed beforehand by the online kernel with a fresh nonce (signing is
// excluded from both sides) and verified by the server. Each side witnesses
// its work (bench::witnessWork): the GETs answered 200.
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "tools/testserver/TestServer.h"

namespace {

constexpr int kRequestsPerIteration = 100;

// One server for the whole run, with a device bootstrapped for its token.
// Requests are signed by the online kernel (OAuthConnection, the same code
// the client sends with) before the timed part.
struct Bench {
    testserver::TestServer server;
    core::Ref<OAuthCredentialConcreteStore> credentials = OAuthCredentialConcreteStore::storeWithCredentials(
        {{kOAuthCredentialConsumerKey, testserver::seeds::game().consumerKey},
         {kOAuthCredentialConsumerSecret, testserver::seeds::game().consumerSecret}});
    std::string caFile;

    Bench() {
        core::RunLoop::initMain();
        net::UrlConnection::addTrustedCertificate(server.caPem());
        for (const std::string& name : server.hostNames())
            net::UrlConnection::mapHost(name, server.port(), "127.0.0.1");
        OAuthURLRequest boot(server.url("api", "bootstrap.xml"),
                             {OAuthURLRequestParameter::text("udid", "BENCH")});
        boot.setHTTPMethod("POST");
        std::string body;
        bool done = false;
        net::UrlConnection::sendAsynchronousRequest(
            *OAuthConnection::configuredRequest(boot, *credentials, nullptr),
            [&](const net::UrlResponse*, std::string b, const core::Error*) {
                body = std::move(b);
                done = true;
            });
        core::RunLoop::main()->runUntil([&] { return done; }, 10);
        credentials->setAccessToken(between(body, "<access_token>", "</access_token>"));
        credentials->setAccessTokenSecret(between(body, "<access_token_secret>", "</access_token_secret>"));
        caFile = "/tmp/bench_net_ca_" + std::to_string(getpid()) + ".pem";
        if (FILE* f = std::fopen(caFile.c_str(), "w")) {
            std::fputs(server.caPem().c_str(), f);
            std::fclose(f);
        }
    }
    ~Bench() { std::remove(caFile.c_str()); }

    static std::string between(const std::string& s, const std::string& a, const std::string& b) {
        size_t i = s.find(a);
        if (i == std::string::npos) return {};
        i += a.size();
        return s.substr(i, s.find(b, i) - i);
    }

    // Each with a fresh nonce, signed by the kernel.
    std::vector<std::string> signedGets() {
        std::vector<std::string> urls;
        OAuthURLRequest request(server.url("api", "users/@me/activities.xml"),
                                {OAuthURLRequestParameter::text("last_seen_chat_message_id", "0")});
        for (int i = 0; i < kRequestsPerIteration; ++i)
            urls.push_back(OAuthConnection::configuredRequest(request, *credentials, nullptr)->url);
        return urls;
    }
};

Bench& bench() {
    static Bench* b = new Bench;  // lives as long as the process
    return *b;
}

void BM_SignedGets_UrlConnection(benchmark::State& state) {
    Bench& b = bench();
    double answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> urls = b.signedGets();
        state.ResumeTiming();
        for (const std::string& url : urls) {
            net::UrlRequest r;
            r.url = url;
            bool done = false;
            int status = 0;
            net::UrlConnection::sendAsynchronousRequest(
                r, [&](const net::UrlResponse* response, std::string, const core::Error*) {
                    status = response ? response->statusCode : -1;
                    done = true;
                });
            core::RunLoop::main()->runUntil([&] { return done; }, 10);
            if (status != 200) state.SkipWithError("a GET failed");
            answered += status == 200;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRequestsPerIteration);
    bench::witnessWork(state, answered);
}
BENCHMARK(BM_SignedGets_UrlConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

void BM_SignedGets_CurlMulti(benchmark::State& state) {
    Bench& b = bench();
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    curl_slist* resolve = nullptr;
    for (const std::string& name : b.server.hostNames())
        resolve =
            curl_slist_append(resolve, (name + ":" + std::to_string(b.server.port()) + ":127.0.0.1").c_str());
    curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(easy, CURLOPT_CAINFO, b.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    double answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> urls = b.signedGets();
        state.ResumeTiming();
        for (const std::string& url : urls) {
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_multi_add_handle(multi, easy);
            int running = 1;
            while (running) {
                curl_multi_perform(multi, &running);
                if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            curl_multi_remove_handle(multi, easy);
            if (status != 200) state.SkipWithError("a GET failed");
            answered += status == 200;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRequestsPerIteration);
    bench::witnessWork(state, answered);
    curl_easy_cleanup(easy);
    curl_slist_free_all(resolve);
    curl_multi_cleanup(multi);
}
BENCHMARK(BM_SignedGets_CurlMulti)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"100 signed GETs, one TLS connection", "BM_SignedGets_UrlConnection", "BM_SignedGets_CurlMulti"}},
        "(real time per 100 requests to the local test server, each verified there; "
        "signing excluded)");
}
