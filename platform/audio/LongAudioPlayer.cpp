/*
 * Streams a sound file through an OpenAL source by decoding it into a small set of buffers that
 * circulate between free_ and queued_. play() fills and queues them, then a repeating timer calls
 * refill(), which takes back the played buffers and decodes more until the loops are used up.
 * queued_ mirrors the source's own queue in order, and its front entry is what turns a source
 * offset into a file position. Seeking and stopping discard the queue and move the decoder, while
 * pausing keeps both.
 */
#include "platform/audio/LongAudioPlayer.h"

#include <algorithm>
#include <mutex>

#include "platform/audio/AudioSession.h"
#include "platform/audio/OpenALContext.h"
#include "platform/core/Format.h"

namespace audio {

namespace {

std::mutex gPlayersMutex;
// Borrowed pointers, not owners: a player enters at the end of a successful init and its
// destructor takes it out.
std::vector<LongAudioPlayer*> gPlayers;

}  // namespace

core::Ref<LongAudioPlayer> LongAudioPlayer::playerWithContentsOfFile(const std::string& path,
                                                                     core::Error* error) {
    return core::makeInitialised(new LongAudioPlayer,
                                 [&](LongAudioPlayer& p) { return p.initWithContentsOfFile(path, error); });
}

bool LongAudioPlayer::initWithContentsOfFile(const std::string& path, core::Error* error) {
    context_ = alcGetCurrentContext();
    if (!context_) {
        core::setError(error, kAudioErrorDomain, -1, "no audio output: no OpenAL context is current");
        return false;
    }
    file_ = ConvertingAudioFile::openPath(path, error);
    if (!file_) return false;
    const StreamDescription& f = file_->fileDataFormat();
    if (f.channelsPerFrame > 2) {
        core::setError(error, kAudioErrorDomain, -1,
                       core::format("\"%s\" has %u channels; at most 2 can be played", path.c_str(),
                                    f.channelsPerFrame));
        return false;
    }
    if (!file_->setClientDataFormat(pcm16Description(f.sampleRate, f.channelsPerFrame), error)) return false;
    // Set only after every check has passed. The destructor takes a non-empty path as the sign
    // that the player was registered and has to be removed.
    path_ = path;
    format_ = f.channelsPerFrame == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    rate_ = int(f.sampleRate);
    bytesPerFrame_ = 2 * f.channelsPerFrame;
    // Room for one full buffer of interleaved samples, the most that queueNext() decodes at a
    // time.
    scratch_.resize(size_t(kFramesPerBuffer) * f.channelsPerFrame);
    {
        std::lock_guard<std::mutex> g(gPlayersMutex);
        gPlayers.push_back(this);
    }
    Session::shared().initialize(&LongAudioPlayer::interruptionListener, this);
    return true;
}

LongAudioPlayer::~LongAudioPlayer() {
    stopTimer();
    if (!path_.empty()) {
        Session::shared().removeListener(this);
        std::lock_guard<std::mutex> g(gPlayersMutex);
        std::erase(gPlayers, this);
    }
    releaseOutput();
}

void LongAudioPlayer::contextWillBeDestroyed(ALCcontext* context) {
    std::vector<LongAudioPlayer*> players;
    {
        std::lock_guard<std::mutex> g(gPlayersMutex);
        players = gPlayers;
    }
    for (LongAudioPlayer* p : players) {
        if (p->context_ != context) continue;
        p->playing_ = false;
        p->stopTimer();
        // The output is released while context_ is still set, because deleting the source and
        // buffers needs that context. Once it is null, prepareToPlay() refuses.
        p->releaseOutput();
        p->context_ = nullptr;
    }
}

bool LongAudioPlayer::makeOutput() {
    if (source_) return true;
    ContextScope scope(context_);
    if (!scope) return false;
    // Clears any earlier error, so the check below reports only on alGenSources.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        return false;
    }
    free_.assign(kBufferCount, 0);
    alGenBuffers(kBufferCount, free_.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source_);
        source_ = 0;
        free_.clear();
        return false;
    }
    // Heard as it is, wherever the listener stands.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    alSourcef(source_, AL_GAIN, volume_);
    return true;
}

void LongAudioPlayer::releaseOutput() {
    if (!source_) return;
    ContextScope scope(context_);
    if (scope) {
        alSourceStop(source_);
        // Buffers still attached to a source cannot be deleted, so the queue is detached first.
        // The queued names then join free_ and go in one call.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        for (const Queued& q : queued_) free_.push_back(q.buffer);
        alDeleteBuffers(ALsizei(free_.size()), free_.data());
        alGetError();
    }
    source_ = 0;
    free_.clear();
    queued_.clear();
    prepared_ = false;
}

bool LongAudioPlayer::queueNext(ALuint buffer) {
    const int channels = int(bytesPerFrame_ / 2);
    const int64_t total = file_->fileLengthFrames();
    const int64_t start = decodeFrame_;
    // The start frame and pass are those of the buffer's first frame, taken before a loop inside
    // the buffer can change them.
    const int pass = loopsDone_;
    int64_t got = 0;
    while (got < kFramesPerBuffer && !endReached_) {
        int64_t n = file_->read(kFramesPerBuffer - got, scratch_.data() + got * channels);
        if (n < 0) {  // a read error ends the pass as if the file ended there
            endReached_ = true;
            break;
        }
        got += n;
        decodeFrame_ += n;
        // A short read before the end just asks for more; only an empty read or reaching the total
        // counts as the end.
        if (n > 0 && decodeFrame_ < total) continue;
        // The end of the file: go round again while loops remain.
        bool empty = decodeFrame_ == 0;
        // The rest of the buffer is filled from the start of the file, so loops join without a
        // gap. With numberOfLoops_ at 2, loopsDone_ goes 0, 1, 2 and the file is heard three
        // times; a negative value never runs out. The empty test stops a file that yields no
        // frames from looping here forever.
        if (!empty && (numberOfLoops_ < 0 || loopsDone_ < numberOfLoops_) && file_->seekToFrame(0)) {
            ++loopsDone_;
            decodeFrame_ = 0;
        } else {
            endReached_ = true;
        }
    }
    // Frames decoded before an error or the end are still queued; only a buffer with nothing in it
    // is turned down.
    if (got == 0) return false;
    alBufferData(buffer, format_, scratch_.data(), ALsizei(got * bytesPerFrame_), rate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back({buffer, start, pass});
    return true;
}

void LongAudioPlayer::fillFreeBuffers() {
    while (!free_.empty() && !endReached_) {
        // The name leaves free_ only after it was queued, so a refused buffer stays available.
        if (!queueNext(free_.back())) break;
        free_.pop_back();
    }
}

void LongAudioPlayer::unqueueAll() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (const Queued& q : queued_) free_.push_back(q.buffer);
    queued_.clear();
}

int64_t LongAudioPlayer::positionFrame() const {
    // With nothing queued, the decoder's own position is the place where playback would go on.
    if (queued_.empty() || !source_) return decodeFrame_;
    ContextScope scope(context_);
    ALint offset = 0;
    if (scope) alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // OpenAL counts the offset from the start of the whole queue, including played buffers not yet
    // taken back, which is why the front entry is the base. If it starts at frame 90 of 100 and
    // the offset is 25, 115 wraps to frame 15.
    int64_t frame = queued_.front().startFrame + offset;
    int64_t total = file_->fileLengthFrames();
    return total > 0 ? frame % total : 0;
}

// Moves the decoder to `frame` of the pass the listener is in, dropping
// whatever was queued.
void LongAudioPlayer::rewindQueueTo(int64_t frame) {
    // Must come before unqueueAll() empties the queue. If the decoder has already wrapped into
    // pass 1 while the front buffer began in pass 0, the count returns to 0 and that loop is not
    // lost.
    if (!queued_.empty()) loopsDone_ = queued_.front().pass;
    unqueueAll();
    file_->seekToFrame(frame);
    // Asking the file instead of using `frame` keeps decodeFrame_ right even if the seek failed.
    decodeFrame_ = file_->tell();
    endReached_ = false;
}

bool LongAudioPlayer::prepareToPlay() {
    if (!context_ || !makeOutput()) return false;
    ContextScope scope(context_);
    if (!scope) return false;
    fillFreeBuffers();
    prepared_ = true;
    return true;
}

bool LongAudioPlayer::play() {
    if (playing_) return true;
    if (!prepareToPlay()) return false;
    ContextScope scope(context_);
    // Preparing succeeds even when the decoder is at its end, so an empty queue has to be caught
    // here.
    if (queued_.empty()) return false;  // nothing left to play
    alSourcePlay(source_);
    playing_ = true;
    startTimer();
    return true;
}

void LongAudioPlayer::pause() {
    playing_ = false;
    stopTimer();
    ContextScope scope(context_);
    // A paused source keeps its queue and offset, so play() continues from the same sample.
    if (source_ && scope) alSourcePause(source_);
}

void LongAudioPlayer::stop() {
    playing_ = false;
    stopTimer();
    if (!source_) return;
    ContextScope scope(context_);
    if (!scope) return;
    // The position is worked out before the call drops the queue it depends on, so a later play()
    // resumes from there.
    rewindQueueTo(positionFrame());
    prepared_ = false;
}

double LongAudioPlayer::currentTime() const {
    return rate_ ? double(positionFrame()) / rate_ : 0.0;
}

double LongAudioPlayer::duration() const {
    return rate_ ? double(file_->fileLengthFrames()) / rate_ : 0.0;
}

void LongAudioPlayer::setCurrentTime(double seconds) {
    if (!file_) return;
    // At a rate of 44100, 1.5 seconds becomes frame 66150; negative times go to 0 and times past
    // the end to the file length.
    int64_t frame = std::clamp<int64_t>(int64_t(seconds * rate_), 0, file_->fileLengthFrames());
    ContextScope scope(context_);
    if (!source_ || !scope) {
        file_->seekToFrame(frame);
        decodeFrame_ = file_->tell();
        endReached_ = false;
        return;
    }
    rewindQueueTo(frame);
    if (!prepared_) return;
    fillFreeBuffers();
    // Dropping the old queue stopped the source, so a playing one has to be started again. If the
    // seek left nothing to queue, the next refill() finishes playback.
    if (playing_ && !queued_.empty()) alSourcePlay(source_);
}

void LongAudioPlayer::setVolume(float volume) {
    // Remembered even without a source, since makeOutput() applies it to a new one.
    volume_ = volume;
    ContextScope scope(context_);
    if (source_ && scope) alSourcef(source_, AL_GAIN, volume);
}

void LongAudioPlayer::refill() {
    if (!source_ || !playing_) return;
    ContextScope scope(context_);
    if (!scope) return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !queued_.empty(); --processed) {
        ALuint b = 0;
        // OpenAL gives back played buffers oldest first, the same order as queued_, so popping the
        // front keeps the two in step.
        alSourceUnqueueBuffers(source_, 1, &b);
        free_.push_back(queued_.front().buffer);
        queued_.pop_front();
    }
    fillFreeBuffers();
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    if (!queued_.empty()) {
        // A source stops by itself once all its queued buffers are played, and queueing more does
        // not restart it.
        alSourcePlay(source_);  // ran dry before this refill: go on
    } else if (endReached_) {
        finishPass();
    }
}

void LongAudioPlayer::finishPass() {
    playing_ = false;
    prepared_ = false;
    stopTimer();
    unqueueAll();
    // Everything is reset before the delegate is told, so it can call play() at once and hear the
    // file from the start with all its loops.
    loopsDone_ = 0;
    endReached_ = false;
    file_->seekToFrame(0);
    decodeFrame_ = 0;
    const auto guard = core::keepAlive(this);  // the delegate may drop the last owner
    if (delegate_) delegate_->audioPlayerDidFinishPlaying(this, true);
}

void LongAudioPlayer::startTimer() {
    if (timer_) return;
    // The callback holds only a weak reference, so the timer does not keep the player alive, and a
    // tick after its death does nothing.
    core::Weak<LongAudioPlayer> weak(this);
    timer_ = core::Timer::scheduledTimer(
        kRefillInterval,
        [weak](core::Timer*) {
            if (core::Ref<LongAudioPlayer> p = weak.lock()) p->refill();
        },
        true);
}

void LongAudioPlayer::stopTimer() {
    if (!timer_) return;
    timer_->invalidate();
    timer_ = nullptr;
}

void LongAudioPlayer::interruptionListener(void* clientData, uint32_t state) {
    static_cast<LongAudioPlayer*>(clientData)->interruption(state);
}

void LongAudioPlayer::interruption(uint32_t state) {
    const auto guard = core::keepAlive(this);
    if (state == kSessionBeginInterruption) {
        if (!playing_) return;
        pause();
        // Set only if playback was really cut off, so a player that was idle or paused gets no end
        // callback. Playback is not resumed here; that is left to the delegate.
        interrupted_ = true;
        if (delegate_) delegate_->audioPlayerBeginInterruption(this);
    } else if (state == kSessionEndInterruption && interrupted_) {
        interrupted_ = false;
        if (delegate_) delegate_->audioPlayerEndInterruption(this);
    }
}

std::string LongAudioPlayer::description() const {
    return core::describe(this, "File = %s | Playing = %i", path_.c_str(), playing_ ? 1 : 0);
}

}  // namespace audio
