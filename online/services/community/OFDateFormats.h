#pragma once
// The two date texts of the social services: the server's record dates,
// "yyyy-MM-dd'T'HH:mm:ss'Z'" in GMT ("2026-12-01T10:00:00Z"), and the HTTP
// form the announcements request sends as "since",
// "ccc, dd LLL yyyy HH:mm:ss ZZ" in GMT with English names
// ("Tue, 01 Dec 2026 10:00:00 +0000"). Times are whole seconds since 1970.
//
// Pure; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Nothing for text that is not exactly a server date (fields in range).
std::optional<int64_t> OFParseServerDate(std::string_view text);
std::string OFFormatServerDate(int64_t secondsSince1970);
// Years before 1 or after 9999 are clamped to them.
std::string OFFormatHttpDate(int64_t secondsSince1970);
