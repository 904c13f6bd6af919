#include "game/Sound.h"

#include "sound/SimpleAudioEngine.h"

namespace game {

namespace {

// The sound facade behind the seam.
class FacadeSound : public Sound {
public:
    void preloadEffect(const std::string& file) override { engine()->preloadEffect(file); }
    void preloadBackgroundMusic(const std::string& file) override { engine()->preloadBackgroundMusic(file); }
    void playEffect(const std::string& file) override { engine()->playEffect(file); }
    void playBackgroundMusic(const std::string& file) override { engine()->playBackgroundMusic(file); }
    void stopBackgroundMusic() override { engine()->stopBackgroundMusic(); }
    void pauseBackgroundMusic() override { engine()->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() override { engine()->resumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() const override { return engine()->isBackgroundMusicPlaying(); }

private:
    // Fetched for each call: a pointer kept from before endSound() could outlive its engine.
    static SimpleAudioEngine* engine() { return SimpleAudioEngine::sharedEngine(); }
};

Sound* gSoundStandIn = nullptr;

}  // namespace

Sound& sound() {
    static FacadeSound facade;
    return gSoundStandIn ? *gSoundStandIn : facade;
}

void setSound(Sound* standIn) {
    gSoundStandIn = standIn;
}

void endSound() {
    SimpleAudioEngine::end();
}

}  // namespace game
