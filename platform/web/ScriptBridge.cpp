/*
 * Recognises a fixed set of script calls by reading the text from left to right and returns the
 * call with its literals decoded; nothing is run. parseScript reads the leading identifier and
 * picks a branch by it; the branch parsers take the same scanner by reference and carry on where
 * it stopped. A branch answers nullopt when a token it needs is absent, and a recognised call
 * still has to pass done(), which refuses leftover text. Alternatives can be tried in turn because
 * a failed take() moves past blanks at most.
 */
#include "platform/web/ScriptBridge.h"

#include <cctype>
#include <cstdint>

#include "platform/core/HexDigit.h"
#include "platform/core/Utf8.h"
#include "platform/gfx/StringDrawing.h"

namespace web {
namespace {

// A cursor over the script text.
class ScriptScanner {
public:
    // Holds a view, not a copy, so the script's text must outlive the scanner; the strings it
    // returns are copies and may outlive both.
    explicit ScriptScanner(std::string_view text) : text_(text) {}

    // The cast is needed here and in the other character tests: isspace is undefined for a
    // negative char, which a byte of non-ASCII UTF-8 can be.
    void skipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // The exact token (after blanks).
    bool take(std::string_view token) {
        skipBlanks();
        // Near the end substr gives a shorter piece, which cannot match. The test is by prefix:
        // "className" also matches the start of "classNames", and the leftover "s" then makes
        // done() refuse the call.
        if (text_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }
    // Blanks and at most one ";" to the end.
    bool atEnd() {
        skipBlanks();
        // So "OF.goBack() ; " is at its end, and "OF.goBack();;" is not.
        if (pos_ < text_.size() && text_[pos_] == ';') ++pos_;
        skipBlanks();
        return pos_ == text_.size();
    }
    std::optional<std::string> identifier() {
        skipBlanks();
        const size_t start = pos_;
        // Digits count after the first character: "e1" is read whole, "1e" gives nullopt.
        while (pos_ < text_.size() &&
               (std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' ||
                text_[pos_] == '$' ||
                (pos_ > start && std::isdigit(static_cast<unsigned char>(text_[pos_])))))
            ++pos_;
        if (pos_ == start) return std::nullopt;
        return std::string(text_.substr(start, pos_ - start));
    }
    // A number literal as written: an optional sign, digits, an optional fraction.
    std::optional<std::string> number() {
        skipBlanks();
        const size_t start = pos_;
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
        size_t digits = 0;
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
            ++pos_, ++digits;
        if (digits == 0) {
            // Gives back a lone sign, so a failed read consumes nothing but blanks.
            pos_ = start;
            return std::nullopt;
        }
        // Stays text, sign included: "-90" is returned as "-90", never converted.
        return std::string(text_.substr(start, pos_ - start));
    }
    // A string literal in ' or ", its escapes decoded to UTF-8.
    std::optional<std::string> string() {
        skipBlanks();
        if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) return std::nullopt;
        // The opening quote is kept so that the other kind can stand inside: "it's" ends at the
        // second double quote.
        const char quote = text_[pos_++];
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == quote) return out;
            // A bare line break cannot stand in a quoted literal; a backslash before the newline
            // can, and adds nothing to the result.
            if (c == '\n' || c == '\r') return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char e = text_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '0':
                    // With a digit after it, \0 would be an octal escape, which is refused. Alone
                    // it adds a NUL byte, so the result may hold one in its middle.
                    if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                        return std::nullopt;
                    out += '\0';
                    break;
                case 'x': {
                    const auto v = hex(2);
                    if (!v) return std::nullopt;
                    // The two digits name a code point, not a byte: \xE9 becomes U+00E9, two bytes
                    // in UTF-8.
                    core::appendUtf8(char32_t(*v), out);
                    break;
                }
                case 'u': {
                    auto v = hex(4);
                    if (!v) return std::nullopt;
                    if (*v >= 0xD800 && *v <= 0xDBFF && take("\\u")) {  // a surrogate pair
                        const auto low = hex(4);
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                        v = 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    // A joined pair is 0x10000 or more and passes; half a pair on its own has no
                    // UTF-8 form and is refused.
                    if (*v >= 0xD800 && *v <= 0xDFFF) return std::nullopt;
                    core::appendUtf8(char32_t(*v), out);
                    break;
                }
                case '\n':
                    break;  // a line continuation
                default:
                    if (std::isdigit(static_cast<unsigned char>(e))) return std::nullopt;  // legacy octal
                    // The backslash is dropped and the character kept, which covers both quotes
                    // and the backslash itself.
                    out += e;
            }
        }
        return std::nullopt;
    }

private:
    std::optional<uint32_t> hex(int digits) {
        // Checked once for all the digits, so the loop can read without testing for the end.
        if (pos_ + size_t(digits) > text_.size()) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < digits; ++i) {
            const int digit = core::hexDigitValue(text_[pos_++]);
            if (digit < 0) return std::nullopt;
            v = v * 16 + uint32_t(digit);
        }
        return v;
    }
    std::string_view text_;
    size_t pos_ = 0;
};

// The last step of each recognised call: without it "document.title = 1" would pass as a plain
// read of the title.
std::optional<ScriptCall> done(ScriptScanner& s, ScriptCall call) {
    if (!s.atEnd()) return std::nullopt;
    return call;
}

std::optional<ScriptCall> parseDocumentCall(ScriptScanner& s) {
    if (s.take(".title")) return done(s, {ScriptCommand::DocumentTitle, {}, {}});
    if (!s.take(".body.")) return std::nullopt;
    if (s.take("className")) return done(s, {ScriptCommand::BodyClassName, {}, {}});
    if (s.take("setAttribute")) {
        if (!s.take("(")) return std::nullopt;
        auto name = s.string();
        if (!name || !s.take(",")) return std::nullopt;
        auto value = s.string();
        // When no quote opens the value, string() has skipped just blanks, so number() starts at
        // the same place: 90 arrives as the text "90".
        if (!value) value = s.number();
        if (!value || !s.take(")")) return std::nullopt;
        return done(s, {ScriptCommand::SetBodyAttribute, *name, *value});
    }
    if (s.take("removeAttribute")) {
        if (!s.take("(")) return std::nullopt;
        auto name = s.string();
        if (!name || !s.take(")")) return std::nullopt;
        return done(s, {ScriptCommand::RemoveBodyAttribute, *name, {}});
    }
    return std::nullopt;
}

std::optional<ScriptCall> parseOfCall(ScriptScanner& s) {
    if (s.take(".flags.globalBarButton")) return done(s, {ScriptCommand::GlobalBarButtonFlag, {}, {}});
    if (s.take(".goBack")) {
        if (!s.take("(") || !s.take(")")) return std::nullopt;
        return done(s, {ScriptCommand::GoBack, {}, {}});
    }
    if (s.take(".tappedBarButton")) {
        if (!s.take("(") || !s.take(")")) return std::nullopt;
        return done(s, {ScriptCommand::TappedBarButton, {}, {}});
    }
    if (s.take(".navigateToUrl")) {
        if (!s.take("(")) return std::nullopt;
        auto url = s.string();
        if (!url) return std::nullopt;
        // The second argument may be left out, but if a comma is there an empty object must
        // follow; blanks between its braces are accepted.
        if (s.take(",") && !(s.take("{") && s.take("}"))) return std::nullopt;
        if (!s.take(")")) return std::nullopt;
        return done(s, {ScriptCommand::NavigateToUrl, {}, *url});
    }
    return std::nullopt;
}

}  // namespace

std::optional<ScriptCall> parseScript(std::string_view script) {
    ScriptScanner s(script);
    // The identifier is read whole before it is compared, so "documents" is not taken for
    // "document".
    const std::optional<std::string> head = s.identifier();
    if (!head) return std::nullopt;
    if (*head == "document") return parseDocumentCall(s);
    if (*head == "OF") return parseOfCall(s);
    if (*head == "setOrientation") {
        if (!s.take("(")) return std::nullopt;
        auto value = s.string();
        if (!value || !s.take(")") || (*value != "portrait" && *value != "landscape")) return std::nullopt;
        return done(s, {ScriptCommand::SetOrientation, {}, *value});
    }
    // Reached for other identifiers alone: a blur() on "document" or "OF" has already gone to its
    // own parser and comes back as nullopt.
    if (s.take(".blur")) {
        if (!s.take("(") || !s.take(")")) return std::nullopt;
        return done(s, {ScriptCommand::Blur, *head, {}});
    }
    return std::nullopt;
}

}  // namespace web
