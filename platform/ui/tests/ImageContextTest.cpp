// Offscreen image contexts and software rendering of a view tree.
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/animation/Layer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageContext.h"
#include "platform/ui/views/View.h"

namespace {

struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

Rgba pixelAt(const gfx::BitmapContext& c, int x, int y) {  // y down, as drawn
    const uint8_t* p = c.data() + size_t(y) * size_t(c.bytesPerRow()) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(ImageContext, RendersBackgroundsTransformsAlphaAndClipsAtTheScale) {
    auto root = ui::View::viewWithFrame({{100, 100}, {40, 40}});  // its own origin is what counts
    root->setBackgroundColor(ui::Color::colorWithRed(1, 0, 0, 1));
    auto inner = ui::View::viewWithFrame({{10, 0}, {10, 10}});
    inner->setBackgroundColor(ui::Color::colorWithRed(0, 0, 1, 1));
    inner->setClipsToBounds(true);
    auto overflow = ui::View::viewWithFrame({{5, 5}, {30, 30}});  // clipped by inner to its 5 × 5 corner
    overflow->setBackgroundColor(ui::Color::colorWithRed(0, 1, 0, 1));
    inner->addSubview(overflow.get());
    root->addSubview(inner.get());
    auto faded = ui::View::viewWithFrame({{0, 30}, {10, 10}});
    faded->setBackgroundColor(ui::Color::whiteColor());
    faded->setAlpha(0.5f);
    root->addSubview(faded.get());
    // A clip shape: a ring (the even-odd inside) around a green child that fills it.
    auto ring = ui::View::viewWithFrame({{30, 0}, {10, 10}});
    gfx::Path shape;
    shape.addRect({{0, 0}, {10, 10}});
    shape.addRect({{3, 3}, {4, 4}});
    ring->setClipPath(&shape);
    auto ringFill = ui::View::viewWithFrame({{-10, -10}, {30, 30}});
    ringFill->setBackgroundColor(ui::Color::colorWithRed(0, 1, 0, 1));
    ring->addSubview(ringFill.get());
    root->addSubview(ring.get());
    auto hidden = ui::View::viewWithFrame({{30, 30}, {10, 10}});
    hidden->setBackgroundColor(ui::Color::whiteColor());
    hidden->setHidden(true);
    root->addSubview(hidden.get());

    ASSERT_TRUE(ui::beginImageContext({40, 40}, false, 2));
    gfx::BitmapContext* c = gfx::currentContext();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->width(), 80);
    root->layer()->renderInContext(c);
    struct Case {
        int x, y;  // pixels, y down
        Rgba want;
    };
    const Case cases[] = {
        {2, 2, {255, 0, 0, 255}},       // root
        {22, 2, {0, 0, 255, 255}},      // inner, top left of its place (20..40 × 0..20)
        {36, 16, {0, 255, 0, 255}},     // overflow inside inner
        {50, 30, {255, 0, 0, 255}},     // overflow outside inner: clipped
        {70, 70, {255, 0, 0, 255}},     // the hidden view draws nothing
        {5, 75, {255, 128, 128, 255}},  // white at half alpha over red
        {62, 2, {0, 255, 0, 255}},      // the ring's band
        {70, 10, {255, 0, 0, 255}},     // the ring's hole
        {58, 2, {255, 0, 0, 255}},      // beside the ring: its fill is clipped
    };
    for (const auto& k : cases) {
        Rgba got = pixelAt(*c, k.x, k.y);
        EXPECT_NEAR(got.r, k.want.r, 2) << k.x << "," << k.y << " " << got;
        EXPECT_NEAR(got.g, k.want.g, 2) << k.x << "," << k.y << " " << got;
        EXPECT_NEAR(got.b, k.want.b, 2) << k.x << "," << k.y << " " << got;
        EXPECT_EQ(got.a, k.want.a) << k.x << "," << k.y;
    }
    auto image = ui::imageFromCurrentImageContext();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels()->width(), 80);
    EXPECT_FLOAT_EQ(image->scale(), 2);
    ui::endImageContext();
    EXPECT_EQ(gfx::currentContext(), nullptr);
    EXPECT_EQ(ui::imageFromCurrentImageContext(), nullptr);
    ui::endImageContext();  // an extra end does nothing
}

TEST(ImageContext, RefusesSizesItCannotMake) {
    for (gfx::Size size : {gfx::Size{-1, 5}, gfx::Size{5, 1e6f}}) {
        EXPECT_FALSE(ui::beginImageContext(size, false, 1));
        EXPECT_EQ(gfx::currentContext(), nullptr);
    }
    EXPECT_FALSE(ui::beginImageContext({5, 5}, false, 0));
}

}  // namespace
