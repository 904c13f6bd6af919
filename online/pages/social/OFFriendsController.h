#pragma once
// The friends page ("Friends"): the players the page's context user
// follows (tab "Friends", one alphabetical list) and, for the local player,
// the players who follow him without being followed back (tab "Pending",
// friend requests, a page at a time). For the local player the page has the
// tabbed header ("FriendsHeader", the Pending tab badged with the
// pending-friends count), removes a friend or a request with a swipe (no
// confirmation), offers friend import (the Add button: "ImportFriends") and
// shows the import page instead of an empty friends list; another player's
// friends are read-only, with no header and no bar button.
//
// Counts: the friend count (the last Friends download, moved by the
// add/remove-friend notifications) and the pending count (the Pending tab's
// total, moved by removals) never go below 0.
//
// A failed removal reloads the list (the row comes back). A row opens that
// player's profile and the list reloads when the page shows again. While
// the page shows, a friend's presence changing reloads it.
//
// The page finds the client's running friends service when its view loads;
// setService gives it another (tests). Ownership: the page holds its
// service; it observes the default notification centre from construction
// to destruction. Main thread only.
#include <string>

#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/social/OFFriendsService.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"

inline constexpr const char* kFollowingTabName = "Friends";
inline constexpr const char* kFollowersTabName = "Pending";

// The Friends page's header: the two tabs, knowing whether they are the
// local player's.
class OFFriendsHeaderController : public OFTabbedPageHeaderController {
public:
    bool isForLocalUser() const { return m_isForLocalUser; }
    void setIsDisplayingForLocalUser(bool local) { m_isForLocalUser = local; }

private:
    bool m_isForLocalUser = false;
};

class OFFriendsController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "Friends";
    static constexpr const char* kHeaderName = "FriendsHeader";
    static constexpr const char* kSectionHeaderView = "PlainTableSectionHeader";
    static constexpr int kFriendsTab = 0;
    static constexpr int kPendingTab = 1;

    // Registers "OFFriendsController" with its tab actions and
    // "OFFriendsHeaderController".
    static void registerClasses(ui::ClassRegistry& registry);

    OFFriendsService* service() const override { return m_service.get(); }
    void setService(OFFriendsService* service) { m_service = core::keepAlive(service); }

    int curTabType() const { return m_curTabType; }
    int friendCount() const { return m_friendCount; }
    bool refreshOnNextDidAppear() const { return m_refreshOnNextDidAppear; }
    // True when the context user is the local player (or there is none).
    bool localUsersFriends() const;

    // ---- actions
    void onFollowingSelected();
    void onFollowersSelected();
    void findFriendsPressed();
    void toggleEditing();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ~OFFriendsController() override;

    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    bool allowPagination() override { return m_curTabType == kPendingTab; }
    bool shouldAlwaysRefreshWhenShown() override { return m_alwaysRefresh; }
    bool usePlainTableSectionHeaders() override { return true; }
    core::Ref<ui::View> createPlainTableSectionHeader(int section) override;
    bool allowEditing() override { return localUsersFriends(); }
    bool shouldConfirmResourceDeletion() override { return false; }
    std::optional<std::string> tableHeaderControllerName() override;
    void onTableHeaderCreated(ui::ViewController* header) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onResourceWasDeleted(core::Object* record) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    std::string noDataFoundMessage() override;
    core::Ref<ui::ViewController> noDataFoundViewController() override;

protected:
    OFFriendsController() = default;

private:
    void observeCounts();
    void removedFriend(core::Object*, core::Object* user);
    void removedPendingFriend(core::Object*, core::Object*);
    void failedRemoving(core::Object*, core::Object*);
    void updateEditButtonState();
    void leaveEditing();
    void setRightButton(ui::BarButtonItem* item);

    core::Ref<OFFriendsService> m_service;
    int m_curTabType = kFriendsTab;
    bool m_alwaysRefresh = false;
    bool m_refreshOnNextDidAppear = false;
    int m_friendCount = 0;
};
