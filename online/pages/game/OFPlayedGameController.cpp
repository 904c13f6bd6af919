// Sections: registration and set-up · requests and the banner section · taps ·
// appearing, shakes · the discovery index
#include "online/pages/game/OFPlayedGameController.h"

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGameDiscoveryCells.h"
#include "online/pages/game/OFGameDiscoveryNewsItemController.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/shell/OFCommonTableCells.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

// ---- registration and set-up

void OFPlayedGameController::registerClasses(ui::ClassRegistry& registry) {
    OFTabbedPageHeaderController::registerClasses(registry);  // the player's tabs
    registry
        .add<OFPlayedGameController, ui::TableViewController>(
            "OFPlayedGameController",
            [] { return core::Ref<OFPlayedGameController>(new OFPlayedGameController); })
        .property("scope", &OFPlayedGameController::setScope)
        .property("targetDiscoveryPageName", &OFPlayedGameController::setTargetDiscoveryPageName)
        .action("onAllGamesSelected", &OFPlayedGameController::onAllGamesSelected)
        .action("onFavoriteGamesSelected", &OFPlayedGameController::onFavoriteGamesSelected)
        .action("ruzezFiveShuffle", &OFPlayedGameController::ruzezFiveShuffle);
    registry.add<OFGameDiscoveryController, ui::TableViewController>("OFGameDiscoveryController", [] {
        return core::Ref<OFGameDiscoveryController>(new OFGameDiscoveryController);
    });
    OFGameDiscoveryCells::registerClasses(registry);
    OFGameDiscoveryNewsItemController::registerClasses(registry);
}

// Hands the shared accelerometer back if this page still holds it, so that it is not left with a
// delegate that is gone. The timer's block holds the page only weakly; stopping it just spares a
// useless firing.
OFPlayedGameController::~OFPlayedGameController() {
    restoreAccelerometer();
    if (m_enableShakeTimer) m_enableShakeTimer->invalidate();
}

bool OFPlayedGameController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The raw owner pointer is captured in a maker that this page itself is given. A cell that
    // fails to load, or is no OFTableCellHelper, comes back as null.
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFPlayedGameController::setServices(OFClientApplicationService* games,
                                         OFGameDiscoveryService* discovery) {
    // A service left null is filled in by viewDidLoad. Passing null after the view has loaded
    // leaves the page without that service, and requests needing it fail.
    m_gamesService = core::keepAlive(games);
    m_discoveryService = core::keepAlive(discovery);
}

// Naming a discovery page also switches the scope, so no separate setScope is needed. When both
// are set, the later call decides: setScope after this one replaces the discovery scope but keeps
// the name.
void OFPlayedGameController::setTargetDiscoveryPageName(std::string name) {
    m_targetDiscoveryPageName = std::move(name);
    m_scope = kDiscoveryPage;
}

void OFPlayedGameController::viewDidLoad() {
    if (!m_gamesService)
        m_gamesService = core::keepAlive(OFClientServices::get<OFClientApplicationService>());
    if (!m_discoveryService)
        m_discoveryService = core::keepAlive(OFClientServices::get<OFGameDiscoveryService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

std::optional<std::string> OFPlayedGameController::tableHeaderControllerName() {
    // Tabs exist only for a player's games. In the other scopes nothing calls the tab actions.
    if (m_scope == kPlayersGames) return std::string("TabbedPageHeader");
    return std::nullopt;
}

void OFPlayedGameController::onTableHeaderCreated(ui::ViewController* header) {
    auto* tabs = dynamic_cast<OFTabbedPageHeaderController*>(header);
    if (!tabs) return;
    tabs->setCallbackTarget(this);
    // The action names must match the strings given to the registry in registerClasses, since the
    // tabs refer to the methods by name.
    tabs->addTab(kAllGamesTab, "onAllGamesSelected");
    tabs->addTab(kFavoriteGamesTab, "onFavoriteGamesSelected");
}

std::optional<std::string> OFPlayedGameController::leadingCellControllerNameForSection(int) {
    // Discovery pages have no leading row, so onLeadingCellWasLoaded only has to word the other
    // two scopes.
    if (m_scope == kDiscoveryPage) return std::nullopt;
    return std::string("DefaultLeading");
}

void OFPlayedGameController::onLeadingCellWasLoaded(OFTableCellHelper* cell, int) {
    auto* leading = dynamic_cast<OFDefaultLeadingCell*>(cell);
    if (!leading) return;
    OFUser* user = getPageContextUser();
    // Done before the label test, so a leading cell without a header label still gets its icons.
    leading->populateRightIconsAsComparison(user);
    if (!leading->headerLabel()) return;
    if (m_scope == kPlayersGames) {
        // No context user counts as the local player. For another player named Ann the heading
        // reads "Ann's Games".
        const bool own = !user || user->isLocalUser();
        leading->headerLabel()->setText(own ? std::string("Ruzez Games")
                                            : core::withObject("%@'s Games", user->name()));
    } else if (m_scope == kFriendsGames) {
        leading->headerLabel()->setText("Friends' Games");
    }
}

// All four record classes are mapped whatever the scope. onCellWasClicked tells the same four
// apart, so a new class needs an entry here and a branch there.
void OFPlayedGameController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFPlayedGame>(OFPlayedGameCell::kCellName);
    map.addResource<OFGameDiscoveryImageHyperlink>(OFGameDiscoveryImageHyperlinkCell::kCellName);
    map.addResource<OFGameDiscoveryCategory>(OFGameDiscoveryCategoryCell::kCellName);
    map.addResource<OFGameDiscoveryNewsItem>(OFGameDiscoveryNewsItemCell::kCellName);
}

// ---- requests and the banner section

void OFPlayedGameController::failWithoutService(const char* service, const OFDelegate& failure) {
    core::log("OFPlayedGameController: no %s is running; the list stays empty", service);
    // The failure is reported with a null argument, so the delegate must not expect a response
    // object.
    failure.invoke(nullptr);
}

// True means the source has taken over the request and the caller must return at once, or the
// delegates could be answered twice. Both index methods ask this before looking for a service, so
// a page with a source needs no running service.
bool OFPlayedGameController::answeredBySource(uint32_t page, const OFDelegate& success,
                                              const OFDelegate& failure) {
    if (!m_source) return false;
    m_source(page, success, failure);
    return true;
}

void OFPlayedGameController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // The unpaged request is simply the first page; numbering starts at 1.
    doIndexActionWithPage(1, success, failure);
}

void OFPlayedGameController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                   const OFDelegate& failure) {
    // The order of the tests matters: a source wins over the services, then the scope picks one.
    // Whatever is neither discovery nor friends ends in the player's list, the only request that
    // carries the tab and a page size.
    if (answeredBySource(page, success, failure)) return;
    const int p = static_cast<int>(page);
    if (m_scope == kDiscoveryPage) {
        if (!m_discoveryService) return failWithoutService("game-discovery service", failure);
        m_discoveryService->getDiscoveryPageNamed(m_targetDiscoveryPageName, p, success, failure);
        return;
    }
    if (!m_gamesService) return failWithoutService("client-application service", failure);
    if (m_scope == kFriendsGames) {
        m_gamesService->getPlayedGamesForLocalUsersFriends(p, success, failure);
        return;
    }
    OFUser* user = getPageContextUser();
    // Without a context user, or when that user has no id, an empty id is sent.
    const std::string userId = user ? user->resourceId().value_or("") : std::string();
    m_gamesService->getPlayedGamesForUser(userId, m_inFavoriteTab, p, kGamesPerPage, success, failure);
}

// Takes the banner out of the answer before the rows are built. The first section with the banner
// identifier leaves the series and its first object becomes the banner: [banner section, A, B]
// turns into [A, B]. An empty banner section is removed too but gives no banner, and a further
// section with the same identifier stays in the list. A null series only clears the old banner.
void OFPlayedGameController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    // Noted before the reset, because a banner that has just vanished needs a new layout as much
    // as one that has arrived.
    const bool hadBanner = m_headerBannerResource != nullptr;
    m_headerBannerResource = nullptr;
    if (series) {
        OFResourceRecords kept;
        bool taken = false;
        for (const auto& object : series->objects()) {
            auto* section = dynamic_cast<OFTableSectionDescription*>(object.get());
            if (!taken && section && section->identifier == kBannerSectionIdentifier) {
                taken = true;
                if (section->page && section->page->count() > 0)
                    m_headerBannerResource = core::keepAlive(section->page->objectAtIndex(0));
                continue;
            }
            kept.push_back(object);
        }
        if (taken) {
            // The header is held across the swap and set again, so the series keeps it whatever
            // setObjects does to it. A series without a banner section is not touched at all.
            const core::Ref<OFPaginatedSeriesHeader> header = core::keepAlive(series->header());
            series->setObjects(std::move(kept));
            series->setHeader(header.get());
        }
    }
    // The strip is laid out again only when there is or was a banner.
    if (!hadBanner && !m_headerBannerResource) return;
    // Only a framed navigation controller has a banner strip. With another stack, or none, the
    // cast gives null and the banner is merely remembered.
    if (auto* framed =
            dynamic_cast<OFFramedNavigationController*>(OFPageContext::dashboardNavigationController(*this)))
        framed->refreshBanner();
}

std::string OFPlayedGameController::noDataFoundMessage() {
    if (m_scope == kFriendsGames)
        return "You have not added any ZaruZudiv friends yet. Find friends on the friends tab.";
    // Outside the friends scope and the favourites tab one text serves both the all-games list and
    // the discovery pages.
    if (!m_inFavoriteTab) return "Failed to download games list";
    OFUser* user = getPageContextUser();
    if (!user || user->isLocalUser())
        return "You don't have any favorite games. To favorite this game go to the game tab and press the "
               "Fan "
               "Club button.";
    return core::withObject("%@ has not added any favorite games yet.", user->name());
}

void OFPlayedGameController::onAllGamesSelected() {
    // The flag has to change before the reload, because doIndexActionWithPage reads it to choose
    // the list.
    m_inFavoriteTab = false;
    reloadDataFromServer();
}

void OFPlayedGameController::onFavoriteGamesSelected() {
    m_inFavoriteTab = true;
    reloadDataFromServer();
}

// ---- taps

void OFPlayedGameController::deselect(const ui::IndexPath* path) {
    // A null path means the tap came from the banner, which has no row to deselect.
    if (path && tableView()) tableView()->deselectRowAtIndexPath(*path, false);
}

void OFPlayedGameController::onBannerClicked() {
    // The banner is not a table row, so it sends the path {-1, -1}, which onCellWasClicked turns
    // into a null path. Without a banner the record is null, all the casts fail and nothing
    // happens.
    onCellWasClicked(m_headerBannerResource.get(), ui::IndexPath{-1, -1});
}

void OFPlayedGameController::onCellWasClicked(core::Object* record, const ui::IndexPath& tapped) {
    const ui::IndexPath* path = tapped.row >= 0 ? &tapped : nullptr;
    // Each tap cancels an earlier wish to reload; openCategory sets it again when the tap leads to
    // the friend import.
    m_reloadWhenShownNext = false;
    // Tells the description page where the tap came from: row 3 of the page "new" gives
    // "playedGameController_new_3". Only openGame uses it.
    const std::string placement =
        core::format("playedGameController_%s_%d", m_targetDiscoveryPageName.c_str(), tapped.row);
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    if (dynamic_cast<OFGameDiscoveryImageHyperlink*>(record)) {
        // The link is followed by the row's cell, not by the page, so this branch needs a path, a
        // table and a cell that the table can return.
        ui::TableViewCell* cell = path && tableView() ? tableView()->cellForRowAtIndexPath(*path) : nullptr;
        if (auto* banner = dynamic_cast<OFGameDiscoveryImageHyperlinkCell*>(cell))
            banner->onCellWasClicked(stack);
        deselect(path);
    } else if (dynamic_cast<OFPlayedGame*>(record)) {
        openGame(record, path, placement);
    } else if (auto* news = dynamic_cast<OFGameDiscoveryNewsItem*>(record)) {
        core::Ref<OFGameDiscoveryNewsItemController> page =
            OFGameDiscoveryNewsItemController::controller(news);
        if (page && stack) stack->pushViewController(page.get(), true);
    } else if (dynamic_cast<OFGameDiscoveryCategory*>(record)) {
        openCategory(record, path);
    } else {
        deselect(path);
    }
}

void OFPlayedGameController::openGame(core::Object* record, const ui::IndexPath* path,
                                      const std::string& placement) {
    // The static cast relies on the caller's dynamic_cast; do not call this with an unchecked
    // record.
    auto* game = static_cast<OFPlayedGame*>(record);
    OFClientContext* context = OFClientContext::current();
    // A game the player owns opens its profile, any other its description page. Without a client
    // context ownership cannot be asked, and the game is treated as not owned.
    if (context && game->isOwnedByCurrentUser(*context)) {
        OFGameProfileController::showGameProfileWithClientApplicationId(game->clientApplicationId,
                                                                        getPageContextUser());
        deselect(path);
        return;
    }
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    // The description page is opened only when the game has both an icon address and an id and
    // there is a stack to push on; otherwise the tap just clears the row's selection.
    if (!game->iconUrl.empty() && !game->clientApplicationId.empty() && stack)
        OFGameDiscoveryCells::pushApplicationDescription(stack, game->clientApplicationId, placement);
    else
        deselect(path);
}

void OFPlayedGameController::openCategory(core::Object* record, const ui::IndexPath* path) {
    // As in openGame, the record's class must already have been checked.
    auto* category = static_cast<OFGameDiscoveryCategory*>(record);
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    if (category->targetDiscoveryActionName == kFindFriendsAction) {
        core::Ref<OFImportFriendsController> page = OFPages::load<OFImportFriendsController>();
        if (page && stack) stack->pushViewController(page.get(), true);
        // Makes the next viewWillAppear fetch the list anew once the player comes back from the
        // import page. viewWillAppear does not clear the flag; the next tap on a record does.
        m_reloadWhenShownNext = true;
        return;
    }
    // A category without an action name leads nowhere, so its row is only deselected.
    if (category->targetDiscoveryActionName.empty() || !stack) return deselect(path);
    OFGameDiscoveryCells::pushDiscoveryPage(stack, category->targetDiscoveryActionName,
                                            category->targetDiscoveryPageTitle);
}

// ---- appearing, shakes

void OFPlayedGameController::viewWillAppear(bool animated) {
    // Readings left from an earlier showing must not count towards a new shake.
    m_shakeReadings.reset();
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    if (m_reloadWhenShownNext) reloadDataFromServer();
}

void OFPlayedGameController::viewDidAppear(bool animated) {
    if (isShakePage()) {
        ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
        // The interval and delegate are saved only while the page does not yet hold the
        // accelerometer. Saving them on a second appearance in a row would store this page and its
        // own shake interval as the defaults, and restoring would then give nothing back.
        if (!m_ownsAccelerometer) {
            m_defaultUpdateInterval = meter->updateInterval();
            m_defaultDelegate = meter->delegate();
        }
        // The bar button runs the same action as a shake, so the list can be shuffled without
        // moving the device.
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithTitle(kShuffleTitle, ui::BarButtonItemStyle::Plain, this,
                                             CORE_SELECTOR(OFPlayedGameController, ruzezFiveShuffle))
                .get());
        meter->setUpdateInterval(kShakeUpdateInterval);
        meter->setDelegate(this);
        m_ownsAccelerometer = true;
        m_enableShake = true;
    }
    OFTableSequenceControllerHelper::viewDidAppear(animated);
}

void OFPlayedGameController::viewDidDisappear(bool animated) {
    // Restoring clears m_ownsAccelerometer, which the re-enabling timer tests. A timer still
    // pending therefore cannot switch shakes back on after the page has gone.
    restoreAccelerometer();
    m_enableShake = false;
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
}

void OFPlayedGameController::restoreAccelerometer() {
    if (!m_ownsAccelerometer) return;
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    // If something else has become the delegate since, its settings are left alone; putting the
    // old ones back would cut it off. The page gives up its claim in either case.
    if (meter->delegate() == this) {
        meter->setUpdateInterval(m_defaultUpdateInterval);
        meter->setDelegate(m_defaultDelegate);
    }
    // The saved delegate is not owned by the page, so the pointer is dropped as soon as it has
    // served.
    m_defaultDelegate = nullptr;
    m_ownsAccelerometer = false;
}

void OFPlayedGameController::accelerometer(ui::Accelerometer*, const ui::Acceleration& a) {
    if (!m_enableShake) return;
    // Readings are gathered only while shakes are enabled. A true answer means that they add up to
    // a shake.
    if (!m_shakeReadings.addReading(a.x, a.y, a.z)) return;
    // Switched off before the reload, so further movement in the same shake does not start more
    // requests. hideLoadingScreen switches it on again after a pause.
    m_enableShake = false;
    ruzezFiveShuffle();
}

void OFPlayedGameController::ruzezFiveShuffle() {
    // Both the button and a shake arrive here. Dropping the readings keeps movement from before
    // the reload out of the next shake.
    m_shakeReadings.reset();
    reloadDataFromServer();
}

void OFPlayedGameController::hideLoadingScreen() {
    OFTableSequenceControllerHelper::hideLoadingScreen();
    // Only a reload started by a shake needs re-arming: after the button or a first load
    // m_enableShake is still true. A page that no longer holds the accelerometer is skipped as
    // well.
    if (!isShakePage() || !m_ownsAccelerometer || m_enableShake) return;
    // A timer from an earlier load is stopped, so the full pause runs from the latest one.
    if (m_enableShakeTimer) m_enableShakeTimer->invalidate();
    core::Weak<OFPlayedGameController> weak(this);
    m_enableShakeTimer = core::Timer::scheduledTimer(
        kShakePause,
        [weak](core::Timer*) {
            // The page may have been destroyed or have disappeared during the pause; either way
            // shakes stay off.
            if (core::Ref<OFPlayedGameController> page = weak.lock(); page && page->m_ownsAccelerometer)
                page->m_enableShake = true;
        },
        false);
}

// ---- the discovery index

bool OFGameDiscoveryController::initWithStyle(ui::TableViewStyle style) {
    if (!OFPlayedGameController::initWithStyle(style)) return false;
    // The index has no page name of its own. The call is made for its other effect, which is to
    // put the page in the discovery scope: no tabs, no leading row.
    setTargetDiscoveryPageName("");
    return true;
}

void OFGameDiscoveryController::viewWillAppear(bool animated) {
    OFPlayedGameController::viewWillAppear(animated);
    // Repeated at each appearance, so a scope or page name set in the meantime does not last.
    setTargetDiscoveryPageName("");
}

// The index comes as one list of categories: the page number reaches only a source that was set,
// never the service.
void OFGameDiscoveryController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                      const OFDelegate& failure) {
    if (answeredBySource(page, success, failure)) return;
    if (!discoveryService()) return failWithoutService("game-discovery service", failure);
    discoveryService()->getGameDiscoveryCategories(success, failure);
}

void OFGameDiscoveryController::onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    OFPlayedGameController::onDataLoaded(series, incremental);
    // Checked after the base class has handled the series. The footer appears only under real
    // content: at least one section and no empty-list view or controller in its place.
    if (!emptyDataSetView() && !emptyDataSetController() && !sections().empty()) showFooter();
}

void OFGameDiscoveryController::showFooter() {
    ui::TableView* table = tableView();
    if (!table) return;
    ui::View* pageView = view();
    // In a framed page the outer view is a wrapper, so the width is taken from the content inside
    // it, or from the wrapper when it holds none.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(pageView))
        pageView = wrapper->wrappedView() ? wrapper->wrappedView() : pageView;
    // 320 is used only when there is no view to measure. The flexible-width masks let the footer
    // and its parts follow later changes in width.
    const float width = pageView ? pageView->frame().size.width : 320;
    const uint32_t flexibleWidth = ui::Autoresizing::FlexibleWidth;
    core::Ref<ui::View> footer = ui::View::viewWithFrame(gfx::makeRect(0, 0, width, kFooterHeight));
    footer->setAutoresizingMask(flexibleWidth);
    footer->setBackgroundColor(OFGameDiscoveryCells::patternOr(OFGameDiscoveryCells::kGreyBackground,
                                                               ui::Color::colorWithWhite(0.36f, 1)));
    // Each divider is one point high and added to the footer at once. The lower one starts at
    // kFooterHeight - 1, so it ends exactly at the footer's edge.
    const auto line = [&](float y, const char* picture, float white) {
        core::Ref<ui::View> made = ui::View::viewWithFrame(gfx::makeRect(0, y, width, 1));
        made->setAutoresizingMask(flexibleWidth);
        made->setBackgroundColor(
            OFGameDiscoveryCells::patternOr(picture, ui::Color::colorWithWhite(white, 1)));
        footer->addSubview(made.get());
    };
    line(0, OFGameDiscoveryCells::kDividerTop, 0.5f);
    line(kFooterHeight - 1, OFGameDiscoveryCells::kDividerBottom, 0.2f);
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(footer->bounds());
    label->setAutoresizingMask(flexibleWidth | ui::Autoresizing::FlexibleHeight);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(gfx::SystemFont::boldSystemFontOfSize(14).get());
    label->setTextColor(gfx::Color::white());
    label->setShadowColor(gfx::Color::black());
    label->setShadowOffset(gfx::Size{0, -1});
    label->setTextAlignment(gfx::TextAlignment::Center);
    // A text too wide for the footer shrinks from 14 points, but not below 10.
    label->setMinimumFontSize(10);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(kFooterText);
    footer->addSubview(label.get());
    // Runs after each load that has content, so a new footer takes the place of the one before.
    table->setTableFooterView(footer.get());
}
