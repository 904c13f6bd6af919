#pragma once
// The order the renderer draws a list's runs in: runs of one draw state
// (texture, blending, stencil depth) brought together where painter's order
// allows, so the driver sees fewer changes of state between draws. (The
// software driver copies its whole state record into the frame it builds
// for its rasteriser at each change: with a state per picture, that copy
// was most of a framed frame's main thread.)
//
// The rule: a run moves ahead of earlier runs only when none of them may
// touch a pixel it may touch (their PixelBounds do not overlap), so any two
// runs that share a pixel keep their order and the picture is the same,
// pixel for pixel. Each run joins the latest batch of its state found
// looking back over the batches built so far, passing only batches whose
// united bounds its own do not overlap, at most kLookBack of them; else it
// opens a batch. Stencil and mask runs never move and nothing moves across
// them. A batch's runs keep their list order. Runs that land on no pixel of
// the boxes drawn (no vertices, all outside, cut away by their scissor) are
// left out, and constrain nothing.
//
// Plain data, no GL; build() keeps its memory for the next frame. Not
// thread-safe.
#include <cstdint>
#include <vector>

#include "platform/ui/render/DrawList.h"

namespace ui {

// True when `a` and `b` draw with one state: both triangles with the same
// texture, blending and stencil depth (their scissor boxes may differ).
bool sameDrawState(const DrawRun& a, const DrawRun& b);

class RunBatches {
public:
    static constexpr size_t kLookBack = 32;

    // A span of order(): runs of one state, drawn one after another.
    struct Batch {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // Orders `list`'s runs for drawing within `boxes` (scissor boxes) of a
    // `width` × `height` target.
    void build(const DrawList& list, int width, int height, const std::vector<DrawClip>& boxes);

    // Indices into the list's runs, in draw order.
    const std::vector<uint32_t>& order() const { return order_; }
    const std::vector<Batch>& batches() const { return batches_; }
    // Each run's pixels (pixelBounds), by its index in the list.
    const std::vector<PixelBounds>& bounds() const { return bounds_; }

private:
    struct Open {
        uint32_t run;         // the batch's first run: its state
        PixelBounds covered;  // the united bounds of its runs
        bool fixed;           // a stencil or mask run: nothing passes it
    };

    std::vector<PixelBounds> bounds_;
    std::vector<uint32_t> batchOf_;  // by run; kNone for runs left out
    std::vector<Open> open_;
    std::vector<uint32_t> order_;
    std::vector<Batch> batches_;
};

}  // namespace ui
