/*
 * Runs the posting page from loading the linked credentials to handling the answer of a post.
 * Loading the view finds the services and creates the text cell, which is kept for the life of the
 * page. Each credential load then builds fresh network rows around that cell, and m_initChecked
 * carries the ticks from the old rows to the new. The rows themselves are the record of what is
 * ticked and linked: the Send button and the post both read them through networkRows. A post ends
 * in postAnswered, where m_postUnderWay lets one answer through.
 */
#include "online/pages/social/OFSendSocialNotificationController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/tables/OFTableCellBackgroundView.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFFriendImporter.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/text/Utf8Text.h"

namespace {

// What differs between the networks on this page: the texts and pictures for both halves of a row,
// and the name of the page that links the account.
struct NetworkLook {
    const char* credentialType;
    const char* connectText;
    const char* postText;
    const char* connectImage;
    const char* connectedIcon;
    const char* loginPage;
};

// A type other than Twitter gets the Fanbase entry, so there is no "not found" case to handle. The
// entries are static, which keeps the returned reference valid after the call.
const NetworkLook& networkLook(int32_t type) {
    static const NetworkLook fanbase{"fbauth",
                                     "Connect to Fanbase",
                                     "Post to Fanbase",
                                     "OFConnectToFanbase.png",
                                     "OFConnectedToFanbase.png",
                                     "FanbaseAccountLogin"};
    static const NetworkLook twitter{"twitter",
                                     "Connect to Twitter",
                                     "Post to Twitter",
                                     "OFConnectToTwitter.png",
                                     "OFConnectedToTwitter.png",
                                     "TwitterAccountLogin"};
    return type == OFSocialNotification::Twitter ? twitter : fanbase;
}

// Sets the outlet `name` of `object`'s registered class to `target`, when it has one.
void connectOutletByName(core::Object& object, std::string_view name, core::Object* target) {
    // Going through the registry lets the caller set an outlet without knowing the object's C++
    // class. An unregistered class or an unknown outlet name leaves the object unchanged.
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    if (const ui::ClassRegistry::ClassInfo* info = registry.mostDerivedClassOf(object))
        if (const auto* outlet = registry.outlet(*info, name)) (*outlet)(object, target);
}

}  // namespace

// --- registration and settings ------------------------------------------------------------------

void OFSendSocialNotificationController::registerClasses(ui::ClassRegistry& registry) {
    // The constructor is protected, so the registry is given a lambda that makes the page; written
    // inside a member function, it has access.
    registry
        .add<OFSendSocialNotificationController, ui::TableViewController>(
            "OFSendSocialNotificationController",
            [] {
                return core::Ref<OFSendSocialNotificationController>(new OFSendSocialNotificationController);
            })
        .action("send", &OFSendSocialNotificationController::send);
    OFSendSocialNotificationCells::registerClasses(registry);
}

core::Ref<OFSendSocialNotificationController> OFSendSocialNotificationController::pageWithText(
    const std::optional<std::string>& text, const std::optional<std::string>& message) {
    core::Ref<OFSendSocialNotificationController> page = OFPages::load<OFSendSocialNotificationController>();
    if (page) page->setPrepopulatedText(text, message);
    return page;
}

// Moves a byte offset forward one character at a time, so the cut cannot split a multi-byte
// character. For "née" and a count of 2 the offset goes 0, 1, 3 and the result is "né". A shorter
// text comes back whole, and a count of 0 gives an empty string.
std::string OFSendSocialNotificationController::firstCharacters(const std::string& text, size_t count) {
    size_t end = 0;
    for (size_t taken = 0; taken < count && end < text.size(); ++taken)
        end = ui::utf8::nextBoundary(text, end);
    return text.substr(0, end);
}

// Call this before the view loads to replace the running services: viewDidLoad looks up only those
// still null, so passing null for one leaves it to the normal look-up.
void OFSendSocialNotificationController::setServices(OFUsersCredentialService* credentials,
                                                     OFSocialNotificationService* notifications) {
    m_credentials = core::keepAlive(credentials);
    m_notifications = core::keepAlive(notifications);
}

// --- set-up -------------------------------------------------------------------------------------

void OFSendSocialNotificationController::viewDidLoad() {
    if (!m_credentials) m_credentials = core::keepAlive(OFClientServices::get<OFUsersCredentialService>());
    if (!m_notifications)
        m_notifications = core::keepAlive(OFClientServices::get<OFSocialNotificationService>());
    OFTableControllerHelper::viewDidLoad();
    if (title().empty()) setTitle(kTitle);
    // The array is indexed by the network's type value, so both type values must stay below 2.
    // Starting ticked means a linked network is ready for posting without a tap.
    m_initChecked = {true, true};
    core::Ref<ui::BarButtonItem> send = ui::BarButtonItem::itemWithTitle(
        "Send", ui::BarButtonItemStyle::Plain, this, CORE_SELECTOR(OFSendSocialNotificationController, send));
    // No rows exist yet; updateSendButton enables the button once a ticked, linked network is
    // present.
    send->setEnabled(false);
    navigationItem()->setRightBarButtonItem(send.get());
    core::Ref<ui::TableViewCell> loaded =
        OFControllerLoader::loadCell(OFSendSocialNotificationSubmitTextCell::kCellName, this);
    // A cell that is missing or of another class leaves this member null. The page goes on without
    // it, which is why later methods test the member before use.
    m_submitTextCell = core::keepAlive(dynamic_cast<OFSendSocialNotificationSubmitTextCell*>(loaded.get()));
    if (!m_submitTextCell) return;
    // Each state gets its own background view with the same picture, so selecting the text cell
    // does not change its background image.
    for (bool selected : {false, true}) {
        core::Ref<OFTableCellBackgroundView> background = OFTableCellBackgroundView::viewWithImageName(
            m_submitTextCell->bounds(), "OFLeadingCellBackground.png", OFTableCellBackgroundView::kEdgeNone);
        if (selected)
            m_submitTextCell->setSelectedBackgroundView(background.get());
        else
            m_submitTextCell->setBackgroundView(background.get());
    }
}

void OFSendSocialNotificationController::viewWillAppear(bool animated) {
    // Existing sections mean the rows were already built, so this is a return, for example from a
    // login page. It is read before the base call so that nothing done there can alter the answer.
    const bool comingBack = !sections().empty();
    OFTableControllerHelper::viewWillAppear(animated);
    if (!comingBack) return;
    // The ticks must be saved before the reload: doIndexAction drops the old rows, and networkRow
    // takes the ticks of the new ones from this array. If Fanbase was unticked before the player
    // went off to link Twitter, it is still unticked afterwards. The type test guards the array
    // index.
    for (OFSendSocialNotificationCell* row : networkRows())
        if (row->networkType() == OFSocialNotification::Fanbase ||
            row->networkType() == OFSocialNotification::Twitter)
            m_initChecked[size_t(row->networkType())] = row->checked();
    reloadDataFromServer();  // a network linked meanwhile shows as connected
}

// --- configuration by the opener ----------------------------------------------------------------

void OFSendSocialNotificationController::setPrepopulatedText(const std::optional<std::string>& text,
                                                             const std::optional<std::string>& message) {
    // Asking for the view makes it load if it has not yet, so that viewDidLoad has created the
    // text cell before the texts are set.
    view();
    const std::string line = text ? firstCharacters(*text, kMaxPrepopulatedCharacters) : std::string();
    const size_t lineLength = ui::utf8::codePointCount(line);
    // The line has at most 100 characters here, so the subtraction cannot wrap below zero. A
    // 30-character line leaves 90 for the message, no line leaves 120, and a full line leaves 20,
    // the same as the cell's initial limit.
    const uint32_t room = uint32_t(kMaxPostCharacters - lineLength);
    if (!m_submitTextCell) return;
    m_submitTextCell->setPrePopulatedLine(line);
    m_submitTextCell->setMaxMessageCharacters(room);
    // An absent message leaves the field as it is, while an empty one clears it. The opener's text
    // is cut here to the same room that later limits typing.
    if (message) m_submitTextCell->message()->setText(firstCharacters(*message, room));
}

void OFSendSocialNotificationController::setImageName(const std::string& imageName,
                                                      const std::optional<std::string>& linkedUrl) {
    // Replaces the whole notification, including an image URL set earlier. Its text stays empty
    // until send() fills it in.
    m_notification = OFSocialNotification::withImageNamed("", imageName, linkedUrl);
    if (!m_submitTextCell) return;
    // Without a current client or a local game profile the fallback URL is an empty string.
    core::Ref<OFGameProfilePageInfo> game =
        OFClientContext::current() ? OFClientContext::current()->localGameProfileInfo() : nullptr;
    m_submitTextCell->setSocialNotificationImageName(m_notifications.get(), imageName,
                                                     game ? game->iconUrl() : std::string());
}

// Records the image for the post only; the icon in the text cell is not touched. Like setImageName
// it starts a new notification, so call setImageUrl after it, not before.
void OFSendSocialNotificationController::setImageType(const std::string& imageType,
                                                      const std::string& imageId,
                                                      const std::optional<std::string>& linkedUrl) {
    m_notification = OFSocialNotification::withText("", imageType, imageId, linkedUrl);
}

void OFSendSocialNotificationController::setImageUrl(const std::optional<std::string>& url,
                                                     const std::optional<std::string>& defaultImage) {
    // There must be a notification to attach the URL to, so a call before setImageName or
    // setImageType does nothing, not even to the icon.
    if (!m_notification) return;
    m_notification->imageUrl = url;
    if (!m_submitTextCell) return;
    if (defaultImage) m_submitTextCell->setDefaultImageName(*defaultImage);
    // A missing URL clears the notification's image URL above but leaves the icon shown in the
    // cell unchanged.
    if (url) m_submitTextCell->setIconUrl(*url);
}

// --- rows ---------------------------------------------------------------------------------------

void OFSendSocialNotificationController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Dropping the rows first means networkRows is empty until the answer arrives, so no tap or
    // post can act on outdated connection states.
    setSections({});
    if (!m_credentials) {
        core::log(
            "OFSendSocialNotificationController: no credential service is running; no network is shown");
        // The load is reported as failed at once, so the caller still gets an answer when no
        // request can be made.
        failure.invoke(nullptr);
        return;
    }
    m_credentials->getIndex(true, success, failure);
}

core::Ref<OFSendSocialNotificationCell> OFSendSocialNotificationController::networkRow(int32_t type,
                                                                                       bool connected) {
    core::Ref<ui::TableViewCell> loaded =
        OFControllerLoader::loadCell(OFSendSocialNotificationCell::kCellName, this);
    core::Ref<OFSendSocialNotificationCell> row =
        core::keepAlive(dynamic_cast<OFSendSocialNotificationCell*>(loaded.get()));
    if (!row) return nullptr;
    const NetworkLook& look = networkLook(type);
    row->setNetwork(type, look.connectText, look.postText, look.connectImage, look.connectedIcon);
    // An unlinked row gets its tick too, though it is hidden. Once the network is linked, the
    // rebuilt row is ticked and can enable Send straight away.
    row->setChecked(m_initChecked[size_t(type)]);
    row->setConnectedToNetwork(connected);
    return row;
}

// Rebuilds the page from the credentials. A null series counts as no network linked, which gives
// the hint line and two "Connect to" rows.
void OFSendSocialNotificationController::onDataLoaded(OFPaginatedSeries* series, bool) {
    const bool twitter = series && OFFriendImporter::holdsCredentialOfType(*series, "twitter");
    const bool fanbase = series && OFFriendImporter::holdsCredentialOfType(*series, "fbauth");
    std::vector<core::Ref<core::Object>> cells;
    if ((twitter || fanbase) && m_submitTextCell) {
        // The same cell object is placed in each new set of rows, so a message already typed
        // survives the reload.
        cells.push_back(m_submitTextCell);
    } else if (core::Ref<ui::TableViewCell> notConnected =
                   OFControllerLoader::loadCell(OFNotConnectedToSocialNetworkCell::kCellName, this)) {
        cells.push_back(notConnected);
    }
    if (auto row = networkRow(OFSocialNotification::Twitter, twitter)) cells.push_back(row);
    if (auto row = networkRow(OFSocialNotification::Fanbase, fanbase)) cells.push_back(row);
    // Everything goes into one section, and both networkRows and onCellWasClicked rely on that by
    // looking only at the first.
    setSections({OFTableSectionDescription::sectionWithTitleAndStaticCells(std::nullopt, std::move(cells))});
    // Has to follow setSections, since the button's state is worked out from the rows now in
    // place.
    updateSendButton();
    reloadTableData();
}

// Picks the network rows out by class, so the text cell or hint line at the top needs no special
// index. The pointers do not own the rows: use them at once and do not keep them past the next
// setSections.
std::vector<OFSendSocialNotificationCell*> OFSendSocialNotificationController::networkRows() const {
    std::vector<OFSendSocialNotificationCell*> rows;
    if (sections().empty()) return rows;
    for (const auto& cell : sections().front()->staticCells)
        if (auto* row = dynamic_cast<OFSendSocialNotificationCell*>(cell.get())) rows.push_back(row);
    return rows;
}

ui::BarButtonItem* OFSendSocialNotificationController::sendButton() {
    return navigationItem()->rightBarButtonItem();
}

// A tick alone is not enough, because unlinked rows carry one as well; with Twitter ticked but
// unlinked and Fanbase linked but unticked, the button is disabled.
void OFSendSocialNotificationController::updateSendButton() {
    const std::vector<OFSendSocialNotificationCell*> rows = networkRows();
    const bool any = std::any_of(rows.begin(), rows.end(), [](const OFSendSocialNotificationCell* row) {
        return row->checked() && row->connectedToNetwork();
    });
    if (ui::BarButtonItem* button = sendButton()) button->setEnabled(any);
}

void OFSendSocialNotificationController::configureCell(ui::TableViewCell* cell, bool leading, bool trailing,
                                                       bool odd) {
    if (cell == m_submitTextCell.get()) return;  // keeps its own background
    OFTableControllerHelper::configureCell(cell, leading, trailing, odd);
}

void OFSendSocialNotificationController::onCellWasClicked(core::Object*, const ui::IndexPath& path) {
    if (path.section != 0 || sections().empty()) return;
    const auto& cells = sections().front()->staticCells;
    if (path.row < 0 || size_t(path.row) >= cells.size()) return;
    // The cast turns away taps on the text cell and the hint line, which share the section with
    // the network rows.
    auto* row = dynamic_cast<OFSendSocialNotificationCell*>(cells[size_t(path.row)].get());
    if (!row) return;
    // An unlinked row leads to its login page and keeps its tick as it was; only a linked row is
    // toggled.
    if (!row->connectedToNetwork()) {
        openLogin(*row);
        return;
    }
    row->setChecked(!row->checked());
    if (ui::TableView* table = tableView()) table->deselectRowAtIndexPath(path, true);
    updateSendButton();
}

void OFSendSocialNotificationController::openLogin(const OFSendSocialNotificationCell& row) {
    const NetworkLook& look = networkLook(row.networkType());
    OFControllerLoader::Params params{{"addingAdditionalCredential", "true"}};
    if (row.networkType() == OFSocialNotification::Fanbase)
        params.push_back({"getPostingPermission", "true"});
    core::Ref<ui::ViewController> login =
        OFControllerLoader::loadWithParamsDictionary(look.loginPage, params);
    // The push needs both the login page and a navigation stack; if either is missing, the tap is
    // logged and the page stays as it is.
    ui::NavigationController* stack = navigationController();
    if (!login || !stack) {
        core::log("OFSendSocialNotificationController: no page answers %s; the network stays unlinked",
                  look.loginPage);
        return;
    }
    // Set before the push, so the login page already knows which page to return to when it
    // appears. Coming back here runs viewWillAppear, which reloads the credentials.
    connectOutletByName(*login, "controllerToPopTo", this);
    stack->pushViewController(login.get(), true);
}

// --- sending ------------------------------------------------------------------------------------

void OFSendSocialNotificationController::send() {
    // Disabled before anything is sent, so a second tap on the button does not start a second
    // post.
    if (ui::BarButtonItem* button = sendButton()) button->setEnabled(false);
    // Must be set before the request and before the direct sendFailed call below: postAnswered
    // ignores an answer that finds this flag off, and then no alert would appear.
    m_postUnderWay = true;
    const std::string line = m_submitTextCell ? m_submitTextCell->prePopulatedText()->text() : std::string();
    const std::string message = m_submitTextCell ? m_submitTextCell->message()->text() : std::string();
    const std::string text = line + "  " + message;
    if (m_notification) {
        // A notification kept from a failed try still names its networks. Clearing them matters
        // when the ticks have changed: after a try with both, unticking Fanbase must leave only
        // Twitter. The image and linked URL stay.
        m_notification->clearSendToNetworks();
        m_notification->text = text;
    } else {
        // The opener set no picture, so the post is text only. The object is kept, and another try
        // takes the branch above.
        m_notification = OFSocialNotification::withText(text);
    }
    for (const OFSendSocialNotificationCell* row : networkRows())
        if (row->checked() && row->connectedToNetwork()) m_notification->addSendToNetwork(row->networkType());
    if (!m_notifications) {
        core::log("OFSendSocialNotificationController: no social-notification service is running");
        sendFailed(nullptr, nullptr);
        return;
    }
    m_notifications->sendSocialNotification(
        *m_notification, OFDelegate(this, CORE_SELECTOR(OFSendSocialNotificationController, sendSucceeded)),
        OFDelegate(this, CORE_SELECTOR(OFSendSocialNotificationController, sendFailed)));
}

void OFSendSocialNotificationController::sendSucceeded(core::Object*, core::Object*) {
    postAnswered(true);
}

void OFSendSocialNotificationController::sendFailed(core::Object*, core::Object*) {
    postAnswered(false);
}

// Shared end of a post for both outcomes. If the request reports success and the running client
// then reports the same post, the first call closes the page and the second returns at the flag.
void OFSendSocialNotificationController::postAnswered(bool sent) {
    if (!m_postUnderWay) return;
    // Cleared before anything is closed or shown, so a repeated answer arriving during those steps
    // is already ignored.
    m_postUnderWay = false;
    ui::NavigationController* stack = navigationController();
    if (!stack) return;  // left meanwhile
    if (sent) {
        if (m_dismissDashboardWhenSent)
            OFDashboard::dismissDashboard();
        else
            stack->popViewControllerAnimated(true);
        return;
    }
    if (core::Ref<ui::AlertView> alert =
            ui::AlertView::alertWithTitle(kFailedTitle, kFailedMessage, nullptr, "OK", {}))
        alert->show();
    // The state is worked out from the rows again instead of simply switched on, so the button
    // stays off if no ticked, linked network remains.
    updateSendButton();  // the text and ticks are kept for another try
}
