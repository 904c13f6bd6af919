/*
 * Searches for one position and reports it. start() arms the location manager and a give-up timer;
 * a fix, an error or the timer ends both through stopUpdatingLocation(). A fix then leads to
 * updateUserLocation(), which either posts the position or sets a timer to call itself again. The
 * timers hold weak links, so a pending one does not keep a dropped search alive.
 */
#include "online/client/front/OFLocation.h"

#include <cstdio>

#include "online/client/front/ZaruZudiv.h"
#include "platform/core/RunLoop.h"

namespace {

// Six decimals whatever the value: 52.5 is sent as "52.500000".
std::string degrees(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

core::Ref<OFLocation> OFLocation::location() {
    core::Ref<OFLocation> location(new OFLocation);
    location->start();
    return location;
}

OFLocation::~OFLocation() {
    stopUpdatingLocation();
    if (m_retry) m_retry->invalidate();
}

void OFLocation::start() {
    m_locationManager = geo::LocationManager::manager();
    m_locationManager->setDelegate(this);
    m_locationManager->setDesiredAccuracy(0);
    m_locationManager->startUpdatingLocation();
    m_locationUpdating = true;
    core::Weak<OFLocation> weak(this);
    m_giveUp = core::Timer::scheduledTimer(
        kSearchSeconds,
        [weak](core::Timer*) {
            if (core::Ref<OFLocation> self = weak.lock()) self->stopUpdatingLocation();
        },
        false);
}

// May be called repeatedly, as the destructor does after a finished search: each part is checked
// for null and then cleared.
void OFLocation::stopUpdatingLocation() {
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        m_locationManager->setDelegate(nullptr);
        m_locationManager = nullptr;
    }
    if (m_giveUp) m_giveUp->invalidate();
    m_giveUp = nullptr;
    m_locationUpdating = false;
}

void OFLocation::locationManagerDidUpdateToLocation(const geo::Location& location,
                                                    const std::optional<geo::Location>&) {
    m_userLocation = location;
    // The option leaves 0 here, so a later search finds 2 and does not send "allowed" again.
    if (ZaruZudiv::userDistanceUnit() == 0) {
        m_userAllowed = true;
        ZaruZudiv::setUserDistanceUnit(2);
    }
    stopUpdatingLocation();
    // The report runs from the main loop, not inside the manager's callback; the strong reference
    // keeps this object alive until then, even if the front drops it.
    const auto self = core::keepAlive(this);
    core::RunLoop::main()->postAfter(0, [self] { self->updateUserLocation(); });
}

void OFLocation::locationManagerDidFailWithError(int code) {
    if (code == 1) ZaruZudiv::setUserDistanceUnit(1);
    stopUpdatingLocation();
}

void OFLocation::updateUserLocation() {
    // The timer that led here fires once, so its reference is spent.
    m_retry = nullptr;
    if (!m_userLocation) return;
    ZaruZudiv* client = ZaruZudiv::sharedInstance();
    if (client && ZaruZudiv::isOnline() && client->provider()) {
        OAuthParameters parameters{OAuthURLRequestParameter::text("lat", degrees(m_userLocation->latitude)),
                                   OAuthURLRequestParameter::text("lng", degrees(m_userLocation->longitude))};
        if (m_userAllowed) parameters.push_back(OAuthURLRequestParameter::text("allowed", "1"));
        client->provider()->performAction("users/@me/set_location.xml", std::move(parameters), "POST",
                                          OFDelegate(this, CORE_SELECTOR(OFLocation, onSetLocationDone)),
                                          OFDelegate(this, CORE_SELECTOR(OFLocation, onSetLocationFailed)), 0,
                                          nullptr);
        return;
    }
    // Taking a retry uses one up, so it is asked for only when the report could not be sent; a
    // refusal ends the chain.
    if (client && client->takeLocationReportRetry()) {
        core::Weak<OFLocation> weak(this);
        m_retry = core::Timer::scheduledTimer(
            kRetrySeconds,
            [weak](core::Timer*) {
                if (core::Ref<OFLocation> self = weak.lock()) self->updateUserLocation();
            },
            false);
    }
}

void OFLocation::onSetLocationFailed(core::Object*, core::Object*) {
    ZaruZudiv::setUserDistanceUnit(1);
    // The next call drops the front's reference, which may be the last one; this one lets the
    // method finish on a live object.
    const auto keep = core::keepAlive(this);
    ZaruZudiv::setUserLocation(nullptr);
}
