/*
 * Computes sound one sample at a time from small pieces. The noise functions are pure hashes of a
 * seed and an index, so a value can be asked for in any order, while the oscillator, pink noise
 * and filters carry state and must be called once per sample in order. The envelopes, sweeps and
 * pan gains are plain functions of their arguments.
 */
#include "tools/gamesounds/Synth.h"

#include <algorithm>
#include <cmath>

#include "tools/seeding/SeedHash.h"

namespace gamesounds {

namespace {

uint32_t mix(uint32_t h, uint32_t part) {
    return seeding::lowbias32(h + part + 0x9e3779b9U);
}

// The correction that removes the aliasing of a unit step at phase 0 for a
// phase `t` in [0, 1) advancing `dt` a sample.
double polyBlep(double t, double dt) {
    // Just after the wrap the correction climbs from -1 at t = 0 to 0 at t = dt; halfway it is
    // -0.25. The branch below mirrors it before the wrap, rising from 0 towards 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

int64_t framesOf(double seconds) {
    return std::llround(seconds * kSampleRate);
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// --- seeded noise ---

uint32_t seedOf(std::string_view name) {
    return seeding::fnv1a(name);
}

uint32_t hash(uint32_t seed, uint32_t purpose, int64_t i, int64_t j) {
    uint32_t h = mix(seeding::lowbias32(seed), purpose);
    // Both halves of the 64-bit index go in, so indexes 2^32 apart still differ, and negative ones
    // convert in a defined way.
    h = mix(h, uint32_t(uint64_t(i)));
    h = mix(h, uint32_t(uint64_t(i) >> 32));
    h = mix(h, uint32_t(uint64_t(j)));
    return mix(h, uint32_t(uint64_t(j) >> 32));
}

double noiseAt(uint32_t seed, uint32_t purpose, int64_t i, int64_t j) {
    // The top 24 bits are scaled: 0 gives -1 and 16777215 gives 1 - 2/16777216, so 1 itself is not
    // reached.
    return double(hash(seed, purpose, i, j) >> 8) * (2.0 / 16777216.0) - 1.0;
}

double PinkNoise::next() {
    const double w = white_.next();
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return (b0_ + b1_ + b2_ + w * 0.1848) * 0.25;
}

double smoothNoise(uint32_t seed, uint32_t purpose, double seconds, double rate) {
    const double x = seconds * rate;
    // floor, unlike a cast, also rounds negative times down, which keeps f in [0, 1). At 0.3 s and
    // rate 5, x is 1.5, so the result is the mean of points 1 and 2.
    const double cell = std::floor(x);
    const double f = x - cell;
    const double s = f * f * (3 - 2 * f);
    const auto i = int64_t(cell);
    return noiseAt(seed, purpose, i) * (1 - s) + noiseAt(seed, purpose, i + 1) * s;
}

// --- oscillators ---

double Oscillator::next(double frequency) {
    // At most half a cycle per sample means one subtraction is enough to wrap the phase. A
    // negative frequency holds the phase still, and with dt = 0 polyBlep takes neither dividing
    // branch.
    const double dt = std::clamp(frequency / kSampleRate, 0.0, 0.5);
    double out = 0;
    switch (wave_) {
        case Wave::Sine:
            out = std::sin(2 * kPi * phase_);
            break;
        case Wave::Saw:
            // The saw drops from 1 to -1 at the wrap, hence the minus sign; at phase 0 the sum is
            // -1 + 1 = 0, the middle of the jump.
            out = 2 * phase_ - 1 - polyBlep(phase_, dt);
            break;
        case Wave::Pulse: {
            out = phase_ < width_ ? 1.0 : -1.0;
            out += polyBlep(phase_, dt);
            // The falling edge sits at phase width_, so the phase is shifted to bring that edge to
            // 0: with width 0.25, phase 0.25 becomes 0.
            out -= polyBlep(std::fmod(phase_ + 1.0 - width_, 1.0), dt);
            out -= 2 * width_ - 1;  // no DC, whatever the width
            break;
        }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return out;
}

// --- filters ---

void OnePoleLowPass::setCutoff(double cutoffHz) {
    a_ = 1.0 - std::exp(-2 * kPi * std::clamp(cutoffHz, 1.0, 0.49 * kSampleRate) / kSampleRate);
}

void StateVariableFilter::set(double cutoffHz, double q) {
    // tan grows without bound towards half the sample rate; stopping at 0.49 of the rate, 21609
    // Hz, keeps g finite.
    const double g = std::tan(kPi * std::clamp(cutoffHz, 1.0, 0.49 * kSampleRate) / kSampleRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

double StateVariableFilter::process(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // v1 and v2 both need the old states, so the states are updated only after both are known.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode_) {
        case Mode::LowPass:
            return v2;
        case Mode::BandPass:
            return k_ * v1;
        case Mode::HighPass:
            // The high pass is what the other two leave over, so the three outputs add up to x.
            return x - k_ * v1 - v2;
    }
    return v2;
}

// --- envelopes and shapes ---

double Adsr::at(double t, double gate) const {
    if (t < 0) return 0;
    auto held = [&](double s) {
        if (s < attack) return s / attack;
        return sustain + (1 - sustain) * std::exp(-(s - attack) / decay);
    };
    if (t < gate) return held(t);
    const double u = (t - gate) / release;
    if (u >= 1) return 0;
    // The release starts from the level reached at the gate: with attack 0.005, a gate of 0.0025
    // releases from 0.5. The factor 1 - u takes the tail to exactly 0, where exp(-5) alone would
    // leave about 0.007.
    return held(gate) * std::exp(-5 * u) * (1 - u);
}

double decayEnvelope(double t, double tau, double attack) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

double fadeInOut(double t, double length, double in, double out) {
    double g = 1;
    if (in > 0) g = std::min(g, t / in);
    // Where the fades overlap the smaller gain wins: length 1 with both fades 0.8 peaks at 0.625.
    if (out > 0) g = std::min(g, (length - t) / out);
    return std::clamp(g, 0.0, 1.0);
}

double exponentialSweep(double t, double from, double to, double seconds) {
    const double u = std::clamp(t / seconds, 0.0, 1.0);
    // The ratio needs both ends non-zero and of one sign. From 800 to 200 the halfway value is
    // 400, not 500.
    return from * std::pow(to / from, u);
}

double softClip(double x, double drive) {
    return std::tanh(drive * x) / std::tanh(drive);
}

PanGains equalPowerPan(double pan) {
    // pan maps to an angle from 0 to pi/2, so the squared gains sum to 1; the centre gives about
    // 0.707 on each side.
    const double theta = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
    return {std::cos(theta), std::sin(theta)};
}

}  // namespace gamesounds
