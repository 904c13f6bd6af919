#pragma once
// Mixing: voices (mono sample runs) are added into tracks, tracks into other
// tracks, and the last one is normalised and handed to the file writer.
//
// A track is either cut (an effect: what runs past the end is dropped) or a
// loop (music: what runs past the end wraps around to the start, so the tails
// of the last bar ring into the first and the file is exactly periodic). A
// loop may hold several passes of the same score: every add() lands once per
// pass, which is how the tests prove a loop has no seam (two passes give two
// identical halves). Plain values; one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gamesounds {

// One voice's samples from its start.
using Samples = std::vector<double>;

class Track {
public:
    enum class Edge { Cut, Wrap };

    // `passFrames` frames a pass, `channels` 1 or 2.
    Track(int64_t passFrames, int channels, Edge edge, int passes = 1);

    int64_t frames() const { return passFrames_ * passes_; }
    int64_t passFrames() const { return passFrames_; }
    int passes() const { return passes_; }
    int channels() const { return channels_; }
    Edge edge() const { return edge_; }
    // Same length, channels, edge and passes.
    bool sameShape(const Track& other) const;

    // Adds `voice` from frame `start` of every pass, times `gain`; a stereo
    // track places it with an equal-power `pan` in [-1, 1].
    void add(int64_t start, const Samples& voice, double gain = 1, double pan = 0);
    // Adds `source` (of the same shape) delayed by `delay` frames, times
    // `gain`; a mono source into a stereo track is panned, a stereo source
    // keeps its channels.
    void addTrack(const Track& source, double gain = 1, double pan = 0, int64_t delay = 0);
    // Multiplies frame i (all channels) by gain[i]; `gain` holds frames() values.
    void applyGain(const Samples& gain);

    double& at(int64_t frame, int channel) { return samples_[size_t(frame * channels_ + channel)]; }
    double at(int64_t frame, int channel) const { return samples_[size_t(frame * channels_ + channel)]; }
    const std::vector<double>& samples() const { return samples_; }

    double peak() const;
    double rms() const;
    // Scales so that the peak is `peakDb` dBFS (a silent track stays silent).
    void normalise(double peakDb);
    // Interleaved floats for the file writer.
    std::vector<float> toFloat() const;

private:
    // Where frame `frame` of the whole track lands, or -1 when it is cut off.
    int64_t place(int64_t frame) const;

    int64_t passFrames_;
    int channels_;
    Edge edge_;
    int passes_;
    std::vector<double> samples_;
};

// The repeats of a feedback delay over `dry` (mono): the first `delay`
// frames later at `gain`, each further one `feedback` times the one before,
// until they fall below -60 dB. Returns the wet signal alone (same shape).
Track feedbackDelay(const Track& dry, int64_t delay, double gain, double feedback);

}  // namespace gamesounds
