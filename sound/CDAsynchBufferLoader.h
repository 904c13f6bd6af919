#pragma once
// Background loading of buffers: a list of (buffer id, file) requests that
// the sound engine hands to a CDAsynchBufferLoader, an operation run on an
// operation queue's thread (CDSoundEngine::loadBuffersAsynchronously).
//
// The loader loads the requests in order and moves the engine's
// asynchLoadProgress from 0 to 1 by equal steps. A request may carry a
// completion, which runs on the main thread after its load with the result.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class CDSoundEngine;

class CDBufferLoadRequest : public core::Object {
public:
    // Runs on the main thread: the request and whether its buffer loaded.
    using Completion = std::function<void(CDBufferLoadRequest* request, bool loaded)>;

    static core::Ref<CDBufferLoadRequest> request(int soundId, const std::string& filePath,
                                                  Completion completion = nullptr);
    bool init(int soundId, const std::string& filePath, Completion completion = nullptr);

    int soundId() const { return soundId_; }
    const std::string& filePath() const { return filePath_; }
    const Completion& completion() const { return completion_; }

    std::string description() const override;

protected:
    CDBufferLoadRequest() = default;

private:
    int soundId_ = 0;
    std::string filePath_;
    Completion completion_;
};

class CDAsynchBufferLoader : public core::Object {
public:
    // Retains the requests and the engine until it is released.
    static core::Ref<CDAsynchBufferLoader> loaderWithRequests(
        const std::vector<core::Ref<CDBufferLoadRequest>>& loadRequests, CDSoundEngine* theSoundEngine);
    bool init(const std::vector<core::Ref<CDBufferLoadRequest>>& loadRequests, CDSoundEngine* theSoundEngine);

    // The operation's body.
    void main();

protected:
    CDAsynchBufferLoader() = default;
    ~CDAsynchBufferLoader() override;

private:
    std::vector<core::Ref<CDBufferLoadRequest>> _loadRequests;
    core::Ref<CDSoundEngine> _soundEngine;
};
