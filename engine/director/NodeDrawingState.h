#pragma once
// The GL state every node's drawing is entered with: the vertex, colour and
// texture-coordinate arrays and texturing on, turned off again when it ends
// (also when a node throws). The director's frame holds one around the
// running scene's visit; anything else that visits nodes (a benchmark's
// frame) holds the same, or the nodes' draw calls draw nothing. The current
// GL context's thread.
#include "platform/gl/GL.h"

class NodeDrawingState {
public:
    NodeDrawingState() {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
    }
    ~NodeDrawingState() {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    NodeDrawingState(const NodeDrawingState&) = delete;
    NodeDrawingState& operator=(const NodeDrawingState&) = delete;
};
