#include "platform/core/Location.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/DesktopLocation.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

namespace geo {
namespace {

// The program's desktop file name, by which the desktop's agent decides.
constexpr const char* kDesktopId = "varnotrek";

std::optional<Location> environmentFix() {
    const char* text = std::getenv("VARNOTREK_LOCATION");
    return text ? LocationManager::parseFix(text) : std::nullopt;
}

LocationManager::FixSource& fixSource() {
    static LocationManager::FixSource source;
    return source;
}

}  // namespace

bool isOnEarth(const Location& location) {
    return std::isfinite(location.latitude) && std::isfinite(location.longitude) &&
           std::fabs(location.latitude) <= 90 && std::fabs(location.longitude) <= 180;
}

double distanceInMetres(const Location& from, const Location& to) {
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
    const double lat1 = from.latitude * kRadiansPerDegree, lat2 = to.latitude * kRadiansPerDegree;
    const double dLat = lat2 - lat1, dLng = (to.longitude - from.longitude) * kRadiansPerDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(1.0, h)));
}

core::Ref<LocationManager> LocationManager::manager() {
    return core::Ref<LocationManager>(new LocationManager);
}

LocationManager::~LocationManager() {
    if (search_) search_->cancel();
}

void LocationManager::setFixSource(FixSource source) {
    fixSource() = std::move(source);
}

std::optional<Location> LocationManager::parseFix(const std::string& text) {
    const char* p = text.c_str();
    char* end = nullptr;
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
    if (updating_) return;
    // Updating only once the search is under way: std::bad_alloc from
    // starting it leaves the manager stopped, to be started again.
    const uint64_t generation = generation_ + 1;
    if (!fixSource() && !std::getenv("VARNOTREK_LOCATION")) {
        searchTheDesktop(generation);
    } else {
        // A given source that has no fix (yet) answers nothing: the search
        // goes on until stopped.
        const std::optional<Location> fix = fixSource() ? fixSource()() : environmentFix();
        const auto self = core::keepAlive(this);
        core::RunLoop::main()->postAfter(0, [self, generation, fix] {
            if (self->updating_ && self->generation_ == generation && fix) self->deliverFix(*fix);
        });
    }
    generation_ = generation;
    updating_ = true;
}

void LocationManager::searchTheDesktop(uint64_t generation) {
    core::Weak<LocationManager> weak(this);
    search_ = DesktopLocationSearch::start(
        kDesktopId, [weak, generation](const DesktopLocationSearch::Result& result) {
            const core::Ref<LocationManager> self = weak.lock();
            if (!self || !self->updating_ || self->generation_ != generation) return;
            self->search_ = nullptr;
            if (result.outcome == DesktopLocationSearch::Outcome::Fix) {
                self->deliverFix(*result.fix);
                return;
            }
            if (result.outcome == DesktopLocationSearch::Outcome::Refused)
                core::log("Location: the desktop's location service refused (%s)", result.reason.c_str());
            else if (!std::exchange(self->loggedUnavailable_, true))
                core::log("Location: not available (%s; set VARNOTREK_LOCATION=lat,lng to give a position)",
                          result.reason.c_str());
            if (self->delegate_)
                self->delegate_->locationManagerDidFailWithError(
                    result.outcome == DesktopLocationSearch::Outcome::Refused ? 1 : 0);
        });
}

void LocationManager::deliverFix(const Location& fix) {
    if (!delegate_) return;
    const std::optional<Location> from = last_;
    last_ = fix;
    delegate_->locationManagerDidUpdateToLocation(fix, from);
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    ++generation_;
    if (search_) search_->cancel();
    search_ = nullptr;
}

}  // namespace geo
