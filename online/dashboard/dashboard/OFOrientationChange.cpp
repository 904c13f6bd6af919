/*
 * Turns a notification's loosely typed user info into a pair of plain ints, giving up as a whole
 * when a step finds nothing.
 */
#include "online/dashboard/dashboard/OFOrientationChange.h"

#include "online/client/front/ZaruZudivNotifications.h"
#include "platform/core/NotificationCenter.h"

std::optional<OFOrientationChange> OFOrientationChange::of(const core::Notification* note) {
    const core::Value::Dictionary* info = note ? note->userInfo().getDictionary() : nullptr;
    const core::Value* to = info ? info->find(OFNSNotificationInfoNewOrientation) : nullptr;
    const core::Value* from = info ? info->find(OFNSNotificationInfoOldOrientation) : nullptr;
    if (!to || !from || !to->getInteger() || !from->getInteger()) return std::nullopt;
    // Fields fill in declaration order, new before old; swapped ints would compile unnoticed.
    return OFOrientationChange{static_cast<int>(*to->getInteger()), static_cast<int>(*from->getInteger())};
}
