#pragma once
// The stage of the games pages' suites: the page stage with a client
// context as the games pages see the running client (online, the signed-in
// player, the local game "1" named "Varnotrek") and the client-application
// and game-discovery services running against the test server. Main
// thread only.
#include <string>

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/social/OFGameDiscoveryService.h"

namespace gamespagestesting {

struct GamesClient : OFClientContext {
    std::string userId;
    bool online = true;
    core::Ref<OFGameProfilePageInfo> localGame;
    bool isOnline() override { return online; }
    std::string lastLoggedInUserId() override { return userId; }
    std::string clientApplicationId() override { return "1"; }
    core::Ref<OFGameProfilePageInfo> localGameProfileInfo() override { return localGame; }
};

class GamesPageStage : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        m_client.userId = std::to_string(m_user);
        m_client.localGame = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Trek");
        m_client.localGame->setResourceId("1");
        m_previousClient = OFClientContext::current();
        OFClientContext::setCurrent(&m_client);
        const OFServiceParts parts{*m_provider, m_front, m_client};
        registerRunning(OFClientApplicationService::make(parts));
        registerRunning(OFGameDiscoveryService::make(parts));
    }
    void TearDown() override {
        PageStage::TearDown();
        OFClientContext::setCurrent(m_previousClient);
    }
    // Runs the loop until the stack's top page is a T, then lets the push
    // end (the page has appeared). Null when none comes.
    template <class T>
    T* waitForTopPage() {
        T* top = nullptr;
        stage().waitUntil([&] {
            stage().driver().advance(1.0 / 60);
            top = dynamic_cast<T*>(stage().page());
            return top != nullptr;
        });
        stage().driver().advance(kPushSeconds);
        return top;
    }
    static constexpr double kPushSeconds = 0.6;

    GamesClient m_client;
    OFClientContext* m_previousClient = nullptr;
};

}  // namespace gamespagestesting
