#pragma once
// Reading the dashboard's orientation notification
// (OFNSNotificationDashboardOrientationChanged, ZaruZudivNotifications.h):
// the new and the old orientation it carries.
//
// Pure; main thread like the notification's poster.
#include <optional>

namespace core {
class Notification;
}

struct OFOrientationChange {
    int newOrientation;
    int oldOrientation;

    // Both orientations of `note`; none when either is missing or not an
    // integer (or `note` is null).
    static std::optional<OFOrientationChange> of(const core::Notification* note);
};
