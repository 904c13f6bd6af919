#pragma once
// The grid a node may carry (setGrid): while it is active, the node's visit
// draws the node and its children through it (beforeDraw, the node's
// ancestors' transforms, the drawing, afterDraw). Grid effects derive their
// grid base class from it. A node retains its grid.
#include "platform/core/Object.h"

class CCNode;

namespace engine {

class GridInterface : public core::Object {
public:
    virtual bool active() const = 0;
    // Redirects the drawing that follows into the grid.
    virtual void beforeDraw() = 0;
    // Ends the redirection and draws the grid for `target`, the node that owns it.
    virtual void afterDraw(CCNode* target) = 0;

protected:
    GridInterface() = default;
};

}  // namespace engine
