#pragma once
// The GL state every node's draw is entered with, for tests and benchmarks
// that draw nodes without a director: vertex, colour and texture-coordinate
// arrays on, 2-D texturing on, blending GL_ONE / GL_ONE_MINUS_SRC_ALPHA,
// texture environment modulate. A context must be current.
#include "platform/gl/GL.h"

namespace testassets {

inline void setEngineDrawingState() {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace testassets
