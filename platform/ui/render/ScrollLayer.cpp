/*
 * Tracks which content rows a ring texture holds and works out which must be drawn again. In a
 * frame, prepare() sizes the ring, the entries are added and compared to collect damage, and
 * plan() turns damage and newly exposed rows into bands. Nothing here draws the bands: plan()
 * marks the viewport valid at once, so the caller must draw them all or call invalidate().
 */
#include "platform/ui/render/ScrollLayer.h"

#include <algorithm>

#include "platform/gl/GL.h"
#include "platform/ui/render/ScreenTarget.h"

namespace ui {
namespace {

// Bands closer than this are drawn as one: a pass costs more than the rows between.
constexpr int kJoinGap = 16;

// Rounds down for a negative row too, given a positive b: -1 by 1500 gives -1, where plain
// division gives 0.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

ScrollLayer::ScrollLayer(gl::Context* context) : target_(std::make_unique<ScreenTarget>(context)) {}

ScrollLayer::~ScrollLayer() = default;

bool ScrollLayer::prepare(const Shape& shape) {
    // A viewport of 1000 rows gets a ring of 1500; the max keeps at least one spare row for tiny
    // viewports.
    const int ring = shape.viewportHeight + std::max(1, shape.viewportHeight / 2);
    if (!(shape == shape_) || ring != ringHeight_) invalidate();
    const bool resized = target_->width() != shape.width || target_->height() != ring;
    if (!target_->resize(shape.width, ring)) {
        // The emptied shape no longer equals the one asked for, so the next prepare() for it
        // invalidates the layer.
        shape_ = {};
        return false;
    }
    if (resized) {  // whole texels at whole-pixel offsets: never filtered
        glBindTexture(GL_TEXTURE_2D, texture());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    shape_ = shape;
    ringHeight_ = ring;
    return true;
}

// With a ring of 1500, row 1600 has anchor 1500 and row -1 has anchor -1500.
int ScrollLayer::anchorOf(int row) const {
    return floorDiv(row, ringHeight_) * ringHeight_;
}

uint32_t ScrollLayer::texture() const {
    return target_->drawable()->texture();
}

void ScrollLayer::invalidate() {
    valid_ = false;
    last_.clear();
    damage_.clear();
}

void ScrollLayer::beginEntries(int anchor) {
    next_.clear();
    nextAnchor_ = anchor;
}

void ScrollLayer::damage(int y0, int y1) {
    if (y0 < y1) damage_.push_back({y0, y1});
}

void ScrollLayer::addEntry(const void* view, uint64_t hash, int y0, int y1, bool textureChanged) {
    next_.push_back({view, hash, y0, y1, uint32_t(next_.size()), textureChanged});
}

void ScrollLayer::compareEntries() {
    // The binary search depends on last_ being sorted by view, which keepEntries() sees to.
    const auto find = [&](const void* view) {
        const auto it = std::lower_bound(last_.begin(), last_.end(), view,
                                         [](const Entry& e, const void* v) { return e.view < v; });
        return it != last_.end() && it->view == view ? &*it : nullptr;
    };
    // Each view against the last frame: new, changed, or drawn before one
    // it followed (the order matters where they overlap).
    uint32_t highest = 0;
    bool any = false;
    for (const Entry& e : next_) {
        Entry* old = find(e.view);
        if (!old) {
            damage(e.y0, e.y1);
            continue;
        }
        old->matched = true;
        // If the last order was A, B, C and it is now C, A, B, then C raises highest to 2, and A
        // (0) and B (1) both count as reordered.
        const bool reordered = any && old->order < highest;
        if (e.changed || old->hash != e.hash || reordered) {
            // The old rows must be redrawn to remove the view where it was, the new ones to show
            // it where it is.
            damage(old->y0, old->y1);
            damage(e.y0, e.y1);
        }
        highest = std::max(highest, old->order);
        any = true;
    }
    for (const Entry& old : last_)
        if (!old.matched) damage(old.y0, old.y1);  // gone
    keepEntries();
}

void ScrollLayer::keepEntries() {
    // Copied before sorting, while each entry's order field still records its place in drawing
    // order.
    last_.assign(next_.begin(), next_.end());
    std::sort(last_.begin(), last_.end(), [](const Entry& a, const Entry& b) { return a.view < b.view; });
    lastAnchor_ = nextAnchor_;
}

const std::vector<ScrollLayer::Band>& ScrollLayer::plan(int top) {
    // The valid range becomes the viewport: rows newly exposed are drawn,
    // rows that left are let go (a table has no cells for them anyway).
    bands_.clear();
    const int bottom = top + shape_.viewportHeight;
    // No row is shared with the valid range, so the whole viewport is one band and the separate
    // damage adds nothing.
    if (!valid_ || top >= validBottom_ || bottom <= validTop_) {
        damage_.clear();
        bands_.push_back({top, bottom});
    } else {
        if (top < validTop_) bands_.push_back({top, validTop_});
        // With rows 0 to 1000 valid, a scroll to top 100 exposes 1000 to 1100.
        if (bottom > validBottom_) bands_.push_back({validBottom_, bottom});
    }
    valid_ = true;
    validTop_ = top;
    validBottom_ = bottom;
    bands_.insert(bands_.end(), damage_.begin(), damage_.end());
    damage_.clear();
    finishBands();
    return bands_;
}

void ScrollLayer::finishBands() {
    // Damage may lie outside the viewport, such as where a view used to be; those rows are cut off
    // here.
    for (Band& b : bands_) b.y0 = std::max(b.y0, validTop_), b.y1 = std::min(b.y1, validBottom_);
    std::erase_if(bands_, [](const Band& b) { return b.y0 >= b.y1; });
    std::sort(bands_.begin(), bands_.end(), [](const Band& a, const Band& b) { return a.y0 < b.y0; });
    size_t out = 0;
    for (size_t i = 0; i < bands_.size(); ++i) {
        // A band ending at 10 absorbs one starting at 26, but not one starting at 27. Writing in
        // place works because out never passes i.
        if (out > 0 && bands_[i].y0 <= bands_[out - 1].y1 + kJoinGap)
            bands_[out - 1].y1 = std::max(bands_[out - 1].y1, bands_[i].y1);
        else
            bands_[out++] = bands_[i];
    }
    bands_.resize(out);
    // Split at the ring's periods: each band is drawn through one anchor.
    for (size_t i = 0; i < bands_.size(); ++i) {
        // With a ring of 1500, the band 1400 to 1600 becomes 1400 to 1500 and 1500 to 1600. The
        // rest is inserted next in line, so the loop splits it again if it is still too long.
        const int end = anchorOf(bands_[i].y0) + ringHeight_;
        if (bands_[i].y1 > end) {
            const Band rest{end, bands_[i].y1};
            bands_[i].y1 = end;
            bands_.insert(bands_.begin() + std::ptrdiff_t(i) + 1, rest);
        }
    }
}

}  // namespace ui
