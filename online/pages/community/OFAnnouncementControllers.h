#pragma once
// Announcements:
//   OFAnnouncementBrowserController ("AnnouncementBrowser", "Announcements"):
//     the current game's announcements as the announcement service holds
//     them (no request), or another game's recent ones
//     (client_applications/<id>/forums/announcements.xml) when the page's
//     context game is another; refreshed whenever shown. Showing the current
//     game's list marks every announcement read and stores the latest post
//     date as the player's last-seen one (the later of it and the stored
//     one); an empty list still marks them read. A row opens the announcement.
//   OFAnnouncementDetailController ("AnnouncementDetail"): a thread page whose
//     header shows the title and text (the discussion's first post), the buy
//     button when the announcement links a game, and the discussion below.
//     The bar's momentary control offers the reply picture (unless locked)
//     and "Close" when asked (showCloseButton): the reply opens the form,
//     "Close" closes the dashboard. A locked announcement has no footer and
//     reads "Discussion has been disabled for this announcement." when empty.
// The header is built in code (OFAnnouncementDetailHeaderController, loaded
// as "AnnouncementDetailHeader"). Main thread only.
#include <string>

#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/pages/community/OFForumThreadViewController.h"
#include "online/services/community/OFAnnouncementService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFAnnouncementBrowserController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "AnnouncementBrowser";
    // Registers the list, the announcement page and its header.
    static void registerClasses(ui::ClassRegistry& registry);
    static core::Ref<OFAnnouncementBrowserController> announcementBrowser();

    bool initWithStyle(ui::TableViewStyle style) override;
    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    std::string noDataFoundMessage() override { return "There are no announcements"; }
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFAnnouncementBrowserController() = default;

private:
    // The context game is another than the running one.
    bool showsAnotherGame();
};

// The announcement page's header: title, text, buy button and the
// discussion line above the posts.
class OFAnnouncementDetailHeaderController : public ui::ViewController {
public:
    static constexpr const char* kName = "AnnouncementDetailHeader";
    static constexpr float kMinimumHeight = 124;

    void loadView() override;
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* bodyLabel() const { return m_bodyLabel.get(); }
    ui::View* bodyWrapperView() const { return m_bodyWrapperView.get(); }
    ui::View* detailWrapperView() const { return m_detailWrapperView.get(); }
    ui::View* headerToolbarView() const { return m_headerToolbarView.get(); }
    ui::Button* buyButton() const { return m_buyButton.get(); }

protected:
    OFAnnouncementDetailHeaderController() = default;
    friend class OFAnnouncementBrowserController;

private:
    core::Ref<ui::Label> m_titleLabel, m_bodyLabel, m_discussionLabel;
    core::Ref<ui::View> m_bodyWrapperView, m_detailWrapperView, m_headerToolbarView;
    core::Ref<ui::Button> m_buyButton;
};

class OFAnnouncementDetailController : public OFForumThreadViewController {
public:
    static constexpr const char* kName = "AnnouncementDetail";
    static core::Ref<OFAnnouncementDetailController> announcementDetail(OFAnnouncement* announcement);

    bool showCloseButton() const { return m_showCloseButton; }
    void setShowCloseButton(bool show) { m_showCloseButton = show; }
    messaging::OFForumPost* firstPost() const { return m_firstPost.get(); }
    ui::SegmentedControl* barControl() const { return m_barControl.get(); }
    OFAnnouncementDetailHeaderController* header() const;
    // The bar's control: reply (segment 0 of an open announcement), else close.
    void segmentTapped(core::Object* sender);
    // The buy button: the linked game's description.
    void pressedBuy();

    void viewWillAppear(bool animated) override;
    bool usesHeaderResource() override { return true; }
    int headerResourceSectionIndex() override { return 0; }
    void onHeaderResourceDownloaded(core::Object* record) override;
    std::optional<std::string> tableHeaderControllerName() override {
        return std::string(OFAnnouncementDetailHeaderController::kName);
    }
    void onTableHeaderCreated(ui::ViewController* header) override;
    void onTableFooterCreated(ui::ViewController* footer) override;
    core::Ref<ui::ViewController> noDataFoundViewController() override;
    std::string noDataFoundMessage() override;

protected:
    friend class OFAnnouncementBrowserController;  // registers it
    OFAnnouncementDetailController() = default;

private:
    bool isLocked() const { return thread() && thread()->isLocked; }
    void layOutHeader(OFAnnouncementDetailHeaderController& header);

    core::Ref<messaging::OFForumPost> m_firstPost;
    core::Ref<ui::SegmentedControl> m_barControl;
    bool m_showCloseButton = false;
};
