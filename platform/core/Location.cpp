#include "platform/core/Location.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

namespace geo {
namespace {

std::optional<Location> environmentFix() {
    const char* text = std::getenv("VARNOTREK_LOCATION");
    return text ? LocationManager::parseFix(text) : std::nullopt;
}

LocationManager::FixSource& fixSource() {
    static LocationManager::FixSource source;
    return source;
}

}  // namespace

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
    if (!std::isfinite(lat) || !std::isfinite(lng) || std::fabs(lat) > 90 || std::fabs(lng) > 180)
        return std::nullopt;
    return Location{lat, lng};
}

void LocationManager::startUpdatingLocation() {
    if (updating_) return;
    updating_ = true;
    const uint64_t generation = ++generation_;
    const std::optional<Location> fix = fixSource() ? fixSource()() : environmentFix();
    const bool haveSource = fixSource() || std::getenv("VARNOTREK_LOCATION");
    const auto self = core::keepAlive(this);
    core::RunLoop::main()->postAfter(0, [self, generation, fix, haveSource] {
        if (!self->updating_ || self->generation_ != generation || !self->delegate_) return;
        if (fix) {
            const std::optional<Location> from = self->last_;
            self->last_ = fix;
            self->delegate_->locationManagerDidUpdateToLocation(*fix, from);
        } else if (!haveSource) {
            static bool logged = false;
            if (!logged) {
                logged = true;
                core::log("Location: not available (set VARNOTREK_LOCATION=lat,lng to give a position)");
            }
            self->delegate_->locationManagerDidFailWithError(0);
        }
    });
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    ++generation_;
}

}  // namespace geo
