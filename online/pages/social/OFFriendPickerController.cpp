/*
 * Shows the followed players in a list and hands the chosen one, or a cancel, to a delegate.
 * openFor prepares the picker and decides how it is presented; m_owningPopover remembers whether
 * that was a popover, and dismiss() relies on it to close the right thing. Picking and cancelling
 * both close the picker first and call the delegate afterwards. The list's request uses the
 * picker's own failure handler, which pushes an error page onto the picker's stack, because the
 * client's error screens are held back from viewWillAppear until the picker closes.
 */
#include "online/pages/social/OFFriendPickerController.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFPlainTableHeaderController.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/social/OFUserCells.h"
#include "platform/core/Log.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/NavigationItem.h"

void OFFriendPickerController::registerClasses(ui::ClassRegistry& registry) {
    // Both properties have string setters, so they can be filled in by name when a picker is
    // created through the registry, as an alternative to prepare().
    registry
        .add<OFFriendPickerController, ui::TableViewController>(
            "OFFriendPickerController",
            [] { return core::Ref<OFFriendPickerController>(new OFFriendPickerController); })
        .property("promptText", &OFFriendPickerController::setPromptText)
        .property("scopedByApplicationId", &OFFriendPickerController::setScopedByApplicationId);
}

core::Ref<OFFriendPickerController> OFFriendPickerController::launchPickerWithDelegate(
    OFFriendPickerDelegate* delegate, const std::string& promptText,
    const std::string& mustHaveApplicationId) {
    if (!OFClientContext::currentIsOnline()) return nullptr;
    core::Ref<OFFriendPickerController> picker = OFPages::load<OFFriendPickerController>();
    if (!picker) return nullptr;
    picker->openFor(delegate, promptText, mustHaveApplicationId);
    return picker;
}

void OFFriendPickerController::prepare(OFFriendPickerDelegate* delegate, const std::string& promptText,
                                       const std::string& mustHaveApplicationId) {
    setDelegate(delegate);
    setPromptText(promptText);
    setTitle(kTitle);
    setScopedByApplicationId(mustHaveApplicationId);
    // Added for every way of opening; the popover branch of openFor takes it off again.
    addCloseButton();
}

void OFFriendPickerController::addCloseButton() {
    OFNavigationController::addCloseButtonToViewController(
        this, this, core::SenderSelector(CORE_SELECTOR(OFFriendPickerController, closeButtonPressed)));
}

void OFFriendPickerController::openFor(OFFriendPickerDelegate* delegate, const std::string& promptText,
                                       const std::string& mustHaveApplicationId) {
    prepare(delegate, promptText, mustHaveApplicationId);

    OFRootController* root = OFDashboard::getRootController();
    if (!root) {
        // With no root controller there is nothing to present over, so the framed stack itself
        // becomes the root.
        OFDashboard::presentRootControllerWithModal(
            OFFramedNavigationController::controllerWithRootViewController(this).get());
        return;
    }
    if (OFDashboardDevice::isLargeScreen()) {
        if (ui::BarButtonItem* anchor = delegateRightButton()) {
            // Removed before presenting, as the popover is shown without it. If the popover fails
            // to appear, addCloseButton below restores it for the modal page.
            navigationItem()->setRightBarButtonItem(nullptr);
            core::Ref<ui::ViewController> stack =
                OFNavigationController::controllerWithRootViewController(this);
            core::Ref<ui::Popover> popover = ui::Popover::popoverWithContentViewController(stack.get());
            popover->setDelegate(this);
            if (popover->presentPopoverFromBarButtonItem(anchor, ui::kPopoverArrowAny, true)) {
                // Recorded only after the popover is really up. After a failed attempt the member
                // stays null, and dismiss() then closes the dashboard's modal page as it should
                // for that case.
                m_owningPopover = popover.get();
                return;
            }
            core::log("OFFriendPickerController: the popover could not be shown; the picker comes as a page");
            addCloseButton();
        }
    }
    // Reached on a small screen, when the delegate offers no right bar button, and when the
    // popover could not be shown.
    root->presentModalViewController(
        OFFramedNavigationController::controllerWithRootViewController(this).get(), true);
}

bool OFFriendPickerController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The maker captures a plain pointer because the picker stores this closure itself; a counted
    // reference would make the picker keep itself alive. A loaded cell that is not an
    // OFTableCellHelper comes back as null.
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFFriendPickerController::setDelegate(OFFriendPickerDelegate* delegate) {
    m_delegate = delegate;
    // The delegate interface is not itself a counted object, so the cast looks for the object
    // behind it. When there is none nothing is retained, and the caller must keep the delegate
    // alive for as long as the picker may call it. Setting another delegate releases the former
    // one.
    m_delegateKept = core::keepAlive(dynamic_cast<core::Object*>(delegate));
}

ui::BarButtonItem* OFFriendPickerController::delegateRightButton() const {
    // A null delegate, or one that is not a view controller, gives a null page and so no button.
    auto* page = dynamic_cast<ui::ViewController*>(m_delegate);
    return page ? page->navigationItem()->rightBarButtonItem() : nullptr;
}

void OFFriendPickerController::cancel() {
    core::Ref<OFFriendPickerController> self = core::keepAlive(this);  // closing may release the picker
    dismiss();
    // Called after closing, so the delegate can show something else without the picker in front.
    // The reference taken above is what keeps m_delegate readable here.
    if (m_delegate) m_delegate->pickerCancelled();
}

void OFFriendPickerController::dismiss() {
    OFDashboard::allowErrorScreens(true);
    if (ui::Popover* popover = m_owningPopover) {
        // Cleared before the popover is told to go, so code called back during the dismissal no
        // longer finds it recorded; the local pointer serves for the last call.
        m_owningPopover = nullptr;
        popover->dismissPopoverAnimated(true);
    } else {
        OFDashboard::dismissRootControllerOrItsModal();
    }
}

void OFFriendPickerController::popoverControllerDidDismissPopover(ui::Popover*) {
    // The button is looked up afresh and not remembered from the opening, so it is the delegate's
    // present one that gets enabled.
    if (ui::BarButtonItem* anchor = delegateRightButton()) anchor->setEnabled(true);
    m_owningPopover = nullptr;  // the popover lets go of the picker once gone
    OFDashboard::allowErrorScreens(true);
}

void OFFriendPickerController::viewDidLoad() {
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFFriendsService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFFriendPickerController::viewWillAppear(bool animated) {
    // Runs on each appearance, also when the picker comes back from under a pushed page, so the
    // screens are held back again each time.
    OFDashboard::allowErrorScreens(false);
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFFriendPickerController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(OFUserCell::kCellName);
}

void OFFriendPickerController::doIndexAction(const OFDelegate& success, const OFDelegate&) {
    // The caller's failure delegate is left unused and this one takes its place in both requests,
    // so that a failed download leads to the dead end page.
    const OFDelegate failure(this, CORE_SELECTOR(OFFriendPickerController, customFailHandler));
    if (!m_service) {
        core::log("OFFriendPickerController: no friends service is running; the list cannot load");
        // Takes the same route as a failed request, so the player sees the error page and not an
        // endless loading screen.
        failure.invoke(nullptr);
        return;
    }
    // An empty id means no limit by game; any other id is passed on so that only friends with that
    // game are listed.
    if (m_scopedByApplicationId.empty())
        m_service->getAllUsersFollowedByLocalUserAlphabetical(success, failure);
    else
        m_service->getAllUsersWithAppFollowedByUserAlphabetical(m_scopedByApplicationId, "", success,
                                                                failure);
}

std::optional<std::string> OFFriendPickerController::tableHeaderControllerName() {
    return std::string(OFPlainTableHeaderController::kName);
}

void OFFriendPickerController::onTableHeaderCreated(ui::ViewController* header) {
    // The prompt is copied into the label once, when the header is created; a later setPromptText
    // does not alter a header already showing. A header of another type, or without a label, is
    // left alone.
    if (auto* plain = dynamic_cast<OFPlainTableHeaderController*>(header); plain && plain->headerLabel())
        plain->headerLabel()->setText(m_promptText);
}

core::Ref<ui::ViewController> OFFriendPickerController::noDataFoundViewController() {
    core::Ref<OFImportFriendsController> page = OFPages::load<OFImportFriendsController>();
    // The import page is given the picker as its controller. If the page cannot be loaded, null is
    // returned.
    if (page) page->setController(this);
    return page;
}

void OFFriendPickerController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    auto* user = dynamic_cast<OFUser*>(record);
    // A tap counts only when the record is a user and the row currently has a user cell; anything
    // else leaves the picker open.
    if (!user || !dynamic_cast<OFUserCell*>(tableView()->cellForRowAtIndexPath(path))) return;
    core::Ref<OFFriendPickerController> self = core::keepAlive(this);  // closing may release the picker
    // The record belongs to the list, which may go away with the picker, so it is held until the
    // delegate has received it.
    core::Ref<OFUser> picked = core::keepAlive(user);
    dismiss();
    if (m_delegate) m_delegate->pickerFinishedWithSelectedUser(picked.get());
}

void OFFriendPickerController::customFailHandler(core::Object*, core::Object*) {
    hideLoadingScreen();
    core::Ref<OFDeadEndErrorController> deadEnd =
        OFDeadEndErrorController::deadEndErrorWithMessage(kLoadFailedMessage);
    // The target is the picker and not the error page, so closing the dead end runs cancel(): the
    // whole picker closes and the delegate hears of it.
    OFNavigationController::addCloseButtonToViewController(
        deadEnd.get(), this,
        core::SenderSelector(CORE_SELECTOR(OFFriendPickerController, closeButtonPressed)));
    // The picker stays below the error page in the stack. Without a stack there is nowhere to
    // push, and the message only goes to the log.
    if (ui::NavigationController* nav = navigationController())
        nav->pushViewController(deadEnd.get(), true);
    else
        core::log("OFFriendPickerController: %s (the picker is in no stack)", kLoadFailedMessage);
}
