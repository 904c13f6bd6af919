#pragma once
// CDLongAudioSource: one long-audio channel (music), playing one file at a
// time through the platform's long-audio player.
//
// A file that cannot be opened leaves the channel loaded but without a
// player: play, pause, stop and the volume and loop settings then do nothing
// and isPlaying() answers false. The delegate link is weak. Main thread only.
#include <string>

#include "platform/audio/LongAudioPlayer.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "sound/CDConfig.h"

class CDLongAudioSource;

// Both calls optional: the default bodies do nothing.
class CDLongAudioSourceDelegate {
public:
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) { (void)audioSource; }
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) { (void)audioSource; }

protected:
    ~CDLongAudioSourceDelegate() = default;
};

// Channel states.
inline constexpr int kCDLongAudioSourceStateUnloaded = 0;
inline constexpr int kCDLongAudioSourceStateLoaded = 1;

class CDLongAudioSource : public core::Object,
                          public audio::LongAudioPlayerDelegate,
                          public CDAudioInterruptProtocol {
public:
    static core::Ref<CDLongAudioSource> longAudioSource();
    bool init();

    // Loads `filePath` (resolved in the bundle); loading the path already
    // loaded pauses and rewinds the same player.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void resume();
    void rewind();
    bool isPlaying() const;

    float volume() const { return volume_; }
    void setVolume(float newVolume);
    int numberOfLoops() const { return numberOfLoops_; }
    // -1 plays forever, 0 once.
    void setNumberOfLoops(int loopCount);

    // Not retained; a core::Object delegate is held weakly.
    void setDelegate(CDLongAudioSourceDelegate* delegate);
    CDLongAudioSourceDelegate* delegate() const;

    audio::LongAudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    int state() const { return state_; }
    // Set on a channel that resign handling stopped while it played.
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool paused) { systemPaused_ = paused; }

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    // Player call-backs.
    void audioPlayerDidFinishPlaying(audio::LongAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(audio::LongAudioPlayer* player) override;
    void audioPlayerEndInterruption(audio::LongAudioPlayer* player) override;

    std::string description() const override;

protected:
    CDLongAudioSource() = default;
    ~CDLongAudioSource() override;

private:
    core::Ref<audio::LongAudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    int numberOfLoops_ = 0;
    float volume_ = 0;
    CDLongAudioSourceDelegate* delegate_ = nullptr;
    core::Weak<core::Object> delegateObject_;
    bool delegateIsObject_ = false;
    bool mute_ = false;
    bool enabled_ = false;
    bool systemPaused_ = false;
    int state_ = kCDLongAudioSourceStateUnloaded;
};
