/*
 * Translates forum browsing and posting into requests that follow the tree: an application's
 * topics, a topic's discussions, a discussion's posts. Ids read at one level are the arguments for
 * the next. What the methods call a thread is a discussion in the paths and replies. Threads and
 * posts are each read and added on one shared path, with getAction or postAction making the
 * difference.
 */
#include "online/messaging/OFForumService.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFPathSegment.h"
#include "online/messaging/ForumRecords.h"

namespace messaging {

core::Ref<OFForumService> OFForumService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFForumService>(new OFForumService), parts);
}

void OFForumService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("topic", &OFForumTopic::kClass);
    // The server's word for a thread is discussion, so this name follows the reply element and not
    // the method names.
    map.addResource("discussion", &OFForumThread::kClass);
    map.addResource("post", &OFForumPost::kClass);
}

core::Ref<OFRequestHandle> OFForumService::getTopicsForApplication(const std::string& applicationId,
                                                                   const OFDelegate& success,
                                                                   const OFDelegate& failure) {
    // Resolved before the path is built, since an empty id would leave an empty segment, as in
    // client_applications//forums.xml. With a local id of 7 the path becomes
    // client_applications/7/forums.xml; a given id is used as it is.
    const std::string id =
        applicationId.empty() ? OFClientContext::currentClientApplicationId() : applicationId;
    return getAction("client_applications/" + OFPathSegment(id) + "/forums.xml", nullptr, success, failure, 0,
                     nullptr);
}

core::Ref<OFRequestHandle> OFForumService::getThreadsForTopic(const std::string& topicId, int page,
                                                              const OFDelegate& success,
                                                              const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.io("page", page);
    // The path chooses the topic and only the page travels as a parameter: topic 12 gives
    // topics/12/discussions.xml.
    return getAction("topics/" + OFPathSegment(topicId) + "/discussions.xml", &params, success, failure, 0,
                     nullptr);
}

core::Ref<OFRequestHandle> OFForumService::getPostsForThread(const std::string& threadId, int page,
                                                             const OFDelegate& success,
                                                             const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.io("page", page);
    // The thread's id is that of a discussion record from getThreadsForTopic. Conversation history
    // is read from a path of the same form.
    return getAction("discussions/" + OFPathSegment(threadId) + "/posts.xml", &params, success, failure, 0,
                     nullptr);
}

core::Ref<OFRequestHandle> OFForumService::replyToThread(const std::string& threadId, const std::string& body,
                                                         const OFDelegate& success,
                                                         const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("post[body]", body);
    // Same path as getPostsForThread, but posted, with the text nested under post.
    return postAction("discussions/" + OFPathSegment(threadId) + "/posts.xml", &params, success, failure, 0,
                      nullptr);
}

core::Ref<OFRequestHandle> OFForumService::postNewThreadInTopic(const std::string& topicId,
                                                                const std::string& subject,
                                                                const std::string& body,
                                                                const OFDelegate& success,
                                                                const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("discussion[subject]", subject);
    // Both texts nest under discussion, because one request creates the thread together with its
    // opening text; a reply uses post[body] instead.
    params.ioConstText("discussion[body]", body);
    return postAction("topics/" + OFPathSegment(topicId) + "/discussions.xml", &params, success, failure, 0,
                      nullptr);
}

core::Ref<OFRequestHandle> OFForumService::subscribeToThread(const std::string& threadId,
                                                             const std::string& topicId,
                                                             const OFDelegate& success,
                                                             const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    // The thread goes into the path but its topic is sent beside it, so callers must still know
    // which topic the thread belongs to.
    params.ioConstText("topic_id", topicId);
    return postAction("discussions/" + OFPathSegment(threadId) + "/subscribe.xml", &params, success, failure,
                      0, nullptr);
}

core::Ref<OFRequestHandle> OFForumService::unsubscribeFromThread(const std::string& threadId,
                                                                 const std::string& topicId,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("topic_id", topicId);
    // Differs from subscribeToThread only in the last path segment, so the parameters of the two
    // should be kept alike.
    return postAction("discussions/" + OFPathSegment(threadId) + "/unsubscribe.xml", &params, success,
                      failure, 0, nullptr);
}

}  // namespace messaging
