#pragma once
// What a node asks of the shared action manager: runAction() and its
// companions, and pausing the node's actions together with its timers. The
// action manager implements it; engine::installEngineServices() installs its
// provider (SharedProvider.h). Without one, runAction() keeps nothing, the queries answer null and 0, and
// stopping and pausing do nothing.
//
// Ownership, as the manager defines it: it retains each running action and
// each target that has actions; an action does not retain its target.
#include <cstdint>

#include "engine/director/SharedProvider.h"

namespace core {
class Object;
}
class CCAction;

namespace engine {

class ActionManagerInterface : public SharedProvider<ActionManagerInterface> {
public:
    // Adds and starts `action` on `target`; `paused` applies when the target
    // has no running actions yet.
    virtual void addAction(CCAction* action, core::Object* target, bool paused) = 0;
    virtual void removeAllActionsFromTarget(core::Object* target) = 0;
    virtual void removeAction(CCAction* action) = 0;
    virtual void removeActionByTag(int32_t tag, core::Object* target) = 0;
    virtual CCAction* getActionByTag(int32_t tag, core::Object* target) = 0;
    virtual int32_t numberOfRunningActionsInTarget(core::Object* target) = 0;
    virtual void pauseTarget(core::Object* target) = 0;
    virtual void resumeTarget(core::Object* target) = 0;

protected:
    ~ActionManagerInterface() = default;
};

}  // namespace engine
