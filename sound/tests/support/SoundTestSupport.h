#pragma once
// The fixture of the sound-engine tests: OpenAL Soft's null output (or the
// wave writer), a main run loop, a fresh audio session, and a scratch folder
// that is the main bundle, so effects are named as the game names them.
// Tear-down ends the facade and the audio manager.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>

#include "platform/audio/AudioSession.h"
#include "platform/audio/testing/TestSounds.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/TempDir.h"
#include "sound/CDAudioManager.h"
#include "sound/SimpleAudioEngine.h"

namespace soundtest {

inline constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kWav8 = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
inline constexpr int kCaf16 = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
inline constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
inline constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        selectOutput();
        core::RunLoop::initMain();
        audio::Session::shared().reset();
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(bundle_.path()).get());
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        CDAudioManager::end();
        // The mode a test configured outlives the manager it made: the next
        // test's manager starts in the default mode again.
        CDAudioManager::configure(kCDAudioModeMusicUnlessOtherAudio);
        core::Bundle::setMainBundle(nullptr);
    }
    // The null output; output tests choose the wave writer.
    virtual void selectOutput() { useNullOutput(); }

    // Writes a tone into the bundle under `name` and returns the name.
    std::string sound(const std::string& name, int format = kWav16, Tone tone = {}) {
        writeTone(bundle_.file(name), format, tone);
        return name;
    }
    std::string bundleFile(const std::string& name) const { return bundle_.file(name); }

    core::testing::TempDir bundle_;
};

}  // namespace soundtest
