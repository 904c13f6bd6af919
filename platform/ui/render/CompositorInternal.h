#pragma once
// Internal to the compositor's own sources (Compositor.cpp, CompositorStores.cpp,
// CompositorTree.cpp, CompositorScrollLayers.cpp); nothing else includes it.
// Users of the compositor see Compositor.h only.
//
// The compositor's private records (a backing store, the tree walk's clip)
// and the few helpers more than one of those files uses. Main thread only,
// like the compositor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/render/DrawList.h"
#include "platform/ui/views/View.h"

namespace ui {

// A view's backing store, or a shared picture's (CompositorStores.cpp).
struct Compositor::Store {
    core::Weak<View> view;
    core::Ref<core::Object> source;  // a shared store's key source, kept alive
    core::Ref<gfx::BitmapContext> bitmap;
    // A KeptStore view's memory, `keptBytes` long: `bitmap` draws over its
    // start, packed at the picture's own size.
    std::unique_ptr<uint8_t[]> keptPixels;
    size_t keptBytes = 0;
    uint32_t texture = 0;
    int textureWidth = 0, textureHeight = 0;
    float scale = 0;
    gfx::Size size{};
    int pixelWidth = 0, pixelHeight = 0;  // as last drawn (0: never)
    bool stale = true;
    bool mustClear = false;  // holds another view's picture (a spare taken over)
    bool opaque = false;     // every pixel's alpha is 255 (drawn without blending)
    uint64_t seen = 0;
};

// Where the tree walk may draw: the clip of the views above.
struct Compositor::Walk {
    DrawClip clip;
    int depth = 0;
};

namespace compositing {

inline bool axisAligned(const gfx::AffineTransform& m) {
    return m.b == 0 && m.c == 0;
}

// The box in whole target pixels covering `r` through `m` (axis aligned).
inline DrawClip scissorFor(const gfx::AffineTransform& m, const gfx::Rect& r) {
    const gfx::Rect d = m.apply(r).standardized();
    DrawClip clip;
    clip.scissor = true;
    clip.x = int(std::lround(d.minX()));
    clip.y = int(std::lround(d.minY()));
    clip.width = std::max(0, int(std::lround(d.maxX())) - clip.x);
    clip.height = std::max(0, int(std::lround(d.maxY())) - clip.y);
    return clip;
}

}  // namespace compositing
}  // namespace ui
