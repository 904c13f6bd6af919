#include "online/presence/StompFrame.h"

#include <cstring>

#include "online/kernel/OFUtf8.h"

namespace presence {

namespace {

// The first of LF, CR or NUL in `text`, or null.
const char* forbiddenByte(std::string_view text) {
    for (const char& c : text)
        if (c == '\n' || c == '\r' || c == '\0') return &c;
    return nullptr;
}

bool refuse(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool checkText(std::string_view what, std::string_view text, std::string* error) {
    if (!forbiddenByte(text)) return true;
    return refuse(error, std::string(what) + " holds a line feed, carriage return or NUL byte");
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
    size_t size = command.size() + 3;
    for (const auto& [key, value] : headers) {
        if (!checkText("header name \"" + key + "\"", key, error)) return std::nullopt;
        if (!checkText("the value of header \"" + key + "\"", value, error)) return std::nullopt;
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
    out.push_back('\0');
    return out;
}

std::optional<StompFrame> parseStompFrame(std::string_view block) {
    if (!OFIsValidUtf8(block)) return std::nullopt;
    size_t pos = 0;
    // Reads the next line (without its LF); false when none is left.
    auto nextLine = [&](std::string_view& line) {
        if (pos > block.size()) return false;
        const void* lf = std::memchr(block.data() + pos, '\n', block.size() - pos);
        const size_t end =
            lf ? static_cast<size_t>(static_cast<const char*>(lf) - block.data()) : block.size();
        line = block.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    // The command and header lines may end with CR LF: the CR is not theirs.
    auto nextHeadLine = [&](std::string_view& line) {
        if (!nextLine(line)) return false;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    };
    std::string_view line;
    if (!nextHeadLine(line)) return std::nullopt;
    if (line.empty() && !nextHeadLine(line)) return std::nullopt;
    StompFrame frame;
    frame.command = std::string(line);
    while (nextHeadLine(line) && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            frame.headers[std::string(line)] = "";
        else
            frame.headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
    }
    while (nextLine(line)) frame.body.append(line).push_back('\n');
    return frame;
}

std::string stompBodyText(std::string_view body) {
    std::string text;
    text.reserve(body.size());
    for (char c : body)
        if (c != '\0') text.push_back(c);
    // The frame's own LF before the NUL, and the LF the line split added after it.
    const size_t nul = body.rfind('\0');
    if (nul != std::string_view::npos) {
        size_t strip = 0;
        if (nul > 0 && body[nul - 1] == '\n') ++strip;
        if (nul + 1 < body.size() && body[nul + 1] == '\n') ++strip;
        text.erase(text.size() - std::min(strip, text.size()));
    }
    return text;
}

}  // namespace presence
