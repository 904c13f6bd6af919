/*
 * Fans mute and enabled changes out to a list of members, and acts as such a target itself, so
 * groups can be nested. A change is stored first and then passed to each member, while setting the
 * current value again does nothing.
 */
#include "sound/CDAudioInterruptTargetGroup.h"

#include <algorithm>

#include "platform/core/Exception.h"

core::Ref<CDAudioInterruptTargetGroup> CDAudioInterruptTargetGroup::group() {
    return core::makeInitialised(new CDAudioInterruptTargetGroup,
                                 [&](CDAudioInterruptTargetGroup& g) { return g.init(); });
}

bool CDAudioInterruptTargetGroup::init() {
    mute_ = false;
    enabled_ = true;
    children_.reserve(32);
    return true;
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol* target) {
    auto* object = dynamic_cast<core::Object*>(target);
    CORE_ASSERT(object != nullptr, "Audio interrupt targets must be objects");
    target->setMute(mute_);
    target->setEnabled(enabled_);
    // The owner reference keeps the object alive, which keeps the plain target pointer beside it
    // valid.
    children_.push_back({core::Ref<core::Object>(object), target});
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol* target) {
    // A target added twice has two entries, and both go here.
    std::erase_if(children_, [&](const Member& m) { return m.target == target; });
}

void CDAudioInterruptTargetGroup::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    mute_ = muteValue;
    // Walks a copy, so a member may add or remove targets during the call without breaking the
    // loop.
    for (const Member& m : std::vector<Member>(children_)) m.target->setMute(muteValue);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    for (const Member& m : std::vector<Member>(children_)) m.target->setEnabled(enabledValue);
}
