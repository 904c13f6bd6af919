#pragma once
// HTTP/1.1 framing of requests on one stream, by libhttp-parser: reads one
// request at a time (keep-alive: later requests wait in the buffer), answers
// "Expect: 100-continue" unless told not to, and writes replies by a delivery
// plan (delays, hangs, cuts, trickling, chunking, lying lengths).
//
// Used by the connection's own thread only. The only code that touches the
// parser library.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/testserver/Faults.h"
#include "tools/testserver/Message.h"
#include "tools/testserver/Transport.h"

namespace testserver {

class HttpConn {
public:
    explicit HttpConn(Stream& stream);
    ~HttpConn();
    HttpConn(const HttpConn&) = delete;
    HttpConn& operator=(const HttpConn&) = delete;

    // The next request; nullopt at the end of the stream or on a framing
    // error (then `error` says which). Fills method, target, headers and
    // body only.
    std::optional<Request> next(std::string* error);
    // Whether the last request asked to keep the connection open.
    bool keepAlive() const { return keepAlive_; }

    // How a delivery plan waits: returns false when the server is stopping
    // (or a gate stays closed), so the reply is abandoned.
    using Wait = std::function<bool(std::chrono::milliseconds)>;
    // Writes `reply` by `plan`; `head` set for HEAD requests (no body bytes).
    // Answers what happened: "sent", "cut before status", "cut in head",
    // "cut in body", "peer gone", "abandoned". Sets bytesSent.
    std::string deliver(const Reply& reply, const Delivery& plan, bool head, const Wait& wait,
                        size_t* bytesSent);

private:
    struct Parser;
    Stream& stream_;
    std::unique_ptr<Parser> parser_;
    std::string buffer_;  // bytes read but not parsed yet
    bool keepAlive_ = true;
};

}  // namespace testserver
