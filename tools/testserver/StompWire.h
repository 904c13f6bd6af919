#pragma once
// The server's own reading and writing of STOMP frames (independent of the
// client's code). Reading buffers bytes up to each NUL whatever the TLS
// records or TCP segments were, skips LFs between frames, splits headers at
// the first ':' (untrimmed, the last of two equal names winning), strips one
// LF before the NUL from the body, and records what a sound client never
// sends: a CR in a header line ("CR in header").
//
// Threads: a reader belongs to one connection thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testserver {

struct StompFrameIn {
    std::string command;
    std::vector<std::pair<std::string, std::string>> headers;  // arrival order
    std::string body;
    std::vector<std::string> violations;

    // The last value of a header, or null.
    const std::string* header(std::string_view name) const;
};

class StompReader {
public:
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete frame, if one is buffered.
    std::optional<StompFrameIn> next();
    bool idle() const { return buffer_.find_first_not_of('\n') == std::string::npos; }

private:
    std::string buffer_;
};

// "COMMAND\nk:v\n…\n\nbody\n\0".
std::string stompFrameBytes(std::string_view command,
                            const std::vector<std::pair<std::string, std::string>>& headers,
                            std::string_view body);

}  // namespace testserver
