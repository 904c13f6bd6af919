#pragma once
// A scrolling view's content kept in a texture between frames, so a scroll
// frame copies one screen instead of drawing every row with its overdraw.
//
// Opting in: a view whose subviews move together under its bounds' origin
// (a scroll view) derives from RetainedScrollContent and answers true. The
// compositor then draws its subviews into a ScrollLayer and shows the layer
// at the offset, when the picture stays exact: an axis-aligned unit scale,
// whole-pixel position, size and offset, full alpha, clipping to its bounds,
// and an opaque colour under the content (its own background, or one colour
// behind it) or rows covering the view with opaque quads, so the layer is
// opaque and drawn without blending, pixel for pixel what drawing the rows
// directly gives. Otherwise it draws them as any view.
//
// The ring. The texture is the viewport's width and a screen and a margin
// (half a screen) tall; content row y (pixels from the content's top) lives
// in texture row y mod H, so a viewport anywhere is shown by at most two
// quads and a scroll never copies the layer. The layer holds the rows of
// the last viewport. Each frame plan() answers the bands (content rows) to
// draw into the ring: rows newly exposed, and rows of the viewport where
// the content changed; a jump beyond the last viewport draws it anew. Rows
// that left are not kept: a table has no cells for them, so drawing ahead
// or keeping rows behind would draw rows without their cells.
//
// What changed: the compositor builds the content's draw list every frame
// and hands each subview's part as an entry: its view, a hash of what it
// draws (vertices in content rows, textures, blending, clips) and its rows,
// and whether a texture it samples changed since the last frame. A view
// that appeared, disappeared, draws anything else, samples a changed
// texture, or moved below a view it was drawn above damages its rows where
// it is and where it was. Entries are compared placed through the same
// ring period (anchor) as the last frame's: a vertex at a fraction of a
// pixel placed through another period rounds otherwise, and would count as
// changed. So when the viewport wraps into another period the compositor
// hands the frame's entries twice: placed through the last frame's anchor
// to compare, then through the new one to keep for the next frame. A
// change of width, ring height, scale, horizontal offset or the colour
// under the content, or a frame in which the layer was not used
// (invalidate()), draws the viewport anew.
//
// Plain data but for the GL target (ScreenTarget.h), which belongs to the
// compositor's context. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/Context.h"

namespace ui {

class ScreenTarget;

// The opt-in of a view (above).
class RetainedScrollContent {
public:
    virtual bool retainsScrollContent() const = 0;

protected:
    ~RetainedScrollContent() = default;
};

class ScrollLayer {
public:
    struct Band {
        int y0, y1;  // content rows, inside one period of the ring
    };
    // What the layer is drawn for; any change draws it anew.
    struct Shape {
        int width = 0, viewportHeight = 0;
        float scale = 0;
        int contentX = 0;       // the horizontal offset in pixels
        uint32_t baseRGBA = 0;  // the colours under the content (premultiplied bytes)
        uint32_t backRGBA = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    explicit ScrollLayer(gl::Context* context);
    ~ScrollLayer();
    ScrollLayer(const ScrollLayer&) = delete;
    ScrollLayer& operator=(const ScrollLayer&) = delete;

    // Sizes the ring for `shape` (drawn anew when it changed). False when no
    // target of that size can be had. Needs the context current.
    bool prepare(const Shape& shape);
    int ringHeight() const { return ringHeight_; }
    int width() const { return shape_.width; }
    // The first content row of the ring period holding `row`.
    int anchorOf(int row) const;
    // The ring's texture (rows bottom up, as any framebuffer's) and target.
    uint32_t texture() const;
    ScreenTarget& target() { return *target_; }

    // The frame's entries, placed through the period starting at `anchor`,
    // in drawing order (rows in content pixels; an entry drawing nothing has
    // y0 >= y1).
    void beginEntries(int anchor);
    void addEntry(const void* view, uint64_t hash, int y0, int y1, bool textureChanged);
    // Whether the last frame's entries are kept to compare with, and the
    // anchor they were placed through.
    bool holdsEntries() const { return valid_ && !last_.empty(); }
    int entriesAnchor() const { return lastAnchor_; }
    // Damages the rows of the entries that changed since the last frame's
    // (placed through the same anchor); they become the last frame's.
    void compareEntries();
    // The entries become the last frame's without being compared: the
    // frame's content once more, placed through another anchor.
    void keepEntries();
    // The bands to draw so that the viewport of `viewportHeight` rows from
    // content row `top` is valid: the rows damaged since the last plan and
    // those newly exposed, merged and split at the ring's periods; the valid
    // range moves on as if they were drawn.
    const std::vector<Band>& plan(int top);
    // The next plan draws the viewport anew.
    void invalidate();

    // The compositor's bookkeeping: the compose that last used the layer.
    uint64_t seen = 0;

private:
    struct Entry {
        const void* view;
        uint64_t hash;
        int y0, y1;
        uint32_t order;
        bool changed = false;  // a texture it samples changed (this frame's entries)
        bool matched = false;  // found again this frame (last frame's entries)
    };
    void damage(int y0, int y1);
    // Joins overlapping and near bands, cut to the valid range, split at periods.
    void finishBands();

    std::unique_ptr<ScreenTarget> target_;
    Shape shape_;
    int ringHeight_ = 0;
    bool valid_ = false;
    int validTop_ = 0, validBottom_ = 0;   // [V0, V1)
    std::vector<Entry> last_;              // sorted by view
    std::vector<Entry> next_;              // in drawing order
    int lastAnchor_ = 0, nextAnchor_ = 0;  // the period each was placed through
    std::vector<Band> damage_;
    std::vector<Band> bands_;
};

}  // namespace ui
