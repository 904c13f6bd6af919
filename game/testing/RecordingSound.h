#pragma once
// A stand-in for the game's sound seam that records every request with the
// installed clock's time (core::Clock::current().now()) and plays nothing.
// It keeps whether music "plays" as the facade would: playing music starts
// it, stopping stops it. Installs itself for its lifetime (game::setSound).
//
//   game::testing::RecordingSound sounds;
//   ... tap ...
//   EXPECT_TRUE(sounds.played("Flyby2.mp3"));
//
// Main thread.
#include <optional>
#include <string>
#include <vector>

#include "game/Sound.h"

namespace game::testing {

struct SoundRequest {
    enum class Kind { PreloadEffect, PreloadMusic, Effect, Music, StopMusic, PauseMusic, ResumeMusic };
    Kind kind;
    std::string file;  // empty for the music's stop, pause and resume
    double time;
};

class RecordingSound : public Sound {
public:
    RecordingSound();
    ~RecordingSound() override;
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    void preloadEffect(const std::string& file) override;
    void preloadBackgroundMusic(const std::string& file) override;
    void playEffect(const std::string& file) override;
    void playBackgroundMusic(const std::string& file) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }

    const std::vector<SoundRequest>& requests() const { return requests_; }
    // The time of the first request of that kind and file, if any.
    std::optional<double> firstTime(SoundRequest::Kind kind, const std::string& file = {}) const;
    void clear() { requests_.clear(); }

private:
    void record(SoundRequest::Kind kind, const std::string& file);

    std::vector<SoundRequest> requests_;
    bool musicPlaying_ = false;
};

}  // namespace game::testing
