/*
 * Builds load requests and runs them one after another against the sound engine. The loader copies
 * the list of request references, and main() walks it, calling the engine's loadBuffer and raising
 * the progress value, which is kept in the engine itself. A failed load does not stop the run: the
 * result goes only to that request's callback.
 */
#include "sound/CDAsynchBufferLoader.h"

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "sound/CDSoundEngine.h"

core::Ref<CDBufferLoadRequest> CDBufferLoadRequest::request(int soundId, const std::string& filePath,
                                                            Completion completion) {
    return core::makeInitialised(new CDBufferLoadRequest, [&](CDBufferLoadRequest& r) {
        return r.init(soundId, filePath, std::move(completion));
    });
}

bool CDBufferLoadRequest::init(int soundId, const std::string& filePath, Completion completion) {
    soundId_ = soundId;
    filePath_ = filePath;
    completion_ = std::move(completion);
    return true;
}

std::string CDBufferLoadRequest::description() const {
    return core::describe(this, "Sound = %i | File = %s", soundId_, filePath_.c_str());
}

core::Ref<CDAsynchBufferLoader> CDAsynchBufferLoader::loaderWithRequests(
    const std::vector<core::Ref<CDBufferLoadRequest>>& loadRequests, CDSoundEngine* theSoundEngine) {
    return core::makeInitialised(new CDAsynchBufferLoader, [&](CDAsynchBufferLoader& l) {
        return l.init(loadRequests, theSoundEngine);
    });
}

bool CDAsynchBufferLoader::init(const std::vector<core::Ref<CDBufferLoadRequest>>& loadRequests,
                                CDSoundEngine* theSoundEngine) {
    // Copies the list, so later changes to the caller's vector don't reach this loader; the
    // request objects themselves are shared.
    _loadRequests = loadRequests;
    _soundEngine = core::Ref<CDSoundEngine>(theSoundEngine);
    return true;
}

CDAsynchBufferLoader::~CDAsynchBufferLoader() = default;

void CDAsynchBufferLoader::main() {
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        // Four requests give a step of 0.25; the emptiness test above keeps the divisor from being
        // zero.
        float step = 1.0f / float(_loadRequests.size());
        for (const core::Ref<CDBufferLoadRequest>& request : _loadRequests) {
            bool loaded = _soundEngine->loadBuffer(request->soundId(), request->filePath());
            // Progress counts requests attempted, so it moves on after a failed load too.
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
            if (request->completion()) {
                // The lambda captures this reference by value, which keeps the request alive until
                // its callback has run, even if the loader is gone.
                core::Ref<CDBufferLoadRequest> r = request;
                core::RunLoop::performOnMainThread([r, loaded] { r->completion()(r.get(), loaded); }, false);
            }
        }
    }
    // Ends at exactly 1 for an empty list, and when the added steps don't sum to 1 because of
    // rounding.
    _soundEngine->setAsynchLoadProgress(1.0f);
}
