#pragma once
// The games pages: one paged table ("PlayedGame") in three scopes, and the
// Games tab's root ("GameDiscovery") built on it.
//
//   scope 0  a player's games (the stack's context user), with the tabs
//            "All Games" / "Favorite Games" and 10 games a page
//   scope 1  the games the local player's friends play
//   scope 2  a named discovery page of the game-discovery service:
//            categories, news items, banners and games
//
// A discovery reply may carry a section identified "banner_frame_content":
// it is taken out of the list and its first record becomes the banner the
// framed stack shows in its strip ("GameDiscoveryImageHyperlink"); a reply
// without one clears the banner.
//
// Taps: an owned game opens its profile (compared with the context user),
// another game its description (store placement
// "playedGameController_<page>_<row>"), a news item its web page, a
// category another discovery page ("PlayedGame" by name) or, for the
// friend-finding category, "ImportFriends" (the list reloads when the
// player comes back).
//
// The discovery page "ruzez_five" reshuffles its picks on a shake of the
// device (a burst of strong readings both ways on one axis within the last
// ten, watched at 0.1 s while the page is on screen; the accelerometer's
// interval and delegate are put back when it leaves) and on its "Shuffle"
// button. After a shake the watch pauses until the reload's loading screen
// has gone and one more second has passed.
//
// The services are the running client's (looked up when the view loads);
// setServices gives others (tests), setSource answers without a server
// (scenes, benchmark). Ownership: the page holds its services,
// banner record and timer; the accelerometer holds the page weakly. Main
// thread only.
#include <functional>
#include <optional>
#include <string>

#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "platform/core/Timer.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/Accelerometer.h"

class OFPlayedGameController : public OFTableSequenceControllerHelper,
                               public OFBannerProvider,
                               public OFProfileFrame,
                               public ui::AccelerometerDelegate {
public:
    enum Scope : int { kPlayersGames = 0, kFriendsGames = 1, kDiscoveryPage = 2 };

    static constexpr const char* kName = "PlayedGame";
    static constexpr const char* kBannerSectionIdentifier = "banner_frame_content";
    static constexpr const char* kBannerCellName = "GameDiscoveryImageHyperlink";
    static constexpr const char* kShakePageName = "ruzez_five";
    static constexpr const char* kFindFriendsAction = "what_are_my_friends_playing_find_friends";
    static constexpr const char* kShuffleTitle = "Shuffle";
    static constexpr const char* kAllGamesTab = "All Games";
    static constexpr const char* kFavoriteGamesTab = "Favorite Games";
    static constexpr double kShakeUpdateInterval = 0.1;
    static constexpr double kShakePause = 1.0;
    static constexpr int kGamesPerPage = 10;

    // Registers "OFPlayedGameController" (properties "scope",
    // "targetDiscoveryPageName") and "OFGameDiscoveryController".
    static void registerClasses(ui::ClassRegistry& registry);

    // Answers a page's request instead of the services (scenes, benchmark).
    using Source = std::function<void(uint32_t page, const OFDelegate& success, const OFDelegate& failure)>;

    bool initWithStyle(ui::TableViewStyle style) override;
    void setServices(OFClientApplicationService* games, OFGameDiscoveryService* discovery);
    void setSource(Source source) { m_source = std::move(source); }

    int scope() const { return m_scope; }
    void setScope(int scope) { m_scope = scope; }
    const std::string& targetDiscoveryPageName() const { return m_targetDiscoveryPageName; }
    // Also makes the page a discovery page (scope 2).
    void setTargetDiscoveryPageName(std::string name);
    bool inFavoriteTab() const { return m_inFavoriteTab; }
    bool reloadWhenShownNext() const { return m_reloadWhenShownNext; }
    core::Object* headerBannerResource() const { return m_headerBannerResource.get(); }
    // Shakes are being watched (the "ruzez_five" page on screen, not paused).
    bool isWatchingShakes() const { return m_enableShake; }

    // ---- actions
    void onAllGamesSelected();
    void onFavoriteGamesSelected();
    void ruzezFiveShuffle();

    // ---- page hooks
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void hideLoadingScreen() override;
    bool usePlainTableSectionHeaders() override { return true; }
    std::optional<std::string> tableHeaderControllerName() override;
    void onTableHeaderCreated(ui::ViewController* header) override;
    std::optional<std::string> leadingCellControllerNameForSection(int section) override;
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, int section) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    std::string noDataFoundMessage() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void profileUsersChanged(OFUser*, OFUser*) override { reloadDataFromServer(); }

    // ---- the banner strip
    bool isBannerAvailableNow() override { return m_headerBannerResource != nullptr; }
    std::string bannerCellControllerName() override { return kBannerCellName; }
    core::Object* getBannerResource() override { return m_headerBannerResource.get(); }
    void onBannerClicked() override;

    // ---- shakes
    void accelerometer(ui::Accelerometer* accelerometer, const ui::Acceleration& acceleration) override;

protected:
    OFPlayedGameController() = default;
    ~OFPlayedGameController() override;

    OFClientApplicationService* gamesService() const { return m_gamesService.get(); }
    OFGameDiscoveryService* discoveryService() const { return m_discoveryService.get(); }
    // Logs the missing service and fails the load.
    static void failWithoutService(const char* service, const OFDelegate& failure);
    // True when a source is set (it has been asked for `page`).
    bool answeredBySource(uint32_t page, const OFDelegate& success, const OFDelegate& failure);

private:
    bool isShakePage() const { return m_targetDiscoveryPageName == kShakePageName; }
    void openGame(core::Object* record, const ui::IndexPath* path, const std::string& placement);
    void openCategory(core::Object* record, const ui::IndexPath* path);
    void deselect(const ui::IndexPath* path);
    void restoreAccelerometer();

    int m_scope = kPlayersGames;
    std::string m_targetDiscoveryPageName;
    core::Ref<core::Object> m_headerBannerResource;
    bool m_inFavoriteTab = false;
    bool m_reloadWhenShownNext = false;
    bool m_enableShake = false;
    bool m_ownsAccelerometer = false;
    double m_defaultUpdateInterval = ui::Accelerometer::kDefaultUpdateInterval;
    ui::AccelerometerDelegate* m_defaultDelegate = nullptr;
    ui::ShakeDetector m_shakeReadings;
    core::Ref<core::Timer> m_enableShakeTimer;
    core::Ref<OFClientApplicationService> m_gamesService;
    core::Ref<OFGameDiscoveryService> m_discoveryService;
    Source m_source;
};

// The Games tab's root: the discovery index (the categories), a discovery
// page with an empty name on every appearance, and a footer inviting the
// player to the service's web site for more games.
class OFGameDiscoveryController : public OFPlayedGameController {
public:
    static constexpr const char* kName = "GameDiscovery";
    static constexpr const char* kNoCategoriesMessage =
        "No game categories were found. This is probably an error.";
    static constexpr const char* kFooterText = "Visit www.zaruzudiv.com for more games!";
    static constexpr float kFooterHeight = 32;

    bool initWithStyle(ui::TableViewStyle style) override;
    void viewWillAppear(bool animated) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return kNoCategoriesMessage; }
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;

protected:
    OFGameDiscoveryController() = default;
    friend class OFPlayedGameController;

private:
    void showFooter();
};
