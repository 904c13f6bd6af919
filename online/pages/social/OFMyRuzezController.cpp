/*
 * Builds the player's menu page: a line about friends playing, five buttons that push other pages,
 * and badges for pending friends and unread messages. The badges are made in awake, before the
 * view, and follow the client's counts through notifications; their sum goes to the page's own
 * badge. loadView lays out the parts, and the first appearance may report a visit to the player's
 * own page.
 */
#include "online/pages/social/OFMyRuzezController.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFFriendsController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/web/OFHelpController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

constexpr float kMargin = 20;
constexpr float kButtonHeight = 44;
constexpr float kButtonGap = 10;
constexpr float kLineHeight = 36;

// A notification's count under `key`; absent, not a number or below zero
// reads 0.
int64_t notifiedCount(const core::Notification* note, const char* key) {
    // Each step allows for null: no notification, no such key or a value that is not an integer
    // ends in 0, and -2 reads as 0 too.
    const core::Value* value = note ? note->userInfo().find(key) : nullptr;
    const int64_t* number = value ? value->getInteger() : nullptr;
    return number ? std::max<int64_t>(*number, 0) : 0;
}

// A full-width button on the stretched bevel picture with a white title.
core::Ref<ui::Button> bevelButton(ui::View* parent, float y, float width, const std::string& title) {
    core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // At the page's width of 320 the button is 280 wide and runs from x 20 to 300.
    button->setFrame(gfx::makeRect(kMargin, y, width - 2 * kMargin, kButtonHeight));
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    core::Ref<ui::Image> bevel = ui::Image::named("OFButtonBevel.png");
    core::Ref<ui::Image> bevelHit = ui::Image::named("OFButtonBevelHit.png");
    // Without the picture the button gets no background but keeps its title and still works.
    button->setBackgroundImage(bevel ? bevel->stretchable(0, 1).get() : nullptr, ui::ControlStateBit::Normal);
    button->setBackgroundImage(bevelHit ? bevelHit->stretchable(0, 1).get() : nullptr,
                               ui::ControlStateBit::Highlighted);
    button->setTitle(title, ui::ControlStateBit::Normal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateBit::Normal);
    button->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(17).get());
    parent->addSubview(button.get());
    return button;
}

}  // namespace

void OFMyRuzezController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFMyRuzezController, ui::ViewController>(
         "OFMyRuzezController",
         [] {
             // awake must run before the page is used: the count handlers and loadView expect the
             // two badges to exist.
             core::Ref<OFMyRuzezController> page(new OFMyRuzezController);
             page->awake();
             return page;
         })
        .outlet("friendsBadge", &OFMyRuzezController::setFriendsBadge)
        .outlet("inboxBadge", &OFMyRuzezController::setInboxBadge)
        .outlet("friendsPlayingThisGame", &OFMyRuzezController::setFriendsPlayingThisGame)
        .action("onHelp", &OFMyRuzezController::onHelp)
        .action("onSettings", &OFMyRuzezController::onSettings)
        .action("onMessageCenter", &OFMyRuzezController::onMessageCenter)
        .action("onMyGames", &OFMyRuzezController::onMyGames)
        .action("onMyFriends", &OFMyRuzezController::onMyFriends);
}

void OFMyRuzezController::setFriendsBadge(ui::View* view) {
    m_friendsBadge = core::keepAlive(dynamic_cast<OFBadgeView*>(view));
}

void OFMyRuzezController::setInboxBadge(ui::View* view) {
    m_inboxBadge = core::keepAlive(dynamic_cast<OFBadgeView*>(view));
}

void OFMyRuzezController::setFriendsPlayingThisGame(ui::View* view) {
    // A view that is not a label is stored as null, and loadView then makes a label of its own.
    m_friendsPlayingThisGame = core::keepAlive(dynamic_cast<ui::Label*>(view));
}

// --- badges -------------------------------------------------------------------------------------

void OFMyRuzezController::awake() {
    m_friendsBadge = OFBadgeView::redBadge();
    m_inboxBadge = OFBadgeView::redBadge();
    // The notifications tell only of later changes, so the first values are read from the client.
    m_friendsBadge->setValue(int(std::max<int64_t>(ZaruZudiv::pendingFriendsCount(), 0)));
    m_inboxBadge->setValue(int(std::max<int64_t>(ZaruZudiv::unreadInboxTotal(), 0)));
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // The new count is taken from the notification itself and not read back from the client. The
    // callbacks hold the bare page pointer, so the destructor has to unregister them.
    center.addObserver(this, OFNSNotificationPendingFriendCountChanged, nullptr,
                       [this](core::Notification* n) {
                           pendingFriendsChanged(notifiedCount(n, OFNSNotificationInfoPendingFriendCount));
                       });
    center.addObserver(this, OFNSNotificationUnreadInboxCountChanged, nullptr, [this](core::Notification* n) {
        inboxCountChanged(notifiedCount(n, OFNSNotificationInfoUnreadInboxCount));
    });
}

OFMyRuzezController::~OFMyRuzezController() {
    core::NotificationCenter::defaultCenter().removeObserver(this);
}

void OFMyRuzezController::pendingFriendsChanged(int64_t count) {
    m_friendsBadge->setValue(int(count));
    updateTabBadge();
}

void OFMyRuzezController::inboxCountChanged(int64_t count) {
    m_inboxBadge->setValue(int(count));
    updateTabBadge();
}

// With 2 pending friends and 3 unread messages the page's badge is 5. Both handlers set their own
// badge first, since the sum is read from the badge views.
void OFMyRuzezController::updateTabBadge() {
    setBadgeValue(m_friendsBadge->value() + m_inboxBadge->value());
}

// --- the view -----------------------------------------------------------------------------------

void OFMyRuzezController::loadView() {
    const float width = 320;
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, width, 360));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->setBackgroundColor(ui::Color::clearColor());
    // A label that is already set keeps its text and looks, and is only added to the root below.
    if (!m_friendsPlayingThisGame) {
        m_friendsPlayingThisGame =
            ui::Label::labelWithFrame(gfx::makeRect(kMargin, 4, width - 2 * kMargin, kLineHeight));
        m_friendsPlayingThisGame->setFont(gfx::SystemFont::systemFontOfSize(14).get());
        m_friendsPlayingThisGame->setTextColor(gfx::Color::white());
        m_friendsPlayingThisGame->setBackgroundColor(ui::Color::clearColor());
        m_friendsPlayingThisGame->setTextAlignment(gfx::TextAlignment::Center);
        m_friendsPlayingThisGame->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    }
    // The line reads on a navy strip: white on the bare pattern's light top is too faint.
    m_friendsPlayingStrip = ui::View::viewWithFrame(gfx::makeRect(kMargin, 6, width - 2 * kMargin, 32));
    m_friendsPlayingStrip->setBackgroundColor(ui::Color::colorWithRed(0.12f, 0.18f, 0.32f, 0.75f));
    m_friendsPlayingStrip->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // The strip is added before the label so that it lies behind the text.
    root->addSubview(m_friendsPlayingStrip.get());
    root->addSubview(m_friendsPlayingThisGame.get());
    struct Entry {
        const char* title;
        core::CallSelector action;
        OFBadgeView* badge;
    };
    // The order here is the order on screen. Only Message Center and My Friends carry a badge, the
    // same views that awake made and the count handlers update.
    const Entry entries[] = {
        {"Help", CORE_SELECTOR(OFMyRuzezController, onHelp), nullptr},
        {"Settings", CORE_SELECTOR(OFMyRuzezController, onSettings), nullptr},
        {"Message Center", CORE_SELECTOR(OFMyRuzezController, onMessageCenter), m_inboxBadge.get()},
        {"My Games", CORE_SELECTOR(OFMyRuzezController, onMyGames), nullptr},
        {"My Friends", CORE_SELECTOR(OFMyRuzezController, onMyFriends), m_friendsBadge.get()},
    };
    // Keeps the list to the buttons of the present view if the view is built again.
    m_buttons.clear();
    // Starts at y 44, below the strip that ends at 38. Each step is 54 (44 of button and 10 of
    // gap), so the five buttons sit at 44, 98, 152, 206 and 260, and the last ends at 304 within
    // the root's 360.
    float y = kLineHeight + 8;
    for (const Entry& entry : entries) {
        core::Ref<ui::Button> button = bevelButton(root.get(), y, width, entry.title);
        button->addTarget(this, entry.action, ui::ControlEvent::TouchUpInside);
        if (entry.badge) {
            const gfx::Size size = OFBadgeView::minimumSize();
            // Puts the badge over the button's top right corner, a quarter of its width past the
            // right edge and a quarter of its height above the top. A badge 24 by 24 would have
            // its left edge at 320 - 20 - 18 = 282 and its top 6 above the button.
            entry.badge->setFrame(gfx::makeRect(width - kMargin - size.width * 0.75f, y - size.height * 0.25f,
                                                size.width, size.height));
            // The button widens with the page, so the left margin gives way and the badge stays at
            // the right edge.
            entry.badge->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
            // Added to the root after its button, so the badge is drawn on top of it.
            root->addSubview(entry.badge);
        }
        m_buttons.push_back(button);
        y += kButtonHeight + kButtonGap;
    }
    setView(root.get());
}

// The strip follows the line; once per page: the visit to the player's own
// page (none in another player's context).
void OFMyRuzezController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // No line (none written, as for a player without friends): no empty strip.
    m_friendsPlayingStrip->setHidden(m_friendsPlayingThisGame->text().empty());
    if (m_reportedView) return;
    // Set before the tests below, so they run on the first appearance only, whatever their
    // outcome.
    m_reportedView = true;
    const OFUser* context = getPageContextUser();
    const core::Ref<OFUser> local = OFClientContext::currentLocalUser();
    // No context user counts as the player's own page. A context user must have the local user's
    // resource id; with no local user to compare with, nothing is reported.
    if (context && !(local && context->resourceId() == local->resourceId())) return;
    // Looked up on first need; a service already set is used as it is.
    if (!m_profileService) m_profileService = core::keepAlive(OFClientServices::get<OFProfileService>());
    if (m_profileService)
        m_profileService->viewedOwnProfilePage();
    else
        core::log("OFMyRuzezController: no %s is running",
                  std::string(OFProfileService::kServiceName).c_str());
}

// --- actions and the banner ---------------------------------------------------------------------

void OFMyRuzezController::push(core::Ref<ui::ViewController> page, const std::string& title) {
    ui::NavigationController* nav = navigationController();
    if (!page || !nav) return;
    if (!title.empty()) page->navigationItem()->setTitle(title);
    nav->pushViewController(page.get(), true);
}

void OFMyRuzezController::onHelp() {
    push(OFPages::load<OFHelpController>());
}

void OFMyRuzezController::onSettings() {
    push(OFDashboard::loadController("UserSetting"));  // an area above: by name
}

void OFMyRuzezController::onMessageCenter() {
    push(OFDashboard::loadController("InboxTopLevel"));  // an area above: by name
}

void OFMyRuzezController::onMyGames() {
    push(OFDashboard::loadController("PlayedGame"), kMyGamesTitle);  // an area above: by name
}

void OFMyRuzezController::onMyFriends() {
    push(OFPages::load<OFFriendsController>());
}

core::Object* OFMyRuzezController::getBannerResource() {
    m_bannerUser = OFClientContext::currentLocalUser();
    return m_bannerUser.get();
}

void OFMyRuzezController::onBannerClicked() {
    const core::Ref<OFUser> local = OFClientContext::currentLocalUser();
    OFProfileController::showProfileForUser(local.get());
}
