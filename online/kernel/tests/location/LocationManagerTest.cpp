// The location manager: fixes from a test's source on the next turn,
// nothing after a stop, the environment's "lat,lng" form; without either,
// the desktop's location service (a stand-in on a private bus): its fix,
// what the program told it, its refusal (code 1), and "not available"
// (code 0, once a manager) when it is missing or there is no bus at all; an
// impostor on the bus not heard; memory running out anywhere in a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "online/kernel/location/LocationManager.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/ReaderUnderFailingAllocations.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/core/testing/TempDir.h"
#include "platform/desktop/testing/LocationServiceStandIn.h"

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
    void TearDown() override { unsetenv("VARNOTREK_LOCATION"); }
};

TEST_F(Location, FixesComeOnTheNextTurnAndAStopSilencesThem) {
    setenv("VARNOTREK_LOCATION", "10,20", 1);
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

// Runs the main loop until the recorder hears something (a search on the
// bus answers from its worker thread).
bool heard(const Recorder& r) {
    return core::RunLoop::main()->runUntil([&] { return !r.fixes.empty() || !r.errors.empty(); }, 20);
}

TEST_F(Location, WithoutASourceOrABusTheSearchFailsWithCodeZero) {
    core::testing::LogExpectations log;
    log.expect("Location: not available (the system bus cannot be reached");
    core::testing::TempDir nowhere;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.file("no-bus")).c_str(), 1);
    Recorder r;
    auto m = geo::LocationManager::manager();
    m->setDelegate(&r);
    m->startUpdatingLocation();
    EXPECT_TRUE(r.errors.empty()) << "never inside start";
    ASSERT_TRUE(heard(r));
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_EQ(r.errors, std::vector<int>{0}) << "0, not 1: the player refused nothing";
    setenv("VARNOTREK_LOCATION", "51.5,-0.12", 1);
    m->stopUpdatingLocation();
    m->startUpdatingLocation();
    turn();
    unsetenv("VARNOTREK_LOCATION");
    EXPECT_EQ(r.fixes, (std::vector<geo::Location>{{51.5, -0.12}}));
}

// The desktop's service: a fix it announces arrives (the program named
// itself and asked for the best accuracy, and stopped the service's client
// once it had the fix); a refusal is the player's (code 1); a service that
// is not there is "not available" (code 0); another program announcing a
// location on the client's path before the service does is not heard. The
// environment's position still comes first.
TEST_F(Location, TheDesktopsServiceGivesItsFixOrRefuses) {
    using Answer = desktop::testing::LocationServiceStandIn::Answer;
    const geo::Location stockholm{59.3293, 18.0686};
    core::testing::LogExpectations log;
    log.expect("Location: the desktop's location service refused");
    log.expect("Location: not available (the location service gave no client");
    const struct {
        Answer answer;
        std::vector<geo::Location> fixes;
        std::vector<int> errors;
    } cases[] = {
        {Answer::Fix, {stockholm}, {}},
        {Answer::Refuse, {}, {1}},
        {Answer::Absent, {}, {0}},
        {Answer::Impostor, {stockholm}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        desktop::testing::LocationServiceStandIn service(c.answer, stockholm);
        Recorder r;
        auto m = geo::LocationManager::manager();
        m->setDelegate(&r);
        m->startUpdatingLocation();
        ASSERT_TRUE(heard(r));
        EXPECT_EQ(r.fixes, c.fixes);
        EXPECT_EQ(r.errors, c.errors);
        if (c.answer != Answer::Fix) continue;  // the impostor's case: its signal was not heard
        const auto asked = service.asked();
        EXPECT_EQ(asked.desktopId, "varnotrek");
        EXPECT_EQ(asked.accuracyLevel, 8u);
        EXPECT_EQ(asked.starts, 1);
        EXPECT_EQ(asked.stops, 1) << "the service's client is stopped once the fix is in";

        setenv("VARNOTREK_LOCATION", "51.5,-0.12", 1);
        m->stopUpdatingLocation();
        m->startUpdatingLocation();
        turn();
        unsetenv("VARNOTREK_LOCATION");
        EXPECT_EQ(r.fixes.back(), (geo::Location{51.5, -0.12}));
        EXPECT_EQ(service.asked().starts, 1) << "the environment's position is not the service's business";
    }
}

// "Not available" is said once by each manager, however often it is
// started again; a new manager (a new search of the client) says it again,
// whatever other managers of the process said before.
TEST_F(Location, EachManagerSaysNotAvailableOnce) {
    desktop::testing::LocationServiceStandIn service(
        desktop::testing::LocationServiceStandIn::Answer::Absent);
    core::LogCapture log{"Location: not available (the location service gave no client"};
    const auto unavailable = [&] {
        return std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
            return line.find("Location: not available (the location service gave no client") !=
                   std::string::npos;
        });
    };
    for (int manager = 1; manager <= 2; ++manager) {
        SCOPED_TRACE(manager);
        Recorder r;
        auto m = geo::LocationManager::manager();
        m->setDelegate(&r);
        for (int start = 1; start <= 2; ++start) {
            m->startUpdatingLocation();
            ASSERT_TRUE(
                core::RunLoop::main()->runUntil([&] { return r.errors.size() == size_t(start); }, 20));
            m->stopUpdatingLocation();
        }
        EXPECT_EQ(unavailable(), manager);
    }
}

// Memory running out at each allocation of a desktop search in turn (the
// manager's, the worker's over the reply, the outcome's way back): the
// search fails ("out of memory", code 0) or std::bad_alloc comes out of the
// start or the delivery; never a wrong fix, never an outcome lost, and the
// program goes on.
TEST_F(Location, RunningOutOfMemoryAnywhereInADesktopSearchIsReported) {
    const geo::Location stockholm{59.3293, 18.0686};
    desktop::testing::LocationServiceStandIn service(desktop::testing::LocationServiceStandIn::Answer::Fix,
                                                     stockholm);
    core::LogCapture quiet{"Location: not available"};  // "not available (out of memory ...)"
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        Recorder r;
        auto m = geo::LocationManager::manager();
        m->setDelegate(&r);
        m->startUpdatingLocation();
        if (!heard(r)) return core::testing::ReadOutcome::Wrong;  // the outcome was lost
        if (r.fixes.empty())
            return r.errors == std::vector<int>{0} ? core::testing::ReadOutcome::Refused
                                                   : core::testing::ReadOutcome::Wrong;
        return r.fixes == std::vector<geo::Location>{stockholm} && r.errors.empty()
                   ? core::testing::ReadOutcome::Whole
                   : core::testing::ReadOutcome::Wrong;
    }));
}

// A search stopped before the service answers delivers nothing, also when
// the answer comes later.
TEST_F(Location, AStoppedDesktopSearchDeliversNothing) {
    desktop::testing::LocationServiceStandIn service(desktop::testing::LocationServiceStandIn::Answer::Fix,
                                                     {1, 2});
    Recorder r;
    auto m = geo::LocationManager::manager();
    m->setDelegate(&r);
    m->startUpdatingLocation();
    m->stopUpdatingLocation();
    auto other = geo::LocationManager::manager();
    Recorder second;
    other->setDelegate(&second);
    other->startUpdatingLocation();
    // The stop cancelled the first search on this thread: whatever its
    // worker answers later is dropped. The second search's fix shows the
    // service answered.
    ASSERT_TRUE(heard(second));
    turn();
    EXPECT_TRUE(r.fixes.empty());
    EXPECT_TRUE(r.errors.empty());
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

}  // namespace
