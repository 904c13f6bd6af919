// The child of the durability test: opens the offline store of a logged-in
// player while the server is down (no connection at all), unlocks the given
// achievements one after another and prints each id once its unlock is
// stored, until it is killed.
//
//   online_services_unlock_child DATABASE USER_ID FIRST_ID COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFUser.h"
#include "online/services/store/OFOfflineService.h"
#include "platform/core/RunLoop.h"

namespace {

// Approved, offline, one logged-in player; no banners.
class ChildState : public OFClientContext {
public:
    explicit ChildState(std::string id) : userId(std::move(id)), user(OFUser::user()) {
        user->setResourceId(userId);
    }
    bool hasUserApprovedOnlineFeatures() override { return true; }
    bool isOnline() override { return false; }
    std::string lastLoggedInUserId() override { return userId; }
    core::Ref<OFUser> localUser() override { return user; }
    void setLocalUser(OFUser* u) override { user = core::keepAlive(u); }

    std::string userId;
    core::Ref<OFUser> user;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATABASE USER_ID FIRST_ID COUNT\n", argv[0]);
        return 2;
    }
    core::RunLoop::initMain();
    ChildState state(argv[2]);
    OFOfflineService store(state, OFOfflineService::Options{argv[1], "1.0.0", ""});
    if (!store.isOpen()) return 1;
    const long first = std::strtol(argv[3], nullptr, 10);
    const long count = std::strtol(argv[4], nullptr, 10);
    for (long id = first; id < first + count; ++id) {
        const std::string achievement = std::to_string(id);
        store.achievements().updateAchievement(achievement, 100.0, false, OFDelegate(), OFDelegate());
        if (store.achievements().getPercentComplete(achievement, state.userId) == 100.0) {
            std::printf("%s\n", achievement.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
