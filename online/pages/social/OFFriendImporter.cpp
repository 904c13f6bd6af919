/*
 * Runs a friend import as a chain of asynchronous requests for a page it points to but does not
 * own. importFromSocialNetwork stores the network's credential type and login page name, then asks
 * for the player's credentials; the answer either starts the import or pushes the login page. Both
 * outcomes of the import end in pushCompleteControllerWithMessage, and whatever is shown goes
 * through pushOnControllersStack. The call-backs keep the importer alive, while a null
 * m_controller tells them that the page has gone.
 */
#include "online/pages/social/OFFriendImporter.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/OFPages.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/pages/social/OFFindUserController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/NavigationController.h"

// Searches depth first, since a series may hold records directly or sections that have a series of
// their own. With one section holding a "twitter" record, asking for "twitter" returns true from
// the inner call, while "fbauth" runs through both levels and returns false. A section without a
// page is skipped.
bool OFFriendImporter::holdsCredentialOfType(const OFPaginatedSeries& series, const std::string& type) {
    for (const auto& object : series) {
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(object.get())) {
            if (section->page && holdsCredentialOfType(*section->page, type)) return true;
        } else if (auto* credential = dynamic_cast<OFUsersCredential*>(object.get())) {
            if (credential->credentialType() == type) return true;
        }
    }
    return false;
}

core::Ref<OFFriendImporter> OFFriendImporter::friendImporterWithController(ui::ViewController* controller) {
    core::Ref<OFFriendImporter> importer(new OFFriendImporter);
    // Set directly and not through setController, which would also mark the page as hosting the
    // buttons and so change where OK returns to.
    importer->m_controller = controller;
    return importer;
}

OFUsersCredentialService* OFFriendImporter::service() {
    // Looked up on first use and then kept, so a service given earlier wins. The result is still
    // null when no such service is running, and the lookup is tried again on the next call.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFUsersCredentialService>());
    return m_service.get();
}

void OFFriendImporter::importFromFanbase() {
    importFromSocialNetwork("fbauth", "FanbaseAccountLogin");
}

void OFFriendImporter::importFromTwitter() {
    importFromSocialNetwork("twitter", "TwitterAccountLogin");
}

void OFFriendImporter::importFromSocialNetwork(const char* credentialType, const char* linkControllerName) {
    // Kept in members because the answers arrive after this method has returned and need both
    // names then.
    m_credentialType = credentialType;
    m_linkCredentialControllerName = linkControllerName;
    if (auto* page = dynamic_cast<OFViewController*>(m_controller)) page->showLoadingScreen();
    OFUsersCredentialService* credentials = service();
    if (!credentials) {
        core::log("OFFriendImporter: no credential service is running; the import fails");
        importFriendsFailed();
        return;
    }
    // The captured reference keeps the importer alive until the call-backs are released, even if
    // the page drops its own reference in the meantime.
    const core::Ref<OFFriendImporter> self = core::keepAlive(this);
    auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
        [self](OFPaginatedSeries* series) { self->onUsersCredentialsDownloaded(series); },
        [self](const OFFailure&) { self->importFriendsFailed(); });
    credentials->getIndex(true, bridge->onSuccess(), bridge->onFailure());
}

void OFFriendImporter::onUsersCredentialsDownloaded(OFPaginatedSeries* credentials) {
    if (!m_controller) return;
    // A null series is handled like one without the credential: the player is offered the login
    // page.
    if (credentials && holdsCredentialOfType(*credentials, m_credentialType)) {
        // Built before the request so that importFriendsSucceeded has it ready. Where a type has
        // no display name the type itself goes into the text, as in "your fbauth friends".
        m_importCompleteMessage = core::withObject(
            "Allow some time for us to find your %@ friends with ZaruZudiv. "
            "Any matches will appear in the friends tab.",
            OFUsersCredential::getDisplayNameForCredentialType(m_credentialType).value_or(m_credentialType));
        const core::Ref<OFFriendImporter> self = core::keepAlive(this);
        auto bridge =
            OFCallbackBridge<core::Object>::make([self](core::Object*) { self->importFriendsSucceeded(); },
                                                 [self](const OFFailure&) { self->importFriendsFailed(); });
        service()->importFriendsFromCredentialType(m_credentialType, bridge->onSuccess(),
                                                   bridge->onFailure());
        return;
    }
    // Not linked yet: offer the network's login page to link it.
    hideLoadingScreen();
    core::Ref<ui::ViewController> login = OFControllerLoader::loadWithParamsDictionary(
        m_linkCredentialControllerName, {{"addingAdditionalCredential", "true"}});
    // The loading screen is already hidden at this point, so the player is simply back on the page
    // when no login page loads.
    if (!login) {
        core::log("OFFriendImporter: no page answers %s; %s stays unlinked",
                  m_linkCredentialControllerName.c_str(), m_credentialType.c_str());
        return;
    }
    pushOnControllersStack(login.get());
}

void OFFriendImporter::importFriendsSucceeded() {
    if (!m_controller) return;
    hideLoadingScreen();
    pushCompleteControllerWithMessage(m_importCompleteMessage, "Finding Friends");
}

// Shared end for a missing service, a failed credential request and a failed import; each of them
// leaves the loading screen up until here.
void OFFriendImporter::importFriendsFailed() {
    if (!m_controller) return;
    hideLoadingScreen();
    pushCompleteControllerWithMessage(kImportFailedMessage, "Error");
}

void OFFriendImporter::findByName() {
    core::Ref<OFFindUserController> search = OFPages::load<OFFindUserController>();
    if (!search) return;
    search->setTitle("Find User");
    pushOnControllersStack(search.get());
}

void OFFriendImporter::pushCompleteControllerWithMessage(const std::string& message,
                                                         const std::string& title) {
    // Two titles are in play: "Find Friends" is handed to the message screen as it is made, while
    // `title` becomes the controller's own title below.
    core::Ref<OFShowMessageAndReturnController> screen =
        OFShowMessageAndReturnController::messageWithTitle("Find Friends", message);
    if (!screen) return;
    screen->setTitle(title);
    screen->view();  // its continue button comes with its view
    if (ui::Button* button = screen->continueButton())
        for (ui::ControlState state : {ui::ControlStateBit::Normal, ui::ControlStateBit::Highlighted,
                                       ui::ControlStateBit::Disabled, ui::ControlStateBit::Selected})
            button->setTitle("OK", state);
    // OK returns to where the player asked for the import: the host that
    // shows the buttons inside itself, else the page under the pushed page
    // that holds them.
    ui::NavigationController* stack = m_controller ? m_controller->navigationController() : nullptr;
    // The return target has to be worked out before the push below, while the asking page's stack
    // does not yet contain the message.
    if (stack && m_controllerHostsButtons) {
        screen->setControllerToPopTo(m_controller);
    } else if (stack && stack->viewControllers().size() > 1) {
        const auto& pages = stack->viewControllers();
        // With pages [A, B] the size is 2, so index 0 picks A, the page under the top one. The
        // size check above keeps the subtraction from going below zero; with a single page no
        // target is set.
        screen->setControllerToPopTo(pages[pages.size() - 2].get());
    }
    pushOnControllersStack(screen.get());
}

void OFFriendImporter::pushOnControllersStack(ui::ViewController* page) {
    // A page that has gone and a page outside a navigation stack end the same way: the push is
    // logged and dropped.
    ui::NavigationController* stack = m_controller ? m_controller->navigationController() : nullptr;
    if (!stack) {
        core::log("OFFriendImporter: the page is in no navigation stack; nothing is pushed");
        return;
    }
    stack->pushViewController(page, true);
}

void OFFriendImporter::hideLoadingScreen() {
    // The controller may be a plain view controller without a loading screen, or null; the cast
    // gives null for both and nothing happens.
    if (auto* page = dynamic_cast<OFViewController*>(m_controller)) page->hideLoadingScreen();
}
