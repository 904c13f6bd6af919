#pragma once
// Percent-encoding of URLs, query strings, form bodies and signature bases:
// one form for every caller. The unreserved characters A–Z a–z 0–9 - . _ ~
// stay as they are and every other byte becomes "%XX" with upper-case
// digits, which is what request signing requires (a signature is computed
// over the encoded text, so both ends must encode alike). Decoding turns
// each '%' followed by two hexadecimal digits (either case) into its byte
// and leaves everything else, a stray or short "%" too, as it is.
//
// A form's names and values (application/x-www-form-urlencoded, as HTML
// sends them) keep A–Z a–z 0–9 * - . _, a blank becomes "+", every other
// byte "%XX".
//
// Plain functions; any thread.
#include <string>
#include <string_view>

namespace core {

// `text` percent-encoded, appended to `out` (no temporary).
void appendPercentEncoded(std::string& out, std::string_view text);
std::string percentEncoded(std::string_view text);
std::string percentDecoded(std::string_view text);
// `bytes` as a form's name or value, appended to `out`.
void appendFormUrlEncoded(std::string& out, std::string_view bytes);

}  // namespace core
