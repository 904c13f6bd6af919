/*
 * Builds score and leaderboard records in memory and packs them into the paginated series that
 * pages expect. The kms of a record follow from a rank: kmsOfRank turns the rank into kms, scoreOf
 * writes the kms both as the score and as its text, and driverScore joins that to a driver from
 * the dashboard samples. The page functions then adjust the finished record, replacing the rank or
 * adding a blob or a position. Ranks count from 1 throughout, while array and series indexes count
 * from 0.
 */
#include "online/pages/samples/OFHighScoreSamples.h"

#include <array>

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/pages/samples/OFDashboardSamples.h"

namespace OFHighScoreSamples {
namespace {

// Picked by (rank - 1) modulo 25, so the first 25 ranks have different names and rank 26 starts
// again at "Ann Ridge".
constexpr std::array<const char*, 25> kDriverNames = {
    "Ann Ridge",  "Bo Karlsson",  "Cy Moreau",  "Dee Okafor", "Eli Novak",  "Fay Lindqvist", "Gus Ferreira",
    "Hana Sato",  "Ivo Petrov",   "Jo Mbeki",   "Kai Brandt", "Lea Dumont", "Max Rivera",    "Nia Costa",
    "Oli Hughes", "Pia Rossi",    "Quin Walsh", "Rae Tanaka", "Sam Keller", "Tia Jovanovic", "Uma Haddad",
    "Vic Larsen", "Wes Nakamura", "Xia Chen",   "Yara Silva"};
// Lies past the 25 rows of "Everyone", so the local player isn't also due a place in that section.
constexpr uint32_t kLocalRank = 31;
// Kms of rank 1; each rank below has one less, so rank 31 has 64 - 30 = 34.
constexpr int64_t kBestKms = 64;

// "<km> Kms", as the service answers the game's distances.
std::string kmsText(int64_t kms) {
    return std::to_string(kms) + " Kms";
}

// The kms go in twice, as the submitted value and as the stored text, so the two agree. The miles
// are how far away the player is, not part of the result.
core::Ref<OFHighScore> scoreOf(core::Ref<OFUser> user, int64_t rank, int64_t kms, double miles) {
    core::Ref<OFHighScore> score = OFHighScore::forSubmission(kms);
    score->user = std::move(user);
    score->rank = rank;
    score->leaderboardId = kBoardId;
    score->storedDisplayText = kmsText(kms);
    score->distance = miles;
    return score;
}

// The rank must be at least 1, as the subtraction is done unsigned before the cast.
int64_t kmsOfRank(uint32_t rank) {
    return kBestKms - int64_t(rank - 1);
}

}  // namespace

// Carries the same id that scoreOf stamps on the scores, so the scores belong to this board.
core::Ref<OFLeaderboard> leaderboard() {
    core::Ref<OFLeaderboard> board(dynamic_cast<OFLeaderboard*>(OFLeaderboard::create().get()));
    board->setResourceId(kBoardId);
    board->name = kBoardName;
    return board;
}

core::Ref<OFPaginatedSeries> leaderboards() {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    series->addObject(leaderboard().get());
    const std::array<std::pair<const char*, const char*>, 4> others = {{{"623115", "Fastest Lap: Ridge"},
                                                                        {"623116", "Coins in One Run"},
                                                                        {"623117", "Daily Distance"},
                                                                        {"623118", "Total Distance"}}};
    // These boards get their own ids and names; no score made here refers to them.
    for (const auto& [id, name] : others) {
        core::Ref<OFLeaderboard> board(dynamic_cast<OFLeaderboard*>(OFLeaderboard::create().get()));
        board->setResourceId(id);
        board->name = name;
        series->addObject(board.get());
    }
    return series;
}

core::Ref<OFHighScore> driverScore(uint32_t rank, double miles) {
    core::Ref<OFUser> driver = OFDashboardSamples::leaderboardDriver(rank);
    // Replaces whatever name the dashboard sample gave, so the name depends on the rank alone.
    driver->setName(kDriverNames[(rank - 1) % kDriverNames.size()]);
    return scoreOf(driver, rank, kmsOfRank(rank), miles);
}

core::Ref<OFPaginatedSeries> everyonePage(bool withMyScore) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    if (withMyScore) {
        // Id 7 is also kMapPlayerId, so this page and the map show the same player.
        core::Ref<OFUser> me = OFDashboardSamples::bannerPlayer(7, "Tester", 1250, "Varnotrek", true);
        series->addObject(OFTableSectionDescription::sectionWithTitleAndCell(
                              "My Score", scoreOf(me, kLocalRank, kmsOfRank(kLocalRank), 0).get())
                              .get());
    }
    core::Ref<OFPaginatedSeries> everyone = OFPaginatedSeries::paginatedSeries();
    // Every third rank gets a distance, such as 1.2 miles for rank 3; the others pass 0, meaning
    // unknown.
    for (uint32_t rank = 1; rank <= kPageSize; ++rank)
        everyone->addObject(driverScore(rank, rank % 3 == 0 ? 0.4 * rank : 0).get());
    series->addObject(OFTableSectionDescription::sectionWithTitle("Everyone", everyone.get()).get());
    return series;
}

core::Ref<OFPaginatedSeries> friendsPage(uint32_t count) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (uint32_t i = 0; i < count; ++i) {
        // Takes the drivers ranked 2, 5, 8 and so on. Odd indexes get a distance: 2.5 miles at i =
        // 1, 5.9 at i = 3.
        core::Ref<OFHighScore> score = driverScore(2 + i * 3, i % 2 == 1 ? 0.8 + 1.7 * i : 0);
        // Only the rank is renumbered; name and kms stay those of the overall rank. At i = 1 the
        // driver is fifth overall with 60 kms but is shown as rank 2.
        score->rank = int64_t(i) + 1;
        series->addObject(score.get());
    }
    return series;
}

core::Ref<OFPaginatedSeries> friendsPageWithData(uint32_t count) {
    core::Ref<OFPaginatedSeries> series = friendsPage(count);
    // Indexes 0 and 2 are ranks 1 and 3. The test against count() lets a page of fewer than three
    // friends pass through with fewer blobs, or none.
    for (size_t i : {size_t(0), size_t(2)})
        if (auto* score =
                i < series->count() ? dynamic_cast<OFHighScore*>(series->objectAtIndex(i)) : nullptr)
            score->blob = "drive:" + score->displayText();
    return series;
}

core::Ref<OFPaginatedSeries> nearbyPage() {
    struct Place {
        double latitude, longitude;
    };
    // Brighton, Calais, Dover, Canterbury, Oxford, Cambridge, Southampton,
    // Boulogne, Reading, Dieppe, Le Havre.
    constexpr std::array<Place, 11> kPlaces = {{{50.8225, -0.1372},
                                                {50.9513, 1.8587},
                                                {51.1279, 1.3134},
                                                {51.2802, 1.0789},
                                                {51.7520, -1.2577},
                                                {52.2053, 0.1218},
                                                {50.9097, -1.4044},
                                                {50.7264, 1.6147},
                                                {51.4543, -0.9781},
                                                {49.9229, 1.0775},
                                                {49.4944, 0.1079}}};
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (uint32_t rank = 1; rank <= kPlaces.size(); ++rank) {
        // Ranks 1 to 11 give 64 down to 54 kms; the place is then looked up at rank - 1.
        core::Ref<OFHighScore> score = driverScore(rank);
        score->latitude = kPlaces[rank - 1].latitude;
        score->longitude = kPlaces[rank - 1].longitude;
        series->addObject(score.get());
    }
    core::Ref<OFUser> me = OFDashboardSamples::bannerPlayer(7, "Tester", 1250, "Varnotrek", true);
    // The rank shown is 12 but the kms come from rank 31. That gives 34, below the 54 of the
    // eleventh driver, so the list still falls in order.
    core::Ref<OFHighScore> mine = scoreOf(me, int64_t(kPlaces.size()) + 1, kmsOfRank(kLocalRank), 0);
    mine->latitude = kMapPlayerLatitude;
    mine->longitude = kMapPlayerLongitude;
    series->addObject(mine.get());
    return series;
}

}  // namespace OFHighScoreSamples
