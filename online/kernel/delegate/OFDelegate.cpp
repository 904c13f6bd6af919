#include "online/kernel/delegate/OFDelegate.h"

#include <utility>
#include <vector>

#include "platform/core/Timer.h"

namespace {

// Calls delivered at once running on this thread (nested ones included).
int& directDeliveries() noexcept {
    static thread_local int depth = 0;
    return depth;
}

// What delegates let go of while such calls run; released after the outermost.
std::vector<core::Ref<core::Object>>& heldDuringDelivery() {
    static thread_local std::vector<core::Ref<core::Object>> held;
    return held;
}

// Whether heldDuringDelivery() may hold anything: a plain flag, so a call
// that let nothing go never reaches the list (a thread-local object with a
// destructor is reached through an initialisation check on every use).
bool& holdingDuringDelivery() noexcept {
    static thread_local bool holding = false;
    return holding;
}

// The main loop once this thread has been found to be the main thread, else
// null. The main loop is never replaced nor freed and its thread never
// changes, so the answer never goes stale, and a call on the main thread
// is told so without asking the loop.
const core::RunLoop*& mainLoopIfThisThread() noexcept {
    static thread_local const core::RunLoop* loop = nullptr;
    return loop;
}

// True when `loop` (not null) runs on the calling thread.
bool isCurrentThread(const core::RunLoop* loop) {
    if (loop == mainLoopIfThisThread()) return true;
    if (!loop->isCurrent()) return false;
    if (loop == core::RunLoop::mainOrNull()) mainLoopIfThisThread() = loop;
    return true;
}

// Counts one call delivered at once for its lifetime; the last to end
// releases what was held meanwhile (which may end further delegates: those
// release at once).
class DirectDelivery {
public:
    DirectDelivery() noexcept { ++directDeliveries(); }
    ~DirectDelivery() {
        if (--directDeliveries() > 0 || !holdingDuringDelivery()) return;
        holdingDuringDelivery() = false;
        std::vector<core::Ref<core::Object>>& held = heldDuringDelivery();
        while (!held.empty()) {
            std::vector<core::Ref<core::Object>> releasing;
            releasing.swap(held);
        }
    }
    DirectDelivery(const DirectDelivery&) = delete;
    DirectDelivery& operator=(const DirectDelivery&) = delete;
};

}  // namespace

core::Ref<core::Object> OFDelegate::chainedParameter(const OFDelegate& chained) {
    return OFDelegateChained::delegateWith(chained);
}

void OFDelegate::holdWhileDelivering() noexcept {
    if (directDeliveries() == 0) return;
    if (!m_target && !m_userParam) return;
    std::vector<core::Ref<core::Object>>& held = heldDuringDelivery();
    holdingDuringDelivery() = true;
    if (m_target) held.push_back(std::move(m_target));
    if (m_userParam) held.push_back(std::move(m_userParam));
}

OFDelegate::~OFDelegate() {
    holdWhileDelivering();
}

OFDelegate& OFDelegate::operator=(const OFDelegate& other) {
    OFDelegate copy(other);
    return *this = std::move(copy);
}

OFDelegate& OFDelegate::operator=(OFDelegate&& other) noexcept {
    if (this == &other) return *this;
    holdWhileDelivering();
    m_target = std::move(other.m_target);
    m_delivery = other.m_delivery;
    m_userParam = std::move(other.m_userParam);
    m_targetThread = std::move(other.m_targetThread);
    m_selector = other.m_selector;
    return *this;
}

void OFDelegate::invoke(core::Object* result) const {
    if (!m_target || !m_targetThread) return;
    if (!isCurrentThread(m_targetThread.get())) {
        invokeLater(result, 0.0);
        return;
    }
    // Delivered at once, on this delegate's own retains: should the callee
    // drop the delegate (and its target's last other owner), the target and
    // parameter are held until the call returns (holdWhileDelivering).
    // Nothing of the delegate is read after the call.
    const DirectDelivery delivery;
    const core::Ref<core::Object> keptResult = core::keepAlive(result);
    const OFDelegateSelector selector = m_selector;
    m_delivery(m_target.get(), selector, result, m_userParam.get());
}

void OFDelegate::invoke(core::Object* result, double delaySeconds) const {
    if (static_cast<float>(delaySeconds) == 0) {
        invoke(result);
        return;
    }
    if (!m_target || !m_targetThread) return;
    invokeLater(result, delaySeconds);
}

void OFDelegate::invokeLater(core::Object* result, double delaySeconds) const {
    OFDeferredThreadedCallback::deferredThreadedCallbackWith(m_target.get(), m_delivery, m_selector, result,
                                                             m_userParam.get(), m_targetThread.get(),
                                                             delaySeconds);
}

core::Ref<OFDeferredThreadedCallback> OFDeferredThreadedCallback::deferredThreadedCallbackWith(
    core::Object* target, OFDelegateDelivery delivery, OFDelegateSelector selector, core::Object* paramOne,
    core::Object* paramTwo, core::RunLoop* thread, double delaySeconds) {
    core::Ref<OFDeferredThreadedCallback> callback(new OFDeferredThreadedCallback);
    callback->m_target = core::keepAlive(target);
    callback->m_delivery = delivery;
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
    m_delivery(m_target.get(), m_selector, m_paramOne.get(), m_paramTwo.get());
}

core::Ref<OFDelegateChained> OFDelegateChained::delegateWith(const OFDelegate& delegate) {
    core::Ref<OFDelegateChained> chained(new OFDelegateChained);
    chained->m_delegate = delegate;
    return chained;
}
