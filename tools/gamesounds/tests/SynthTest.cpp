// The synthesiser's blocks measured as signals: pitch and duty of the
// oscillators, the response of the filters at chosen frequencies, the shapes
// of envelopes and sweeps, panning, and the seeded noise.
#include "tools/gamesounds/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gamesounds {
namespace {

// The oscillator is passed by value, so each run advances its own copy and leaves the caller's
// phase alone.
std::vector<double> run(Oscillator osc, double hz, double seconds) {
    std::vector<double> out(static_cast<size_t>(framesOf(seconds)));
    for (double& v : out) v = osc.next(hz);
    return out;
}

double mean(const std::vector<double>& s) {
    double sum = 0;
    for (double v : s) sum += v;
    return sum / double(s.size());
}

int upwardCrossings(const std::vector<double>& s) {
    int n = 0;
    // A signal that starts at zero has no negative sample before it, so its first rise is not
    // counted; hence the tolerance of one crossing in the pitch test.
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

struct WaveCase {
    const char* name;
    Wave wave;
    double width;
};

void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.name;
}

class OscillatorTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(OscillatorTest, HoldsItsPitchAndHasNoDc) {
    const WaveCase c = GetParam();
    // At 44,100 frames a second, 441 Hz is exactly 100 frames a cycle, so one second holds 441
    // whole cycles and the mean is not skewed by a partial one.
    const std::vector<double> s = run(Oscillator(c.wave, c.width), 441, 1.0);
    EXPECT_NEAR(upwardCrossings(s), 441, 1) << c.name;
    EXPECT_NEAR(mean(s), 0, 0.005) << c.name;
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    // A narrow pulse with no DC stands well above 1: at width 0.125 its levels are 1.75 and -0.25.
    // The limit leaves little room for overshoot at the edges.
    EXPECT_LT(peak, 2.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Waves, OscillatorTest,
                         ::testing::Values(WaveCase{"sine", Wave::Sine, 0.5}, WaveCase{"saw", Wave::Saw, 0.5},
                                           WaveCase{"square", Wave::Pulse, 0.5},
                                           WaveCase{"pulse 25", Wave::Pulse, 0.25},
                                           WaveCase{"pulse 12.5", Wave::Pulse, 0.125}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "pulse 12.5" becomes "pulse_12_5".
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(OscillatorTest, PulseWidthIsTheShareOfTheHighPart) {
    for (double width : {0.125, 0.25, 0.5}) {
        const std::vector<double> s = run(Oscillator(Wave::Pulse, width), 441, 1.0);
        size_t high = 0;
        // With the DC removed the two levels are 2 - 2 × width and -2 × width, so their middle
        // moves with the width: for 0.25 they are 1.5 and -0.5, and the middle is 0.5.
        for (double v : s) high += v > 1 - 2 * width ? 1 : 0;  // above the middle of the two levels
        EXPECT_NEAR(double(high) / double(s.size()), width, 0.006) << width;
    }
}

// The amplitude of the `hz` component of `s` (a whole number of cycles long).
double amplitudeAt(const std::vector<double>& s, double hz) {
    // Correlating with both a cosine and a sine makes the result independent of the component's
    // phase. Over whole cycles the other whole-cycle components cancel out.
    double re = 0, im = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double w = 2 * kPi * hz * double(i) / kSampleRate;
        re += s[i] * std::cos(w);
        im += s[i] * std::sin(w);
    }
    return 2 * std::hypot(re, im) / double(s.size());
}

TEST(OscillatorTest, BandLimitingKeepsAHighSawFromAliasingDown) {
    // A 5-kHz saw's 9th partial (45 kHz) folds to 900 Hz. A plain ramp puts
    // it there at about a ninth of the fundamental; the corrected saw far less.
    std::vector<double> plain(static_cast<size_t>(framesOf(0.5)));
    double phase = 0;
    for (double& v : plain) {
        v = 2 * phase - 1;
        phase = std::fmod(phase + 5000.0 / kSampleRate, 1.0);
    }
    const std::vector<double> corrected = run(Oscillator(Wave::Saw), 5000, 0.5);
    auto aliasDb = [](const std::vector<double>& s) {
        return 20 * std::log10(amplitudeAt(s, 900) / amplitudeAt(s, 5000));
    };
    // A ninth of the fundamental is 20 × log10(1/9), about -19 dB.
    EXPECT_NEAR(aliasDb(plain), -19, 2);
    EXPECT_LT(aliasDb(corrected), aliasDb(plain) - 15);
}

// The gain in dB a filter gives a steady sine of `hz`.
template <typename Filter>
double gainAt(Filter filter, double hz) {
    Oscillator osc(Wave::Sine);
    double in = 0, out = 0;
    for (int64_t i = 0; i < framesOf(0.5); ++i) {
        const double x = osc.next(hz);
        const double y = filter.process(x);
        // The first 0.2 s are left out so that the filter's starting transient does not count in
        // the steady gain.
        if (i > framesOf(0.2)) in += x * x, out += y * y;
    }
    // The sums are of squares, that is of power, so the factor is 10 rather than 20.
    return 10 * std::log10(out / in);
}

TEST(FilterTest, ResponseAtChosenFrequencies) {
    using Mode = StateVariableFilter::Mode;
    struct Case {
        const char* what;
        Mode mode;
        double cutoff, q, probe, expectedDb, toleranceDb;
    };
    // The expected levels follow from the filter's order: two poles fall 12 dB an octave, about 36
    // dB over three octaves, and a Q of 0.7071 gives -3 dB at the cutoff. For the band pass at Q
    // 3, an octave off gives 1 / √(1 + 9 × 1.5²), about -13 dB.
    const Case cases[] = {
        {"low pass, an octave and more below", Mode::LowPass, 1000, 0.7071, 100, 0, 0.3},
        {"low pass, at the cutoff", Mode::LowPass, 1000, 0.7071, 1000, -3, 0.5},
        {"low pass, three octaves above", Mode::LowPass, 1000, 0.7071, 8000, -37, 3},
        {"high pass, well above", Mode::HighPass, 1000, 0.7071, 8000, 0, 0.3},
        {"high pass, three octaves below", Mode::HighPass, 1000, 0.7071, 125, -36, 3},
        {"band pass, at the centre", Mode::BandPass, 4500, 3, 4500, 0, 0.5},
        {"band pass, an octave off", Mode::BandPass, 4500, 3, 2250, -13, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gainAt(StateVariableFilter(c.mode, c.cutoff, c.q), c.probe), c.expectedDb, c.toleranceDb)
            << c.what;
    EXPECT_NEAR(gainAt(OnePoleLowPass(1000), 100), 0, 0.3) << "one pole, below";
    EXPECT_NEAR(gainAt(OnePoleLowPass(1000), 1000), -3, 0.8) << "one pole, at the cutoff";
    // One pole falls 6 dB an octave, so three octaves give about 18 dB, half of what the two-pole
    // filter does.
    EXPECT_NEAR(gainAt(OnePoleLowPass(1000), 8000), -18, 2.5) << "one pole, three octaves above";
}

TEST(FilterTest, CutoffMayMoveEverySampleWithoutBlowingUp) {
    StateVariableFilter filter(StateVariableFilter::Mode::LowPass, 6000);
    WhiteNoise noise(1, 2);
    double peak = 0;
    for (int64_t i = 0; i < framesOf(1.0); ++i) {
        // The cutoff falls from 20 kHz to 30 Hz within 0.05 s, and the filter keeps its state
        // across each change. A resonance of 4 makes any instability show as a growing peak.
        filter.set(exponentialSweep(double(i) / kSampleRate, 20000, 30, 0.05), 4);
        peak = std::max(peak, std::abs(filter.process(noise.next())));
    }
    EXPECT_LT(peak, 8);
}

TEST(EnvelopeTest, Shapes) {
    EXPECT_DOUBLE_EQ(decayEnvelope(-0.1, 0.1), 0);
    EXPECT_NEAR(decayEnvelope(0.001, 0.1, 0.002), 0.5, 1e-12);  // halfway up the attack
    // The decay is timed from the end of the attack: 0.102 less 0.002 is one time constant of 0.1,
    // which leaves 1/e.
    EXPECT_NEAR(decayEnvelope(0.102, 0.1, 0.002), std::exp(-1.0), 1e-12);

    const Adsr adsr{0.01, 0.05, 0.5, 0.1};
    EXPECT_NEAR(adsr.at(0.01, 1), 1, 1e-9) << "the top of the attack";
    EXPECT_NEAR(adsr.at(0.9, 1), 0.5, 1e-6) << "sustain";
    // Just before and at the end of the 1 s hold the level must agree, since a step there would be
    // heard as a click.
    EXPECT_NEAR(adsr.at(1.0 - 1e-9, 1), adsr.at(1.0, 1), 1e-6) << "the release starts where the hold ends";
    EXPECT_NEAR(adsr.at(1.0999, 1), 0, 1e-4) << "and reaches silence smoothly";
    EXPECT_EQ(adsr.at(1.1, 1), 0);
    EXPECT_DOUBLE_EQ(adsr.length(1), 1.1);

    EXPECT_DOUBLE_EQ(fadeInOut(0.5, 1, 0.1, 0.1), 1);
    EXPECT_DOUBLE_EQ(fadeInOut(0.05, 1, 0.1, 0.1), 0.5);
    EXPECT_DOUBLE_EQ(fadeInOut(0.95, 1, 0.1, 0.1), 0.5);

    EXPECT_DOUBLE_EQ(exponentialSweep(0, 1800, 260, 0.11), 1800);
    // Halfway in time an exponential sweep is at the geometric mean of its ends, about 684 Hz, not
    // at the arithmetic mean of 1030.
    EXPECT_NEAR(exponentialSweep(0.055, 1800, 260, 0.11), std::sqrt(1800.0 * 260.0), 1e-9);
    EXPECT_DOUBLE_EQ(exponentialSweep(1, 1800, 260, 0.11), 260);

    EXPECT_DOUBLE_EQ(softClip(1, 3), 1);
    EXPECT_LT(softClip(2, 3), 1.05);
    // Near zero the curve is almost a straight line of slope 3 / tanh(3), so quiet input is raised
    // while full scale stays at 1.
    EXPECT_NEAR(softClip(0.01, 3), 0.01 * 3 / std::tanh(3.0), 1e-5);
}

TEST(PanTest, EqualPower) {
    for (double pan : {-1.0, -0.3, 0.0, 0.2, 1.0}) {
        const PanGains g = equalPowerPan(pan);
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 1, 1e-12) << pan;
    }
    EXPECT_NEAR(equalPowerPan(0).left, equalPowerPan(0).right, 1e-12);
    EXPECT_NEAR(equalPowerPan(-1).right, 0, 1e-12);
    EXPECT_NEAR(equalPowerPan(1).left, 0, 1e-12);
    EXPECT_GT(equalPowerPan(0.3).right, equalPowerPan(0.3).left);
}

TEST(NoiseTest, SeededRepeatableAndWhite) {
    WhiteNoise a(seedOf("x"), 1, 5), b(seedOf("x"), 1, 5), otherKey(seedOf("x"), 1, 6);
    std::vector<double> s(50000);
    int same = 0;
    for (double& v : s) {
        // The three generators are drawn in step, so each comparison is between values at the same
        // position in their streams.
        v = a.next();
        EXPECT_EQ(v, b.next());
        same += v == otherKey.next() ? 1 : 0;
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 1);
    }
    EXPECT_LT(same, 5) << "another key is another stream";
    EXPECT_NEAR(mean(s), 0, 0.02);
    // The ratio of neighbour products to power is near 0 for unrelated samples and nears 1 for a
    // slowly moving signal. Over 50,000 white samples its chance spread is about 0.0045, well
    // inside the limit of 0.03.
    double lag = 0, power = 0;
    for (size_t i = 1; i < s.size(); ++i) lag += s[i] * s[i - 1], power += s[i] * s[i];
    EXPECT_LT(std::abs(lag / power), 0.03) << "white: neighbours are unrelated";

    PinkNoise pink(seedOf("x"), 2);
    std::vector<double> p(50000);
    for (double& v : p) v = pink.next();
    lag = power = 0;
    for (size_t i = 1; i < p.size(); ++i) lag += p[i] * p[i - 1], power += p[i] * p[i];
    EXPECT_GT(lag / power, 0.5) << "pink: weighted to low frequencies";
    EXPECT_EQ(seedOf("blast.wav"), seedOf("blast.wav"));
    EXPECT_NE(seedOf("blast.wav"), seedOf("shoot.wav"));
}

TEST(NoteTest, FrequenciesAndFrames) {
    EXPECT_DOUBLE_EQ(midiToHz(69), 440);
    // Note 96 is 27 semitones above A at 440 Hz: 440 × 2^(27/12).
    EXPECT_NEAR(midiToHz(96), 2093.0045, 1e-3);  // C7
    EXPECT_EQ(framesOf(0.07), 3087);
    EXPECT_NEAR(dbToGain(-6), 0.501187, 1e-6);
}

}  // namespace
}  // namespace gamesounds
