/*
 * Holds the process's extra trust anchors, host mappings and request gate behind one mutex. The
 * first use reads two environment variables into a baseline; later additions go to working copies,
 * which reset() sets back to that baseline. Getters return copies, so callers walk the lists or
 * run the gate without holding the lock. TLS code gets the anchors by having them parsed into its
 * X509_STORE.
 */
#include "platform/net/TrustRegistry.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

namespace net {

namespace {

// A file of trust anchors holds a few PEM certificates.
constexpr size_t kMaxAnchorFileBytes = size_t(1) << 20;

// The env lists are filled while the state is built and only read afterwards, as the baseline for
// reset(); anchors and map are the lists in use, baseline included.
struct State {
    std::mutex mutex;
    std::vector<std::string> envAnchors, anchors;
    std::vector<HostMapping> envMap, map;
    TrustRegistry::RequestGate gate;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    // Empty pieces are dropped, so a doubled or trailing separator does no harm: "a::b" gives "a"
    // and "b".
    while (std::getline(in, piece, separator))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

State& state() {
    // A static's initialiser runs once even when threads race to the first call, so the fields can
    // be filled here without the mutex.
    static State* s = [] {
        auto* st = new State;  // lives as long as the process
        if (const char* files = std::getenv("VARNOTREK_TRUST_ANCHORS")) {
            for (const std::string& path : split(files, ':')) {
                core::Error error;
                std::optional<std::string> text = core::readFile(path, kMaxAnchorFileBytes, &error);
                if (!text)
                    core::log("VARNOTREK_TRUST_ANCHORS: %s; skipped", error.message.c_str());
                else if (text->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
                    core::log("VARNOTREK_TRUST_ANCHORS: %s holds no PEM certificate; skipped", path.c_str());
                else
                    st->envAnchors.push_back(std::move(*text));
            }
        }
        if (const char* map = std::getenv("VARNOTREK_HOST_MAP")) {
            std::vector<std::string> rejected;
            // parseHostMap must not call state(): entering it again during this initialisation is
            // undefined behaviour.
            st->envMap = TrustRegistry::parseHostMap(map, &rejected);
            for (const std::string& r : rejected)
                core::log("VARNOTREK_HOST_MAP: \"%s\" is not host:port:address; skipped", r.c_str());
        }
        st->anchors = st->envAnchors;
        st->map = st->envMap;
        return st;
    }();
    return *s;
}

}  // namespace

std::vector<HostMapping> TrustRegistry::parseHostMap(const std::string& text,
                                                     std::vector<std::string>* rejected) {
    std::vector<HostMapping> out;
    for (const std::string& entry : split(text, ',')) {
        const size_t first = entry.find(':');
        // Only the first two colons separate, so an IPv6 address keeps its own: "web:443:::1" has
        // them at 3 and 7 and gives the address "::1".
        const size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
        char* end = nullptr;
        long port = second == std::string::npos ? 0 : std::strtol(entry.c_str() + first + 1, &end, 10);
        // The number must end right at the second colon, which refuses "443x". An empty port
        // passes that test, as strtol stops where it began, but its 0 fails port < 1. The first
        // condition also guards the pointer sum against npos.
        if (second == std::string::npos || first == 0 || end != entry.c_str() + second || port < 1 ||
            port > 65535 || second + 1 >= entry.size()) {
            if (rejected) rejected->push_back(entry);
            continue;
        }
        out.push_back(HostMapping{entry.substr(0, first), static_cast<int>(port), entry.substr(second + 1)});
    }
    return out;
}

void TrustRegistry::addAnchor(std::string pem) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    s.anchors.push_back(std::move(pem));
}

void TrustRegistry::mapHost(std::string host, int port, std::string address) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    s.map.push_back(HostMapping{std::move(host), port, std::move(address)});
}

void TrustRegistry::reset() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    // The gate is left as it is; only setRequestGate() changes it.
    s.anchors = s.envAnchors;
    s.map = s.envMap;
}

std::vector<std::string> TrustRegistry::anchors() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.anchors;
}

std::vector<HostMapping> TrustRegistry::hostMap() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.map;
}

void TrustRegistry::setRequestGate(RequestGate gate) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    s.gate = std::move(gate);
}

TrustRegistry::RequestGate TrustRegistry::requestGate() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    // The copy is called after the mutex is released, so a gate may itself use the registry
    // without locking up.
    return s.gate;
}

std::optional<std::string> TrustRegistry::addressFor(const std::string& host, int port) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    // Searching from the back lets mapHost() override an entry from the environment. The port must
    // match as well as the name.
    for (auto it = s.map.rbegin(); it != s.map.rend(); ++it)  // the newest mapping wins
        if (it->port == port && strcasecmp(it->host.c_str(), host.c_str()) == 0) return it->address;
    return std::nullopt;
}

int TrustRegistry::addAnchorsTo(X509_STORE* store) {
    int added = 0;
    for (const std::string& pem : anchors()) {
        // The BIO reads the string in place, so pem has to stay unchanged until BIO_free.
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        if (!bio) continue;
        // One string may hold several certificates; each read carries on where the last stopped,
        // until none is left or one fails to parse.
        while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            // The store takes its own reference, so ours is freed next. The count covers
            // certificates read, those already in the store included.
            X509_STORE_add_cert(store, cert);  // an anchor already present is fine
            X509_free(cert);
            ++added;
        }
        BIO_free(bio);
    }
    // The read that ends each loop leaves an error in the thread's OpenSSL queue, where a later
    // TLS call could take it for its own.
    ERR_clear_error();
    return added;
}

}  // namespace net
