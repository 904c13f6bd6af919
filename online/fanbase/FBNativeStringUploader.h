#pragma once
// Uploads the application's native strings with their descriptions through
// the REST method "fanbase.intl.uploadNativeStrings" ("native_strings": a
// JSON array of {"text", "description"}, every string escaped; "[]" for an
// empty set).
//
// It never blocks: the request runs through the session's throttle on the
// main run loop and the completion is called there once, with the number
// the network reports, or with -1 and the error after a failure, a
// cancellation or the time-out (kUrlErrorTimedOut, on the run loop's
// clock).
//
// Ownership: the upload keeps itself, its session and its request alive
// until it completes or is cancelled.
//
// Main thread only.
#include <functional>
#include <map>
#include <string>

#include "online/fanbase/FBRequest.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class FBSession;

namespace core {
class Timer;
}

class FBNativeStringUploader : public core::Object, private FBRequestDelegate {
public:
    static constexpr double kTimeoutSeconds = 30;
    using Completion = std::function<void(int result, const core::Error* error)>;
    // Native string → description.
    using StringSet = std::map<std::string, std::string>;

    static core::Ref<FBNativeStringUploader> uploadStringSet(FBSession* session, const StringSet& strings,
                                                             Completion completion,
                                                             double timeoutSeconds = kTimeoutSeconds);
    // The "native_strings" text of a set.
    static std::string jsonForStringSet(const StringSet& strings);
    // Stops the upload; the completion hears -1 (kUrlErrorCancelled).
    void cancel();

protected:
    FBNativeStringUploader() = default;
    ~FBNativeStringUploader() override;

private:
    void requestDidLoad(FBRequest*, const core::Value& result) override;
    void requestDidFailWithError(FBRequest*, const core::Error& error) override;
    void complete(int result, const core::Error* error);

    core::Ref<FBSession> m_session;
    core::Ref<FBRequest> m_request;
    core::Ref<core::Timer> m_timeout;
    core::Ref<FBNativeStringUploader> m_keepAlive;  // until completed
    Completion m_completion;
};
