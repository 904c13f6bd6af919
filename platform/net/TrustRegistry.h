#pragma once
// The trust anchors and host map every network client of the process shares
// (URL loading today; the presence socket and reachability use the same
// registry). Anchors are trusted beside the system's; they never replace
// them, and nothing here weakens certificate or host-name checks. The host
// map resolves a host and port to a local address instead of DNS. It also
// keeps the gate requests pass before they are sent (a crawl's, refusing
// removals), set by calls only.
//
// Two sources: the environment, read once on first use —
//   VARNOTREK_TRUST_ANCHORS  PEM files separated by ':' (each may hold several certificates)
//   VARNOTREK_HOST_MAP       entries "host:port:address" separated by ','
// — and calls (tests, tools). reset() drops what calls added and keeps the
// environment's entries. An unreadable file (or one over 1 MiB) or a
// malformed entry is logged and skipped.
//
// Threads: any; one mutex. Readers get copies.
#include <openssl/x509.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct UrlRequest;

struct HostMapping {
    std::string host;
    int port = 0;
    std::string address;
};

class TrustRegistry {
public:
    static void addAnchor(std::string pem);
    static void mapHost(std::string host, int port, std::string address);
    static void reset();

    static std::vector<std::string> anchors();  // PEM texts
    static std::vector<HostMapping> hostMap();
    // The gate every request passes before it is sent
    // (UrlConnection::setRequestGate); reset() leaves it.
    using RequestGate = std::function<bool(const UrlRequest&)>;
    static void setRequestGate(RequestGate gate);
    static RequestGate requestGate();
    // The mapped address of host:port (host compared ignoring case).
    static std::optional<std::string> addressFor(const std::string& host, int port);
    // Adds every anchor to `store`; answers how many certificates were added.
    static int addAnchorsTo(X509_STORE* store);

    // Parses one VARNOTREK_HOST_MAP value; malformed entries are skipped
    // (their text added to `rejected` when given).
    static std::vector<HostMapping> parseHostMap(const std::string& text,
                                                 std::vector<std::string>* rejected = nullptr);
};

}  // namespace net
