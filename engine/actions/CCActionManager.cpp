#include "engine/actions/CCActionManager.h"

#include <algorithm>

#include "engine/actions/CCAction.h"
#include "engine/scheduler/CCScheduler.h"
#include "platform/core/Exception.h"
#include "platform/core/SharedInstance.h"

namespace {
core::SharedInstance<CCActionManager> gSharedActionManager;
}

// ---------------------------------------------------------------------------
// Singleton

CCActionManager* CCActionManager::sharedManager() {
    return gSharedActionManager.get([] {
        return core::makeInitialised(new CCActionManager, [](CCActionManager& m) { return m.init(); });
    });
}

engine::ActionManagerInterface* CCActionManager::sharedInterface() {
    return sharedManager();
}

void CCActionManager::purgeSharedManager() {
    if (!gSharedActionManager.peek()) return;
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(gSharedActionManager.peek());
    const core::Ref<CCActionManager> manager = gSharedActionManager.take();
    // Removing now ends the rest of a running update; that update also holds a
    // count, so the object goes away when it returns.
    manager->removeAllActions();
}

bool CCActionManager::init() {
    CORE_ASSERT(!gSharedActionManager.peek(), "Attempted to allocate a second instance of a singleton.");
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, 0, false);
    return true;
}

CCActionManager::~CCActionManager() {
    removeAllActions();
    gSharedActionManager.forget(this);
}

// ---------------------------------------------------------------------------
// Records

CCActionManager::Element* CCActionManager::find(const core::Object* target) const {
    auto found = targets_.find(target);
    return found == targets_.end() ? nullptr : found->second;
}

// Holds back the manager's releases until the outermost hold ends, so that no
// destructor runs while a walk over the records is under way.
class CCActionManager::HoldReleases {
public:
    explicit HoldReleases(CCActionManager* m) : m_(m) { ++m_->holdDepth_; }
    ~HoldReleases() {
        if (--m_->holdDepth_ == 0) m_->flushReleases();
    }
    HoldReleases(const HoldReleases&) = delete;
    HoldReleases& operator=(const HoldReleases&) = delete;

private:
    CCActionManager* m_;
};

void CCActionManager::releaseLater(const core::Object* object) {
    if (holdDepth_ > 0) {
        pendingReleases_.push_back(object);
    } else {
        object->release();
    }
}

void CCActionManager::flushReleases() {
    // A release may set off more removals; those release at once. The index
    // loop stays valid if one of them appends all the same.
    for (size_t i = 0; i < pendingReleases_.size(); ++i) pendingReleases_[i]->release();
    pendingReleases_.clear();  // keeps the capacity
}

void CCActionManager::deleteHashElement(Element* element) {
    // Unlinked first, so whatever the releases below set off finds a
    // consistent table.
    (element->prev ? element->prev->next : head_) = element->next;
    (element->next ? element->next->prev : tail_) = element->prev;
    targets_.erase(element->target);
    for (size_t i = element->actions.size(); i-- > 0;) releaseLater(element->actions[i]);
    releaseLater(element->target);
    elements_.free(element);
}

void CCActionManager::removeActionAtIndex(uint32_t index, Element* element) {
    CCAction* action = element->actions[index];
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();  // alive until its own step returns
        element->currentActionSalvaged = true;
    }
    element->actions.erase(index);
    // The update's next increment must land on the action that moved into
    // slot `index`; from 0 this wraps, and the increment brings it back.
    if (element->actionIndex >= index) --element->actionIndex;

    if (element->actions.empty()) {
        if (element == currentTarget_) {
            currentTargetSalvaged_ = true;
        } else {
            deleteHashElement(element);
        }
    }
    releaseLater(action);
}

// ---------------------------------------------------------------------------
// Adding and removing

void CCActionManager::addAction(CCAction* action, core::Object* target, bool paused) {
    CORE_ASSERT(action != nullptr, "Argument action must be non-nil");
    CORE_ASSERT(target != nullptr, "Argument target must be non-nil");

    Element* element = find(target);
    if (!element) {
        element = elements_.make();
        element->paused = paused;
        target->retain();
        element->target = target;
        element->prev = tail_;
        (tail_ ? tail_->next : head_) = element;
        tail_ = element;
        targets_.emplace(target, element);
    }
    CORE_ASSERT(std::find(element->actions.begin(), element->actions.end(), action) == element->actions.end(),
                "runAction: Action already running");

    action->retain();
    element->actions.push_back(action);
    try {
        action->startWithTarget(target);
    } catch (...) {
        // A target the action cannot work on: leave nothing half-started behind.
        if (Element* e = find(target)) removeFromElement(action, e);
        throw;
    }
}

void CCActionManager::removeAllActions() {
    HoldReleases hold(this);  // `next` must outlive the releases of `element`
    for (Element* element = head_; element;) {
        Element* next = element->next;
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void CCActionManager::removeAllActionsFromTarget(core::Object* target) {
    if (!target) return;
    Element* element = find(target);
    if (!element) return;

    auto& actions = element->actions;
    if (element->currentAction && !element->currentActionSalvaged &&
        std::find(actions.begin(), actions.end(), element->currentAction) != actions.end()) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element == currentTarget_) {
        currentTargetSalvaged_ = true;
        while (!actions.empty()) {
            CCAction* last = actions.back();
            actions.pop_back();
            releaseLater(last);
        }
    } else {
        deleteHashElement(element);
    }
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;
    if (Element* element = find(action->originalTarget())) removeFromElement(action, element);
}

void CCActionManager::removeFromElement(CCAction* action, Element* element) {
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end())
        removeActionAtIndex(static_cast<uint32_t>(it - element->actions.begin()), element);
}

void CCActionManager::removeActionByTag(int32_t tag, core::Object* target) {
    CORE_ASSERT(tag != kCCActionTagInvalid, "Invalid tag");
    CORE_ASSERT(target != nullptr, "Target should be ! nil");
    Element* element = find(target);
    if (!element) return;
    for (uint32_t i = 0; i < element->actions.size(); ++i) {
        CCAction* action = element->actions[i];
        if (action->tag() == tag && action->originalTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(int32_t tag, core::Object* target) {
    CORE_ASSERT(tag != kCCActionTagInvalid, "Invalid tag");
    Element* element = find(target);
    if (!element) return nullptr;
    for (CCAction* action : element->actions)
        if (action->tag() == tag) return action;
    return nullptr;
}

int32_t CCActionManager::numberOfRunningActionsInTarget(core::Object* target) {
    Element* element = find(target);
    return element ? static_cast<int32_t>(element->actions.size()) : 0;
}

void CCActionManager::pauseTarget(core::Object* target) {
    if (Element* element = find(target)) element->paused = true;
}

void CCActionManager::resumeTarget(core::Object* target) {
    if (Element* element = find(target)) element->paused = false;
}

// ---------------------------------------------------------------------------
// The update

void CCActionManager::update(float dt) {
    CORE_ASSERT(!updating_, "CCActionManager: update: called from inside an update");
    retain();  // released by finishUpdate(), also when an action throws
    updating_ = true;
    ++holdDepth_;
    struct Finish {
        CCActionManager* manager;
        ~Finish() { manager->finishUpdate(); }
    } finish{this};

    // Both salvage flags are false whenever a turn or a step begins: each is
    // cleared where it is acted on, so the common step stores neither.
    for (Element* element = head_; element;) {
        currentTarget_ = element;
        if (!element->paused) {
            // The count is read again before every action: actions may come
            // and go during a step.
            for (element->actionIndex = 0; element->actionIndex < element->actions.size();
                 ++element->actionIndex) {
                CCAction* action = element->actions[element->actionIndex];
                element->currentAction = action;  // until the next step (or the removal below)
                action->step(dt);
                if (!element->currentActionSalvaged && !action->neverDone() && action->isDone()) {
                    action->stop();
                    if (!element->currentActionSalvaged) {
                        element->currentAction = nullptr;  // no salvage for a normal removal
                        removeFromElement(action, element);
                    }
                }
                if (element->currentActionSalvaged) [[unlikely]] {
                    // Removed during its step or its stop: the salvage's count goes now.
                    element->currentActionSalvaged = false;
                    releaseLater(action);
                }
            }
            element->currentAction = nullptr;
        }
        Element* next = element->next;
        if (currentTargetSalvaged_) [[unlikely]] {
            currentTargetSalvaged_ = false;
            currentTarget_ = nullptr;
            // A record that lost all its actions but got a new one during its
            // own turn stays.
            if (element->actions.empty()) deleteHashElement(element);
        }
        element = next;
    }
    currentTarget_ = nullptr;
}

void CCActionManager::finishUpdate() {
    // After a throwing action the current record may still be mid-turn.
    if (Element* element = currentTarget_) {
        currentTarget_ = nullptr;
        if (element->currentAction && element->currentActionSalvaged) releaseLater(element->currentAction);
        element->currentAction = nullptr;
        element->currentActionSalvaged = false;
        if (currentTargetSalvaged_ && element->actions.empty()) deleteHashElement(element);
    }
    currentTargetSalvaged_ = false;
    updating_ = false;
    if (--holdDepth_ == 0) flushReleases();
    release();  // may delete this (purged during the update)
}
