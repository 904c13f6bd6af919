#pragma once
// Faults as data. A connection fault acts before any request (after the
// accept, or during the TLS handshake); a delivery plan says how one reply
// goes out: delays, a hang, where it is cut and how (FIN or RST, with or
// without close_notify), trickling, chunking and lying lengths. One table
// serves every HTTP face.
#include <chrono>
#include <cstddef>

namespace testserver {

enum class ConnectionFault {
    None,
    Close,                  // FIN right after the accept
    Reset,                  // RST right after the accept
    Silence,                // accept, then never answer (read until the client gives up)
    Plaintext,              // non-TLS bytes where the handshake should be
    StallAfterClientHello,  // read the ClientHello, then nothing
    AlertThenClose,         // answer the ClientHello with a fatal alert, then FIN
    LegacyTls,              // a server that speaks only TLS 1.0
};
const char* connectionFaultName(ConnectionFault fault);

struct Delivery {
    enum class Cut {
        None,
        BeforeStatus,  // the request is read, nothing is answered
        InHead,        // part of the status line and headers, then the cut
        InBody,        // bodyBytes of the body, then the cut
    };
    std::chrono::milliseconds delayBeforeHead{0};
    bool hang = false;  // hold the reply until its gate opens or the server stops
    Cut cut = Cut::None;
    bool reset = false;                            // cut with RST (else FIN)
    bool closeNotify = true;                       // over TLS, send close_notify before a FIN
    size_t bodyBytes = 0;                          // Cut::InBody
    size_t trickleBytes = 0;                       // when set, the reply goes out in pieces this size…
    std::chrono::milliseconds trickleInterval{0};  // …this far apart
    bool chunked = false;     // chunked transfer coding (with Cut::InBody: cut inside a chunk)
    long lengthDelta = 0;     // declared Content-Length minus the real length
    bool closeAfter = false;  // close the connection after a full reply, no "Connection: close"

    bool operator==(const Delivery&) const = default;
};

// Named delivery plans for scripts: srv.on(get("x")).fault(Fault::truncateBodyAt(37)).
struct Fault {
    static Delivery closeBeforeStatus() { return {.cut = Delivery::Cut::BeforeStatus}; }
    static Delivery resetBeforeStatus() { return {.cut = Delivery::Cut::BeforeStatus, .reset = true}; }
    static Delivery delayHead(std::chrono::milliseconds d) { return {.delayBeforeHead = d}; }
    static Delivery partialHead() { return {.cut = Delivery::Cut::InHead}; }
    static Delivery truncateBodyAt(size_t bytes, bool closeNotify = true) {
        return {.cut = Delivery::Cut::InBody, .closeNotify = closeNotify, .bodyBytes = bytes};
    }
    static Delivery trickle(size_t bytes, std::chrono::milliseconds interval) {
        return {.trickleBytes = bytes, .trickleInterval = interval};
    }
    static Delivery chunkedCutShort(size_t bytes) {
        return {.cut = Delivery::Cut::InBody, .bodyBytes = bytes, .chunked = true};
    }
    static Delivery chunked() { return {.chunked = true}; }
    static Delivery lengthBelowBody(long by) { return {.lengthDelta = -by}; }
    static Delivery closeAfterReply() { return {.closeAfter = true}; }
};

}  // namespace testserver
