#pragma once
// Clips the drawing tests set: a rectangle or an ellipse in user space, set
// in turn on several contexts (the canvas drawn on, and a mask filled white
// through the same clips to read their coverage).
#include <initializer_list>
#include <vector>

#include "platform/gfx/BitmapContext.h"

namespace gfx::testing {

struct TestClip {
    bool ellipse;
    Rect box;  // user space, y up
};

inline void setClips(std::initializer_list<BitmapContext*> targets, const std::vector<TestClip>& clips) {
    for (BitmapContext* target : targets) {
        for (const TestClip& clip : clips) {
            if (clip.ellipse) {
                target->addEllipseInRect(clip.box);
                target->clip();
            } else {
                target->clipToRect(clip.box);
            }
        }
    }
}

}  // namespace gfx::testing
