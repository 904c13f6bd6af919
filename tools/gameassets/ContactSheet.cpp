/*
 * Draws a set of pictures with their names onto one grey page and saves it as a PNG. It works in
 * two passes because the page height is known only once the last row is placed: the first fills
 * rows from the top down, the second draws on the finished canvas, whose y grows upwards. An empty
 * list still gives a 24-pixel-high page, and a failed write throws GeneratorError.
 */
#include "tools/gameassets/ContactSheet.h"

#include <algorithm>

#include "platform/gfx/PngWriter.h"
#include "platform/gfx/StringDrawing.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {

void writeContactSheet(const std::string& path, const std::vector<Output::Picture>& pictures) {
    constexpr int kPage = 1400, kGap = 12, kLabel = 16;
    // Lay out in rows (top first), halving anything taller than 240.
    struct Place {
        const Output::Picture* p;
        int x, y, w, h;
    };
    std::vector<Place> places;
    int x = kGap, y = kGap, rowH = 0;
    for (const Output::Picture& p : pictures) {
        // Large pictures at half size, small ones enlarged (nearest pixel) to show their detail.
        const int side = std::max(p.width, p.height);
        const float scale = p.height > 240 ? 0.5f : side <= 40 ? 4 : side <= 100 ? 2 : 1;
        const int pw = int(float(p.width) * scale), ph = int(float(p.height) * scale);
        // The 90-pixel minimum leaves room for a name under a tiny picture.
        const int w = std::max(pw, 90), h = ph + kLabel;
        if (x + w > kPage) x = kGap, y += rowH + kGap, rowH = 0;
        places.push_back({&p, x, y, pw, ph});
        x += w + kGap;
        rowH = std::max(rowH, h);
    }
    const int height = y + rowH + kGap;
    Canvas page(kPage, height);
    page.fillRect(Rect{{0, 0}, {float(kPage), float(height)}}, rgb(0x808890));
    for (const Place& pl : places) {
        core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(pl.p->rgba.data(), pl.p->width, pl.p->height);
        // Flips to bottom-up: a lone picture 80 high has y 12 and page height 120, so bottom is
        // 28, leaving 16 pixels for its label.
        const float bottom = float(height - pl.y - pl.h);
        page.cg().drawImage(Rect{{float(pl.x), bottom}, {float(pl.w), float(pl.h)}}, image.get());
        TextStyle label{Face::Regular, 11, pal::white};
        const float width = 4 + float(gfx::sizeWithFont(pl.p->name, font(Face::Regular, 11).get()).width);
        page.text("contact sheet", pl.p->name, label, float(pl.x) + width / 2, bottom - 8, width);
    }
    const std::vector<uint8_t> rgba = page.rgba();
    std::string error;
    if (!gfx::writePngFile(path, rgba.data(), kPage, height, 4, size_t(kPage) * 4, &error))
        throw GeneratorError("contact sheet: " + error);
}

}  // namespace gameassets
