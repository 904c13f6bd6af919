#pragma once
// A game's challenges ("ChallengeList"), by listType:
//   0 the local player's pending challenges (OFChallengeToUserCell rows),
//   2 the game's challenge types with the player's results
//     (OFChallengeDefinitionStatsCell rows), the "History" tab,
//   1 the history of one type (received copies and sent challenges),
//     pushed from a type row, with no tabs.
// Pending and types share a tabbed header ("Pending", "History"); a tab
// reloads the page in its kind. Every list is asked for in the context of
// the stack's comparison user when there is one. A pending or history row
// opens "ChallengeDetail"; a type row opens that type's history.
//
// The opener sets clientApplicationId and listType by name. The page finds
// the running challenge services when its view loads (setServices for
// tests) and holds them. Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/challenges/OFChallengeService.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFChallengeListController : public OFTableSequenceControllerHelper, public OFProfileFrame {
public:
    static constexpr const char* kName = "ChallengeList";
    // The bar's title unless the opener gave one.
    static constexpr const char* kTitle = "Challenges";
    enum ListType { Pending = 0, TypeHistory = 1, Types = 2 };

    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    void setServices(OFChallengeService* challenges, OFChallengeDefinitionService* definitions);

    int listType() const { return m_listType; }
    const std::string& clientApplicationId() const { return m_clientApplicationId; }
    OFChallengeDefinitionStats* challengeDefinitionStats() const { return m_challengeDefinitionStats.get(); }
    void setListType(int type) { m_listType = type; }
    void setClientApplicationId(std::string id) { m_clientApplicationId = std::move(id); }
    void setChallengeDefinitionStats(OFChallengeDefinitionStats* stats) {
        m_challengeDefinitionStats = core::keepAlive(stats);
    }

    // The tabs' actions.
    void onPendingSelected();
    void onHistorySelected();

    void viewDidLoad() override;
    std::optional<std::string> tableHeaderControllerName() override;
    void onTableHeaderCreated(ui::ViewController* header) override;
    bool usePlainTableSectionHeaders() override { return true; }
    core::Ref<ui::View> createPlainTableSectionHeader(int section) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    void onSectionsCreated(Sections& sections) override;
    std::string noDataFoundMessage() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void profileUsersChanged(OFUser* user, OFUser* comparedToUser) override;
    bool supportsComparison() override { return true; }

protected:
    OFChallengeListController() = default;

private:
    std::string comparedUserId() const;
    void pushDetail(const std::string& challengeId, bool completed);

    core::Ref<OFChallengeService> m_challenges;
    core::Ref<OFChallengeDefinitionService> m_definitions;
    int m_listType = Pending;
    std::string m_clientApplicationId;
    core::Ref<OFChallengeDefinitionStats> m_challengeDefinitionStats;
};
