#include "online/client/front/OFClientContext.h"

#include <charconv>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFUser.h"

namespace {

OFClientContext* g_current = nullptr;

}  // namespace

std::string OFClientContext::localUserId() {
    std::string id = lastLoggedInUserId();
    return OFUserIdValue(id) > 0 ? id : std::string();
}

core::Ref<OFUser> OFClientContext::localUser() {
    return nullptr;
}

core::Ref<OFGameProfilePageInfo> OFClientContext::localGameProfileInfo() {
    return nullptr;
}

void OFClientContext::addBootstrapDelegates(std::function<void(std::function<void()>)>,
                                            std::function<void()> failed) {
    if (failed) failed();
}

bool OFClientContext::firstShowingOf(std::string_view notice) {
    return m_noticesShown.emplace(notice).second;
}

double OFClientContext::lastAnnouncementDate() {
    return -62135596800.0;  // the distant past: year 1
}

OFClientContext* OFClientContext::current() {
    return g_current;
}

void OFClientContext::setCurrent(OFClientContext* context) {
    g_current = context;
}

std::string OFClientContext::currentClientApplicationId() {
    return g_current ? g_current->clientApplicationId() : std::string();
}

bool OFClientContext::currentIsOnline() {
    return g_current && g_current->isOnline();
}

std::string OFClientContext::currentLocalUserId() {
    return g_current ? g_current->localUserId() : std::string();
}

core::Ref<OFUser> OFClientContext::currentLocalUser() {
    return g_current ? g_current->localUser() : nullptr;
}

int64_t OFUserIdValue(const std::string& userId) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(userId.data(), userId.data() + userId.size(), value);
    return error == std::errc() && end == userId.data() + userId.size() && value > 0 ? value : 0;
}
