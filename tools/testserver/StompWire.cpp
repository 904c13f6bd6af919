/*
 * Cuts STOMP frames out of a buffered byte stream and builds the bytes of outgoing ones. Bytes
 * collect through feed, and each call of next removes at most one frame from the front, so a
 * caller repeats it until it gets nullopt. A partial frame stays buffered until its NUL arrives.
 */
#include "tools/testserver/StompWire.h"

namespace testserver {

const std::string* StompFrameIn::header(std::string_view name) const {
    const std::string* found = nullptr;
    for (const auto& [key, value] : headers)
        if (key == name) found = &value;
    return found;
}

std::optional<StompFrameIn> StompReader::next() {
    const size_t start = buffer_.find_first_not_of('\n');
    if (start == std::string::npos) {
        buffer_.clear();
        return std::nullopt;
    }
    const size_t nul = buffer_.find('\0', start);
    if (nul == std::string::npos) return std::nullopt;
    std::string_view text = std::string_view(buffer_).substr(start, nul - start);
    StompFrameIn frame;
    size_t pos = 0;
    auto line = [&](std::string_view& out) {
        // A line without LF ends at the text's end and puts pos one past it, which marks the text
        // as used up.
        if (pos > text.size()) return false;
        size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) lf = text.size();
        out = text.substr(pos, lf - pos);
        pos = lf + 1;
        return true;
    };
    std::string_view l;
    line(l);
    frame.command = std::string(l);
    while (line(l) && !l.empty()) {
        if (l.find('\r') != std::string_view::npos) frame.violations.push_back("CR in header");
        const size_t colon = l.find(':');
        if (colon == std::string_view::npos)
            frame.headers.emplace_back(std::string(l), "");
        else
            frame.headers.emplace_back(std::string(l.substr(0, colon)), std::string(l.substr(colon + 1)));
    }
    // False when the headers ran out without a blank line; substr would throw there, so the body
    // stays empty.
    if (pos <= text.size()) {
        frame.body = std::string(text.substr(pos));
        if (!frame.body.empty() && frame.body.back() == '\n') frame.body.pop_back();
    }
    // text is a view into buffer_, so the erase must follow the last read of it.
    buffer_.erase(0, nul + 1);
    return frame;
}

std::string stompFrameBytes(std::string_view command,
                            const std::vector<std::pair<std::string, std::string>>& headers,
                            std::string_view body) {
    std::string out(command);
    out += '\n';
    for (const auto& [key, value] : headers) out += key + ":" + value + "\n";
    out += '\n';
    out.append(body);
    out += '\n';
    out += '\0';
    return out;
}

}  // namespace testserver
