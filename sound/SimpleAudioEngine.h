#pragma once
// SimpleAudioEngine: the only door through which the game reaches sound.
// Short effects by file name through the OpenAL sound engine (group 0), one
// background-music track through the audio manager's channel 0.
//
// Effects are named by their path exactly as written and answered by the
// OpenAL source playing them (or kCDNoPlay / kCDNoSource). A singleton from
// the first sharedEngine() until end(), which also ends the audio manager.
// Creation is locked; everything else runs on the main thread.
#include <AL/al.h>

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "sound/CDConfig.h"

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;
class CDSoundSource;

class SimpleAudioEngine : public core::Object, public CDAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();
    bool init();

    // Effects.
    void preloadEffect(const std::string& filePath);
    ALuint playEffect(const std::string& filePath);
    ALuint playEffect(const std::string& filePath, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    void unloadEffect(const std::string& filePath);
    core::Ref<CDSoundSource> soundSourceForFile(const std::string& filePath);

    // Background music.
    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);  // loops
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;

    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    // The facade's buffer manager (tests, tools).
    CDBufferManager* bufferManager() const;

protected:
    // Under the class lock; asserts while a singleton exists.
    static SimpleAudioEngine* alloc();
    SimpleAudioEngine() = default;
    ~SimpleAudioEngine() override;

private:
    bool mute_ = false;
    bool enabled_ = false;
};
