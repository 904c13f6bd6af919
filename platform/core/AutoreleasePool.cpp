/*
 * Keeps a stack of pools per thread, linked through the pools themselves: a thread-local pointer
 * marks the innermost one, and each pool remembers the one it displaced. Objects are added to the
 * innermost pool as bare pointers and released from the back when it drains.
 */
#include "platform/core/AutoreleasePool.h"

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace core {

namespace {
thread_local AutoreleasePool* tInnermost = nullptr;
thread_local bool tWarnedNoPool = false;
}  // namespace

AutoreleasePool::AutoreleasePool() : outer_(tInnermost) {
    tInnermost = this;
}

AutoreleasePool::~AutoreleasePool() {
    // Drained while still innermost, so objects autoreleased by these releases land in this pool
    // and go too.
    drain();
    if (tInnermost != this) fatal("autorelease pools destroyed out of order");
    tInnermost = outer_;
}

void AutoreleasePool::drain() {
    // A release may autorelease more objects into this pool: loop until empty.
    while (!objects_.empty()) {
        const Object* o = objects_.back();
        // Removed before the release, which may push onto this same vector; popping afterwards
        // could drop the wrong entry.
        objects_.pop_back();
        o->release();
    }
}

AutoreleasePool* AutoreleasePool::current() {
    return tInnermost;
}

void AutoreleasePool::add(const Object* o) {
    if (tInnermost) {
        tInnermost->objects_.push_back(o);
        return;
    }
    if (!tWarnedNoPool) {
        tWarnedNoPool = true;
        log("autorelease of %s with no pool in place: leaking", o->className().c_str());
    }
}

}  // namespace core
