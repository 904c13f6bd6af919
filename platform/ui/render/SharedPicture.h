#pragma once
// A view that draws its content (drawsContent) from a few values alone may
// say so by also deriving from SharedPicture: every view naming the same
// source and variant then shows one backing store per size and opacity,
// drawn once by the first of them, instead of a store of its own. A table's
// cells taking turns at a striped background thus redraw nothing when a
// reused cell lands on a row of the other stripe.
//
// The contract: drawRect of such a view draws the same pixels for the same
// (source, variant, size) whichever view draws, and ignores the bounds'
// origin. setNeedsDisplay does not redraw a shared picture: a change of what
// is drawn is a change of the key. The compositor keeps the source alive
// while the store lives (so its address cannot name another object) and
// frees the store after a frame in which no view showed it. A picture that
// paints every pixel opaque (a row's picture without rounded corners) hides
// what lies under it: the compositor finds that out once, when it draws the
// store, and leaves the covered drawing out.
//
// Main thread only.
#include <cstdint>
#include <optional>

#include "platform/core/Object.h"

namespace ui {

struct SharedPictureKey {
    core::Object* source = nullptr;
    uint32_t variant = 0;
};

class SharedPicture {
public:
    // The picture's key now, or none for a store of the view's own.
    virtual std::optional<SharedPictureKey> sharedPictureKey() const = 0;

protected:
    ~SharedPicture() = default;
};

}  // namespace ui
