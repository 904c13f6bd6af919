#pragma once
// The node an action works on: its target seen as a CCNode (targetAs; null
// while the action has no target, an assertion when the target is no node).
#include "engine/actions/CCAction.h"
#include "engine/nodes/CCNode.h"

inline CCNode* nodeOf(const CCAction* action) {
    return targetAs<CCNode>(action, "a node");
}
