#pragma once
// URL helpers of the web view: references made absolute against a base
// (RFC 3986 section 5, through the layout engine's resolver), the scheme
// and host of an address, and percent-encoding for values put into a URL
// (and its decoding for values read from one).
//
// Pure functions; any thread.
#include <string>
#include <string_view>

namespace web {

// `reference` made absolute against `base` ("../a?b" against
// "https://h/x/y" → "https://h/a?b"); an absolute reference stays as it is,
// fragment included.
std::string resolveUrl(std::string_view base, std::string_view reference);
// The scheme in lower case ("https", "zaruzudiv", "about"), "" without one.
std::string urlScheme(std::string_view url);
// The host in lower case, without user information and port; "" without one.
std::string urlHost(std::string_view url);
// http or https.
bool isHttpUrl(std::string_view url);
// A loopback host as urlHost gives it: "localhost", 127.0.0.0/8, "[::1]".
bool isLoopbackHost(std::string_view host);
// An address whose page may be trusted with what it says: https with a
// host, or plain http to a loopback host (a test server on this machine).
// Plain http elsewhere can be rewritten on the way.
bool isSecureOrLoopbackUrl(std::string_view url);

}  // namespace web
