/*
 * Delivers touch events to targeted delegates first and then passes the touches they did not
 * swallow to the standard ones. Both handler arrays are kept sorted by priority, lowest first. A
 * delegate may add or remove delegates from inside a callback, so such changes are queued while
 * any event is being delivered and the loops run over stable arrays. The queues are applied when
 * the outermost event ends, whether it returns normally or through an exception.
 */
#include "engine/touch/CCTouchDispatcher.h"

#include <exception>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/SharedInstance.h"

namespace {

// What to send for each touch type: the standard delegates' callback, the
// targeted delegates' callback for the later phases (began has its own, which
// answers the claim) and the type's bit.
struct ccTouchHandlerHelperData {
    void (CCStandardTouchDelegate::*touchesSel)(const ui::TouchSet&, ui::Event*);
    // Null in the began row; deliver handles that type separately and does not reach this pointer.
    void (CCTargetedTouchDelegate::*touchSel)(ui::Touch*, ui::Event*);
    // Holds the callback bit, not the ccTouchType number, so it can be tested against a handler's
    // enabled selectors.
    int32_t type;
};

// Rows must stay in ccTouchType order because deliver indexes with the type: kCCTouchEnded is 2
// and picks the row whose bit is 4.
const ccTouchHandlerHelperData handlerHelperData[kCCTouchMax] = {
    {&CCStandardTouchDelegate::ccTouchesBegan, nullptr, kCCTouchBeganBit},
    {&CCStandardTouchDelegate::ccTouchesMoved, &CCTargetedTouchDelegate::ccTouchMoved, kCCTouchMovedBit},
    {&CCStandardTouchDelegate::ccTouchesEnded, &CCTargetedTouchDelegate::ccTouchEnded, kCCTouchEndedBit},
    {&CCStandardTouchDelegate::ccTouchesCancelled, &CCTargetedTouchDelegate::ccTouchCancelled,
     kCCTouchCancelledBit},
};

constexpr const char* kDuplicate = "Delegate already added to touch dispatcher.";

}  // namespace

// Marks the dispatcher as delivering for the lifetime of one event. When an
// exception leaves the outermost event, what was queued is applied on the
// way out (without raising), so the dispatcher is never left locked.
class CCTouchDispatcher::Lock {
public:
    // Remembers how many exceptions are already in flight, so the destructor can tell a new one
    // from one that was unwinding before the event began.
    explicit Lock(CCTouchDispatcher* dispatcher)
        : dispatcher_(dispatcher), exceptions_(std::uncaught_exceptions()) {
        ++dispatcher_->lockDepth_;
    }
    // After unlock() the pointer is null and nothing is left to do. Otherwise an exception is
    // leaving the event: a nested lock just lowers the depth, and the outermost one applies the
    // queue.
    ~Lock() {
        if (!dispatcher_) return;
        if (--dispatcher_->lockDepth_ == 0 && std::uncaught_exceptions() > exceptions_)
            dispatcher_->applyQueue(false);
    }
    // A copy would lower the depth a second time and unlock the dispatcher too early.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // Unlocks; true when this was the outermost lock.
    bool unlock() { return --std::exchange(dispatcher_, nullptr)->lockDepth_ == 0; }

private:
    CCTouchDispatcher* dispatcher_;
    int exceptions_;
};

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() {
    static core::SharedInstance<CCTouchDispatcher> shared;  // never purged: lives until the process ends
    return shared.get([] {
        return core::makeInitialised(new CCTouchDispatcher, [](CCTouchDispatcher& d) { return d.init(); });
    });
}

bool CCTouchDispatcher::init() {
    dispatchEvents_ = true;
    targetedHandlers_.reserve(8);
    standardHandlers_.reserve(4);
    handlersToAdd_.reserve(8);
    handlersToRemove_.reserve(8);
    toRemove_ = toAdd_ = toQuit_ = false;
    lockDepth_ = 0;
    return true;
}

CCTouchDispatcher::~CCTouchDispatcher() = default;

// The index counts handlers of strictly lower priority, which is the insertion point in a sorted
// array. Adding priority 5 to 0, 5, 5, 9 gives index 1, ahead of the older fives. The loop covers
// the whole array because the same delegate may sit at another priority; a duplicate returns false
// and changes nothing.
template <class Handler>
bool CCTouchDispatcher::tryAddHandler(Handler* handler, std::vector<core::Ref<Handler>>& array) {
    size_t index = 0;
    for (const auto& h : array) {
        if (h->priority() < handler->priority()) ++index;
        if (h->delegate() == handler->delegate()) return false;
    }
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), core::Ref<Handler>(handler));
    return true;
}

template <class Handler>
void CCTouchDispatcher::forceAddHandler(Handler* handler, std::vector<core::Ref<Handler>>& array) {
    if (!tryAddHandler(handler, array)) throw core::Exception(core::kInvalidArgument, kDuplicate);
}

// While an event is being delivered, a duplicate is not noticed here. It surfaces when the queue
// is applied, so the exception then comes out of the touch event instead of this call.
void CCTouchDispatcher::addTargetedDelegate(CCTargetedTouchDelegate* delegate, int32_t priority,
                                            bool swallowsTouches, int32_t enabledSelectors) {
    core::Ref<CCTargetedTouchHandler> handler =
        CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches, enabledSelectors);
    if (isLocked()) {
        handlersToAdd_.emplace_back(handler.get());
        toAdd_ = true;
    } else {
        forceAddHandler(handler.get(), targetedHandlers_);
    }
}

// Duplicates are looked for within one array, so an object may be registered as a standard and as
// a targeted delegate at the same time.
void CCTouchDispatcher::addStandardDelegate(CCStandardTouchDelegate* delegate, int32_t priority,
                                            int32_t enabledSelectors) {
    core::Ref<CCStandardTouchHandler> handler =
        CCStandardTouchHandler::handlerWithDelegate(delegate, priority, enabledSelectors);
    if (isLocked()) {
        handlersToAdd_.emplace_back(handler.get());
        toAdd_ = true;
    } else {
        forceAddHandler(handler.get(), standardHandlers_);
    }
}

// During delivery the removal waits, so the delegate can still get callbacks from the current
// event. The queue holds a reference to keep it alive until then, even if the caller lets go of
// it.
void CCTouchDispatcher::removeDelegate(const core::Object* delegate) {
    if (!delegate) return;
    if (isLocked()) {
        auto* object = const_cast<core::Object*>(delegate);
        object->retain();  // never adopts: the caller keeps its own count
        handlersToRemove_.push_back(core::Ref<core::Object>::adopt(object));
        toRemove_ = true;
    } else {
        forceRemoveDelegate(delegate);
    }
}

void CCTouchDispatcher::removeAllDelegates() {
    if (isLocked())
        toQuit_ = true;
    else
        forceRemoveAllDelegates();
}

void CCTouchDispatcher::setPriority(int32_t, const core::Object*) {
    CORE_ASSERT(false, "Set priority no implemented yet. Don't forget to report this bug!");
}

namespace {

// Removes the first handler of `delegate`; the handler (and perhaps the
// delegate) goes only once the array is consistent again.
template <class Handler>
void removeFirst(std::vector<core::Ref<Handler>>& array, const core::Object* delegate) {
    for (auto it = array.begin(); it != array.end(); ++it) {
        if ((*it)->delegate() == delegate) {
            core::Ref<Handler> gone = std::move(*it);
            array.erase(it);
            // The erase has invalidated the iterator, so the loop must end here. One match is
            // enough, since tryAddHandler admits a delegate once per array.
            return;
        }
    }
}

}  // namespace

// The delegate may be in either array or in both; one that is in neither is ignored.
void CCTouchDispatcher::forceRemoveDelegate(const core::Object* delegate) {
    removeFirst(targetedHandlers_, delegate);
    removeFirst(standardHandlers_, delegate);
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    // Moved out first: a delegate freed here may call back into the dispatcher.
    auto standard = std::move(standardHandlers_);
    standardHandlers_.clear();
    standard.clear();
    // Taken after the standard handlers are gone, so changes to the targeted array caused by their
    // destruction are included.
    auto targeted = std::move(targetedHandlers_);
    targetedHandlers_.clear();
    targeted.clear();
}

void CCTouchDispatcher::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    if (dispatchEvents_) this->touches(touches, event, kCCTouchBegan);
}

void CCTouchDispatcher::touchesMoved(const ui::TouchSet& touches, ui::Event* event) {
    if (dispatchEvents_) this->touches(touches, event, kCCTouchMoved);
}

void CCTouchDispatcher::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    if (dispatchEvents_) this->touches(touches, event, kCCTouchEnded);
}

void CCTouchDispatcher::touchesCancelled(const ui::TouchSet& touches, ui::Event* event) {
    if (dispatchEvents_) this->touches(touches, event, kCCTouchCancelled);
}

// The queue is applied after unlocking, so calls made by delegates freed at that point take effect
// at once. A nested event gets false from unlock and leaves the queue to the outer one.
void CCTouchDispatcher::touches(const ui::TouchSet& touches, ui::Event* event, uint32_t touchType) {
    CORE_ASSERT(touchType < kCCTouchMax, "Invalid idx value");
    Lock lock(this);
    deliver(touches, event, touchType);
    if (lock.unlock()) applyQueue(true);
}

void CCTouchDispatcher::deliver(const ui::TouchSet& touches, ui::Event* event, uint32_t touchType) {
    // The arrays do not change while locked: every change is queued.
    const bool both = !targetedHandlers_.empty() && !standardHandlers_.empty();
    // A copy is needed just when both kinds are present, because swallowed touches then have to be
    // withheld from the standard delegates.
    ui::TouchSet passOnCopy;
    if (both) passOnCopy = touches;
    const ui::TouchSet& passOn = both ? passOnCopy : touches;
    const ccTouchHandlerHelperData& helper = handlerHelperData[touchType];

    if (!targetedHandlers_.empty()) {
        // Walks the caller's set, not the copy, so removing a swallowed touch below does not
        // disturb the iteration.
        for (const core::Ref<ui::Touch>& touch : touches) {
            for (const auto& handler : targetedHandlers_) {
                bool claimed = false;
                if (touchType == kCCTouchBegan) {
                    // Asked whatever bits the handler declared, since the answer decides whether
                    // later phases reach it.
                    claimed = handler->targetedDelegate()->ccTouchBegan(touch.get(), event);
                    if (claimed) handler->claimedTouches().add(touch.get());
                } else if (handler->claimedTouches().contains(touch.get())) {
                    // The claim counts even if this phase's callback is not declared, so a
                    // swallowing handler still keeps the touch from the others.
                    claimed = true;
                    if (handler->enabledSelectors() & helper.type)
                        (handler->targetedDelegate()->*helper.touchSel)(touch.get(), event);
                    // The claim ends after the callback, and also when that callback was not
                    // declared.
                    if (helper.type & (kCCTouchEndedBit | kCCTouchCancelledBit))
                        handler->claimedTouches().remove(touch.get());
                }
                // The break ends the search for this touch alone; the next touch starts again at
                // the first handler. If A is swallowed and B is not, the standard delegates
                // receive just B.
                if (claimed && handler->swallowsTouches()) {
                    if (both) passOnCopy.remove(touch.get());
                    break;
                }
            }
        }
    }

    // When all touches were swallowed the set is empty and no standard delegate is called.
    if (!standardHandlers_.empty() && !passOn.empty()) {
        for (const auto& handler : standardHandlers_) {
            if (handler->enabledSelectors() & helper.type)
                (handler->standardDelegate()->*helper.touchesSel)(passOn, event);
        }
    }
}

// Removals come before additions, so a delegate removed and added again within one event is not
// taken for a duplicate.
void CCTouchDispatcher::applyQueue(bool mayThrow) {
    bool duplicate = false;
    if (toRemove_) {
        toRemove_ = false;
        // The flag is lowered and the queue moved out first, because freeing a delegate may call
        // back into the dispatcher.
        auto removals = std::move(handlersToRemove_);
        handlersToRemove_.clear();
        for (const auto& delegate : removals) forceRemoveDelegate(delegate.get());
    }
    if (toAdd_) {
        toAdd_ = false;
        // The whole queue is taken before anything is added, so a duplicate
        // cannot leave part of it behind for a later event.
        auto additions = std::move(handlersToAdd_);
        handlersToAdd_.clear();
        for (const auto& handler : additions) {
            bool added = false;
            // Both kinds share one queue, filled by the two add methods alone, so whatever is not
            // targeted is a standard handler.
            if (auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(handler.get()))
                added = tryAddHandler(targeted, targetedHandlers_);
            else
                added = tryAddHandler(static_cast<CCStandardTouchHandler*>(handler.get()), standardHandlers_);
            // A duplicate does not stop the loop: the remaining additions are still made and the
            // problem is reported once at the end.
            duplicate = duplicate || !added;
        }
    }
    // Handled last, so a removeAllDelegates made during the event also clears the delegates added
    // in that event.
    if (toQuit_) {
        toQuit_ = false;
        forceRemoveAllDelegates();
    }
    if (!duplicate) return;
    // Called from the destructor of Lock, this must not throw: a second exception during unwinding
    // would end the process. The duplicate is logged instead.
    if (mayThrow) throw core::Exception(core::kInvalidArgument, kDuplicate);
    core::log("%s", kDuplicate);
}

std::string CCTouchDispatcher::description() const {
    return core::describe(this, "Targeted = %zu | Standard = %zu | Dispatch = %s", targetedHandlers_.size(),
                          standardHandlers_.size(), dispatchEvents_ ? "YES" : "NO");
}
