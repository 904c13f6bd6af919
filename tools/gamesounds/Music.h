#pragma once
// The two tunes, streamed and looped by the game: each is an exact whole
// number of bars, mixed circularly (Mix.h) so the file's last frame leads
// into its first, and normalised to a -3 dBFS peak.
//
// `passes` renders that many passes of the score into one loop (1 for the
// file); the tests render two and compare the halves.
#include <cstdint>

#include "tools/gamesounds/Mix.h"

namespace gamesounds {

// "car racing background music.mp3", the menu: 120 beats a minute, A minor,
// 16 bars of 4/4 = 32 s.
inline constexpr int64_t kMenuTuneFrames = 1411200;
Track renderMenuTune(int passes = 1);

// "bgmusic.mp3", gameplay: 140 beats a minute, E minor, 16 bars of 4/4.
inline constexpr int64_t kGameTuneFrames = 1209600;
Track renderGameTune(int passes = 1);

}  // namespace gamesounds
