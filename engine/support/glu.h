#pragma once
// The two matrix helpers the director and the camera build their 3-D view
// with. Both multiply the current GL matrix (single precision), like their
// classic namesakes; a current ES 1.1 context is required.
#include "platform/gl/GL.h"

// Multiplies the current matrix by a perspective frustum with a vertical field
// of view of `fovy` degrees.
void gluPerspective(GLfloat fovy, GLfloat aspect, GLfloat zNear, GLfloat zFar);

// Multiplies the current matrix by a viewing transform looking from the eye
// towards the centre, with `up` giving the upward direction.
void gluLookAt(GLfloat eyeX, GLfloat eyeY, GLfloat eyeZ, GLfloat centerX, GLfloat centerY, GLfloat centerZ,
               GLfloat upX, GLfloat upY, GLfloat upZ);
