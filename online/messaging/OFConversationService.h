#pragma once
// One-to-one conversations: starting one with a user, posting a message,
// deleting one and paging through its messages (post records). Request
// type 0, no notice; success receives the reply's OFPaginatedSeries. Ids are
// percent-encoded into the paths.
//
// Main thread (OFService).
#include <string>

#include "online/client/net/OFService.h"

namespace messaging {

class OFConversationService : public OFService {
public:
    static constexpr std::string_view kServiceName = "OFConversationService";
    static core::Ref<OFConversationService> make(const OFServiceParts& parts);
    // Where the service sends; a conversation page's poller sends there too.
    using OFService::provider;

    core::Ref<OFRequestHandle> startConversationWithUser(const std::string& userId, const OFDelegate& success,
                                                         const OFDelegate& failure);
    core::Ref<OFRequestHandle> postMessage(const std::string& text, const std::string& conversationId,
                                           const OFDelegate& success, const OFDelegate& failure);
    // Sends the local game's client application id with it.
    core::Ref<OFRequestHandle> deleteConversation(const std::string& conversationId,
                                                  const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getConversationHistory(const std::string& conversationId, int page,
                                                      const OFDelegate& success, const OFDelegate& failure);

protected:
    OFConversationService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

}  // namespace messaging
