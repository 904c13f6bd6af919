#pragma once
// The base of every online service: a name map of the records it knows,
// filled once by populateKnownResources(), and the four actions that send
// through the provider. A 2xx reply is decoded into an OFPaginatedSeries
// (OFResponseDecoder: a broken or oversized body goes to the failure
// call-back instead), its HTTP status stored, the pending default notice
// shown, then the caller's success delegate gets the series. A failure
// reaches the caller's failure delegate with the failed loader, after the
// provider's failure handling.
//
// Every service is made from the running client's parts (OFServiceParts)
// by its class's make(parts); the store-owned services keep their database
// arguments and are bound later with init(provider, front).
//
// Main thread. The provider and the front outlive the service.
#include <string>
#include <string_view>

#include "online/client/net/OFProvider.h"
#include "online/client/net/OFServiceParts.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/kernel/resource/OFResourceNameMap.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"

class OFService : public core::Object, public OFCallbackable {
public:
    // Call once after construction (the subclass's map is filled then).
    void init(OFProvider& provider, OFClientFront& front);
    // As init(provider, front); a service that keeps more of the parts (the
    // client context) extends it.
    virtual void init(const OFServiceParts& parts);
    const OFResourceNameMap& getKnownResources() const { return *m_knownResources; }
    void setResponseLimits(const OFResponseLimits& limits) { m_limits = limits; }

    core::Ref<OFRequestHandle> getAction(const std::string& path,
                                         const OFHttpNestedQueryStringWriter* parameters,
                                         const OFDelegate& success, const OFDelegate& failure,
                                         int requestType, OFNotificationData* notice);
    core::Ref<OFRequestHandle> postAction(const std::string& path,
                                          const OFHttpNestedQueryStringWriter* parameters,
                                          const OFDelegate& success, const OFDelegate& failure,
                                          int requestType, OFNotificationData* notice);
    core::Ref<OFRequestHandle> putAction(const std::string& path,
                                         const OFHttpNestedQueryStringWriter* parameters,
                                         const OFDelegate& success, const OFDelegate& failure,
                                         int requestType, OFNotificationData* notice);
    core::Ref<OFRequestHandle> deleteAction(const std::string& path,
                                            const OFHttpNestedQueryStringWriter* parameters,
                                            const OFDelegate& success, const OFDelegate& failure,
                                            int requestType, OFNotificationData* notice);
    // The one that does the work; services that run before login pass false.
    core::Ref<OFRequestHandle> performAction(const std::string& path,
                                             const OFHttpNestedQueryStringWriter* parameters,
                                             const std::string& httpMethod, const OFDelegate& success,
                                             const OFDelegate& failure, int requestType,
                                             OFNotificationData* notice, bool requiringAuthentication = true);

    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFService() = default;
    // The body of every make(parts): binds a new service to the parts.
    template <class S>
    static core::Ref<S> bound(core::Ref<S> service, const OFServiceParts& parts) {
        service->init(parts);
        return service;
    }
    // Null before init().
    OFProvider* provider() const { return m_provider; }
    OFClientFront* front() const { return m_front; }
    // Each service registers its record classes (the base logs a missing override).
    virtual void populateKnownResources(OFResourceNameMap& map);

private:
    void onActionSucceeded(core::Object* loader, core::Object* nextCall);
    void onActionFailed(core::Object* loader, core::Object* nextCall);

    OFPointer<OFResourceNameMap> m_knownResources;
    OFProvider* m_provider = nullptr;
    OFClientFront* m_front = nullptr;
    OFResponseLimits m_limits;
};
