#pragma once
// Where the player is, for the online client's nearby scores and location
// sharing. There is no positioning hardware to ask: fixes come from a test
// (setFixSource) or from the environment (VARNOTREK_LOCATION="lat,lng",
// degrees); otherwise a started manager fails with code 0 on the next turn
// of the run loop, logged once per process ("not available"). Code 1 would
// mean the player refused, which is never assumed here.
//
// The delegate is borrowed and must outlive the manager's updates (stop()
// or destruction ends them). Main thread; fixes and failures are delivered
// from the main run loop, never inside start().
#include <functional>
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

// The mean radius of the earth the distances use, in metres.
inline constexpr double kEarthRadiusMetres = 6371000;
// The great-circle distance between two positions in metres (haversine
// over a sphere of kEarthRadiusMetres): 0 for the same place, symmetric,
// the shorter way across the 180th meridian.
double distanceInMetres(const Location& from, const Location& to);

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
    // environment's.
    using FixSource = std::function<std::optional<Location>()>;
    static void setFixSource(FixSource source);
    // "lat,lng" as degrees within range; nothing for anything else.
    static std::optional<Location> parseFix(const std::string& text);

protected:
    LocationManager() = default;

private:
    LocationManagerDelegate* delegate_ = nullptr;
    double accuracy_ = 0;
    bool updating_ = false;
    uint64_t generation_ = 0;
    std::optional<Location> last_;
};

}  // namespace geo
