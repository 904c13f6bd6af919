/*
 * Switches the calling thread's context only when the given one is non-null and not already
 * current, and undoes only a switch that succeeded.
 */
#include "platform/audio/OpenALContext.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

namespace audio {

ContextScope::ContextScope(ALCcontext* context) {
    if (!context) return;
    if (alcGetCurrentContext() == context) {
        ok_ = true;
        return;
    }
    previousThreadContext_ = alcGetThreadContext();
    switched_ = ok_ = alcSetThreadContext(context) == ALC_TRUE;
}

ContextScope::~ContextScope() {
    if (switched_) alcSetThreadContext(previousThreadContext_);
}

}  // namespace audio
