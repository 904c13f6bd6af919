#pragma once
// The first frame of a GIF file, decoded onto its logical screen as RGBA.
//
// The blocks are read as the format lays them out (the screen, the colour
// tables, the extensions up to the first image descriptor) and the frame's
// LZW codes are decoded here, byte by byte as far as the file goes: a file
// cut short keeps every row whose codes arrived, even inside a data block,
// and frames whose codes reach the format's 12-bit limit (any minimum code
// size from 0 to 11) decode as the format allows.
//
//   std::vector<uint8_t> rgba;
//   std::string note;
//   if (auto frame = gfx::decodeGifFirstFrame(bytes, length, rgba, note))
//       ...;   // frame->screen pixels in rgba; `note` says how far a cut file came
//
// A plain function over bytes the caller holds: any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/ImageHeader.h"

namespace gfx {

struct GifFirstFrame {
    PixelSize screen;     // the size `rgba` holds, 4 bytes a pixel, rows top down
    int rows = 0;         // the frame's rows
    int rowsIn = 0;       // those decoded; the rest are transparent
    bool opaque = false;  // every pixel of the screen set from the frame, none transparent
};

// Decodes the first frame of the GIF in `data` into `rgba` (resized to the
// screen; what the frame leaves uncovered, its transparent colour and
// indices past its colour table are transparent black). Nothing, with the
// reason in `error`, when the bytes are no GIF, the screen or the frame is
// refused (imageSizeRefusal, gifFrameRefusal), the frame's codes are
// damaged, there is no frame, or the file ends before the frame's first row.
// A file that ends later gives the rows that arrived, with a note saying so
// in `error`.
std::optional<GifFirstFrame> decodeGifFirstFrame(const uint8_t* data, size_t length,
                                                 std::vector<uint8_t>& rgba, std::string& error);

}  // namespace gfx
