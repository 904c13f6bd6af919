#pragma once
// Where the player is, for the online client's nearby scores and location
// sharing (the position itself and distances: platform/core/Location.h). A
// started manager takes its fix from, in this order: the environment
// (VARNOTREK_LOCATION="lat,lng", degrees, read at each start: for tests and
// machines without a location service; a value that is no position gives no
// fix, and the search goes on until stopped); the desktop's location
// service (platform/desktop/LocationSearch.h), searched on a worker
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
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Location.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace desktop {
class LocationSearch;
}

namespace geo {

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

    void setDelegate(LocationManagerDelegate* delegate) { m_delegate = delegate; }
    // Accepted and kept; every fix is as good as the source gives.
    void setDesiredAccuracy(double metres) { m_accuracy = metres; }
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }

    // "lat,lng" as degrees within range; nothing for anything else.
    static std::optional<Location> parseFix(const std::string& text);

protected:
    LocationManager() = default;
    ~LocationManager() override;

private:
    void searchTheDesktop(uint64_t generation);
    void deliverFix(const Location& fix);

    std::shared_ptr<desktop::LocationSearch> m_search;  // the desktop's search under way
    LocationManagerDelegate* m_delegate = nullptr;
    double m_accuracy = 0;
    bool m_updating = false;
    uint64_t m_generation = 0;
    std::optional<Location> m_last;
    bool m_loggedUnavailable = false;  // "not available" said once by this manager
};

}  // namespace geo
