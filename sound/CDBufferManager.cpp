/*
 * Hands out one sound-engine buffer id per file path and has the engine load or unload the sound
 * behind it. Between calls, an id already handed out is either mapped to a path or waiting on the
 * free list.
 */
#include "sound/CDBufferManager.h"

#include "sound/CDConfig.h"
#include "sound/CDSoundEngine.h"

core::Ref<CDBufferManager> CDBufferManager::managerWithEngine(CDSoundEngine* theSoundEngine) {
    return core::makeInitialised(new CDBufferManager,
                                 [&](CDBufferManager& m) { return m.initWithEngine(theSoundEngine); });
}

bool CDBufferManager::initWithEngine(CDSoundEngine* theSoundEngine) {
    soundEngine_ = core::Weak<CDSoundEngine>(theSoundEngine);
    loadedBuffers_.reserve(64);
    freedBuffers_.clear();
    nextBufferId_ = 0;
    return true;
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = loadedBuffers_.find(filePath);
    if (found != loadedBuffers_.end()) return found->second;
    if (!create) return kCDNoBuffer;
    int soundId;
    // With three files loaded as 0, 1 and 2, releasing the second makes the next new path take 1
    // rather than 3.
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        soundId = nextBufferId_++;
    }
    core::Ref<CDSoundEngine> engine = soundEngine_.lock();
    // An engine that no longer exists counts as a failed load.
    if (!engine || !engine->loadBuffer(soundId, filePath)) {
        freedBuffers_.push_back(soundId);
        return kCDNoBuffer;
    }
    loadedBuffers_[filePath] = soundId;
    return soundId;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    int soundId = bufferForFile(filePath, false);
    if (soundId == kCDNoBuffer) return;
    if (core::Ref<CDSoundEngine> engine = soundEngine_.lock()) engine->unloadBuffer(soundId);
    loadedBuffers_.erase(filePath);
    freedBuffers_.push_back(soundId);
}
