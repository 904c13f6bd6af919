#pragma once
// Choosing a chat room:
//   OFSelectChatRoomDefinitionController ("SelectChatRoomDefinition"): the
//     room kinds the server offers for the scope its three flags name
//     (registered properties includeGlobalRooms, includeApplicationRooms,
//     includeDeveloperRooms; global rooms only unless told otherwise), plus
//     the room last visited. Shown again after a join, it puts that room in
//     a "Last Visited Room" section at the top (refreshing it, never a
//     second one). A kind with several instances opens their list, a kind
//     with one is joined at once, none (or a failed download) ends on the
//     dead end "An error occurred when trying to download available rooms.
//     Please try again."; a refused join (a full room) ends on "The room you
//     attempted to join is full. Please try another room."; a join opens the
//     chat room ("ChatRoom"). In a hidden tab the successes only hide the
//     loading screen.
//   OFSelectChatRoomInstanceController ("SelectChatRoomInstance"): the
//     instances it is given; a tap joins one.
//   OFChatRoomDefinitionCell / OFChatRoomInstanceCell ("ChatRoomDefinition",
//     "ChatRoomInstance"): the name, and for an instance "users/maximum",
//     red with the full icon when full, else grey.
// The pages find the running chat services when their views load.
// Main thread only.
#include <string>
#include <vector>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/MessagingRecords.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFSelectChatRoomDefinitionController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "SelectChatRoomDefinition";
    static constexpr const char* kLastVisitedTitle = "Last Visited Room";
    static constexpr const char* kDownloadFailedMessage =
        "An error occurred when trying to download available rooms. Please try again.";
    // Registers both pages and both cells.
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    bool includeGlobalRooms() const { return m_includeGlobalRooms; }
    bool includeApplicationRooms() const { return m_includeApplicationRooms; }
    bool includeDeveloperRooms() const { return m_includeDeveloperRooms; }
    void setIncludeGlobalRooms(bool on) { m_includeGlobalRooms = on; }
    void setIncludeApplicationRooms(bool on) { m_includeApplicationRooms = on; }
    void setIncludeDeveloperRooms(bool on) { m_includeDeveloperRooms = on; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return "There are no available chat rooms"; }
    bool usePlainTableSectionHeaders() override { return true; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // Joins the room last visited, when there is one.
    void onClickedButton();

protected:
    OFSelectChatRoomDefinitionController() = default;

private:
    void attemptToJoinRoom(messaging::OFChatRoomInstance* room);
    bool hideLoadingScreenIfInHiddenTab();
    void onLoadedInstances(core::Object* series, core::Object*);
    void onFailedLoadingInstances(core::Object*, core::Object*);
    void onJoinedRoom(core::Object*, core::Object*);
    void onFailedToJoinRoom(core::Object*, core::Object*);

    bool m_includeGlobalRooms = true;
    bool m_includeApplicationRooms = false;
    bool m_includeDeveloperRooms = false;
    // The kind whose instances are loading: the instance list's title.
    std::string m_loadingDefinitionName;
};

class OFSelectChatRoomInstanceController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "SelectChatRoomInstance";
    static constexpr const char* kRoomFullMessage =
        "The room you attempted to join is full. Please try another room.";

    // The dead end for a refused join, pushed on `page`'s stack.
    static void pushRoomFullScreen(ui::ViewController& page);
    // The chat room page for `room`, pushed on `page`'s stack.
    static void pushChatRoom(messaging::OFChatRoomInstance* room, ui::ViewController& page);

    bool initWithStyle(ui::TableViewStyle style) override;
    const std::vector<core::Ref<messaging::OFChatRoomInstance>>& preLoadedChatRoomInstances() const {
        return m_instances;
    }
    void setPreLoadedChatRoomInstances(std::vector<core::Ref<messaging::OFChatRoomInstance>> instances) {
        m_instances = std::move(instances);
    }

    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return "There are no available chat room instances"; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    friend class OFSelectChatRoomDefinitionController;  // registers it
    OFSelectChatRoomInstanceController() = default;

private:
    void onJoinedRoom(core::Object*, core::Object*);
    void onFailedToJoinRoom(core::Object*, core::Object*);

    std::vector<core::Ref<messaging::OFChatRoomInstance>> m_instances;
};

class OFChatRoomDefinitionCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChatRoomDefinition";
    // "OFIconChatFull.png" when full, else "OFIconChat.png" (the type does not matter).
    static std::string getChatIconForChatType(const std::string& roomType, bool full);

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

protected:
    friend class OFSelectChatRoomDefinitionController;  // registers it
    OFChatRoomDefinitionCell() = default;
};

class OFChatRoomInstanceCell : public OFTableCellHelper {
public:
    static constexpr const char* kCellName = "ChatRoomInstance";

    bool initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

protected:
    friend class OFSelectChatRoomDefinitionController;  // registers it
    OFChatRoomInstanceCell() = default;
};
