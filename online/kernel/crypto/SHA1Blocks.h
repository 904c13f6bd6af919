#pragma once
// The SHA-1 compression function behind SHA1Update and SHA1Transform, in two
// implementations: the portable one, and one with the x86 SHA extensions
// (SHA-NI) where the processor has them. The choice is made at run time from
// cpuid, once; both give the same digests. Internal to the kernel's SHA-1
// (SHA1.cpp) and its tests.
#include <cstddef>
#include <cstdint>

namespace sha1 {

// Absorbs `count` consecutive 64-byte blocks into the five state words.
using CompressBlocks = void (*)(uint32_t state[5], const uint8_t* blocks, size_t count);

// Plain C++; any processor.
void compressPortable(uint32_t state[5], const uint8_t* blocks, size_t count);

// With the SHA extensions; call only when cpuHasShaExtensions() is true.
// On processors other than x86-64 it is the portable code.
void compressWithShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t count);

// True when the processor runs the SHA extensions (cpuid: SHA, SSSE3 and
// SSE4.1); always false off x86-64.
bool cpuHasShaExtensions() noexcept;

// The implementation in use: the one set by setCompression(), else the
// fastest the processor runs.
CompressBlocks compression() noexcept;
// For tests: makes every digest use `implementation` (null: back to the
// processor's choice). Not for use while other threads are hashing.
void setCompression(CompressBlocks implementation) noexcept;

}  // namespace sha1
