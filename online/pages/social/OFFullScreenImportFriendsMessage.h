#pragma once
// A full-screen message that invites the player to import friends, the
// empty view of friend lists: loaded as "FullscreenImportFriendsMessage" or,
// with a header strip, "HeaderedFullscreenImportFriendsMessage" (two
// interface files of this class). Its text names the networks not linked
// yet (setMissingCredentials); its button pushes "ImportFriends" on the
// owner's stack (the list page it stands in for), else on its own.
//
// Ownership: the owner and the label are not retained (the owner holds this
// page; the label is in its view). Main thread only.
#include <string>
#include <vector>

#include "online/dashboard/loader/OFViewController.h"
#include "online/services/users/OFCredentials.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFFullScreenImportFriendsMessage : public OFViewController {
public:
    static constexpr const char* kName = "FullscreenImportFriendsMessage";
    static constexpr const char* kHeaderedName = "HeaderedFullscreenImportFriendsMessage";
    static void registerClasses(ui::ClassRegistry& registry);

    // The label's text for the networks `missing` (not linked yet), after
    // `notice` and a blank when there is one: "Import your friends from
    // Fanbase or Twitter to see …"; none gives "from your social networks".
    static std::string messageForMissingCredentials(const std::vector<core::Ref<OFUsersCredential>>& missing,
                                                    const std::string& notice);

    ui::ViewController* owner() const { return m_owner; }
    void setOwner(ui::ViewController* owner) { m_owner = owner; }
    ui::Label* messageLabel() const { return m_messageLabel; }
    void setMessageLabel(ui::Label* label) { m_messageLabel = label; }

    void setMissingCredentials(const std::vector<core::Ref<OFUsersCredential>>& missing,
                               const std::string& notice);
    void onImportFriendsPressed();

protected:
    OFFullScreenImportFriendsMessage() = default;
    ~OFFullScreenImportFriendsMessage() override;

private:
    ui::ViewController* m_owner = nullptr;
    ui::Label* m_messageLabel = nullptr;
};
