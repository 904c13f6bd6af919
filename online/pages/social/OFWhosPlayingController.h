#pragma once
// Who is playing ("WhosPlaying"): the players a user follows who play a
// given game, each an OFWhosPlayingCell row under a plain section header
// ("WhosPlayingSectionHeaderView", the section's title in its tag-1 label).
// The game's profile page sets the four properties (by name through the
// controller loader); the list uses applicationId and userId, the other two
// are kept for the opener. A row opens the player's profile. While the page
// shows, a friend's presence changing reloads the list.
//
// Empty list: when the download came with social-network credentials the
// player could link (OFUsersCredential metadata), the full-screen
// import-friends message ("FullscreenImportFriendsMessage") with the no-data
// text and the page as its owner; else (or while that page does not exist)
// the no-data text alone.
//
// The page finds the client's running friends service when its view loads;
// setService gives it another (tests). Ownership: the page holds its
// service. Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/social/OFFriendsService.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFWhosPlayingController : public OFTableSequenceControllerHelper {
public:
    // The bar's title unless the opener gave one.
    static constexpr const char* kTitle = "Who's Playing";
    static constexpr const char* kEmptyMessage =
        "None of your friends have played this game.  Why don't you tell them about it?";
    static constexpr const char* kSectionHeaderView = "WhosPlayingSectionHeaderView";

    // Registers "OFWhosPlayingController" with its four properties.
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    OFFriendsService* service() const override { return m_service.get(); }
    void setService(OFFriendsService* service) { m_service = core::keepAlive(service); }

    const std::string& applicationName() const { return m_applicationName; }
    const std::string& applicationId() const { return m_applicationId; }
    const std::string& applicationIconUrl() const { return m_applicationIconUrl; }
    const std::string& userId() const { return m_userId; }
    void setApplicationName(std::string name) { m_applicationName = std::move(name); }
    void setApplicationId(std::string id) { m_applicationId = std::move(id); }
    void setApplicationIconUrl(std::string url) { m_applicationIconUrl = std::move(url); }
    void setUserId(std::string id) { m_userId = std::move(id); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    bool usePlainTableSectionHeaders() override { return true; }
    core::Ref<ui::View> createPlainTableSectionHeader(int section) override;
    std::string noDataFoundMessage() override { return kEmptyMessage; }
    core::Ref<ui::ViewController> noDataFoundViewController() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFWhosPlayingController() = default;

private:
    void friendPresenceChanged(core::Object* notification);

    core::Ref<OFFriendsService> m_service;
    std::string m_applicationName;
    std::string m_applicationId;
    std::string m_applicationIconUrl;
    std::string m_userId;
};
