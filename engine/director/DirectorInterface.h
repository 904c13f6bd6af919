#pragma once
// What the node tree asks of the director: the window size in pixels (a
// scene covers it) and the conversions between the platform view's
// coordinates and GL coordinates. The director implements it and installs itself as the
// provider (SharedProvider.h) when it is made; without one, the window size is (0, 0) and the
// conversions answer (0, 0).
#include "engine/director/SharedProvider.h"
#include "platform/gfx/Geometry.h"

namespace engine {

class DirectorInterface : public SharedProvider<DirectorInterface> {
public:
    // The surface size, width and height swapped in the landscape orientations.
    virtual gfx::Size winSize() = 0;
    // A point of the platform view (origin top left, points) to GL space.
    virtual gfx::Point convertToGL(gfx::Point viewPoint) = 0;
    // A GL point to the platform view's coordinates.
    virtual gfx::Point convertToUI(gfx::Point glPoint) = 0;

protected:
    ~DirectorInterface() = default;
};

}  // namespace engine
