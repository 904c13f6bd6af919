#pragma once
// Sample records made in memory, shared by the scenes, the dashboard's and
// the pages' tests and the benchmarks, so each shows the same realistic
// data without a server: plain player lists, and a leaderboard of drivers in
// the shape the test server's seeded high-score list has (95 drivers, 25 a
// page, best first). OFSampleLeaderboardController lists the leaderboard
// (or any pages given to it), answering every request at once.
//
// Main thread only (records and pages are UI-side objects).
#include <cstdint>
#include <functional>
#include <string>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"

namespace OFDashboardSamples {

inline constexpr uint32_t kLeaderboardSize = 95;
inline constexpr uint32_t kLeaderboardPageSize = 25;

// A player with id `id`, named "player <id>".
core::Ref<OFUser> player(int id);
// A player as the player banner shows them: id, name, gamer score, the
// game they last played and whether they are online now.
core::Ref<OFUser> bannerPlayer(int id, std::string name, uint32_t gamerScore, std::string lastPlayedGame,
                               bool online);
// `count` players counting down from `from` (from, from - 1, …), no header.
core::Ref<OFPaginatedSeries> players(int from, int count);

// The driver ranked `rank` (from 1) of a board of `total`: id
// total + 1 - rank, named "<rank>. Driver <rank>   <id × 37> Kms".
core::Ref<OFUser> leaderboardDriver(uint32_t rank, uint32_t total = kLeaderboardSize);
// Page `page` (from 1) of a board of `total` drivers, `perPage` a page,
// with its page header.
core::Ref<OFPaginatedSeries> leaderboardPage(uint32_t page, uint32_t total = kLeaderboardSize,
                                             uint32_t perPage = kLeaderboardPageSize);

// The game's profile record as the service sends it for this game: id
// "623", "Varnotrek" ("Varnotrek" short), with leaderboards, achievements
// and challenges, owned by the local player.
core::Ref<OFGameProfilePageInfo> gameProfileInfo();

}  // namespace OFDashboardSamples

// A record row: the player's name on white, 44 points high ("Score").
class OFSampleLeaderboardCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "Score";
    static core::Ref<OFSampleLeaderboardCell> cell();
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

protected:
    OFSampleLeaderboardCell() = default;
};

// A paged list of OFSampleLeaderboardCell rows. Every request is answered
// before it returns, with `pages(page)` (the first page for the index
// request); by default the sample leaderboard's pages.
class OFSampleLeaderboardController : public OFTableSequenceControllerHelper {
public:
    using Pages = std::function<core::Ref<OFPaginatedSeries>(uint32_t page)>;
    static core::Ref<OFSampleLeaderboardController> controllerWithPages(Pages pages = nullptr);

    bool initWithStyle(ui::TableViewStyle style) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return "No data results were found"; }

protected:
    OFSampleLeaderboardController() = default;

private:
    Pages m_pages;
};

// The sample leaderboard as a page about a player: in a framed stack it
// shows the player banner ("PlayerBanner") for the player whose context it
// was pushed in; a click on the banner is counted.
class OFSamplePlayerPage : public OFSampleLeaderboardController, public OFBannerProvider {
public:
    static core::Ref<OFSamplePlayerPage> page();

    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    core::Object* getBannerResource() override;
    void onBannerClicked() override { ++m_bannerClicks; }
    int bannerClicks() const { return m_bannerClicks; }

protected:
    OFSamplePlayerPage() = default;

private:
    int m_bannerClicks = 0;
};
