/*
 * Answers questions about a dotted version text and provides a repeating timer with a weakly held
 * target. The OFSystemVersion functions work on the text they are given; the global forms apply
 * them to systemVersion() and keep each answer in a static, so it is worked out once per process.
 */
#include "online/client/front/OFPlatformHelpers.h"

#include <cstdlib>
#include <string>

#include "platform/core/LeadingNumber.h"

namespace OFSystemVersion {

namespace {

// The dot-separated component at `index` ("" when there is none).
std::string_view component(std::string_view version, size_t index) {
    // Each pass drops one component and its dot: for "3.1.3" and index 1, "1.3" remains and "1" is
    // returned.
    for (size_t i = 0; i < index; ++i) {
        const size_t dot = version.find('.');
        if (dot == std::string_view::npos) return {};
        version.remove_prefix(dot + 1);
    }
    // With no dot left, find() gives npos and substr() takes the rest.
    return version.substr(0, version.find('.'));
}

}  // namespace

bool is2PointOh(std::string_view version) {
    // Compared as text, so "20.1" does not match.
    return component(version, 0) == "2";
}

bool is3PointOh(std::string_view version) {
    return core::integerValue(component(version, 0)) > 2;
}

bool is3Point2(std::string_view version) {
    const long long major = core::integerValue(component(version, 0));
    // "3.1.3" fails on its second component, "3.2" passes, and "4.0" passes on the first alone.
    return major > 3 || (major == 3 && core::integerValue(component(version, 1)) >= 2);
}

}  // namespace OFSystemVersion

namespace {

// The device's system version as the UI layer reports it.
const std::string& systemVersion() {
    // Read once: a later change of the environment has no effect. An unset and an empty variable
    // both give the default.
    static const std::string version = [] {
        const char* v = std::getenv("VARNOTREK_SYSTEM_VERSION");
        return std::string(v && *v ? v : "3.1.3");
    }();
    return version;
}

}  // namespace

bool is2PointOhSystemVersion() {
    static const bool answer = OFSystemVersion::is2PointOh(systemVersion());
    return answer;
}

bool is3PointOhSystemVersion() {
    static const bool answer = OFSystemVersion::is3PointOh(systemVersion());
    return answer;
}

bool is3Point2SystemVersion() {
    static const bool answer = OFSystemVersion::is3Point2(systemVersion());
    return answer;
}

namespace OFTimerHeartbeat {

core::Ref<core::Timer> scheduledTimerWithInterval(double seconds, core::Object* target,
                                                  core::SenderSelector selector) {
    core::Weak<core::Object> weakTarget(target);
    return core::Timer::scheduledTimer(
        seconds,
        [weakTarget, selector](core::Timer* timer) {
            // The locked reference keeps the target alive while the selector runs.
            if (core::Ref<core::Object> alive = weakTarget.lock()) selector(alive.get(), timer);
        },
        true);
}

}  // namespace OFTimerHeartbeat
