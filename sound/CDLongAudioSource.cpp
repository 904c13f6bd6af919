/*
 * Plays one music file at a time by forwarding to a platform player that load() creates. Volume,
 * loop count and mute are also kept here, so they can be set before a player exists and load() can
 * apply them to each new one. The player reports the end of a play to this object, which passes it
 * on to its own delegate.
 */
#include "sound/CDLongAudioSource.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "sound/CDOpenALSupport.h"

core::Ref<CDLongAudioSource> CDLongAudioSource::longAudioSource() {
    return core::makeInitialised(new CDLongAudioSource, [&](CDLongAudioSource& s) { return s.init(); });
}

bool CDLongAudioSource::init() {
    state_ = kCDLongAudioSourceStateUnloaded;
    volume_ = 1.0f;
    numberOfLoops_ = 0;
    mute_ = false;
    enabled_ = true;
    return true;
}

CDLongAudioSource::~CDLongAudioSource() {
    // The player may outlive this channel if something else holds it, so the link back is cut
    // first.
    if (audioSourcePlayer_) audioSourcePlayer_->setDelegate(nullptr);
}

void CDLongAudioSource::setDelegate(CDLongAudioSourceDelegate* delegate) {
    delegate_ = delegate;
    // A raw pointer cannot show whether its target still exists, so a delegate that is also a
    // core::Object gets a weak link beside it. Any other delegate must be cleared by its owner
    // before it is destroyed.
    auto* object = dynamic_cast<core::Object*>(delegate);
    delegateIsObject_ = object != nullptr;
    delegateObject_ = core::Weak<core::Object>(object);
}

CDLongAudioSourceDelegate* CDLongAudioSource::delegate() const {
    if (delegateIsObject_ && delegateObject_.expired()) return nullptr;
    return delegate_;
}

void CDLongAudioSource::load(const std::string& filePath) {
    // The same path keeps its player, so nothing is reopened and the delegate gets no
    // file-did-change call.
    if (state_ == kCDLongAudioSourceStateLoaded && filePath == audioSourceFilePath_) {
        pause();
        rewind();
    } else {
        if (state_ == kCDLongAudioSourceStateLoaded) {
            if (audioSourcePlayer_) audioSourcePlayer_->setDelegate(nullptr);
            audioSourcePlayer_ = nullptr;
            audioSourceFilePath_.clear();
        }
        audioSourceFilePath_ = filePath;
        std::string path = CDUtilities::fullPathFromRelativePath(filePath);
        core::Error error;
        audioSourcePlayer_ = audio::LongAudioPlayer::playerWithContentsOfFile(path, &error);
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            core::Ref<core::Object> keep = delegateObject_.lock();  // alive across the call
            if (CDLongAudioSourceDelegate* d = delegate()) d->cdAudioSourceFileDidChange(this);
        } else {
            core::log("CDLongAudioSource: cannot play \"%s\": %s", filePath.c_str(), error.message.c_str());
        }
    }
    // Applies to a new and a reused player alike. A muted channel with volume 0.8 sends 0 here,
    // while volume_ keeps 0.8 for unmuting.
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
        audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = kCDLongAudioSourceStateLoaded;
}

void CDLongAudioSource::play() {
    if (!enabled_) return;
    // An explicit play overrides the mark left by resign handling; resume() leaves that mark as it
    // is.
    systemPaused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void CDLongAudioSource::stop() {
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void CDLongAudioSource::pause() {
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void CDLongAudioSource::resume() {
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void CDLongAudioSource::rewind() {
    if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
}

bool CDLongAudioSource::isPlaying() const {
    if (state_ == kCDLongAudioSourceStateUnloaded) return false;
    return audioSourcePlayer_ && audioSourcePlayer_->isPlaying();
}

void CDLongAudioSource::setVolume(float newVolume) {
    volume_ = newVolume;
    // While muted only volume_ changes, and setMute(false) sends it to the player later.
    if (state_ == kCDLongAudioSourceStateLoaded && !mute_ && audioSourcePlayer_)
        audioSourcePlayer_->setVolume(newVolume);
}

void CDLongAudioSource::setNumberOfLoops(int loopCount) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(loopCount);
    numberOfLoops_ = loopCount;
}

void CDLongAudioSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(muteValue ? 0.0f : volume_);
    mute_ = muteValue;
}

void CDLongAudioSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Enabling again restarts nothing by itself; the next play() begins from the start of the
    // file.
    if (!enabled_) {
        pause();
        rewind();
    }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(audio::LongAudioPlayer*, bool) {
    // The delegate may drop its last reference to this channel, or be released itself, during the
    // call; both are held until it returns.
    const auto guard = core::keepAlive(this);
    core::Ref<core::Object> keep = delegateObject_.lock();
    if (CDLongAudioSourceDelegate* d = delegate()) d->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(audio::LongAudioPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(audio::LongAudioPlayer* player) {
    player->play();
}

std::string CDLongAudioSource::description() const {
    return core::describe(this, "File = %s | State = %i", audioSourceFilePath_.c_str(), state_);
}
