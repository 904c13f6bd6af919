/*
 * Holds the one audio manager, which ties the process's audio session to a sound engine and a
 * fixed set of long-audio channels. A mode chosen through configure() or initAsynchronously() is
 * read when sharedManager() creates the instance; setMode() then turns it into a session category
 * and a flag that says whether background music may play. Music, mute and enabled calls are passed
 * on to the channels and the engine. Resigning and becoming active work as a pair: the first marks
 * and stops channels, the second restores the mode and resumes the marked ones.
 */
#include "sound/CDAudioManager.h"

#include <atomic>
#include <mutex>

#include "platform/audio/AudioSession.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/SharedInstance.h"

namespace {

// Guards creation, configuration and teardown of the shared manager. It has to be recursive:
// sharedManager() calls alloc(), and initAsynchronously() calls configure(), with the lock already
// held.
std::recursive_mutex& audioManagerLock() {
    static std::recursive_mutex lock;
    return lock;
}

core::SharedInstance<CDAudioManager> gSharedAudioManager;
bool configured = false;
int configuredMode = kCDAudioModeMusicUnlessOtherAudio;
// Atomic because sharedManagerState() reads it without taking the lock, so polling doesn't wait
// while another thread builds the manager.
std::atomic<int> _sharedManagerState{kCDManagerStateNotCreated};

}  // namespace

// --- Class operations -------------------------------------------------------------

void CDAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> g(audioManagerLock());
    // Read only while the shared manager is being created; to change the mode of an existing
    // manager, call setMode() on it.
    configuredMode = mode;
    configured = true;
}

CDAudioManager* CDAudioManager::alloc() {
    std::lock_guard<std::recursive_mutex> g(audioManagerLock());
    CORE_ASSERT(!gSharedAudioManager.peek(), "Attempted to allocate a second instance of a singleton.");
    return new CDAudioManager;
}

CDAudioManager* CDAudioManager::sharedManager() {
    std::lock_guard<std::recursive_mutex> g(audioManagerLock());
    return gSharedAudioManager.get([] {
        core::Ref<CDAudioManager> manager(alloc());
        // Runs under the class lock, so a second thread asking for the manager waits until init()
        // is done and never sees it half built.
        manager->init(configured ? configuredMode : kCDAudioModeMusicUnlessOtherAudio);
        _sharedManagerState = kCDManagerStateCreated;
        return manager;
    });
}

void CDAudioManager::initAsynchronously(int mode, std::function<void()> completion) {
    std::lock_guard<std::recursive_mutex> g(audioManagerLock());
    // Only a call made before creation has begun gets past this; later calls return without
    // running their completion.
    if (_sharedManagerState != kCDManagerStateNotCreated) return;
    _sharedManagerState = kCDManagerStateCreating;
    // The mode has to be stored before the operation is queued, since the worker reads it through
    // sharedManager(). That call also needs this lock, so the worker can't create the manager
    // until this method returns.
    configure(mode);
    core::Ref<CDAsynchInitialiser> initialiser = CDAsynchInitialiser::initialiser();
    core::Ref<core::OperationQueue> queue = core::OperationQueue::queueWithWorkers(1);
    queue->addOperation([initialiser] { initialiser->main(); }, std::move(completion));
    // The queue goes now; the operation still runs.
}

int CDAudioManager::sharedManagerState() {
    return _sharedManagerState;
}

void CDAudioManager::end() {
    core::Ref<CDAudioManager> manager;  // released outside the class lock
    {
        std::lock_guard<std::recursive_mutex> g(audioManagerLock());
        manager = gSharedAudioManager.take();
    }
}

core::Ref<CDAsynchInitialiser> CDAsynchInitialiser::initialiser() {
    return core::Ref<CDAsynchInitialiser>(new CDAsynchInitialiser);
}

void CDAsynchInitialiser::main() {
    // The returned pointer is not needed; the call is made for its side effect of creating the
    // manager. If another thread has created it meanwhile, this just finds it.
    CDAudioManager::sharedManager();
}

// --- Set-up and modes ----------------------------------------------------------------

bool CDAudioManager::init(int mode) {
    // Comes before setMode(), which works on this session. The destructor removes the same
    // listener pointer.
    audio::Session::shared().initialize(&CDSoundEngine::dispatchInterruption<CDAudioManager>, this);
    _mode = mode;
    backgroundMusicCompletionSelector_ = {};
    backgroundMusicCompletionListener_ = {};
    _isObservingAppEvents = false;
    _mute = false;
    _resigned = false;
    enabled_ = true;
    setMode(mode);
    soundEngine_ = CDSoundEngine::soundEngine();
    for (int i = 0; i < kCDLongAudioChannelCount; ++i)
        audioSourceChannels_.push_back(CDLongAudioSource::longAudioSource());
    // Background music is channel 0 under another name, so audioSourceLoad() with channel 0
    // replaces the music track.
    backgroundMusic_ = audioSourceChannels_[0].get();
    backgroundMusic_->setDelegate(this);
    return true;
}

// The order matters. The session listener and the delegate are detached first, so that stopping
// the music can't call back into a manager being destroyed. The music pointer is cleared before
// the channels it points into.
CDAudioManager::~CDAudioManager() {
    audio::Session::shared().removeListener(this);
    if (backgroundMusic_) backgroundMusic_->setDelegate(nullptr);
    stopBackgroundMusic();
    soundEngine_ = nullptr;
    if (_isObservingAppEvents) core::NotificationCenter::defaultCenter().removeObserver(this);
    _isObservingAppEvents = false;
    audio::Session::shared().setActive(false);
    backgroundMusic_ = nullptr;
    audioSourceChannels_.clear();
}

void CDAudioManager::setMode(int mode) {
    audio::Session& session = audio::Session::shared();
    // The session is inactive whenever the category changes below, in both the effects-only and
    // the music path.
    session.setActive(false);
    _mode = mode;
    switch (mode) {
        case kCDAudioModeEffectsOnly:
            _audioSessionCategory = audio::kSessionCategoryAmbientSound;
            willPlayBackgroundMusic_ = false;
            break;
        case kCDAudioModeEffectsAndMusic:
            _audioSessionCategory = audio::kSessionCategorySoloAmbientSound;
            willPlayBackgroundMusic_ = true;
            break;
        case kCDAudioModeMediaPlayback:
            _audioSessionCategory = audio::kSessionCategoryMediaPlayback;
            willPlayBackgroundMusic_ = true;
            break;
        case kCDAudioModePlayAndRecord:
            _audioSessionCategory = audio::kSessionCategoryPlayAndRecord;
            willPlayBackgroundMusic_ = true;
            break;
        default: {  // 2 and unknown values: music only when nothing else plays
            // Asked after our own session was deactivated, and asked anew on each call, so the
            // same mode can allow music once and refuse it the next time.
            bool other = isOtherAudioPlaying();
            _audioSessionCategory =
                other ? audio::kSessionCategoryAmbientSound : audio::kSessionCategorySoloAmbientSound;
            willPlayBackgroundMusic_ = !other;
            break;
        }
    }
    if (!willPlayBackgroundMusic_) {
        session.setCategory(_audioSessionCategory);
        session.setActive(true);
        return;
    }
    // With music allowed, the session is activated twice: first briefly as media playback, then
    // under the category chosen above, which is the one that stays.
    session.setCategory(audio::kSessionCategoryMediaPlayback);
    session.setActive(true);
    session.setActive(false);
    session.setCategory(_audioSessionCategory);
    session.setActive(true);
}

bool CDAudioManager::isOtherAudioPlaying() const {
    return audio::Session::shared().otherAudioIsPlaying() != 0;
}

bool CDAudioManager::isDeviceMuted() const {
    std::optional<std::string> route = audio::Session::shared().audioRoute();
    // A missing route and an empty route name both count as muted.
    return !route || route->empty();
}

// --- Background music and channels -------------------------------------------------------

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    // A refused request is dropped, not remembered: unmuting later does not start this track.
    if (!willPlayBackgroundMusic_ || _mute) return;
    backgroundMusic_->load(filePath);
    // A count of -1 repeats without end, and 0 plays the track once.
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    backgroundMusic_->play();
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    // Unlike playing, preloading goes ahead while muted.
    if (willPlayBackgroundMusic_) backgroundMusic_->load(filePath);
}

void CDAudioManager::stopBackgroundMusic() {
    if (backgroundMusic_) backgroundMusic_->stop();
}

void CDAudioManager::pauseBackgroundMusic() {
    backgroundMusic_->pause();
}
void CDAudioManager::resumeBackgroundMusic() {
    backgroundMusic_->resume();
}
void CDAudioManager::rewindBackgroundMusic() {
    backgroundMusic_->rewind();
}
bool CDAudioManager::isBackgroundMusicPlaying() const {
    return backgroundMusic_->isPlaying();
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int index) const {
    // With n channels the valid indexes are 0 to n - 1; others give null, which audioSourceLoad()
    // hands back without loading anything.
    if (index < 0 || index >= int(audioSourceChannels_.size())) return nullptr;
    return audioSourceChannels_[index].get();
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void CDAudioManager::setBackgroundMusicCompletionListener(core::Object* listener,
                                                          core::CallSelector selector) {
    // Held weakly, so registering doesn't keep the listener alive and it may go away without
    // unregistering.
    backgroundMusicCompletionListener_ = core::Weak<core::Object>(listener);
    backgroundMusicCompletionSelector_ = selector;
}

// The source isn't examined because init() makes the manager the delegate of channel 0 alone.
// Locking the weak listener keeps it alive during the call; if it is gone, nothing happens.
void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    if (!backgroundMusicCompletionSelector_) return;
    if (core::Ref<core::Object> listener = backgroundMusicCompletionListener_.lock())
        backgroundMusicCompletionSelector_(listener.get());
}

// --- Mute and enable ----------------------------------------------------------------------

void CDAudioManager::setMute(bool muteValue) {
    if (muteValue == _mute) return;
    _mute = muteValue;
    if (soundEngine_) soundEngine_->setMute(muteValue);
    // Overwrites any mute set on a single channel, but only when the manager's own value changes.
    for (const core::Ref<CDLongAudioSource>& channel : audioSourceChannels_) channel->setMute(muteValue);
}

void CDAudioManager::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    if (soundEngine_) soundEngine_->setEnabled(enabledValue);
    for (const core::Ref<CDLongAudioSource>& channel : audioSourceChannels_)
        channel->setEnabled(enabledValue);
}

// --- Application events ----------------------------------------------------------------------

void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
    if (autoHandle && !_isObservingAppEvents) {
        // Until the manager goes: the centre holds it weakly and the
        // destructor removes it. Turning auto-handling off later does not
        // stop the observing.
        core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
        center.addObserver(this, CORE_SELECTOR(CDAudioManager, applicationWillResignActive),
                           core::kApplicationWillResignActiveNotification);
        center.addObserver(this, CORE_SELECTOR(CDAudioManager, applicationDidBecomeActive),
                           core::kApplicationDidBecomeActiveNotification);
        center.addObserver(this, CORE_SELECTOR(CDAudioManager, applicationWillTerminate),
                           core::kApplicationWillTerminateNotification);
        _isObservingAppEvents = true;
    }
    // Set on each call, outside the registration block, so the behaviour can change later without
    // adding the observers twice.
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive(core::Object*) {
    _resigned = true;
    audio::Session& session = audio::Session::shared();
    session.setActive(false);
    // Changes the session only: _mode and _audioSessionCategory keep their values, which is what
    // lets applicationDidBecomeActive() restore them.
    session.setCategory(audio::kSessionCategoryAmbientSound);
    session.setActive(true);
    if (_resignBehavior == kCDResignStopAndRestart) {
        for (const core::Ref<CDLongAudioSource>& channel : audioSourceChannels_) {
            // Must be read before stop(). If channel 0 is playing and channel 1 is idle, only
            // channel 0 is marked for resuming.
            channel->setSystemPaused(channel->isPlaying());
            channel->stop();
        }
    } else if (_resignBehavior == kCDResignStop) {
        // Stops without marking, so these channels stay silent on return. Other behaviours leave
        // the channels alone.
        for (const core::Ref<CDLongAudioSource>& channel : audioSourceChannels_) channel->stop();
    }
}

void CDAudioManager::applicationDidBecomeActive(core::Object*) {
    // Becoming active without an earlier resign leaves the session untouched.
    if (!_resigned) return;
    _resigned = false;
    // Must come before the test below, as it may change willPlayBackgroundMusic_: if another app
    // now plays audio in the default mode, the stopped channels are not resumed.
    setMode(_mode);
    if (_resignBehavior != kCDResignStopAndRestart || !willPlayBackgroundMusic_) return;
    for (const core::Ref<CDLongAudioSource>& channel : audioSourceChannels_) {
        if (!channel->systemPaused()) continue;
        channel->resume();
        // Clears the mark so that it counts for one resign only.
        channel->setSystemPaused(false);
    }
}

void CDAudioManager::applicationWillTerminate(core::Object*) {
    stopBackgroundMusic();
}

// --- Interruptions -------------------------------------------------------------------------------

void CDAudioManager::audioSessionInterrupted() {
    CDSoundEngine::suspendForInterruption(soundEngine_ ? soundEngine_->openALContext() : nullptr);
}

void CDAudioManager::audioSessionResumed() {
    // Hands over the category picked by the last setMode(), and a null context if there is no
    // engine.
    CDSoundEngine::resumeAfterInterruption(soundEngine_ ? soundEngine_->openALContext() : nullptr,
                                           _audioSessionCategory);
}

std::string CDAudioManager::description() const {
    return core::describe(this, "Mode = %i | Music = %i", _mode, willPlayBackgroundMusic_ ? 1 : 0);
}
