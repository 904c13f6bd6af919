#pragma once
// Where the player is, for the online client's nearby scores and location
// sharing. A started manager takes its fix from, in this order: a test's
// source (setFixSource); the environment (VARNOTREK_LOCATION="lat,lng",
// degrees: for tests and machines without a location service); the
// desktop's location service (DesktopLocation.h), searched on a worker
// thread. A service that denies the program access fails the search with
// code 1 (the player refused, through the desktop's agent); no service, or
// any other trouble, fails it with code 0, logged once per manager ("not
// available", with the reason; a manager started again after a stop does
// not repeat it, a new one, a new search, does).
//
// The delegate is borrowed and must outlive the manager's updates (stop()
// or destruction ends them). Main thread; fixes and failures are delivered
// from the main run loop, never inside start().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace geo {

struct Location {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const Location&, const Location&) = default;
};

// Whether the latitude lies within ±90 and the longitude within ±180
// degrees, both finite.
bool isOnEarth(const Location& location);

// The mean radius of the earth the distances use, in metres.
inline constexpr double kEarthRadiusMetres = 6371000;
// The great-circle distance between two positions in metres (haversine
// over a sphere of kEarthRadiusMetres): 0 for the same place, symmetric,
// the shorter way across the 180th meridian.
double distanceInMetres(const Location& from, const Location& to);

class DesktopLocationSearch;

class LocationManagerDelegate {
public:
    virtual void locationManagerDidUpdateToLocation(const Location& location,
                                                    const std::optional<Location>& from) = 0;
    virtual void locationManagerDidFailWithError(int code) = 0;

protected:
    ~LocationManagerDelegate() = default;
};

class LocationManager : public core::Object {
public:
    static core::Ref<LocationManager> manager();

    void setDelegate(LocationManagerDelegate* delegate) { delegate_ = delegate; }
    // Accepted and kept; every fix is as good as the source gives.
    void setDesiredAccuracy(double metres) { accuracy_ = metres; }
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

    // The fixes tests hand out: called at each start; nothing answers "no
    // fix yet" (the search goes on until stopped). Null restores the
    // environment's and the desktop's.
    using FixSource = std::function<std::optional<Location>()>;
    static void setFixSource(FixSource source);
    // "lat,lng" as degrees within range; nothing for anything else.
    static std::optional<Location> parseFix(const std::string& text);

protected:
    LocationManager() = default;
    ~LocationManager() override;

private:
    void searchTheDesktop(uint64_t generation);
    void deliverFix(const Location& fix);

    std::shared_ptr<DesktopLocationSearch> search_;  // the desktop's search under way
    LocationManagerDelegate* delegate_ = nullptr;
    double accuracy_ = 0;
    bool updating_ = false;
    uint64_t generation_ = 0;
    std::optional<Location> last_;
    bool loggedUnavailable_ = false;  // "not available" said once by this manager
};

}  // namespace geo
