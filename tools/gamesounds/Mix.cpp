/*
 * Holds each track as one interleaved buffer covering all its passes, and mixes into it by
 * summing. Both add and addTrack send every target frame through place, which alone decides
 * whether sound past an edge wraps or is dropped. Sums are not limited on the way, so normalise
 * belongs after the last add.
 */
#include "tools/gamesounds/Mix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/gamesounds/Synth.h"

namespace gamesounds {

Track::Track(int64_t passFrames, int channels, Edge edge, int passes)
    : passFrames_(passFrames), channels_(channels), edge_(edge), passes_(passes) {
    if (passFrames <= 0 || passes <= 0 || (channels != 1 && channels != 2))
        throw std::invalid_argument("a track needs frames, one or two channels and a pass");
    samples_.assign(size_t(frames() * channels), 0.0);
}

// Channel counts are not compared, which lets addTrack put a mono source into a stereo track; it
// checks channels itself.
bool Track::sameShape(const Track& other) const {
    return passFrames_ == other.passFrames_ && passes_ == other.passes_ && edge_ == other.edge_;
}

int64_t Track::place(int64_t frame) const {
    const int64_t n = frames();
    // The second modulo handles negative frames, whose remainder is negative in C++: with n = 100,
    // -3 gives 97 and 205 gives 5.
    if (edge_ == Edge::Wrap) return ((frame % n) + n) % n;
    return frame >= 0 && frame < n ? frame : -1;
}

void Track::add(int64_t start, const Samples& voice, double gain, double pan) {
    const PanGains pg = equalPowerPan(pan);
    for (int pass = 0; pass < passes_; ++pass) {
        // With two wrapping passes of 100 frames, a 20-frame voice at 90 fills 90 to 109, then 190
        // to 199 and 0 to 9, so both halves match.
        const int64_t origin = start + pass * passFrames_;
        for (size_t i = 0; i < voice.size(); ++i) {
            const int64_t f = place(origin + int64_t(i));
            if (f < 0) continue;
            const double v = voice[i] * gain;
            if (channels_ == 1) {
                at(f, 0) += v;
            } else {
                at(f, 0) += v * pg.left;
                at(f, 1) += v * pg.right;
            }
        }
    }
}

void Track::addTrack(const Track& source, double gain, double pan, int64_t delay) {
    if (!sameShape(source) || (source.channels_ == 2 && channels_ == 1))
        throw std::invalid_argument("tracks of different shapes cannot be mixed");
    const PanGains pg = equalPowerPan(pan);
    for (int64_t i = 0; i < source.frames(); ++i) {
        // The delay is applied once, not per pass, because the source already holds its sound in
        // every pass.
        const int64_t f = place(i + delay);
        if (f < 0) continue;
        if (source.channels_ == 2) {
            at(f, 0) += source.at(i, 0) * gain;
            at(f, 1) += source.at(i, 1) * gain;
        } else if (channels_ == 2) {
            at(f, 0) += source.at(i, 0) * gain * pg.left;
            at(f, 1) += source.at(i, 0) * gain * pg.right;
        } else {
            at(f, 0) += source.at(i, 0) * gain;
        }
    }
}

void Track::applyGain(const Samples& gain) {
    if (int64_t(gain.size()) != frames()) throw std::invalid_argument("a gain curve must cover the track");
    for (int64_t i = 0; i < frames(); ++i)
        for (int c = 0; c < channels_; ++c) at(i, c) *= gain[size_t(i)];
}

double Track::peak() const {
    double p = 0;
    for (double v : samples_) p = std::max(p, std::abs(v));
    return p;
}

double Track::rms() const {
    if (samples_.empty()) return 0;
    double sum = 0;
    for (double v : samples_) sum += v * v;
    return std::sqrt(sum / double(samples_.size()));
}

void Track::normalise(double peakDb) {
    const double p = peak();
    // Silence would otherwise divide by zero. One scale for all samples keeps the balance between
    // channels.
    if (p <= 0) return;
    const double scale = dbToGain(peakDb) / p;
    for (double& v : samples_) v *= scale;
}

std::vector<float> Track::toFloat() const {
    std::vector<float> out(samples_.size());
    std::transform(samples_.begin(), samples_.end(), out.begin(), [](double v) { return float(v); });
    return out;
}

Track feedbackDelay(const Track& dry, int64_t delay, double gain, double feedback) {
    Track wet(dry.passFrames(), dry.channels(), dry.edge(), dry.passes());
    double g = gain;
    // Every repeat is taken from `dry`, so none is built on another. A gain and feedback of 0.5
    // give nine repeats, as 0.5^10 is under 1e-3 (-60 dB); a feedback of 0 gives one. The limit of
    // 63 ends the loop when feedback is 1 or more.
    for (int n = 1; g > 1e-3 && n < 64; ++n, g *= feedback) {
        wet.addTrack(dry, g, 0, delay * n);
        if (feedback <= 0) break;
    }
    return wet;
}

}  // namespace gamesounds
