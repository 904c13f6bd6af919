// CDSoundEngine: OpenAL set-up, the buffer table, gain, mute and enable,
// interruptions and release. Groups and playback: CDSoundEngineGroups.cpp.
#include "sound/CDSoundEngine.h"

#include <mutex>
#include <new>

#include "platform/audio/AudioSession.h"
#include "platform/audio/LongAudioPlayer.h"
#include "platform/audio/OpenALContext.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SeparateRandomState.h"
#include "sound/CDAsynchBufferLoader.h"
#include "sound/CDOpenALSupport.h"

namespace {

float _mixerSampleRate = 0;
// Tells a chosen rate from none, so that even a rate of 0 counts as chosen. Once set it stays set,
// and later engines use the same rate.
bool _mixerRateSet = false;

// The mixer's output-rate extension function. OpenAL Soft has none (its
// output rate is a device setting), so the rate is passed only when one is
// installed.
CDSoundEngine::MixerOutputRateFunction gMixerOutputRate = nullptr;

}  // namespace

void CDSoundEngine::setMixerSampleRate(float sampleRate) {
    _mixerSampleRate = sampleRate;
    _mixerRateSet = true;
}

void CDSoundEngine::setMixerOutputRateFunction(MixerOutputRateFunction function) {
    gMixerOutputRate = function;
}

core::Ref<CDSoundEngine> CDSoundEngine::soundEngine() {
    return core::makeInitialised(new CDSoundEngine, [&](CDSoundEngine& e) { return e.init(); });
}

core::Ref<CDSoundEngine> CDSoundEngine::soundEngineWithAudioSessionCategory(uint32_t category) {
    return core::makeInitialised(new CDSoundEngine, [&](CDSoundEngine& e) { return e.init(category); });
}

bool CDSoundEngine::init() {
    return init(kCDLeaveAudioSession);
}

bool CDSoundEngine::init(uint32_t audioSessionCategory) {
    asynchLoadProgress_ = 0;
    _audioSessionCategory = audioSessionCategory;
    // Only an engine that was given a category registers as a listener. It passes itself as client
    // data, so the destructor must remove it before the object goes away.
    _handleAudioSession = audioSessionCategory != kCDLeaveAudioSession;
    if (_handleAudioSession) {
        audio::Session::shared().initialize(&dispatchInterruption<CDSoundEngine>, this);
        audio::Session::shared().setCategory(audioSessionCategory);
    }
    // The table gets its size before _initOpenAL(), which creates an OpenAL buffer name for each
    // entry it finds there.
    _buffers.resize(kInitialBufferTotal);
    if (!_initOpenAL()) {
        functioning_ = false;
        return true;  // still an engine, one that plays nothing
    }
    // Until the caller defines groups, one group holds all the sources that could be created.
    int all = sourceTotal_;
    _redefineSourceGroups(&all, 1);
    functioning_ = true;
    // The listener's gain can be read only now that a context is current. Saving it gives
    // masterGain() a value to answer with while muted.
    _preMuteGain = masterGain();
    mute_ = false;
    enabled_ = true;
    _testGetGain();
    return true;
}

bool CDSoundEngine::_initOpenAL() {
    context_ = nullptr;
    if (!_mixerRateSet) _mixerSampleRate = kDefaultMixerSampleRate;
    if (gMixerOutputRate) gMixerOutputRate(double(_mixerSampleRate));
    // Opening the device can draw from the C library's random numbers (the
    // sound server's client makes its cookie on a machine's first
    // connection); a seeded caller must draw the same numbers either way.
    const core::SeparateRandomState keepTheCallersRandomNumbers;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    context_ = alcCreateContext(device, nullptr);
    if (!context_) {
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context_);
    // Turns off attenuation by distance, so a source's position does not make it quieter.
    alDistanceModel(AL_NONE);
    _generateBuffers(0, int(_buffers.size()) - 1);
    _generateSources();
    alGetError();
    return true;
}

// Creates names for the entries from startIndex to endIndex, both included. The error is cleared
// first and read after each name, so one failure marks just its own entry unusable and the loop
// goes on.
void CDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    if (_buffers.empty()) return;
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        alGenBuffers(1, &_buffers[i].bufferId);
        _buffers[i].bufferData = nullptr;
        _buffers[i].bufferState = alGetError() == AL_NO_ERROR ? kCDBufferStateEmpty : kCDBufferStateUnusable;
    }
}

// Asks for sources one at a time until the limit or the first failure, since a device may offer
// fewer than 32. The usable sources are therefore the unbroken run from 0 to sourceTotal_ - 1,
// which the loops elsewhere rely on. A source that cannot take an empty buffer is deleted again
// and ends the run.
void CDSoundEngine::_generateSources() {
    _sources.assign(kSourceLimit, _sourceInfo{});
    sourceTotal_ = 0;
    alGetError();
    while (sourceTotal_ < kSourceLimit) {
        _sourceInfo& s = _sources[sourceTotal_];
        alGenSources(1, &s.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            s.sourceId = 0;
            break;
        }
        alSourcei(s.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &s.sourceId);
            s.sourceId = 0;
            break;
        }
        s.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kSourceLimit; ++i) _sources[i].usable = false;
}

// Finds out whether the gain read back from a source is the one written. Writing 0 first means
// that a 0.7 left from earlier cannot pass for a successful write. Without sources the answer
// stays false.
void CDSoundEngine::_testGetGain() {
    if (sourceTotal_ == 0) return;
    ALuint s = _sources[0].sourceId;
    alSourcef(s, AL_GAIN, 0.0f);
    alSourcef(s, AL_GAIN, 0.7f);
    float gain = 0;
    alGetSourcef(s, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
}

CDSoundEngine::~CDSoundEngine() {
    if (_handleAudioSession) audio::Session::shared().removeListener(this);
    if (!context_) return;
    {
        audio::ContextScope scope(context_);
        stopAllSounds();
        _sourceGroups.clear();
        for (int i = 0; i < sourceTotal_; ++i) {
            // OpenAL does not delete a buffer still attached to a source, so each source drops its
            // buffer and is deleted before the buffer table is.
            alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &_sources[i].sourceId);
            lastErrorCode_ = alGetError();
        }
        for (_bufferInfo& b : _buffers) alDeleteBuffers(1, &b.bufferId);
        _buffers.clear();
        // Music players sharing this context let go of it first.
        audio::LongAudioPlayer::contextWillBeDestroyed(context_);
    }
    // The engine's own context, whichever is current now.
    ALCdevice* device = alcGetContextsDevice(context_);
    // A context should not be current while it is destroyed, and the device can close only after
    // its context is gone. That is why the device was looked up while the context still existed.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    if (device) alcCloseDevice(device);
    context_ = nullptr;
    _sources.clear();
}

// --- Buffers ------------------------------------------------------------------

int CDSoundEngine::bufferTotal() const {
    // The background loader may be growing the table on its own thread, which can move the
    // vector's storage during a read.
    std::lock_guard<std::recursive_mutex> g(bufferLock_);
    return int(_buffers.size());
}

int CDSoundEngine::bufferState(int soundId) const {
    std::lock_guard<std::recursive_mutex> g(bufferLock_);
    if (soundId < 0 || soundId >= int(_buffers.size())) return kCDBufferStateUnusable;
    return _buffers[soundId].bufferState;
}

bool CDSoundEngine::_resizeBuffers(int increment) {
    int oldTotal = int(_buffers.size());
    try {
        _buffers.resize(size_t(oldTotal + increment));
    } catch (const std::bad_alloc&) {
        return false;  // the old table stays
    }
    // Only the added entries get names; the older ones keep their names, states and sounds.
    _generateBuffers(oldTotal, oldTotal + increment - 1);
    return true;
}

// Reads and decodes the file before the buffer lock is taken, so a slow load does not hold up
// playback. A failed decode passes null on, which marks the entry unusable, while an empty path
// leaves the entry as it was.
bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) return false;
    ALsizei size = 0, freq = 0;
    ALenum format = 0;
    CDAudioData data = CDGetOpenALAudioData(path, size, format, freq);
    return loadBufferFromData(soundId, data.get(), format, size, freq);
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq) {
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= kCDBufferIdLimit) {
        core::log("CDSoundEngine: buffer id %d refused: ids stop at %d", soundId, kCDBufferIdLimit - 1);
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(bufferLock_);
    audio::ContextScope scope(context_);
    int total = int(_buffers.size());
    if (soundId >= total) {
        // Rounds the growth up to whole steps of 16 that include soundId: with 64 entries, id 64
        // adds 16, and id 100 adds (36 / 16 + 1) * 16 = 48, making 112. The highest id, 4095,
        // brings the table to exactly 4096.
        int increment = ((soundId - total) / kBufferGrowStep + 1) * kBufferGrowStep;
        if (!_resizeBuffers(increment)) return false;
    }
    // Taken only after the growth, because resizing the vector may move its entries and leave an
    // earlier reference dangling.
    _bufferInfo& entry = _buffers[soundId];
    if (!soundData) {
        entry.bufferState = kCDBufferStateUnusable;
        return false;
    }
    // A ready or unusable entry is unloaded first, since OpenAL refuses new data for a buffer
    // attached to a source. This also lets an entry that failed earlier recover with a new name.
    // unloadBuffer() takes the same lock again, so the mutex has to be recursive.
    if (entry.bufferState != kCDBufferStateEmpty && !unloadBuffer(soundId)) return false;
    alGetError();
    alBufferData(entry.bufferId, format, soundData, size, freq);
    lastErrorCode_ = alGetError();
    entry.bufferState = lastErrorCode_ == AL_NO_ERROR ? kCDBufferStateReady : kCDBufferStateUnusable;
    return entry.bufferState == kCDBufferStateReady;
}

// Empties an entry by replacing its OpenAL buffer with a new one. Sources using the old buffer are
// stopped and detached first; if one keeps it, the delete fails and the entry becomes unusable. An
// id outside the table returns false and changes nothing.
bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> g(bufferLock_);
    if (soundId < 0 || soundId >= int(_buffers.size())) return false;
    audio::ContextScope scope(context_);
    _bufferInfo& entry = _buffers[soundId];
    for (int i = 0; i < sourceTotal_; ++i) {
        _sourceInfo& s = _sources[i];
        if (!s.usable || s.attachedBufferId != entry.bufferId) continue;
        alSourceStop(s.sourceId);
        lastErrorCode_ = alGetError();
        alSourcei(s.sourceId, AL_BUFFER, 0);
        lastErrorCode_ = alGetError();
        if (lastErrorCode_ == AL_NO_ERROR) s.attachedBufferId = 0;
    }
    alDeleteBuffers(1, &entry.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        entry.bufferState = kCDBufferStateUnusable;
        return false;
    }
    // An empty entry must own a valid name, because loadBufferFromData() fills it without creating
    // one.
    alGenBuffers(1, &entry.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        entry.bufferState = kCDBufferStateUnusable;
        return false;
    }
    entry.bufferState = kCDBufferStateEmpty;
    return true;
}

void CDSoundEngine::loadBuffersAsynchronously(
    const std::vector<core::Ref<CDBufferLoadRequest>>& loadRequests) {
    std::lock_guard<std::mutex> g(engineLock_);
    // Progress goes back to 0 before the work is queued; reset later, it could overwrite progress
    // the loader had already reported.
    asynchLoadProgress_ = 0;
    core::Ref<CDAsynchBufferLoader> loader = CDAsynchBufferLoader::loaderWithRequests(loadRequests, this);
    // A single worker keeps the requests of this call in order, off the main thread.
    core::Ref<core::OperationQueue> queue = core::OperationQueue::queueWithWorkers(1);
    queue->addOperation([loader]() mutable {
        loader->main();
        // The loader holds this engine, which lives on the main thread: the
        // last release must not happen here.
        core::RunLoop::performOnMainThread([done = std::move(loader)] {}, false);
    });
    // The queue goes now; the operation still runs.
}

// --- Gain, mute, enable -----------------------------------------------------------

float CDSoundEngine::masterGain() const {
    // While muted the listener's gain is 0, so the answer is the gain that will return on
    // unmuting.
    if (mute_) return _preMuteGain;
    float gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue) {
    if (mute_)
        _preMuteGain = newGainValue;
    else
        alListenerf(AL_GAIN, newGainValue);
}

// Muting saves the listener's gain and sets it to 0. For example, at gain 0.8 a mute saves 0.8;
// setMasterGain(0.5) then changes only the saved value, and unmuting applies 0.5. The early return
// matters: a second mute would save the 0 and lose the real gain.
void CDSoundEngine::setMute(bool newMuteValue) {
    if (newMuteValue == mute_) return;
    if (newMuteValue) {
        alGetListenerf(AL_GAIN, &_preMuteGain);
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        // The flag must be cleared first, or setMasterGain() would only store the value again and
        // the listener would stay silent.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Disabling cuts off what is playing; enabling again does not restart it.
    if (!enabled_) stopAllSounds();
}

// --- Interruptions ---------------------------------------------------------------

void CDSoundEngine::suspendForInterruption(ALCcontext* context) {
    audio::Session::shared().setActive(false);
    alcMakeContextCurrent(nullptr);
    alGetError();
    if (context) alcSuspendContext(context);
    alGetError();
}

void CDSoundEngine::resumeAfterInterruption(ALCcontext* context, uint32_t audioSessionCategory) {
    audio::Session::shared().setCategory(audioSessionCategory);
    audio::Session::shared().setActive(true);
    alcMakeContextCurrent(context);
    alGetError();
    if (context) alcProcessContext(context);
    alGetError();
}

// The listener is registered before OpenAL is opened, so an interruption can arrive at an engine
// without a device. context_ is then null, and both helpers skip the suspend or process call.
void CDSoundEngine::audioSessionInterrupted() {
    suspendForInterruption(context_);
}

void CDSoundEngine::audioSessionResumed() {
    resumeAfterInterruption(context_, _audioSessionCategory);
}

std::string CDSoundEngine::description() const {
    return core::describe(this, "Sources = %i | Groups = %i | Functioning = %i", sourceTotal_,
                          sourceGroupTotal(), functioning_ ? 1 : 0);
}
