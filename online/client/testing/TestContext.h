#pragma once
// A client context for tests: plain fields answer the session questions
// (approval, online state, the game's id, the local player and game
// profile), saving the local player is counted, and CurrentContext makes
// one the program's context for a scope (the messaging records and
// services ask that one). Suites add what they record (banners, screens).
#include <string>

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFUser.h"

namespace clienttesting {

class TestContext : public OFClientContext {
public:
    bool hasUserApprovedOnlineFeatures() override { return approved; }
    bool isOnline() override { return online; }
    std::string clientApplicationId() override { return appId; }
    std::string lastLoggedInUserId() override { return userId; }
    core::Ref<OFUser> localUser() override { return user; }
    void setLocalUser(OFUser* u) override {
        user = core::keepAlive(u);
        ++localUserSaves;
    }
    core::Ref<OFGameProfilePageInfo> localGameProfileInfo() override { return localGame; }
    void setLocalGameProfileInfo(OFGameProfilePageInfo& info) override { localGame = core::keepAlive(&info); }

    bool approved = true;
    bool online = false;
    std::string appId;
    std::string userId;
    core::Ref<OFUser> user;
    core::Ref<OFGameProfilePageInfo> localGame;
    int localUserSaves = 0;
};

// `context` is the program's context until the end of the scope.
class CurrentContext {
public:
    explicit CurrentContext(OFClientContext& context) { OFClientContext::setCurrent(&context); }
    ~CurrentContext() { OFClientContext::setCurrent(nullptr); }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;
};

}  // namespace clienttesting
