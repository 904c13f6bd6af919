#pragma once
// One registration with the touch dispatcher: a delegate, its priority
// (lower numbers are served first) and the callbacks it declared as bits.
//
// Ownership: a handler retains its delegate (so a registered delegate lives
// at least until it is unregistered); the dispatcher's arrays own the
// handlers. A targeted handler retains the touches its delegate claimed until
// they end or are cancelled. Main thread only.
#include <cstdint>

#include "engine/touch/CCTouchDelegateProtocol.h"
#include "platform/core/Exception.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/views/Touch.h"

class CCTouchHandler : public core::Object {
public:
    // The registered object.
    core::Object* delegate() const { return delegate_.get(); }
    int32_t priority() const { return priority_; }
    void setPriority(int32_t priority) { priority_ = priority; }
    // The kCCTouch...Bit values of the callbacks the delegate implements.
    int32_t enabledSelectors() const { return enabledSelectors_; }
    void setEnabledSelectors(int32_t bits) { enabledSelectors_ = bits; }

    std::string description() const override;

protected:
    CCTouchHandler() = default;
    // Asserts "Touch delegate may not be nil"; the bits start at 0.
    bool initWithDelegate(core::Object* delegate, int32_t priority);
    // The core::Object behind a delegate interface (null for null); asserts
    // that there is one.
    template <class Interface>
    static core::Object* objectOf(Interface* delegate);

private:
    core::Ref<core::Object> delegate_;
    int32_t priority_ = 0;
    int32_t enabledSelectors_ = 0;
};

template <class Interface>
core::Object* CCTouchHandler::objectOf(Interface* delegate) {
    if (!delegate) return nullptr;
    auto* object = dynamic_cast<core::Object*>(delegate);
    CORE_ASSERT(object != nullptr, "Touch delegate must be a core::Object");
    return object;
}

class CCStandardTouchHandler : public CCTouchHandler {
public:
    static core::Ref<CCStandardTouchHandler> handlerWithDelegate(CCStandardTouchDelegate* delegate,
                                                                 int32_t priority,
                                                                 int32_t enabledSelectors = kCCTouchAllBits);
    bool initWithDelegate(CCStandardTouchDelegate* delegate, int32_t priority,
                          int32_t enabledSelectors = kCCTouchAllBits);

    CCStandardTouchDelegate* standardDelegate() const { return standard_; }

protected:
    CCStandardTouchHandler() = default;

private:
    CCStandardTouchDelegate* standard_ = nullptr;  // the retained delegate, seen through its interface
};

class CCTargetedTouchHandler : public CCTouchHandler {
public:
    static core::Ref<CCTargetedTouchHandler> handlerWithDelegate(CCTargetedTouchDelegate* delegate,
                                                                 int32_t priority, bool swallowsTouches,
                                                                 int32_t enabledSelectors = kCCTouchAllBits);
    bool initWithDelegate(CCTargetedTouchDelegate* delegate, int32_t priority, bool swallowsTouches,
                          int32_t enabledSelectors = kCCTouchAllBits);

    CCTargetedTouchDelegate* targetedDelegate() const { return targeted_; }
    bool swallowsTouches() const { return swallowsTouches_; }
    void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }
    // The touches the delegate claimed that have not ended or been cancelled.
    ui::TouchSet& claimedTouches() { return claimedTouches_; }
    const ui::TouchSet& claimedTouches() const { return claimedTouches_; }

protected:
    CCTargetedTouchHandler() = default;

private:
    CCTargetedTouchDelegate* targeted_ = nullptr;  // the retained delegate, seen through its interface
    bool swallowsTouches_ = false;
    ui::TouchSet claimedTouches_;
};
