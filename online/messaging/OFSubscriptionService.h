#pragma once
// The threads and conversations the player follows, a page at a time
// (GET subscriptions.xml with "page"; type 0, no notice). Success receives
// the OFPaginatedSeries of OFSubscription records with its page header.
//
// Main thread (OFService).
#include "online/client/net/OFService.h"

namespace messaging {

class OFSubscriptionService : public OFService {
public:
    static constexpr std::string_view kServiceName = "OFSubscriptionService";
    static core::Ref<OFSubscriptionService> make(const OFServiceParts& parts);

    core::Ref<OFRequestHandle> getSubscriptionsPage(unsigned page, const OFDelegate& success,
                                                    const OFDelegate& failure);

protected:
    OFSubscriptionService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

}  // namespace messaging
