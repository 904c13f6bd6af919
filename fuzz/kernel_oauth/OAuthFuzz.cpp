// Any bytes through the OAuth text paths: a token reply's pairs, escaping and
// decoding (each value comes back unchanged), and signing (a GET's query and
// a form body hold only unreserved bytes, "%XX", "=" and "&"; a multipart
// body ends with its closing marker, or is refused when a name or value
// could break it). Aborts on any broken invariant.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/kernel/oauth/OAuthURLRequest.h"

#include "platform/core/PercentEncoding.h"

namespace {

bool onlyEscapedText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '=' || c == '&';
        if (plain) continue;
        if (c != '%' || i + 2 >= text.size()) return false;
        i += 2;
    }
    return true;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)OAuthURLRequestParameter::parameterDictionaryFromString(input);

    // The first line is a name, the rest its value.
    const size_t cut = input.find('\n');
    const std::string name(input.substr(0, cut));
    const std::string value(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
    const auto pairs =
        OAuthURLRequestParameter::parameterDictionaryFromString("x=" + core::percentEncoded(value));
    check(pairs.at("x") == value);

    using P = OAuthURLRequestParameter;
    OAuthURLRequest get("https://api.zz.test/a.xml", {P::text(name, value)});
    auto signedGet = get.urlRequestSignedWithSecret("k&s", "HMAC-SHA1");
    check(signedGet.has_value());
    check(onlyEscapedText(signedGet->url.substr(signedGet->url.find('?') + 1)));

    OAuthURLRequest post("https://api.zz.test/b.xml",
                         {P::text(name, value), P::binaryParameter("blob", value, "blob")});
    post.setHTTPMethod("POST");
    auto signedPost = post.urlRequestSignedWithSecret("k&s", "HMAC-SHA1");
    // A form that could not say what it holds is refused: a name with a line
    // break or a quote, or a name or value holding the boundary.
    const bool unsayable = name.find_first_of("\r\n\"") != std::string::npos ||
                           name.find(OAuth::kBoundaryString) != std::string::npos ||
                           value.find(OAuth::kBoundaryString) != std::string::npos;
    if (!signedPost) {
        check(unsayable);
        return 0;
    }
    const std::string end = std::string("--") + OAuth::kBoundaryString + "--";
    check(signedPost->body.size() >= end.size() &&
          signedPost->body.compare(signedPost->body.size() - end.size(), end.size(), end) == 0);
    return 0;
}
