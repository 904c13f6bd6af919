#pragma once
// One position fix for the online service: starts the location manager,
// gives up after 60 s without a fix, and reports the fix with
// "users/@me/set_location.xml" ("lat", "lng", and "allowed" = "1" when this
// fix is the player's first: the option userDistanceUnit was 0 and becomes
// 2). While the client is offline the report is retried every 10 s, ten
// times at most in the running client's life, whatever the search
// (ZaruZudiv::takeLocationReportRetry). The player's refusal (error
// code 1) switches location use off (option 1); other errors only end the
// search. A failed report switches location use off and drops this object
// from the front object.
//
// Ownership: the front object holds it (ZaruZudiv::setUserLocation). Main
// thread.
#include <optional>

#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/location/LocationManager.h"
#include "platform/core/Timer.h"

class OFLocation : public core::Object, public OFCallbackable, public geo::LocationManagerDelegate {
public:
    static constexpr double kSearchSeconds = 60;
    static constexpr double kRetrySeconds = 10;
    static constexpr int kMaxRetries = 10;

    // Starts searching at once.
    static core::Ref<OFLocation> location();
    ~OFLocation() override;

    bool isLocationUpdating() const { return m_locationUpdating; }
    const std::optional<geo::Location>& userLocation() const { return m_userLocation; }
    bool userAllowed() const { return m_userAllowed; }
    void stopUpdatingLocation();
    void updateUserLocation();

    void locationManagerDidUpdateToLocation(const geo::Location& location,
                                            const std::optional<geo::Location>& from) override;
    void locationManagerDidFailWithError(int code) override;
    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFLocation() = default;

private:
    void start();
    void onSetLocationFailed(core::Object*, core::Object*);
    void onSetLocationDone(core::Object*, core::Object*) {}

    core::Ref<geo::LocationManager> m_locationManager;
    std::optional<geo::Location> m_userLocation;
    core::Ref<core::Timer> m_giveUp;
    core::Ref<core::Timer> m_retry;
    bool m_userAllowed = false;
    bool m_locationUpdating = false;
};
