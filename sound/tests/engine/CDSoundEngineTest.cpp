// The sound engine on the null output: set-up, the buffer table (growth,
// limits, reloading, unloading), gain and mute, enabling, interruptions and
// background loading.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "sound/CDAsynchBufferLoader.h"
#include "sound/CDSoundEngine.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using namespace soundtest;

namespace {

// Gives each test its own working engine and takes it down again without leaving a background load
// behind.
class CDSoundEngineTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        engine_ = CDSoundEngine::soundEngine();
        // A failure here skips the test body but not TearDown(), which therefore has to cope with
        // a null engine_.
        ASSERT_TRUE(engine_ && engine_->functioning());
    }
    void TearDown() override {
        // Comes before the base class's TearDown(), so the engine is released while the test
        // support is still up.
        releaseWhenLoaderIsDone(engine_);
        // The mixer's rate and its hook are the class's, not an engine's: the
        // next test (this one again, in a repeated run) starts from the defaults.
        CDSoundEngine::setMixerSampleRate(CDSoundEngine::kDefaultMixerSampleRate);
        CDSoundEngine::setMixerOutputRateFunction(nullptr);
        SoundTest::TearDown();
    }
    // The background loader holds the engine until its operation has gone;
    // the engine is released on the main thread once that has happened.
    template <class E>
    static void releaseWhenLoaderIsDone(Ref<E>& engine) {
        if (engine) {
            // A count of 1 means that the reference passed in is the last one, so clearing it
            // below ends the engine on this thread.
            EXPECT_TRUE(runUntil([&] { return engine->retainCount() == 1; }));
        }
        engine = nullptr;
    }
    ALint sourceInt(ALuint source, ALenum what) {
        // Stays 0 if OpenAL refuses the query, which matches none of the source states.
        ALint v = 0;
        alGetSourcei(source, what, &v);
        return v;
    }
    Ref<CDSoundEngine> engine_;
};

// Pins the defaults other tests build on: 32 sources in group 0 and 64 empty buffers. An engine
// made without a category must leave no entry in the session's history.
TEST_F(CDSoundEngineTest, SetsUpEverySourceInOneGroupAndLeavesTheSessionAlone) {
    EXPECT_EQ(engine_->sourceTotal(), 32);
    EXPECT_EQ(engine_->sourceGroupTotal(), 1);
    EXPECT_EQ(engine_->bufferTotal(), 64);
    for (int id = 0; id < 64; ++id) EXPECT_EQ(engine_->bufferState(id), kCDBufferStateEmpty);
    EXPECT_TRUE(engine_->getGainWorks());
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
    EXPECT_EQ(alcGetCurrentContext(), engine_->openALContext());
    EXPECT_EQ(engine_->masterGain(), 1.0f);
    EXPECT_TRUE(engine_->enabled());
    EXPECT_FALSE(engine_->mute());
    EXPECT_EQ(engine_->asynchLoadProgress(), 0.0f);
    EXPECT_TRUE(audio::Session::shared().history().empty());
    // sourceIdForIndex() answers 0 for an unusable source, so this also shows that all 32 were
    // created.
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(alIsSource(engine_->sourceIdForIndex(i)));
}

TEST_F(CDSoundEngineTest, WithACategoryItSetsTheSessionAndFollowsInterruptions) {
    // The fixture's engine goes first, so that the context checked below can only be the new
    // engine's.
    engine_ = nullptr;
    Ref<CDSoundEngine> e =
        CDSoundEngine::soundEngineWithAudioSessionCategory(audio::kSessionCategoryAmbientSound);
    ASSERT_TRUE(e->functioning());
    audio::Session& session = audio::Session::shared();
    EXPECT_EQ(session.history(), std::vector<std::string>{"category ambi"});
    session.clearHistory();
    session.interrupt(audio::kSessionBeginInterruption);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // Stands for another party changing the category during the interruption; the engine has to
    // put its own back when it ends.
    session.setCategory(audio::kSessionCategoryMediaPlayback);
    session.interrupt(audio::kSessionEndInterruption);
    EXPECT_EQ(alcGetCurrentContext(), e->openALContext());
    // In order: the interruption begins, the test changes the category, then the engine restores
    // its own and activates the session again.
    EXPECT_EQ(session.history(),
              (std::vector<std::string>{"active 0", "category medi", "category ambi", "active 1"}));
    e = nullptr;  // unregisters: a later interruption reaches nobody
    // Nothing is left to check; the call must simply not reach the released engine.
    session.interrupt(audio::kSessionBeginInterruption);
}

TEST_F(CDSoundEngineTest, PassesTheMixerRateToTheOutputRateHookWhenThereIsOne) {
    static std::vector<double> rates;  // a plain function's record: kept across runs of the test
    rates.clear();
    // The lambda captures nothing, so it converts to a plain function pointer; that is why rates
    // is static.
    CDSoundEngine::setMixerOutputRateFunction([](double rate) { rates.push_back(rate); });
    engine_ = CDSoundEngine::soundEngine();
    CDSoundEngine::setMixerSampleRate(22050);
    engine_ = CDSoundEngine::soundEngine();
    // One entry for each engine made since the hook was set: first the default rate, then the
    // changed one. The fixture's own engine came before the hook.
    EXPECT_EQ(rates, (std::vector<double>{44100, 22050}));
    CDSoundEngine::setMixerOutputRateFunction(nullptr);  // as on OpenAL Soft: nothing is passed
    engine_ = CDSoundEngine::soundEngine();
    EXPECT_TRUE(engine_->functioning());
}

TEST_F(CDSoundEngineTest, GrowsTheBufferTableInStepsOfSixteenUpToTheLimit) {
    std::string tone = sound("t.wav", kWav16, Tone{.seconds = 0.05});
    struct Step {
        int id;
        int total;
    } steps[] = {{64, 80}, {80, 96}, {10, 96}, {95, 96}, {100, 112}};
    for (const Step& s : steps) {
        EXPECT_TRUE(engine_->loadBuffer(s.id, tone)) << s.id;
        EXPECT_EQ(engine_->bufferTotal(), s.total) << s.id;
        EXPECT_EQ(engine_->bufferState(s.id), kCDBufferStateReady);
    }
    Ref<CDSoundEngine> other = CDSoundEngine::soundEngine();
    ASSERT_TRUE(other->loadBuffer(64, tone));
    // One load has to grow by two steps here, from 80 past 96 to 112.
    ASSERT_TRUE(other->loadBuffer(100, tone));
    EXPECT_EQ(other->bufferTotal(), 112) << "id 100 in a table of 80";
    core::LogCapture log{"refused: ids stop at"};
    // The first id beyond the limit, a huge one and a negative one. All three are refused and the
    // table keeps its size, but two log lines are expected.
    EXPECT_FALSE(engine_->loadBuffer(CDSoundEngine::kCDBufferIdLimit, tone));
    EXPECT_FALSE(engine_->loadBuffer(2000000000, tone));
    EXPECT_FALSE(engine_->loadBuffer(-1, tone));
    EXPECT_EQ(engine_->bufferTotal(), 112);
    EXPECT_EQ(log.lines().size(), 2u);
    // The highest id allowed; the table must end exactly at the limit and not a step past it.
    EXPECT_TRUE(engine_->loadBuffer(CDSoundEngine::kCDBufferIdLimit - 1, tone));
    EXPECT_EQ(engine_->bufferTotal(), CDSoundEngine::kCDBufferIdLimit);
}

TEST_F(CDSoundEngineTest, ReloadingAReadyIdStopsEverySourcePlayingIt) {
    std::string longTone = sound("long.wav", kWav16, Tone{.seconds = 3});
    std::string other = sound("other.wav", kWav16, Tone{.frequency = 880, .seconds = 0.2});
    ASSERT_TRUE(engine_->loadBuffer(0, longTone));
    ASSERT_TRUE(engine_->loadBuffer(1, other));
    // All three loop, so a source found stopped later was stopped by the reload and did not run
    // out.
    ALuint a = engine_->playSound(0, 0, 1, 0, 1, true);
    ALuint b = engine_->playSound(0, 0, 1, 0, 1, true);
    ALuint c = engine_->playSound(1, 0, 1, 0, 1, true);
    for (ALuint s : {a, b, c}) ASSERT_EQ(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
    ASSERT_TRUE(engine_->loadBuffer(0, other));
    for (ALuint s : {a, b}) {
        EXPECT_NE(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
        // OpenAL does not replace the data of a buffer that a source still holds, so the sources
        // must have let go of it and not merely stopped.
        EXPECT_EQ(sourceInt(s, AL_BUFFER), 0);
    }
    EXPECT_EQ(sourceInt(c, AL_SOURCE_STATE), AL_PLAYING) << "another buffer's source plays on";
    EXPECT_EQ(engine_->bufferState(0), kCDBufferStateReady);
    EXPECT_EQ(engine_->lastErrorCode(), AL_NO_ERROR);
}

TEST_F(CDSoundEngineTest, UnloadsOnlyIdsInsideTheTable) {
    std::string tone = sound("t.wav", kWav16, Tone{.seconds = 0.05});
    ASSERT_TRUE(engine_->loadBuffer(3, tone));
    EXPECT_FALSE(engine_->unloadBuffer(-1));
    // The total is the first id past the end, since ids count from 0.
    EXPECT_FALSE(engine_->unloadBuffer(engine_->bufferTotal()));
    EXPECT_EQ(engine_->bufferState(3), kCDBufferStateReady);
    EXPECT_TRUE(engine_->unloadBuffer(3));
    EXPECT_EQ(engine_->bufferState(3), kCDBufferStateEmpty);
    // playSound() wants a ready buffer, so an unloaded id is refused before a source is picked.
    EXPECT_EQ(engine_->playSound(3, 0, 1, 0, 1, false), kCDNoPlay);
}

TEST_F(CDSoundEngineTest, MissingDataMarksTheIdUnusableUntilAGoodLoad) {
    // Announced ahead of the load that writes the line.
    core::testing::expectLog("cannot open \"nothing-here.wav\"");
    std::string tone = sound("t.wav", kWav16, Tone{.seconds = 0.05});
    // Makes the id ready first, so the failed load below has to replace a good state and not just
    // an empty one.
    ASSERT_TRUE(engine_->loadBuffer(5, tone));
    EXPECT_FALSE(engine_->loadBuffer(5, "nothing-here.wav"));
    EXPECT_EQ(engine_->bufferState(5), kCDBufferStateUnusable);
    EXPECT_EQ(engine_->playSound(5, 0, 1, 0, 1, false), kCDNoPlay);
    // Null data with size 0 is refused, and marks an id that was never loaded before.
    EXPECT_FALSE(engine_->loadBufferFromData(6, nullptr, AL_FORMAT_MONO16, 0, 44100));
    EXPECT_EQ(engine_->bufferState(6), kCDBufferStateUnusable);
    ASSERT_TRUE(engine_->loadBuffer(5, tone));
    EXPECT_EQ(engine_->bufferState(5), kCDBufferStateReady);
    // Data OpenAL refuses (an odd size for 16-bit stereo) is recorded, not played.
    int16_t pcm[3] = {1, 2, 3};
    // A 16-bit stereo frame takes 4 bytes, so these 6 bytes make one and a half frames.
    EXPECT_FALSE(engine_->loadBufferFromData(7, pcm, AL_FORMAT_STEREO16, 6, 44100));
    EXPECT_EQ(engine_->bufferState(7), kCDBufferStateUnusable);
    EXPECT_NE(engine_->lastErrorCode(), AL_NO_ERROR);
}

TEST_F(CDSoundEngineTest, MuteKeepsTheGainSetWhileMuted) {
    auto listenerGain = [] {
        // Starts at -1 so that a failed query cannot pass for the 0 of a muted listener.
        float g = -1;
        alGetListenerf(AL_GAIN, &g);
        return g;
    };
    engine_->setMasterGain(0.8f);
    engine_->setMute(true);
    EXPECT_EQ(listenerGain(), 0.0f);
    EXPECT_EQ(engine_->masterGain(), 0.8f);
    // A gain set while muted is remembered but not sent: the listener stays at 0, and unmuting
    // brings 0.3 and not the earlier 0.8.
    engine_->setMasterGain(0.3f);
    EXPECT_EQ(listenerGain(), 0.0f);
    EXPECT_EQ(engine_->masterGain(), 0.3f);
    engine_->setMute(true);  // unchanged: nothing happens
    engine_->setMute(false);
    EXPECT_EQ(listenerGain(), 0.3f);
    EXPECT_EQ(engine_->masterGain(), 0.3f);
}

TEST_F(CDSoundEngineTest, DisablingStopsEverySoundAndRefusesNewOnes) {
    ASSERT_TRUE(engine_->loadBuffer(0, sound("t.wav", kWav16, Tone{.seconds = 2})));
    // Loops, so that disabling is what ends it and not the end of the data.
    ALuint s = engine_->playSound(0, 0, 1, 0, 1, true);
    engine_->setEnabled(false);
    EXPECT_NE(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(engine_->playSound(0, 0, 1, 0, 1, false), kCDNoPlay);
    engine_->setEnabled(true);
    // Enabling does not bring the old sound back, so a new one is played; at 2 seconds long it is
    // still running when checked.
    s = engine_->playSound(0, 0, 1, 0, 1, false);
    EXPECT_EQ(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
    engine_->stopSound(s);
    EXPECT_NE(sourceInt(s, AL_SOURCE_STATE), AL_PLAYING);
}

// An engine that notes the progress each time the background loader loads.
class ProgressEngine : public CDSoundEngine {
public:
    static Ref<ProgressEngine> make() {
        Ref<ProgressEngine> e(new ProgressEngine);
        return e->init() ? e : nullptr;
    }
    bool loadBuffer(int soundId, const std::string& filePath) override {
        {
            // The vectors are shared between the loader's thread and the test's. The lock ends
            // with this block, so it is not held during the load itself.
            std::lock_guard<std::mutex> g(mutex);
            // Noted before the load, so entry i is the progress reached when request i begins.
            seen.push_back(asynchLoadProgress());
            threads.push_back(std::this_thread::get_id());
        }
        return CDSoundEngine::loadBuffer(soundId, filePath);
    }
    std::mutex mutex;
    std::vector<float> seen;
    std::vector<std::thread::id> threads;
    std::function<void()> onDestroy;

protected:
    ~ProgressEngine() override {
        // Tells a test when, and on which thread, the engine ends.
        if (onDestroy) onDestroy();
    }
};

TEST_F(CDSoundEngineTest, BackgroundLoadingStepsItsProgressEvenly) {
    engine_ = nullptr;
    Ref<ProgressEngine> e = ProgressEngine::make();
    std::vector<Ref<CDBufferLoadRequest>> requests;
    for (int i = 0; i < 4; ++i)
        requests.push_back(CDBufferLoadRequest::request(
            i, sound("s" + std::to_string(i) + ".wav", kWav16, Tone{.seconds = 0.05})));
    // A value other than 0, so that the first noted 0 proves the loader resets the progress.
    e->setAsynchLoadProgress(0.5f);
    e->loadBuffersAsynchronously(requests);
    ASSERT_TRUE(runUntil([&] { return e->asynchLoadProgress() == 1.0f; }));
    {
        std::lock_guard<std::mutex> g(e->mutex);
        // With 4 requests the progress before request i is i / 4. These fractions are exact as
        // floats, so comparing for equality works.
        EXPECT_EQ(e->seen, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
        for (std::thread::id t : e->threads) EXPECT_NE(t, std::this_thread::get_id());
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->bufferState(i), kCDBufferStateReady);

    // Nothing to load: straight from 0 to 1.
    e->setAsynchLoadProgress(0.5f);
    // main() is called directly here, so it runs on the test's thread and has finished when it
    // returns. The count of noted loads must stay at 4.
    Ref<CDAsynchBufferLoader> loader = CDAsynchBufferLoader::loaderWithRequests({}, e);
    loader->main();
    EXPECT_EQ(e->asynchLoadProgress(), 1.0f);
    EXPECT_EQ(e->seen.size(), 4u);
    // The loader holds the engine too; unless it goes first, the wait for a count of 1 would fail.
    loader = nullptr;
    releaseWhenLoaderIsDone(e);
}

TEST_F(CDSoundEngineTest, AnEngineDroppedDuringABackgroundLoadEndsOnTheMainThread) {
    engine_ = nullptr;
    Ref<ProgressEngine> e = ProgressEngine::make();
    ASSERT_TRUE(e);
    bool destroyed = false, onMain = false;
    // Captures locals by reference, so the test must not end before the callback has run; the wait
    // for destroyed sees to that.
    e->onDestroy = [&] {
        destroyed = true;
        onMain = core::RunLoop::isMainThread();
    };
    std::string tone = sound("d.wav", kWav16);
    std::vector<Ref<CDBufferLoadRequest>> requests;
    // Several loads, to give the loader work still to do when the test drops its reference.
    for (int i = 0; i < 8; ++i) requests.push_back(CDBufferLoadRequest::request(i, tone));
    e->loadBuffersAsynchronously(requests);
    e = nullptr;  // the loader still holds it
    ASSERT_TRUE(runUntil([&] { return destroyed; }));
    EXPECT_TRUE(onMain);
}

TEST_F(CDSoundEngineTest, TwentyEffectsLoadInTheBackgroundWithCompletionsOnTheMainThread) {
    std::vector<Ref<CDBufferLoadRequest>> requests;
    std::vector<int> completed;
    bool allOnMain = true, allLoaded = true;
    for (int i = 0; i < 20; ++i) {
        // Even ids are WAV files and odd ones CAF, so both formats pass through the loader side by
        // side.
        std::string name = "fx" + std::to_string(i) + (i % 2 ? ".caf" : ".wav");
        sound(name, i % 2 ? kCaf16 : kWav16, Tone{.frequency = 300.0 + 20 * i, .seconds = 0.1});
        requests.push_back(CDBufferLoadRequest::request(i, name, [&](CDBufferLoadRequest* r, bool loaded) {
            allOnMain = allOnMain && core::RunLoop::isMainThread();
            allLoaded = allLoaded && loaded;
            // Needs no lock, because completions are expected on the main thread, which allOnMain
            // verifies.
            completed.push_back(r->soundId());
        }));
    }
    engine_->loadBuffersAsynchronously(requests);
    // Waits for both, so the checks do not depend on whether the last completion or the final
    // progress arrives first.
    ASSERT_TRUE(runUntil([&] { return completed.size() == 20 && engine_->asynchLoadProgress() == 1.0f; }));
    EXPECT_TRUE(allOnMain);
    EXPECT_TRUE(allLoaded);
    for (int i = 0; i < 20; ++i) {
        // Completions must come in the order of the requests.
        EXPECT_EQ(completed[i], i);
        EXPECT_EQ(engine_->bufferState(i), kCDBufferStateReady);
        EXPECT_NE(engine_->playSound(i, 0, 1, 0, 1, false), kCDNoPlay);
    }
    EXPECT_EQ(engine_->asynchLoadProgress(), 1.0f);
}

TEST_F(CDSoundEngineTest, BackgroundLoadsRaceNeitherPlaybackNorGrowth) {
    // The loader grows the table while the main thread keeps playing.
    std::string tone = sound("t.wav", kWav16, Tone{.seconds = 0.02});
    ASSERT_TRUE(engine_->loadBuffer(0, tone));
    std::vector<Ref<CDBufferLoadRequest>> requests;
    // Ids 16, 32 and so on up to 640. The first three fit in the table of 64; from 64 on each id
    // is the first one past the end, so each load grows the table by one step.
    for (int i = 1; i <= 40; ++i) requests.push_back(CDBufferLoadRequest::request(i * 16, tone));
    engine_->loadBuffersAsynchronously(requests);
    int played = 0;
    ASSERT_TRUE(runUntil([&] {
        for (int k = 0; k < 10; ++k) played += engine_->playSound(0, 0, 1, 0, 1, false) != kCDNoPlay;
        // Reads the table while it grows. Early on most of these ids lie beyond its end, and
        // bufferState() has to cope with that.
        for (int id = 16; id <= 640; id += 16) engine_->bufferState(id);
        return engine_->asynchLoadProgress() == 1.0f;
    }));
    EXPECT_GT(played, 0);
    // The last id is 640, and the next multiple of 16 above it is 656.
    EXPECT_EQ(engine_->bufferTotal(), 656);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(engine_->bufferState(i * 16), kCDBufferStateReady);
}

TEST_F(CDSoundEngineTest, ReleaseWhileInterruptedStillFreesItsOwnContext) {
    ASSERT_TRUE(engine_->loadBuffer(0, sound("t.wav", kWav16, Tone{.seconds = 1})));
    // Leaves a source playing, so the engine is released with its context in use and not idle.
    engine_->playSound(0, 0, 1, 0, 1, true);
    engine_->audioSessionInterrupted();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // Copied now, because the engine that knows it is gone by the time it is checked.
    ALCcontext* context = engine_->openALContext();
    engine_ = nullptr;
    // The context is gone: making it current is refused.
    EXPECT_FALSE(alcMakeContextCurrent(context));
    // A fresh engine must still come up after the release without a current context.
    Ref<CDSoundEngine> again = CDSoundEngine::soundEngine();
    EXPECT_TRUE(again->functioning());
}

}  // namespace
