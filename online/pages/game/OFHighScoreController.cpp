// Sections: registration and set-up · loading (generations) · tabs, taps
// and the map · a score's data · the row
#include "online/pages/game/OFHighScoreController.h"

#include <cstdio>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/OFGameCenter.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/forms/OFSmallControls.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFGamePageLook.h"
#include "online/pages/game/OFHighScoreMapViewController.h"
#include "online/pages/game/OFHighScoreShare.h"
#include "online/pages/social/OFProfileController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/PercentEncoding.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/web/WebUrl.h"

// ---- registration and set-up

void OFHighScoreController::registerClasses(ui::ClassRegistry& registry) {
    OFTabbedPageHeaderController::registerClasses(registry);  // the page's tabs
    OFHighScoreShare::registerClasses(registry);
    // The tabs and the map button name their handlers by these strings, so a renamed action must
    // be changed here and in onTableHeaderCreated or clickedMap's selector together.
    registry
        .add<OFHighScoreController, ui::TableViewController>(
            "OFHighScoreController",
            [] { return core::Ref<OFHighScoreController>(new OFHighScoreController); })
        .action("setTimeScopingAll", &OFHighScoreController::setTimeScopingAll)
        .action("setTimeScopingDay", &OFHighScoreController::setTimeScopingDay)
        .action("setTimeScopingWeek", &OFHighScoreController::setTimeScopingWeek)
        .action("nullyMethod", &OFHighScoreController::nullyMethod)
        .action("clickedMap", &OFHighScoreController::clickedMap);
}

bool OFHighScoreController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The score row is built in code, while other cell names go through the loader. A loaded cell
    // that is not an OFTableCellHelper comes out of the cast as null.
    setCellMaker([owner = this](const std::string& name) {
        if (name == kCellName) return core::Ref<OFTableCellHelper>(OFHighScoreCell::cell().get());
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

// Wraps the service in three functions, so the rest of the page depends only on m_source. An empty
// function there means no service, and the loading and download code tests for exactly that;
// passing null clears all three.
void OFHighScoreController::setService(OFHighScoreService* service) {
    m_service = core::keepAlive(service);
    if (!service) {
        m_source = {};
        return;
    }
    // Each function captures its own reference, which keeps the service alive for as long as the
    // function exists, even if m_service is replaced.
    core::Ref<OFHighScoreService> kept = m_service;
    m_source.getPage = [kept](const std::string& leaderboardId, const OFHighScoreService::PageQuery& query,
                              const OFDelegate& success, const OFDelegate& failure) {
        kept->getPage(leaderboardId, query, success, failure);
    };
    m_source.localScores = [kept](const std::string& leaderboardId) {
        return kept->getHighScoresLocal(leaderboardId);
    };
    m_source.downloadBlob = [kept](OFHighScore& score, const OFDelegate& success, const OFDelegate& failure) {
        kept->downloadBlobForHighScore(score, success, failure);
    };
}

// A context set on the page wins over the running client's, and the rows ask through here too, so
// page and rows agree on being online.
OFClientContext& OFHighScoreController::clientContext() const {
    return m_context ? *m_context : ZaruZudiv::context();
}

void OFHighScoreController::viewDidLoad() {
    // A source that was set beforehand is kept; only a page without one looks up the running
    // service.
    if (!m_source.getPage) setService(OFClientServices::get<OFHighScoreService>());
    OFTableSequenceControllerHelper::viewDidLoad();
    m_timeScope = AllTime;
    // The tabs show from the start, above the loading screen, and the first
    // load scrolls to them.
    createAndDisplayTableHeader();
}

void OFHighScoreController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    const std::string name = m_leaderboard ? m_leaderboard->name : std::string();
    setTitle(name);
    // checkLoadFinished holds the list back until these scores count as loaded for the board and
    // scope, so they are requested at each appearance.
    OFGameCenter::loadGameCenterScores(leaderboardId());
    OFClientContext& context = clientContext();
    // Judged again at each appearance, because the connection and the user location can change
    // while another page is on top. All three conditions must hold; a button already there is kept
    // rather than built again.
    const bool mapAllowed =
        context.isOnline() && ZaruZudiv::userDistanceUnit() != 1 && context.userLocation().has_value();
    if (!mapAllowed)
        navigationItem()->setRightBarButtonItem(nullptr);
    else if (!showsMapButton())
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithImage(
                ui::Image::named(kMapButtonPicture).get(), ui::BarButtonItemStyle::Plain, this,
                core::CallSelector(CORE_SELECTOR(OFHighScoreController, clickedMap)))
                .get());
    // The first load's empty text (a tab chosen later sets the online one again).
    m_noDataFoundMessage =
        core::withObject(context.isOnline() ? kNoScoresMessage : kNoLocalScoresMessage, name);
}

bool OFHighScoreController::showsMapButton() {
    // Any right bar button counts as the map button, so giving the page another one there would
    // keep the map button from being added.
    return navigationItem()->rightBarButtonItem() != nullptr;
}

void OFHighScoreController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFHighScore>(kCellName);
}

// ---- loading (generations)

void OFHighScoreController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    // Offline, the kept scores are wrapped in a series and delivered before this returns, whatever
    // time scope is chosen. Online, the two delegates are not used: the result arrives later
    // through checkLoadFinished, and a failure through onLoadFailed.
    const std::string board = leaderboardId();
    if (!clientContext().isOnline()) {
        if (!m_source.localScores) {
            core::log("OFHighScoreController: no high-score service is running; the scores stay empty");
            failure.invoke(nullptr);
            return;
        }
        core::Ref<OFPaginatedSeries> kept = OFPaginatedSeries::paginatedSeries();
        for (const core::Ref<OFHighScore>& score : m_source.localScores(board)) kept->addObject(score.get());
        success.invoke(kept.get());
        return;
    }
    // A load of the chosen scope already under way stands.
    if (m_loadingInProcess && m_loadScope == m_timeScope) return;
    // Reached when nothing is loading or when the running load is for another scope; in the second
    // case the new load replaces it.
    startOnlineLoad();
}

void OFHighScoreController::startOnlineLoad() {
    ++m_generation;  // answers of any earlier load are dropped from now on
    // Both halves are emptied so that a page from the earlier load cannot be merged with one from
    // the new load.
    m_friendResources = nullptr;
    m_globalResources = nullptr;
    m_loadScope = m_timeScope;
    if (!m_source.getPage) {
        core::log("OFHighScoreController: no high-score service is running; the scores stay empty");
        // Left true, this flag would make doIndexAction ignore later requests for the same scope.
        m_loadingInProcess = false;
        hideLoadingScreen();
        return;
    }
    // Set, like the scope and generation, before any request goes out, so an answer that came back
    // during the call would already find the load's state complete.
    m_loadingInProcess = true;
    OFHighScoreService::PageQuery query;
    query.page = 1;
    // The scope's number is the index into the table, so the TimeScope values and the table's
    // entries must keep the same order.
    query.timeScope = kTimeScopeDays[m_loadScope];
    if (OFUser* compared = getPageComparisonUser())
        query.comparedToUserId = compared->resourceId().value_or("");
    const std::string board = leaderboardId();
    // The callbacks carry this copy, not the member. If a load numbered 1 is still waiting when
    // another tab starts load 2, answers marked 1 no longer match and are dropped. The weak
    // reference covers the other case, a page that is gone before the answer comes.
    const uint64_t generation = m_generation;
    const core::Weak<OFHighScoreController> weak(this);
    // Two requests go out with the same query except for the friends flag. They may be answered in
    // either order, since each answer records which half it is.
    for (const bool friends : {true, false}) {
        auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
            [weak, generation, friends](OFPaginatedSeries* page) {
                if (core::Ref<OFHighScoreController> self = weak.lock())
                    self->onPageLoaded(generation, friends, page);
            },
            [weak, generation](const OFFailure&) {
                if (core::Ref<OFHighScoreController> self = weak.lock()) self->onLoadFailed(generation);
            });
        query.friendsOnly = friends;
        m_source.getPage(board, query, bridge->onSuccess(), bridge->onFailure());
    }
}

void OFHighScoreController::onPageLoaded(uint64_t generation, bool friends, OFPaginatedSeries* page) {
    if (generation != m_generation) {
        core::log("OFHighScoreController: dropped a late answer of a superseded load");
        return;
    }
    // A missing page is stored as an empty series, because a null half means "not answered yet"
    // and would keep checkLoadFinished waiting for good.
    core::Ref<OFPaginatedSeries> kept = page ? core::keepAlive(page) : OFPaginatedSeries::paginatedSeries();
    (friends ? m_friendResources : m_globalResources) = kept;
    checkLoadFinished();
}

void OFHighScoreController::onLoadFailed(uint64_t generation) {
    if (generation != m_generation) {
        core::log("OFHighScoreController: dropped a late answer of a superseded load");
        return;
    }
    ++m_generation;  // the other request's answer belongs to no load any more
    hideLoadingScreen();
    // One failed request ends the whole load, and a half that did arrive is thrown away. Clearing
    // the flag lets the same scope be asked for again.
    m_loadingInProcess = false;
    m_friendResources = nullptr;
    m_globalResources = nullptr;
}

std::string OFHighScoreController::leaderboardId() const {
    return m_leaderboard ? m_leaderboard->leaderboardId() : std::string();
}

// Runs after each page arrives and returns quietly until both halves and the Game Center scores
// are there. With only the friends' page in, for instance, m_globalResources is still null and
// nothing is shown.
void OFHighScoreController::checkLoadFinished() {
    const std::string board = leaderboardId();
    if (!m_globalResources || !m_friendResources ||
        !OFGameCenter::isGameCenterScoreLoadedForLeaderboardId(board, int(m_loadScope)))
        return;
    m_loadingInProcess = false;
    // Uses the scope the load was started with, so the Game Center scores merged in cover the same
    // period as the two pages.
    core::Ref<OFPaginatedSeries> merged = OFGameCenter::combinedForLeaderboardId(
        board, int(m_loadScope), *m_globalResources, *m_friendResources);
    // Emptied before the list is handed on, so that a further check finds no halves and does not
    // merge the same load twice.
    m_friendResources = nullptr;
    m_globalResources = nullptr;
    dataLoadedWrapperIncremental(merged.get(), false);
}

// ---- tabs, taps and the map

namespace {
// The tab labels' left inset in portrait (left-aligned text). The label
// ends kTabLabelEndMargin inside its segment's end, clear of the picture's
// rounded rim, where a name too long for the room left shrinks (down to
// kTabLabelSmallestFont) rather than run onto the rim or under the next
// segment: "This week" at 14 points does not fit 28 points into a third of
// a 320-point screen (6 points left it on the rim, read as cut).
constexpr float kTabLabelInset = 28;
constexpr float kTabLabelEndMargin = 10;
constexpr float kTabLabelSmallestFont = 10;
}  // namespace

void OFHighScoreController::onTableHeaderCreated(ui::ViewController* header) {
    auto* tabs = dynamic_cast<OFTabbedPageHeaderController*>(header);
    if (!tabs) return;
    tabs->setCallbackTarget(this);
    // Offline there is a single tab, as the kept scores are not divided by time. This is decided
    // when the header is made, not when the connection changes.
    if (!clientContext().isOnline()) {
        tabs->addTab(kOfflineTab, "nullyMethod");
        return;
    }
    const bool inset = !OFDashboardDevice::isInLandscapeMode() && tabs->tabBar();
    if (inset) {
        // The overlap in the padding cancels the one added to the label's width. A segment 106
        // points wide therefore leaves 106 - 28 - 10 = 68 points for the text, whatever the
        // overlap is.
        tabs->tabBar()->textAlignment = 0;
        // The label's width is the segment's, less this padding, plus the overlap.
        tabs->tabBar()->labelPadding = gfx::makeRect(
            kTabLabelInset, 0, kTabLabelInset + tabs->tabBar()->overlap + kTabLabelEndMargin, 0);
    }
    tabs->addTab(kAllTimeTab, "setTimeScopingAll");
    tabs->addTab(kTodayTab, "setTimeScopingDay");
    tabs->addTab(kThisWeekTab, "setTimeScopingWeek");
    // Done after the tabs are added, since the loop can only reach labels of items that already
    // exist.
    if (inset)
        for (const auto& item : tabs->tabBar()->items())
            if (ui::Label* label = item->nameLabel()) {
                label->setAdjustsFontSizeToFitWidth(true);
                label->setMinimumFontSize(kTabLabelSmallestFont);
            }
}

void OFHighScoreController::chooseTimeScope(TimeScope scope) {
    m_noDataFoundMessage =
        core::withObject(kNoScoresMessage, m_leaderboard ? m_leaderboard->name : std::string());
    // Goes up before the load is started, because startOnlineLoad takes it down again when there
    // is no service; the other order would leave it standing.
    showLoadingScreen();
    // Must be set before doIndexAction, which compares it with the running load's scope. Choosing
    // the tab that is already loading starts no second load, while another tab supersedes it.
    m_timeScope = scope;
    doIndexAction(onSuccessDelegate(), onFailureDelegate());
}

std::optional<std::string> OFHighScoreController::trailingCellControllerNameForSection(int section) {
    const OFTableSectionDescription* described = sectionAt(section);
    if (!described || !OFHighScoreShare::sectionOffersShare(*described)) return std::nullopt;
    return std::string(OFShareHighScoreCell::kCellName);
}

void OFHighScoreController::onTrailingCellWasClickedForSection(int section) {
    const OFTableSectionDescription* described = sectionAt(section);
    // The title is what marks the section as the one with the share row; taps on trailing cells of
    // other sections do nothing.
    if (!described || described->title != OFHighScoreShare::kSectionTitle) return;
    core::Ref<OFSendSocialNotificationController> page =
        OFHighScoreShare::postingPageFor(*described, m_leaderboard.get());
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    if (page && stack) stack->pushViewController(page.get(), true);
}

void OFHighScoreController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    auto* score = dynamic_cast<OFHighScore*>(record);
    // Offline rows lead nowhere, so a tap on them is ignored. Online, a score without a user has
    // no profile to open and its row is only deselected.
    if (!score || !clientContext().isOnline()) return;
    if (score->user)
        OFProfileController::showProfileForUser(score->user.get());
    else if (tableView())
        tableView()->deselectRowAtIndexPath(path, false);
}

void OFHighScoreController::clickedMap() {
    // The map page takes the board's id as its "leaderboard" and fetches the
    // nearby scores itself once shown.
    core::Ref<OFHighScoreMapViewController> map = OFPages::load<OFHighScoreMapViewController>();
    OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this);
    if (!map || !stack) return;  // a missing page is logged
    // Given before the push, so the map page knows its board by the time it is shown.
    map->setLeaderboard(leaderboardId());
    stack->pushViewController(map.get(), true);
}

// ---- a score's data

bool OFHighScoreController::showsLocalGamesScores() {
    // A page without a game profile counts as showing the running game. The rows use this answer
    // to decide whether a score's data may be offered for download.
    return !m_gameProfileInfo ||
           m_gameProfileInfo->isLocalGameInfo(clientContext().localGameProfileInfo().get());
}

void OFHighScoreController::downloadBlobForHighScore(OFHighScore& score) {
    if (!score.hasBlob()) return;
    // Handled like a failed download, so the player gets the same alert instead of a button that
    // seems dead.
    if (!m_source.downloadBlob) {
        core::log("OFHighScoreController: no high-score service is running; the score's data is not fetched");
        onBlobFailedDownloading();
        return;
    }
    // Shown only once a request is really going out; both outcomes below take it down again.
    showLoadingScreen();
    // If the page is gone when the answer comes, neither the game is told nor an alert shown.
    const core::Weak<OFHighScoreController> weak(this);
    auto bridge = OFCallbackBridge<OFHighScore>::make(
        [weak](OFHighScore* downloaded) {
            core::Ref<OFHighScoreController> self = weak.lock();
            if (!self) return;
            // A success that carries no score is treated as a failure, since there is nothing to
            // hand to the game.
            if (downloaded)
                self->onBlobDownloadedForHighScore(*downloaded);
            else
                self->onBlobFailedDownloading();
        },
        [weak](const OFFailure&) {
            if (core::Ref<OFHighScoreController> self = weak.lock()) self->onBlobFailedDownloading();
        });
    m_source.downloadBlob(score, bridge->onSuccess(), bridge->onFailure());
}

void OFHighScoreController::onBlobDownloadedForHighScore(OFHighScore& score) {
    hideLoadingScreen();
    // The game's delegate is optional. A score that arrives without data is still reported, with
    // an empty string in its place.
    if (ZaruZudivDelegate* game = OFGameDelegates::game())
        game->userDownloadedBlob(score.blob.value_or(std::string()), score);
}

void OFHighScoreController::onBlobFailedDownloading() {
    hideLoadingScreen();
    if (core::Ref<ui::AlertView> alert =
            ui::AlertView::alertWithTitle(kDataErrorTitle, kDataErrorMessage, nullptr, "OK", {}))
        alert->show();
}

// ---- the row

namespace {

// Sizes in points. The picture runs from x 8 to 48, the text starts 8 points after it at 56, and
// the score column starts at 56 + 130 = 186.
constexpr float kPictureSide = 40;
constexpr float kTextX = 56;
constexpr float kTextWidth = 130;  // the name and distance; the score follows
constexpr float kNameHeight = 20;
constexpr float kDistanceHeight = 14;
constexpr float kDataButtonSide = 28;
constexpr float kDataButtonGap = 4;  // between the button and the arrow

// The owning page when it is a high-score page.
OFHighScoreController* highScorePageOf(const OFTableCellHelper& cell) {
    // Null for a cell in any other table or in none. Callers must allow for that: isOnline then
    // asks the client directly, the download button stays permitted, and a tap on it does nothing.
    return dynamic_cast<OFHighScoreController*>(cell.owningTable());
}

}  // namespace

core::Ref<OFHighScoreCell> OFHighScoreCell::cell() {
    core::Ref<OFHighScoreCell> cell = core::makeInitialised(new OFHighScoreCell, [](OFHighScoreCell& made) {
        return made.initWithStyle(ui::TableViewCellStyle::Default, OFHighScoreController::kCellName);
    });
    if (!cell) return nullptr;
    cell->setFrame(gfx::makeRect(0, 0, OFGamePageLook::kRowWidth, kHeight));
    ui::View* content = cell->contentView();
    cell->m_profilePictureView = OFImageView::imageViewWithFrame(
        gfx::makeRect(8, (kHeight - kPictureSide) / 2, kPictureSide, kPictureSide));
    content->addSubview(cell->m_profilePictureView.get());
    cell->m_nameLabel = OFGamePageLook::rowLabel(gfx::makeRect(kTextX, 0, kTextWidth, kNameHeight), 15, true);
    content->addSubview(cell->m_nameLabel.get());
    cell->m_distLabel =
        OFGamePageLook::rowLabel(gfx::makeRect(kTextX, 0, kTextWidth, kDistanceHeight), 11, false);
    content->addSubview(cell->m_distLabel.get());
    // The score's width ends at the download button or the arrow (set with
    // each record); a score too long for it shrinks rather than being cut.
    cell->m_scoreLabel =
        OFGamePageLook::rowLabel(gfx::makeRect(kTextX + kTextWidth, (kHeight - 20) / 2, 94, 20), 15, false);
    cell->m_scoreLabel->setTextAlignment(gfx::TextAlignment::Right);
    cell->m_scoreLabel->setAdjustsFontSizeToFitWidth(true);
    cell->m_scoreLabel->setMinimumFontSize(10);
    content->addSubview(cell->m_scoreLabel.get());
    cell->m_disclosureIndicator = OFGamePageLook::disclosureArrow(kHeight);
    content->addSubview(cell->m_disclosureIndicator.get());
    cell->m_downloadBlobButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Measured from the arrow, which must therefore be created first. An arrow at x 290 puts the
    // button at 290 - 4 - 28 = 258.
    cell->m_downloadBlobButton->setFrame(
        gfx::makeRect(cell->m_disclosureIndicator->frame().origin.x - kDataButtonGap - kDataButtonSide,
                      (kHeight - kDataButtonSide) / 2, kDataButtonSide, kDataButtonSide));
    cell->m_downloadBlobButton->setImage(ui::Image::named(kDataButtonPicture).get(),
                                         ui::ControlStateBit::Normal);
    cell->m_downloadBlobButton->addTarget(cell.get(), CORE_SELECTOR(OFHighScoreCell, downloadBlobClicked),
                                          ui::ControlEvent::TouchUpInside);
    // Stays hidden until a record with data is set, as an empty row has nothing to download.
    cell->m_downloadBlobButton->setHidden(true);
    content->addSubview(cell->m_downloadBlobButton.get());
    // Spans x 34 to 50 and so crosses the picture's right edge at 48; being added after the
    // picture, it is drawn over it.
    cell->m_relationshipIndicator =
        OFUserRelationshipIndicator::indicatorWithFrame(gfx::makeRect(34, 32, 16, 16));
    content->addSubview(cell->m_relationshipIndicator.get());
    return cell;
}

void OFHighScoreCell::configureSelf(bool, bool, bool odd) {
    OFGamePageLook::paintRow(*this, odd);
}

bool OFHighScoreCell::isOnline() const {
    OFHighScoreController* page = highScorePageOf(*this);
    return page ? page->clientContext().isOnline() : ZaruZudiv::isOnline();
}

bool OFHighScoreCell::mayShowDownloadButton() const {
    // Guards against being asked before cell() has built the subviews.
    if (!m_disclosureIndicator || !m_downloadBlobButton) return false;
    OFHighScoreController* page = highScorePageOf(*this);
    return !page || page->showsLocalGamesScores();
}

void OFHighScoreCell::downloadBlobClicked() {
    OFHighScoreController* page = highScorePageOf(*this);
    if (page && m_score) page->downloadBlobForHighScore(*m_score);
}

std::optional<std::string> OFHighScoreCell::distanceText(double miles, int64_t distanceUnit) {
    // Zero stands for "no distance known" and gives no text at all, which hides the distance
    // label. Otherwise 5 miles with unit 2 reads "5.00 miles away", and every other unit value is
    // converted to kilometres.
    if (miles == 0.0) return std::nullopt;
    char text[64];
    if (distanceUnit == 2)
        std::snprintf(text, sizeof text, "%.2f %s away", miles, "miles");
    else
        std::snprintf(text, sizeof text, "%.2f %s away", miles * kKilometresPerMile, "kms");
    return std::string(text);
}

void OFHighScoreCell::onResourceChanged(core::Object* record) {
    auto* score = dynamic_cast<OFHighScore*>(record);
    // Kept for the download button, which has only the cell to learn its score from. A record of
    // another type becomes null here and empties the row's texts.
    m_score = core::keepAlive(score);
    setUserInteractionEnabled(true);
    m_profilePictureView->useProfilePictureFromUser(score ? score->user.get() : nullptr);
    if (!score) {
        m_nameLabel->setText("");
        m_scoreLabel->setText("");
        m_distLabel->setHidden(true);
        m_downloadBlobButton->setHidden(true);
        return;
    }
    // An escape that does not decode stays as it came (never an empty score).
    const std::string scoreText = core::percentDecoded(score->displayText());
    const std::string name = score->user ? score->user->name() : std::string();
    std::optional<std::string> distance;
    if (isOnline()) {
        // A rank of -1 means the score has no exact place. Rank 3 gives "3. Name"; -1 with a
        // non-zero score puts the high-rank text before the name; -1 with a score of 0 shows "Not
        // Ranked" instead of a number.
        if (score->rank != -1) {
            m_nameLabel->setText(std::to_string(score->rank) + ". " + name);
            m_scoreLabel->setText(scoreText);
        } else if (score->score != 0) {
            m_nameLabel->setText(score->toHighRankText() + " " + name);
            m_scoreLabel->setText(scoreText);
        } else {
            m_nameLabel->setText(name);
            m_scoreLabel->setText("Not Ranked");
        }
        // Only the online branch fills this in, so offline rows have no distance line and their
        // name is centred.
        distance = distanceText(score->distance, ZaruZudiv::userDistanceUnit());
        m_relationshipIndicator->setUser(score->user.get());
        m_disclosureIndicator->setHidden(false);
    } else {
        m_nameLabel->setText(std::to_string(score->rank) + ". " + (score->user ? name : "Unregistered User"));
        m_scoreLabel->setText(scoreText);
        m_relationshipIndicator->setUser(nullptr);
        m_disclosureIndicator->setHidden(true);
    }
    const bool showsButton = mayShowDownloadButton() && score->hasBlob();
    // The arrow's frame is used even while the arrow is hidden offline, so the score column ends
    // at the same place in both states.
    const float rightEdge =
        showsButton ? m_downloadBlobButton->frame().origin.x : m_disclosureIndicator->frame().origin.x;
    gfx::Rect scoreFrame = m_scoreLabel->frame();
    // Leaves 10 points before the button or arrow: with the column starting at 186 and an edge at
    // 290 the width is 290 - 10 - 186 = 94. It is worked out for every record because a reused row
    // may have shown a button before.
    const float width = rightEdge - 10 - scoreFrame.origin.x;
    if (scoreFrame.size.width != width) {
        scoreFrame.size.width = width;
        m_scoreLabel->setFrame(scoreFrame);
    }
    m_downloadBlobButton->setHidden(!showsButton);
    m_distLabel->setText(distance.value_or(""));
    placeLabels(distance.has_value());
}

// Only the vertical positions change. In a row 60 points high the name sits at (60 - 20) / 3 =
// 13.3 and the distance at (60 - 14) * 2.5 / 3 = 38.3, about 5 points below the name's end;
// without a distance the name moves to 20, the middle.
void OFHighScoreCell::placeLabels(bool withDistance) {
    const float height = frame().size.height;
    gfx::Rect name = m_nameLabel->frame();
    gfx::Rect dist = m_distLabel->frame();
    m_distLabel->setHidden(!withDistance);
    if (withDistance) {
        name.origin.y = (height - name.size.height) / 3;
        dist.origin.y = (height - dist.size.height) * 2.5f / 3;
        m_distLabel->setFrame(dist);
    } else {
        name.origin.y = (height - name.size.height) * 0.5f;
    }
    m_nameLabel->setFrame(name);
}
