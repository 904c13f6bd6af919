#pragma once
// CCTouchDispatcher: the engine's one router of touches. The GL view hands it
// the platform's touch events (it is the view's touch delegate, set by the
// director); it serves them in two passes:
//
//  1. targeted delegates, one touch at a time, by ascending priority: each is
//     offered every began touch (ccTouchBegan, whatever its bits) and may
//     claim it; a claimed touch's moved, ended and cancelled phases go to it
//     (when it declared those callbacks), and a touch leaves its claimed set
//     when it ends or is cancelled. A swallowing delegate's claimed touch is
//     seen by nobody after it.
//  2. standard delegates, by ascending priority, each with the set of the
//     event's touches that no targeted delegate swallowed (no call when none
//     is left).
//
// Among equal priorities the delegate registered last is served first. One
// object may be registered once as a targeted and once as a standard
// delegate; registering it twice in one kind raises InvalidArgument
// "Delegate already added to touch dispatcher.".
//
// Changes during delivery: registrations and removals made while an event is
// being delivered (from inside a callback) are queued and applied when the
// event has reached everybody: removals, then additions, then a removal of
// everything, in the order asked. A queued duplicate registration is skipped
// while the rest of the queue is applied, then raises as above.
//
// setDispatchEvents(false) drops events whole (scene transitions do this);
// touches claimed before then stay claimed.
//
// Ownership: the dispatcher owns its handlers, which retain their delegates.
// The shared dispatcher lives until the process ends. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/director/TouchDispatcherInterface.h"
#include "engine/support/EAGLView.h"
#include "engine/touch/CCTouchDelegateProtocol.h"
#include "engine/touch/CCTouchHandler.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class CCTouchDispatcher : public core::Object,
                          public EAGLTouchDelegate,
                          public engine::TouchDispatcherInterface {
public:
    // Made on first use.
    static CCTouchDispatcher* sharedDispatcher();

    // When false the four touch callbacks do nothing. True after init.
    bool dispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool dispatch) override { dispatchEvents_ = dispatch; }

    // Registers `delegate` (a core::Object; asserted) with the callbacks in
    // `enabledSelectors`; ccTouchBegan is always sent to a targeted delegate.
    void addTargetedDelegate(CCTargetedTouchDelegate* delegate, int32_t priority, bool swallowsTouches,
                             int32_t enabledSelectors = kCCTouchAllBits);
    void addStandardDelegate(CCStandardTouchDelegate* delegate, int32_t priority,
                             int32_t enabledSelectors = kCCTouchAllBits);
    // Removes the object's targeted and its standard registration; nothing
    // for null or an object that is not registered.
    void removeDelegate(const core::Object* delegate);
    void removeAllDelegates() override;
    // Not supported: always asserts. Remove the delegate and add it again.
    void setPriority(int32_t priority, const core::Object* delegate);

    // EAGLTouchDelegate: touch types 0 to 3, when dispatching is on.
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    // Delivers one event of `touchType` (asserts "Invalid idx value" for 4
    // and above). Re-entrant: an event delivered from inside a callback is
    // served by the same, unchanged, handlers; the queue is applied when the
    // outermost event is done.
    void touches(const ui::TouchSet& touches, ui::Event* event, uint32_t touchType);

    // engine::TouchDispatcherInterface (for the director).
    EAGLTouchDelegate* touchDelegate() override { return this; }

    // The handlers, sorted by ascending priority.
    const std::vector<core::Ref<CCTargetedTouchHandler>>& targetedHandlers() const {
        return targetedHandlers_;
    }
    const std::vector<core::Ref<CCStandardTouchHandler>>& standardHandlers() const {
        return standardHandlers_;
    }
    // True while an event is being delivered.
    bool isLocked() const { return lockDepth_ > 0; }

    std::string description() const override;

protected:
    CCTouchDispatcher() = default;
    ~CCTouchDispatcher() override;
    bool init();

private:
    class Lock;
    template <class Handler>
    void forceAddHandler(Handler* handler, std::vector<core::Ref<Handler>>& array);
    // Adds a queued handler; false when its delegate is already in the array.
    template <class Handler>
    bool tryAddHandler(Handler* handler, std::vector<core::Ref<Handler>>& array);
    void forceRemoveDelegate(const core::Object* delegate);
    void forceRemoveAllDelegates();
    void deliver(const ui::TouchSet& touches, ui::Event* event, uint32_t touchType);
    // Applies what was queued during delivery. With `mayThrow` false (an
    // exception is already on its way) a duplicate is only logged.
    void applyQueue(bool mayThrow);

    std::vector<core::Ref<CCTargetedTouchHandler>> targetedHandlers_;
    std::vector<core::Ref<CCStandardTouchHandler>> standardHandlers_;
    int lockDepth_ = 0;
    bool toAdd_ = false;
    bool toRemove_ = false;
    bool toQuit_ = false;
    std::vector<core::Ref<CCTouchHandler>> handlersToAdd_;
    std::vector<core::Ref<core::Object>> handlersToRemove_;  // the delegates, retained
    bool dispatchEvents_ = false;
};
