#pragma once
// CDSoundSource: one of the sound engine's sources lent to the caller, with
// a buffer attached. While the object lives its source stays out of every
// group's rotation; releasing it gives the source back.
//
// Each call records the OpenAL error it met in lastError(). The engine link is
// weak: a source that outlives its engine answers errors and does nothing.
// Main thread only.
#include <AL/al.h>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "sound/CDConfig.h"

class CDSoundEngine;

class CDSoundSource : public core::Object, public CDAudioTransportProtocol, public CDAudioInterruptProtocol {
public:
    bool init(ALuint sourceId, int sourceIndex, CDSoundEngine* engine);

    // Each answers true when OpenAL reported no error; play() also answers
    // false while the source is disabled.
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    float pitch();
    void setPitch(float pitchValue);
    float gain();
    void setGain(float gainValue);
    // The x of the source's position (the listener is at the origin).
    float pan();
    void setPan(float panValue);
    bool looping();
    void setLooping(bool loopingValue);
    bool isPlaying();

    int soundId() const { return _soundId; }
    // Attaches buffer `soundId` through the engine.
    void setSoundId(int soundId);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    ALenum lastError() const { return lastError_; }
    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return int(_sourceIndex); }

    std::string description() const override;

protected:
    friend class CDSoundEngine;
    CDSoundSource() = default;
    ~CDSoundSource() override;

private:
    // False (and lastError AL_INVALID_NAME) once the engine is gone.
    bool live();
    bool transport(void (*call)(ALuint));

    ALenum lastError_ = AL_NO_ERROR;
    ALuint _sourceId = 0;
    ALuint _sourceIndex = 0;
    core::Weak<CDSoundEngine> _engine;
    int _soundId = 0;
    float _preMuteGain = 0;
    bool enabled_ = false;
    bool mute_ = false;
};
