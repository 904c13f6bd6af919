#pragma once
// The synthesiser's building blocks: seeded noise, band-limited oscillators,
// filters, envelopes, sweeps, soft clipping and panning. Everything works on
// doubles at kSampleRate, sample by sample; a recipe (Effects.cpp, Kit.cpp)
// strings them together. No clock, locale or library random numbers: the same
// inputs give the same samples on every machine with the same libm.
//
// Plain value types; each object is used by one thread at a time.
#include <cstdint>
#include <string_view>

namespace gamesounds {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// Frames in `seconds`, rounded to the nearest frame.
int64_t framesOf(double seconds);
// Decibels to a gain factor.
double dbToGain(double db);
// The frequency of a MIDI note number (A4 = 69 = 440 Hz).
double midiToHz(double note);

// --- seeded noise ---

// 32-bit FNV-1a of a name: the seed of a sound.
uint32_t seedOf(std::string_view name);
// A well-mixed 32-bit hash of the inputs (a lowbias32 finaliser chain).
uint32_t hash(uint32_t seed, uint32_t purpose, int64_t i = 0, int64_t j = 0);
// The hash as a double in [-1, 1).
double noiseAt(uint32_t seed, uint32_t purpose, int64_t i, int64_t j = 0);

// White noise in [-1, 1): sample i of the stream (seed, purpose, key).
class WhiteNoise {
public:
    WhiteNoise(uint32_t seed, uint32_t purpose, int64_t key = 0)
        : seed_(seed), purpose_(purpose), key_(key) {}
    double next() { return noiseAt(seed_, purpose_, key_, i_++); }

private:
    uint32_t seed_, purpose_;
    int64_t key_;
    int64_t i_ = 0;
};

// Pink noise: white noise through three one-pole filters summed (about
// -3 dB per octave from 40 Hz to 10 kHz), scaled to roughly [-1, 1].
class PinkNoise {
public:
    PinkNoise(uint32_t seed, uint32_t purpose, int64_t key = 0) : white_(seed, purpose, key) {}
    double next();

private:
    WhiteNoise white_;
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

// A slowly wandering value in [-1, 1]: seeded points `rate` times a second,
// smoothstep-interpolated (flutter, wobble).
double smoothNoise(uint32_t seed, uint32_t purpose, double seconds, double rate);

// --- oscillators ---

enum class Wave { Sine, Saw, Pulse };

// A phase-accumulating oscillator; saw and pulse are band-limited with
// PolyBLEP. next(frequency) may take a new frequency every sample (sweeps,
// vibrato, Doppler). Sine and saw lie in [-1, 1]; a pulse of width w steps
// between -2w and 2 - 2w, so that every wave has no DC.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double pulseWidth = 0.5, double startPhase = 0)
        : wave_(wave), width_(pulseWidth), phase_(startPhase) {}
    double next(double frequency);

private:
    Wave wave_;
    double width_;
    double phase_;  // in [0, 1)
};

// --- filters ---

// y += a (x - y): 6 dB per octave above the cutoff.
class OnePoleLowPass {
public:
    explicit OnePoleLowPass(double cutoffHz) { setCutoff(cutoffHz); }
    void setCutoff(double cutoffHz);
    double process(double x) { return y_ += a_ * (x - y_); }

private:
    double a_ = 1;
    double y_ = 0;
};

// A state-variable filter (trapezoidal integration, stable up to Nyquist):
// 12 dB per octave low and high pass, and a band pass of unit gain at the
// centre. Cutoff and Q may change every sample.
class StateVariableFilter {
public:
    enum class Mode { LowPass, BandPass, HighPass };
    StateVariableFilter(Mode mode, double cutoffHz, double q = 0.7071) : mode_(mode) { set(cutoffHz, q); }
    void set(double cutoffHz, double q);
    double process(double x);

private:
    Mode mode_;
    double k_ = 1.41421356, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0;
};

// --- envelopes and shapes ---

// Attack (linear), decay (exponential towards the sustain level, time
// constant `decay`), release (exponential, time constant `release` / 5, so it
// is silent after `release`) from `gate` seconds. Times in seconds.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 1, release = 0.05;
    double at(double t, double gate) const;
    // How long a note held for `gate` seconds sounds.
    double length(double gate) const { return gate + release; }
};

// exp(-t / tau) after a linear attack of `attack` seconds; 0 before t = 0.
double decayEnvelope(double t, double tau, double attack = 0);
// A linear fade in over `in` seconds and out over the last `out` seconds of
// a sound `length` seconds long.
double fadeInOut(double t, double length, double in, double out);
// From `from` to `to` along an exponential curve over `seconds`, then held.
double exponentialSweep(double t, double from, double to, double seconds);
// tanh(drive x) / tanh(drive): unity at full scale, soft above.
double softClip(double x, double drive);

// Equal-power gains for a pan position in [-1 (left), 1 (right)].
struct PanGains {
    double left, right;
};
PanGains equalPowerPan(double pan);

}  // namespace gamesounds
