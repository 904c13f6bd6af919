#include "online/messaging/OFSubscriptionService.h"

#include "online/messaging/MessagingRecords.h"

namespace messaging {

core::Ref<OFSubscriptionService> OFSubscriptionService::make(OFProvider& provider, OFClientFront& front) {
    core::Ref<OFSubscriptionService> service(new OFSubscriptionService);
    service->init(provider, front);
    return service;
}

void OFSubscriptionService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("subscription", &OFSubscription::kClass);
}

core::Ref<OFRequestHandle> OFSubscriptionService::getSubscriptionsPage(unsigned page,
                                                                       const OFDelegate& success,
                                                                       const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.io("page", page);
    return getAction("subscriptions.xml", &params, success, failure, 0, nullptr);
}

}  // namespace messaging
