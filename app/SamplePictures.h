#pragma once
// The pictures the scenes' sample records point at. The records give
// server-relative addresses ("icons/game-4.png", "banners/featured-100.png");
// the scenes have no server, so while a scene's UI shows, an online picture
// at a relative address is read from the bundle's samples/ folder (drawn by
// the art generator, docs/art.md). An absolute address, one the folder does
// not hold or one that climbs out of it answers nothing: the view keeps its
// default picture, as after a failed download.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "online/dashboard/pictures/OFPictureSource.h"

namespace app {

// The bytes of the sample picture at `url`; nothing as above.
std::optional<std::string> samplePictureBytes(const std::string& url);

// A picture source (registered while it lives) whose OFImageView downloads
// answer from samplePictureBytes, on the main loop's next turn.
std::unique_ptr<OFPictureSource> samplePictures();

}  // namespace app
