#include "app/FriendImportScenes.h"

#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"

namespace app {
namespace {

// The friend list's empty message for a player who follows no one and has
// linked neither network.
core::Ref<ui::ViewController> emptyFriendsMessage() {
    core::Ref<OFFullScreenImportFriendsMessage> message =
        OFPages::load<OFFullScreenImportFriendsMessage>(OFFullScreenImportFriendsMessage::kHeaderedName);
    if (!message) return nullptr;
    message->setTitle("Friends");
    std::vector<core::Ref<OFUsersCredential>> missing;
    for (const char* type : {"fbauth", "twitter"}) {
        missing.push_back(OFUsersCredential::credential());
        missing.back()->setText("credential_type", type);
    }
    message->setMissingCredentials(missing, "You are not following anyone yet.");
    return message;
}

// The message at the root of a framed stack filling the window, with
// "ImportFriends" pushed over it when `openImport`.
UiHost::Build friendsStack(bool openImport) {
    PageSettler openImportPage = [](ui::ViewController* root) {
        if (auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(root)) {
            message->setOwner(root);
            message->onImportFriendsPressed();
        }
    };
    return dashboardPageStack(emptyFriendsMessage, openImport ? openImportPage : nullptr);
}

}  // namespace

void registerFriendImportScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "friend-import",
        "\"Find Friends\": import friends from Fanbase or Twitter, or find them by name, opened from the "
        "empty friend list",
        [] { return menuSceneWithUi(friendsStack(true)); });
    registry.add(
        "friend-import-message",
        "the empty friend list's message: no one followed yet, import friends from Fanbase or Twitter",
        [] { return menuSceneWithUi(friendsStack(false)); });
}

}  // namespace app
