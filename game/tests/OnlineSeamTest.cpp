// The game's online seam without a stand-in: an achievement report reaches
// the offline store (stored once, pending, with its banner), repeated
// reports of the same achievement every frame store nothing more, and with
// no store open a report is dropped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/Achievements.h"
#include "game/Online.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"
#include "platform/core/RunLoop.h"

namespace {

namespace fs = std::filesystem;

TEST(OnlineSeam, AchievementReportsReachTheOfflineStoreOnce) {
    core::RunLoop::initMain();
    const fs::path folder = fs::temp_directory_path() / ("online-seam-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    game::online().reportAchievement(game::kAchievement100Km, 100.0);  // no store: dropped
    {
        servicestesting::TestClientState state;
        state.logIn("7");
        OFOfflineService store(state, {(folder / "ruzez_offline").string(), "1.0.0", ""});
        store.setRegistered(true);
        for (int frame = 0; frame < 3; ++frame)
            game::online().reportAchievement(game::kAchievement100Km, 100.0);
        EXPECT_EQ(store.achievements().getPercentComplete(game::kAchievement100Km, "7"), 100.0);
        EXPECT_EQ(state.banners, std::vector<std::string>{"achievement:none:100"});
        store.setRegistered(false);
    }
    fs::remove_all(folder);
}

}  // namespace
