// Interpolation curves and property modifiers: values at chosen progress
// points, each modifier's property and stop action, the end of a fade, and a
// fade driven by a run-loop timer on a stepped clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "sound/CDPropertyModifier.h"
#include "sound/CDSoundSource.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using namespace soundtest;

namespace {

// Checks fades from the curve upwards: the interpolator alone, then modifiers on a live engine,
// source and music player, and last a timer that feeds a modifier its progress. A modifier turns
// progress into a value between its start and end and writes it to its target's property. Progress
// of 1 or more gives exactly the end value and, if the stop flag is set, also stops the target.
// Nothing advances a modifier by itself; whoever calls modify() supplies the progress.
TEST(CDFloatInterpolator, GivesEachCurvesValueAtChosenProgress) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        // A plain int, so the table can also hold 7 and -1, which name no curve. Below the end
        // these give 0, even at progress 0 where the start value is 3.
        int type;
        float start, end, t, expected;
    } cases[] = {
        {kCDInterpolationLinear, 0, 1, 0.25f, 0.25f},
        {kCDInterpolationLinear, 2, 4, 0.5f, 3.0f},
        {kCDInterpolationLinear, 0, 1, -0.5f, -0.5f},  // not clamped
        {kCDInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {kCDInterpolationSCurve, 1, 0, 0.5f, 0.5f},
        {kCDInterpolationExponential, 0, 1, 0.25f, float(std::pow(2.0, -7.5) - 0.001)},
        {kCDInterpolationExponential, 0.5f, 1, 0.0f, 0.5f},  // exactly the start
        {kCDInterpolationExponential, 1, 0, 0.5f, float(std::pow(2.0, -5))},
        {kCDInterpolationExponential, 1, 1, 0.5f, 1.0f},  // level counts as falling
        {7, 3, 9, 0.3f, 0.0f},
        {7, 3, 9, 0.0f, 0.0f},
        {-1, 3, 9, 0.99f, 0.0f},
    };
    // Worked values: the S-curve at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625. The rising
    // exponential at 0.25 is 2^(10 * (0.25 - 1)) - 0.001. At 0 that formula would give about
    // -0.00002 instead of 0, so the row expecting exactly the start pins down a special case.
    for (const Case& c : cases) {
        Ref<CDFloatInterpolator> i = CDFloatInterpolator::interpolator(c.type, c.start, c.end);
        EXPECT_FLOAT_EQ(i->interpolate(c.t), c.expected) << "type " << c.type << " t " << c.t;
    }
    // At or past the end, and for not-a-number, every curve gives the end.
    for (int type : {0, 1, 2, 7}) {
        Ref<CDFloatInterpolator> i = CDFloatInterpolator::interpolator(type, 0.25f, 0.75f);
        // Exact equality, because the end value has to come back unrounded. NaN compares false
        // with every number, so a test for t >= 1 alone would let it through to the curve.
        for (float t : {1.0f, 1.5f, 100.0f, nan}) EXPECT_EQ(i->interpolate(t), 0.75f) << type << " " << t;
    }
    Ref<CDFloatInterpolator> rising = CDFloatInterpolator::interpolator(kCDInterpolationExponential, 0, 1);
    // Here 2^-0.01 - 0.001 is about 0.992: the curve stops just short of 1 and the last step to
    // the end value is a small jump.
    float nearEnd = rising->interpolate(0.999f);
    EXPECT_LT(nearEnd, 1.0f);
    EXPECT_GT(nearEnd, 0.98f);
}

class CDPropertyModifierTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        am_ = CDAudioManager::sharedManager();
        engine_ = am_->soundEngine();
        // Buffer 0 is what the tests below play, so a failed load ends the set-up here.
        ASSERT_TRUE(engine_->loadBuffer(0, sound("tone.wav", kWav16, Tone{.seconds = 4})));
        music_ = am_->backgroundMusic();
        music_->load(sound("music.ogg", kOgg, Tone{.seconds = 4}));
    }
    ALint state(ALuint source) {
        // No OpenAL source state has the value 0, so a query that fails reads as not playing.
        ALint v = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &v);
        return v;
    }
    CDAudioManager* am_ = nullptr;
    CDSoundEngine* engine_ = nullptr;
    CDLongAudioSource* music_ = nullptr;
};

TEST_F(CDPropertyModifierTest, EachModifierMovesItsPropertyAndStopsItsTarget) {
    Ref<CDSoundSource> source = engine_->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    // Each row pairs a modifier with its own way to read the property, start the target and tell
    // whether it has stopped, so one loop can check every kind.
    struct Case {
        const char* name;
        Ref<CDPropertyModifier> modifier;
        std::function<float()> read;
        std::function<void()> start;
        std::function<bool()> stopped;
    };
    auto sourcePlays = [&] { source->play(); };
    auto sourceStopped = [&] { return !source->isPlaying(); };
    // Captured by reference: the engine row's start fills it in, and its stop check reads it
    // afterwards. It has to be declared before the table and outlive the loop.
    ALuint effect = 0;
    std::vector<Case> cases = {
        {"engine gain", CDSoundEngineFader::modifier(engine_, kCDInterpolationLinear, 1, 0),
         [&] { return engine_->masterGain(); }, [&] { effect = engine_->playSound(0, 0, 1, 0, 1, true); },
         [&] { return state(effect) != AL_PLAYING; }},
        {"source gain", CDSoundSourceFader::modifier(source, kCDInterpolationLinear, 1, 0),
         [&] { return source->gain(); }, sourcePlays, sourceStopped},
        {"source pan", CDSoundSourcePanner::modifier(source, kCDInterpolationLinear, -1, 1),
         [&] { return source->pan(); }, sourcePlays, sourceStopped},
        {"source pitch", CDSoundSourcePitchBender::modifier(source, kCDInterpolationLinear, 1, 2),
         [&] { return source->pitch(); }, sourcePlays, sourceStopped},
        {"music volume", CDLongAudioSourceFader::modifier(music_, kCDInterpolationLinear, 1, 0),
         [&] { return music_->volume(); }, [&] { music_->play(); }, [&] { return !music_->isPlaying(); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.modifier);
        CDPropertyModifier* m = c.modifier.get();
        // The three source rows share one source, which the row before may have left stopped, so
        // each row starts its target again.
        c.start();
        m->modify(0.25f);
        // For the pan, -1 + 0.25 * 2 = -0.5; for a gain falling from 1 to 0, 0.75.
        EXPECT_FLOAT_EQ(c.read(), m->startValue() + 0.25f * (m->endValue() - m->startValue()));
        // The modifier's own reading of the property has to agree with the one taken directly from
        // the target.
        EXPECT_FLOAT_EQ(m->_getTargetProperty(), c.read());
        m->modify(1.0f);  // the flag is off: the value only
        EXPECT_EQ(c.read(), m->endValue());
        EXPECT_FALSE(c.stopped());
        m->setStopTargetWhenComplete(true);
        // Progress may go back after reaching the end; with the flag now on, a value below 1 must
        // still leave the target playing.
        m->modify(0.5f);
        EXPECT_FALSE(c.stopped()) << "only the end stops";
        m->modify(3.0f);  // past the end counts as the end
        EXPECT_EQ(c.read(), m->endValue());
        EXPECT_TRUE(c.stopped());
    }
}

TEST_F(CDPropertyModifierTest, AMusicFadeEndsPausedKeepingItsPlace) {
    // The fade ends at 0.2 rather than 0, so the volume check can tell the end value from silence.
    Ref<CDLongAudioSourceFader> fader =
        CDLongAudioSourceFader::modifier(music_, kCDInterpolationSCurve, 1, 0.2f);
    music_->play();
    // Some playing time has to pass first, or a rewind to 0 could not be told from a pause.
    ASSERT_TRUE(runUntil([&] { return music_->audioSourcePlayer()->currentTime() > 0.3; }));
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.0f);
    EXPECT_EQ(music_->volume(), 0.2f);
    EXPECT_FALSE(music_->isPlaying());
    double at = music_->audioSourcePlayer()->currentTime();
    EXPECT_GT(at, 0.3) << "paused, not rewound";
    music_->resume();
    EXPECT_TRUE(music_->isPlaying());
}

TEST_F(CDPropertyModifierTest, TheBaseModifierHoldsItsTargetAndTouchesNothing) {
    // Counts are compared with this one, since the music player already has other owners: the
    // modifier adds exactly one reference and gives it back when it is released.
    uint32_t before = music_->retainCount();
    Ref<CDPropertyModifier> m = CDPropertyModifier::modifier(music_, kCDInterpolationLinear, 0, 1);
    EXPECT_EQ(music_->retainCount(), before + 1);
    EXPECT_EQ(m->_allowableType(), "Object");
    m->setStopTargetWhenComplete(true);
    m->modify(0.5f);
    m->modify(1.0f);
    // The base class has no property to read or write: it reports 0, and the music's volume stays
    // at 1 even after the end with the stop flag on.
    EXPECT_EQ(m->_getTargetProperty(), 0.0f);
    EXPECT_EQ(music_->volume(), 1.0f);
    // The setters must reach the interpolator already in use, so the new values are read back from
    // there.
    m->setStartValue(2);
    m->setEndValue(4);
    m->setInterpolationType(kCDInterpolationSCurve);
    EXPECT_EQ(m->interpolator()->start(), 2.0f);
    EXPECT_EQ(m->interpolator()->end(), 4.0f);
    EXPECT_EQ(m->interpolator()->interpolationType(), kCDInterpolationSCurve);
    EXPECT_EQ(m->interpolationType(), kCDInterpolationSCurve);
    m = nullptr;
    EXPECT_EQ(music_->retainCount(), before);
    // A typed modifier refuses a target of another class.
    Ref<CDLongAudioSourceFader> fader =
        CDLongAudioSourceFader::modifier(music_, kCDInterpolationLinear, 1, 0);
    // init() checks the target's class at run time: a sound engine is refused, and so is null.
    EXPECT_FALSE(fader->init(engine_, kCDInterpolationLinear, 1, 0));
    EXPECT_FALSE(fader->init(nullptr, kCDInterpolationLinear, 1, 0));
    EXPECT_EQ(fader->_allowableType(), "CDLongAudioSource");
}

TEST_F(CDPropertyModifierTest, AFadeDrivenByATimerOnASteppedClock) {
    // Time moves only when the test sets this clock, so each timer firing and the progress it
    // works out are repeatable.
    core::ManualClock clock;
    ALuint effect = engine_->playSound(0, 0, 1, 0, 1, true);
    Ref<CDSoundEngineFader> fader = CDSoundEngineFader::modifier(engine_, kCDInterpolationLinear, 1, 0);
    fader->setStopTargetWhenComplete(true);
    const double start = clock.now(), duration = 1.0;
    Ref<core::Timer> timer = core::Timer::scheduledTimer(
        0.1,
        [&](core::Timer* t) {
            // Progress comes from elapsed time, not from counting firings. The jump from 0.1 to
            // 0.3 passes over a tick at 0.2, and the gain is still 0.7.
            float progress = float((clock.now() - start) / duration);
            fader->modify(progress);
            // The timer repeats, so the callback has to end it; the modifier knows nothing of what
            // drives it.
            if (progress >= 1.0f) t->invalidate();
        },
        true);
    struct Step {
        double at;
        float gain;
        bool playing;
    } steps[] = {
        {0.1, 0.9f, true}, {0.3, 0.7f, true}, {0.5, 0.5f, true}, {0.9, 0.1f, true}, {1.0, 0.0f, false}};
    for (const Step& s : steps) {
        // Time is set from the start and not added step by step, so rounding errors do not pile
        // up. The run loop then gets one pass to fire the timer.
        clock.set(start + s.at);
        core::RunLoop::main()->runOnce(false);
        // The tolerance allows for progress being narrowed to float, as with 1 - 0.9f.
        EXPECT_NEAR(engine_->masterGain(), s.gain, 1e-6) << s.at;
        EXPECT_EQ(state(effect) == AL_PLAYING, s.playing) << s.at;
    }
    EXPECT_FALSE(timer->isValid());
}

}  // namespace
