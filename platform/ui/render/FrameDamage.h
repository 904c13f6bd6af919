#pragma once
// What changed on screen from one composed frame to the next, as a few boxes
// in target pixels: the compositor redraws those and leaves the rest of its
// target, which still holds the last frame, as it is. A banner sliding over
// a page that stays put redraws the banner's band, not the page.
//
// A frame's pixels follow from its draw list and from what its textures
// hold. Two lists of the same shape (as many runs, each of the same kind
// over the same vertices) are compared quad by quad: a quad whose vertices
// or whose run's state (texture, blending, clip) differ damages its box in
// both frames, and a quad sampling a texture whose pixels changed since the
// last frame (uploaded, made anew, drawn by another context) damages its
// box. A quad of one colour that only moved or grew along an axis its
// picture does not vary on (a solid colour, a stretched edge of a framed
// picture) damages only the pixels one of its places covers and the other
// does not. Stencil and mask runs are compared whole, by their box. A box is the
// bounding box in whole pixels, cut to the run's scissor: nothing a run
// draws lands outside it. A list of another shape, the first frame, a new
// target size or invalidate() damages the whole target.
//
// Each box costs the renderer a pass over the list, so boxes are joined:
// two whose union adds about a tile or less of pixels in neither, and
// beyond kMaxBoxes the two whose union adds least; more than kManyBoxes
// become their bounding box, a box overlapping earlier ones keeps only the
// parts outside them (no pixel is in two), and boxes covering three
// quarters of the target
// become the whole target, so a frame that changes all over costs one pass
// as before.
//
// Plain data, no GL. Not thread-safe.
#include <cstdint>
#include <vector>

#include "platform/ui/render/DrawList.h"

namespace ui {

class FrameDamage {
public:
    static constexpr size_t kMaxBoxes = 6;
    static constexpr size_t kManyBoxes = 64;
    static constexpr int64_t kWasteWorthAPass = 64 * 64;

    // Forgets the last frame: the next one is damaged whole.
    void invalidate() { valid_ = false; }

    // The boxes to redraw to turn the last frame remembered into `next` on a
    // target of `width` × `height` pixels (scissor clips, y down, none
    // overlapping; empty when nothing changed); `next` is remembered instead. `changedTextures`:
    // the textures whose pixels changed since the last frame, in any order.
    const std::vector<DrawClip>& update(const DrawList& next, const std::vector<uint32_t>& changedTextures,
                                        int width, int height);

private:
    using Box = PixelBounds;
    static Box boxOf(const DrawVertex* first, uint32_t count, const DrawClip& clip, int width, int height);
    static Box unite(const Box& a, const Box& b);
    // The pixels of the union of `a` and `b` that are in neither.
    static int64_t waste(const Box& a, const Box& b);
    static bool overlap(const Box& a, const Box& b);
    // The parts of `b` outside `cut` (up to four boxes), added to `out`.
    static void subtract(const Box& b, const Box& cut, std::vector<Box>& out);
    bool sameShape(const DrawList& next) const;
    void compare(const DrawList& next, const std::vector<uint32_t>& changedTextures, int width, int height);
    // True when quad `a` (now) and `b` (before), both axis aligned and of one
    // colour, look alike wherever both cover: untextured, or their texture
    // stretched along the axis they moved or grew on (one texel row or
    // column, as a stretchable picture's edge), with the same texture
    // coordinates across the other axis.
    static bool onlyEdgesChange(const DrawVertex* a, const DrawVertex* b, uint32_t texture);
    // Into a box it wastes little to join, else as a box of its own.
    void add(const Box& box);
    // Joins boxes (above) and turns them into the whole target when they cover most of it.
    void merge();
    void wholeTarget();

    std::vector<DrawVertex> lastVertices_;
    std::vector<DrawRun> lastRuns_;
    int width_ = 0, height_ = 0;
    bool valid_ = false;
    std::vector<Box> boxes_;
    std::vector<Box> edges_;  // scratch of compare()
    std::vector<DrawClip> clips_;
};

}  // namespace ui
