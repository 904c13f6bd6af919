#pragma once
// The leaderboard list: one game's leaderboards, one row each
// (OFLeaderboardCell, "Leaderboard"), from the leaderboard service (the
// server online, the stored list offline). A tap opens the board's
// high-score page ("HighScore") with the same game. Shown in the context of
// a compared player, the request names that player too; the row map is
// rebuilt when the page goes from not compared to compared or back.
//
// Made by name: the controller loader's "Leaderboard" (OFGamePages). The
// game is set before the page is pushed (setGameProfileInfo; none means the
// local game). The page finds the running leaderboard service when its view
// loads; setFetch gives it another source (scenes, benchmarks). With
// neither, the load fails and the log says why.
//
// Ownership: the page holds its game and its source. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFLeaderboard;
class OFLeaderboardService;

class OFLeaderboardController : public OFTableSequenceControllerHelper, public OFProfileFrame {
public:
    static constexpr const char* kName = "Leaderboard";
    static constexpr const char* kCellName = "Leaderboard";
    // The bar's title unless the opener gave one.
    static constexpr const char* kTitle = "Leaderboards";
    static constexpr const char* kNoLeaderboardsMessage = "There are no leaderboards for %@";

    // Where the list comes from: (application id or "" for the local game,
    // compared player's id or "", success with a series, failure).
    using Fetch = std::function<void(const std::string& applicationId, const std::string& comparedUserId,
                                     const OFDelegate& success, const OFDelegate& failure)>;

    // Registers "OFLeaderboardController" (the loader's "Leaderboard").
    static void registerClasses(ui::ClassRegistry& registry);
    // What a dashboard launch pushes for the name after a leaderboard list
    // (OFDashboardState::setLaunchEntryAfter): the scores page of the board
    // of that id in `leaderboards` for the list's game, as a tap on its row
    // opens it; null when no board has the id; nothing when `previous` is no
    // leaderboard list (the name is then a screen's name).
    static std::optional<core::Ref<ui::ViewController>> scoresPageAfter(ui::ViewController& previous,
                                                                        const std::string& leaderboardId,
                                                                        OFLeaderboardService* leaderboards);

    bool initWithStyle(ui::TableViewStyle style) override;
    OFGameProfilePageInfo* gameProfileInfo() const { return m_gameProfileInfo.get(); }
    void setGameProfileInfo(OFGameProfilePageInfo* info) { m_gameProfileInfo = core::keepAlive(info); }
    void setService(OFLeaderboardService* service);
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // Whether the last request named a compared player.
    bool isComparison() const { return m_isComparison; }

    void viewDidLoad() override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    bool allowPagination() override { return false; }
    std::string noDataFoundMessage() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void profileUsersChanged(OFUser*, OFUser*) override { reloadDataFromServer(); }

protected:
    OFLeaderboardController() = default;

private:
    // The scores page of `leaderboard` for this list's game; null (logged)
    // when the page cannot be made.
    core::Ref<ui::ViewController> scoresPage(OFLeaderboard& leaderboard) const;

    core::Ref<OFGameProfilePageInfo> m_gameProfileInfo;
    Fetch m_fetch;
    bool m_isComparison = false;
};

// One leaderboard: its name beside the leaderboard icon, 44 points high,
// on a light row.
class OFLeaderboardCell : public OFTableCellHelper {
public:
    static core::Ref<OFLeaderboardCell> cell();
    bool hasConstantHeight() const override { return true; }
    bool wantsToConfigureSelf() const override { return true; }
    void configureSelf(bool leading, bool trailing, bool odd) override;
    void onResourceChanged(core::Object* record) override;
    ui::Label* titleLabel() const { return m_titleLabel.get(); }

protected:
    OFLeaderboardCell() = default;

private:
    core::Ref<ui::ImageView> m_leaderboardIcon;
    core::Ref<ui::Label> m_titleLabel;
};
