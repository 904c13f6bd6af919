#pragma once
// CCPageTurn3D: curls a node's picture like a page lifted at its lower
// right. The continuous mesh is wrapped around a cone whose apex lies below
// the page; the cone closes and its apex drops as time runs. Every frame is
// computed from the rest vertices and t alone, so a CCReverseTime of it
// plays the curl backwards. Made with actionWithSize (the grid size sets the
// smoothness). No vertex ever gets a depth below 0.9.
#include "engine/effects/CCGridAction.h"

class CCPageTurn3D : public CCGrid3DAction {
public:
    static core::Ref<CCPageTurn3D> actionWithSize(ccGridSize gridSize, float duration) {
        return core::makeInitialised(new CCPageTurn3D,
                                     [&](CCPageTurn3D& a) { return a.initWithSize(gridSize, duration); });
    }
    void update(float t) override;

protected:
    CCPageTurn3D() = default;
    CCAction* allocate() const override { return new CCPageTurn3D; }
};
