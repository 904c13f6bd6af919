#pragma once
// The online client's call-back value: a target, a selector and an optional
// user parameter, delivered on the main thread.
//
// The target is a core::Object that is also an OFCallbackable; the selector
// is a member `void method(core::Object* result, core::Object* userParam)`
// (CORE_SELECTOR(Class, method)). invoke(result) calls it as
// method(result, userParam):
//  - on the main thread with no delay: at once, before invoke() returns;
//  - from another thread: queued to the main run loop, invoke() returns at
//    once (nothing is queued once the main loop has ended);
//  - with a delay (> 0 seconds): through a one-shot timer on the main loop,
//    never sooner;
//  - when, at delivery time, the target's canReceiveCallbacksNow() answers
//    false, the call is dropped without a report.
// An empty delegate (default-constructed) does nothing when invoked.
//
// Ownership: a delegate retains its target and its user parameter (and the
// main loop) for as long as it lives, and every pending invocation retains
// the target and both arguments until it has run or been dropped; so an
// object that hands out a call-back stays alive until the request ends.
// Copies share the retained objects. A call delivered at once runs on the
// delegate's own retains: a delegate destroyed or assigned on that thread
// while such a call runs hands its target and user parameter over, and they
// are released once the outermost call delivered at once has returned, so
// the callee may drop the delegate it was called through.
//
// Threads: delegates may be built, copied and invoked on any thread (the
// counts are atomic); one delegate value is not written by two threads at
// once. Requires the main run loop (core::RunLoop::initMain()).
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Selector.h"

// Implemented by every delegate target.
class OFCallbackable {
public:
    virtual bool canReceiveCallbacksNow() = 0;

protected:
    ~OFCallbackable() = default;
};

// method(result, userParam)
using OFDelegateSelector = core::Selector<void(core::Object*, core::Object*)>;

// Sends `selector` to `target` with (result, userParam) when the target's
// canReceiveCallbacksNow() answers true. Made per target class when a
// delegate is built, so that the check of a final class (or one the compiler
// sees whole) is inlined instead of a virtual call.
using OFDelegateDelivery = void (*)(core::Object* target, const OFDelegateSelector& selector,
                                    core::Object* result, core::Object* userParam);

class OFDelegate {
public:
    OFDelegate() = default;
    OFDelegate(const OFDelegate&) = default;
    OFDelegate(OFDelegate&&) noexcept = default;
    OFDelegate& operator=(const OFDelegate& other);
    OFDelegate& operator=(OFDelegate&& other) noexcept;
    ~OFDelegate();
    template <class T>
    OFDelegate(T* target, OFDelegateSelector selector) : OFDelegate(target, selector, nullptr) {}
    template <class T>
    OFDelegate(T* target, OFDelegateSelector selector, core::Object* userParam)
        : m_target(core::keepAlive<core::Object>(target)),
          m_delivery(target ? &deliverTo<T> : nullptr),
          m_userParam(core::keepAlive(userParam)),
          m_targetThread(target ? core::keepAlive(core::RunLoop::main()) : nullptr),
          m_selector(selector) {
        static_assert(std::is_base_of_v<core::Object, T> && std::is_base_of_v<OFCallbackable, T>,
                      "a delegate target is a core::Object and an OFCallbackable");
    }
    // The user parameter is an OFDelegateChained holding a copy of `chained`.
    template <class T>
    OFDelegate(T* target, OFDelegateSelector selector, const OFDelegate& chained)
        : OFDelegate(target, selector, chainedParameter(chained).get()) {}

    // True when it has a target and a delivery thread.
    bool isValid() const { return m_target && m_targetThread; }

    void invoke(core::Object* result = nullptr) const;
    void invoke(core::Object* result, double delaySeconds) const;

    core::Object* getTarget() const { return m_target.get(); }
    core::Object* getUserParam() const { return m_userParam.get(); }
    const OFDelegateSelector& getSelector() const { return m_selector; }

private:
    template <class T>
    static void deliverTo(core::Object* target, const OFDelegateSelector& selector, core::Object* result,
                          core::Object* userParam) {
        // Through the base, where the member is public; the class is known
        // here, so a final (or wholly visible) class's check is inlined.
        OFCallbackable& receiver = *static_cast<T*>(target);
        if (receiver.canReceiveCallbacksNow()) selector(target, result, userParam);
    }
    static core::Ref<core::Object> chainedParameter(const OFDelegate& chained);
    // Queues the call to the target's thread (after the delay, if any).
    void invokeLater(core::Object* result, double delaySeconds) const;
    // While a call delivered at once runs on this thread, moves the target
    // and user parameter to the objects released after it.
    void holdWhileDelivering() noexcept;

    core::Ref<core::Object> m_target;
    OFDelegateDelivery m_delivery = nullptr;  // deliverTo<the target's class>
    core::Ref<core::Object> m_userParam;
    core::Ref<core::RunLoop> m_targetThread;
    OFDelegateSelector m_selector;
};

// One pending delivery of an invoked delegate (see OFDelegate). It retains
// the target and both arguments until the call has run or been dropped.
class OFDeferredThreadedCallback : public core::Object {
public:
    // Makes the callback and starts its delivery.
    static core::Ref<OFDeferredThreadedCallback> deferredThreadedCallbackWith(
        core::Object* target, OFDelegateDelivery delivery, OFDelegateSelector selector,
        core::Object* paramOne, core::Object* paramTwo, core::RunLoop* thread, double delaySeconds);

protected:
    OFDeferredThreadedCallback() = default;

private:
    void start();
    void invokeCallbackWithDelay();
    void invokeCallback();

    core::Ref<core::Object> m_target;
    OFDelegateDelivery m_delivery = nullptr;
    core::Ref<core::Object> m_paramOne;
    core::Ref<core::Object> m_paramTwo;
    core::Ref<core::RunLoop> m_thread;
    OFDelegateSelector m_selector;
    float m_delay = 0;
};

// A delegate wrapped in an object, so that one call-back can travel as the
// user parameter of another.
class OFDelegateChained : public core::Object {
public:
    static core::Ref<OFDelegateChained> delegateWith(const OFDelegate& delegate);

    void invoke() const { m_delegate.invoke(nullptr); }
    void invokeWith(core::Object* result) const { m_delegate.invoke(result); }
    void invokeWith(core::Object* result, double delaySeconds) const {
        m_delegate.invoke(result, delaySeconds);
    }
    const OFDelegate& getDelegate() const { return m_delegate; }

protected:
    OFDelegateChained() = default;

private:
    OFDelegate m_delegate;
};
