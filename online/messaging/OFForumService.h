#pragma once
// A game's forums: the topic tree, the threads of a topic, the posts of a
// thread, replying, starting a thread and (un)subscribing the player to a
// thread. Every request has type 0 and no notice; success receives the
// reply's OFPaginatedSeries (topics, threads or posts), failure the loader.
// Ids are percent-encoded into the paths.
//
// Main thread (OFService).
#include <string>

#include "online/client/net/OFService.h"

namespace messaging {

class OFForumService : public OFService {
public:
    static constexpr std::string_view kServiceName = "OFForumService";
    static core::Ref<OFForumService> make(const OFServiceParts& parts);

    // An empty application id asks for the local game's forums.
    core::Ref<OFRequestHandle> getTopicsForApplication(const std::string& applicationId,
                                                       const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getThreadsForTopic(const std::string& topicId, int page,
                                                  const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getPostsForThread(const std::string& threadId, int page,
                                                 const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> replyToThread(const std::string& threadId, const std::string& body,
                                             const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> postNewThreadInTopic(const std::string& topicId, const std::string& subject,
                                                    const std::string& body, const OFDelegate& success,
                                                    const OFDelegate& failure);
    core::Ref<OFRequestHandle> subscribeToThread(const std::string& threadId, const std::string& topicId,
                                                 const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> unsubscribeFromThread(const std::string& threadId, const std::string& topicId,
                                                     const OFDelegate& success, const OFDelegate& failure);

protected:
    OFForumService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};

}  // namespace messaging
