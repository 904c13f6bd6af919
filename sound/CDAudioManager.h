#pragma once
// CDAudioManager: the sound engine's top object, a singleton. It owns the
// OpenAL CDSoundEngine for effects and two long-audio channels (channel 0 is
// the background music), picks the audio-session category from a mode,
// decides whether background music may play at all, follows audio-session
// interruptions and, when asked, the application's resign-active,
// become-active and terminate notices.
//
// Creation: sharedManager() on first use, or initAsynchronously() ahead of
// time on an operation-queue thread (sharedManagerState() goes 0, 1, 2).
// The class lock covers creation, allocation and end(). Everything else is
// main-thread only; interruptions arrive from the audio session.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"
#include "sound/CDConfig.h"
#include "sound/CDLongAudioSource.h"
#include "sound/CDSoundEngine.h"

// Modes (setMode).
inline constexpr int kCDAudioModeEffectsOnly = 0;
inline constexpr int kCDAudioModeEffectsAndMusic = 1;
inline constexpr int kCDAudioModeMusicUnlessOtherAudio = 2;  // the default
inline constexpr int kCDAudioModeMediaPlayback = 3;
inline constexpr int kCDAudioModePlayAndRecord = 4;

// Resign behaviours (setResignBehavior).
inline constexpr int kCDResignDoNothing = 0;
inline constexpr int kCDResignStopAndRestart = 1;
inline constexpr int kCDResignStop = 2;

// sharedManagerState().
inline constexpr int kCDManagerStateNotCreated = 0;
inline constexpr int kCDManagerStateCreating = 1;
inline constexpr int kCDManagerStateCreated = 2;

inline constexpr int kCDLongAudioChannelCount = 2;

class CDAudioManager : public core::Object,
                       public CDLongAudioSourceDelegate,
                       public CDAudioInterruptProtocol {
public:
    // The mode of the creation that follows.
    static void configure(int mode);
    // The singleton, made on first call with the configured mode (2 without
    // configure()).
    static CDAudioManager* sharedManager();
    // Only while nothing was created: makes the manager on an operation-queue
    // thread. `completion`, when given, runs on the main thread afterwards.
    static void initAsynchronously(int mode, std::function<void()> completion = nullptr);
    static int sharedManagerState();
    // Releases the singleton (the state stays as it was).
    static void end();

    bool init(int mode);
    void setMode(int mode);
    int mode() const { return _mode; }
    uint32_t audioSessionCategory() const { return _audioSessionCategory; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }

    CDSoundEngine* soundEngine() const { return soundEngine_.get(); }
    CDLongAudioSource* backgroundMusic() const { return backgroundMusic_; }

    void playBackgroundMusic(const std::string& filePath, bool loop);
    void preloadBackgroundMusic(const std::string& filePath);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    // The channel at `index`, or null outside the channels.
    CDLongAudioSource* audioSourceForChannel(int index) const;
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    // Sent when the background music finishes a play; the listener is not retained.
    void setBackgroundMusicCompletionListener(core::Object* listener, core::CallSelector selector);
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    // Stores the behaviour. With `autoHandle`, the first time, also observes
    // ui::Application's will-resign-active, did-become-active and
    // will-terminate notifications on the default centre with the three
    // handlers below, until the manager is released.
    void setResignBehavior(int resignBehavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }
    bool isObservingAppEvents() const { return _isObservingAppEvents; }
    void applicationWillResignActive(core::Object* notification);
    void applicationDidBecomeActive(core::Object* notification);
    void applicationWillTerminate(core::Object* notification);

    void audioSessionInterrupted();
    void audioSessionResumed();

    std::string description() const override;

protected:
    // Under the class lock; asserts while a singleton exists.
    static CDAudioManager* alloc();
    CDAudioManager() = default;
    ~CDAudioManager() override;

private:
    core::Ref<CDSoundEngine> soundEngine_;
    CDLongAudioSource* backgroundMusic_ = nullptr;  // owned through the channels
    std::vector<core::Ref<CDLongAudioSource>> audioSourceChannels_;
    uint32_t _audioSessionCategory = 0;
    int _mode = 0;
    core::CallSelector backgroundMusicCompletionSelector_;
    core::Weak<core::Object> backgroundMusicCompletionListener_;
    bool willPlayBackgroundMusic_ = false;
    bool _mute = false;
    bool _resigned = false;
    bool _isObservingAppEvents = false;
    bool enabled_ = false;
    int _resignBehavior = 0;
};

// The operation that makes the manager in the background.
class CDAsynchInitialiser : public core::Object {
public:
    static core::Ref<CDAsynchInitialiser> initialiser();
    void main();

protected:
    CDAsynchInitialiser() = default;
};
