#pragma once
// Inside platform/gl only: the EGL objects behind the open display.
#include <EGL/egl.h>

struct SDL_Window;

namespace gl::detail {

struct Backend {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    // Contexts can be current without a surface; otherwise each context
    // gets a 1 × 1 pbuffer to be current with.
    bool surfaceless = false;
    SDL_Window* window = nullptr;  // window displays only
    EGLSurface windowSurface = EGL_NO_SURFACE;
};

// The open display's objects, opening the headless display when nothing is
// open yet; null when no display can be opened (already logged).
const Backend* backend();

}  // namespace gl::detail
