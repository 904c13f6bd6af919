#pragma once
// Imports the local player's friends from a social network ("fbauth" for
// Fanbase, "twitter") through the server, for a page that owns it:
//
//   1. shows the page's loading screen and asks for the player's linked
//      credentials (OFUsersCredentialService::getIndex);
//   2. with the network among them, asks the server to import its friends
//      and pushes "ShowMessageAndReturn" titled "Finding Friends" (or
//      "Error" when either request fails) on the page's stack;
//   3. without it, pushes the network's login page ("FanbaseAccountLogin",
//      "TwitterAccountLogin", by name with "addingAdditionalCredential" =
//      true) so the player links it first; no import is asked for.
// findByName pushes the user search page ("FindUser"). Pages that do not
// exist yet load as null (logged) and nothing is pushed.
//
// Ownership: the page owns the importer and is not retained by it; the page
// calls controllerDealloced() as it goes, after which every answer still on
// its way does nothing. The service is looked up when an import starts
// (setService overrides it). Main thread only.
#include <string>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/services/users/OFUsersCredentialService.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/navigation/ViewController.h"

class OFPaginatedSeries;

class OFFriendImporter : public core::Object {
public:
    static constexpr const char* kImportFailedMessage =
        "An error occured when trying to import your friends. Please try again later.";

    static core::Ref<OFFriendImporter> friendImporterWithController(ui::ViewController* controller);
    // Whether the credentials (sections of them, or the records) hold one of
    // `type` ("fbauth", "twitter").
    static bool holdsCredentialOfType(const OFPaginatedSeries& series, const std::string& type);

    void importFromFanbase();
    void importFromTwitter();
    void findByName();
    void controllerDealloced() { m_controller = nullptr; }
    ui::ViewController* controller() const { return m_controller; }
    // A host that shows the import buttons inside itself (the friends
    // list's empty view): the import pushes on its stack, and OK on the
    // message at the end returns to the host itself.
    void setController(ui::ViewController* controller) {
        m_controller = controller;
        m_controllerHostsButtons = true;
    }
    void setService(OFUsersCredentialService* service) { m_service = core::keepAlive(service); }

    const std::string& credentialType() const { return m_credentialType; }
    const std::string& importCompleteMessage() const { return m_importCompleteMessage; }

    // The steps' answers (public for the call-backs).
    void onUsersCredentialsDownloaded(OFPaginatedSeries* credentials);
    void importFriendsSucceeded();
    void importFriendsFailed();

protected:
    OFFriendImporter() = default;

private:
    void importFromSocialNetwork(const char* credentialType, const char* linkControllerName);
    void pushCompleteControllerWithMessage(const std::string& message, const std::string& title);
    void pushOnControllersStack(ui::ViewController* page);
    void hideLoadingScreen();
    OFUsersCredentialService* service();

    ui::ViewController* m_controller = nullptr;  // not owned
    bool m_controllerHostsButtons = false;       // set by setController
    std::string m_importCompleteMessage;
    std::string m_credentialType;
    std::string m_linkCredentialControllerName;
    core::Ref<OFUsersCredentialService> m_service;
};
