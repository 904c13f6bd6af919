#pragma once
// One challenge ("ChallengeDetail"): the challenge in the header
// (OFChallengeDetailHeaderController) and the players who received it,
// each an OFChallengeDetailCell row; a row opens that player's profile.
// The opener sets challengeId, clientApplicationId, list (0 pending, 1
// history) and challengeCompleted by name.
//
// Starting (acceptChallenge, the header's button): a single-attempt
// challenge first warns "One Shot Challenge"; a challenge with game data
// downloads it. The challenge starts once, when both the warning is
// dismissed and the data has come (whichever ends last): the dashboard
// closes and the game's challenge delegate hears userLaunchedChallenge with
// the player's copy and the data, asked first whether it implements it
// (without a delegate that does, only the loading screen goes). A failed
// download shows "Error downloading data" and starts nothing; a press while
// a start is under way is ignored.
//
// The page finds the running challenge service when its view loads;
// setService gives it another (tests). It holds its service, the open
// warning and the downloaded data until the start. Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/challenges/OFChallengeService.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFChallengeDetailController : public OFTableSequenceControllerHelper, public ui::AlertViewDelegate {
public:
    static constexpr const char* kName = "ChallengeDetail";
    static constexpr const char* kOneShotTitle = "One Shot Challenge";
    static constexpr const char* kOneShotMessage = "You only have one attempt to beat this challenge!";
    static constexpr const char* kDownloadFailedTitle = "Error downloading data";
    static constexpr const char* kDownloadFailedMessage = "Please try again.";

    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    OFChallengeService* service() const override { return m_service.get(); }
    void setService(OFChallengeService* service) { m_service = core::keepAlive(service); }

    const std::string& challengeId() const { return m_challengeId; }
    const std::string& clientApplicationId() const { return m_clientApplicationId; }
    int list() const { return m_list; }
    bool challengeCompleted() const { return m_challengeCompleted; }
    OFChallengeToUser* userChallenge() const { return m_userChallenge.get(); }
    void setChallengeId(std::string id) { m_challengeId = std::move(id); }
    void setClientApplicationId(std::string id) { m_clientApplicationId = std::move(id); }
    void setList(int list) { m_list = list; }
    void setChallengeCompleted(bool completed) { m_challengeCompleted = completed; }
    void setUserChallenge(OFChallengeToUser* record) { m_userChallenge = core::keepAlive(record); }

    // The start button's action (see above).
    void acceptChallenge();
    ui::AlertView* oneShotAlertView() const { return m_oneShotAlertView.get(); }
    bool isStarting() const { return m_starting; }
    // The challenge's data has come and waits for the start.
    bool hasChallengeData() const { return m_challengeData.has_value(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Answers only go on once the player pressed start (m_starting).
    bool canReceiveCallbacksNow() override { return true; }
    std::optional<std::string> tableHeaderControllerName() override;
    void onTableHeaderCreated(ui::ViewController* header) override;
    bool usePlainTableSectionHeaders() override { return true; }
    // The base's header with its title at most 15 points (the long title fits).
    core::Ref<ui::View> createPlainTableSectionHeader(int section) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onSectionsCreated(Sections& sections) override;
    std::string noDataFoundMessage() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

    void alertViewWillDismissWithButtonIndex(ui::AlertView* alert, int32_t index) override;

protected:
    OFChallengeDetailController() = default;

private:
    void challengeDataDownloaded(core::Object* data, core::Object*);
    void challengeDataDownloadFailed(core::Object*, core::Object*);
    void startChallenge();
    bool waitsForData() const;

    core::Ref<OFChallengeService> m_service;
    core::Ref<OFChallengeToUser> m_userChallenge;
    std::string m_challengeId;
    std::string m_clientApplicationId;
    int m_list = 0;
    core::Ref<ui::AlertView> m_oneShotAlertView;
    bool m_challengeCompleted = false;
    std::optional<std::string> m_challengeData;
    bool m_starting = false;
    core::Ref<OFRequestHandle> m_download;
};
