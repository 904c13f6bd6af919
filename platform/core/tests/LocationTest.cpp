// The location manager without positioning hardware: fixes from a source,
// "not available" (code 0) on the next turn without one, nothing after a
// stop, the environment's "lat,lng" form, and great-circle distances.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Location.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/RunWhatIsDue.h"

namespace {

class Recorder : public geo::LocationManagerDelegate {
public:
    virtual ~Recorder() = default;
    void locationManagerDidUpdateToLocation(const geo::Location& l,
                                            const std::optional<geo::Location>&) override {
        fixes.push_back(l);
    }
    void locationManagerDidFailWithError(int code) override { errors.push_back(code); }
    std::vector<geo::Location> fixes;
    std::vector<int> errors;
};

// Runs whatever is due on the main loop (the fix is delivered by a zero-delay
// timer), and nothing else: no wait for time to pass.
void turn() {
    core::testing::runWhatIsDue();
}

class Location : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::initMain();
        unsetenv("VARNOTREK_LOCATION");
    }
    void TearDown() override { geo::LocationManager::setFixSource(nullptr); }
};

TEST_F(Location, FixesComeOnTheNextTurnAndAStopSilencesThem) {
    geo::LocationManager::setFixSource([] { return geo::Location{10, 20}; });
    Recorder r;
    auto m = geo::LocationManager::manager();
    m->setDelegate(&r);
    m->startUpdatingLocation();
    EXPECT_TRUE(r.fixes.empty()) << "never inside start";
    turn();
    EXPECT_EQ(r.fixes, (std::vector<geo::Location>{{10, 20}}));
    m->stopUpdatingLocation();
    m->startUpdatingLocation();
    m->stopUpdatingLocation();
    turn();
    EXPECT_EQ(r.fixes.size(), 1u);
}

TEST_F(Location, WithoutASourceTheSearchFailsWithCodeZero) {
    Recorder r;
    auto m = geo::LocationManager::manager();
    m->setDelegate(&r);
    m->startUpdatingLocation();
    turn();
    EXPECT_EQ(r.errors, std::vector<int>{0}) << "0, not 1: the player refused nothing";
    setenv("VARNOTREK_LOCATION", "51.5,-0.12", 1);
    m->stopUpdatingLocation();
    m->startUpdatingLocation();
    turn();
    unsetenv("VARNOTREK_LOCATION");
    EXPECT_EQ(r.fixes, (std::vector<geo::Location>{{51.5, -0.12}}));
}

TEST(LocationText, OnlyTwoNumbersInRangeAreAFix) {
    const struct {
        const char* text;
        std::optional<geo::Location> fix;
    } cases[] = {
        {"59.3,18.1", geo::Location{59.3, 18.1}},
        {"-90,180", geo::Location{-90, 180}},
        {"90.1,0", std::nullopt},
        {"0,180.5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1;2", std::nullopt},
        {"", std::nullopt},
        {"nan,1", std::nullopt},
        {"1,", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(geo::LocationManager::parseFix(c.text), c.fix) << c.text;
}

TEST(LocationDistance, GreatCircleMetres) {
    const struct {
        const char* what;
        geo::Location from, to;
        double metres, tolerance;
    } cases[] = {
        {"the same place", {51.5, -0.12}, {51.5, -0.12}, 0, 1e-9},
        {"a degree of latitude", {10, 20}, {11, 20}, 111195, 1},
        {"Westminster to Paris", {51.5007, -0.1246}, {48.8566, 2.3522}, 342800, 500},
        {"across the 180th meridian, the short way", {0, 179.5}, {0, -179.5}, 111195, 1},
        {"pole to pole", {90, 0}, {-90, 0}, 20015087, 1},
        {"antipodes", {0, 0}, {0, 180}, 20015087, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(geo::distanceInMetres(c.from, c.to), c.metres, c.tolerance) << c.what;
        EXPECT_NEAR(geo::distanceInMetres(c.to, c.from), c.metres, c.tolerance) << c.what << ", reversed";
    }
}

}  // namespace
