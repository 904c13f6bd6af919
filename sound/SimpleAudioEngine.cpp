/*
 * Turns calls that name sound files into calls on the sound engine and the audio manager. An
 * effect's path becomes a buffer id through the buffer manager, and the engine plays that buffer
 * on a source of group 0; music calls go straight to the audio manager. The methods share the
 * file-level pointers that init() sets and use them unchecked, so sharedEngine() must come before
 * them, and again after end().
 */
#include "sound/SimpleAudioEngine.h"

#include <mutex>

#include "platform/core/Exception.h"
#include "platform/core/SharedInstance.h"
#include "sound/CDAudioManager.h"
#include "sound/CDBufferManager.h"
#include "sound/CDSoundEngine.h"
#include "sound/CDSoundSource.h"

namespace {

std::recursive_mutex& audioEngineLock() {
    // Built at the first call, whichever thread makes it. It is recursive because sharedEngine()
    // holds it while alloc() takes it again.
    static std::recursive_mutex lock;
    return lock;
}

// Set by initialisation. The facade holds the singleton's count and the
// buffer manager's; the audio manager and its engine are only referred to.
core::SharedInstance<SimpleAudioEngine> gSharedSimpleAudioEngine;
CDAudioManager* am = nullptr;
CDSoundEngine* soundEngine = nullptr;
CDBufferManager* bufferManager_ = nullptr;

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::alloc() {
    std::lock_guard<std::recursive_mutex> g(audioEngineLock());
    // Runs inside the callback of get(), so it relies on peek() staying empty until that callback
    // has returned.
    CORE_ASSERT(!gSharedSimpleAudioEngine.peek(), "Attempted to allocate a second instance of a singleton.");
    return new SimpleAudioEngine;
}

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> g(audioEngineLock());
    return gSharedSimpleAudioEngine.get([] {
        core::Ref<SimpleAudioEngine> engine(alloc());
        // Done before the instance is handed over, so callers find the file-level pointers set.
        engine->init();
        return engine;
    });
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> g(audioEngineLock());
    am = nullptr;
    CDAudioManager::end();
    // Gives back the count that init() detached. The test lets end() run when no engine was set
    // up, or twice in a row.
    if (bufferManager_) bufferManager_->release();
    bufferManager_ = nullptr;
    gSharedSimpleAudioEngine.purge();
}

bool SimpleAudioEngine::init() {
    am = CDAudioManager::sharedManager();
    // The order is fixed: the engine comes from the audio manager, and the buffer manager is made
    // for that engine.
    soundEngine = am->soundEngine();
    bufferManager_ = CDBufferManager::managerWithEngine(soundEngine).detach();
    // Set directly, because setMute() and setEnabled() would pass the values on to the audio
    // manager.
    mute_ = false;
    enabled_ = true;
    return true;
}

SimpleAudioEngine::~SimpleAudioEngine() {
    am = nullptr;
    soundEngine = nullptr;
}

CDBufferManager* SimpleAudioEngine::bufferManager() const {
    return bufferManager_;
}

// --- Effects -----------------------------------------------------------------------

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    // The id is dropped, and a failed load with it; playEffect() asks for the path again and
    // reports the failure then.
    bufferManager_->bufferForFile(filePath, true);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath) {
    return playEffect(filePath, 1.0f, 0.0f, 1.0f);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, float pitch, float pan, float gain) {
    int soundId = bufferManager_->bufferForFile(filePath, true);
    // Without a buffer the engine is not asked, so no turn in the group's rotation is used up.
    if (soundId == kCDNoBuffer) return kCDNoPlay;
    return soundEngine->playSound(soundId, 0, pitch, pan, gain, false);
}

void SimpleAudioEngine::stopEffect(ALuint soundId) {
    // The argument is the OpenAL source that playEffect() answered, not a buffer id. Sources are
    // reused, so this stops whatever that source is playing by now.
    soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    bufferManager_->releaseBufferForFile(filePath);
}

core::Ref<CDSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    int soundId = bufferManager_->bufferForFile(filePath, true);
    if (soundId == kCDNoBuffer) return nullptr;
    // Also null when all sources of group 0 are locked or the buffer cannot be attached.
    return soundEngine->soundSourceForSound(soundId, 0);
}

// --- Background music -------------------------------------------------------------------

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    am->preloadBackgroundMusic(filePath);
}
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) {
    am->playBackgroundMusic(filePath, true);
}
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    am->playBackgroundMusic(filePath, loop);
}
void SimpleAudioEngine::stopBackgroundMusic() {
    am->stopBackgroundMusic();
}
void SimpleAudioEngine::pauseBackgroundMusic() {
    am->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
    am->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
    am->rewindBackgroundMusic();
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    return am->isBackgroundMusicPlaying();
}
bool SimpleAudioEngine::willPlayBackgroundMusic() const {
    return am->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume() const {
    return am->backgroundMusic()->volume();
}
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    am->backgroundMusic()->setVolume(volume);
}
float SimpleAudioEngine::effectsVolume() const {
    // The engine's master gain, so it scales lent sources as well as effects started by
    // playEffect().
    return am->soundEngine()->masterGain();
}
void SimpleAudioEngine::setEffectsVolume(float volume) {
    am->soundEngine()->setMasterGain(volume);
}

// --- Mute and enable -----------------------------------------------------------------------

void SimpleAudioEngine::setMute(bool muteValue) {
    // Compared with the facade's own flag: a change made directly on the audio manager is not
    // noticed here.
    if (muteValue == mute_) return;
    mute_ = muteValue;
    am->setMute(muteValue);
}

void SimpleAudioEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Reached on a real change alone, so repeating a value does not call the audio manager again.
    am->setEnabled(enabledValue);
}
