#pragma once
// Whether a text lies in the program's read-only image: the executable's
// segments mapped without write access, where its string literals live.
// Bytes there never change while the program runs, so a name found at such
// an address once is the same name every time it is met there; the key
// caches use this to recognise a literal by its address alone.
//
// The segments are looked up once, on first use (thread-safe); any thread.
// Texts elsewhere (the heap, the stack, shared libraries) answer false.
bool OFIsInReadOnlyImage(const char* text) noexcept;
