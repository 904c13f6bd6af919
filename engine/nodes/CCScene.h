#pragma once
// CCScene: the node the director runs. It covers the window: its lower-left
// corner sits at its position (the anchor is not relative) and it rotates and
// scales about the window's centre (anchor (0.5, 0.5)).
#include "engine/nodes/CCNode.h"

class CCScene : public CCNode {
public:
    static core::Ref<CCScene> node();
    // Content size = the director's window size ((0, 0) without a director).
    bool init() override;

    // Whether this scene is a scene transition, which takes over the running
    // scene without it leaving; the transition scenes answer true.
    virtual bool isTransition() const { return false; }

protected:
    CCScene() = default;
};
