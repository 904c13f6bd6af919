#pragma once
// The game's sound seam: every effect and piece of music the screens ask for
// goes through game::sound(), which plays it with the sound facade
// (SimpleAudioEngine) unless a test installed a stand-in (game/testing/
// RecordingSound.h records the requests with the clock's time).
//
// Ownership: setSound() does not take the stand-in; the caller keeps it alive
// until it restores the default (null). The default facade is made on first
// use and lives until endSound(), which the game calls as it terminates. Main
// thread.
#include <string>

namespace game {

class Sound {
public:
    virtual ~Sound() = default;
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playEffect(const std::string& file) = 0;
    // Loops until stopped.
    virtual void playBackgroundMusic(const std::string& file) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
};

Sound& sound();
// Installs `stand-in` (not owned); null restores the sound facade.
void setSound(Sound* standIn);
// Ends the sound facade when it was made: its sounds stop, its buffers and
// sources go, and its OpenAL context is destroyed and its device closed (the
// audio library complains at exit about a device left open). A later
// sound() makes it again.
void endSound();

}  // namespace game
