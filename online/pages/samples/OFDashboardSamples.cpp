/*
 * Makes players and leaderboard pages by arithmetic on ids and ranks, so a given rank or page has
 * the same content on every call. OFSampleLeaderboardController feeds such pages through the
 * normal table path: an index request becomes a request for page 1, the success delegate receives
 * the series, and the resource map leads each OFUser to the "Score" cell, which shows its name.
 * OFSamplePlayerPage adds a banner to that list.
 */
#include "online/pages/samples/OFDashboardSamples.h"

#include <algorithm>

#include "online/dashboard/loader/OFPageContext.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"

namespace OFDashboardSamples {

core::Ref<OFUser> player(int id) {
    core::Ref<OFUser> user = OFUser::user();
    user->setResourceId(std::to_string(id));
    user->setName("player " + std::to_string(id));
    return user;
}

// Starts from player() and replaces its placeholder name. The score and the online flag are stored
// as text, the flag as "true" or "false".
core::Ref<OFUser> bannerPlayer(int id, std::string name, uint32_t gamerScore, std::string lastPlayedGame,
                               bool online) {
    core::Ref<OFUser> user = player(id);
    user->setName(std::move(name));
    user->setText("gamer_score", std::to_string(gamerScore));
    user->setText("last_played_game_name", std::move(lastPlayedGame));
    user->setText("online", online ? "true" : "false");
    return user;
}

core::Ref<OFPaginatedSeries> players(int from, int count) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (int i = 0; i < count; ++i) series->addObject(player(from - i).get());
    return series;
}

// Ids run against ranks so that the distance falls as the rank number grows: of 95, rank 1 has id
// 95 and 3515 Kms, rank 95 has id 1 and 37 Kms. `rank` must lie in 1 to `total`, or the unsigned
// id drops to 0 or wraps.
core::Ref<OFUser> leaderboardDriver(uint32_t rank, uint32_t total) {
    const uint32_t id = total + 1 - rank;
    core::Ref<OFUser> driver = OFUser::user();
    driver->setResourceId(std::to_string(id));
    driver->setName(std::to_string(rank) + ". Driver " + std::to_string(rank) + "   " +
                    std::to_string(id * 37) + " Kms");
    return driver;
}

core::Ref<OFPaginatedSeries> leaderboardPage(uint32_t page, uint32_t total, uint32_t perPage) {
    const uint32_t offset = (page - 1) * perPage;
    // The comparison comes first because the subtraction is unsigned. Page 4 of 95 starts at 75
    // and gets the remaining 20; page 5 starts at 100 and is empty, but still carries a header.
    // `perPage` must not be 0, as the page count divides by it.
    const uint32_t count = offset < total ? std::min(perPage, total - offset) : 0;
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (uint32_t i = 0; i < count; ++i) series->addObject(leaderboardDriver(offset + i + 1, total).get());
    const uint32_t pages = (total + perPage - 1) / perPage;
    series->setHeader(OFPaginatedSeriesHeader::withValues(offset, page, pages, perPage, total).get());
    return series;
}

core::Ref<OFGameProfilePageInfo> gameProfileInfo() {
    core::Ref<OFGameProfilePageInfo> info = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Varnotrek");
    info->setResourceId("623");
    for (const char* offered : {"has_leaderboards", "has_achievements", "has_challenges"})
        info->setText(offered, "true");
    return info;
}

}  // namespace OFDashboardSamples

core::Ref<OFSampleLeaderboardCell> OFSampleLeaderboardCell::cell() {
    return core::makeInitialised(new OFSampleLeaderboardCell, [](OFSampleLeaderboardCell& cell) {
        if (!cell.initWithStyle(ui::TableViewCellStyle::Default, kCellName)) return false;
        cell.setFrame(gfx::makeRect(0, 0, 320, 44));
        cell.setBackgroundColor(ui::Color::colorWithWhite(1, 1));
        // The dashboard's rows draw a navy band over the cell's colour.
        cell.textLabel()->setTextColor(gfx::Color::white());
        return true;
    });
}

void OFSampleLeaderboardCell::onResourceChanged(core::Object* record) {
    auto* user = dynamic_cast<OFUser*>(record);
    // Any other record, or none, clears the label, so a reused cell doesn't keep the previous
    // name.
    textLabel()->setText(user ? user->name() : "");
}

core::Ref<OFSampleLeaderboardController> OFSampleLeaderboardController::controllerWithPages(Pages pages) {
    return core::makeInitialised(new OFSampleLeaderboardController, [&](OFSampleLeaderboardController& list) {
        list.m_pages = std::move(pages);
        return list.init();
    });
}

bool OFSampleLeaderboardController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // The requested name is ignored because the list has a single kind of cell. The temporary from
    // cell() lives until the base-typed Ref has taken hold of it.
    setCellMaker([](const std::string&) {
        return core::Ref<OFTableCellHelper>(OFSampleLeaderboardCell::cell().get());
    });
    return true;
}

void OFSampleLeaderboardController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(OFSampleLeaderboardCell::kCellName);
}

void OFSampleLeaderboardController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFSampleLeaderboardController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                          const OFDelegate&) {
    // Runs the success delegate before returning, so a caller must be ready for the answer when it
    // asks. The failure delegate is not used. The series is held only by a temporary during the
    // call.
    success.invoke((m_pages ? m_pages(page) : OFDashboardSamples::leaderboardPage(page)).get());
}

core::Ref<OFSamplePlayerPage> OFSamplePlayerPage::page() {
    return core::makeInitialised(new OFSamplePlayerPage,
                                 [](OFSamplePlayerPage& made) { return made.init(); });
}

core::Object* OFSamplePlayerPage::getBannerResource() {
    // Looks the player up on each request, so the banner follows the page's current context.
    return OFPageContext::contextUser(*this);
}
