// testserver-run: starts the local test server for trying the client by
// hand, writes what the client needs into a folder and serves until a signal
// or a time limit.
//
//   testserver-run --out DIR [--seed game|empty] [--plain-http] [--max-seconds S]
//
// DIR receives ca.pem (the throw-away authority), the client's settings file
// (zaruzudiv_internal_settings.xml) and ports.json. The game trusts the
// authority and maps the server's names through the environment variables
// of docs/environment.md.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/testserver/TestServer.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) {
    gStop = 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: testserver-run --out DIR [--seed game|empty] [--plain-http] [--max-seconds S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string seed = "game";
    bool plainHttp = false;
    double maxSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            seed = argv[++i];
        } else if (arg == "--plain-http") {
            plainHttp = true;
        } else if (arg == "--max-seconds" && hasValue) {
            maxSeconds = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (out.empty() || (seed != "game" && seed != "empty")) return usage();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        testserver::Options options;
        options.seed = seed == "game" ? testserver::seeds::game() : testserver::seeds::empty();
        options.plainHttp = plainHttp;
        testserver::TestServer server(options);
        server.writeCaPem(out);
        server.writeSettingsFile(out);
        server.writePorts(out);
        std::printf("testserver: %s on 127.0.0.1:%d", server.baseUrl().c_str(), server.port());
        if (plainHttp) std::printf(", plain HTTP on 127.0.0.1:%d", server.plainPort());
        std::printf("\n  VARNOTREK_ONLINE_SETTINGS=%s/zaruzudiv_internal_settings.xml", out.c_str());
        std::printf("\n  VARNOTREK_TRUST_ANCHORS=%s/ca.pem\n  VARNOTREK_HOST_MAP=", out.c_str());
        bool first = true;
        for (const std::string& name : server.hostNames()) {
            std::printf("%s%s:%d:127.0.0.1", first ? "" : ",", name.c_str(), server.port());
            first = false;
        }
        std::printf("\n");
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        while (!gStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (maxSeconds > 0 &&
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= maxSeconds)
                break;
        }
        std::fputs(server.log().transcript().c_str(), stdout);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testserver-run: %s\n", e.what());
        return 1;
    }
    return 0;
}
