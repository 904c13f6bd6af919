#pragma once
// The inbox's list: the player's subscriptions (starred forum threads and
// instant-message conversations) a page at a time from the subscription
// service, each row an OFInboxCell ("Inbox"). The list is fetched again
// each time the page shows, and when a message arrives over the presence
// connection while the page is on top of the dashboard
// (reloadDataFromServer, docs/presence.md).
//
// Not yet: the inbox's top level with its badges, the two filtered lists
// (conversations, starred threads) that set the unread counters, the
// expanded row that deletes a conversation, and starting a conversation with
// a given user.
//
// Made by name: the controller loader's "Inbox" (registered by
// OFMessagingPages). The page finds the client's running subscription
// service when its view loads; setService gives it another (tests). With no
// service the list fails to load and says why in the log.
//
// Ownership: the page holds its service. Main thread only.
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/messaging/OFSubscriptionService.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFInboxController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kCellName = "Inbox";
    static constexpr const char* kActionCellName = "InboxAction";
    static constexpr const char* kEmptyMessage = "Your inbox is empty.";

    // Registers the class "OFInboxController" (the loader's "Inbox").
    static void registerClasses(ui::ClassRegistry& registry);

    // A plain table whose record rows are OFInboxCell.
    bool initWithStyle(ui::TableViewStyle style) override;
    // The service the list comes from; null until the view loads (or one is set).
    messaging::OFSubscriptionService* service() const { return m_service.get(); }
    void setService(messaging::OFSubscriptionService* service) { m_service = core::keepAlive(service); }

    void viewDidLoad() override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    bool allowPagination() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    std::string noDataFoundMessage() override { return kEmptyMessage; }
    std::string actionCellClassName() override { return kActionCellName; }

protected:
    OFInboxController() = default;

private:
    core::Ref<messaging::OFSubscriptionService> m_service;
};

// One subscription: its kind ("Forum Posting" or "IM Conversation") in a
// small label over its title (a thread's title, a conversation's other
// player) in the cell's text label.
class OFInboxCell : public OFTableCellHelper {
public:
    static core::Ref<OFInboxCell> cell();
    void onResourceChanged(core::Object* record) override;
    ui::Label* typeLabel() const { return m_typeLabel.get(); }

protected:
    OFInboxCell() = default;

private:
    core::Ref<ui::Label> m_typeLabel;
};
