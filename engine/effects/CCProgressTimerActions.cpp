/*
 * Feeds a progress timer with percentages interpolated linearly between from_ and to_ as t runs.
 * One action reads its start value from the timer each time it starts; the other is given both
 * ends when initialised. Both write through the same helper, so clamping and the geometry rebuild
 * happen in the timer's setPercentage().
 */
#include "engine/effects/CCProgressTimerActions.h"

#include "engine/effects/CCProgressTimer.h"

namespace {

void setPercentage(const CCAction* action, float percentage) {
    if (CCProgressTimer* timer = targetAs<CCProgressTimer>(action, "a progress timer"))
        timer->setPercentage(percentage);
}

}  // namespace

core::Ref<CCProgressTo> CCProgressTo::actionWithDuration(float duration, float percent) {
    return core::makeInitialised(new CCProgressTo,
                                 [&](CCProgressTo& a) { return a.initWithDuration(duration, percent); });
}

bool CCProgressTo::initWithDuration(float duration, float percent) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    to_ = percent;
    return true;
}

void CCProgressTo::startWithTarget(core::Object* target) {
    CCIntervalAction::startWithTarget(target);
    if (CCProgressTimer* timer = targetAs<CCProgressTimer>(this, "a progress timer"))
        from_ = timer->percentage();
    // From 100 to a goal of 100 the difference would be 0 and nothing would move; starting from 0
    // instead, t = 0.5 gives 50.
    if (from_ == 100) from_ = 0;
}

void CCProgressTo::update(float t) {
    setPercentage(this, from_ + (to_ - from_) * t);
}

// from_ is not passed on, because the copy reads it from its own target when it starts.
core::Ref<CCAction> CCProgressTo::copy() const {
    core::Ref<CCProgressTo> c = sameClass<CCProgressTo>();
    c->initWithDuration(duration(), to_);
    return c;
}

core::Ref<CCProgressFromTo> CCProgressFromTo::actionWithDuration(float duration, float from, float to) {
    return core::makeInitialised(new CCProgressFromTo,
                                 [&](CCProgressFromTo& a) { return a.initWithDuration(duration, from, to); });
}

bool CCProgressFromTo::initWithDuration(float duration, float from, float to) {
    if (!CCIntervalAction::initWithDuration(duration)) return false;
    from_ = from;
    to_ = to;
    return true;
}

void CCProgressFromTo::update(float t) {
    setPercentage(this, from_ + (to_ - from_) * t);
}

// Swapping the ends is enough: 20 to 80 becomes 80 to 20, where t = 0.25 gives 65.
core::Ref<CCFiniteTimeAction> CCProgressFromTo::reverse() const {
    core::Ref<CCProgressFromTo> r = sameClass<CCProgressFromTo>();
    r->initWithDuration(duration(), to_, from_);
    return r;
}

core::Ref<CCAction> CCProgressFromTo::copy() const {
    core::Ref<CCProgressFromTo> c = sameClass<CCProgressFromTo>();
    c->initWithDuration(duration(), from_, to_);
    return c;
}
