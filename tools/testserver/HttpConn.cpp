/*
 * Reads requests off one stream and writes the replies back, well formed or spoiled as a delivery
 * plan asks. next feeds the bytes waiting in buffer_ to the parser, whose callbacks assemble a
 * Request, and reads from the stream only while those bytes do not complete one. It also settles
 * keepAlive_, which deliver then uses to announce and carry out the close, so a reply belongs
 * after the next that produced its request. deliver builds the whole answer as one string,
 * shortens it for a cut and writes it in one or more pieces.
 */
#include "tools/testserver/HttpConn.h"

#include <http_parser.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>

namespace testserver {

// The parsing state that lasts between reads. parser.data points back at this object, so it must
// keep its address, which holding it by unique_ptr ensures.
struct HttpConn::Parser {
    http_parser parser{};
    http_parser_settings settings{};
    Request request;
    std::string field, value;
    bool inValue = false;
    bool complete = false;
    bool headersDone = false;
    bool expectContinue = false;

    // Stores the header gathered so far, if one has begun, and clears both strings, whose contents
    // are unspecified after the move.
    void flushHeader() {
        if (!field.empty() || inValue) request.headers.emplace_back(std::move(field), std::move(value));
        field.clear();
        value.clear();
        inValue = false;
    }

    // The callbacks are plain C function pointers and can capture nothing, so they reach their
    // Parser through data.
    static Parser& of(http_parser* p) { return *static_cast<Parser*>(p->data); }

    Parser() {
        http_parser_settings_init(&settings);
        settings.on_message_begin = [](http_parser* p) {
            Parser& self = of(p);
            self.request = Request{};
            self.field.clear();
            self.value.clear();
            self.inValue = self.complete = self.headersDone = self.expectContinue = false;
            return 0;
        };
        settings.on_url = [](http_parser* p, const char* at, size_t n) {
            of(p).request.target.append(at, n);
            return 0;
        };
        settings.on_header_field = [](http_parser* p, const char* at, size_t n) {
            Parser& self = of(p);
            // Names and values may arrive in several pieces, so both are appended. A name piece
            // after a value is the first sign that the previous header has ended.
            if (self.inValue) self.flushHeader();
            self.field.append(at, n);
            return 0;
        };
        settings.on_header_value = [](http_parser* p, const char* at, size_t n) {
            Parser& self = of(p);
            self.inValue = true;
            self.value.append(at, n);
            return 0;
        };
        settings.on_headers_complete = [](http_parser* p) {
            Parser& self = of(p);
            // No further name follows the last header to flush it, so it is stored here, before
            // Expect is looked up.
            if (self.inValue || !self.field.empty()) self.flushHeader();
            self.request.method = http_method_str(static_cast<http_method>(p->method));
            self.headersDone = true;
            const std::string* expect = findHeader(self.request.headers, "Expect");
            self.expectContinue = expect && strcasecmp(expect->c_str(), "100-continue") == 0;
            return 0;
        };
        settings.on_body = [](http_parser* p, const char* at, size_t n) {
            of(p).request.body.append(at, n);
            return 0;
        };
        settings.on_message_complete = [](http_parser* p) {
            of(p).complete = true;
            // Stopping here leaves the bytes of a pipelined request unconsumed in buffer_. If 80
            // bytes hold two requests of 40, the first call of next erases 40 and the second
            // parses the rest without reading.
            http_parser_pause(p, 1);  // one request at a time
            return 0;
        };
        http_parser_init(&parser, HTTP_REQUEST);
        parser.data = this;
    }
};

HttpConn::HttpConn(Stream& stream) : stream_(stream), parser_(std::make_unique<Parser>()) {}
// Defined here because unique_ptr needs the complete Parser to destroy it, and the header only
// declares that type.
HttpConn::~HttpConn() = default;

std::optional<Request> HttpConn::next(std::string* error) {
    Parser& p = *parser_;
    // Cleared before parsing, so that the test at the end of the stream does not take the previous
    // request's target or flags for an unfinished one.
    p.request = Request{};
    p.complete = p.headersDone = p.expectContinue = false;
    bool continueSent = false;
    char chunk[16384];
    for (;;) {
        if (!buffer_.empty()) {
            // After a completed request the parser is still paused and would consume nothing until
            // resumed.
            http_parser_pause(&p.parser, 0);
            size_t used = http_parser_execute(&p.parser, &p.settings, buffer_.data(), buffer_.size());
            buffer_.erase(0, used);
            const auto err = static_cast<http_errno>(p.parser.http_errno);
            // HPE_PAUSED is the normal stop after a full message. Any other error stays in the
            // parser, so this connection cannot be read further.
            if (err != HPE_OK && err != HPE_PAUSED) {
                *error = std::string("malformed request: ") + http_errno_description(err);
                return std::nullopt;
            }
            if (p.complete) {
                keepAlive_ = http_should_keep_alive(&p.parser) != 0;
                return std::move(p.request);
            }
            // The client may be holding its body back until told to go on. If the body came along
            // with the head, the request has already been returned above and no interim answer is
            // sent.
            if (p.headersDone && p.expectContinue && !continueSent) {
                continueSent = true;
                if (!stream_.write("HTTP/1.1 100 Continue\r\n\r\n")) {
                    *error = "peer gone";
                    return std::nullopt;
                }
            }
        }
        size_t n = stream_.read(chunk, sizeof chunk);
        if (n == 0) {
            if (p.headersDone || !buffer_.empty() || !p.request.target.empty())
                *error = "connection ended inside a request";
            else
                error->clear();
            return std::nullopt;
        }
        buffer_.append(chunk, n);
    }
}

// bytesSent counts head and body bytes and holds for a reply broken off halfway too. On "peer
// gone" and "abandoned" the stream is not closed here.
std::string HttpConn::deliver(const Reply& reply, const Delivery& plan, bool head, const Wait& wait,
                              size_t* bytesSent) {
    *bytesSent = 0;
    if (plan.delayBeforeHead.count() > 0 && !wait(plan.delayBeforeHead)) return "abandoned";
    if (plan.cut == Delivery::Cut::BeforeStatus) {
        stream_.close(plan.reset, plan.closeNotify);
        return "cut before status";
    }
    const bool noBody = head || reply.statusCode == 204 || reply.statusCode == 304 || reply.statusCode < 200;
    std::string headText =
        "HTTP/1.1 " + std::to_string(reply.statusCode) + " " + reasonPhrase(reply.statusCode) + "\r\n";
    for (const auto& [name, value] : reply.headers) headText += name + ": " + value + "\r\n";
    if (plan.chunked && !noBody) {
        headText += "Transfer-Encoding: chunked\r\n";
    } else if (reply.statusCode != 204 && reply.statusCode != 304 && reply.statusCode >= 200) {
        // HEAD comes this way too and states the length of a body it does not send. For 10 bytes a
        // lengthDelta of -4 declares 6, and -20 declares 0 rather than a negative number.
        long declared = static_cast<long>(reply.body.size()) + plan.lengthDelta;
        headText += "Content-Length: " + std::to_string(std::max(0L, declared)) + "\r\n";
    }
    // closeAfter is not announced here, so the peer learns of that close only when it happens.
    if (!keepAlive_) headText += "Connection: close\r\n";
    headText += "\r\n";

    std::string bodyText;
    if (!noBody) {
        if (plan.chunked) {
            char size[32];
            // The body is a single chunk with its size in hex, so 26 bytes give "1a". An empty
            // body skips it, because a chunk of size zero is the end marker added next.
            std::snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
            if (!reply.body.empty()) bodyText = size + reply.body + "\r\n";
            bodyText += "0\r\n\r\n";
        } else {
            // With a lying length the whole body still goes out: the bytes
            // past a short declared length are garbage on the connection.
            bodyText = reply.body;
        }
    }
    std::string all = headText + bodyText;
    size_t limit = all.size();
    std::string outcome = "sent";
    if (plan.cut == Delivery::Cut::InHead) {
        // Half of a 120-byte head is 60 bytes, so the blank line ending the head is not sent.
        limit = headText.size() / 2;
        outcome = "cut in head";
    } else if (plan.cut == Delivery::Cut::InBody) {
        // Chunked: bodyBytes counts the encoded chunk bytes, so the cut
        // falls inside the chunk's data.
        limit = headText.size() + std::min(plan.bodyBytes, bodyText.size());
        outcome = "cut in body";
    }
    // Without trickling the step is the whole limit, giving one write. With trickleBytes 10 and a
    // limit of 25 the pieces are 10, 10 and 5, with a wait before the second and the third. The
    // head is not empty, so the step cannot be zero.
    size_t step = plan.trickleBytes > 0 ? plan.trickleBytes : limit;
    for (size_t at = 0; at < limit; at += step) {
        if (at > 0 && plan.trickleInterval.count() > 0 && !wait(plan.trickleInterval)) return "abandoned";
        std::string_view piece = std::string_view(all).substr(at, std::min(step, limit - at));
        if (!stream_.write(piece)) return "peer gone";
        *bytesSent += piece.size();
    }
    if (plan.cut != Delivery::Cut::None) {
        stream_.close(plan.reset, plan.closeNotify);
    } else if (plan.closeAfter || !keepAlive_) {
        stream_.close(false, true);
    }
    return outcome;
}

}  // namespace testserver
