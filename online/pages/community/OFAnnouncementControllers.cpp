// Sections: the list · the header · the announcement page
#include "online/pages/community/OFAnnouncementControllers.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFCommunityLook.h"
#include "online/pages/community/OFForumCells.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

namespace {

// Logs and returns null when the service isn't running, so callers must check.
// onResourcesDownloaded() asks OFClientServices directly instead and so adds no second log line.
OFAnnouncementService* runningAnnouncementService() {
    auto* service = OFClientServices::get<OFAnnouncementService>();
    if (!service) core::log("Announcements: no announcement service is running; the list stays empty");
    return service;
}

// A view of the page's width that lets the content show through.
core::Ref<ui::View> clearView(ui::View* parent, const gfx::Rect& frame) {
    core::Ref<ui::View> view = ui::View::viewWithFrame(frame);
    view->setBackgroundColor(ui::Color::clearColor());
    // The header's root is made with a null parent, because setView() takes it rather than a
    // superview.
    if (parent) parent->addSubview(view.get());
    return view;
}

void setHeight(ui::View* view, float height) {
    gfx::Rect frame = view->frame();
    frame.size.height = height;
    view->setFrame(frame);
}

}  // namespace

// --- the list -----------------------------------------------------------------------------------

void OFAnnouncementBrowserController::registerClasses(ui::ClassRegistry& r) {
    // The constructors are protected. The two detail classes name this class as a friend so that
    // the lambdas here can create them; moving the registration elsewhere would need the same
    // access.
    r.add<OFAnnouncementBrowserController, ui::TableViewController>("OFAnnouncementBrowserController", [] {
        return core::Ref<OFAnnouncementBrowserController>(new OFAnnouncementBrowserController);
    });
    r.add<OFAnnouncementDetailController, OFForumThreadViewController>(
         "OFAnnouncementDetailController",
         [] { return core::Ref<OFAnnouncementDetailController>(new OFAnnouncementDetailController); })
        .property("showCloseButton", &OFAnnouncementDetailController::setShowCloseButton)
        .action("pressedBuy", &OFAnnouncementDetailController::pressedBuy);
    r.add<OFAnnouncementDetailHeaderController, ui::ViewController>(
        "OFAnnouncementDetailHeaderController", [] {
            return core::Ref<OFAnnouncementDetailHeaderController>(new OFAnnouncementDetailHeaderController);
        });
}

core::Ref<OFAnnouncementBrowserController> OFAnnouncementBrowserController::announcementBrowser() {
    return OFPages::load<OFAnnouncementBrowserController>();
}

bool OFAnnouncementBrowserController::initWithStyle(ui::TableViewStyle style) {
    // The base must be set up first. If it refuses, its failure is passed on and no loader cells
    // are chosen.
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFUseLoaderCells(*this);
    return true;
}

void OFAnnouncementBrowserController::viewWillAppear(bool animated) {
    setTitle("Announcements");
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFAnnouncementBrowserController::populateResourceMap(OFResourceControllerMap& map) {
    // Announcements are shown with the forum thread's cell, so a row looks like any other thread.
    map.addResource<OFAnnouncement>(OFForumThreadCell::kCellName);
}

// A missing context game, or one without an id, counts as the running game, and the list then
// comes from what the service already holds.
bool OFAnnouncementBrowserController::showsAnotherGame() {
    OFResource* game = getPageContextGame();
    return game && game->resourceId() && game->resourceId() != ZaruZudiv::clientApplicationId();
}

// Ends in one of four ways: failure without a service, a request for another game's announcements,
// an empty series when nothing is held yet, or the service's own index. The last two use only the
// success delegate.
void OFAnnouncementBrowserController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    OFAnnouncementService* service = runningAnnouncementService();
    if (!service) {
        failure.invoke(nullptr);
        return;
    }
    if (showsAnotherGame()) {
        // showsAnotherGame() has just checked both the game and its id, so neither dereference
        // meets an empty value.
        service->recentAnnouncementsForApplication(*getPageContextGame()->resourceId(), success, failure);
        return;
    }
    if (!service->announcements()) {  // nothing downloaded yet: an empty list
        success.invoke(OFPaginatedSeries::paginatedSeries().get());
        return;
    }
    service->getIndex(success);
}

// Lets the base take in the series first, then updates the player's read state. Another game's
// list returns early, because the stored date and the read marks belong to the current game.
void OFAnnouncementBrowserController::onResourcesDownloaded(OFPaginatedSeries* series) {
    OFTableSequenceControllerHelper::onResourcesDownloaded(series);
    OFAnnouncementService* service = OFClientServices::get<OFAnnouncementService>();
    if (!service || showsAnotherGame()) return;
    // Stays empty for a null series or one in which no announcement has a post date. With dates
    // 100, 300 and 200 it ends as 300, whatever their order.
    std::optional<int64_t> latest;
    if (series)
        for (const auto& record : *series)
            if (auto* announcement = dynamic_cast<OFAnnouncement*>(record.get()))
                if (announcement->originalPostDate && (!latest || *announcement->originalPostDate >= *latest))
                    latest = announcement->originalPostDate;
    // Skipped when no date was found, so an empty list can't overwrite the stored date.
    if (latest) service->context().setLastAnnouncementDate(static_cast<double>(*latest));
    service->markAllAnnouncementsAsRead();
}

// Records of other types are ignored. The page's temporary Ref lasts to the end of the whole call
// expression, so the raw pointer stays valid while the page is pushed.
void OFAnnouncementBrowserController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    if (auto* announcement = dynamic_cast<OFAnnouncement*>(record))
        OFCommunityLook::pushOnStackOf(
            *this, OFAnnouncementDetailController::announcementDetail(announcement).get());
}

// --- the header ---------------------------------------------------------------------------------

void OFAnnouncementDetailHeaderController::loadView() {
    // The sizes here are a starting layout of 124 + 33 = 157 high. layOutHeader() replaces the
    // heights once the title and text are known.
    core::Ref<ui::View> root = clearView(nullptr, gfx::makeRect(0, 0, 320, kMinimumHeight + 33));
    m_detailWrapperView = clearView(root.get(), gfx::makeRect(0, 0, 320, kMinimumHeight));
    m_detailWrapperView->setBackgroundColor(ui::Color::colorWithRed(0.09f, 0.14f, 0.26f, 1));
    m_titleLabel =
        OFCommunityLook::addLabel(m_detailWrapperView.get(), gfx::makeRect(12, 8, 210, 24), 17, true);
    m_buyButton = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    m_buyButton->setFrame(gfx::makeRect(232, 6, 78, 28));
    // At the right edge whatever width the list gives the header.
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_detailWrapperView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // The button ends at 232 + 78 = 310, which leaves 10 to the right edge of 320. As only the
    // left margin gives, a header widened to 480 moves it to x = 392 with the same 10 left over.
    m_buyButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    m_buyButton->setTitle("Buy", ui::ControlStateBit::Normal);
    m_detailWrapperView->addSubview(m_buyButton.get());
    // layOutHeader() reads this y of 38 back from the frame when it works out where the text ends,
    // so moving the wrapper also moves everything below it.
    m_bodyWrapperView = clearView(m_detailWrapperView.get(), gfx::makeRect(0, 38, 320, 80));
    m_bodyLabel =
        OFCommunityLook::addLabel(m_bodyWrapperView.get(), gfx::makeRect(12, 0, 296, 20), 14, false);
    m_bodyLabel->setNumberOfLines(0);
    m_headerToolbarView = clearView(root.get(), gfx::makeRect(0, kMinimumHeight, 320, 33));
    m_headerToolbarView->setBackgroundColor(ui::Color::colorWithRed(0.16f, 0.24f, 0.38f, 1));
    m_discussionLabel = OFCommunityLook::addLabel(m_headerToolbarView.get(), gfx::makeRect(12, 7, 296, 20),
                                                  14, true, gfx::Color::white());
    m_discussionLabel->setText("Discussion");
    setView(root.get());
}

// --- the announcement page ----------------------------------------------------------------------

core::Ref<OFAnnouncementDetailController> OFAnnouncementDetailController::announcementDetail(
    OFAnnouncement* announcement) {
    core::Ref<OFAnnouncementDetailController> page = OFPages::load<OFAnnouncementDetailController>();
    if (!page) return nullptr;
    // The announcement is stored as the page's thread. Later methods cast thread() back to
    // OFAnnouncement to reach the linked game.
    page->setThread(announcement);
    page->setTopic(messaging::OFForumTopic::announcementsTopic().get());
    return page;
}

OFAnnouncementDetailHeaderController* OFAnnouncementDetailController::header() const {
    // Null while no header exists or when it is of another class, so callers must check.
    return dynamic_cast<OFAnnouncementDetailHeaderController*>(tableHeaderController());
}

void OFAnnouncementDetailController::viewWillAppear(bool animated) {
    // Set before the base call so that it already holds when the base prepares the page.
    m_hideSubscribeAndReplyButtons = true;
    OFForumThreadViewController::viewWillAppear(animated);
    std::vector<ui::SegmentedControl::Item> items;
    // The order matters to segmentTapped(): the reply, when offered, is segment 0 and "Close"
    // follows it. On a locked announcement "Close" moves up to segment 0.
    if (!isLocked()) items.emplace_back(ui::Image::named("OFButtonReplyToThread.png"));
    if (m_showCloseButton) items.emplace_back(std::string("Close"));
    // A locked announcement without a close button gets no control at all.
    if (items.empty()) return;
    m_barControl = ui::SegmentedControl::segmentedControlWithItems(std::move(items));
    m_barControl->setMomentary(true);
    m_barControl->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    gfx::Rect compact = m_barControl->frame();  // narrow segments leave the title its room
    // Each segment gets 48, plus 12 in all when "Close" is among them: reply alone is 48, "Close"
    // alone 60, and both together 108.
    compact.size.width =
        48.0f * static_cast<float>(m_barControl->numberOfSegments()) + (m_showCloseButton ? 12 : 0);
    m_barControl->setFrame(compact);
    m_barControl->addTarget(
        this, core::SenderSelector(CORE_SELECTOR(OFAnnouncementDetailController, segmentTapped)),
        ui::ControlEvent::ValueChanged);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithCustomView(m_barControl.get()).get());
}

void OFAnnouncementDetailController::segmentTapped(core::Object* sender) {
    auto* control = dynamic_cast<ui::SegmentedControl*>(sender);
    // Index 0 means reply only on an open announcement; the lock check keeps a tap on a locked
    // one's "Close", also index 0, from opening the reply form.
    if (control && !isLocked() && control->selectedSegmentIndex() == 0)
        reply();
    else
        OFDashboard::dismissRootControllerOrItsModal();
}

// Does nothing when the thread isn't an announcement. layOutHeader() hides the button when there
// is no linked game, so an empty id isn't reached by tapping it.
void OFAnnouncementDetailController::pressedBuy() {
    auto* announcement = dynamic_cast<OFAnnouncement*>(thread());
    if (!announcement) return;
    OFCommunityLook::pushOnStackOf(*this,
                                   OFApplicationDescriptionController::applicationDescriptionForId(
                                       announcement->linkedClientApplicationId, "announcementDetailBuy")
                                       .get());
}

// The first post and the header may arrive in either order. If the post is first, it is kept here
// and onTableHeaderCreated() lays it out; if the header is first, this call lays it out again with
// the text. A record that isn't a post leaves the body empty.
void OFAnnouncementDetailController::onHeaderResourceDownloaded(core::Object* record) {
    m_firstPost = core::keepAlive(dynamic_cast<messaging::OFForumPost*>(record));
    if (OFAnnouncementDetailHeaderController* made = header()) layOutHeader(*made);
}

void OFAnnouncementDetailController::onTableHeaderCreated(ui::ViewController* created) {
    if (auto* made = dynamic_cast<OFAnnouncementDetailHeaderController*>(created)) {
        // Asking for the view makes loadView() run, and the buy button and labels used below don't
        // exist before that.
        made->view();
        made->buyButton()->addTarget(
            this, core::CallSelector(CORE_SELECTOR(OFAnnouncementDetailController, pressedBuy)),
            ui::ControlEvent::TouchUpInside);
        layOutHeader(*made);
    }
}

// Fits the header to its text and may be run again at any time, since it works from the current
// thread, post and page width. Before the post arrives the body is empty and the minimum height
// applies.
void OFAnnouncementDetailController::layOutHeader(OFAnnouncementDetailHeaderController& made) {
    ui::View* page = view();
    float width = page->frame().size.width;
    // In a framed page the outer view is wider than the content, so the text must be measured
    // against the wrapped view.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(page))
        if (wrapper->wrappedView()) width = wrapper->wrappedView()->frame().size.width;
    made.titleLabel()->setText(thread() ? thread()->title : std::string());
    const std::string body = m_firstPost ? m_firstPost->body : std::string();
    // The 24 is the label's margin of 12 on both sides: a page of 320 leaves 296 for the text.
    const float bodyHeight = OFCommunityLook::textHeight(body, made.bodyLabel()->font(), width - 24);
    const float textBottom = bodyHeight + 12 + made.bodyWrapperView()->frame().origin.y;
    // A text 100 high ends at 100 + 12 + 38 = 150, which becomes the height. One of 40 ends at 90
    // and gets the minimum of 124. The text starts to stretch the header once it is higher than
    // 74.
    const float detailHeight = std::max(OFAnnouncementDetailHeaderController::kMinimumHeight, textBottom);
    made.headerToolbarView()->setHidden(isLocked());
    gfx::Rect frame = made.view()->frame();
    // With a detail height of 150 and a toolbar of 33 the header is 182 high, so the toolbar,
    // which ends at 183, reaches one point past it. A locked announcement hides the toolbar and
    // stays at 150.
    frame.size.height = detailHeight + (isLocked() ? 0 : made.headerToolbarView()->frame().size.height - 1);
    made.view()->setFrame(frame);
    gfx::Rect toolbar = made.headerToolbarView()->frame();
    toolbar.origin.y = detailHeight;
    made.headerToolbarView()->setFrame(toolbar);
    setHeight(made.bodyWrapperView(), bodyHeight + 12);
    setHeight(made.bodyLabel(), bodyHeight);
    made.bodyLabel()->setText(body);
    setHeight(made.detailWrapperView(), detailHeight);
    auto* announcement = dynamic_cast<OFAnnouncement*>(thread());
    made.buyButton()->setHidden(!announcement || announcement->linkedClientApplicationId.empty());
    // Comes last, when the height is final, so that the table takes the header at its full size.
    if (ui::TableView* table = tableView()) table->setTableHeaderView(made.view());
}

void OFAnnouncementDetailController::onTableFooterCreated(ui::ViewController*) {
    // An open announcement keeps its footer; only a locked one has it taken away after it was
    // made.
    if (!isLocked()) return;
    if (ui::TableView* table = tableView()) table->setTableFooterView(nullptr);
}

core::Ref<ui::ViewController> OFAnnouncementDetailController::noDataFoundViewController() {
    // Null means this page offers no view of its own for an open announcement. A locked one gets a
    // blank view of zero size.
    if (!isLocked()) return nullptr;
    core::Ref<ui::ViewController> blank = ui::ViewController::viewController();
    blank->setView(ui::View::viewWithFrame(gfx::Rect{}).get());
    return blank;
}

std::string OFAnnouncementDetailController::noDataFoundMessage() {
    return isLocked() ? "Discussion has been disabled for this announcement."
                      : "No one is discussing this announcement.";
}
