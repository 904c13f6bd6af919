#pragma once
// The long-audio player: plays one compressed or PCM file (music) by
// decoding it a piece at a time into a small ring of OpenAL buffers queued on
// its own source, refilled from a timer on the run loop of the thread that
// made it.
//
//   auto player = audio::LongAudioPlayer::playerWithContentsOfFile(path);
//   player->setNumberOfLoops(-1);       // -1 forever, n: n + 1 passes
//   player->play();                     // pause(), stop(), setCurrentTime(0)
//
// Output: the player plays through the OpenAL context that is current when it
// is made (the sound engine's); without one it cannot be made. Whoever
// destroys that context calls contextWillBeDestroyed() first; the players on
// it then let go of their OpenAL objects and stay silent. While the context
// is not current (an audio-session interruption) the player does not touch
// OpenAL. The player also follows the audio session's interruptions: it
// pauses itself when one begins and tells its delegate when it ends.
//
// stop() keeps the position (the next play() goes on from there) and frees
// the queued buffers; pause() keeps them. A pass that ends with no loops left
// stops the player, puts the position back to 0 and calls the delegate's
// audioPlayerDidFinishPlaying() from the run loop.
//
// Threads: made and used on one thread that runs its run loop (the main
// thread); the delegate is called there. contextWillBeDestroyed() from the
// same thread.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Timer.h"

namespace audio {

class LongAudioPlayer;

class LongAudioPlayerDelegate {
public:
    virtual void audioPlayerDidFinishPlaying(LongAudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(LongAudioPlayer* player) = 0;
    virtual void audioPlayerEndInterruption(LongAudioPlayer* player) = 0;

protected:
    ~LongAudioPlayerDelegate() = default;
};

class LongAudioPlayer : public core::Object {
public:
    // Buffers in the ring and frames per buffer.
    static constexpr int kBufferCount = 4;
    static constexpr int kFramesPerBuffer = 8192;
    // How often the ring is refilled, in seconds of the current clock.
    static constexpr double kRefillInterval = 0.05;

    static core::Ref<LongAudioPlayer> playerWithContentsOfFile(const std::string& path,
                                                               core::Error* error = nullptr);
    bool initWithContentsOfFile(const std::string& path, core::Error* error = nullptr);

    // Makes the source and queues the first buffers. play() does it when needed.
    bool prepareToPlay();
    bool play();
    void pause();
    void stop();
    bool isPlaying() const { return playing_; }

    // Seconds from the start of the file.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const { return volume_; }
    void setVolume(float volume);
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops) { numberOfLoops_ = loops; }

    // Not retained; the owner clears it before it goes away.
    void setDelegate(LongAudioPlayerDelegate* delegate) { delegate_ = delegate; }
    LongAudioPlayerDelegate* delegate() const { return delegate_; }

    const std::string& path() const { return path_; }
    // The OpenAL source (0 until prepared or after the context went away).
    ALuint sourceName() const { return source_; }

    // See the header comment.
    static void contextWillBeDestroyed(ALCcontext* context);

    std::string description() const override;

protected:
    LongAudioPlayer() = default;
    ~LongAudioPlayer() override;

private:
    struct Queued {
        ALuint buffer;
        int64_t startFrame;  // file frame of the buffer's first sample
        int pass;            // loops done when that sample was decoded
    };

    bool makeOutput();
    void releaseOutput();
    // Decodes the next piece into `buffer` and queues it; false at the end.
    bool queueNext(ALuint buffer);
    void fillFreeBuffers();
    void unqueueAll();
    void rewindQueueTo(int64_t frame);
    void refill();
    void finishPass();
    void startTimer();
    void stopTimer();
    int64_t positionFrame() const;
    static void interruptionListener(void* clientData, uint32_t state);
    void interruption(uint32_t state);

    std::string path_;
    core::Ref<ConvertingAudioFile> file_;
    ALenum format_ = 0;
    int rate_ = 0;
    uint32_t bytesPerFrame_ = 0;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> free_;
    std::deque<Queued> queued_;
    std::vector<int16_t> scratch_;
    int64_t decodeFrame_ = 0;  // file frame the next decode starts at
    int loopsDone_ = 0;
    bool endReached_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool interrupted_ = false;
    float volume_ = 1.0f;
    int numberOfLoops_ = 0;
    LongAudioPlayerDelegate* delegate_ = nullptr;
    core::Ref<core::Timer> timer_;
};

}  // namespace audio
