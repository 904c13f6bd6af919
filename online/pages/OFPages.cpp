#include "online/pages/OFPages.h"

#include "online/pages/account/OFAccountPages.h"
#include "online/pages/community/OFCommunityPages.h"
#include "online/pages/game/OFGamePages.h"
#include "online/pages/invites/OFInvitePages.h"
#include "online/pages/messaging/OFMessagingPages.h"
#include "online/pages/shell/OFShellPages.h"
#include "online/pages/social/OFSocialPages.h"
#include "online/pages/web/OFWebPages.h"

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
