#pragma once
// The base of the social and account services: an OFService that also
// holds the client context (OFClientContext), with the helpers every
// operation uses: parameters built in order, a request sent with an
// optional foreground notice, an id put into a path as one escaped segment,
// and the failure of an operation that cannot start.
//
// Ids from records or callers are percent-encoded before they enter a path,
// so an id holding "/", "?" or ".." cannot change the request's target.
//
// Main thread. The provider, the front and the context outlive the service.
#include <functional>
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/net/OFService.h"

// Request parameters in the order they are added.
class OFRequestParams {
public:
    OFRequestParams();
    OFRequestParams& text(const char* name, const std::string& value);
    OFRequestParams& number(const char* name, int value);
    // A boolean parameter: "1" or "0".
    OFRequestParams& flag(const char* name, bool value = true);
    // A binary part named `name` (type "blob").
    OFRequestParams& blob(const char* name, const std::string& bytes);
    // Values inside scope `scope` ("scope[name]"): call, then close.
    OFRequestParams& openScope(const char* scope);
    OFRequestParams& closeScope();
    // "series[]" once per value.
    OFRequestParams& series(const char* series, const char* element, const std::vector<std::string>& values);
    // One "series[]" value (inside the open scopes: "scope[series][]").
    OFRequestParams& seriesItem(const char* series, const std::string& value);
    const OFHttpNestedQueryStringWriter* writer() const { return m_writer.get(); }

private:
    OFPointer<OFHttpNestedQueryStringWriter> m_writer;
};

class OFContextService : public OFService {
public:
    using Records = std::vector<core::Ref<core::Object>>;
    // Starts a request with the delegates it is given.
    using Start =
        std::function<core::Ref<OFRequestHandle>(const OFDelegate& success, const OFDelegate& failure)>;
    // The class-level form of an operation: `got` hears the reply's records
    // when there is at least one; an empty reply or a failure is `failed`.
    static core::Ref<OFRequestHandle> nonEmpty(const Start& start, std::function<void(const Records&)> got,
                                               std::function<void()> failed);
    // As nonEmpty, but any reply (also an empty one) is `done`.
    static core::Ref<OFRequestHandle> withFunctions(const Start& start,
                                                    std::function<void(const Records&)> done,
                                                    std::function<void()> failed);

    using OFService::init;
    // Keeps the parts' context, then binds as every service does.
    void init(const OFServiceParts& parts) override;
    OFClientContext& context() const { return *m_context; }

    // A banner notice with only a text (category 0).
    static core::Ref<OFNotificationData> foreground(const std::string& text);
    // Invokes the failure delegate with nothing and answers a null handle.
    static core::Ref<OFRequestHandle> failAtOnce(const OFDelegate& failure);

protected:
    core::Ref<OFRequestHandle> send(const char* method, const std::string& path,
                                    const OFRequestParams* params, const OFDelegate& success,
                                    const OFDelegate& failure, int requestType,
                                    OFNotificationData* notice = nullptr);
    core::Ref<OFRequestHandle> send(const char* method, const std::string& path,
                                    const OFRequestParams* params, const OFDelegate& success,
                                    const OFDelegate& failure, int requestType, const char* foregroundNotice);

private:
    OFClientContext* m_context = nullptr;
};
