/*
 * Lets the player write a message to recipients already chosen, sends the invitation and confirms
 * it. composeWith hands the page its recipients, definition, close action and service; the table
 * then lists the recipients from memory, without asking the server. The header starts with the
 * suggested message and asks the page for it again when editing ends. Send passes the header's
 * text to the invite service, whose answer either pushes the confirmation or makes Send usable
 * again. The confirmation's OK and the page's cancel run the same close action.
 */
#include "online/pages/invites/OFInviteFriendsController.h"

#include <cstdio>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/net/OFReachability.h"
#include "online/pages/OFPages.h"
#include "online/pages/invites/OFInviteLook.h"
#include "online/pages/invites/OFInvitePickers.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

using namespace OFPageViews;

namespace {

// Without a reachability object the server counts as reachable: the send is tried, and a failure
// is then reported by inviteFailure.
bool inviteServerReachable() {
    OFReachability* reach = OFReachability::Instance();
    return !reach || reach->isGameServerReachable();
}

}  // namespace

// ---- the header

void OFInviteFriendsHeaderController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 130));
    root->setBackgroundColor(OFInviteLook::headerBackground());
    m_titleLabel = addLabel(root.get(), gfx::makeRect(10, 8, 300, 22), 15, true, kRowText);
    m_titleLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_inviteText = ui::TextView::textViewWithFrame(gfx::makeRect(10, 36, 300, 80));
    m_inviteText->setFont(gfx::SystemFont::systemFontOfSize(11).get());
    m_inviteText->setTextColor(ui::Color::colorWithRed(89 / 255.0f, 89 / 255.0f, 89 / 255.0f, 1));
    m_inviteText->setBackgroundColor(ui::Color::whiteColor());
    m_inviteText->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // As delegate, the header hears editing begin and end, which is how the suggested message is
    // cleared and put back.
    m_inviteText->setDelegate(this);
    root->addSubview(m_inviteText.get());
    m_inviteTextHasDefaultText = true;
    setView(root.get());
}

void OFInviteFriendsHeaderController::resizeView(ui::View* pageView) {
    // Asking for the view builds it if needed; before loadView has run there is no text view to
    // measure.
    view();
    const float width = pageView ? pageView->frame().size.width : 320;
    const gfx::Rect text = m_inviteText->frame();
    // The height follows the text view: 36 + 80 + 10 = 126, in place of the 130 the view was built
    // with. The width is the page's, or 320 without a page.
    view()->setFrame(gfx::makeRect(0, 0, width, text.origin.y + text.size.height + 10));
    view()->layoutIfNeeded();
}

void OFInviteFriendsHeaderController::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    // A touch that reaches the header ends editing, so textViewDidEndEditing settles the message.
    if (m_inviteText) m_inviteText->resignFirstResponder();
    ui::ViewController::touchesEnded(touches, event);
}

void OFInviteFriendsHeaderController::setInviteFriendsController(OFInviteFriendsController* page) {
    // The page holds its header strongly, so a strong link back would keep both alive for good.
    m_page = core::Weak<OFInviteFriendsController>(page);
}

// Replaces whatever text the header holds and marks it as the suggested one, so the next edit
// starts empty. The view is asked for first, because the label and text view exist only after
// loadView.
void OFInviteFriendsHeaderController::showDefinition(const std::string& applicationName,
                                                     const std::string& suggestedMessage) {
    view();
    char title[256];
    // The title is cut to fit the buffer: 255 bytes and the ending zero. The fixed words take 23,
    // which leaves 232 for the game's name.
    std::snprintf(title, sizeof title, kTitleFormat, applicationName.c_str());
    m_titleLabel->setText(title);
    m_inviteText->setText(suggestedMessage);
    m_inviteTextHasDefaultText = true;
}

// Empty when the page has gone or has no definition; ending an edit without text then leaves the
// message empty.
std::string OFInviteFriendsHeaderController::suggestedMessage() const {
    core::Ref<OFInviteFriendsController> page = m_page.lock();
    return page && page->definition() ? page->definition()->suggestedSenderMessage : std::string();
}

void OFInviteFriendsHeaderController::textViewDidBeginEditing(ui::TextView* view) {
    // Only the suggested message is cleared. A text the player wrote earlier stays, so it can be
    // edited further.
    if (m_inviteTextHasDefaultText) view->setText("");
}

void OFInviteFriendsHeaderController::textViewDidEndEditing(ui::TextView* view) {
    const std::string suggested = suggestedMessage();
    // With "Come and play" suggested, leaving the field empty or typing just that restores it, and
    // the next edit starts empty again. Typing "Join me" clears the flag, and the next edit keeps
    // "Join me".
    if (view->text().empty() || view->text() == suggested) {
        view->setText(suggested);
        m_inviteTextHasDefaultText = true;
    } else {
        m_inviteTextHasDefaultText = false;
    }
}

// ---- the confirmation

void OFInviteCompleteController::loadView() {
    // The base has to build the view first, since the icon is added to it. At x 134 a 52-wide icon
    // is centred in 320: (320 - 52) / 2 = 134.
    OFShowMessageAndReturnController::loadView();
    m_inviteIcon = OFInviteLook::addInviteIcon(view(), gfx::makeRect(134, 4, 52, 52),
                                               "OFDefaultInviteIcon.png");  // above the title
}

core::Ref<OFInviteCompleteController> OFInviteCompleteController::confirmation(
    size_t recipients, const OFInviteDefinition* definition, std::function<void()> onOk) {
    core::Ref<OFInviteCompleteController> complete = OFPages::load<OFInviteCompleteController>();
    if (!complete) return nullptr;
    // Forces loadView now: the icon is created there, and the checks below would skip it if the
    // view were not yet built.
    complete->view();
    // The texts change at two recipients: 1 gives "Your invitation was sent!", 2 gives "Your
    // invitations were sent!". A count of 0 also reads as one.
    const bool one = recipients < 2;
    complete->setMessage(one ? "Your invitation was sent!" : "Your invitations were sent!");
    complete->setMessageTitle(one ? "Invitation Sent" : "Invitations Sent");
    complete->setTitle("Sending Invite");
    if (complete->continueButton()) complete->continueButton()->setTitle("OK", ui::ControlStateBit::Normal);
    if (complete->inviteIcon() && definition && !definition->inviteIconURL.empty())
        complete->inviteIcon()->setImageUrl(definition->inviteIconURL);
    complete->setContinueInvocation(std::move(onOk));
    return complete;
}

// ---- the page

void OFInviteFriendsController::registerClasses(ui::ClassRegistry& registry) {
    // The constructors are protected. The header and the confirmation name the page class as
    // friend, so their factories have to be written here.
    registry.add<OFInviteFriendsHeaderController, ui::ViewController>("OFInviteFriendsHeaderController", [] {
        return core::Ref<OFInviteFriendsHeaderController>(new OFInviteFriendsHeaderController);
    });
    registry.add<OFInviteCompleteController, ui::ViewController>("OFInviteCompleteController", [] {
        return core::Ref<OFInviteCompleteController>(new OFInviteCompleteController);
    });
    registry.add<OFInviteFriendsController, ui::TableViewController>("OFInviteFriendsController", [] {
        return core::Ref<OFInviteFriendsController>(new OFInviteFriendsController);
    });
}

// Returns null when the page does not load; the close action is then dropped without being run, so
// the caller has to deal with that case. A null service is accepted here and looked up in
// viewDidLoad.
core::Ref<OFInviteFriendsController> OFInviteFriendsController::composeWith(
    const OFResourceRecords& recipients, OFInviteDefinition* definition,
    std::function<void()> closeInvocation, OFInviteService* service) {
    core::Ref<OFInviteFriendsController> page = OFPages::load<OFInviteFriendsController>();
    if (!page) return nullptr;
    page->m_selectedUsers = recipients;
    page->m_definition = core::keepAlive(definition);
    page->m_closeInvocation = std::move(closeInvocation);
    page->m_service = core::keepAlive(service);
    return page;
}

bool OFInviteFriendsController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFInviteLook::loadCellsByName(*this);
    return true;
}

void OFInviteFriendsController::viewDidLoad() {
    // Fills in the client's service only when composeWith gave none. It may still be missing
    // afterwards, which inviteFriends checks before sending.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFInviteService>());
    OFTableSequenceControllerHelper::viewDidLoad();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Send", ui::BarButtonItemStyle::Plain, this,
                                         CORE_SELECTOR(OFInviteFriendsController, inviteFriends))
            .get());
    setTitle(kTitle);
    if (tableView()) tableView()->setAllowsSelection(false);
}

// The button is read back from the navigation item, where viewDidLoad puts it, so it can be null
// and callers check for that.
ui::BarButtonItem* OFInviteFriendsController::sendButton() {
    return navigationItem()->rightBarButtonItem();
}

void OFInviteFriendsController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>("User");
    map.addResource<OFDeviceContact>(OFContactCell::kCellName);
}

// The table expects a series of sections, so the recipients' series is wrapped in one section
// inside an outer series. Success is called before this method returns and failure is never used,
// as nothing is requested. The local references hold the series only for the length of that call.
void OFInviteFriendsController::doIndexAction(const OFDelegate& success, const OFDelegate&) {
    core::Ref<OFPaginatedSeries> recipients = OFPaginatedSeries::paginatedSeriesFromArray(m_selectedUsers);
    core::Ref<OFPaginatedSeries> sections = OFPaginatedSeries::paginatedSeries();
    sections->addObject(
        OFTableSectionDescription::sectionWithTitle(std::string(kSectionTitle), recipients.get()).get());
    success.invoke(sections.get());
}

void OFInviteFriendsController::onTableHeaderCreated(ui::ViewController* header) {
    // A header of another type gives null here; inviteFriends then sends the definition's
    // suggested message.
    m_header = core::keepAlive(dynamic_cast<OFInviteFriendsHeaderController*>(header));
    if (!m_header) return;
    // The header reads the suggested message through this link when editing ends.
    m_header->setInviteFriendsController(this);
    m_header->showDefinition(ZaruZudiv::applicationDisplayName(),
                             m_definition ? m_definition->suggestedSenderMessage : std::string());
}

std::string OFInviteFriendsController::noDataFoundMessage() {
    return "All of your friends have " + ZaruZudiv::applicationDisplayName() + ".  Make some more!";
}

core::Ref<ui::ViewController> OFInviteFriendsController::noDataFoundViewController() {
    core::Ref<OFFullScreenImportFriendsMessage> message = OFPages::load<OFFullScreenImportFriendsMessage>();
    if (message) message->setOwner(this);
    return message;
}

// All checks come before the button or the loading screen is touched, so a refused send has
// nothing to undo and the player can press Send again at once. The service is checked here too,
// with the same alert as a missing definition.
void OFInviteFriendsController::inviteFriends() {
    if (m_selectedUsers.empty()) {
        OFInviteLook::showAlert(OFInviteLook::kNoneSelectedTitle, OFInviteLook::kNoneSelectedMessage);
        return;
    }
    if (!inviteServerReachable()) {
        OFInviteLook::showAlert(kNoConnectionTitle, kNoConnectionMessage);
        return;
    }
    if (!m_definition || !m_service) {
        core::log("OFInviteFriendsController: %s; nothing is sent",
                  m_definition ? "no invite service is running" : "no invitation definition");
        OFInviteLook::showAlert(kFailedTitle, kFailedMessage);
        return;
    }
    // Disabled while the request runs, so a second press cannot send the invitation twice. Only
    // inviteFailure enables it again; after a success it stays disabled.
    if (ui::BarButtonItem* send = sendButton()) send->setEnabled(false);
    showLoadingScreen();
    // Takes the text as it stands in the header at this moment, the suggested message included if
    // it was not changed.
    const std::string message =
        m_header ? m_header->inviteText()->text() : m_definition->suggestedSenderMessage;
    m_service->sendInvite(*m_definition, message, m_selectedUsers,
                          OFDelegate(this, CORE_SELECTOR(OFInviteFriendsController, inviteSuccess)),
                          OFDelegate(this, CORE_SELECTOR(OFInviteFriendsController, inviteFailure)));
}

// Undoes both steps taken before the request: the disabled button and the loading screen. Text and
// recipients are not touched, so the same invitation can be sent again.
void OFInviteFriendsController::inviteFailure(core::Object*, core::Object*) {
    if (ui::BarButtonItem* send = sendButton()) send->setEnabled(true);
    OFInviteLook::showAlert(kFailedTitle, kFailedMessage);
    hideLoadingScreen();
}

void OFInviteFriendsController::inviteSuccess(core::Object*, core::Object*) {
    hideLoadingScreen();
    // The close action is passed as a copy, so the page keeps its own for cancel. The definition
    // supplies the icon.
    core::Ref<OFInviteCompleteController> complete = OFInviteCompleteController::confirmation(
        m_selectedUsers.size(), m_definition.get(), m_closeInvocation);
    if (!complete) return;
    if (ui::NavigationController* stack = navigationController()) stack->pushViewController(complete, true);
}

// Does nothing without a close action. It does not call off a request that is already under way.
void OFInviteFriendsController::cancel() {
    if (m_closeInvocation) m_closeInvocation();
}
