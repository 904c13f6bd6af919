#include "online/kernel/delegate/OFDelegate.h"

#include "platform/core/Timer.h"

core::Ref<core::Object> OFDelegate::chainedParameter(const OFDelegate& chained) {
    return OFDelegateChained::delegateWith(chained);
}

void OFDelegate::invoke(core::Object* result, double delaySeconds) const {
    if (!m_target || !m_targetThread) return;
    if (static_cast<float>(delaySeconds) == 0 && m_targetThread->isCurrent()) {
        // Delivered at once: the retains a pending delivery would hold live
        // on the stack for the call, so the callee may drop this delegate
        // (and its target's last other owner) while it runs.
        const core::Ref<core::Object> target = m_target, userParam = m_userParam,
                                      keptResult = core::keepAlive(result);
        OFCallbackable* const callbackable = m_callbackable;
        const OFDelegateSelector selector = m_selector;
        if (callbackable->canReceiveCallbacksNow()) selector(target.get(), result, userParam.get());
        return;
    }
    OFDeferredThreadedCallback::deferredThreadedCallbackWith(m_target.get(), m_callbackable, m_selector,
                                                             result, m_userParam.get(), m_targetThread.get(),
                                                             delaySeconds);
}

core::Ref<OFDeferredThreadedCallback> OFDeferredThreadedCallback::deferredThreadedCallbackWith(
    core::Object* target, OFCallbackable* callbackable, OFDelegateSelector selector, core::Object* paramOne,
    core::Object* paramTwo, core::RunLoop* thread, double delaySeconds) {
    core::Ref<OFDeferredThreadedCallback> callback(new OFDeferredThreadedCallback);
    callback->m_target = core::keepAlive(target);
    callback->m_callbackable = callbackable;
    callback->m_selector = selector;
    callback->m_paramOne = core::keepAlive(paramOne);
    callback->m_paramTwo = core::keepAlive(paramTwo);
    callback->m_thread = core::keepAlive(thread);
    callback->m_delay = static_cast<float>(delaySeconds);
    callback->start();
    return callback;
}

void OFDeferredThreadedCallback::start() {
    if (m_thread->isCurrent()) {
        invokeCallbackWithDelay();
        return;
    }
    // The posted task keeps the callback (and through it everything it
    // retains) alive until it runs; a loop that has ended drops it.
    m_thread->post([self = core::keepAlive(this)] { self->invokeCallbackWithDelay(); });
}

void OFDeferredThreadedCallback::invokeCallbackWithDelay() {
    if (m_delay == 0) {
        invokeCallback();
        return;
    }
    core::RunLoop::current()->postAfter(static_cast<double>(m_delay),
                                        [self = core::keepAlive(this)] { self->invokeCallback(); });
}

void OFDeferredThreadedCallback::invokeCallback() {
    if (!m_callbackable->canReceiveCallbacksNow()) return;
    m_selector(m_target.get(), m_paramOne.get(), m_paramTwo.get());
}

core::Ref<OFDelegateChained> OFDelegateChained::delegateWith(const OFDelegate& delegate) {
    core::Ref<OFDelegateChained> chained(new OFDelegateChained);
    chained->m_delegate = delegate;
    return chained;
}
