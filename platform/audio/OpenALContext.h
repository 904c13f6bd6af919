#pragma once
// ContextScope: makes an OpenAL context current for the calling thread only,
// for the length of a scope, and puts the thread's previous one back.
//
// OpenAL has one process-wide current context; the sound engine makes its own
// current and takes it away during an audio-session interruption. Code that
// must reach its objects whatever is current (release, a background load on
// another thread, the music player) wraps its calls in a scope. The scope
// uses the thread-local context of OpenAL Soft, so other threads never see
// the change.
#include <AL/alc.h>

namespace audio {

class ContextScope {
public:
    explicit ContextScope(ALCcontext* context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    // True when `context` is current for this thread inside the scope.
    explicit operator bool() const { return ok_; }

private:
    ALCcontext* previousThreadContext_ = nullptr;
    bool switched_ = false;
    bool ok_ = false;
};

}  // namespace audio
