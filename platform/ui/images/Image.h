#pragma once
// An image the UI shows: decoded pixels (gfx::Image) with a scale (pixels per
// point) and, for stretchable images, the caps that stay unscaled.
//
// Named images come from the main bundle: "name.png", "folder/name.png", or a
// bare name found in any subfolder (the first in name order), with ".png"
// added when the name has no extension. A name with "@2x" before the
// extension has scale 2. The cache of named images keeps each image until a
// memory warning, then only while someone else holds it (a weak link), so a
// name in use keeps answering the same object.
//
// Stretchable images keep a left and a top cap: the column just right of the
// left cap and the row just below the top cap are stretched, everything else
// keeps its size; a cap of 0 scales that axis whole (slices()).
//
// The GL texture is made by the compositor on first draw (premultiplied);
// this class never touches GL. Immutable after creation; named() and the
// cache are main-thread only, the rest any thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace ui {

class Image : public core::Object {
public:
    // The bundle's image of that name (see above); null, logged once per
    // name, when there is none or it cannot be decoded.
    static core::Ref<Image> named(const std::string& name);
    // The same for a picture the bundle may leave out (a game's optional
    // icon): null, not logged, when the bundle has no such file; one that is
    // there but does not decode is logged as named() logs it.
    static core::Ref<Image> namedIfBundled(const std::string& name);
    // PNG or JPEG bytes; null when they do not decode.
    static core::Ref<Image> fromData(const void* data, size_t length, float scale = 1);
    // Over decoded pixels (kept, not copied); null for a null image.
    static core::Ref<Image> withImage(gfx::Image* pixels, float scale = 1);

    // Drops the cache's strong hold on every named image (memory warnings
    // call this), and forgets the names it reported missing: a name asked
    // after a purge is looked for, and reported, again (a test that checks
    // the report purges first, so it does not depend on what ran before).
    static void purgeNamedCache();
    // Named images the cache holds strongly (for tests).
    static size_t strongCacheCount();

    gfx::Image* pixels() const { return pixels_.get(); }
    float scale() const { return scale_; }
    // Points: pixels / scale.
    gfx::Size size() const;

    // The same pixels with caps (pixels); negative caps count as 0.
    core::Ref<Image> stretchable(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return leftCap_; }
    int topCapHeight() const { return topCap_; }
    bool isStretchable() const { return stretchable_; }

    // A part of the image drawn into a part of the destination: `source` in
    // texels (rows top first), `dest` in points relative to the destination.
    struct Slice {
        gfx::Rect source;
        gfx::Rect dest;
    };
    // How the image fills a destination of `size` points: one slice for a
    // plain image, up to nine for a stretchable one (empty slices dropped).
    // When the destination is smaller than the caps, the caps shrink in
    // proportion. Each slice of a stretchable image keeps only the texels it
    // can show (its non-clear ones and the one filtering reaches past them),
    // so a frame picture's clear centre and the clear inner part of its
    // edges are left out: drawing them would change nothing. Those texels
    // are found once, by stretchable().
    std::vector<Slice> slices(gfx::Size size) const;

    // Encoded bytes; empty on failure. JPEG drops alpha; quality 0..1.
    std::vector<uint8_t> pngData() const;
    std::vector<uint8_t> jpegData(float quality = 0.7f) const;

    std::string description() const override;

protected:
    Image() = default;

private:
    core::Ref<gfx::Image> pixels_;
    float scale_ = 1;
    int leftCap_ = 0;
    int topCap_ = 0;
    bool stretchable_ = false;
    // The texels each of the nine cells can show, [x0, x1) × [y0, y1)
    // (x0 == x1 when none), indexed row * 3 + column: stretchable only.
    struct DrawnPart {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    static DrawnPart drawnPart(const gfx::Image& p, int leftCap, int topCap, int col, int row);
    std::array<DrawnPart, 9> drawnParts_{};
};

}  // namespace ui
