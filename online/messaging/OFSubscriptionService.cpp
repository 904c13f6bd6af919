/*
 * Asks for one page of the player's subscriptions and registers the record class for the reply's
 * subscription elements. It keeps no page position, so the caller counts the pages.
 */
#include "online/messaging/OFSubscriptionService.h"

#include "online/messaging/MessagingRecords.h"

namespace messaging {

core::Ref<OFSubscriptionService> OFSubscriptionService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFSubscriptionService>(new OFSubscriptionService), parts);
}

void OFSubscriptionService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("subscription", &OFSubscription::kClass);
}

core::Ref<OFRequestHandle> OFSubscriptionService::getSubscriptionsPage(unsigned page,
                                                                       const OFDelegate& success,
                                                                       const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    // The page is unsigned here, while the forum and conversation services take an int.
    params.io("page", page);
    return getAction("subscriptions.xml", &params, success, failure, 0, nullptr);
}

}  // namespace messaging
