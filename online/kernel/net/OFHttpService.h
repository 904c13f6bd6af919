#pragma once
// A client for one base URL that starts plain HTTP requests (OFHttpRequest),
// keeps a container per running request with the caller's user parameter and
// observer, and forwards each outcome to that observer; and the blob download
// observer, which turns an outcome into a success or failure OFDelegate call.
//
// An outcome first tells the request-handle registry that the request is
// complete, then calls the container's observer (when there is one) and
// removes the container. cancelAllRequests() cancels every request (their
// observers hear nothing more; the containers stay until the service goes).
// Destroying the service cancels its requests, so no outcome reaches a
// service that is gone.
//
// Blob download observer: finished with 200-299: the request's received
// data, as an OFS3Response (data, user parameter, status) when asked for
// one, else unpacked by OFCompressableData (OFDataObject; a damaged
// container goes to the failure delegate with no result); any other
// status and every failure: the failure delegate with an OFS3Response
// (no data, the user parameter, the status or 0) when asked, else no result.
//
// Reference-counted (core::Object; observers are OFPointer-held smart
// objects). Main thread; the delegates deliver there too.
#include <string>
#include <vector>

#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFHttpRequest.h"
#include "online/kernel/smart/OFSmartObject.h"

class OFHttpServiceObserver;

struct OFHttpServiceRequestContainer {
    core::Ref<OFHttpRequest> request;
    core::Ref<core::Object> userParam;
    OFPointer<OFHttpServiceObserver> observer;
    std::string data;  // stays empty: observers read the request's data
};

class OFHttpServiceObserver : public OFSmartObject {
public:
    virtual void onFinishedDownloading(OFHttpServiceRequestContainer* container) = 0;
    virtual void onFailedDownloading(OFHttpServiceRequestContainer* container) = 0;
};

class OFHttpService : public core::Object, public OFHttpRequestObserver {
public:
    static core::Ref<OFHttpService> service(std::string baseUrl, bool handleCookies);

    core::Ref<OFHttpRequest> startRequest(const std::string& path, const std::string& method,
                                          std::optional<std::string> body, std::optional<std::string> email,
                                          std::optional<std::string> password, core::Object* userParam,
                                          std::optional<std::string> multiPartBoundary,
                                          OFHttpServiceObserver* observer);
    core::Ref<OFHttpRequest> startRequest(const std::string& path, const std::string& method,
                                          std::optional<std::string> body, OFHttpServiceObserver* observer) {
        return startRequest(path, method, std::move(body), std::nullopt, std::nullopt, nullptr, std::nullopt,
                            observer);
    }
    void cancelAllRequests();
    size_t containerCount() const { return m_containers.size(); }
    const std::string& baseUrl() const { return m_baseUrl; }

    void onFinishedDownloading(OFHttpRequest* request) override { outcome(request, true); }
    void onFailedDownloading(OFHttpRequest* request) override { outcome(request, false); }

protected:
    OFHttpService(std::string baseUrl, bool handleCookies)
        : m_baseUrl(std::move(baseUrl)), m_handleCookies(handleCookies) {}
    ~OFHttpService() override;

private:
    void outcome(OFHttpRequest* request, bool finished);

    std::string m_baseUrl;
    bool m_handleCookies;
    std::vector<OFHttpServiceRequestContainer> m_containers;
};

class OFBlobDownloadObserver : public OFHttpServiceObserver {
public:
    OFBlobDownloadObserver(const OFDelegate& success, const OFDelegate& failure, bool answerWithS3Response)
        : m_success(success), m_failure(failure), m_answerWithS3Response(answerWithS3Response) {}
    void onFinishedDownloading(OFHttpServiceRequestContainer* container) override;
    void onFailedDownloading(OFHttpServiceRequestContainer* container) override;

private:
    OFDelegate m_success;
    OFDelegate m_failure;
    bool m_answerWithS3Response;
};
