#pragma once
// Text put into HTML: escaped so that it shows as written and never becomes
// markup (an error message in the web pages' error template, a title).
//
// Pure function; any thread.
#include <string>
#include <string_view>

namespace web {

// & < > " ' as character references; everything else as it is.
std::string htmlEscaped(std::string_view text);

}  // namespace web
