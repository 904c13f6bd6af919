#pragma once
// SharedInstance<T>: the slot behind a shared instance (sharedScheduler(),
// sharedTextureCache(), the sound engine's sharedManager()...): made on first
// use, released by a purge, made again on the next use.
//
//   namespace { core::SharedInstance<CCScheduler> gShared; }
//   CCScheduler* CCScheduler::sharedScheduler() {
//       return gShared.get([] { return core::makeInitialised(new CCScheduler, ...); });
//   }
//   void CCScheduler::purgeSharedScheduler() {
//       core::Ref<CCScheduler> old = gShared.take();  // then its own clean-up
//   }
//
// Ownership: the slot owns one count of the instance. take() hands that count
// to the caller, so a purge can work on the instance before the last release,
// and every release happens outside the slot's lock. An instance still in its
// slot when the process exits is never released (static destruction order
// between modules is unknown); it stays reachable for leak checkers.
//
// Threads: get, peek and take are safe from any thread. The factory runs under
// the slot's (recursive) lock, so two first uses never make two instances; a
// factory that asks its own slot again sees it empty. Which thread may use the
// instance itself is the class's own contract (the engine's: the main thread).
#include <mutex>
#include <utility>

#include "platform/core/Ref.h"

namespace core {

template <class T>
class SharedInstance {
public:
    SharedInstance() = default;
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    // The instance; when the slot is empty, the one `make()` gives (a Ref to
    // T or a subclass). A null from `make` leaves the slot empty and is
    // returned: the next call tries again.
    template <class Make>
    T* get(Make&& make) {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        if (!instance_) {
            Ref<T> made = make();
            if (!instance_) instance_ = made.detach();
        }
        return instance_;
    }

    // The instance, or null; never makes one.
    T* peek() const {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        return instance_;
    }

    // Empties the slot and hands its count to the caller (null when empty).
    [[nodiscard]] Ref<T> take() {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        return Ref<T>::adopt(std::exchange(instance_, nullptr));
    }

    // Empties the slot and releases the instance.
    void purge() { Ref<T> released = take(); }

    // Empties the slot without releasing, when it holds `instance`: for the
    // instance's destructor, should another owner have released its count.
    void forget(const T* instance) {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        if (instance_ == instance) instance_ = nullptr;
    }

private:
    mutable std::recursive_mutex mutex_;
    T* instance_ = nullptr;  // owns one count
};

}  // namespace core
