// Without any audio device: the engine is made but does not function, and
// every call answers its failure value instead of crashing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "platform/core/testing/LogExpectations.h"
#include "sound/CDSoundSource.h"
#include "sound/tests/support/SoundTestSupport.h"

using core::Ref;
using namespace soundtest;

namespace {

class NoDeviceTest : public SoundTest {
protected:
    // No OpenAL backend by that name exists: opening a device fails.
    void selectOutput() override {
        setenv("ALSOFT_DRIVERS", "no-such-output", 1);
        unsetenv("ALSOFT_CONF");
    }
};

TEST_F(NoDeviceTest, TheEngineRefusesEverythingQuietly) {
    core::testing::expectLog("need 1 of 0 sources");
    std::string tone = sound("t.wav", kWav16, Tone{.seconds = 0.1});
    Ref<CDSoundEngine> e = CDSoundEngine::soundEngine();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->functioning());
    EXPECT_EQ(e->sourceTotal(), 0);
    EXPECT_FALSE(e->loadBuffer(0, tone));
    EXPECT_EQ(e->playSound(0, 0, 1, 0, 1, false), kCDNoPlay);
    EXPECT_FALSE(e->soundSourceForSound(0, 0));
    EXPECT_FALSE(e->defineSourceGroups({1}));
    e->stopSound(1);
    e->stopSourceGroup(0);
    e->stopAllSounds();
    e->setMute(true);
    e->setEnabled(false);
}

TEST_F(NoDeviceTest, TheFacadeAndMusicAnswerTheirFailureValues) {
    core::testing::expectLog("no OpenAL context is current");
    std::string tone = sound("t.wav", kWav16, Tone{.seconds = 0.1});
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    EXPECT_EQ(sae->playEffect(tone), kCDNoPlay);
    EXPECT_FALSE(sae->soundSourceForFile(tone));
    sae->playBackgroundMusic(tone);
    EXPECT_FALSE(sae->isBackgroundMusicPlaying());
    EXPECT_FALSE(CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer());
    sae->setMute(true);
    sae->setEffectsVolume(0.5f);
}

}  // namespace
