#pragma once
// A stand-in for the game's sound seam that plays and records nothing, for
// stages that time drawing and logic (the sound engine has its own
// benchmarks). Install it with game::setSound.
//
// Main thread.
#include <string>

#include "game/Sound.h"

namespace game::testing {

class SilentSound : public Sound {
public:
    void preloadEffect(const std::string&) override {}
    void preloadBackgroundMusic(const std::string&) override {}
    void playEffect(const std::string&) override {}
    void playBackgroundMusic(const std::string&) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return false; }
};

}  // namespace game::testing
