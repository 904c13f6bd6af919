#pragma once
// The instruments both tunes share: one pitched voice with filter, drive and
// delayed vibrato, and the drum kit. Each call renders one note, from its
// start to the end of its tail.
//
// Noise is keyed by (the tune's seed, the note's start frame within a pass),
// never by a running count, so every pass of a loop draws the same noise and
// two passes come out identical.
#include <cstdint>

#include "tools/gamesounds/Mix.h"
#include "tools/gamesounds/Synth.h"

namespace gamesounds {

struct Tone {
    Wave wave = Wave::Saw;
    double pulseWidth = 0.5;
    double note = 69;    // MIDI note number
    double cents = 0;    // detune
    double gate = 0.25;  // seconds held
    Adsr envelope;
    double cutoff = 0;  // 12-dB low-pass in Hz; 0 leaves the tone unfiltered
    double q = 0.7071;
    double drive = 0;  // tanh drive after the filter; 0 for none
    double vibratoHz = 0, vibratoCents = 0, vibratoDelay = 0;
};
Samples renderTone(const Tone& tone);

// Where a drum's noise comes from.
struct NoiseKey {
    uint32_t seed;
    int64_t key;
};

Samples kick();                          // sine 150 -> 45 Hz in 60 ms, tau 120 ms
Samples snare(NoiseKey noise);           // 190-Hz body tau 60 ms, noise above 1.5 kHz tau 90 ms
Samples hat(NoiseKey noise, bool open);  // noise above 7 kHz, tau 25 ms (closed) or 180 ms (open)
Samples crash(NoiseKey noise);           // noise around 6 kHz, tau 900 ms
Samples tom(double hz);                  // sine sweeping down 20 %

}  // namespace gamesounds
