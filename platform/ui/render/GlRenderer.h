#pragma once
// Executes a DrawList with OpenGL ES 1.1 into the framebuffer bound in the
// UI's context, and keeps that context's textures for images and backing
// stores.
//
// Projection: one orthographic matrix over the target in pixels, y down.
// The list's vertices go into one vertex buffer per render (a client array
// is copied again by every draw), and each run is one glDrawArrays; blending is
// premultiplied (ONE, ONE_MINUS_SRC_ALPHA) or off; a clip's scissor box
// becomes glScissor, its stencil depth a test EQUAL depth; stencil runs
// write INCR/DECR without touching colour.
//
// Every texture made or uploaded is noted as changed until the compositor
// has taken the list (FrameDamage.h).
//
// Image textures are made on first use from the image's straight pixels,
// premultiplied, and kept while the image lives (an image's address is never
// taken for another's: the entry links to it weakly). Pattern textures
// repeat; others clamp.
//
// Ownership: GL objects belong to the renderer's context; the destructor
// frees them with that context (or one of its share group) current.
// Threads: main thread, with the renderer's context current for every call
// but the destructor.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gl/Context.h"
#include "platform/ui/render/DrawList.h"

namespace ui {

class GlRenderer {
public:
    explicit GlRenderer(gl::Context* context);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    gl::Context* context() const { return context_.get(); }

    // Draws the list into the bound framebuffer of `width` × `height` pixels.
    void render(const DrawList& list, int width, int height);
    // Draws the list inside `boxes` only (scissor boxes), box by box, each
    // first cleared to the clear colour set and a zero stencil, then drawn
    // with the runs whose vertices reach it; the pixels outside keep what
    // they held. Boxes must not overlap (a pixel would blend twice).
    void renderWithin(const DrawList& list, int width, int height, const std::vector<DrawClip>& boxes);

    // The texture of an image (made now if needed); 0 for null or when GL
    // refuses.
    uint32_t imageTexture(const gfx::Image* image, bool repeat = false);
    // Frees the textures of images that died.
    void dropDeadImages();
    size_t imageTextureCount() const { return images_.size(); }

    // Uploads a premultiplied RGBA backing store into `*texture` (made when
    // 0; re-specified when the size changed, else updated in place). With
    // `height` (above the store's own), `store` is a band of a texture
    // `height` rows tall: its rows go to rows `top` onwards.
    void uploadStore(uint32_t* texture, int* textureWidth, int* textureHeight,
                     const gfx::BitmapContext& store, int top = 0, int height = 0);
    void deleteTexture(uint32_t texture);

    // The textures whose pixels changed (made, uploaded, or marked by
    // markChanged) since forgetChangedTextures, in no order.
    const std::vector<uint32_t>& changedTextures() const { return changed_; }
    // A texture another context draws into (a GL view's frame).
    void markChanged(uint32_t texture);
    void forgetChangedTextures() { changed_.clear(); }

private:
    // The projection, the fixed state and the list's vertices in the vertex buffer.
    void begin(const DrawList& list, int width, int height);
    // Every run; with `box`, those whose vertices reach it, cut to it.
    void drawRuns(const DrawList& list, int height, const DrawClip* box);
    void drawRun(const DrawRun& run, const DrawClip& clip, int height);
    void end();

    struct ImageTexture {
        core::Weak<gfx::Image> image;
        uint32_t texture = 0;
    };
    struct Key {
        const gfx::Image* image;
        bool repeat;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<const void*>()(k.image) ^ size_t(k.repeat); }
    };

    core::Ref<gl::Context> context_;
    std::unordered_map<Key, ImageTexture, KeyHash> images_;
    std::vector<uint8_t> scratch_;
    std::vector<uint32_t> changed_;
    uint32_t vertexBuffer_ = 0;  // the frame's vertices, uploaded once per render
    size_t vertexBufferBytes_ = 0;
};

}  // namespace ui
