/*
 * Builds and reads STOMP frames as plain byte strings, with no state kept between calls. Writing
 * checks each part before any output is assembled, so a refused frame yields no bytes. Reading
 * first splits off the command and headers, then takes the body by its announced length or,
 * failing that, line by line. A reader that cuts its input at NUL bytes asks stompFrameNeedsMore
 * whether to go on, then parses the block, and stompMessageText recovers the text from the parsed
 * body.
 */
#include "online/presence/StompFrame.h"

#include <cstring>

#include "online/kernel/serializer/OFUtf8.h"

namespace presence {

namespace {

// The first of LF, CR or NUL in `text`, or null.
const char* forbiddenByte(std::string_view text) {
    // Iterates by reference because the address returned must point into the caller's text, not at
    // a loop copy.
    for (const char& c : text)
        if (c == '\n' || c == '\r' || c == '\0') return &c;
    return nullptr;
}

// Returns false so that a check can refuse and return in one statement; a null `error` drops the
// message.
bool refuse(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool checkText(std::string_view what, std::string_view text, std::string* error) {
    if (!forbiddenByte(text)) return true;
    return refuse(error, std::string(what) + " holds a line feed, carriage return or NUL byte");
}

// The next line of `block` from `pos` (without its LF); false when none is left.
bool nextLine(std::string_view block, size_t& pos, std::string_view& line) {
    // A position equal to the size still gives one last, empty line; only a position past the end
    // stops. So "a\n" yields "a" and "", while "a\nb" yields "a" and "b".
    if (pos > block.size()) return false;
    const void* lf = std::memchr(block.data() + pos, '\n', block.size() - pos);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - block.data()) : block.size();
    line = block.substr(pos, end - pos);
    // Steps over the LF, or to one past the end when there was none, which makes the next call
    // return false.
    pos = end + 1;
    return true;
}

// The command and header lines may end with CR LF: the CR is not theirs.
bool nextHeadLine(std::string_view block, size_t& pos, std::string_view& line) {
    // Body lines are read with nextLine directly, so a CR in the body is kept.
    if (!nextLine(block, pos, line)) return false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

struct StompHead {
    std::string command;
    std::map<std::string, std::string> headers;
    size_t bodyStart = 0;  // past the empty line; may lie past the block's end
};

std::optional<StompHead> parseStompHead(std::string_view block) {
    size_t pos = 0;
    std::string_view line;
    if (!nextHeadLine(block, pos, line)) return std::nullopt;
    // Skips a single leading empty line. An empty block stops here, since its one empty line has
    // no successor.
    if (line.empty() && !nextHeadLine(block, pos, line)) return std::nullopt;
    StompHead head;
    head.command = std::string(line);
    while (nextHeadLine(block, pos, line) && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            head.headers[std::string(line)] = "";
        else
            head.headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
    }
    // When the block ends before an empty line, this is one past the block's end, so callers
    // compare it with the size before subtracting.
    head.bodyStart = pos;
    return head;
}

}  // namespace

const std::string* StompFrame::header(const std::string& key) const {
    auto it = headers.find(key);
    return it == headers.end() ? nullptr : &it->second;
}

std::optional<std::string> writeStompFrame(std::string_view command, const StompHeaderList& headers,
                                           const std::string* body, std::string* error) {
    if (command.empty()) {
        refuse(error, "the command is empty");
        return std::nullopt;
    }
    if (!checkText("the command", command, error)) return std::nullopt;
    // The 3 counts the LF after the command, the closing LF and the NUL; "SEND" without headers or
    // body takes 7 bytes. Each header adds 2 for its colon and LF, and a body adds 1 for the empty
    // line before it.
    size_t size = command.size() + 3;
    for (const auto& [key, value] : headers) {
        if (!checkText("header name \"" + key + "\"", key, error)) return std::nullopt;
        if (!checkText("the value of header \"" + key + "\"", value, error)) return std::nullopt;
        // The receiver cuts the body by this number, so a wrong one would shift the frame's end.
        // The text must match exactly: for 5 bytes "5" passes and "05" is refused. Without a body
        // the header is refused, even as "0".
        if (key == "content-length" && (!body || value != std::to_string(body->size()))) {
            refuse(error, "the content-length header does not give the body's length");
            return std::nullopt;
        }
        size += key.size() + value.size() + 2;
    }
    if (body) {
        if (std::memchr(body->data(), '\0', body->size())) {
            refuse(error, "the body holds a NUL byte");
            return std::nullopt;
        }
        size += body->size() + 1;
    }
    std::string out;
    out.reserve(size);
    out.append(command).push_back('\n');
    for (const auto& [key, value] : headers) out.append(key).append(":").append(value).push_back('\n');
    if (body) out.append("\n").append(*body);
    out.append("\n");
    // Added on its own because append("\0") would see an empty C string and write nothing.
    out.push_back('\0');
    return out;
}

std::optional<StompFrame> parseStompFrame(std::string_view block) {
    if (!OFIsValidUtf8(block)) return std::nullopt;
    std::optional<StompHead> head = parseStompHead(block);
    if (!head) return std::nullopt;
    StompFrame frame;
    frame.command = std::move(head->command);
    frame.headers = std::move(head->headers);
    size_t pos = head->bodyStart;
    const std::optional<size_t> length = stompContentLength(frame.headers);
    // Strictly greater, because the terminating NUL must follow the body: length 5 needs at least
    // 6 bytes left. With fewer, the body is read by lines instead. The position is tested first to
    // keep the unsigned subtraction from wrapping.
    if (length && pos <= block.size() && block.size() - pos > *length) {
        frame.body = std::string(block.substr(pos, *length));
        return frame;
    }
    std::string_view line;
    while (nextLine(block, pos, line)) frame.body.append(line).push_back('\n');
    return frame;
}

std::optional<size_t> stompContentLength(const std::map<std::string, std::string>& headers) {
    auto it = headers.find("content-length");
    if (it == headers.end()) return std::nullopt;
    const std::string& text = it->second;
    // Nine digits give at most 999999999, which fits even a 32-bit size_t, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value;
}

bool stompFrameNeedsMore(std::string_view block) {
    std::optional<StompHead> head = parseStompHead(block);
    // An unfinished head, such as one cut by a NUL inside a header, has no body to measure, so the
    // block counts as complete.
    if (!head || head->bodyStart >= block.size()) return false;
    const std::optional<size_t> length = stompContentLength(head->headers);
    // The bytes of the body so far, without the NUL that ended the block.
    return length && block.size() - head->bodyStart - 1 < *length;
}

std::string stompMessageText(const std::string& body, const std::map<std::string, std::string>& headers) {
    // A body as long as announced is returned untouched, so "ab\0cd" with length 5 keeps the NUL
    // that stompBodyText would drop.
    if (const std::optional<size_t> length = stompContentLength(headers); length && *length == body.size())
        return body;
    return stompBodyText(body);
}

std::string stompBodyText(std::string_view body) {
    std::string text;
    text.reserve(body.size());
    for (char c : body)
        if (c != '\0') text.push_back(c);
    // The frame's own LF before the NUL, and the LF the line split added after it.
    const size_t nul = body.rfind('\0');
    // Only the LFs touching the last NUL are framing. "hello\n\0\n" becomes "hello\n\n" once the
    // NUL is gone, then loses two characters and leaves "hello"; "hello\0\n" loses one. A body
    // without a NUL keeps its LFs.
    if (nul != std::string_view::npos) {
        size_t strip = 0;
        if (nul > 0 && body[nul - 1] == '\n') ++strip;
        if (nul + 1 < body.size() && body[nul + 1] == '\n') ++strip;
        text.erase(text.size() - std::min(strip, text.size()));
    }
    return text;
}

}  // namespace presence
