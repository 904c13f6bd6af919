/*
 * Turns each conversation operation into one request on the server's discussions paths and hands
 * back its handle. Starting a conversation names the other user; the later calls put the
 * conversation's id into the path. The class has no data of its own, so callers must hold on to
 * the id between calls.
 */
#include "online/messaging/OFConversationService.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/net/OFPathSegment.h"
#include "online/messaging/ForumRecords.h"
#include "online/messaging/MessagingRecords.h"

namespace messaging {

core::Ref<OFConversationService> OFConversationService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFConversationService>(new OFConversationService), parts);
}

void OFConversationService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("conversation", &OFConversation::kClass);
    // Messages come back as posts, so they are decoded into the same record class that
    // OFForumService uses for the posts of a thread.
    map.addResource("post", &OFForumPost::kClass);
}

core::Ref<OFRequestHandle> OFConversationService::startConversationWithUser(const std::string& userId,
                                                                            const OFDelegate& success,
                                                                            const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("discussion[other_user_id]", userId);
    return postAction("discussions.xml", &params, success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFConversationService::postMessage(const std::string& text,
                                                              const std::string& conversationId,
                                                              const OFDelegate& success,
                                                              const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("post[body]", text);
    // Posts to the path that getConversationHistory reads: for id 12 both use
    // discussions/12/posts.xml, and postAction or getAction decides between adding and reading.
    return postAction("discussions/" + OFPathSegment(conversationId) + "/posts.xml", &params, success,
                      failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFConversationService::deleteConversation(const std::string& conversationId,
                                                                     const OFDelegate& success,
                                                                     const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.ioConstText("client_application_id", OFClientContext::currentClientApplicationId());
    // Deletion is a post to a delete.xml path below the conversation. The path alone names the
    // conversation; the params carry only the game's id.
    return postAction("discussions/" + OFPathSegment(conversationId) + "/delete.xml", &params, success,
                      failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFConversationService::getConversationHistory(const std::string& conversationId,
                                                                         int page, const OFDelegate& success,
                                                                         const OFDelegate& failure) {
    OFHttpNestedQueryStringWriter params;
    params.io("page", page);
    // The page is passed on unchanged, so it must already be in the server's own numbering.
    return getAction("discussions/" + OFPathSegment(conversationId) + "/posts.xml", &params, success, failure,
                     0, nullptr);
}

}  // namespace messaging
