#include "platform/ui/text/TextEditing.h"

#include <algorithm>

#include "platform/ui/text/Utf8Text.h"

namespace ui::editing {

std::string clean(std::string_view text, bool multiline) {
    const std::string valid = utf8::sanitize(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        if (c != '\n' && c != '\r') {
            out.push_back(c);
        } else if (multiline) {
            if (c == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
            out.push_back('\n');
        }
    }
    return out;
}

std::optional<Change> prepare(const std::string& text, size_t from, size_t to, std::string_view replacement,
                              size_t maxBytes, bool multiline) {
    from = std::min(from, text.size());
    to = std::clamp(to, from, text.size());
    Change change{from, to, clean(replacement, multiline), {}};
    const size_t kept = text.size() - (to - from);
    const size_t room = kept < maxBytes ? maxBytes - kept : 0;
    change.text.resize(utf8::fittingPrefix(change.text, room));
    if (change.text.empty() && from == to) return std::nullopt;
    change.range = {utf8::utf16Length(std::string_view(text).substr(0, from)),
                    utf8::utf16Length(std::string_view(text).substr(from, to - from))};
    return change;
}

size_t apply(std::string& text, const Change& change) {
    const size_t from = std::min(change.from, text.size());
    const size_t to = std::clamp(change.to, from, text.size());
    text.replace(from, to - from, change.text);
    return from + change.text.size();
}

std::optional<size_t> caretAfterKey(const std::string& text, size_t caret, gl::Key key) {
    switch (key) {
        case gl::Key::Left:
            return utf8::previousBoundary(text, caret);
        case gl::Key::Right:
            return utf8::nextBoundary(text, caret);
        case gl::Key::Home:
            return size_t(0);
        case gl::Key::End:
            return text.size();
        default:
            return std::nullopt;
    }
}

std::string bullets(std::string_view text) {
    static constexpr std::string_view kBullet = "\xE2\x80\xA2";
    std::string out;
    for (size_t i = utf8::codePointCount(text); i > 0; --i) out += kBullet;
    return out;
}

}  // namespace ui::editing
