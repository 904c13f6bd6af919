#pragma once
// Dates of the score and achievement records: "yyyy-MM-dd HH:mm:ss" followed
// by a zone (" GMT", " UTC", " +0200", " -05:00", "Z"); a text of exactly 19
// characters has no zone and is read as GMT. Answers whole seconds since
// 1970, or nothing for text that does not parse.
//
// Pure; any thread.
#include <cstdint>
#include <optional>
#include <string_view>

std::optional<int64_t> OFParseRecordDate(std::string_view text);
