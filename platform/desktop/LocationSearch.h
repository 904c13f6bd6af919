#pragma once
// One position fix from the desktop's location service: GeoClue2 on the
// system bus (its address from DBUS_SYSTEM_BUS_ADDRESS when set, as every
// D-Bus client reads it, else the system's socket).
//
// A search runs on a worker thread of its own, over a bus connection of its
// own: it asks the service's manager for a client, names the program
// (DesktopId, which the desktop's permission agent goes by) and asks for the
// best accuracy, starts the client, waits for its first LocationUpdated
// signal, reads that location's latitude and longitude, and stops the
// client. The signal is taken only from the unique name that answered for
// the client (the service's own connection) and only on the client's own
// path: another program on the bus cannot place the player. Every call
// after the first goes to that unique name too. The main thread never waits on the bus.
//
// Outcomes, posted to the main run loop once per search (never after
// cancel(), never inside start()): Fix with the position; Refused when the
// service denies the program access (the player's choice, through the
// desktop's agent); Unavailable for anything else (no bus, no service, an
// error or an answer out of range), with the reason in words.
//
// Ownership: the handle and the worker share the search's state; the worker
// ends by itself (cancel() wakes it and cancels its bus calls) and is never
// joined. start() and cancel() on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Location.h"

namespace desktop {

class LocationSearch {
public:
    enum class Outcome { Fix, Refused, Unavailable };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        std::optional<geo::Location> fix;  // with Fix
        std::string reason;                // with Refused and Unavailable
    };
    using Done = std::function<void(const Result&)>;

    // Starts searching for `desktopId` (the program's desktop file name
    // without ".desktop").
    static std::shared_ptr<LocationSearch> start(const std::string& desktopId, Done done);
    ~LocationSearch();
    LocationSearch(const LocationSearch&) = delete;
    LocationSearch& operator=(const LocationSearch&) = delete;

    // Ends the search: its outcome is dropped; nothing more is posted.
    void cancel();

    struct State;

private:
    explicit LocationSearch(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

}  // namespace desktop
