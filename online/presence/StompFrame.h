#pragma once
// The STOMP frame format spoken with the presence server: text frames ended
// by a NUL byte.
//
// Writing: "COMMAND\n", then "key:value\n" per header in the order given,
// then (only when there is a body, an empty one included) "\n" and the body,
// then "\n" and NUL. There is no escaping in this dialect, so a header name
// or value holding LF, CR or NUL, or a body holding NUL, would inject
// headers or cut the frame: such a frame is refused (the error says which
// part), never written.
//
// Reading (one block up to and including its NUL byte): the block must be
// valid UTF-8 (else no frame); it is split into lines at LF (a CR stays in
// its line); a leading empty line (the LF after the previous NUL) is
// dropped; the first line is the command; the lines up to the first empty
// one are headers, split at the first ':' (the value keeps later colons, no
// trimming, a line without ':' is a key with an empty value, the later of
// two equal keys wins); every later line, empty ones included, is appended
// to the body followed by "\n". So the body keeps the NUL character and a
// trailing LF ("hello\0\n"); consumers strip them (stompBodyText).
//
// A frame whose head carries a "content-length" header (decimal digits
// only, below 10^9) is read by its length instead: its body is exactly that
// many bytes, NUL bytes included, and the NULs inside it do not end the
// frame (stompFrameNeedsMore tells a reader to go on to the next NUL). A
// header that is not such a number is ignored and the frame read as above.
//
// Pure functions; any thread.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace presence {

using StompHeaderList = std::vector<std::pair<std::string, std::string>>;

struct StompFrame {
    std::string command;
    std::map<std::string, std::string> headers;
    std::string body;

    // The header's value, or null when absent.
    const std::string* header(const std::string& key) const;
};

// The bytes of one frame; std::nullopt (with the reason in `error`) when a
// header name or value holds LF, CR or NUL, the command is empty or holds
// one of them, the body holds NUL, or a content-length header is not the
// body's length. `body` null: a frame without body.
std::optional<std::string> writeStompFrame(std::string_view command, const StompHeaderList& headers,
                                           const std::string* body, std::string* error = nullptr);

// One received block (its terminating NUL included); std::nullopt when it
// is not valid UTF-8 or holds no command line.
std::optional<StompFrame> parseStompFrame(std::string_view block);

// The body without its NUL characters and without the single LF that the
// frame format puts before the NUL.
std::string stompBodyText(std::string_view body);

// The announced body length of a frame's headers; std::nullopt when there
// is no "content-length" header or it is not a decimal number below 10^9.
std::optional<size_t> stompContentLength(const std::map<std::string, std::string>& headers);

// Whether `block` (bytes up to and including a NUL) is the start of a frame
// whose announced length reaches past that NUL: the NUL belongs to the body
// and the frame goes on to a later NUL. False for frames without a length.
bool stompFrameNeedsMore(std::string_view block);

// A received MESSAGE body as the text it carries: exactly the body of a
// frame read by its length; any other without its terminator
// (stompBodyText).
std::string stompMessageText(const std::string& body, const std::map<std::string, std::string>& headers);

}  // namespace presence
