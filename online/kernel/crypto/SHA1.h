#pragma once
// SHA-1 digest and HMAC-SHA1 behind the OAuth request signature: the
// signature of a request is Base64(HMAC-SHA1(signing key, base string)).
// Plain routines over a caller-owned context; no shared state, so any thread
// may use its own context.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kSHA1DigestLength = 20;
inline constexpr size_t kSHA1BlockLength = 64;

// The running digest: five state words, the message length in bits as two
// 32-bit words (low word first) and the block being filled.
struct SHA1_CTX {
    uint32_t state[5];
    uint32_t count[2];
    uint8_t buffer[kSHA1BlockLength];
};

// Sets the initial state words and a zero length.
void SHA1Init(SHA1_CTX* context);
// Absorbs `length` bytes; every full 64-byte block goes through SHA1Transform.
void SHA1Update(SHA1_CTX* context, const void* data, size_t length);
// Pads the message, writes the 20-byte digest (state words big-endian) and
// clears the context; call SHA1Init before reusing it.
void SHA1Final(uint8_t digest[kSHA1DigestLength], SHA1_CTX* context);
// The 80-round compression function on one 64-byte block.
void SHA1Transform(uint32_t state[5], const uint8_t block[kSHA1BlockLength]);

// HMAC with SHA-1 (block size 64, pads 0x36 and 0x5C); a key longer than one
// block is first replaced by its SHA-1 digest. Writes the 20-byte result.
void hmac_sha1(const void* text, size_t text_length, const void* key, size_t key_length,
               uint8_t digest[kSHA1DigestLength]);
