#pragma once
// The game's seven effects, each rendered whole and normalised to its peak
// level (docs/art.md, "Sounds"). Mono except the fly-by, whose pan is baked
// in because the engine pans only mono sources.
#include "tools/gamesounds/Mix.h"

namespace gamesounds {

Track renderFlyby();          // Flyby2.mp3: a car passing left to right, 1.8 s, stereo, -3 dBFS
Track renderPickup();         // pickup.caf: the button blip, 0.12 s, -6 dBFS
Track renderPowerReceived();  // powerReceived.caf: the power-up arpeggio, 0.5 s, -4 dBFS
Track renderBlast();          // blast.wav: an explosion, 1.0 s, -4 dBFS
Track renderShoot();          // shoot.wav: a bullet, 0.14 s, -8 dBFS
Track renderSpark();          // spark.wav: a scrape, 0.12 s, -12 dBFS
Track renderFootpath();       // footpath.wav: the kerb grind played every frame, 0.07 s, -16 dBFS

}  // namespace gamesounds
