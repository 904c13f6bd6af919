#pragma once
// The asset families: each writes its files into the output under the exact
// names the game loads. One file per family; main() runs them in this order.
// Shared motifs (a car, a pick-up token) are exported so that a screen can
// draw them again at the size it needs.
#include "tools/gameassets/Output.h"

namespace gameassets {

void makeRoads(Output& out);         // Roads.cpp: the nine road segments
void makeBridges(Output& out);       // Bridges.cpp
void makeCars(Output& out);          // Cars.cpp: traffic and the player's car
void makePowerUps(Output& out);      // PowerUps.cpp: tokens, ring, bullet, PowersAnime sheet
void makeExplosion(Output& out);     // Explosion.cpp: the varnotrek sheet
void makeHud(Output& out);           // Hud.cpp: pause, arrow pads, steering buttons, overlays
void makeParticles(Output& out);     // Particles.cpp: particle textures
void makeCharacterMap(Output& out);  // CharacterMap.cpp
void makeScreens(Output& out);       // Screens.cpp: splash, menu, buttons, high scores, help
void makeData(Output& out);          // Data.cpp: the default score file
void makeSounds(Output& out);        // Sounds.cpp: effects and music (not yet written)
void makeClientArt(Output& out);     // ClientArt.cpp: the online client's banners, icons and interface files
void makeDashboardArt(Output& out);  // DashboardArt.cpp: the dashboard framework's badges, bars and segments
void makeAchievementArt(Output& out);  // AchievementArt.cpp: the achievement list's icons and progress bar
void makeCommunityArt(Output& out);    // CommunityArt.cpp: the forum and chat pages' icons and buttons
void makeChallengeArt(Output& out);    // ChallengeArt.cpp: challenge status badges, network marks
void makeMessagingArt(Output& out);    // MessagingArt.cpp: the inbox's icons and the conversation's bubbles
void makeGamesArt(Output& out);   // GamesArt.cpp: the games pages' coins, plates, stars and fan-club icons
void makeSampleArt(Output& out);  // SampleArt.cpp: samples/, the pictures the sample records point at

// Motifs drawn again elsewhere.
// Car `number` 1..10 (traffic) or 11 (the player's), centre (cx, cy), scaled, turned `angle` radians.
void drawCar(Canvas& canvas, int number, float cx, float cy, float scale = 1, float angle = 0);
// The road's highway look at any height (the splash uses it).
void paintHighway(Canvas& canvas, const char* seedName);
// Pick-up kinds in the frame-sheet's row order.
enum class PowerKind { Bomb, Bullets, StayAway, Destruction, Nitro, Invisibility, Neutral };
// A 24 × 24 token of a kind and frame (0..2) with its centre at (cx, cy).
void drawToken(Canvas& canvas, PowerKind kind, int frame, float cx, float cy);
// The pause disc centred at (cx, cy).
void drawPauseDisc(Canvas& canvas, float cx, float cy);
// An arrow pad, 80 × 50 box with its bottom-left at (x, y), scaled; `left` points left.
void drawArrowPad(Canvas& canvas, float x, float y, bool left, bool pressed, float scale = 1);

// Frame sheets: frames of w × h with a 2-px gutter, `perRow` a row, rows top first.
struct SheetFrame {
    std::string name;
    int column, row;
};
// Writes NAME.plist (format 1) and returns the texture canvas' frame origin (top-left, y down).
core::Value frameList(const std::vector<SheetFrame>& frames, int frameW, int frameH,
                      const std::string& texture, int textureW, int textureH);

}  // namespace gameassets
