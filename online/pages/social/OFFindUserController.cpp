/*
 * Searches for players by the text typed in a bar above the table. The header controller supplies
 * the bar, and the page makes itself the bar's delegate once the table has created that header. A
 * tap on search then stores the text in m_currentName and reloads, and each page request reads the
 * name from there. Taps on a found player go on to the profile page.
 */
#include "online/pages/social/OFFindUserController.h"

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFViewHelper.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFUserCells.h"
#include "platform/core/Log.h"
#include "platform/ui/text/FieldOrder.h"

// --- the header ---------------------------------------------------------------------------------

void OFFindUserHeaderController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, ui::SearchBar::kHeight));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // A bar that came in through the "searchBar" outlet is kept; only a header without one builds
    // its own.
    if (!m_searchBar) {
        m_searchBar = ui::SearchBar::searchBarWithFrame(gfx::makeRect(0, 0, 320, ui::SearchBar::kHeight));
        m_searchBar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        m_searchBar->setPlaceholder("Ruzez name");
    }
    root->addSubview(m_searchBar.get());
    setView(root.get());
}

void OFFindUserHeaderController::resizeView(ui::View* pageView) {
    if (!pageView || !m_searchBar) return;
    const gfx::Rect bar = m_searchBar->frame();
    // The height is the bar's bottom edge, so space above the bar counts too: a bar at y = 10 that
    // is 44 high gives a header 54 high.
    view()->setFrame(gfx::makeRect(0, 0, pageView->frame().size.width, bar.origin.y + bar.size.height));
}

// --- the page -----------------------------------------------------------------------------------

void OFFindUserController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFFindUserHeaderController, ui::ViewController>("OFFindUserHeaderController")
        .outlet("searchBar", &OFFindUserHeaderController::setSearchBar);
    // The factory is written here because the constructor is protected, and a lambda inside a
    // member function may still call it.
    registry.add<OFFindUserController, ui::TableViewController>(
        "OFFindUserController", [] { return core::Ref<OFFindUserController>(new OFFindUserController); });
}

void OFFindUserController::viewDidLoad() {
    // A service set before the view loads stays. The lookup comes before the base class's
    // viewDidLoad, so service() can already answer while that runs.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFUserService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFFindUserController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    if (isViewLoaded()) ui::focusFirstFieldAtADesktop(*view());
}

void OFFindUserController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(OFUserCell::kCellName);
}

void OFFindUserController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFFindUserController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                 const OFDelegate& failure) {
    // A false return counts as "no request sent", so no answer would follow; the failure delegate
    // is invoked here instead, with null in place of a failure record.
    if (!m_service || !m_service->findUsersByName(m_currentName, static_cast<int>(page), success, failure)) {
        core::log("OFFindUserController: the user service %s; nothing was searched",
                  m_service ? "sent no request" : "is not running");
        failure.invoke(nullptr);
    }
}

void OFFindUserController::onTableHeaderCreated(ui::ViewController* controller) {
    auto* header = dynamic_cast<OFFindUserHeaderController*>(controller);
    if (!header) return;
    // Asking for the view makes it load, which is when a header built in code gets its bar.
    // Without this call searchBar() could still be null and the page would not become its
    // delegate.
    header->view();  // its search bar
    if (header->searchBar()) header->searchBar()->setDelegate(this);
}

void OFFindUserController::searchBarSearchButtonClicked(ui::SearchBar* bar) {
    showLoadingScreen();
    OFViewHelper::resignFirstResponder(view());
    // The name must be stored before the reload, because the request takes it from m_currentName.
    // A null bar searches for an empty name.
    m_currentName = bar ? bar->text() : std::string();
    reloadDataFromServer();
}

void OFFindUserController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    if (auto* user = dynamic_cast<OFUser*>(record)) OFProfileController::showProfileForUser(user);
}
