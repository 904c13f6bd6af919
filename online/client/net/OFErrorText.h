#pragma once
// The text a player reads for a request that failed: "<description>
// (<domain>[<code>])". A failure to reach the server (no connection, the
// server's name not found, no answer in time, its certificate refused, the
// connection lost) is described in words for people, one text per kind;
// any other error keeps its own message. The transport's own text (host,
// port, library wording) goes to the log instead, one line per text made.
// Any thread.
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace OFErrorText {

// The words for a failure to reach the server, by its URL-loading code;
// nothing for any other domain or code.
std::optional<std::string> transportFailure(const core::Error& error);
// The words for a failure to reach the server, else the error's own
// message; logs the error's own message when the words replace it.
std::string description(const core::Error& error);
// "<description> (<domain>[<code>])" of `error`.
std::string withCode(const std::string& description, const core::Error& error);
// withCode of the description above.
std::string forPlayer(const core::Error& error);

}  // namespace OFErrorText
