/*
 * Renders single notes into mono sample runs that a caller then places in a track. Each call sizes
 * its buffer from the envelope or decay time, builds its own oscillator, noise and filter, and
 * runs them once a sample, so no state passes between notes. The same arguments therefore give the
 * same samples.
 */
#include "tools/gamesounds/Kit.h"

#include <algorithm>
#include <cmath>

namespace gamesounds {

namespace {

double timeOf(size_t i) {
    return double(i) / kSampleRate;
}

// A decaying voice `tau` long enough to fall below -80 dB.
Samples decayingVoice(double tau) {
    // e^-9.2 is about 1/10000, so a tau of 0.025 s gives 0.23 s of sound and 0.9 s gives 8.28 s.
    return Samples(size_t(framesOf(tau * 9.2) + 1));
}

// The drum's name picks its noise stream, so a snare and a hat on the same frame, with equal seed
// and key, do not share noise.
uint32_t purposeOf(const char* drum) {
    return seedOf(drum);
}

}  // namespace

Samples renderTone(const Tone& tone) {
    Samples out(static_cast<size_t>(framesOf(tone.envelope.length(tone.gate))));
    Oscillator osc(tone.wave, tone.pulseWidth);
    // A cutoff of 0 means no filter; the 1000 only gives the unused filter a valid setting.
    StateVariableFilter filter(StateVariableFilter::Mode::LowPass, tone.cutoff > 0 ? tone.cutoff : 1000,
                               tone.q);
    const double base = midiToHz(tone.note + tone.cents / 100);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        double f = base;
        if (tone.vibratoCents > 0 && t > tone.vibratoDelay) {
            // Vibrato fades in over 100 ms so it does not start with a jump.
            const double depth = tone.vibratoCents * std::min(1.0, (t - tone.vibratoDelay) / 0.1);
            // 1200 cents make an octave, so 15 cents is a factor of 1.0087: 440 Hz swings up to
            // about 443.8. Counting time from the delay starts the sine at zero, without a jump in
            // pitch.
            f *= std::pow(2.0, depth * std::sin(2 * kPi * tone.vibratoHz * (t - tone.vibratoDelay)) / 1200);
        }
        double v = osc.next(f);
        if (tone.cutoff > 0) v = filter.process(v);
        // Drive comes before the envelope, so a note keeps its timbre as it fades instead of
        // getting cleaner.
        if (tone.drive > 0) v = softClip(v, tone.drive);
        out[i] = v * tone.envelope.at(t, tone.gate);
    }
    return out;
}

Samples kick() {
    Samples out = decayingVoice(0.12);
    Oscillator body(Wave::Sine);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        out[i] = body.next(exponentialSweep(t, 150, 45, 0.06)) * decayEnvelope(t, 0.12, 0.001);
    }
    return out;
}

Samples snare(NoiseKey noise) {
    Samples out = decayingVoice(0.09);
    Oscillator body(Wave::Sine);
    WhiteNoise white(noise.seed, purposeOf("snare"), noise.key);
    StateVariableFilter highPass(StateVariableFilter::Mode::HighPass, 1500);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double tone = body.next(190) * decayEnvelope(t, 0.06, 0.001);
        const double rattle = highPass.process(white.next()) * decayEnvelope(t, 0.09, 0.001);
        out[i] = 0.6 * tone + 0.7 * rattle;
    }
    return out;
}

Samples hat(NoiseKey noise, bool open) {
    const double tau = open ? 0.18 : 0.025;
    // Sized by the same tau that shapes the decay, so a closed hat does not carry an open hat's
    // long silent tail.
    Samples out = decayingVoice(tau);
    WhiteNoise white(noise.seed, purposeOf(open ? "open hat" : "closed hat"), noise.key);
    StateVariableFilter highPass(StateVariableFilter::Mode::HighPass, 7000);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = highPass.process(white.next()) * decayEnvelope(timeOf(i), tau, 0.001);
    return out;
}

Samples crash(NoiseKey noise) {
    Samples out = decayingVoice(0.9);
    WhiteNoise white(noise.seed, purposeOf("crash"), noise.key);
    StateVariableFilter band(StateVariableFilter::Mode::BandPass, 6000, 0.8);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = band.process(white.next()) * decayEnvelope(timeOf(i), 0.9, 0.002);
    return out;
}

Samples tom(double hz) {
    Samples out = decayingVoice(0.16);
    Oscillator body(Wave::Sine);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        out[i] = body.next(exponentialSweep(t, hz, hz * 0.8, 0.2)) * decayEnvelope(t, 0.16, 0.002);
    }
    return out;
}

}  // namespace gamesounds
