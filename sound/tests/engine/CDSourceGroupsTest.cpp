// Source groups and playback on the null output: rotation and cutting off,
// non-interruptible groups, sources held by CDSoundSource objects, switching
// a group off, group definitions and ids outside them, the sound source's
// own calls and the interrupt target group.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/testing/LogExpectations.h"
#include "sound/CDAudioInterruptTargetGroup.h"
#include "sound/CDSoundEngine.h"
#include "sound/CDSoundSource.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using namespace soundtest;

namespace {

// Plays sounds on real OpenAL sources and checks which source each request is handed. SetUp loads
// a five-second buffer and a 0.05-second one, so a test can keep a source busy or let it run out
// quickly. A request answers with an OpenAL source name or with a sentinel: kCDNoSource when the
// group has no source to give, kCDNoPlay when the request is turned down. CDSoundSource objects
// take sources out of the same rotation, so how long a test keeps its references decides what
// later plays receive. Redefining the groups stops what is playing, so tests define them first.
class CDSourceGroupsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        engine_ = CDSoundEngine::soundEngine();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // engine without working output.
        ASSERT_TRUE(engine_ && engine_->functioning());
        ASSERT_TRUE(engine_->loadBuffer(kLong, sound("long.wav", kWav16, Tone{.seconds = 5})));
        ASSERT_TRUE(engine_->loadBuffer(kShort, sound("short.wav", kWav16, Tone{.seconds = 0.05})));
    }
    void TearDown() override {
        // The fixture lets go of its reference first, so it does not keep the engine alive while
        // the base class tears down.
        engine_ = nullptr;
        SoundTest::TearDown();
    }
    // Asks OpenAL itself instead of the engine's own records. The 0 it starts from equals no
    // source state, so a failed query cannot pass as playing or stopped.
    ALint state(ALuint source) {
        ALint v = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &v);
        return v;
    }
    // Neutral pitch, pan and gain, with looping on: a source started here stays busy until
    // something stops it or takes it over.
    ALuint play(int group, int id = kLong) { return engine_->playSound(id, group, 1.0f, 0.0f, 1.0f, true); }

    static constexpr int kLong = 0, kShort = 1;
    Ref<CDSoundEngine> engine_;
};

TEST_F(CDSourceGroupsTest, TheDefaultGroupRotatesAndCutsOffTheOldestSound) {
    std::vector<ALuint> sources;
    // 33 plays are one more than the 32 sources, so the last one must wrap round: index 32 % 32 is
    // 0.
    for (int i = 0; i < 33; ++i) {
        ALuint s = play(0);
        ASSERT_NE(s, kCDNoPlay);
        ASSERT_NE(s, kCDNoSource);
        sources.push_back(s);
    }
    EXPECT_EQ(std::set<ALuint>(sources.begin(), sources.begin() + 32).size(), 32u);
    EXPECT_EQ(sources[32], sources[0]);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(sources[i], engine_->sourceIdForIndex(i));
    EXPECT_EQ(state(sources[0]), AL_PLAYING);  // restarted with the 33rd sound
}

TEST_F(CDSourceGroupsTest, ANonInterruptibleGroupWaitsForAFreeSource) {
    // The two sizes add up to 32. Group 0 is kept to two sources so that two plays fill it.
    ASSERT_TRUE(engine_->defineSourceGroups({2, 30}));
    engine_->setSourceGroupNonInterruptible(0, true);
    ALuint a = play(0, kLong);
    // Short and not looping, so this source frees itself while the one in a stays busy.
    ALuint b = engine_->playSound(kShort, 0, 1, 0, 1, false);
    ASSERT_NE(a, b);
    EXPECT_EQ(play(0), kCDNoSource);
    ASSERT_TRUE(runUntil([&] { return state(b) != AL_PLAYING; }));
    // This long looping sound fills b again, which is why the next request in group 0 finds
    // nothing.
    EXPECT_EQ(play(0), b);
    EXPECT_EQ(state(a), AL_PLAYING) << "never cut off";
    EXPECT_EQ(play(0), kCDNoSource);
    EXPECT_NE(play(1), kCDNoSource) << "other groups are unaffected";
}

TEST_F(CDSourceGroupsTest, HeldSourcesStayOutOfTheRotationUntilReleased) {
    ASSERT_TRUE(engine_->defineSourceGroups({4, 28}));
    Ref<CDSoundSource> first = engine_->soundSourceForSound(kShort, 0);
    Ref<CDSoundSource> second = engine_->soundSourceForSound(kShort, 0);
    ASSERT_TRUE(first && second);
    std::set<ALuint> held{first->sourceId(), second->sourceId()};
    std::set<ALuint> used;
    // With two of four sources held, six plays go round the remaining two three times.
    for (int i = 0; i < 6; ++i) {
        ALuint s = play(0);
        EXPECT_FALSE(held.count(s)) << "a held source was taken";
        used.insert(s);
    }
    EXPECT_EQ(used.size(), 2u);
    // Dropping the last reference returns a source to the rotation, so the next four plays reach
    // four different sources again.
    first = nullptr;
    second = nullptr;
    used.clear();
    for (int i = 0; i < 4; ++i) used.insert(play(0));
    EXPECT_EQ(used.size(), 4u);
    // Holding every source of a group leaves nothing to hand out.
    std::vector<Ref<CDSoundSource>> all;
    // The four looping sounds started above still occupy the group, yet their sources are taken,
    // since the group is interruptible. The references in the vector then keep them from both
    // kinds of request below.
    for (int i = 0; i < 4; ++i) all.push_back(engine_->soundSourceForSound(kShort, 0));
    EXPECT_EQ(play(0), kCDNoSource);
    EXPECT_FALSE(engine_->soundSourceForSound(kShort, 0));
}

TEST_F(CDSourceGroupsTest, AGroupSwitchedOffStopsAndPlaysNothingUntilSwitchedOn) {
    ALuint s = play(0);
    // Passing true is what silences the group, and the getter then answers true as well; passing
    // false lets it play again.
    engine_->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine_->sourceGroupEnabled(0));
    EXPECT_NE(state(s), AL_PLAYING);
    EXPECT_EQ(play(0), kCDNoPlay);
    EXPECT_EQ(play(0), kCDNoPlay);
    engine_->setSourceGroupEnabled(0, false);
    EXPECT_EQ(state(play(0)), AL_PLAYING);
}

TEST_F(CDSourceGroupsTest, IdsNothingWasLoadedIntoTouchNoSource) {
    // SetUp filled ids 0 and 1 only, so none of these has a sound behind it.
    for (int id : {7, -1, 64, 100000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(engine_->playSound(id, 0, 1, 0, 1, false), kCDNoPlay);
    }
    // A source that had been played and stopped would read AL_STOPPED, so AL_INITIAL with buffer 0
    // shows that the refused plays left it alone. Starting buffer at -1 keeps a failed query from
    // passing.
    for (int i = 0; i < engine_->sourceTotal(); ++i) {
        ALint buffer = -1;
        alGetSourcei(engine_->sourceIdForIndex(i), AL_BUFFER, &buffer);
        EXPECT_EQ(buffer, 0);
        EXPECT_EQ(state(engine_->sourceIdForIndex(i)), AL_INITIAL);
    }
    EXPECT_EQ(play(0), engine_->sourceIdForIndex(0)) << "the rotation did not move";
}

TEST_F(CDSourceGroupsTest, PlaySetsPitchLoopingGainAndPanInOrder) {
    // The values all differ, so two arguments passed on in the wrong order would show. They are
    // exact in binary, which allows comparing with EXPECT_EQ.
    ALuint s = engine_->playSound(kLong, 0, 1.5f, -1.0f, 0.25f, true);
    float pitch = 0, gain = 0, x = 9, y = 9, z = 9;
    ALint looping = 0;
    alGetSourcef(s, AL_PITCH, &pitch);
    alGetSourcef(s, AL_GAIN, &gain);
    alGetSourcei(s, AL_LOOPING, &looping);
    alGetSource3f(s, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(pitch, 1.5f);
    EXPECT_EQ(gain, 0.25f);
    EXPECT_EQ(looping, AL_TRUE);
    // Pan is carried by the source's x position; y and z stay 0. The 9s they start from prove that
    // the query wrote them.
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
}

TEST_F(CDSourceGroupsTest, GroupsTakeConsecutiveSources) {
    // 4 + 8 + 20 uses the 32 sources exactly. Each group begins where the one before ends, so
    // group 2 starts at index 4 + 8 = 12.
    ASSERT_TRUE(engine_->defineSourceGroups({4, 8, 20}));
    EXPECT_EQ(engine_->sourceGroupTotal(), 3);
    struct Case {
        int group, firstIndex, size;
    } cases[] = {{0, 0, 4}, {1, 4, 8}, {2, 12, 20}};
    for (const Case& c : cases) {
        // One play more than the group's size tests the wrap: in group 1 the ninth play has i = 8
        // and lands on 4 + 8 % 8 = 4, not on group 2's first source.
        for (int i = 0; i < c.size + 1; ++i)
            EXPECT_EQ(play(c.group), engine_->sourceIdForIndex(c.firstIndex + i % c.size)) << c.group;
    }
}

TEST_F(CDSourceGroupsTest, DefinitionsTheSourcesCannotHoldAreRefusedWhole) {
    core::testing::expectLog("source groups refused");
    ALuint s = play(0);
    // In order: no groups, an empty group, a negative size, a sum of 40, a single group of 33, and
    // a sum of 33, one over the limit.
    std::vector<std::vector<int>> bad = {{}, {0, 32}, {-1}, {20, 20}, {33}, {16, 16, 1}};
    for (const std::vector<int>& d : bad) {
        EXPECT_FALSE(engine_->defineSourceGroups(d)) << d.size();
        // The default single group must still stand, with no part of the refused list applied.
        EXPECT_EQ(engine_->sourceGroupTotal(), 1);
    }
    EXPECT_EQ(state(s), AL_PLAYING) << "a refused definition stops nothing";
    int defs[] = {16, 16};
    EXPECT_TRUE(engine_->defineSourceGroups(defs, 2));
    EXPECT_NE(state(s), AL_PLAYING) << "a redefinition stops every sound";
}

TEST_F(CDSourceGroupsTest, GroupIdsOutsideTheDefinitionPlayNothing) {
    // The default definition has group 0 alone, so 1 is the first id past the end and -1 lies
    // below the start.
    for (int g : {-1, 1, 5}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(play(g), kCDNoPlay);
        EXPECT_FALSE(engine_->soundSourceForSound(kLong, g));
        engine_->setSourceGroupEnabled(g, true);
        engine_->setSourceGroupNonInterruptible(g, true);
        EXPECT_FALSE(engine_->sourceGroupEnabled(g));
        engine_->stopSourceGroup(g);
        EXPECT_EQ(engine_->_getSourceIndexForSourceGroup(g), int(kCDNoSource));
    }
    // The calls with bad ids must not have changed the state of the real group.
    EXPECT_NE(play(0), kCDNoPlay);
}

TEST_F(CDSourceGroupsTest, ASoundSourceControlsItsOpenALSource) {
    Ref<CDSoundSource> s = engine_->soundSourceForSound(kLong, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->soundId(), kLong);
    EXPECT_EQ(s->pitch(), 1.0f);
    EXPECT_EQ(s->gain(), 1.0f);
    EXPECT_EQ(s->pan(), 0.0f);
    EXPECT_FALSE(s->looping());
    s->setPitch(0.5f);
    s->setPan(0.75f);
    s->setLooping(true);
    EXPECT_EQ(s->pitch(), 0.5f);
    EXPECT_EQ(s->pan(), 0.75f);
    EXPECT_TRUE(s->looping());
    EXPECT_TRUE(s->play());
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->pause());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->rewind());
    EXPECT_TRUE(s->play());

    s->setGain(0.6f);
    s->setMute(true);
    // Starts at a gain OpenAL does not allow, so the 0 read below must come from the query.
    float alGain = -1;
    alGetSourcef(s->sourceId(), AL_GAIN, &alGain);
    EXPECT_EQ(alGain, 0.0f);
    // Muting sets the OpenAL gain to 0, while gain() keeps answering the value last asked for.
    EXPECT_EQ(s->gain(), 0.6f);
    s->setGain(0.4f);  // while muted: kept for later
    alGetSourcef(s->sourceId(), AL_GAIN, &alGain);
    EXPECT_EQ(alGain, 0.0f);
    s->setMute(false);
    EXPECT_EQ(s->gain(), 0.4f);

    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->play());
    s->setEnabled(true);
    s->setSoundId(kShort);
    EXPECT_EQ(s->soundId(), kShort);
    ALint buffer = 0;
    alGetSourcei(s->sourceId(), AL_BUFFER, &buffer);
    EXPECT_NE(buffer, 0);
    EXPECT_EQ(s->lastError(), AL_NO_ERROR);
}

TEST_F(CDSourceGroupsTest, AFailedAttachGivesNilAndFreesTheSource) {
    // With a single source in group 0, one that stayed held after a failed attach would leave the
    // play below with nothing.
    ASSERT_TRUE(engine_->defineSourceGroups({1, 31}));
    EXPECT_FALSE(engine_->soundSourceForSound(5000, 0));
    EXPECT_FALSE(engine_->soundSourceForSound(-3, 0));
    EXPECT_EQ(play(0), engine_->sourceIdForIndex(0)) << "still in the rotation";
}

TEST_F(CDSourceGroupsTest, ASoundSourceOutlivingItsEngineDoesNothing) {
    Ref<CDSoundSource> s = engine_->soundSourceForSound(kLong, 0);
    ASSERT_TRUE(s && s->play());
    // Drops the fixture's reference while the sound source still exists; its calls must then fail
    // quietly instead of reaching for the engine.
    engine_ = nullptr;
    EXPECT_FALSE(s->play());
    EXPECT_FALSE(s->isPlaying());
    s->setGain(0.5f);
    s->setSoundId(kShort);
    EXPECT_EQ(s->lastError(), AL_INVALID_NAME);
    s = nullptr;  // releasing it reaches no engine
}

// A member of an interrupt target group that records what reaches it.
class Member : public core::Object, public CDAudioInterruptProtocol {
public:
    // The log is borrowed and must outlive the member. The name is kept as a pointer, so pass a
    // string literal.
    static Ref<Member> make(std::vector<std::string>* log, const char* name) {
        Ref<Member> m(new Member);
        m->log_ = log;
        m->name_ = name;
        return m;
    }
    bool mute() const override { return mute_; }
    // Records the call even when the value is unchanged, so a redundant message from the group
    // shows up in the log.
    void setMute(bool v) override {
        mute_ = v;
        log_->push_back(std::string(name_) + (v ? " mute" : " unmute"));
    }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool v) override {
        enabled_ = v;
        log_->push_back(std::string(name_) + (v ? " enable" : " disable"));
    }

private:
    std::vector<std::string>* log_ = nullptr;
    const char* name_ = "";
    bool mute_ = false, enabled_ = true;
};

TEST_F(CDSourceGroupsTest, AnInterruptTargetGroupPassesMuteAndEnableToItsMembers) {
    std::vector<std::string> log;
    Ref<CDAudioInterruptTargetGroup> group = CDAudioInterruptTargetGroup::group();
    Ref<Member> a = Member::make(&log, "a"), b = Member::make(&log, "b");
    // Joining hands the member the group's present state at once, which gives the first two
    // entries, \"a unmute\" and \"a enable\".
    group->addAudioInterruptTarget(a.get());
    group->setMute(true);
    group->addAudioInterruptTarget(b.get());  // joins muted
    group->setMute(true);                     // unchanged: nothing sent
    group->setEnabled(false);
    // Having left, a must not hear the unmute that follows, so the log ends with b alone.
    group->removeAudioInterruptTarget(a.get());
    group->setMute(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a unmute", "a enable", "a mute", "b mute", "b enable",
                                             "a disable", "b disable", "b unmute"}));
    // Real audio objects take part too.
    Ref<CDSoundSource> s = engine_->soundSourceForSound(kLong, 0);
    // The group is unmuted but disabled by now, so whatever joins is switched off on the spot.
    group->addAudioInterruptTarget(s.get());
    EXPECT_FALSE(s->enabled());
    group->addAudioInterruptTarget(engine_.get());
    EXPECT_FALSE(engine_->enabled());
    EXPECT_EQ(play(0), kCDNoPlay);
    group->setEnabled(true);
    EXPECT_TRUE(s->enabled());
    EXPECT_NE(play(0), kCDNoPlay);
}

}  // namespace
