/*
 * Starts requests with itself as their observer and matches each outcome to a container by the
 * request's address. The container holds the request, the user parameter and the caller's observer
 * until that observer has been told. The blob observer is one such receiver: it reads the data
 * during the call and passes a result to one of two delegates.
 */
#include "online/kernel/net/OFHttpService.h"

#include <algorithm>

#include "online/kernel/net/OFS3Response.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "platform/core/Log.h"

core::Ref<OFHttpService> OFHttpService::service(std::string baseUrl, bool handleCookies) {
    return core::Ref<OFHttpService>(new OFHttpService(std::move(baseUrl), handleCookies));
}

OFHttpService::~OFHttpService() {
    // Callers may still hold a request returned by startRequest(); cancelling clears its plain
    // pointer to this service.
    for (auto& container : m_containers) container.request->cancelImmediately();
}

core::Ref<OFHttpRequest> OFHttpService::startRequest(
    const std::string& path, const std::string& method, std::optional<std::string> body,
    std::optional<std::string> email, std::optional<std::string> password, core::Object* userParam,
    std::optional<std::string> multiPartBoundary, OFHttpServiceObserver* observer) {
    core::Ref<OFHttpRequest> request = OFHttpRequest::httpRequestWithBase(m_baseUrl, this, m_handleCookies);
    // Added before the start, because a start that fails at once calls outcome() from within, and
    // that must find the container. The local reference keeps the request valid even if the
    // container is already removed.
    m_containers.push_back(
        {request, core::keepAlive(userParam), OFPointer<OFHttpServiceObserver>(observer), {}});
    request->startRequestWithPath(path, method, std::move(body), std::move(email), std::move(password),
                                  std::move(multiPartBoundary));
    return request;
}

void OFHttpService::cancelAllRequests() {
    for (auto& container : m_containers) container.request->cancelImmediately();
}

void OFHttpService::outcome(OFHttpRequest* request, bool finished) {
    // The observer may let go of the service during its call.
    const auto self = core::keepAlive(this);
    OFRequestHandlesForModule::completeRequest(request);
    auto find = [&] {
        return std::find_if(m_containers.begin(), m_containers.end(),
                            [&](const auto& c) { return c.request.get() == request; });
    };
    auto it = find();
    if (it == m_containers.end()) return;
    OFHttpServiceRequestContainer container = *it;  // the observer may start more requests
    if (container.observer) {
        if (finished)
            container.observer->onFinishedDownloading(&container);
        else
            container.observer->onFailedDownloading(&container);
    }
    // Searched again, since requests started by the observer can reallocate the vector and
    // invalidate the iterator.
    it = find();
    if (it != m_containers.end()) m_containers.erase(it);
}

void OFBlobDownloadObserver::onFinishedDownloading(OFHttpServiceRequestContainer* container) {
    const int status = container->request->statusCode();
    if (status < 200 || status > 299) {
        onFailedDownloading(container);
        return;
    }
    // A copy, because the request frees its data after this call.
    std::string data = container->data.empty() ? container->request->data() : container->data;
    if (m_answerWithS3Response) {
        // The data goes out as received, with no unpacking. The temporary reference lasts until
        // invoke() returns, so a receiver that wants the object longer must take its own.
        m_success.invoke(OFS3Response::response(std::move(data), container->userParam.get(), status).get());
        return;
    }
    ContainerError error = ContainerError::None;
    std::optional<std::string> blob = OFCompressableData::uncompressedDataFromSerializedData(data, &error);
    if (!blob) {
        core::log("Blob download: %s", describeContainerError(error));
        m_failure.invoke(nullptr);
        return;
    }
    m_success.invoke(OFDataObject::withBytes(std::move(*blob)).get());
}

void OFBlobDownloadObserver::onFailedDownloading(OFHttpServiceRequestContainer* container) {
    if (m_answerWithS3Response) {
        // The status is 0 when no reply came, for example after a connection error.
        m_failure.invoke(
            OFS3Response::response({}, container->userParam.get(), container->request->statusCode()).get());
    } else {
        m_failure.invoke(nullptr);
    }
}
