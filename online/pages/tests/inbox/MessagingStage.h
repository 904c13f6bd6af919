#pragma once
// The inbox suite's stage: the community stage (nested players as OFUser
// records, the game's id, alerts, settling pushes) with the subscription and
// conversation services running, the program's context online as the signed-in
// player in game "1", conversation pollers sending through the test's
// provider (the conversation service's), and helpers that seed conversations on the server.
// Main thread only.
#include <string>

#include "online/client/testing/TestContext.h"
#include "online/messaging/OFConversationService.h"
#include "online/messaging/OFSubscriptionService.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/tests/community/CommunityStage.h"

namespace messagingtesting {

class MessagingStage : public communitytesting::CommunityStage {
protected:
    void SetUp() override {
        CommunityStage::SetUp();
        m_client.userId = std::to_string(m_user);
        m_client.appId = "1";
        m_client.online = true;
        OFClientContext::setCurrent(&m_client);
        registerRunning(messaging::OFSubscriptionService::make(parts()));
        registerRunning(messaging::OFConversationService::make(parts()));
    }
    void TearDown() override {
        CommunityStage::TearDown();
        OFClientContext::setCurrent(nullptr);
    }
    // A player on the server, and the same player as the client's record.
    core::Ref<OFUser> addPlayer(const std::string& name, bool online = false) {
        const int id = srv().model().addUser(name);
        core::Ref<OFUser> user = OFUser::user();
        user->setResourceId(std::to_string(id));
        user->setName(name);
        user->setText("online", online ? "true" : "false");
        return user;
    }
    // A conversation of the local player with `other`; its id.
    std::string startConversationWith(const OFUser& other) {
        const std::string otherId = other.userId();
        srv().model().messaging().startConversation(srv().model(), m_user, &otherId);
        return lastConversationId();
    }
    // `author`'s post in conversation `id` (the local player's for 0).
    void postInConversation(const std::string& id, int author, const std::string& body) {
        srv().model().messaging().addPost(srv().model(), author ? author : m_user, std::stoi(id), &body);
    }
    std::string lastConversationId() {
        std::string id;
        for (const std::string& discussion : srv().model().messaging().subscribedDiscussions(m_user))
            id = discussion;
        return id;
    }

    clienttesting::TestContext m_client;
};

}  // namespace messagingtesting
