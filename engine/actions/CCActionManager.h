#pragma once
// The action manager: runs every running action of every node.
//
// A singleton made on first use, which then registers its update(dt) with the
// shared scheduler at priority 0; its place among the other priority-0
// updates is therefore the order of first use. Each frame it walks the
// targets in the order their records were made and, for every target that is
// not paused, steps each action in order, then stops and removes those that
// report they are done.
//
// Ownership: the manager retains each action from addAction() until it is
// removed, and each target while the target has actions (so a node with
// running actions stays alive until they end or it is cleaned up). Actions do
// not retain their targets. An action is sent stop() only when it finishes;
// one removed in any other way is not.
//
// Re-entrancy: an action's step or stop, or anything they call, may add
// actions and remove itself, other actions, all actions of any target, or
// purge the manager. The running action and the running target's record stay
// valid until the step returns, and the loop index is corrected for removals
// before it. Objects the manager lets go of during an update are released
// when the update returns, and a manager purged during its update is freed
// then too.
//
// No allocation per frame once warm: records and their action arrays are
// made when a target gets its first action or needs more room.
// Main thread only.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/actions/ActionManagerInterface.h"
#include "engine/support/RecordStore.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class CCAction;

class CCActionManager : public core::Object, public engine::ActionManagerInterface {
public:
    // The shared manager, made (and registered with the scheduler) on first use.
    static CCActionManager* sharedManager();
    // sharedManager() as the nodes' hook (engine::ActionManagerInterface::setProvider).
    static engine::ActionManagerInterface* sharedInterface();
    // Removes the shared manager's update from the shared scheduler, removes
    // every action and releases the manager; the next sharedManager() makes a
    // new one. From inside an update the old manager is freed when it returns.
    static void purgeSharedManager();

    // Registers with the shared scheduler. Asserts "Attempted to allocate a
    // second instance of a singleton." while a shared manager exists.
    bool init();

    // Adds the action to the target's actions and starts it on the target.
    // `paused` applies to a target that has no record yet; an existing record
    // keeps its own flag. Asserts on null arguments and on an action that is
    // already running on the target. When the start throws, the action is
    // removed again before the exception goes on.
    void addAction(CCAction* action, core::Object* target, bool paused) override;

    void removeAllActions();
    // Nothing for null or for a target without actions.
    void removeAllActionsFromTarget(core::Object* target) override;
    // Finds the action through its originalTarget; nothing when it is not running.
    void removeAction(CCAction* action) override;
    // The first action with the tag (asserted not -1) whose originalTarget is
    // `target` (asserted non-null).
    void removeActionByTag(int32_t tag, core::Object* target) override;
    // The first action of the target with the tag (asserted not -1), or null.
    CCAction* getActionByTag(int32_t tag, core::Object* target) override;
    int32_t numberOfRunningActionsInTarget(core::Object* target) override;

    // Paused actions keep their progress; no time passes for them. Nothing
    // for a target without actions.
    void pauseTarget(core::Object* target) override;
    void resumeTarget(core::Object* target) override;
    void pauseAllActionsForTarget(core::Object* target) { pauseTarget(target); }
    void resumeAllActionsForTarget(core::Object* target) { resumeTarget(target); }

    // The per-frame step, called by the scheduler with the scaled delta.
    void update(float dt);

protected:
    CCActionManager() = default;
    ~CCActionManager() override;

private:
    // One per target with actions, linked in the order they were made.
    struct Element {
        Element* prev = nullptr;
        Element* next = nullptr;
        engine::InlineArray<CCAction*, 4> actions;  // each retained
        core::Object* target = nullptr;             // retained
        uint32_t actionIndex = 0;                   // wraps below 0 while a removal corrects it
        CCAction* currentAction = nullptr;   // the action stepping (or stopping), during the record's turn
        bool currentActionSalvaged = false;  // removed during its own step, kept alive
        bool paused = false;
    };

    class HoldReleases;

    Element* find(const core::Object* target) const;
    void removeFromElement(CCAction* action, Element* element);
    void removeActionAtIndex(uint32_t index, Element* element);
    void deleteHashElement(Element* element);
    // Releases now, or when the outermost walk (an update, removeAllActions)
    // is over.
    void releaseLater(const core::Object* object);
    void flushReleases();
    void finishUpdate();

    engine::RecordPool<Element> elements_;  // side by side, walked in memory order
    std::unordered_map<const core::Object*, Element*> targets_;
    Element* head_ = nullptr;
    Element* tail_ = nullptr;
    Element* currentTarget_ = nullptr;
    bool currentTargetSalvaged_ = false;
    bool updating_ = false;
    int holdDepth_ = 0;
    std::vector<const core::Object*> pendingReleases_;
};
