#pragma once
// Square pictures from any picture (a player's profile picture): the
// largest centred square of the picture, upright, scaled to side × side
// pixels. Going down, each target pixel is the average of the source pixels
// it covers (no source pixel is skipped, so detail does not alias); going
// up, the nearest source pixel. Alpha is kept in the pixels and dropped by
// the JPEG form.
//
// Pure functions; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx {

// The largest centred square of a width × height picture, in pixels (whole
// pixels; an odd margin leaves the extra pixel on the right or bottom).
Rect centredSquare(int width, int height);

// The shorter side a picture needs, decoded, for a side × side square:
// twice the side, so each target pixel still averages several source
// pixels. What a large picture may be decoded down to (Image.h's
// minimumSide) before it is squared.
constexpr int squareSourceSide(int side) {
    return 2 * side;
}

// RGBA rows, top first, side × side; empty for an empty picture or side < 1.
std::vector<uint8_t> centredSquarePixels(const Image& picture, int side);

// The same square as a JPEG (quality 0 to 1). False, with the reason in
// `error` when given, for an empty picture, side < 1 or an encoder failure.
bool encodeCentredSquareJpeg(const Image& picture, int side, float quality, std::vector<uint8_t>* out,
                             std::string* error = nullptr);

}  // namespace gfx
