/*
 * Turns a delegate interface pointer into a registration the touch dispatcher can keep. Each
 * factory creates a bare handler and hands it to the matching initWithDelegate, which finds the
 * core::Object behind the interface, lets the base initialiser retain it and store the priority,
 * and then keeps the typed pointer for delivery. The base initialiser clears the callback bits, so
 * the derived ones set them only after it has returned.
 */
#include "engine/touch/CCTouchHandler.h"

#include "platform/core/Format.h"

bool CCTouchHandler::initWithDelegate(core::Object* delegate, int32_t priority) {
    CORE_ASSERT(delegate != nullptr, "Touch delegate may not be nil");
    delegate_ = core::Ref<core::Object>(delegate);
    priority_ = priority;
    enabledSelectors_ = 0;
    return true;
}

std::string CCTouchHandler::description() const {
    return core::describe(this, "Delegate = %s | Priority = %i | Selectors = %i",
                          delegate_ ? delegate_->className().c_str() : "(null)", priority_,
                          enabledSelectors_);
}

core::Ref<CCStandardTouchHandler> CCStandardTouchHandler::handlerWithDelegate(
    CCStandardTouchDelegate* delegate, int32_t priority, int32_t enabledSelectors) {
    return core::makeInitialised(new CCStandardTouchHandler, [&](CCStandardTouchHandler& handler) {
        return handler.initWithDelegate(delegate, priority, enabledSelectors);
    });
}

bool CCStandardTouchHandler::initWithDelegate(CCStandardTouchDelegate* delegate, int32_t priority,
                                              int32_t enabledSelectors) {
    // A null delegate passes through objectOf as null and is caught by the base initialiser's
    // assert.
    if (!CCTouchHandler::initWithDelegate(objectOf(delegate), priority)) return false;
    standard_ = delegate;
    // The mask drops bits that stand for no callback.
    setEnabledSelectors(enabledSelectors & kCCTouchAllBits);
    return true;
}

core::Ref<CCTargetedTouchHandler> CCTargetedTouchHandler::handlerWithDelegate(
    CCTargetedTouchDelegate* delegate, int32_t priority, bool swallowsTouches, int32_t enabledSelectors) {
    return core::makeInitialised(new CCTargetedTouchHandler, [&](CCTargetedTouchHandler& handler) {
        return handler.initWithDelegate(delegate, priority, swallowsTouches, enabledSelectors);
    });
}

bool CCTargetedTouchHandler::initWithDelegate(CCTargetedTouchDelegate* delegate, int32_t priority,
                                              bool swallowsTouches, int32_t enabledSelectors) {
    if (!CCTouchHandler::initWithDelegate(objectOf(delegate), priority)) return false;
    targeted_ = delegate;
    // A handler starts with no claims, so only touches claimed through this registration can enter
    // the set.
    claimedTouches_ = ui::TouchSet();
    swallowsTouches_ = swallowsTouches;
    // ccTouchBegan is required: its bit is always set.
    setEnabledSelectors((enabledSelectors & kCCTouchAllBits) | kCCTouchBeganBit);
    return true;
}
