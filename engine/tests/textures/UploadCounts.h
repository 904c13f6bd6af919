#pragma once
// Counts, for the texture suites, what this process hands to the libraries
// below the engine: the texture bytes given to the GL (glTexImage2D with
// pixels, glTexSubImage2D; each call's width × height × bytes per pixel of its
// format and type, as the GL receives them) and the PNG decodes begun
// (png_create_read_struct). The calls are made here and passed on to the
// libraries' own functions, so nothing else changes. Any thread.
#include <cstddef>

namespace uploadcount {

// Texture bytes given to the GL so far.
size_t texelBytesUploaded();
// The largest number of texture bytes one glTexImage2D or glTexSubImage2D call
// has given, and the number of those calls, so far.
size_t largestUploadCall();
size_t uploadCalls();
// PNG decodes begun so far.
int pngDecodes();

}  // namespace uploadcount
