#pragma once
// The achievements of one game ("AchievementList"), in one of two modes
// chosen from the page's comparison user (the framed stack's):
//  - the local player's own list, read from the offline achievement store
//    with no request: one section titled "2/5 Achievements Unlocked" of
//    OFAchievementProgressionList rows, and, when online with at least one
//    unlocked, a leading "share" row above it that pushes the sharing page
//    ("SelectAchievementToShare", by name: nothing, logged, while no page has
//    that name);
//  - a comparison with another player: the game's achievements a page at a
//    time from the server ("compared_to_user_id"), OFAchievementCompareListCell
//    rows under the common leading cell ("DefaultLeading") with the game's
//    icon and name and both players' pictures.
// The bar reads "Achievements" unless the opener titled the page. An empty
// list says "There are no achievements for <game>". A change of the
// stack's users reloads from the start. Tapping an achievement does nothing.
//
// The row cell follows the mode at every load, so the page needs no call
// after its push and stays right when its users change.
//
// Made by name: the controller loader's "AchievementList" (registered by
// OFGamePages), its game fields settable as the properties
// "applicationName", "applicationId", "applicationIconUrl" and
// "doesUserHaveApplication". The page finds the running achievement service
// (the open store's) when its view loads; setService gives it another. The
// session (online, the local player) is the program's current client
// context (OFClientContext::current), else the running client's. Without a
// service the own list is empty and a comparison fails through the base's
// failure path, each logged.
//
// Ownership: the page holds its service and its leading row. Main thread
// only.
#include <optional>
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/achievements/OFAchievementService.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFPlayedGame;

class OFAchievementListController : public OFTableSequenceControllerHelper, public OFProfileFrame {
public:
    static constexpr const char* kName = "AchievementList";
    // The bar's title unless the opener gave one.
    static constexpr const char* kTitle = "Achievements";
    static constexpr const char* kUnlockedTitle = "%d/%d Achievements Unlocked";
    static constexpr const char* kNoAchievementsMessage = "There are no achievements for %@";
    static constexpr const char* kDefaultApplicationIcon = "OFDefaultApplicationIcon.png";

    // Registers the class "OFAchievementListController" (the loader's
    // kName) and its cells.
    static void registerClasses(ui::ClassRegistry& registry);

    // ---- the game
    const std::string& applicationName() const { return m_applicationName; }
    const std::string& applicationId() const { return m_applicationId; }
    const std::string& applicationIconUrl() const { return m_applicationIconUrl; }
    bool doesUserHaveApplication() const { return m_doesUserHaveApplication; }
    void setApplicationName(std::string name) { m_applicationName = std::move(name); }
    void setApplicationId(std::string id) { m_applicationId = std::move(id); }
    void setApplicationIconUrl(std::string url) { m_applicationIconUrl = std::move(url); }
    void setDoesUserHaveApplication(bool has) { m_doesUserHaveApplication = has; }
    // The game fields from a played game: its name, client application id
    // and icon, and whether the local player's stats say he has it.
    void populateContextualDataFromPlayedGame(const OFPlayedGame& game);

    // ---- service and session
    OFAchievementService* service() const override { return m_service.get(); }
    void setService(OFAchievementService* service) { m_service = core::keepAlive(service); }
    static OFClientContext& clientContext();
    // The local player's id ("" when nobody is logged in).
    std::string localPlayerId() const;
    // A comparison user with an id that is neither empty nor the local player's.
    bool isComparingToOtherUser() const;
    // The own list's share row of the last load (null without one).
    OFTableCellHelper* achievementProgressionListLeading() const { return m_leading.get(); }

    // ---- the base's hooks
    void viewDidLoad() override;
    // Maps nothing: an achievement's cell follows the mode (cellControllerNameFor).
    void populateResourceMap(OFResourceControllerMap&) override {}
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    std::string cellControllerNameFor(OFPaginatedSeries& records, size_t row) override;
    bool usePlainTableSectionHeaders() override;
    std::optional<std::string> leadingCellControllerNameForSection(int section) override;
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, int section) override;
    std::string noDataFoundMessage() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void profileUsersChanged(OFUser* user, OFUser* comparedToUser) override;

protected:
    OFAchievementListController() = default;

private:
    // Where each mode's records come from: the store's list of the local
    // player, and one page compared with `comparedUserId` from the server
    // (a scene gives the page a record source instead, setRecordSource).
    std::vector<core::Ref<OFAchievement>> localAchievements();
    void requestComparedPage(const std::string& comparedUserId, uint32_t page, const OFDelegate& success,
                             const OFDelegate& failure);

    // The own list's sections: the counted section, under the share row when
    // online with something unlocked.
    core::Ref<OFPaginatedSeries> ownListSections(OFPaginatedSeries& achievements);

    std::string m_applicationName;
    std::string m_applicationId;
    std::string m_applicationIconUrl;
    bool m_doesUserHaveApplication = false;
    core::Ref<OFTableCellHelper> m_leading;
    core::Ref<OFAchievementService> m_service;
};
