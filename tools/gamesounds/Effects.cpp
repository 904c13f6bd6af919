/*
 * Synthesises the effects frame by frame from oscillators, noise and filters, then scales each
 * finished track to its peak level. Most hand a per-frame lambda to monoEffect; renderFlyby and
 * renderPowerReceived build their own tracks, as they need stereo or several overlapping voices.
 * Oscillators, noise sources and filters carry state between calls, so each is advanced once a
 * frame, in frame order. The noise is seeded from fixed strings, so editing such a string changes
 * the sound.
 */
#include "tools/gamesounds/Effects.h"

#include <cmath>

#include "tools/gamesounds/Synth.h"

namespace gamesounds {

namespace {

// Seconds at frame i.
double timeOf(int64_t i) {
    return double(i) / kSampleRate;
}

// A mono effect of `seconds`, frame i at t seconds given by `sample(i, t)`, faded out over
// its last `fadeOut` seconds (no click where the file ends) and normalised.
template <typename F>
Track monoEffect(double seconds, double peakDb, double fadeOut, F&& sample) {
    // Calls `sample` once a frame in rising order, which the stateful lambdas rely on. Scaling
    // comes after the fade, so the peak measured is the one that is kept.
    const int64_t n = framesOf(seconds);
    Samples voice(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double t = timeOf(i);
        voice[size_t(i)] = sample(i, t) * fadeInOut(t, seconds, 0, fadeOut);
    }
    Track out(n, 1, Track::Edge::Cut);
    out.add(0, voice);
    out.normalise(peakDb);
    return out;
}

double rmsOf(const Samples& s) {
    double sum = 0;
    for (double v : s) sum += v * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

}  // namespace

Track renderFlyby() {
    constexpr double kLength = 1.8, kSpeed = 35, kDistance = 6, kClosest = 0.85, kSound = 343;
    const uint32_t seed = seedOf("Flyby2.mp3");
    const int64_t n = framesOf(kLength);

    // The engine and the air are rendered apart first, so the air can be set
    // 10 dB under the engine by their measured levels.
    Samples engine(static_cast<size_t>(n)), air(static_cast<size_t>(n)), gain(static_cast<size_t>(n)),
        pan(static_cast<size_t>(n));
    Oscillator saw(Wave::Saw), pulse(Wave::Pulse, 0.25);
    StateVariableFilter engineFilter(StateVariableFilter::Mode::LowPass, 1000, 0.9);
    PinkNoise pink(seed, 1);
    // The centre is the geometric mean of the band edges, 1000 Hz, and Q is centre over width:
    // 1000 / 2100 is about 0.48.
    StateVariableFilter airFilter(StateVariableFilter::Mode::BandPass, std::sqrt(400.0 * 2500.0), 0.48);
    for (int64_t i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double x = kSpeed * (t - kClosest);  // along the road, + to the right
        const double r = std::hypot(x, kDistance);
        // Positive while x is negative, as the car comes nearer. At t = 0, x is -29.75 and r about
        // 30.35, so approach is about 34.3, doppler 343 / 308.7 = 1.11 and the 95-Hz engine sounds
        // near 106 Hz; at the closest point it is back at 95 before the wobble, and it drops below
        // that afterwards.
        const double approach = -kSpeed * x / r;  // speed towards the listener
        const double doppler = kSound / (kSound - approach);
        const double loudness = kDistance / r;
        const double wobble = 1 + 0.05 * std::sin(2 * kPi * 7 * t);
        const double f = 95 * doppler * wobble;
        engineFilter.set(250 + 3200 * loudness * loudness, 0.9);
        engine[size_t(i)] = engineFilter.process(0.6 * saw.next(f) + 0.4 * pulse.next(f));
        air[size_t(i)] = airFilter.process(pink.next());
        // Kept out of the engine and air buffers so that the levels measured below are those of
        // the sources, not of the pass.
        gain[size_t(i)] = loudness * fadeInOut(t, kLength, 0.05, 0.25);
        pan[size_t(i)] = x / r;
    }
    // With RMS levels of 0.3 and 0.1 this is 0.316 * 3 = 0.95, which puts the air at 0.095, 10 dB
    // under the engine. Both then share one gain curve, so the ratio holds throughout.
    const double airGain = dbToGain(-10) * rmsOf(engine) / rmsOf(air);
    Track out(n, 2, Track::Edge::Cut);
    for (int64_t i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        const double v = (engine[k] + airGain * air[k]) * gain[k];
        const PanGains pg = equalPowerPan(pan[k]);
        out.at(i, 0) = v * pg.left;
        out.at(i, 1) = v * pg.right;
    }
    out.normalise(-3);
    return out;
}

Track renderPickup() {
    Oscillator fundamental(Wave::Sine), overtone(Wave::Sine);
    const double overtoneGain = dbToGain(-12);
    return monoEffect(0.12, -6, 0.01, [&](int64_t, double t) {
        const double f = 1200 * exponentialSweep(t, 1.0, 1.1, 0.03);
        return (fundamental.next(f) + overtoneGain * overtone.next(2 * f)) * decayEnvelope(t, 0.03, 0.002);
    });
}

Track renderPowerReceived() {
    constexpr double kLength = 0.5, kStep = 0.06;
    const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    const int64_t n = framesOf(kLength);
    Track out(n, 1, Track::Edge::Cut);
    for (int k = 0; k < 4; ++k) {
        const int64_t start = framesOf(k * kStep);
        const double f = midiToHz(notes[k]);
        // New for each note, so no phase or filter state carries over from the one before.
        Oscillator tone(Wave::Pulse, 0.5), shimmer(Wave::Sine);
        StateVariableFilter filter(StateVariableFilter::Mode::LowPass, 4000);
        // Each voice runs from its own start to the end of the track: the last starts at 0.18 s
        // and gets 0.32 s.
        Samples voice(static_cast<size_t>(n - start));
        for (size_t i = 0; i < voice.size(); ++i) {
            const double t = timeOf(int64_t(i));
            const double lead = filter.process(tone.next(f)) * decayEnvelope(t, 0.12, 0.003);
            const double tremolo = 0.6 + 0.4 * std::sin(2 * kPi * 8 * t);
            const double high = shimmer.next(2 * f) * tremolo * decayEnvelope(t, 0.25, 0.02);
            voice[i] = lead + 0.3 * high;
        }
        out.add(start, voice);
    }
    // The fade goes on the sum, since all the voices are cut at the same frame.
    Samples fade(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) fade[size_t(i)] = fadeInOut(timeOf(i), kLength, 0, 0.05);
    out.applyGain(fade);
    out.normalise(-4);
    return out;
}

Track renderBlast() {
    const uint32_t seed = seedOf("blast.wav");
    Oscillator thump(Wave::Sine);
    WhiteNoise noise(seed, 1);
    StateVariableFilter rumble(StateVariableFilter::Mode::LowPass, 6000);
    // Crackle: sparse clicks in the first 300 ms, at seeded frames.
    constexpr int kCrackles = 28;
    const int64_t crackleSpan = framesOf(0.3), clickLength = 48;
    // The extra clickLength leaves room for a click that starts at the very end of the span: at +
    // k is at most crackleSpan + 47.
    Samples crackle(static_cast<size_t>(crackleSpan + clickLength), 0.0);
    for (int c = 0; c < kCrackles; ++c) {
        // Maps noise from [-1, 1] to a frame in [0, crackleSpan]. Streams 2, 3 and 4 keep place,
        // strength and grain independent.
        const auto at = int64_t((noiseAt(seed, 2, c) * 0.5 + 0.5) * double(crackleSpan));
        const double amplitude = 0.35 + 0.45 * (noiseAt(seed, 3, c) * 0.5 + 0.5);
        for (int64_t k = 0; k < clickLength; ++k)
            crackle[size_t(at + k)] +=
                amplitude * noiseAt(seed, 4, c, k) * (1 - double(k) / double(clickLength));
    }
    return monoEffect(1.0, -4, 0.05, [&](int64_t i, double t) {
        const double low = thump.next(exponentialSweep(t, 110, 35, 0.25)) * decayEnvelope(t, 0.15, 0.002);
        rumble.set(exponentialSweep(t, 6000, 200, 0.8), 0.7071);
        const double burst = rumble.process(noise.next()) * decayEnvelope(t, 0.25, 0.003);
        const double click = size_t(i) < crackle.size() ? crackle[size_t(i)] : 0.0;
        return softClip(low + 0.9 * burst + click * decayEnvelope(t, 0.2), 2.0);
    });
}

Track renderShoot() {
    const uint32_t seed = seedOf("shoot.wav");
    Oscillator zap(Wave::Pulse, 0.5);
    WhiteNoise noise(seed, 1);
    return monoEffect(0.14, -8, 0.01, [&](int64_t, double t) {
        const double tone = zap.next(exponentialSweep(t, 1800, 260, 0.11)) * decayEnvelope(t, 0.04, 0.001);
        // Drawn every frame, though only the first 10 ms use it; there the click fades linearly,
        // to half strength at 5 ms.
        const double n = noise.next();
        const double click = t < 0.01 ? 0.6 * n * (1 - t / 0.01) : 0.0;
        return tone + click;
    });
}

Track renderSpark() {
    const uint32_t seed = seedOf("spark.wav");
    WhiteNoise noise(seed, 1);
    StateVariableFilter hiss(StateVariableFilter::Mode::BandPass, 4500, 3);
    const double partials[] = {2900, 4100, 6300};
    Oscillator ring[] = {Oscillator(Wave::Sine), Oscillator(Wave::Sine, 0.5, 0.3),
                         Oscillator(Wave::Sine, 0.5, 0.7)};
    return monoEffect(0.12, -12, 0.01, [&](int64_t, double t) {
        double v = hiss.process(noise.next());
        for (int k = 0; k < 3; ++k) {
            // Each partial has its own noise streams, 10 to 12 for pitch and 20 to 22 for level,
            // so the three waver apart rather than as one tone.
            const double flutter = 1 + 0.03 * smoothNoise(seed, 10 + uint32_t(k), t, 150);
            const double level = 0.6 + 0.4 * smoothNoise(seed, 20 + uint32_t(k), t, 90);
            v += 0.3 * level * ring[k].next(partials[k] * flutter);
        }
        return v * decayEnvelope(t, 0.035, 0.001);
    });
}

Track renderFootpath() {
    constexpr double kLength = 0.07;
    const uint32_t seed = seedOf("footpath.wav");
    WhiteNoise gravel(seed, 1);
    StateVariableFilter grit(StateVariableFilter::Mode::LowPass, 1200);
    const Adsr envelope{0.003, 1.0, 1.0, 0.02};
    // The gate is 0.05 s and the 0.02-s release fills the rest, so the envelope itself ends the
    // sound and monoEffect needs no fade.
    return monoEffect(kLength, -16, 0, [&](int64_t, double t) {
        // The rumble strip: a 45-Hz pulse with rounded edges, from 0.25 to 1.
        const double rounded = softClip(std::sin(2 * kPi * 45 * t), 4.0);
        const double buzz = 0.25 + 0.75 * (0.5 + 0.5 * rounded);
        return buzz * grit.process(gravel.next()) * envelope.at(t, kLength - envelope.release);
    });
}

}  // namespace gamesounds
