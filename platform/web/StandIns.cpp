#include "platform/web/StandIns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/animation/Layer.h"

namespace web {

namespace {

// The coverage of the view is kept in cells of at least this many points,
// at most kMaxCellsAcross across either side, so the work of leaving out
// hidden stand-ins stays bounded however large the view and its boxes are.
constexpr float kMinCellPoints = 8;
constexpr float kMaxCellsAcross = 128;

}  // namespace

core::Ref<StandIns> StandIns::make(Look look) {
    return core::makeInitialised(new StandIns, [&](StandIns& v) {
        if (!v.initWithFrame(gfx::Rect{})) return false;
        v.look_ = std::move(look);
        v.setDrawsContent(true);
        v.setOpaque(false);
        v.setUserInteractionEnabled(false);
        v.setHidden(true);
        return true;
    });
}

void StandIns::show(const gfx::Rect& frame, std::vector<Item> items) {
    const bool moved = frame != this->frame();
    if (moved) setFrame(frame);
    setHidden(items.empty());
    if (!moved && items == items_) return;
    items_ = std::move(items);
    setNeedsDisplay();
}

std::vector<bool> StandIns::uncovered() const {
    const gfx::Rect shown = bounds();
    const gfx::Point origin = frame().origin;
    const float cell =
        std::max({kMinCellPoints, shown.width() / kMaxCellsAcross, shown.height() / kMaxCellsAcross});
    const int across = std::max(1, int(std::ceil(shown.width() / cell)));
    const int down = std::max(1, int(std::ceil(shown.height() / cell)));
    std::vector<bool> covered(size_t(across) * size_t(down), false);
    const auto clampX = [&](float v) { return std::clamp(int(v), 0, across); };
    const auto clampY = [&](float v) { return std::clamp(int(v), 0, down); };
    std::vector<bool> draw(items_.size(), false);
    // The boxes of the opaque ones seen: one drawn again in the same box
    // with the same opaque part has the same outline, wholly over it.
    std::set<std::array<float, 5>> boxes;
    // From the last (drawn on top) to the first.
    for (size_t i = items_.size(); i > 0; --i) {
        const Item& item = items_[i - 1];
        const gfx::Rect box = item.frame.offsetBy(-origin.x, -origin.y);
        if (!box.intersects(shown)) continue;
        if (item.opaqueInset >= 0 &&
            !boxes.insert({box.minX(), box.minY(), box.width(), box.height(), item.opaqueInset}).second)
            continue;
        const int left = clampX(std::floor(box.minX() / cell)), right = clampX(std::ceil(box.maxX() / cell));
        const int top = clampY(std::floor(box.minY() / cell)), bottom = clampY(std::ceil(box.maxY() / cell));
        bool seen = false;
        for (int y = top; y < bottom && !seen; ++y)
            for (int x = left; x < right && !seen; ++x)
                seen = !covered[size_t(y) * size_t(across) + size_t(x)];
        if (!seen) continue;
        draw[i - 1] = true;
        if (item.opaqueInset < 0) continue;
        const gfx::Rect opaque = box.insetBy(item.opaqueInset, item.opaqueInset);
        if (opaque.isEmpty()) continue;
        // The cells wholly inside its opaque part.
        const int oLeft = clampX(std::ceil(opaque.minX() / cell)),
                  oRight = clampX(std::floor(opaque.maxX() / cell));
        const int oTop = clampY(std::ceil(opaque.minY() / cell)),
                  oBottom = clampY(std::floor(opaque.maxY() / cell));
        for (int y = oTop; y < oBottom; ++y)
            for (int x = oLeft; x < oRight; ++x) covered[size_t(y) * size_t(across) + size_t(x)] = true;
    }
    return draw;
}

void StandIns::drawRect(const gfx::Rect&) {
    clearNeedsDisplay();
    drawn_ = 0;
    gfx::BitmapContext* c = gfx::currentContext();
    if (!c || !look_) return;
    const std::vector<bool> draw = uncovered();
    const gfx::Point origin = frame().origin;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!draw[i]) continue;
        const core::Ref<ui::View> control = look_(items_[i].control);
        if (!control) continue;
        control->layoutIfNeeded();
        c->saveGState();
        c->translateCTM(items_[i].frame.origin.x - origin.x, items_[i].frame.origin.y - origin.y);
        control->layer()->renderInContext(c);
        c->restoreGState();
        ++drawn_;
    }
}

}  // namespace web
