/*
 * Reads a refused request's reply, loads a screen for each credential it names, and links those
 * screens into a chain. Each screen gets the notice data, the last one gets the request, and the
 * first one is presented. Nothing is configured or shown until at least one usable screen has been
 * found.
 */
#include "online/dashboard/dashboard/OFExtendedCredentialFlow.h"

#include "online/client/net/OFActionRequest.h"
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "platform/core/Log.h"

namespace {

// The screen `name` when the reply's `element` asks for extended
// credentials ("extended_credentials"); null otherwise (a missing screen is
// logged).
core::Ref<ui::ViewController> credentialScreenFor(const std::string& replyBody, const char* element,
                                                  const char* name) {
    // The element's text must match exactly; other text means this credential is not asked for,
    // and no screen is loaded.
    if (OFDashboard::elementTextOfReply(replyBody, element) != "extended_credentials") return nullptr;
    core::Ref<ui::ViewController> screen = OFDashboard::loadController(name);
    if (screen && !dynamic_cast<OFExtendedCredentialScreen*>(screen.get())) {
        core::log("Online client: %s is no extended-credential screen", name);
        return nullptr;
    }
    return screen;
}

OFExtendedCredentialScreen* asCredentialScreen(ui::ViewController* screen) {
    // Null when the screen is of another kind. Results of credentialScreenFor have already passed
    // this cast, so launch uses the answer unchecked once the screen itself is known to be
    // non-null.
    return dynamic_cast<OFExtendedCredentialScreen*>(screen);
}

}  // namespace

bool OFExtendedCredentialFlow::launch(OFActionRequest& request, const std::string& replyBody,
                                      core::Object* noticeUserData) {
    core::Ref<ui::ViewController> twitter =
        credentialScreenFor(replyBody, "errors.TwitterCredential", "TwitterExtendedCredential");
    core::Ref<ui::ViewController> fanbase =
        credentialScreenFor(replyBody, "errors.FbauthCredential", "FanbaseExtendedCredential");
    if (!twitter && !fanbase) {
        core::log("Online client: a request needs extended credentials no screen asks for");
        return false;
    }
    for (ui::ViewController* screen : {twitter.get(), fanbase.get()})
        if (screen) asCredentialScreen(screen)->setSocialNotification(noticeUserData);
    // The last screen of the chain holds the request.
    asCredentialScreen(fanbase ? fanbase.get() : twitter.get())->setRequestRequiringCredential(&request);
    if (twitter && fanbase) asCredentialScreen(twitter.get())->setNextController(fanbase.get());
    // The local references are released on return, so a screen outlives this call only if
    // something else holds it.
    ui::ViewController* first = twitter ? twitter.get() : fanbase.get();
    // Both conditions are needed for the first branch: without a root controller there is nothing
    // to present on, and the overlay is used instead.
    if (OFDashboard::isShowingFullScreen() && OFDashboard::getRootController())
        OFDashboard::getRootController()->presentNonFullScreenModalViewController(first, true);
    else
        OFDashboard::presentModalOverlay(first);
    return true;
}
