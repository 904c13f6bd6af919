#pragma once
// Executes a DrawList with OpenGL ES 1.1 into the framebuffer bound in the
// UI's context, and keeps that context's textures for images and backing
// stores.
//
// Projection: one orthographic matrix over the target in pixels, y down.
// The runs are drawn batched by state (RunBatches.h: the same pixels, fewer
// changes of state); the list's vertices go into one vertex buffer per
// render in that order (a client array is copied again by every draw), so a
// batch's runs that reach a box with one scissor are one glDrawArrays. GL
// state is set only where it differs from what the renderer last set.
// Blending is premultiplied (ONE, ONE_MINUS_SRC_ALPHA) or off; a clip's
// scissor box becomes glScissor, its stencil depth a test EQUAL depth;
// stencil runs write INCR/DECR without touching colour.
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
#include "platform/ui/render/RunBatches.h"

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
    // Draws the list inside `boxes` only (scissor boxes): each is first
    // cleared to the clear colour set and a zero stencil, then every batch
    // draws its runs that reach each box, cut to it, in one pass for all
    // boxes; the pixels outside keep what they held. Boxes must not overlap
    // (a pixel would blend twice).
    void renderWithin(const DrawList& list, int width, int height, const std::vector<DrawClip>& boxes);

    // The texture of an image (made now if needed); 0 for null or when GL
    // refuses.
    uint32_t imageTexture(const gfx::Image* image, bool repeat = false);
    // Frees the textures of images that died.
    void dropDeadImages();
    size_t imageTextureCount() const { return images_.size(); }

    // What an upload cost: texture storage (re)specified and bytes sent, in bytes.
    struct UploadCost {
        size_t bytesMade = 0, bytesSent = 0;
    };
    // Uploads a premultiplied RGBA backing store into `*texture` (made when
    // 0; re-specified when the size changed, else updated in place). With
    // `height` (above the store's own), `store` is a band of a texture
    // `height` rows tall: its rows go to rows `top` onwards. With `kept`, a
    // texture at least as wide and tall is kept and the store goes into its
    // top-left corner, its last column and row repeated one pixel beyond
    // where the texture reaches past them (a stretched store then samples
    // as at the texture's own edge); only a larger store re-specifies it,
    // at the store's size (KeptStore.h).
    UploadCost uploadStore(uint32_t* texture, int* textureWidth, int* textureHeight,
                           const gfx::BitmapContext& store, int top = 0, int height = 0, bool kept = false);
    void deleteTexture(uint32_t texture);

    // The textures whose pixels changed (made, uploaded, or marked by
    // markChanged) since forgetChangedTextures, in no order.
    const std::vector<uint32_t>& changedTextures() const { return changed_; }
    // A texture another context draws into (a GL view's frame).
    void markChanged(uint32_t texture);
    void forgetChangedTextures() { changed_.clear(); }

private:
    // The projection, the fixed state, the list's batches for `boxes` and
    // its vertices in the vertex buffer in batch order.
    void begin(const DrawList& list, int width, int height, const std::vector<DrawClip>& boxes);
    // Every batch, within each of `boxes` its runs reach, cut to it; a
    // batch's state is set when it first draws.
    void drawRuns(const DrawList& list, int height, const std::vector<DrawClip>& boxes);
    // The GL state of `run`'s batch.
    void setRunState(const DrawRun& run);
    void end();
    // A kept store's last column (of the band at `top`, `rows` tall) and,
    // under the picture's last band (`height` rows in all), its last row,
    // repeated one pixel beyond where the texture reaches past them; the
    // bytes sent.
    size_t repeatEdges(int width, int textureWidth, int textureHeight, const uint8_t* pixels, int top,
                       int rows, int height);

    // The GL state last set by the renderer; unknown (-1, ~0u: no GL value,
    // where 0 is one, as GL_ZERO) after begin().
    struct Applied {
        int blend = -1, texturing = -1, stencilTest = -1, scissorTest = -1, colorWrites = -1;
        uint32_t texture = ~0u;
        uint32_t stencilMask = ~0u, stencilFunc = ~0u, stencilFuncMask = ~0u, stencilOp = ~0u;
        int stencilRef = -1;
        DrawClip scissor;
    };
    void enable(uint32_t capability, int* applied, bool on);
    void setColorWrites(bool on);
    void setStencilMask(uint32_t mask);
    // The stencil test and what a pixel passing it does (failing keeps).
    void setStencilTest(uint32_t func, int ref, uint32_t funcMask, uint32_t op);
    void setTexture(uint32_t texture);
    void setScissor(const DrawClip& clip, int height);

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
    std::vector<uint8_t> edge_;  // a kept store's repeated column or row
    std::vector<uint32_t> changed_;
    RunBatches batches_;
    std::vector<DrawVertex> ordered_;  // the list's vertices in batch order
    std::vector<uint32_t> placed_;     // by run: its first vertex in ordered_
    std::vector<DrawClip> wholeTarget_;
    Applied applied_;
    uint32_t vertexBuffer_ = 0;  // the frame's vertices, uploaded once per render
    size_t vertexBufferBytes_ = 0;
};

}  // namespace ui
