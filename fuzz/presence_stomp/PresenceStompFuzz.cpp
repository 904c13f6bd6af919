// Splits arbitrary bytes into NUL-ended blocks as the presence socket does
// (ByteQueue's scan) and parses each as a STOMP frame. A frame that parses
// and can be written again must parse back to the same command, headers and
// body text. Any crash, sanitizer report or mismatch is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/presence/ByteQueue.h"
#include "online/presence/StompFrame.h"

namespace {

void checkRoundTrip(const presence::StompFrame& frame) {
    presence::StompHeaderList headers(frame.headers.begin(), frame.headers.end());
    const std::string text = presence::stompBodyText(frame.body);
    std::optional<std::string> bytes = presence::writeStompFrame(frame.command, headers, &text);
    if (!bytes) return;  // holds what a frame may not carry out
    std::optional<presence::StompFrame> again = presence::parseStompFrame(*bytes);
    if (!again || again->command != frame.command || again->headers != frame.headers ||
        presence::stompBodyText(again->body) != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    presence::ByteQueue queue;
    // Arrives in two pieces, as a terminator may straddle two reads.
    const size_t half = size / 2;
    queue.append(std::string_view(reinterpret_cast<const char*>(data), half));
    size_t scanned = 0;
    const std::string_view nul("\0", 1);
    auto drain = [&] {
        for (;;) {
            const size_t end = queue.findEndOf(nul, scanned);
            if (end == std::string_view::npos) {
                scanned = queue.size();
                return;
            }
            std::string block;
            queue.take(end, block);
            scanned = 0;
            if (auto frame = presence::parseStompFrame(block)) checkRoundTrip(*frame);
        }
    };
    drain();
    queue.append(std::string_view(reinterpret_cast<const char*>(data) + half, size - half));
    drain();
    return 0;
}
