/*
 * Turns a set of native strings into one REST call and reduces whatever happens next to a single
 * callback. The upload is the request's delegate, and a reply, a failure, the timer and cancel()
 * all meet in complete(), which stops the other sources before it reports. A reference to itself
 * keeps the object alive meanwhile, so the caller may drop the returned one.
 */
#include "online/fanbase/FBNativeStringUploader.h"

#include <cstdio>
#include <cstdlib>

#include "online/fanbase/FBSession.h"
#include "platform/core/TextEscapes.h"
#include "platform/core/Timer.h"

namespace {}  // namespace

std::string FBNativeStringUploader::jsonForStringSet(const StringSet& strings) {
    // The text is "[" alone before the first entry, so a size above 1 means a comma is due. One
    // string "Hi" described as "greeting" gives [{"text" : "Hi", "description" : "greeting"}].
    std::string json = "[";
    for (const auto& [text, description] : strings) {
        if (json.size() > 1) json += ", ";
        json += "{\"text\" : ";
        core::appendQuotedLiteral(json, text);
        json += ", \"description\" : ";
        core::appendQuotedLiteral(json, description);
        json += "}";
    }
    return json + "]";
}

core::Ref<FBNativeStringUploader> FBNativeStringUploader::uploadStringSet(FBSession* session,
                                                                          const StringSet& strings,
                                                                          Completion completion,
                                                                          double timeoutSeconds) {
    core::Ref<FBNativeStringUploader> upload(new FBNativeStringUploader);
    // Held strongly here because FBRequest keeps just a weak reference to its session.
    upload->m_session = core::keepAlive(session);
    upload->m_completion = std::move(completion);
    upload->m_keepAlive = upload;
    // The timer's closure holds a weak reference, so a pending time-out doesn't extend the
    // upload's life.
    core::Weak<FBNativeStringUploader> weak(upload.get());
    upload->m_timeout = core::Timer::scheduledTimer(
        timeoutSeconds,
        [weak](core::Timer*) {
            if (core::Ref<FBNativeStringUploader> self = weak.lock()) {
                const core::Error error{net::kUrlErrorDomain, net::kUrlErrorTimedOut,
                                        "the string upload did not finish in time"};
                self->complete(-1, &error);
            }
        },
        false);
    upload->m_request = FBRequest::requestWithSession(session, upload.get());
    upload->m_request->call("fanbase.intl.uploadNativeStrings",
                            {{"native_strings", jsonForStringSet(strings)}});
    return upload;
}

FBNativeStringUploader::~FBNativeStringUploader() {
    if (m_timeout) m_timeout->invalidate();
}

void FBNativeStringUploader::cancel() {
    const core::Error error{net::kUrlErrorDomain, net::kUrlErrorCancelled, "the string upload was cancelled"};
    complete(-1, &error);
}

void FBNativeStringUploader::complete(int result, const core::Error* error) {
    // Clearing m_keepAlive below may drop the last other reference; this one lasts until the
    // method returns.
    const auto self = core::keepAlive(this);
    if (m_timeout) m_timeout->invalidate();
    m_timeout = nullptr;
    if (core::Ref<FBRequest> request = std::move(m_request)) {
        // Detached before cancel(), so that the request can't call back into an upload that is
        // completing.
        request->setDelegate(nullptr);
        request->cancel();
    }
    if (Completion completion = std::move(m_completion)) completion(result, error);
    m_keepAlive = nullptr;
}

void FBNativeStringUploader::requestDidLoad(FBRequest*, const core::Value& result) {
    // The network answers the number of strings it took.
    const core::CompactString* text = result.getString();
    // Text "12" reports 12. A reply that is not a string, or doesn't start with a number, reports
    // 0 without an error.
    complete(text ? std::atoi(std::string(text->view()).c_str()) : 0, nullptr);
}

void FBNativeStringUploader::requestDidFailWithError(FBRequest*, const core::Error& error) {
    complete(-1, &error);
}
