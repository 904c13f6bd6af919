#pragma once
// Small helpers of the client and its dashboard.
//
// System version checks: over a dotted version text ("3.1.3"). The
// ...SystemVersion() forms read the device's system version once, as the
// UI layer's device reports it (VARNOTREK_SYSTEM_VERSION, default "3.1.3"),
// and cache the answer.
//   is2PointOh: the first component is exactly "2";
//   is3PointOh: the first component, as a number, is above 2;
//   is3Point2:  first above 3, or first 3 and second at least 2.
//
// OFTimerHeartbeat: a repeating timer on the calling thread's run loop that
// sends a selector to a target it does not keep alive (a weak link): once
// the target is gone the beats do nothing. The returned timer is the
// caller's to invalidate.
//
// Any thread for the version checks; heartbeats on their loop's thread.
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"
#include "platform/core/Timer.h"

namespace OFSystemVersion {

bool is2PointOh(std::string_view version);
bool is3PointOh(std::string_view version);
bool is3Point2(std::string_view version);

}  // namespace OFSystemVersion

bool is2PointOhSystemVersion();
bool is3PointOhSystemVersion();
bool is3Point2SystemVersion();

namespace OFTimerHeartbeat {

core::Ref<core::Timer> scheduledTimerWithInterval(double seconds, core::Object* target,
                                                  core::SenderSelector selector);

}  // namespace OFTimerHeartbeat
