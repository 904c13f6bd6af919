/*
 * Lets the holder of a lent OpenAL source drive it directly, while a change of buffer and the
 * return of the source go through the engine. Pitch, gain, pan and looping live in OpenAL and are
 * read back from there; the gain to restore after muting is kept here. init() has to run first,
 * since it sets the source and the engine link that live() tests before OpenAL is called.
 */
#include "sound/CDSoundSource.h"

#include "platform/core/Format.h"
#include "sound/CDSoundEngine.h"

bool CDSoundSource::init(ALuint sourceId, int sourceIndex, CDSoundEngine* engine) {
    _sourceId = sourceId;
    _sourceIndex = ALuint(sourceIndex);
    _engine = engine;
    enabled_ = true;
    mute_ = false;
    // Comes last because gain() needs the engine link, and would answer _preMuteGain itself were
    // mute_ still set.
    _preMuteGain = gain();
    return true;
}

CDSoundSource::~CDSoundSource() {
    // The strong reference keeps the engine alive until the source is unlocked.
    if (core::Ref<CDSoundEngine> engine = _engine.lock()) engine->_soundSourcePreRelease(this);
}

bool CDSoundSource::live() {
    if (!_engine.expired()) return true;
    lastError_ = AL_INVALID_NAME;  // the engine deleted the source with itself
    return false;
}

bool CDSoundSource::transport(void (*call)(ALuint)) {
    if (!live()) return false;
    // Drops an older error, so the answer concerns this call alone.
    alGetError();
    call(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::play() {
    // While disabled, OpenAL is not called and lastError_ keeps its value.
    return enabled_ && transport(alSourcePlay);
}
bool CDSoundSource::pause() {
    return transport(alSourcePause);
}
bool CDSoundSource::stop() {
    return transport(alSourceStop);
}
bool CDSoundSource::rewind() {
    return transport(alSourceRewind);
}

float CDSoundSource::pitch() {
    float value = 0;
    if (!live()) return value;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    lastError_ = alGetError();
    return value;
}

void CDSoundSource::setPitch(float pitchValue) {
    if (!live()) return;
    alSourcef(_sourceId, AL_PITCH, pitchValue);
    lastError_ = alGetError();
}

float CDSoundSource::gain() {
    if (mute_) return _preMuteGain;
    float value = 0;
    if (!live()) return value;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    lastError_ = alGetError();
    return value;
}

void CDSoundSource::setGain(float gainValue) {
    if (!live()) return;
    if (mute_)
        _preMuteGain = gainValue;
    else
        alSourcef(_sourceId, AL_GAIN, gainValue);
    lastError_ = alGetError();
}

float CDSoundSource::pan() {
    float x = 0, y = 0, z = 0;
    if (!live()) return x;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    lastError_ = alGetError();
    return x;
}

void CDSoundSource::setPan(float panValue) {
    if (!live()) return;
    alSource3f(_sourceId, AL_POSITION, panValue, 0.0f, 0.0f);
    lastError_ = alGetError();
}

bool CDSoundSource::looping() {
    ALint value = 0;
    if (!live()) return false;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    lastError_ = alGetError();
    return value != AL_FALSE;
}

void CDSoundSource::setLooping(bool loopingValue) {
    if (!live()) return;
    alSourcei(_sourceId, AL_LOOPING, loopingValue ? AL_TRUE : AL_FALSE);
    lastError_ = alGetError();
}

bool CDSoundSource::isPlaying() {
    ALint state = 0;
    if (!live()) return false;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    lastError_ = alGetError();
    return state == AL_PLAYING;
}

void CDSoundSource::setSoundId(int soundId) {
    // The result is not passed on; after a failed attach soundId() still names the former sound.
    if (core::Ref<CDSoundEngine> engine = _engine.lock()) engine->_soundSourceAttachToBuffer(this, soundId);
}

void CDSoundSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (muteValue) {
        _preMuteGain = gain();
        // Must precede the flag, since setGain() writes to OpenAL only while unmuted. From gain
        // 0.8, muting stores 0.8 and sends 0; a setGain(0.3) meanwhile replaces the stored value,
        // and unmuting sends 0.3.
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Enabling again does not restart what was stopped here.
    if (!enabled_) stop();
}

std::string CDSoundSource::description() const {
    return core::describe(this, "Source = %u | Index = %u | Sound = %i", _sourceId, _sourceIndex, _soundId);
}
