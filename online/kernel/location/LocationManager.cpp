/*
 * Delivers the player's position to a delegate, either from an environment variable or from a
 * desktop search. Both paths answer later through a callback that carries the generation of its
 * start. Stopping raises the generation, so an answer from an earlier start is dropped even if the
 * manager has been started again. Neither a fix nor a failure ends the updating state; only a stop
 * does, and until then another start does nothing.
 */
#include "online/kernel/location/LocationManager.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/desktop/LocationSearch.h"

namespace geo {
namespace {

// The program's desktop file name, by which the desktop's agent decides.
constexpr const char* kDesktopId = "varnotrek";

std::optional<Location> environmentFix() {
    const char* text = std::getenv("VARNOTREK_LOCATION");
    return text ? LocationManager::parseFix(text) : std::nullopt;
}

}  // namespace

core::Ref<LocationManager> LocationManager::manager() {
    return core::Ref<LocationManager>(new LocationManager);
}

LocationManager::~LocationManager() {
    if (m_search) m_search->cancel();
}

std::optional<Location> LocationManager::parseFix(const std::string& text) {
    const char* p = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old value would spoil the
    // test. "47.5,8.25" parses up to the comma, then from "8.25" to the end; trailing text such as
    // "8.25x" is refused.
    errno = 0;
    const double lat = std::strtod(p, &end);
    if (end == p || *end != ',' || errno) return std::nullopt;
    p = end + 1;
    const double lng = std::strtod(p, &end);
    if (end == p || *end != '\0' || errno) return std::nullopt;
    const Location fix{lat, lng};
    return isOnEarth(fix) ? std::optional<Location>(fix) : std::nullopt;
}

void LocationManager::startUpdatingLocation() {
    if (m_updating) return;
    // Updating only once the search is under way: std::bad_alloc from
    // starting it leaves the manager stopped, to be started again.
    const uint64_t generation = m_generation + 1;
    if (!std::getenv("VARNOTREK_LOCATION")) {
        searchTheDesktop(generation);
    } else {
        // A value that is no position answers nothing: the search goes on
        // until stopped.
        const std::optional<Location> fix = environmentFix();
        // Posted rather than called, so the delegate hears nothing inside start; the strong
        // reference keeps the manager alive until the task runs.
        const auto self = core::keepAlive(this);
        core::RunLoop::main()->postAfter(0, [self, generation, fix] {
            if (self->m_updating && self->m_generation == generation && fix) self->deliverFix(*fix);
        });
    }
    m_generation = generation;
    m_updating = true;
}

void LocationManager::searchTheDesktop(uint64_t generation) {
    // Weak, so that a running search does not keep the manager alive and its destructor can cancel
    // the search.
    core::Weak<LocationManager> weak(this);
    m_search = desktop::LocationSearch::start(
        kDesktopId, [weak, generation](const desktop::LocationSearch::Result& result) {
            const core::Ref<LocationManager> self = weak.lock();
            // Start, stop, start gives generations 1, 2, 3: a late answer to the first start
            // carries 1 and is ignored.
            if (!self || !self->m_updating || self->m_generation != generation) return;
            self->m_search = nullptr;
            if (result.outcome == desktop::LocationSearch::Outcome::Fix) {
                self->deliverFix(*result.fix);
                return;
            }
            if (result.outcome == desktop::LocationSearch::Outcome::Refused)
                core::log("Location: the desktop's location service refused (%s)", result.reason.c_str());
            else if (!std::exchange(self->m_loggedUnavailable, true))
                core::log("Location: not available (%s; set VARNOTREK_LOCATION=lat,lng to give a position)",
                          result.reason.c_str());
            if (self->m_delegate)
                self->m_delegate->locationManagerDidFailWithError(
                    result.outcome == desktop::LocationSearch::Outcome::Refused ? 1 : 0);
        });
}

void LocationManager::deliverFix(const Location& fix) {
    if (!m_delegate) return;
    // Copied before m_last is overwritten, so the delegate gets the previous fix, or nothing with
    // the first one.
    const std::optional<Location> from = m_last;
    m_last = fix;
    m_delegate->locationManagerDidUpdateToLocation(fix, from);
}

void LocationManager::stopUpdatingLocation() {
    m_updating = false;
    ++m_generation;
    if (m_search) m_search->cancel();
    m_search = nullptr;
}

}  // namespace geo
