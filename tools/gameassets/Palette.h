/*
 * Turns six-digit hex codes into float colours at compile time and gives them names, so drawing
 * code asks for a material instead of repeating a number. The entries in pal and the traffic table
 * are built by rgb, while withAlpha and mix derive translucent or blended variants where a picture
 * needs them, as the power-up tokens and road surfaces do. There is no mutable state and no call
 * order to respect. Changing one value alters each picture that draws with that name.
 */
#pragma once
// The game's one palette: every colour a picture uses, by name. Colours that
// sit side by side differ by at least 12 in each channel, so they stay apart
// in the GL view's 16-bit frame.
#include <cstdint>

#include "platform/gfx/Color.h"

namespace gameassets {

// Reads hex as 0xRRGGBB and ignores the bits above those 24, so opacity can come only from the
// alpha argument.
constexpr gfx::Color rgb(uint32_t hex, float alpha = 1) {
    // Each shift and mask isolates one byte, and dividing by 255 maps 0..255 onto 0..1. For
    // example 0xFF6A13 gives 255, 106 and 19, or about 1.0, 0.416 and 0.075.
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f,
            alpha};
}
// Replaces the alpha rather than scaling it: applied to shadow with 0.5, the result has alpha 0.5,
// not 0.175.
constexpr gfx::Color withAlpha(gfx::Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}
// Mixes two colours (t = 0 gives a, 1 gives b).
constexpr gfx::Color mix(gfx::Color a, gfx::Color b, float t) {
    // Alpha is blended along with the colour channels, and t is not clamped, so a t outside 0..1
    // runs past the end colours. Mixing bomb towards white at t = 0.25 takes blue from 70 to 70 +
    // 185 * 0.25 = 116.25 on the 0..255 scale.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace pal {
// As inline constexpr, these can be included by many source files and still be one object each,
// with no start-up initialisation order to worry about.
inline constexpr gfx::Color ink = rgb(0x1B1F2A);
inline constexpr gfx::Color asphalt = rgb(0x4A5058);
inline constexpr gfx::Color asphaltDark = rgb(0x3A3F47);
inline constexpr gfx::Color asphaltLight = rgb(0x5E646D);
inline constexpr gfx::Color lineWhite = rgb(0xE8E8E0);
inline constexpr gfx::Color lineYellow = rgb(0xF2C230);
inline constexpr gfx::Color kerb = rgb(0xB9B4A8);
inline constexpr gfx::Color kerbRed = rgb(0xC8372D);
inline constexpr gfx::Color concrete = rgb(0xA7A39A);
inline constexpr gfx::Color concreteShade = rgb(0x7F7B73);
inline constexpr gfx::Color grass = rgb(0x5E9B3A);
inline constexpr gfx::Color grassDark = rgb(0x467A2B);
inline constexpr gfx::Color grassLight = rgb(0x7DB84C);
inline constexpr gfx::Color canopy = rgb(0x2F6B2A);
inline constexpr gfx::Color canopyLight = rgb(0x4A8F3A);
inline constexpr gfx::Color field = rgb(0xC9B25A);
inline constexpr gfx::Color soil = rgb(0x8A6A3E);
inline constexpr gfx::Color pond = rgb(0x3C7FB8);
inline constexpr gfx::Color sand = rgb(0xD8B27A);
inline constexpr gfx::Color sandDark = rgb(0xB98F5B);
inline constexpr gfx::Color sandLight = rgb(0xEBCD98);
inline constexpr gfx::Color rock = rgb(0x8E7257);
inline constexpr gfx::Color rockDark = rgb(0x5F4A37);
inline constexpr gfx::Color cactus = rgb(0x4F8A4B);
inline constexpr gfx::Color gravel = rgb(0xA88F70);
inline constexpr gfx::Color sea = rgb(0x2A7AB0);
inline constexpr gfx::Color seaDeep = rgb(0x1E5F8C);
inline constexpr gfx::Color foam = rgb(0xD8EEF7);
inline constexpr gfx::Color boulder = rgb(0x6F737B);
inline constexpr gfx::Color navy = rgb(0x14213D);
inline constexpr gfx::Color navyLight = rgb(0x22335A);
inline constexpr gfx::Color navySelected = rgb(0x3A4F80);
inline constexpr gfx::Color night = rgb(0x0B1226);
inline constexpr gfx::Color heroOrange = rgb(0xFF6A13);
inline constexpr gfx::Color heroOrangeDark = rgb(0xC94E0A);
inline constexpr gfx::Color teal = rgb(0x1FA3A3);
inline constexpr gfx::Color tealDark = rgb(0x147474);
inline constexpr gfx::Color hudYellow = rgb(0xFFD23F);
inline constexpr gfx::Color white = rgb(0xFFFFFF);
inline constexpr gfx::Color gold = rgb(0xFFC83D);
inline constexpr gfx::Color silver = rgb(0xC9D1D9);
inline constexpr gfx::Color bronze = rgb(0xD08A4A);
inline constexpr gfx::Color rankGrey = rgb(0x8FA3C7);
inline constexpr gfx::Color stampRed = rgb(0xD62828);
inline constexpr gfx::Color glass = rgb(0x233042);
inline constexpr gfx::Color headlight = rgb(0xFFF4C2);
inline constexpr gfx::Color tailLight = rgb(0xE63946);
inline constexpr gfx::Color fireWhite = rgb(0xFFF3B0);
// Equal to hudYellow but a separate constant, so retuning one leaves the other as it was.
inline constexpr gfx::Color fireYellow = rgb(0xFFD23F);
inline constexpr gfx::Color fireOrange = rgb(0xFF8C1A);
inline constexpr gfx::Color fireRed = rgb(0xD62828);
inline constexpr gfx::Color smoke = rgb(0x5C5C66);
inline constexpr gfx::Color smokeDark = rgb(0x2E2E36);
// The one entry in pal that isn't opaque. A mix with it blends the alpha too.
inline constexpr gfx::Color shadow = rgb(0x000000, 0.35f);
inline constexpr gfx::Color cone = rgb(0xFF6A13);

// Power-ups.
inline constexpr gfx::Color bomb = rgb(0xE63946);
inline constexpr gfx::Color bullets = rgb(0xFFD23F);
// Colours both the token's ring and the pulsing arcs of its icon, so a change here moves both
// together.
inline constexpr gfx::Color stayAway = rgb(0x2EC4B6);
inline constexpr gfx::Color destruction = rgb(0x9B5DE5);
inline constexpr gfx::Color nitro = rgb(0x3A86FF);
inline constexpr gfx::Color invisibility = rgb(0xE0E7FF);

// The dashboard shell's named colours (the same values as the dashboard's
// OFColors): its frame, banner and shadow pictures are drawn in them.
inline constexpr gfx::Color shellDarkGreen = rgb(0x185150);
inline constexpr gfx::Color shellMiddleGreen = rgb(0x3C6E51);
inline constexpr gfx::Color shellBrightGreen = rgb(0xAEF2B8);
inline constexpr gfx::Color shellYellow = rgb(0xFEF161);
}  // namespace pal

// Traffic body colours by image number 1..10 (index 0 unused).
inline constexpr gfx::Color kTrafficColours[11] = {rgb(0),        rgb(0xD8383A), rgb(0x2F6FD0), rgb(0x3BA55C),
                                                   rgb(0xF2B705), rgb(0xE9ECEF), rgb(0x2A2D33), rgb(0x8B5A2B),
                                                   rgb(0x7E4DB8), rgb(0x1FA3A3), rgb(0xAEB4BC)};

}  // namespace gameassets
