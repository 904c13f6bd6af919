#pragma once
// Text put inside markup or inside a quoted literal, escaped so that it
// reads back as written: one form per job for every caller.
//
// Markup (HTML pages, XML documents): & < > " ' become character references,
// everything else stays as it is. The apostrophe is the one character whose
// reference differs between the two: "&#39;" in HTML (which has no "&apos;"
// before HTML5), "&apos;" in XML, where the peer reading our resource
// documents expects that form.
//
// Quoted literals (the UI dump, values described for people, the web view's
// script calls, JSON strings): the text between two quote characters, with
// the quote and the backslash escaped by a backslash, line feed, carriage
// return and tab as \n \r \t, every other control byte (below 0x20, and DEL)
// as \u00XX, and all other bytes (UTF-8 among them) as they are. That form
// is a valid JSON string (with '"') and a valid script string literal.
//
// Plain functions; any thread.
#include <string>
#include <string_view>

namespace core {

enum class Apostrophe { html, xml };

// `text` with & < > " ' as references, appended to `out` (no temporary).
void appendMarkupEscaped(std::string& out, std::string_view text, Apostrophe apostrophe = Apostrophe::html);
std::string markupEscaped(std::string_view text, Apostrophe apostrophe = Apostrophe::html);

// `text` between two `quote` characters, escaped as above, appended to `out`.
void appendQuotedLiteral(std::string& out, std::string_view text, char quote = '"');
std::string quotedLiteral(std::string_view text, char quote = '"');

}  // namespace core
