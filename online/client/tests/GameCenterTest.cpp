// The game-centre answers on a platform without one, and the merged
// leaderboard series: "Friends" second, pages cut to 25, the caller's
// series untouched, an empty global series safe.
#include <gtest/gtest.h>

#include <string>

#include "online/client/front/OFGameCenter.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/testing/TestRecords.h"
#include "platform/core/Log.h"

namespace {

// The records are blank scores, since the merge is judged by how many a page holds and not by what
// is in them.
core::Ref<OFPaginatedSeries> page(size_t records) {
    core::Ref<OFPaginatedSeries> p = OFPaginatedSeries::paginatedSeries();
    for (size_t i = 0; i < records; ++i) p->addObject(clienttesting::Score::create().get());
    return p;
}

core::Ref<OFPaginatedSeries> sections(std::initializer_list<std::pair<const char*, size_t>> list) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    for (const auto& [title, n] : list)
        series->addObject(OFTableSectionDescription::sectionWithTitle(title, page(n).get()).get());
    return series;
}

// Flattens a series to title and record count so that two can be compared with ==. An object that
// is no section reads as "?", and a section without a page counts 0, so a wrong entry shows up as
// a mismatch instead of a crash.
std::vector<std::pair<std::string, size_t>> shape(const OFPaginatedSeries& series) {
    std::vector<std::pair<std::string, size_t>> out;
    for (const auto& o : series.objects()) {
        auto* s = dynamic_cast<OFTableSectionDescription*>(o.get());
        out.emplace_back(s ? s->title.value_or("") : "?", s && s->page ? s->page->count() : 0);
    }
    return out;
}

TEST(GameCenter, MergedSeriesPutsFriendsSecondAndCutsEveryPageTo25) {
    using Shape = std::vector<std::pair<std::string, size_t>>;
    struct Case {
        const char* what;
        core::Ref<OFPaginatedSeries> globals;
        size_t friends;
        Shape expected;
    };
    // In the first case 40 and 30 records are both cut to 25, while the 3 of "Near you" stay,
    // pushed from second to third place. With one global section "Friends" comes last, and with
    // none it comes first and alone. A page of exactly 25 is kept whole, and 26 loses one.
    const Case cases[] = {
        {"two sections",
         sections({{"Everyone", 40}, {"Near you", 3}}),
         30,
         {{"Everyone", 25}, {"Friends", 25}, {"Near you", 3}}},
        {"one section", sections({{"Everyone", 25}}), 2, {{"Everyone", 25}, {"Friends", 2}}},
        {"no section", sections({}), 26, {{"Friends", 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the merge, because cutting a page in place would shorten the caller's own
        // page: "Everyone" would then read 25 here instead of 40.
        const Shape before = shape(*c.globals);
        auto friends = page(c.friends);
        auto merged = OFGameCenter::combinedForLeaderboardId("lb", 0, *c.globals, *friends);
        EXPECT_EQ(shape(*merged), c.expected);
        EXPECT_EQ(shape(*c.globals), before) << "the caller's series is left as it was";
        EXPECT_EQ(friends->count(), c.friends);
    }
}

TEST(GameCenter, WithoutAPlatformGameCentreNothingIsAwaitedOrMapped) {
    EXPECT_FALSE(OFGameCenter::isUsingGameCenter());
    EXPECT_FALSE(OFGameCenter::isLoggedIntoGameCenter());
    // The answer is true although no score was ever fetched: a page that waits for this to turn
    // true would otherwise wait for good.
    EXPECT_TRUE(OFGameCenter::isGameCenterScoreLoadedForLeaderboardId("lb", 1)) << "pages never wait";
    EXPECT_EQ(OFGameCenter::getGameCenterScores("lb"), nullptr);
    EXPECT_EQ(OFGameCenter::getGameCenterLeaderboardCategory("lb"), std::nullopt);
    EXPECT_EQ(OFGameCenter::getGameCenterAchievementId("a"), std::nullopt);
    EXPECT_TRUE(OFGameCenter::getGameCenterFriends().empty());
    // "Not available" is said once a process: by the first call, which is
    // this one unless the suite runs again in the same process.
    core::LogCapture log{"Game centre: not available on this platform"};
    OFGameCenter::initializeGameCenter();
    OFGameCenter::initializeGameCenter();
    EXPECT_LE(log.lines().size(), 1u);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line, "Game centre: not available on this platform");
}

}  // namespace
