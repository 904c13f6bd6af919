/*
 * Builds the invitation to import friends and opens the import page from its button.
 * setMissingCredentials loads the view, turns the credential types into a readable list of names
 * and writes the sentence into the label; onImportFriendsPressed then looks for a navigation
 * stack, the owner's first, to push the importer on.
 */
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"

#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/NavigationController.h"

void OFFullScreenImportFriendsMessage::registerClasses(ui::ClassRegistry& r) {
    r.add<OFFullScreenImportFriendsMessage, ui::ViewController>(
         "OFFullScreenImportFriendsMessage",
         [] { return core::Ref<OFFullScreenImportFriendsMessage>(new OFFullScreenImportFriendsMessage); })
        .outlet("owner", &OFFullScreenImportFriendsMessage::setOwner)
        .outlet("messageLabel", &OFFullScreenImportFriendsMessage::setMessageLabel)
        .action("onImportFriendsPressed", &OFFullScreenImportFriendsMessage::onImportFriendsPressed);
}

OFFullScreenImportFriendsMessage::~OFFullScreenImportFriendsMessage() {
    // Neither pointer is owned, so they are only cleared and nothing is released.
    m_owner = nullptr;
    m_messageLabel = nullptr;
}

std::string OFFullScreenImportFriendsMessage::messageForMissingCredentials(
    const std::vector<core::Ref<OFUsersCredential>>& missing, const std::string& notice) {
    std::vector<std::string> names;
    for (const core::Ref<OFUsersCredential>& credential : missing) {
        // A type without a display name is logged and left out, so the sentence never shows a raw
        // type string.
        std::optional<std::string> name =
            OFUsersCredential::getDisplayNameForCredentialType(credential->credentialType());
        if (name)
            names.push_back(*name);
        else
            core::log("OFFullScreenImportFriendsMessage: no name for the credential type %s",
                      credential->credentialType().c_str());
    }
    // Two names read "A or B"; three read "A, B, or C", as the "or" is glued to the last name and
    // the separator is a comma from three names on. A single name stands alone.
    if (names.size() >= 2) names.back() = "or " + names.back();
    std::string list;
    const char* separator = names.size() == 2 ? " " : ", ";
    for (size_t i = 0; i < names.size(); ++i) list += (i ? separator : "") + names[i];
    // Also reached when credentials were given but none of them had a display name.
    if (names.empty()) list = "your social networks";
    return (notice.empty() ? std::string() : notice + " ") + "Import your friends from " + list +
           " to see what ZaruZudiv games they're playing, compare progress, and more.";
}

void OFFullScreenImportFriendsMessage::setMissingCredentials(
    const std::vector<core::Ref<OFUsersCredential>>& missing, const std::string& notice) {
    // The label is an outlet, so it is null until the view has been loaded; without this call the
    // text would be lost.
    view();  // the label comes with the view
    if (m_messageLabel) m_messageLabel->setText(messageForMissingCredentials(missing, notice));
}

void OFFullScreenImportFriendsMessage::onImportFriendsPressed() {
    core::Ref<OFImportFriendsController> importer = OFPages::load<OFImportFriendsController>();
    if (!importer) return;
    // When this page stands inside a list page, the owner is the one on the navigation stack.
    ui::ViewController* host = m_owner ? m_owner : this;
    if (ui::NavigationController* stack = host->navigationController())
        stack->pushViewController(importer.get(), true);
    else
        core::log("OFFullScreenImportFriendsMessage: no navigation stack to show ImportFriends in");
}
