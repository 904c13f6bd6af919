// Sections: making the page · opening pages · download · refresh · badges · appearance
#include "online/pages/game/OFGameProfileController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFAchievementListController.h"
#include "online/services/achievements/OFAchievementService.h"
#include "online/services/community/OFAnnouncementService.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "online/services/social/OFClientApplicationService.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"

namespace {

// The button counts also choose the layout: buttonSizeForMaxButtons gives the grid size for 6 and
// the long size for 3, because its limit is 4.
constexpr float kPageWidth = 320, kPageHeight = 416;
constexpr int kGridButtons = 6, kLongButtons = 3;

// The dashboard's selected stack, or null while no tabbed dashboard shows.
OFNavigationController* selectedDashboardStack() {
    // Each step may be missing (no root, or other content than the tabbed dashboard), and
    // dynamic_cast turns a content of another type into null, which leads to the fallback below.
    OFRootController* root = OFDashboard::getRootController();
    auto* dashboard = root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    if (dashboard) return dashboard->navigationController();
    // Without the tabbed dashboard (a lone framed stack): the active stack.
    OFNavigationTarget* active = OFDashboard::activeNavigationTarget();
    // The active target is asked for the page it shows, and that page for the stack it is in, so
    // the result is null when nothing shows or the page is in no OFNavigationController.
    ui::ViewController* top = active ? active->visibleViewController() : nullptr;
    return top ? dynamic_cast<OFNavigationController*>(top->navigationController()) : nullptr;
}

// Makes a button without background pictures. refreshView sets the frame and the pictures, since
// both depend on the layout chosen then.
core::Ref<ui::Button> profileButton(const std::string& title) {
    core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateBit::Normal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateBit::Normal);
    return button;
}

// A button with a red badge near its top right corner.
core::Ref<OFBadgeButton> badgedProfileButton(const std::string& title) {
    // The frame is the portrait grid size, and the badge sits 4 points from its top and right
    // edges: a badge 30 wide would start at 154 - 30 - 4 = 120. Both frames must be set and the
    // badge attached before awakeFromNib, which works from them. refreshView later gives the
    // button the size of its layout.
    core::Ref<OFBadgeButton> button = core::makeInitialised(new OFBadgeButton, [](OFBadgeButton& made) {
        return made.initWithFrame(gfx::makeRect(0, 0, 154, 118));
    });
    button->setTitle(title, ui::ControlStateBit::Normal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateBit::Normal);
    core::Ref<OFBadgeView> badge = OFBadgeView::redBadge();
    const gfx::Size size = OFBadgeView::minimumSize();
    badge->setFrame(gfx::makeRect(154 - size.width - 4, 4, size.width, size.height));
    badge->setValue(0);
    button->setBadgeView(badge.get());
    button->awakeFromNib();  // takes the badge's offset from the button
    return button;
}

// Page parameters are passed as text, so a flag has to be spelled out.
const char* boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// --- making the page -------------------------------------------------------------------------

void OFGameProfileController::registerClasses(ui::ClassRegistry& registry) {
    // The constructor is protected; the lambda may call it because it is written inside a member
    // of the class. The name given here is the class name, not the page name kName.
    registry.add<OFGameProfileController, ui::ViewController>("OFGameProfileController", [] {
        return core::Ref<OFGameProfileController>(new OFGameProfileController);
    });
}

// The observers registered in registerForBadgeNotifications hold a bare pointer to this page, so
// they must be gone before it is, or the next count change would call into a destroyed object.
OFGameProfileController::~OFGameProfileController() {
    if (m_observingBadges) core::NotificationCenter::defaultCenter().removeObserver(this);
}

// Builds the background first and the panel after it, so that the panel lies on top. The panel
// starts with the grid settings but holds no buttons: makeButtons only creates them, and
// refreshView chooses the layout and fills the panel. Everything here follows the root's size
// through the shared autoresizing mask.
void OFGameProfileController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, kPageWidth, kPageHeight));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_backgroundView = ui::View::viewWithFrame(root->bounds());
    m_backgroundView->setBackgroundColor(ui::Color::colorWithRed(0.08f, 0.13f, 0.24f, 1));
    m_backgroundView->setAutoresizingMask(root->autoresizingMask());
    root->addSubview(m_backgroundView.get());
    m_buttonPanel = OFButtonPanel::panelWithFrame(root->bounds(), kGridButtons,
                                                  buttonSizeForMaxButtons(kGridButtons), {}, nullptr);
    m_buttonPanel->setAutoresizingMask(root->autoresizingMask());
    m_buttonPanel->setWithNavBar(OFControllerLoader::device().largeScreen);
    root->addSubview(m_buttonPanel.get());
    setView(root.get());
    makeButtons();
}

// Creates the buttons of both layouts once. The page keeps them for its whole life, so refreshView
// can take them out of the panel and put them back without losing their actions. Forums, fan club
// and who's playing exist twice, as grid and as long buttons, and the two of a pair share one
// action; the other three appear in the grid only.
void OFGameProfileController::makeButtons() {
    m_leaderboardsButton = profileButton("Leaderboards");
    m_achievementsButton = profileButton("Achievements");
    m_challengesButton = badgedProfileButton("Challenges");
    m_discussionsButton = profileButton("Forums");
    m_discussionsLongButton = profileButton("Forums");
    m_fanClubButton = badgedProfileButton("Fan Club");
    m_fanClubLongButton = badgedProfileButton("Fan Club");
    m_whosPlayingButton = profileButton("Who's Playing");
    m_whosPlayingLongButton = profileButton("Who's Playing");
    const auto on = [this](ui::Button& button, core::CallSelector action) {
        button.addTarget(this, action, ui::ControlEvent::TouchUpInside);
    };
    on(*m_leaderboardsButton, CORE_SELECTOR(OFGameProfileController, pressedLeaderboards));
    on(*m_achievementsButton, CORE_SELECTOR(OFGameProfileController, pressedAchievements));
    on(*m_challengesButton, CORE_SELECTOR(OFGameProfileController, pressedChallenges));
    on(*m_discussionsButton, CORE_SELECTOR(OFGameProfileController, pressedDiscussions));
    on(*m_discussionsLongButton, CORE_SELECTOR(OFGameProfileController, pressedDiscussions));
    on(*m_fanClubButton, CORE_SELECTOR(OFGameProfileController, pressedFanClub));
    on(*m_fanClubLongButton, CORE_SELECTOR(OFGameProfileController, pressedFanClub));
    on(*m_whosPlayingButton, CORE_SELECTOR(OFGameProfileController, pressedWhosPlaying));
    on(*m_whosPlayingLongButton, CORE_SELECTOR(OFGameProfileController, pressedWhosPlaying));
    for (ui::Button* button : allButtons()) button->setHidden(true);
}

// Lists the buttons of both layouts, for steps that must reach them whether they are placed or
// not. Before loadView has run the pointers are null, so a caller that may come earlier has to
// check them.
std::vector<ui::Button*> OFGameProfileController::allButtons() const {
    return {m_leaderboardsButton.get(), m_achievementsButton.get(),    m_challengesButton.get(),
            m_discussionsButton.get(),  m_discussionsLongButton.get(), m_fanClubButton.get(),
            m_fanClubLongButton.get(),  m_whosPlayingButton.get(),     m_whosPlayingLongButton.get()};
}

// Fewer than 4 buttons gives the long size, 4 or more the grid size. A large screen is tested
// first, so its orientation makes no difference. In portrait two grid buttons are as wide as one
// long one (2 x 154 = 308), and in landscape three are (3 x 156 = 468).
gfx::Size OFGameProfileController::buttonSizeForMaxButtons(int n) {
    const OFControllerLoader::Device device = OFControllerLoader::device();
    if (n < 4)
        return device.largeScreen ? gfx::Size{628, 99}
               : device.landscape ? gfx::Size{468, 65}
                                  : gfx::Size{308, 65};
    return device.largeScreen ? gfx::Size{210, 149}
           : device.landscape ? gfx::Size{156, 97}
                              : gfx::Size{154, 118};
}

// A service set before the first download is the one used, because downloadGameProfileInfo looks
// one up only while this is null. Setting null brings that lookup back.
void OFGameProfileController::setService(OFClientApplicationService* service) {
    m_service = core::keepAlive(service);
}

// --- opening pages ---------------------------------------------------------------------------

void OFGameProfileController::showGameProfileWithLocalApplication() {
    // A client without an id passes the empty string, which downloadGameProfileInfo takes to mean
    // the local game.
    showGameProfileWithClientApplicationId(ZaruZudiv::clientApplicationId().value_or(""), nullptr);
}

void OFGameProfileController::showGameProfileWithClientApplicationId(const std::string& clientApplicationId,
                                                                     OFUser* compareToUser) {
    core::Ref<OFGameProfileController> page = OFPages::load<OFGameProfileController>();
    OFNavigationController* stack = selectedDashboardStack();
    if (!page || !stack) return;
    // The id must be set before the push, because the page's first appearance starts the download
    // that reads it.
    page->setClientApplicationId(clientApplicationId);
    auto* framed = dynamic_cast<OFFramedNavigationController*>(stack);
    // Only a framed stack can carry a comparison. With no other user, with the local user or on a
    // plain stack, the page is pushed in the ordinary way.
    if (compareToUser && !compareToUser->isLocalUser() && framed)
        framed->pushViewControllerInContextOfLocalUserComparedTo(page.get(), true, compareToUser);
    else
        stack->pushViewController(page.get(), true);
}

// Finds the page's kind by registered class name and sets its parameters as text. The chat-room
// page comes first because its parameters do not depend on a game, so it is prepared even when
// there is no record.
void OFGameProfileController::setPushControllerData(ui::ViewController& controller,
                                                    const OFGameProfilePageInfo* info) {
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    const auto is = [&](const char* className) { return registry.isKindOf(controller, className); };
    if (is("OFSelectChatRoomDefinitionController")) {
        OFControllerLoader::setParams(controller, {{"includeGlobalRooms", "false"},
                                                   {"includeDeveloperRooms", "true"},
                                                   {"includeApplicationRooms", "true"}});
        return;
    }
    if (!info) return;
    // A record without an id gives an empty id text rather than stopping the preparation.
    const std::string id = info->resourceId().value_or("");
    const OFControllerLoader::Params application = {
        {"applicationName", info->name()}, {"applicationId", id}, {"applicationIconUrl", info->iconUrl()}};
    if (is("OFAchievementListController")) {
        OFControllerLoader::Params params = application;
        // The achievement list takes the same three game values as the who's-playing page and this
        // one more, so the shared list is copied before it is extended.
        params.emplace_back("doesUserHaveApplication", boolText(info->ownedByLocalPlayer()));
        OFControllerLoader::setParams(controller, params);
    } else if (is("OFWhosPlayingController")) {
        OFControllerLoader::setParams(controller, application);
    } else if (is("OFChallengeListController")) {
        OFControllerLoader::setParams(controller, {{"clientApplicationId", id}, {"listType", "0"}});
    }
    // The leaderboard list reads the game from its stack's game context.
}

// Returns the loaded page so that the caller can go on working with it, as pressedAchievements
// does. The result says that the page was loaded, not that it was pushed: pushController pushes
// nothing while this page is in no stack.
core::Ref<ui::ViewController> OFGameProfileController::pushControllerByName(const std::string& name) {
    core::Ref<ui::ViewController> controller = OFDashboard::loadController(name);
    if (!controller) {
        core::log("ZaruZudiv: no page named %s yet", name.c_str());
        return nullptr;
    }
    pushController(controller.get());
    return controller;
}

void OFGameProfileController::pushController(ui::ViewController* controller) {
    if (!controller) return;
    // The parameters are set before the push, so the page already has them when it appears.
    // Without a record m_gameProfileInfo is null and the page is pushed with no game parameters.
    setPushControllerData(*controller, m_gameProfileInfo.get());
    if (ui::NavigationController* stack = navigationController()) stack->pushViewController(controller, true);
}

void OFGameProfileController::pressedLeaderboards() {
    pushControllerByName("Leaderboard");
}

void OFGameProfileController::pressedAchievements() {
    core::Ref<ui::ViewController> list = pushControllerByName(OFAchievementListController::kName);
    // The call goes by name through the class registry and comes after the push, so the list has
    // its parameters and its place in the stack by then. A page that failed to load is passed
    // over.
    if (list) ui::ClassRegistry::shared().perform(*list, "postPushAchievementListController", nullptr);
}

void OFGameProfileController::pressedChallenges() {
    pushControllerByName("ChallengeList");
}

void OFGameProfileController::pressedDiscussions() {
    // firstShowingOf both asks and remembers, so it should be called only when the warning is
    // really about to be shown. The forum page is pushed whatever it answers.
    if (clientContext().firstShowingOf(kDiscussionWarningNotice))
        ui::AlertView::alertWithTitle("", kDiscussionWarning, nullptr, "Ok", {})->show();
    pushControllerByName("ForumTopicList");  // the forums are an area above: by name
}

void OFGameProfileController::pressedFanClub() {
    pushControllerByName("FanClub");
}

void OFGameProfileController::pressedWhosPlaying() {
    pushControllerByName("WhosPlaying");
}

// Looks for a visible, disabled button under the touch, measuring the touch in each button's own
// coordinates. Buttons outside the current layout are ruled out by the hidden and window tests. A
// missing touch, or a last refresh made online, finds nothing, and the touch goes to the base
// class.
void OFGameProfileController::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    ui::Touch* touch = touches.anyObject();
    ui::Button* clicked = nullptr;
    for (ui::Button* button : allButtons())
        if (touch && m_wasOfflineLastRefresh && button && !button->isHidden() && !button->isEnabled() &&
            button->window() && button->bounds().containsPoint(touch->locationInView(button)))
            clicked = button;
    if (!clicked) return OFViewController::touchesEnded(touches, event);
    // The button's title fills the %s of the message, as in "You must have an internet connection
    // to open Forums."
    const std::string name = clicked->titleForState(ui::ControlStateBit::Normal).value_or("");
    ui::AlertView::alertWithTitle(kNeedsConnectionTitle, core::format(kNeedsConnectionMessage, name.c_str()),
                                  nullptr, "OK", {})
        ->show();
}

// Fewer than two pages in the stack means that this page is its root. A page in no stack has no
// banner.
bool OFGameProfileController::isBannerAvailableNow() {
    ui::NavigationController* stack = navigationController();
    return stack && stack->viewControllers().size() < 2 &&
           OFControllerLoader::hasCell(bannerCellControllerName());
}

// --- download --------------------------------------------------------------------------------

void OFGameProfileController::downloadGameProfileInfo() {
    // An empty page id stands for the local game. The loading screen is shown only for another
    // game: with local id "12", a page id of "" or "12" shows none, while "34" does. Both ways a
    // download can end call hideLoadingScreen, so no reply leaves it standing.
    const std::string localId = ZaruZudiv::clientApplicationId().value_or("");
    const std::string gameId = m_clientApplicationId.empty() ? localId : m_clientApplicationId;
    if (!m_clientApplicationId.empty() && m_clientApplicationId != localId) showLoadingScreen();
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFClientApplicationService>());
    // A missing service takes the same path as a failed request, so the loading screen goes and
    // the page still gets its buttons.
    if (!m_service) {
        core::log("Game profile: no client-application service is running");
        failedDownloadingGameProfile();
        return;
    }
    // The reply may come after the page has been closed. The callbacks hold it weakly, so a
    // waiting request does not keep the page alive, and a late reply finds null and is dropped.
    core::Weak<OFGameProfileController> weak(this);
    auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
        [weak](OFPaginatedSeries* series) {
            if (core::Ref<OFGameProfileController> page = weak.lock()) page->downloadedGameProfile(series);
        },
        [weak](const OFFailure&) {
            if (core::Ref<OFGameProfileController> page = weak.lock()) page->failedDownloadingGameProfile();
        });
    m_service->getGameProfilePageInfo(gameId, bridge->onSuccess(), bridge->onFailure());
}

// The record is the first object of the series. A null or empty series, or an object of another
// type, becomes a null record, which setGameProfileInfo accepts and shows as a page without one.
void OFGameProfileController::downloadedGameProfile(OFPaginatedSeries* series) {
    hideLoadingScreen();
    setGameProfileInfo(series && series->count() > 0
                           ? dynamic_cast<OFGameProfilePageInfo*>(series->objectAtIndex(0))
                           : nullptr);
}

// Takes in a record from a download or from a caller. The stack's game context is changed before
// the refresh, and pages opened later from this stack, such as the leaderboard list, read the game
// from there. A plain stack, or none, makes the cast null and is skipped.
void OFGameProfileController::setGameProfileInfo(OFGameProfilePageInfo* info) {
    m_gameProfileInfo = core::keepAlive(info);
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
        framed->changeGameContext(m_gameProfileInfo.get());
    // The game's short name fits the bar; without one the title stays. The
    // game tab's root keeps the title its tab gave it (the tab's label), so
    // a record downloaded again (a tab tap popping a deep stack) does not
    // rename the page and the back buttons above it.
    if (m_gameProfileInfo && !m_gameProfileInfo->shortName().empty() && !m_observingBadges)
        setTitle(m_gameProfileInfo->shortName());
    refreshView();
}

// Drops any earlier record, so the refresh shows the page without one and the next appearance
// tries the download again. The title and the stack's game context are left alone.
void OFGameProfileController::failedDownloadingGameProfile() {
    hideLoadingScreen();
    m_gameProfileInfo = nullptr;
    refreshView();
}

// The users themselves are not used: the record of the page's own game is fetched again, and the
// refresh follows from the reply.
void OFGameProfileController::profileUsersChanged(OFUser*, OFUser*) {
    downloadGameProfileInfo();
}

// Decides whether the client's own unviewed and unread counts belong on this page. Without a
// record the answer is false, so refreshView sets its badge numbers to 0.
bool OFGameProfileController::isLocalGame() const {
    core::Ref<OFGameProfilePageInfo> local = ZaruZudiv::localGameProfileInfo();
    if (!m_gameProfileInfo) return false;
    if (m_gameProfileInfo->isLocalGameInfo(local.get())) return true;
    // Before a bootstrap stored it, the local game is the client's own id.
    const std::optional<std::string> localId = ZaruZudiv::clientApplicationId();
    // The test of localId comes first because two missing ids compare equal; without it, a record
    // with no id would pass for the local game while the client has none.
    return localId && m_gameProfileInfo->resourceId() == localId;
}

// The order is the context set on the page, then the current one, then the running client's, so
// there is always one to return and callers need no null check.
OFClientContext& OFGameProfileController::clientContext() const {
    if (m_context) return *m_context;
    OFClientContext* current = OFClientContext::current();
    return current ? *current : ZaruZudiv::context();
}

bool OFGameProfileController::isOnline() const {
    return clientContext().isOnline();
}

// --- refresh ---------------------------------------------------------------------------------

void OFGameProfileController::refreshView() {
    // Asking for the view runs loadView if it has not run yet. A record can be set before the page
    // was ever shown, and the panel and buttons used below would still be null.
    view();  // the buttons exist
    // Cleared first and set again only in the offline part below, so after a refresh it tells
    // which state the buttons were built for. touchesEnded and viewDidAppear rely on it.
    m_wasOfflineLastRefresh = false;
    // Each refresh starts from an empty panel with every button hidden, so a button that the new
    // record does not call for cannot stay from the last layout.
    for (ui::Button* button : allButtons()) button->setHidden(true);
    m_buttonPanel->removeAllButtons();
    m_buttonPanel->setHeaderView(nullptr);

    const OFGameProfilePageInfo* info = m_gameProfileInfo.get();
    // A missing record counts as offering none of the three, which leads to the long layout.
    const bool leaderboards = info && info->hasLeaderboards();
    const bool achievements = info && info->hasAchievements();
    const bool challenges = info && info->hasChallenges();
    const bool discussions = ZaruZudiv::allowUserGeneratedContent();
    const bool local = isLocalGame();
    OFAnnouncementService* announcements = OFClientServices::get<OFAnnouncementService>();
    // The announcements are the local client's, so another game's page shows 0, as does a client
    // without the service.
    const int unreadAnnouncements = local && announcements ? int(announcements->unreadAnnouncements()) : 0;

    // Counts only the buttons really placed, so one left out makes no gap. With leaderboards and
    // challenges but no achievements, and forums allowed, the places are leaderboards 0,
    // challenges 1, forums 2, fan club 3 and who's playing 4.
    int position = 0;
    if (!leaderboards && !achievements && !challenges) {
        m_usingLongButtons = true;
        m_buttonPanel->configure(kLongButtons, buttonSizeForMaxButtons(kLongButtons), {}, nullptr);
        m_buttonPanel->setFixedNumColumns(1);
        m_buttonPanel->setCenteredVertically(false);
        core::Ref<ui::Image> bevel = ui::Image::named("OFButtonBevel.png");
        core::Ref<ui::Image> bevelHit = ui::Image::named("OFButtonBevelHit.png");
        const gfx::Size size = buttonSizeForMaxButtons(kLongButtons);
        const auto place = [&](ui::Button& button) {
            button.setFrame(gfx::Rect{{0, 0}, size});
            // A picture that could not be loaded is null, and the button then goes without a
            // background.
            button.setBackgroundImage(bevel ? bevel->stretchable(0, 1).get() : nullptr,
                                      ui::ControlStateBit::Normal);
            button.setBackgroundImage(bevelHit ? bevelHit->stretchable(0, 1).get() : nullptr,
                                      ui::ControlStateBit::Highlighted);
            m_buttonPanel->setButton(&button, position++);
        };
        if (discussions) place(*m_discussionsLongButton);
        // The number is set even when it is 0, because the button outlives the refresh and would
        // otherwise keep an older count.
        m_fanClubLongButton->setBadgeNumber(unreadAnnouncements);
        place(*m_fanClubLongButton);
        place(*m_whosPlayingLongButton);
    } else {
        m_usingLongButtons = false;
        // The column count also gives each button's row below, by whole division: in portrait
        // place 3 is in row 3 / 2 = 1, and in landscape place 3 is in row 3 / 3 = 1 and place 2
        // still in row 0.
        const int columns = OFControllerLoader::device().landscape ? 3 : 2;
        m_buttonPanel->configure(kGridButtons, buttonSizeForMaxButtons(kGridButtons), {}, nullptr);
        m_buttonPanel->setFixedNumColumns(columns);
        m_buttonPanel->setCenteredVertically(true);
        const gfx::Size size = buttonSizeForMaxButtons(kGridButtons);
        const auto place = [&](ui::Button& button) {
            button.setFrame(gfx::Rect{{0, 0}, size});
            // The row must be worked out before the next line moves position on.
            configureButton(button, position / columns);
            m_buttonPanel->setButton(&button, position++);
        };
        if (leaderboards) place(*m_leaderboardsButton);
        if (achievements) place(*m_achievementsButton);
        if (challenges) {
            // The unviewed count belongs to the local game; for another game the badge is set to
            // 0, which also clears an earlier number.
            m_challengesButton->setBadgeNumber(local ? int(ZaruZudiv::unviewedChallengesCount()) : 0);
            place(*m_challengesButton);
        }
        if (discussions) place(*m_discussionsButton);
        m_fanClubButton->setBadgeNumber(unreadAnnouncements);
        place(*m_fanClubButton);
        place(*m_whosPlayingButton);
    }

    if (!isOnline()) {
        for (ui::View* button : {static_cast<ui::View*>(m_challengesButton.get()),
                                 static_cast<ui::View*>(m_discussionsButton.get()),
                                 static_cast<ui::View*>(m_whosPlayingButton.get()),
                                 static_cast<ui::View*>(m_fanClubButton.get())})
            m_buttonPanel->disableButton(button, nullptr);
        OFAchievementService* localAchievements = OFClientServices::get<OFAchievementService>();
        OFLeaderboardService* localLeaderboards = OFClientServices::get<OFLeaderboardService>();
        // Offline, the answer comes from the client's own services and not from the record, which
        // may be missing. A service that is not running counts as having nothing.
        const bool offlineAchievements = localAchievements && localAchievements->hasAchievements();
        const bool offlineLeaderboards = localLeaderboards && localLeaderboards->hasLeaderboards();
        if (!offlineAchievements) m_buttonPanel->disableButton(m_achievementsButton.get(), nullptr);
        if (!offlineLeaderboards) m_buttonPanel->disableButton(m_leaderboardsButton.get(), nullptr);
        m_wasOfflineLastRefresh = true;
        // With neither of the two available, the user is told so at each offline refresh. The name
        // is the record's short name, or the client's own display name when there is no record.
        if (!offlineAchievements && !offlineLeaderboards)
            ui::AlertView::alertWithTitle(
                kNoOfflineTitle,
                "No offline functionality has been enabled for " +
                    (info ? info->shortName() : ZaruZudiv::applicationShortDisplayName()),
                nullptr, "OK", {})
                ->show();
    }
    m_buttonPanel->setNeedsLayout();
}

// Picks the pictures by row. Six buttons fill three rows in portrait (Top, Middle, Bottom) but
// only two in landscape (Top, Bottom), which is why row 1 needs the orientation. Portrait row 1
// with its pressed picture, for example, uses "OFGameProfileButtonMiddleHit.png".
void OFGameProfileController::configureButton(ui::Button& button, int row) {
    const bool portrait = !OFControllerLoader::device().landscape;
    const std::string word = row == 0 ? "Top" : row == 1 && portrait ? "Middle" : "Bottom";
    core::Ref<ui::Image> normal = ui::Image::named("OFGameProfileButton" + word + ".png");
    core::Ref<ui::Image> hit = ui::Image::named("OFGameProfileButton" + word + "Hit.png");
    button.setBackgroundImage(normal ? normal->stretchable(1, 1).get() : nullptr,
                              ui::ControlStateBit::Normal);
    button.setBackgroundImage(hit ? hit->stretchable(1, 1).get() : nullptr, ui::ControlStateBit::Highlighted);
}

// --- badges ----------------------------------------------------------------------------------

void OFGameProfileController::registerForBadgeNotifications() {
    // A second call would add the observers twice. The flag also tells the destructor to remove
    // them, and setGameProfileInfo to leave the title as the tab gave it.
    if (m_observingBadges) return;
    m_observingBadges = true;
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // Reads a count out of a notification and falls back to 0 when the notification, the key or an
    // integer value is missing, or when the number is negative: 3 stays 3, -2 becomes 0.
    const auto count = [](core::Notification* note, const char* key) -> int64_t {
        const core::Value* value = note ? note->userInfo().find(key) : nullptr;
        const int64_t* number = value ? value->getInteger() : nullptr;
        return number && *number > 0 ? *number : 0;
    };
    center.addObserver(this, OFNSNotificationUnviewedChallengeCountChanged, nullptr,
                       [this, count](core::Notification* note) {
                           unviewedChallengesChanged(count(note, OFNSNotificationInfoUnviewedChallengeCount));
                       });
    center.addObserver(
        this, OFNSNotificationUnreadAnnouncementCountChanged, nullptr,
        [this, count](core::Notification* note) {
            unreadAnnouncementsChanged(count(note, OFNSNotificationInfoUnreadAnnouncementCount));
        });
}

// A record with challenges always gives the grid layout, so the grid's fan-club button is the one
// that holds the unread count added below. With 3 unviewed challenges and 2 unread announcements
// the tab's badge shows 5. Without such a record the change is ignored.
void OFGameProfileController::unviewedChallengesChanged(int64_t count) {
    if (!m_gameProfileInfo || !m_gameProfileInfo->hasChallenges()) return;
    view();
    m_challengesButton->setBadgeNumber(int(count));
    setBadgeValue(m_fanClubButton->badgeNumber() + int(count));
}

void OFGameProfileController::unreadAnnouncementsChanged(int64_t count) {
    // The notification may come before the page was first shown, and the buttons exist only once
    // the view is loaded.
    view();
    (m_usingLongButtons ? m_fanClubLongButton : m_fanClubButton)->setBadgeNumber(int(count));
    // The sum takes the new count and the number now on the challenges button, so neither handler
    // has to ask a service for the other's count.
    setBadgeValue(m_challengesButton->badgeNumber() + int(count));
}

// --- appearance ------------------------------------------------------------------------------

void OFGameProfileController::viewDidAppear(bool animated) {
    // This comes before the online test because a download that ends at once has already refreshed
    // the page, and the flag compared below is then the new one.
    if (!m_gameProfileInfo) downloadGameProfileInfo();
    const bool online = isOnline();
    // The two flags have opposite senses, so being equal means a change: online now and offline at
    // the last refresh are both true, offline now and online then are both false. Before any
    // refresh the flag is false, which counts as online.
    if (online == m_wasOfflineLastRefresh) {
        // The online state changed since the last refresh.
        core::RunLoop::main()->postAfter(0, [online] {
            // Posted to the main run loop, so that the dashboard is replaced after this method has
            // finished and not in the middle of the page's appearance. The lambda copies only the
            // flag and needs nothing of the page, which may be gone by then.
            if (online)
                OFDashboard::switchToOnlineDashboard();
            else
                OFDashboard::switchToOfflineDashboard();
        });
    }
    OFViewController::viewDidAppear(animated);
}
