// Mixing into cut and looping tracks: where a voice lands, what wraps, what
// is dropped, passes, delays and levels.
#include "tools/gamesounds/Mix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/gamesounds/Synth.h"

namespace gamesounds {
namespace {

const Samples kRamp = {1, 2, 3, 4};

// Each case adds the ramp 1, 2, 3, 4 to an empty mono track of 8 frames a pass and compares every
// frame. With two passes the track holds 16 frames: a start of 6 writes 1, 2 at frames 6 and 7 and
// 3, 4 at 8 and 9, then the second pass writes 1, 2 at 14 and 15 and wraps 3, 4 round to frames 0
// and 1.
TEST(TrackTest, WhereAVoiceLands) {
    struct Case {
        const char* what;
        Track::Edge edge;
        int passes;
        int64_t start;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"inside a cut track", Track::Edge::Cut, 1, 2, {0, 0, 1, 2, 3, 4, 0, 0}},
        {"past the end of a cut track is dropped", Track::Edge::Cut, 1, 6, {0, 0, 0, 0, 0, 0, 1, 2}},
        {"before the start of a cut track is dropped", Track::Edge::Cut, 1, -2, {3, 4, 0, 0, 0, 0, 0, 0}},
        {"past the end of a loop wraps to its start", Track::Edge::Wrap, 1, 6, {3, 4, 0, 0, 0, 0, 1, 2}},
        {"before the start of a loop wraps to its end", Track::Edge::Wrap, 1, -1, {2, 3, 4, 0, 0, 0, 0, 1}},
        {"every pass gets the voice",
         Track::Edge::Wrap,
         2,
         1,
         {0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0}},
        {"and the last pass wraps into the first",
         Track::Edge::Wrap,
         2,
         6,
         {3, 4, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        Track track(8, 1, c.edge, c.passes);
        track.add(c.start, kRamp);
        EXPECT_EQ(track.samples(), c.expected) << c.what;
    }
}

TEST(TrackTest, PassesOfAScoreAreIdentical) {
    // Voices longer than a pass, and a mix of starts: the two halves match.
    Track two(5, 1, Track::Edge::Wrap, 2);
    // Seven samples from frame 3 of a 5-frame pass run to frame 9, and the second pass's copy
    // wraps past frame 10 to the start. Frame 3 thus sums 1 and the wrapped 6, and frame 8 sums 6
    // and 1: both hold 7.
    two.add(3, {1, 2, 3, 4, 5, 6, 7});
    two.add(0, {0.5, 0.25});
    for (int64_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(two.at(i, 0), two.at(i + 5, 0)) << i;
}

TEST(TrackTest, StereoVoicesArePannedWithEqualPower) {
    Track track(4, 2, Track::Edge::Cut);
    // Gain 2 in the centre puts 2 × √0.5, about 1.414, in each channel, so the power matches that
    // of a voice panned fully to one side.
    track.add(0, {1}, 2, 0);
    track.add(1, {1}, 1, -1);
    EXPECT_NEAR(track.at(0, 0), 2 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(track.at(0, 1), 2 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(track.at(1, 0), 1, 1e-12);
    EXPECT_NEAR(track.at(1, 1), 0, 1e-12);
}

TEST(TrackTest, TracksMixWithDelayPanAndGain) {
    Track mono(4, 1, Track::Edge::Wrap);
    mono.add(0, {1, 0, 0, 0.5});
    Track stereo(4, 2, Track::Edge::Wrap);
    // The mono 0.5 in frame 3 lands one frame later, past the end, so it wraps to frame 0 and the
    // gain of 2 makes it 1.
    stereo.addTrack(mono, 2, 1, 1);  // hard right, one frame late, wrapping
    EXPECT_NEAR(stereo.at(1, 1), 2, 1e-12);
    EXPECT_NEAR(stereo.at(0, 1), 1, 1e-12);
    EXPECT_NEAR(stereo.at(1, 0), 0, 1e-12);

    Track other(5, 1, Track::Edge::Wrap);
    // Tracks of different lengths, here 5 and 4 frames, are refused rather than cut or padded.
    EXPECT_THROW(other.addTrack(mono), std::invalid_argument);
    Track mono2(4, 1, Track::Edge::Wrap);
    EXPECT_THROW(mono2.addTrack(stereo), std::invalid_argument) << "stereo does not fold into mono";
}

TEST(TrackTest, FeedbackDelayRepeatsFadingEachTime) {
    Track dry(100, 1, Track::Edge::Cut);
    dry.add(0, {1});
    const Track wet = feedbackDelay(dry, 10, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(wet.at(0, 0), 0) << "the wet signal holds only the repeats";
    EXPECT_DOUBLE_EQ(wet.at(10, 0), 0.5);
    EXPECT_DOUBLE_EQ(wet.at(20, 0), 0.25);
    EXPECT_DOUBLE_EQ(wet.at(30, 0), 0.125);
    const Track single = feedbackDelay(dry, 10, 0.35, 0);
    // With no feedback the first repeat still sounds at its own level and nothing follows it.
    EXPECT_DOUBLE_EQ(single.at(10, 0), 0.35);
    EXPECT_DOUBLE_EQ(single.at(20, 0), 0);
}

TEST(TrackTest, LevelsAndGainCurves) {
    Track track(4, 1, Track::Edge::Cut);
    track.add(0, {0.1, -0.4, 0.2, 0});
    // The peak is taken from the absolute value, here 0.4 at frame 1, so 0.1 ends at a quarter of
    // the target.
    track.normalise(-6);
    EXPECT_NEAR(track.peak(), dbToGain(-6), 1e-12);
    EXPECT_NEAR(track.at(0, 0), 0.25 * dbToGain(-6), 1e-12) << "shape kept";
    track.applyGain({1, 0.5, 0, 1});
    EXPECT_NEAR(track.at(1, 0), -0.5 * dbToGain(-6), 1e-12);
    EXPECT_EQ(track.at(2, 0), 0);
    EXPECT_THROW(track.applyGain({1}), std::invalid_argument);

    Track silent(4, 2, Track::Edge::Cut);
    // A silent track has no peak to scale from, so it must stay at zero.
    silent.normalise(-3);
    EXPECT_EQ(silent.peak(), 0);
    EXPECT_THROW(Track(0, 1, Track::Edge::Cut), std::invalid_argument);
    EXPECT_THROW(Track(4, 3, Track::Edge::Cut), std::invalid_argument);
}

}  // namespace
}  // namespace gamesounds
