/*
 * Builds a page that lists the local player's fully unlocked achievements and opens a social
 * notification page to share one of them or the overall tally. The load hands over the whole
 * stored list; onDataLoaded counts it, keeps just the unlocked records and passes that shorter
 * series to the base class. The two counts it leaves behind feed both the leading row's text and
 * the text for sharing everything, so they must be set before either is used. A tap on the leading
 * row shares the tally, a tap on an achievement row shares that one, and both end in push.
 */
#include "online/pages/game/OFSelectAchievementToShareController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/game/OFAchievementListCells.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFGameSession.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

// An exact comparison: 100.0 passes, while 99.9 still counts as locked and stays out of the list.
bool isFullyUnlocked(const OFAchievement& achievement) {
    return achievement.percentComplete == 100.0;
}

// Gives an empty string when the session has no profile for the local game, so callers need no
// null check of their own.
std::string localGameIconUrl() {
    core::Ref<OFGameProfilePageInfo> game = OFGameSession::context().localGameProfileInfo();
    return game ? game->iconUrl() : std::string();
}

}  // namespace

// --- the leading row ----------------------------------------------------------------------------

bool OFSelectAchievementToShareLeadingCell::initWithStyle(ui::TableViewCellStyle style,
                                                          std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 56));
    m_gameIcon = OFPageViews::addPicture(contentView(), gfx::makeRect(10, 8, 40, 40));
    m_label = OFPageViews::addLabel(contentView(), gfx::makeRect(60, 6, 250, 44), 15, true,
                                    OFPageViews::kRowText, 2);
    return true;
}

void OFSelectAchievementToShareLeadingCell::showCounts(int unlocked, int total,
                                                       const std::string& gameIconUrl) {
    m_label->setText(core::format("%d out of %d achievements unlocked", unlocked, total));
    OFPageViews::showPicture(m_gameIcon.get(), OFSelectAchievementToShareController::kIcon, gameIconUrl);
}

// --- the page -----------------------------------------------------------------------------------

void OFSelectAchievementToShareController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFSelectAchievementToShareController, ui::TableViewController>(
        "OFSelectAchievementToShareController", [] {
            return core::Ref<OFSelectAchievementToShareController>(new OFSelectAchievementToShareController);
        });
    registry.add<OFSelectAchievementToShareLeadingCell, ui::TableViewCell>(
        "OFSelectAchievementToShareLeadingCell");
}

bool OFSelectAchievementToShareController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The maker keeps a plain pointer to this page, which holds no reference to it. A loaded cell
    // that is not an OFTableCellHelper fails the cast and comes back as a null reference.
    setCellMaker([owner = this](const std::string& name) {
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(name, owner);
        return core::Ref<OFTableCellHelper>(dynamic_cast<OFTableCellHelper*>(loaded.get()));
    });
    return true;
}

void OFSelectAchievementToShareController::viewDidLoad() {
    // Looks the service up only when none is held yet, so one already in place stays. It can still
    // be null afterwards, which storedAchievements and shareAchievement both check for.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFAchievementService>());
    // A title given before the view loads wins over the default.
    if (title().empty()) setTitle(kTitle);
    OFTableSequenceControllerHelper::viewDidLoad();
}

std::optional<std::string> OFSelectAchievementToShareController::leadingCellControllerNameForSection(int) {
    return std::string(OFSelectAchievementToShareLeadingCell::kCellName);
}

void OFSelectAchievementToShareController::onLeadingCellWasLoaded(OFTableCellHelper* cell, int) {
    if (auto* leading = dynamic_cast<OFSelectAchievementToShareLeadingCell*>(cell))
        leading->showCounts(m_unlockedAchievementCount, m_totalAchievementCount, localGameIconUrl());
}

void OFSelectAchievementToShareController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFAchievement>(OFAchievementProgressionList::kCellName);
}

void OFSelectAchievementToShareController::configureCell(ui::TableViewCell* cell, bool leading, bool trailing,
                                                         bool odd) {
    // The base class runs first so that the touch setting below has the last word. The row's
    // content is then applied again, because it was filled before touches were switched on; a row
    // without a record is skipped.
    OFTableSequenceControllerHelper::configureCell(cell, leading, trailing, odd);
    cell->setUserInteractionEnabled(true);
    // The achievement rows show the disclosure arrow once they take touches.
    if (auto* row = dynamic_cast<OFAchievementProgressionList*>(cell); row && row->resource())
        row->onResourceChanged(row->resource());
}

std::string OFSelectAchievementToShareController::noDataFoundMessage() {
    return "You should not have arrived here with no achievements unlocked.";
}

// Without a service this logs and returns an empty list, so the page loads with no rows instead of
// failing.
std::vector<core::Ref<OFAchievement>> OFSelectAchievementToShareController::storedAchievements() {
    if (!m_service) {
        core::log("OFSelectAchievementToShareController: no achievement store is open; nothing to share");
        return {};
    }
    return m_service->getAchievementsLocal();
}

// Passes on locked achievements too, since onDataLoaded needs them for the total. The failure
// delegate is ignored: an empty store is reported as a success with an empty series.
void OFSelectAchievementToShareController::doIndexAction(const OFDelegate& success, const OFDelegate&) {
    OFResourceRecords all;
    for (const core::Ref<OFAchievement>& achievement : storedAchievements()) all.push_back(achievement);
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeriesFromArray(all);
    success.invoke(series.get());
}

void OFSelectAchievementToShareController::onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // A null series goes straight to the base class and leaves the counts from the previous load
    // as they were.
    if (!series) {
        OFTableSequenceControllerHelper::onDataLoaded(series, incremental);
        return;
    }
    // Both counts start again from zero, otherwise a reload would add to the old figures. With
    // stored achievements at 100, 40 and 100 percent, the total becomes 3, the unlocked count 2,
    // and two rows are shown.
    m_totalAchievementCount = 0;
    m_unlockedAchievementCount = 0;
    OFResourceRecords unlocked;
    for (const core::Ref<core::Object>& record : series->objects()) {
        auto* achievement = dynamic_cast<OFAchievement*>(record.get());
        if (!achievement) continue;
        ++m_totalAchievementCount;
        if (!isFullyUnlocked(*achievement)) continue;
        unlocked.push_back(record);
        ++m_unlockedAchievementCount;
    }
    core::Ref<OFPaginatedSeries> shown = OFPaginatedSeries::paginatedSeriesFromArray(unlocked);
    // Called last, so that a leading row loaded from here on reads finished counts.
    OFTableSequenceControllerHelper::onDataLoaded(shown.get(), incremental);
}

// --- sharing ------------------------------------------------------------------------------------

void OFSelectAchievementToShareController::push(ui::ViewController* page) {
    // When the page is not inside a dashboard navigation stack, nothing is pushed and the caller's
    // reference lets the new page go.
    if (OFNavigationController* stack = OFPageContext::dashboardNavigationController(*this))
        stack->pushViewController(page, true);
}

void OFSelectAchievementToShareController::shareAllAchievements() {
    std::optional<std::string> text, message;
    OFBragDelegate* brag = OFGameDelegates::brag();
    // The game may supply its own wording. The delegate takes the total first and the unlocked
    // count second, the reverse of the order in the sentence below.
    if (brag && brag->implements(OFBragDelegate::Operation::bragAboutAllAchievements))
        brag->bragAboutAllAchievements(m_totalAchievementCount, m_unlockedAchievementCount, text, message);
    if (!text)
        text =
            core::format("I unlocked %d out of %d in ", m_unlockedAchievementCount, m_totalAchievementCount) +
            OFGameSession::applicationDisplayName() + ".";
    core::Ref<OFSendSocialNotificationController> page =
        OFSendSocialNotificationController::pageWithText(text, message);
    if (!page) return;
    page->setImageType(kImageType, "game_icon", std::nullopt);
    page->setImageUrl(localGameIconUrl(), std::string(kIcon));
    push(page.get());
}

void OFSelectAchievementToShareController::shareAchievement(const OFAchievement& achievement) {
    std::optional<std::string> text, message;
    OFBragDelegate* brag = OFGameDelegates::brag();
    if (brag && brag->implements(OFBragDelegate::Operation::bragAboutAchievement))
        brag->bragAboutAchievement(achievement, text, message);
    if (!text)
        text = "I unlocked the achievement " + achievement.title + " in " +
               OFGameSession::applicationDisplayName() + ".";
    core::Ref<OFSendSocialNotificationController> page =
        OFSendSocialNotificationController::pageWithText(text, message);
    if (!page) return;
    // An achievement without a resource id is sent with an empty one, and the custom URL is left
    // out when there is no service. The tally version passes a fixed identifier and no URL.
    page->setImageType(kImageType, achievement.resourceId().value_or(""),
                       m_service ? m_service->customUrlWithSocialNotification() : std::nullopt);
    page->setImageUrl(achievement.iconUrl, std::string(kIcon));
    push(page.get());
}

void OFSelectAchievementToShareController::onLeadingCellWasClickedForSection(int) {
    shareAllAchievements();
}

void OFSelectAchievementToShareController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    // Records of another type are ignored. The rows come from the filtered series, so an
    // achievement reaching this point is a fully unlocked one.
    if (auto* achievement = dynamic_cast<OFAchievement*>(record)) shareAchievement(*achievement);
}
