// The user statistics: how often and how long the game and the dashboard
// are used, kept in the user defaults and sent with every bootstrap.
#include <cmath>
#include <optional>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"

using namespace ZaruZudivKeys;

namespace {

// Monotonic seconds (the clock of the run loop, so tests can step it).
std::optional<double> gApplicationStart;
// Holds a value only between dashboardLaunched and dashboardClosed, which is how a close without a
// launch is told apart.
std::optional<double> gDashboardLaunch;

// The read and the write are separate steps, so overlapping calls from two threads could lose an
// increment.
void increment(const char* key, int64_t by) {
    core::UserDefaults::standard().setInteger(key, core::UserDefaults::standard().integerForKey(key) + by);
}

// Drops the fraction: 59.9 seconds count as 59, and a use shorter than a second adds 0.
int64_t wholeSecondsSince(double start) {
    return static_cast<int64_t>(std::trunc(core::clockNow() - start));
}

}  // namespace

// Starts the session clock only; the number of sessions is raised separately by
// incrementNumberOfGameSessions.
void ZaruZudiv::intiailizeUserStats() {
    gApplicationStart = core::clockNow();
    gDashboardLaunch.reset();
}

// The launch is counted now, its duration only on closing. A second launch without a close
// restarts the clock, and the time before it is not added.
void ZaruZudiv::dashboardLaunched() {
    gDashboardLaunch = core::clockNow();
    increment(kNumberOfDashboardLaunches, 1);
}

void ZaruZudiv::dashboardClosed() {
    if (!gDashboardLaunch) return;
    increment(kTotalDashboardDuration, wholeSecondsSince(*gDashboardLaunch));
    gDashboardLaunch.reset();
}

// Clearing the start means a second call adds no time, though it still flushes the defaults. Time
// is counted again only after intiailizeUserStats has run.
void ZaruZudiv::sessionClosed() {
    if (gApplicationStart) increment(kTotalGameSessionsDuration, wholeSecondsSince(*gApplicationStart));
    gApplicationStart.reset();
    core::UserDefaults::standard().synchronize();
}

int64_t ZaruZudiv::totalDashboardDuration() {
    return core::UserDefaults::standard().integerForKey(kTotalDashboardDuration);
}

int64_t ZaruZudiv::numberOfDashboardLaunches() {
    return core::UserDefaults::standard().integerForKey(kNumberOfDashboardLaunches);
}

int64_t ZaruZudiv::totalGameSessionsDuration() {
    return core::UserDefaults::standard().integerForKey(kTotalGameSessionsDuration);
}

int64_t ZaruZudiv::numberOfGameSessions() {
    return core::UserDefaults::standard().integerForKey(kNumberOfGameSessions);
}

int64_t ZaruZudiv::numberOfOnlineGameSessions() {
    return core::UserDefaults::standard().integerForKey(kNumberOfOnlineGameSessions);
}

void ZaruZudiv::incrementNumberOfGameSessions() {
    increment(kNumberOfGameSessions, 1);
}

void ZaruZudiv::incrementNumberOfOnlineGameSessions() {
    increment(kNumberOfOnlineGameSessions, 1);
}

// Sends the stored totals, so the session still running is missing from the duration until
// sessionClosed adds it. The same holds for an open dashboard.
void ZaruZudiv::getUserStatsParams(OFHttpNestedQueryStringWriter& writer) {
    const std::pair<const char*, const char*> stats[] = {
        {"[user_stats]total_dashboard_duration", kTotalDashboardDuration},
        {"[user_stats]total_dashboard_launches", kNumberOfDashboardLaunches},
        {"[user_stats]total_game_session_duration", kTotalGameSessionsDuration},
        {"[user_stats]total_game_sessions", kNumberOfGameSessions},
        {"[user_stats]total_online_game_sessions", kNumberOfOnlineGameSessions},
    };
    for (const auto& [parameter, key] : stats) {
        OFText value = std::to_string(core::UserDefaults::standard().integerForKey(key));
        writer.io(parameter, value);
    }
}
