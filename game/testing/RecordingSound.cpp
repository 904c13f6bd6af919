/*
 * Logs sound requests in call order through record() and keeps a separate flag for whether music
 * is on, which clearing the log leaves alone.
 */
#include "game/testing/RecordingSound.h"

#include "platform/core/Clock.h"

namespace game::testing {

RecordingSound::RecordingSound() {
    setSound(this);
}

RecordingSound::~RecordingSound() {
    setSound(nullptr);
}

void RecordingSound::record(SoundRequest::Kind kind, const std::string& file) {
    requests_.push_back({kind, file, core::Clock::current().now()});
}

void RecordingSound::preloadEffect(const std::string& file) {
    record(SoundRequest::Kind::PreloadEffect, file);
}

void RecordingSound::preloadBackgroundMusic(const std::string& file) {
    record(SoundRequest::Kind::PreloadMusic, file);
}

void RecordingSound::playEffect(const std::string& file) {
    record(SoundRequest::Kind::Effect, file);
}

void RecordingSound::playBackgroundMusic(const std::string& file) {
    record(SoundRequest::Kind::Music, file);
    musicPlaying_ = true;
}

void RecordingSound::stopBackgroundMusic() {
    // The empty file matches firstTime()'s default argument, so a test can look this up by kind
    // alone.
    record(SoundRequest::Kind::StopMusic, {});
    musicPlaying_ = false;
}

// Leaves musicPlaying_ as it was, so paused music still counts as playing.
void RecordingSound::pauseBackgroundMusic() {
    record(SoundRequest::Kind::PauseMusic, {});
}

void RecordingSound::resumeBackgroundMusic() {
    record(SoundRequest::Kind::ResumeMusic, {});
}

std::optional<double> RecordingSound::firstTime(SoundRequest::Kind kind, const std::string& file) const {
    // Entries stand in call order, so the first match is the earliest; kind and file must both
    // agree.
    for (const SoundRequest& r : requests_)
        if (r.kind == kind && r.file == file) return r.time;
    return std::nullopt;
}

}  // namespace game::testing
