// The compositor's backing stores: found or made for the views that draw
// their own content (a spare re-keyed, a shared picture's one store),
// rasterised (in bands when large) and uploaded, and swept when no frame
// shows them (Compositor.h, "Backing stores"; CompositorInternal.h).

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gfx/BitmapContext.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/render/CompositorInternal.h"
#include "platform/ui/render/GlRenderer.h"
#include "platform/ui/render/KeptStore.h"
#include "platform/ui/render/ScrollLayer.h"
#include "platform/ui/render/SharedPicture.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace ui {
namespace {

// True when no pixel of `bitmap` lets anything show through (alpha 255
// everywhere). Stops at the first that does: for a picture with rounded
// corners, the first pixel.
bool everyPixelOpaque(const gfx::BitmapContext& bitmap) {
    const uint8_t* row = bitmap.data();
    for (int y = 0; y < bitmap.height(); ++y, row += bitmap.bytesPerRow())
        for (int x = 0; x < bitmap.width(); ++x)
            if (row[size_t(x) * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

void Compositor::rasterStores() {
    // Walk the visible trees once for views that draw their content, placed
    // as buildList places them.
    const gfx::AffineTransform root{scale_, 0, 0, scale_, origin_.x, origin_.y};
    const gfx::Rect screen = Screen::mainScreen().bounds();
    const gfx::Rect visible =
        gfx::makeRect(origin_.x, origin_.y, screen.width() * scale_, screen.height() * scale_);
    for (Window* window : windows_) rasterTree(window, false, &visible, root);
}

void Compositor::rasterTree(View* root, bool evenIfHidden, const gfx::Rect* visible,
                            const gfx::AffineTransform& placed) {
    stack_.assign(1, RasterVisit{root, placed, visible != nullptr});
    while (!stack_.empty()) {
        const RasterVisit visit = stack_.back();
        stack_.pop_back();
        View* v = visit.view;
        if (v->isHidden() && !(evenIfHidden && v == root)) continue;
        const Presentation p = v->presentation();
        gfx::AffineTransform m;
        bool culls = visit.culls;
        if (culls) {
            m = concat(placementInSuperview(p), visit.parent);
            // A transition draws its live tree moved from where it is.
            if (runningTransition(*v)) culls = false;
        }
        for (const auto& child : v->subviews()) stack_.push_back(RasterVisit{child.get(), m, culls});
        if (!v->drawsContent()) continue;
        if (culls) {
            const gfx::Rect box = m.apply(p.bounds);
            if (box.maxX() <= visible->minX() || box.minX() >= visible->maxX() ||
                box.maxY() <= visible->minY() || box.minY() >= visible->maxY())
                continue;
        }
        // The model's size: while the size animates the store is drawn
        // once at the size it ends at and stretched over the frames.
        const gfx::Size size = v->bounds().size;
        const int pw = int(std::ceil(size.width * scale_ - 0.001f)),
                  ph = int(std::ceil(size.height * scale_ - 0.001f));
        if (const std::optional<SharedKey> key = sharedKeyOf(*v, pw, ph)) {
            if (pw <= 0 || ph <= 0) continue;
            Store& s = sharedStoreFor(*key);
            s.seen = generation_;
            v->clearNeedsDisplay();  // the key names the whole picture
            if (s.stale || s.scale != scale_) rasterInto(s, v, size, pw, ph, true);
            continue;
        }
        Store& s = storeFor(v);
        s.seen = generation_;
        if (pw <= 0 || ph <= 0) continue;
        const bool resized = s.pixelWidth == 0 || s.size != size || s.scale != scale_;
        if (!resized && !s.stale && !v->needsDisplay()) continue;
        rasterInto(s, v, size, pw, ph, false);
    }
}

void Compositor::rasterInto(Store& s, View* v, gfx::Size size, int pw, int ph, bool findOpacity) {
    s.opaque = false;
    // A large store is drawn a band at a time into one bitmap a band tall,
    // each band uploaded as it is drawn, and the bitmap let go afterwards:
    // its pixels are then held once (in the texture), never twice.
    const size_t rowBytes = size_t(pw) * 4;
    int bandRows = ph;
    if (!findOpacity && rowBytes * size_t(ph) > kBandedStoreBytes) {
        const size_t bands = (rowBytes * size_t(ph) + kStoreBandBytes - 1) / kStoreBandBytes;
        bandRows = int((size_t(ph) + bands - 1) / bands);
    }
    // A kept store keeps its texture, banded or not, and its memory unless banded.
    const bool kept = keptStoresEnabled_ && !findOpacity && dynamic_cast<const KeptStore*>(v) != nullptr;
    bool cleared = bitmapFor(s, pw, bandRows, kept && bandRows == ph);
    if (!s.bitmap) return;
    const bool clears = !v->isOpaque() || s.mustClear;
    s.mustClear = false;
    s.size = size;
    s.scale = scale_;
    gfx::BitmapContext* c = s.bitmap.get();
    const gfx::Point origin = v->presentation().bounds.origin;
    for (int top = 0; top < ph; top += bandRows) {
        top = std::min(top, ph - bandRows);  // the last band ends at the store's foot
        if (clears && !cleared) {
            std::fill_n(c->data(), rowBytes * size_t(bandRows), uint8_t(0));
            storeWork_.bytesCleared += rowBytes * size_t(bandRows);
        }
        cleared = false;
        c->saveGState();
        // Points, y down, origin top left; the band's first row at the bitmap's top.
        c->translateCTM(0, float(bandRows + top));
        c->scaleCTM(scale_, -scale_);
        c->translateCTM(-origin.x, -origin.y);
        gfx::pushContext(c);
        v->drawRect(bandRows == ph ? gfx::Rect{origin, size}
                                   : gfx::Rect{{origin.x, origin.y + float(top) / scale_},
                                               {size.width, float(bandRows) / scale_}});
        gfx::popContext();
        c->restoreGState();
        const GlRenderer::UploadCost cost =
            renderer_->uploadStore(&s.texture, &s.textureWidth, &s.textureHeight, *c, top, ph, kept);
        storeWork_.textureBytesMade += cost.bytesMade;
        storeWork_.bytesUploaded += cost.bytesSent;
    }
    v->clearNeedsDisplay();
    s.stale = false;
    s.opaque = findOpacity && everyPixelOpaque(*c);
    s.pixelWidth = pw;
    s.pixelHeight = ph;
    if (bandRows < ph) s.bitmap.reset();
}

bool Compositor::bitmapFor(Store& s, int pw, int rows, bool kept) {
    const size_t bytes = size_t(pw) * 4 * size_t(rows);
    if (kept) {
        if (s.keptBytes < bytes) {
            s.bitmap.reset();
            // Cleared below where the picture draws, once: not zeroed here too.
            s.keptPixels = std::make_unique_for_overwrite<uint8_t[]>(bytes);
            s.keptBytes = bytes;
            storeWork_.bitmapBytesMade += bytes;
        }
        if (s.bitmap && s.bitmap->data() == s.keptPixels.get() && s.bitmap->width() == pw &&
            s.bitmap->height() == rows)
            return false;
        s.bitmap = gfx::BitmapContext::create(s.keptPixels.get(), pw, rows, 8, pw * 4, gfx::ColorSpace::RGB,
                                              gfx::AlphaInfo::PremultipliedLast);
        s.mustClear = true;  // a picture of another size there, or nothing yet
        return false;
    }
    if (s.keptPixels) {  // the bitmap draws over it: both go
        s.bitmap.reset();
        s.keptPixels.reset();
        s.keptBytes = 0;
    }
    if (s.bitmap && s.bitmap->width() == pw && s.bitmap->height() == rows) return false;
    s.bitmap = gfx::BitmapContext::create(nullptr, pw, rows, 8, pw * 4, gfx::ColorSpace::RGB,
                                          gfx::AlphaInfo::PremultipliedLast);
    if (s.bitmap) storeWork_.bitmapBytesMade += bytes;
    return s.bitmap != nullptr;  // made zeroed
}

std::optional<Compositor::SharedKey> Compositor::sharedKeyOf(const View& view, int pw, int ph) const {
    const auto* shared = dynamic_cast<const SharedPicture*>(&view);
    if (!shared) return std::nullopt;
    const std::optional<SharedPictureKey> key = shared->sharedPictureKey();
    if (!key || !key->source) return std::nullopt;
    return SharedKey{key->source, key->variant, pw, ph, view.isOpaque()};
}

Compositor::Store& Compositor::sharedStoreFor(const SharedKey& key) {
    std::unique_ptr<Store>& slot = sharedStores_[key];
    if (!slot) {
        slot = std::make_unique<Store>();
        slot->source = core::keepAlive(std::get<0>(key));
    }
    return *slot;
}

const Compositor::Store* Compositor::storeShownBy(View* view) const {
    const gfx::Size size = view->bounds().size;
    const int pw = int(std::ceil(size.width * scale_ - 0.001f)),
              ph = int(std::ceil(size.height * scale_ - 0.001f));
    if (const std::optional<SharedKey> key = sharedKeyOf(*view, pw, ph)) {
        const auto it = sharedStores_.find(*key);
        return it == sharedStores_.end() ? nullptr : it->second.get();
    }
    const auto it = stores_.find(view);
    return it == stores_.end() ? nullptr : it->second.get();
}

Compositor::Store& Compositor::storeFor(View* view) {
    auto it = stores_.find(view);
    if (it != stores_.end()) return *it->second;
    if (!spareStores_.empty()) {
        Stores::node_type node = std::move(spareStores_.back());
        spareStores_.pop_back();
        node.key() = view;
        // Cleared where it is drawn next (once): an opaque view that leaves
        // pixels alone must not show the last view's picture.
        node.mapped()->mustClear = true;
        it = stores_.insert(std::move(node)).position;
    } else {
        it = stores_.emplace(view, std::make_unique<Store>()).first;
    }
    Store& s = *it->second;
    s.view = core::Weak<View>(view);
    s.stale = true;  // a spare keeps its bitmap and texture, not its picture
    return s;
}

void Compositor::sweepStores() {
    if (spareStores_.capacity() < kSpareStores) spareStores_.reserve(kSpareStores);
    for (auto it = stores_.begin(); it != stores_.end();) {
        if (it->second->seen == generation_) {
            ++it;
            continue;
        }
        const auto next = std::next(it);
        if (spareStores_.size() < kSpareStores && it->second->bitmap) {
            Stores::node_type node = stores_.extract(it);
            node.mapped()->view = core::Weak<View>();
            spareStores_.push_back(std::move(node));
        } else {
            renderer_->deleteTexture(it->second->texture);
            stores_.erase(it);
        }
        it = next;
    }
    std::erase_if(layers_, [&](auto& entry) { return entry.second->seen != generation_; });
    // A shared picture no view showed this frame.
    std::erase_if(sharedStores_, [&](auto& entry) {
        if (entry.second->seen == generation_) return false;
        renderer_->deleteTexture(entry.second->texture);
        return true;
    });
}

void Compositor::dropStores() {
    for (auto& [view, store] : stores_) renderer_->deleteTexture(store->texture);
    for (auto& node : spareStores_) renderer_->deleteTexture(node.mapped()->texture);
    for (auto& [key, store] : sharedStores_) renderer_->deleteTexture(store->texture);
}

}  // namespace ui
