#pragma once
// The one include for OpenGL ES 1.1 in the project: the core API and the
// extension prototypes the engine calls by name (framebuffer objects,
// mipmap generation, discarding attachments, mapped buffers).
//
// The system's ES 1 library exports only the core entry points; the extension
// entry points declared here are defined by platform/gl (GLExtensions.cpp),
// which resolves each one through EGL on first use. Calling one that the
// implementation lacks logs one line and does nothing.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GLES/gl.h>
#include <GLES/glext.h>
