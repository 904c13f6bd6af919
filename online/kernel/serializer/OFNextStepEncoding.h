#pragma once
// The NeXTSTEP 8-bit character set, in which the keyed binary format stores
// text values: bytes 0x00-0x7F are ASCII, 0x80-0xFD map to Latin letters and
// punctuation, 0xFE and 0xFF are unassigned.
//
// Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

// The text (UTF-8) in NeXTSTEP bytes; nullopt when it holds a character the
// set lacks or is not valid UTF-8.
std::optional<std::string> OFEncodeNextStep(std::string_view utf8);
// NeXTSTEP bytes as UTF-8; nullopt when a byte is unassigned.
std::optional<std::string> OFDecodeNextStep(std::string_view bytes);
