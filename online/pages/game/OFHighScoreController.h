#pragma once
// The high-score page: one leaderboard's scores.
//
// Online it has three time-scope tabs ("All Time", "Today", "This week")
// and, for the chosen scope, asks for two first pages at once, the
// player's friends' and everybody's; the rows show only when both have
// answered, merged into the server's sections with "Friends" second
// (OFGameCenter::combinedForLeaderboardId): "My Score", "Friends",
// "Everyone". Each load carries a generation: choosing another scope while
// a load runs starts the new scope's load at once, and any answer of a
// superseded load (or of a load that failed) is dropped, so a tab never
// shows another scope's scores. Offline the single tab "My Scores" lists
// the scores kept on the device.
//
// Rows (OFHighScoreCell, "HighScore"): "<rank>. <name>" and the score;
// distances in miles when the distance-unit option is 2 and kilometres
// otherwise (the option doubles as the location-sharing state). A tap on an
// online row that names a player opens that player's profile. The map
// button ("Mapping", loaded by name) shows when online, location sharing is
// not off (option not 1) and the client has a location.
//
// Under the player's own score ("My Score", ranked) a share row opens the
// posting page with a prepared line (OFHighScoreShare).
//
// A score of the local game that carries data shows a download button in
// its row (never on another game's board, never for a score without data);
// the score text ends 10 points before it. A tap shows the loading screen
// and downloads the data, which goes to the game's delegate
// (ZaruZudivDelegate::userDownloadedBlob through OFGameDelegates); a failed
// download alerts "Error!".
//
// Made by name: the controller loader's "HighScore" (OFGamePages); the
// opener sets the leaderboard and, when known, the game. The page asks
// the running client (ZaruZudiv::context()) whether it is online and
// where it is, and finds the running high-score service when its view
// loads; setClientContext, setService and setSource give it others (tests,
// scenes, benchmarks). With no service the load fails and the log says why.
//
// Ownership: the page holds its leaderboard, game, source and the two
// pages of the load under way; the context outlives the page. Main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/scores/OFHighScore.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFImageView;
class OFUserRelationshipIndicator;

class OFHighScoreController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "HighScore";
    static constexpr const char* kCellName = "HighScore";
    static constexpr const char* kHeaderName = "TabbedPageHeader";
    static constexpr const char* kMapButtonPicture = "OFMapButton.png";
    static constexpr const char* kAllTimeTab = "All Time";
    static constexpr const char* kTodayTab = "Today";
    static constexpr const char* kThisWeekTab = "This week";
    static constexpr const char* kOfflineTab = "My Scores";
    static constexpr const char* kNoScoresMessage = "No one has posted high scores for %@ yet.";
    static constexpr const char* kNoLocalScoresMessage =
        "All of your high scores for %@ will show up here. You have not posted any yet.";
    static constexpr const char* kDataErrorTitle = "Error!";
    static constexpr const char* kDataErrorMessage =
        "There was a problem downloading the data for this high score. Please try again later.";

    enum TimeScope : uint32_t { Day = 0, Week = 1, AllTime = 2 };
    // The interval in days sent for each scope (0: none).
    static constexpr uint32_t kTimeScopeDays[] = {1, 7, 0};

    // Where the scores come from (the running high-score service unless set).
    struct Source {
        std::function<void(const std::string& leaderboardId, const OFHighScoreService::PageQuery& query,
                           const OFDelegate& success, const OFDelegate& failure)>
            getPage;
        std::function<std::vector<core::Ref<OFHighScore>>(const std::string& leaderboardId)> localScores;
        // Fills the score's data (OFHighScoreService::downloadBlobForHighScore).
        std::function<void(OFHighScore& score, const OFDelegate& success, const OFDelegate& failure)>
            downloadBlob;
    };

    // Registers "OFHighScoreController" (the loader's "HighScore") with its
    // tab actions.
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;

    OFLeaderboard* leaderboard() const { return m_leaderboard.get(); }
    void setLeaderboard(OFLeaderboard* leaderboard) { m_leaderboard = core::keepAlive(leaderboard); }
    OFGameProfilePageInfo* gameProfileInfo() const { return m_gameProfileInfo.get(); }
    void setGameProfileInfo(OFGameProfilePageInfo* info) { m_gameProfileInfo = core::keepAlive(info); }
    void setService(OFHighScoreService* service);
    // The running (or given) high-score service; null with none or a Source.
    OFHighScoreService* service() const override { return m_service.get(); }
    void setSource(Source source) { m_source = std::move(source); }
    // Null: the running client's.
    void setClientContext(OFClientContext* context) { m_context = context; }
    OFClientContext& clientContext() const;

    TimeScope timeScope() const { return m_timeScope; }
    bool isLoadingInProcess() const { return m_loadingInProcess; }
    // Whether the load under way has everybody's page / the friends' page.
    bool hasGlobalAnswer() const { return m_globalResources != nullptr; }
    bool hasFriendsAnswer() const { return m_friendResources != nullptr; }
    // The map button on the navigation bar, while shown.
    bool showsMapButton();
    // Whether the rows' scores belong to the local game: no game was set, or
    // the set one is the local game's. Only those offer their data.
    bool showsLocalGamesScores();

    // ---- a score's data (the row's download button)
    // Only for a score with data: the loading screen, then the download.
    void downloadBlobForHighScore(OFHighScore& score);
    void onBlobDownloadedForHighScore(OFHighScore& score);
    void onBlobFailedDownloading();

    // ---- the tabs' actions
    void setTimeScopingAll() { chooseTimeScope(AllTime); }
    void setTimeScopingDay() { chooseTimeScope(Day); }
    void setTimeScopingWeek() { chooseTimeScope(Week); }
    void nullyMethod() {}
    void clickedMap();

    // ---- the base's hooks
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    bool allowPagination() override { return false; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::optional<std::string> tableHeaderControllerName() override { return std::string(kHeaderName); }
    void onTableHeaderCreated(ui::ViewController* header) override;
    std::string noDataFoundMessage() override { return m_noDataFoundMessage; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // The share row under the player's own score (OFHighScoreShare).
    std::optional<std::string> trailingCellControllerNameForSection(int section) override;
    using OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection;
    void onTrailingCellWasClickedForSection(int section) override;

protected:
    OFHighScoreController() = default;

private:
    void chooseTimeScope(TimeScope scope);
    void startOnlineLoad();
    void onPageLoaded(uint64_t generation, bool friends, OFPaginatedSeries* page);
    void onLoadFailed(uint64_t generation);
    void checkLoadFinished();
    // The shown board's id; empty without a board.
    std::string leaderboardId() const;

    core::Ref<OFLeaderboard> m_leaderboard;
    core::Ref<OFGameProfilePageInfo> m_gameProfileInfo;
    core::Ref<OFHighScoreService> m_service;
    Source m_source;
    OFClientContext* m_context = nullptr;  // not owned; null: the running client's
    std::string m_noDataFoundMessage;
    core::Ref<OFPaginatedSeries> m_friendResources;
    core::Ref<OFPaginatedSeries> m_globalResources;
    TimeScope m_timeScope = AllTime;
    TimeScope m_loadScope = AllTime;  // the scope of the load under way
    uint64_t m_generation = 0;        // the load whose answers are awaited
    bool m_loadingInProcess = false;
};

// One score: the player's picture, "<rank>. <name>", the distance when
// known, the score, the data's download button (a local game's score with
// data) and the disclosure arrow (online).
class OFHighScoreCell : public OFTableCellHelper {
public:
    static constexpr float kHeight = 52;
    static constexpr const char* kDataButtonPicture = "OFHighScoreDataButton.png";
    static constexpr double kKilometresPerMile = 1.6093444978925633;

    static core::Ref<OFHighScoreCell> cell();
    bool hasConstantHeight() const override { return true; }
    bool wantsToConfigureSelf() const override { return true; }
    void configureSelf(bool leading, bool trailing, bool odd) override;
    void onResourceChanged(core::Object* record) override;

    // "%.2f miles away" under distance unit 2, else in kilometres ("kms");
    // none for an unknown distance (0).
    static std::optional<std::string> distanceText(double miles, int64_t distanceUnit);

    ui::Label* nameLabel() const { return m_nameLabel.get(); }
    ui::Label* distLabel() const { return m_distLabel.get(); }
    ui::Label* scoreLabel() const { return m_scoreLabel.get(); }
    ui::ImageView* disclosureIndicator() const { return m_disclosureIndicator.get(); }
    ui::Button* downloadBlobButton() const { return m_downloadBlobButton.get(); }
    // The button's action: the owning high-score page downloads the row's
    // score's data.
    void downloadBlobClicked();

protected:
    OFHighScoreCell() = default;

private:
    bool isOnline() const;
    // The button may show: this row's page shows the local game's scores.
    bool mayShowDownloadButton() const;
    void placeLabels(bool withDistance);

    core::Ref<OFImageView> m_profilePictureView;
    core::Ref<ui::Label> m_nameLabel;
    core::Ref<ui::Label> m_distLabel;
    core::Ref<ui::Label> m_scoreLabel;
    core::Ref<ui::ImageView> m_disclosureIndicator;
    core::Ref<ui::Button> m_downloadBlobButton;
    core::Ref<OFUserRelationshipIndicator> m_relationshipIndicator;
    core::Ref<OFHighScore> m_score;
};
