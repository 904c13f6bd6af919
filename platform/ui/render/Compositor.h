#pragma once
// The compositor: draws the application's visible windows, and the engine's
// frame inside the GL view, into the screen target and presents it.
//
// Context. It composes in a context of its own, made in the share group of
// the engine's drawable (the GL view's, known from its first present), else
// in a group of its own; when that share group changes, its GL objects are
// made again. The
// context is current only inside compose() (gl::ContextScope), so the
// engine's context is current again afterwards and the engine's GL state is
// never touched.
//
// Target. Headless the target has the screen's size × scale in pixels; in a
// window, the window's pixel size. The screen (Screen bounds in points) is
// shown letterboxed at s = min(W / Sw, H / Sh) pixels per point, centred,
// black outside; backing stores are rasterised at s, and window points map
// back through screenPointForWindowPoint.
//
// Frames. compose(): advance animations → lay out each visible window →
// re-raster dirty backing stores → build the draw list and render → present
// the target → completions of finished animations. The target keeps the last
// frame, so rendering redraws only the boxes where the new list or the
// textures it samples differ from the last (FrameDamage.h); the pixels are
// those of a whole redraw. A drawable other than
// the target presenting (the engine's swapBuffers) composes at once
// (enginePresented), so a stepped director frame is on screen when its
// drawScene returns; a present during a compose only marks the engine layer
// fresh. Otherwise a 1/60-s frame timer composes, armed only while something
// is dirty or animating (setNeedsCompose) and stopped once a tick finds
// nothing to do.
//
// Drawing. Windows by level, then creation order, each tree depth first; a
// hidden view, or one whose accumulated alpha is ≤ 0.004, is skipped with its
// subtree. Each view adds its background (a quad, or a pattern image
// repeated), then its content (an image view's image by content mode, nine
// slices for stretchable images; a backing store; external content, with
// blending off when the view is opaque), then its subviews. clipsToBounds
// clips with a scissor box when the view's transform to the target is axis
// aligned, else with the stencil (depth ≤ 127; beyond, or without stencil,
// the bounding box, logged once). A view's clip shape (View::setClipPath)
// is masked in the stencil inside that (depth ≤ 127; beyond, or without
// stencil, the shape's bounding box, logged once). Views without one cost
// one test.
//
// Backing stores: for views that draw their own content (drawsContent), a
// premultiplied RGBA bitmap of bounds × s, cleared unless the view is
// opaque, made current with a flipped, scaled transform so drawRect sees
// points, y down, origin top left. Re-rastered only after setNeedsDisplay
// or a change of the model's size or of the scale: while a size animates,
// the store (drawn at the size it ends at) is stretched over the presented
// bounds, so a turning dashboard is not redrawn every frame; freed when the
// view leaves its window (at the next compose) or lies wholly outside the
// screen (a long page's rows below the fold: rastered again in the frame
// that shows them; a scroll layer then finds the row's new texture and
// draws its rows). Views that are a
// SharedPicture (SharedPicture.h) share one store per key, size and opacity,
// drawn once and freed after a frame that does not show it. A shared store
// whose every pixel came out opaque is drawn without blending at full alpha
// (the same pixels), so whatever it covers whole, such as a row's own
// background colour under its picture, is culled from the frame
// (DrawList::cullHidden). Only shared stores are checked: they are drawn once
// and shown by many views; a view's own store is mostly text or a control,
// with clear pixels.
//
// Scroll layers: a view that opts in (RetainedScrollContent, ScrollLayer.h:
// tables do) has its subviews drawn into a layer texture kept between
// frames, when the picture stays exact; a scroll frame then shows the layer
// at the offset and draws only the rows newly exposed and the rows of
// subviews that changed. The pixels are those of drawing the rows directly.
//
// Threads: main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/Context.h"
#include "platform/gl/Drawable.h"
#include "platform/ui/render/DrawList.h"
#include "platform/ui/render/FrameDamage.h"

namespace ui {

class GlRenderer;
class Image;
class Transition;
struct Presentation;
class ScreenTarget;
class ScrollLayer;
class View;
class Window;

class Compositor {
public:
    // The process's compositor (made on first use).
    static Compositor& shared();
    // The compositor if one was made, else null (never makes one).
    static Compositor* current();
    // Ends the shared compositor (its GL objects, the present hook, the
    // timer); shared() makes a new one.
    static void reset();

    // The target's size in pixels; 0 × 0 (the default) follows the window,
    // or headless the screen's size × scale.
    void setTargetSize(int width, int height);
    // The target's drawable (null before the first compose).
    gl::Drawable* screenTarget() const;
    int targetWidth() const { return width_; }
    int targetHeight() const { return height_; }
    // Pixels per screen point and the screen's top-left corner in the
    // target, as of the last compose.
    float letterboxScale() const { return scale_; }
    gfx::Point letterboxOrigin() const { return origin_; }
    // A point in the window (points, top left) as a screen point; the same
    // point before the first compose.
    gfx::Point screenPointForWindowPoint(gfx::Point windowPoint) const;

    // One full pass (above). False when no GL context or target can be had.
    bool compose();
    // The hook of every other drawable's present.
    void enginePresented(gl::Drawable* drawable);
    uint64_t composedFrames() const { return composed_; }
    // Waits until the GL threads have drawn every frame composed so far, in
    // the compositor's own context (a glFinish in whatever context the
    // caller has current does not wait for them). For benchmarks and tests
    // that time frames; nothing without a context.
    void finishFrames();

    // Something will look different: arms the frame timer (FrameTimer.h).
    void setNeedsCompose();

    // Backing stores alive now, a shared one counted once (for tests).
    size_t backingStoreCount() const { return stores_.size() + sharedStores_.size(); }
    // The backing stores' memory work since the compositor was made, in
    // bytes (for tests and benchmarks): bitmap memory allocated, texture
    // storage specified, pixels cleared and sent to textures.
    struct StoreWork {
        uint64_t bitmapBytesMade = 0, textureBytesMade = 0, bytesCleared = 0, bytesUploaded = 0;
    };
    const StoreWork& storeWork() const { return storeWork_; }
    // Kept stores (KeptStore.h) on (the default) or off (every store at its
    // picture's size, as benchmarks compare); takes effect as stores are
    // drawn again.
    void setKeptStoresEnabled(bool on) { keptStoresEnabled_ = on; }
    // Renders `views`' draw list into the target without presenting (the
    // benchmark's and tests' entry); compose() uses it.
    const DrawList& drawList() const { return list_; }
    bool hasContext() const { return context_ != nullptr; }

    // Scroll layers on (the default) or off (every view drawn directly, as
    // tests compare); either way the next frame is drawn whole.
    void setScrollLayersEnabled(bool on);
    // Scroll layers the last compose drew through, and the content rows
    // drawn into them since the compositor was made (for tests).
    size_t scrollLayersShown() const { return layersShown_; }
    uint64_t scrollLayerRowsDrawn() const { return layerRowsDrawn_; }

    // `view`'s tree as the frame draws it, rendered now into a framebuffer
    // of its bounds × the frame's scale (transparent where nothing draws;
    // the view's own hidden flag is ignored, hidden subviews stay out) and
    // read back as an image of that scale. Backgrounds, patterns, images,
    // backing stores and external content all show. Null without GL or
    // during a compose. The frame's draw list and target are untouched.
    core::Ref<Image> snapshot(View& view);

    ~Compositor();

private:
    Compositor();
    struct Store;  // CompositorInternal.h
    struct Walk;
    // --- Compositor.cpp: the context, the target, the frame
    bool ensureContext();
    // Frees every GL object and forgets what refers to them, in the compositor's context.
    void releaseGLObjects();
    // The target's size (requested, the window's or the screen's) and the letterbox; false when none can be
    // had.
    bool fitTarget();
    // The frame timer's tick: composes unless something composed since the last one.
    void tick();

    // --- CompositorTree.cpp: the tree walk into the draw list
    void buildList();
    void drawView(View* view, const gfx::AffineTransform& parent, float parentAlpha, Walk& walk);
    // The view's own drawing and its subviews at `m` (its bounds to target pixels).
    void drawTree(View* view, const Presentation& p, const gfx::AffineTransform& m, float alpha, Walk& walk);
    // The clips `view` opens for its own drawing and subviews (its bounds by
    // scissor or stencil, its clip shape by mask) into `walk`, and what
    // closing them needs.
    struct Clips;
    Clips openClips(View* view, const gfx::AffineTransform& m, const gfx::Rect& bounds, Walk& walk);
    void closeClips(const gfx::AffineTransform& m, const gfx::Rect& bounds, const Clips& clips, Walk& walk);
    void drawBackground(const Presentation& p, const gfx::AffineTransform& m, float alpha);
    // A running transition (Transition.h): the before image and the live tree, by type.
    const Transition* runningTransition(const View& view) const;
    void drawTransition(View* view, const Transition& transition, const gfx::AffineTransform& m, float alpha,
                        Walk& walk);
    void drawContent(View* view, const gfx::AffineTransform& m, float alpha, const gfx::Rect& bounds);
    void drawBackingStore(View* view, const gfx::AffineTransform& m, float alpha, const gfx::Rect& bounds);

    // --- CompositorScrollLayers.cpp: scroll layers
    // `view`'s subviews through its scroll layer, when it has one and the
    // picture stays exact (ScrollLayer.h); false: draw them directly.
    bool drawScrollLayer(View* view, const Presentation& p, const gfx::AffineTransform& m, float alpha,
                         const Walk& walk);
    struct LayerPlace;
    struct LayerBase;
    // Where a layer may show `view`'s rows (whole pixels everywhere), or none.
    std::optional<LayerPlace> layerPlaceOf(View* view, const Presentation& p, const gfx::AffineTransform& m,
                                           float alpha, const Walk& walk) const;
    // The colours under the rows into `base`; `mustCover` when there is
    // none and opaque rows must cover the viewport. False: a pattern, which
    // stays put while the rows move.
    bool layerBaseOf(const Presentation& p, const Walk& walk, LayerBase& base, bool& mustCover) const;
    // The one opaque colour under `box` (target pixels) in the list so far:
    // the last quad reaching it, when it is untextured, opaque, of one
    // colour and covers it whole; the frame's clear colour when none
    // reaches it. False otherwise.
    bool colourUnder(const DrawClip& box, uint8_t rgba[4]) const;
    // Whether the upright quads of `list` that replace what is under them
    // (blending off, or untextured and opaque; no stencil test) cover the
    // box whole: then nothing under it shows through.
    bool opaquelyCovered(const DrawList& list, float x0, float y0, float x1, float y1);
    // The layer's list of `view`'s subviews through `toRing` into `out` (its
    // colours under the content first), noting each subview's vertices and
    // runs in layerParts_.
    void buildLayerList(View* view, const gfx::AffineTransform& toRing, const LayerBase& base,
                        ScrollLayer& layer, DrawList& out);
    // Content rows to the rows of the ring period starting at `anchor`.
    static gfx::AffineTransform ringTransform(const gfx::AffineTransform& m, const LayerPlace& place,
                                              int anchor);
    // Each subview's part of layerList_ (ring period `anchor`) as the layer's entry: its rows and a hash.
    void noteLayerEntries(ScrollLayer& layer, int anchor);
    // The bands the layer plans for the viewport (ScrollLayer::plan) drawn
    // into its ring, each through the list of its period.
    void drawLayerBands(View* view, const gfx::AffineTransform& m, const LayerPlace& place, int anchor,
                        const LayerBase& base, ScrollLayer& layer);
    // The viewport shown from the ring, as two opaque quads.
    void showLayer(const ScrollLayer& layer, const LayerPlace& place, int anchor, const Walk& walk);

    // --- CompositorStores.cpp: backing stores
    // The store `view` shows: its shared one or its own; null before it is rastered.
    const Store* storeShownBy(View* view) const;
    // Draws `view` into `s` at the model's `size` (pw × ph pixels) and
    // uploads it (in bands past kBandedStoreBytes, unless `findOpacity`);
    // with `findOpacity`, notes whether every pixel is opaque.
    void rasterInto(Store& s, View* view, gfx::Size size, int pw, int ph, bool findOpacity);
    // `s.bitmap` ready for a picture of pw × rows (made, or drawn over:
    // over the kept memory when `kept`); true when it came out cleared.
    bool bitmapFor(Store& s, int pw, int rows, bool kept);
    // The stores of the visible windows' trees, but for views wholly
    // outside the screen (their stores are swept; one is rastered again in
    // the frame that shows it).
    void rasterStores();
    // The stores of `root`'s tree (and of `root` itself when hidden, if
    // asked). With `visible` (pixels of the target), a view whose bounds,
    // placed from `placed` (the transform `root`'s superview draws it
    // through) as the frame draws them, fall wholly outside it is skipped,
    // though not its subviews; under a running transition nothing is.
    void rasterTree(View* root, bool evenIfHidden, const gfx::Rect* visible = nullptr,
                    const gfx::AffineTransform& placed = {});
    void sweepStores();
    // Deletes every store's texture (live and spare) and forgets them.
    void dropStores();
    // The store of `view`, a spare one re-keyed, or a new one.
    Store& storeFor(View* view);
    // A shared picture's key with the pixel size and opacity of `view`'s
    // store, or none when the view has a store of its own.
    using SharedKey = std::tuple<core::Object*, uint32_t, int, int, bool>;
    std::optional<SharedKey> sharedKeyOf(const View& view, int pw, int ph) const;
    // Found, or made stale (retaining the key's source) in sharedStores_.
    Store& sharedStoreFor(const SharedKey& key);

    core::Ref<gl::Context> context_;
    core::Weak<gl::Context> engineContext_;  // the context of the last engine drawable presented
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<ScreenTarget> target_;
    DrawList list_;
    FrameDamage damage_;     // what changed since the frame the target holds
    DrawList snapshotList_;  // a snapshot's list; the frame's stays in list_
    using Stores = std::unordered_map<const View*, std::unique_ptr<Store>>;
    Stores stores_;
    // Stores of views no longer drawn, kept (bitmap and texture) for the
    // next view of the same size: a table's reused cells come back without
    // allocating. At most kSpareStores; not counted by backingStoreCount().
    static constexpr size_t kSpareStores = 16;
    // Stores of more bytes than this are drawn and uploaded in bands of at
    // most kStoreBandBytes, and keep no bitmap (nor become spares).
    static constexpr size_t kBandedStoreBytes = size_t(16) << 20;
    static constexpr size_t kStoreBandBytes = size_t(8) << 20;
    std::vector<Stores::node_type> spareStores_;
    std::map<SharedKey, std::unique_ptr<Store>> sharedStores_;
    uint64_t generation_ = 0;
    int requestedWidth_ = 0, requestedHeight_ = 0;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    gfx::Point origin_{};
    bool composing_ = false;
    bool engineFresh_ = false;
    bool dirty_ = false;
    bool loggedDepth_ = false;
    bool loggedShape_ = false;
    int stencilBits_ = 0;  // of the target being drawn into
    uint64_t composed_ = 0;
    uint64_t composedAtTick_ = 0;
    double lastTick_ = -1e9;        // clock time of the frame timer's last tick
    std::vector<Window*> windows_;  // scratch: the visible windows of a frame, in order
    struct RasterVisit {
        View* view;
        gfx::AffineTransform parent;  // the transform its superview is drawn through
        bool culls;                   // outside the visible part it is skipped
    };
    std::vector<RasterVisit> stack_;  // scratch: the tree walk of the store pass
    // Scroll layers by view; one not used in a compose is let go at its end.
    std::unordered_map<const View*, std::unique_ptr<ScrollLayer>> layers_;
    DrawList layerList_, otherPeriodList_;
    struct LayerPart {
        const View* view;
        uint32_t firstVertex, endVertex, firstRun;
    };
    std::vector<LayerPart> layerParts_;
    std::vector<DrawClip> layerBoxes_;
    struct QuadCover {
        float x0, y0, x1, y1;
    };
    std::vector<QuadCover> coverBoxes_;  // scratch of opaquelyCovered
    std::vector<float> coverEdges_;
    std::vector<std::pair<float, float>> coverSpans_;
    bool scrollLayersEnabled_ = true;
    bool keptStoresEnabled_ = true;
    StoreWork storeWork_;
    bool layersBlocked_ = false;  // in a snapshot or inside a layer
    size_t layersShown_ = 0;
    uint64_t layerRowsDrawn_ = 0;
};

}  // namespace ui
