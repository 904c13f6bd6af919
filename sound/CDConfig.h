#pragma once
// Values and protocols shared by the sound engine's classes.
//
// Results are plain values, not errors: a buffer id of -1 means no buffer;
// effect playback answers an OpenAL source name, kCDNoPlay or kCDNoSource.
#include <AL/al.h>

#include <cstdint>

// No buffer (the buffer manager's failure value).
inline constexpr int kCDNoBuffer = -1;
// playSound(): nothing was played (engine disabled or not working, buffer
// not ready, group switched off).
inline constexpr ALuint kCDNoPlay = 0xFEEDBAB;
// playSound(): no source of the group could be taken, or OpenAL refused to
// start it. Also what _getSourceIndexForSourceGroup() answers for "none".
inline constexpr ALuint kCDNoSource = 0xFEEDFAC;
// The session category that tells the sound engine to leave the audio
// session alone (the audio manager handles it).
inline constexpr uint32_t kCDLeaveAudioSession = 0xBEEFBEE;

// The play/pause/stop/rewind family of an audio object.
class CDAudioTransportProtocol {
public:
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;

protected:
    ~CDAudioTransportProtocol() = default;
};

// Muting and enabling, which interruptions and the facade pass down.
class CDAudioInterruptProtocol {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabledValue) = 0;

protected:
    ~CDAudioInterruptProtocol() = default;
};
