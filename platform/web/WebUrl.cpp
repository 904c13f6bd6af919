#include "platform/web/WebUrl.h"

#include <litehtml/url.h>

#include <cctype>

#include "platform/web/AsciiText.h"

namespace web {

std::string resolveUrl(std::string_view base, std::string_view reference) {
    const litehtml::url ref{std::string(reference)};
    if (ref.has_scheme()) return std::string(reference);
    if (base.empty()) return std::string(reference);
    return litehtml::resolve(litehtml::url{std::string(base)}, ref).string();
}

std::string urlScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    return asciiLowercase(url.substr(0, colon));
}

std::string urlHost(std::string_view url) {
    const std::string scheme = urlScheme(url);
    std::string_view rest = url.substr(scheme.empty() ? 0 : scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return {};
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {  // an IPv6 literal keeps its colons
        const size_t close = authority.find(']');
        return asciiLowercase(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    }
    return asciiLowercase(authority.substr(0, authority.find(':')));
}

bool isHttpUrl(std::string_view url) {
    const std::string scheme = urlScheme(url);
    return (scheme == "http" || scheme == "https") && !urlHost(url).empty();
}

std::string percentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace web
