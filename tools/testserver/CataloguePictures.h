#pragma once
// The game catalogue's pictures as the server hands them out, drawn so a
// player sees a game's icon rather than a placeholder: an icon (40 x 40, the
// size of the dashboard's default game icon) is a rounded tile with a road
// and its dashed centre line running up it; a banner (320 x 42, across the
// screen) is a band with the road running along it. The tile's or band's
// colour is picked from the picture's name, so neighbouring entries differ
// and a name always draws the same picture. Encoded as 8-bit RGBA PNG.
//
// Threads: any (no state).
#include <string>
#include <string_view>

namespace testserver {

inline constexpr int kCatalogueIconSide = 40;
inline constexpr int kCatalogueBannerWidth = 320, kCatalogueBannerHeight = 42;

std::string catalogueIconPng(std::string_view name);
std::string catalogueBannerPng(std::string_view name);

}  // namespace testserver
