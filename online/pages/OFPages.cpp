/*
 * Gathers the page registrations of the eight dashboard areas into one call, and holds the untyped
 * half of OFPages::load, so that the header's templates need neither the loader nor the log.
 */
#include "online/pages/OFPages.h"

#include <string>

#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/account/OFAccountPages.h"
#include "online/pages/community/OFCommunityPages.h"
#include "online/pages/game/OFGamePages.h"
#include "online/pages/invites/OFInvitePages.h"
#include "online/pages/messaging/OFMessagingPages.h"
#include "online/pages/shell/OFShellPages.h"
#include "online/pages/social/OFSocialPages.h"
#include "online/pages/web/OFWebPages.h"
#include "platform/core/Log.h"

void OFPages::registerClasses(ui::ClassRegistry& registry) {
    OFAccountPages::registerClasses(registry);
    OFCommunityPages::registerClasses(registry);
    OFGamePages::registerClasses(registry);
    OFInvitePages::registerClasses(registry);
    OFMessagingPages::registerClasses(registry);
    OFShellPages::registerClasses(registry);
    OFSocialPages::registerClasses(registry);
    OFWebPages::registerClasses(registry);
}

core::Ref<ui::ViewController> OFPages::detail::loadNamed(std::string_view name) {
    return OFControllerLoader::load(std::string(name));
}

// A null `made` means that nothing was loaded; otherwise the dynamic_cast in load<P> failed.
void OFPages::detail::reportMissing(std::string_view name, const ui::ViewController* made) {
    // The %.*s with an explicit length is needed because a string_view need not end in a null
    // character.
    if (made)
        core::log("OFPages: the page named %.*s is of another class", int(name.size()), name.data());
    else
        core::log("OFPages: no page named %.*s", int(name.size()), name.data());
}
