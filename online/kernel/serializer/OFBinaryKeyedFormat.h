#pragma once
// The keyed binary format shared by its writers and readers: a stream of
// records, each starting with a one-byte marker; numbers are little-endian.
//
//   scope start   '$' key
//   scope end     '*'
//   value record  '&' key size(u32) size bytes of value
//
// A key is either the name's bytes after a one-byte length (byte-name
// variant, names of at most 255 bytes) or the name's sdbm hash as a u32
// (hash-key variant). A whole stream is one scope "root" holding everything
// else. Values: bool 1 byte (0/1), int and unsigned 4, long long 8, float 4
// (IEEE single), double 8, byte strings their bytes, texts their NeXTSTEP
// bytes (OFNextStepEncoding.h); binary data is not stored at all. Series
// counts are unsigned values named "num_elements"; an object's type is an
// unsigned value "___type" holding the sdbm hash of the type's name.
#include <cstddef>
#include <cstdint>

namespace ofbinary {

inline constexpr uint8_t kScopeStart = '$';
inline constexpr uint8_t kScopeEnd = '*';
inline constexpr uint8_t kValue = '&';
inline constexpr const char* kRootName = "root";
inline constexpr const char* kTypeName = "___type";
inline constexpr size_t kMaxKeyNameBytes = 255;
// Scopes a reader accepts inside each other, the root included.
inline constexpr size_t kMaxNestingDepth = 64;

}  // namespace ofbinary
