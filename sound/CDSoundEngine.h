#pragma once
// CDSoundEngine: short sounds held whole in OpenAL buffers, played on a fixed
// set of at most 32 sources divided into source groups.
//
// Buffers are numbered by the caller (a buffer id is an index into the
// engine's table, which grows in steps of 16 up to kCDBufferIdLimit ids).
// Each entry is empty (0), ready (1) or unusable (2). A sound is played in a
// group: the group hands out its next free source in rotation (cutting off
// the oldest sound unless the group is non-interruptible), and a
// CDSoundSource holds a source out of every rotation while it lives.
//
// Results are values: playSound() answers a source name, kCDNoPlay or
// kCDNoSource; the last OpenAL error is kept in lastErrorCode(), nothing is
// logged. A group id outside the defined groups plays nothing (kCDNoPlay, nil)
// and a buffer id outside the table is never ready.
//
// Threads: everything on the main thread, except loading, which the
// background loader (loadBuffersAsynchronously) does on an operation-queue
// thread. One lock guards the buffer table: its growth, a load or unload of
// an entry, and the reading of an entry when a sound is played or attached.
// asynchLoadProgress and lastErrorCode may be read from any thread.
//
// Sections: CDSoundEngine.cpp (set-up, buffers, gain, interruptions, release),
// CDSoundEngineGroups.cpp (groups and playback), CDAsynchBufferLoader.cpp.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioSession.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "sound/CDConfig.h"

class CDSoundSource;
class CDBufferLoadRequest;

// Buffer states.
inline constexpr int kCDBufferStateEmpty = 0;
inline constexpr int kCDBufferStateReady = 1;
inline constexpr int kCDBufferStateUnusable = 2;

class CDSoundEngine : public core::Object, public CDAudioInterruptProtocol {
public:
    static constexpr int kSourceLimit = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowStep = 16;
    // Ids at or above this are refused: the table does not grow without bound.
    static constexpr int kCDBufferIdLimit = 4096;
    static constexpr float kDefaultMixerSampleRate = 44100.0f;

    // One entry of the buffer table; the id is its index.
    struct _bufferInfo {
        ALuint bufferId = 0;
        int bufferState = kCDBufferStateEmpty;
        void* bufferData = nullptr;  // always empty: the data lives in OpenAL
    };
    // One entry of the source table.
    struct _sourceInfo {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };
    // A source group. Each status entry is (source index << 1) | locked.
    struct _sourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool enabled = false;  // set: the group plays nothing
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses;
    };

    // The output-rate hook of the mixer: takes the rate in Hz.
    using MixerOutputRateFunction = void (*)(double rate);

    // Stores the mixer rate used by the next engine made.
    static void setMixerSampleRate(float sampleRate);
    // Installs the mixer's output-rate extension function, which receives the
    // mixer rate at each engine set-up. OpenAL Soft has none: by default the
    // rate is not passed.
    static void setMixerOutputRateFunction(MixerOutputRateFunction function);

    // init: leaves the audio session alone (kCDLeaveAudioSession).
    static core::Ref<CDSoundEngine> soundEngine();
    // init:(category): also sets the session category and follows interruptions.
    static core::Ref<CDSoundEngine> soundEngineWithAudioSessionCategory(uint32_t category);
    // Both succeed even without an audio device; functioning() then says NO.
    bool init();
    bool init(uint32_t audioSessionCategory);

    // --- Buffers -----------------------------------------------------------
    // Decodes `filePath` (resolved in the bundle) into buffer `soundId`.
    virtual bool loadBuffer(int soundId, const std::string& filePath);
    // Copies `size` bytes of PCM (the caller keeps `soundData`) into buffer
    // `soundId`; null data marks the entry unusable.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBuffer(int soundId);
    // Loads the requests in order on an operation queue; progress goes from
    // 0 to 1 in asynchLoadProgress(), and each request's completion (if any)
    // runs on the main thread after its load. The loader holds the engine
    // until the main thread has seen it finish (the main loop must exist).
    void loadBuffersAsynchronously(const std::vector<core::Ref<CDBufferLoadRequest>>& loadRequests);

    // --- Playback (CDSoundEngineGroups.cpp) ----------------------------------
    bool defineSourceGroups(const std::vector<int>& sourceGroupDefinitions);
    bool defineSourceGroups(const int* sourceGroupDefinitions, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    void stopSourceGroup(int sourceGroupId);
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    core::Ref<CDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);
    void stopAllSounds();
    void stopSound(ALuint sourceId);

    // --- Gain, mute and enable -------------------------------------------------
    float masterGain() const;
    void setMasterGain(float newGainValue);
    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    // --- Interruptions of the audio session ------------------------------------
    void audioSessionInterrupted();
    void audioSessionResumed();
    // The steps both the engine and the audio manager take: the session goes
    // inactive, no context is current and `context` is suspended; then the
    // category is set again, the session active, `context` current and
    // processing.
    static void suspendForInterruption(ALCcontext* context);
    static void resumeAfterInterruption(ALCcontext* context, uint32_t audioSessionCategory);
    // An audio-session listener sending the start of an interruption to
    // audioSessionInterrupted() and its end to audioSessionResumed() of the `T` passed as client data.
    template <class T>
    static void dispatchInterruption(void* clientData, uint32_t state) {
        if (state == audio::kSessionBeginInterruption)
            static_cast<T*>(clientData)->audioSessionInterrupted();
        else if (state == audio::kSessionEndInterruption)
            static_cast<T*>(clientData)->audioSessionResumed();
    }

    // --- Accessors -------------------------------------------------------------
    int sourceTotal() const { return sourceTotal_; }
    int sourceGroupTotal() const { return int(_sourceGroups.size()); }
    ALCcontext* openALContext() const { return context_; }
    bool functioning() const { return functioning_; }
    ALenum lastErrorCode() const { return lastErrorCode_.load(); }
    bool getGainWorks() const { return getGainWorks_; }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    int bufferTotal() const;
    // The state of buffer `soundId` (kCDBufferStateUnusable outside the table).
    int bufferState(int soundId) const;
    // The OpenAL name of source `index` of the source table (0 when unusable).
    ALuint sourceIdForIndex(int index) const;

    // --- Used by CDSoundSource -------------------------------------------------
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(CDSoundSource* soundSource);
    void _lockSource(int sourceIndex, bool lock);
    int _getSourceIndexForSourceGroup(int sourceGroupId);

    std::string description() const override;

protected:
    CDSoundEngine() = default;
    ~CDSoundEngine() override;

private:
    bool _initOpenAL();
    void _generateBuffers(int startIndex, int endIndex);
    void _generateSources();
    bool _resizeBuffers(int increment);
    void _testGetGain();
    bool _redefineSourceGroups(const int* definitions, int total);
    bool _setUpSourceGroups(const int* definitions, int total);
    bool validGroup(int sourceGroupId) const {
        return sourceGroupId >= 0 && sourceGroupId < sourceGroupTotal();
    }

    mutable std::recursive_mutex bufferLock_;  // the buffer table
    std::mutex engineLock_;                    // queueing a background load
    std::vector<_bufferInfo> _buffers;
    std::vector<_sourceInfo> _sources;
    std::vector<_sourceGroup> _sourceGroups;
    int sourceTotal_ = 0;
    ALCcontext* context_ = nullptr;
    uint32_t _audioSessionCategory = 0;
    bool _handleAudioSession = false;
    bool mute_ = false;
    bool enabled_ = false;
    float _preMuteGain = 0;
    std::atomic<ALenum> lastErrorCode_{AL_NO_ERROR};
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0};
    bool getGainWorks_ = false;
};
