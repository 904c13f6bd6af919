// Vector drawing on bitmap contexts: filled and stroked paths with
// anti-aliased edges, fill rules, clipping, gradients and the global alpha;
// paths cut into polygons for the compositor's clip masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/testing/Clips.h"

namespace {

using gfx::AlphaInfo;
using gfx::ColorSpace;
using gfx::Point;
using gfx::Rect;

core::Ref<gfx::BitmapContext> rgba(int w, int h) {
    return gfx::BitmapContext::create(nullptr, w, h, 8, w * 4, ColorSpace::RGB, AlphaInfo::PremultipliedLast);
}
core::Ref<gfx::BitmapContext> mask(int w, int h) {
    return gfx::BitmapContext::create(nullptr, w, h, 8, w, ColorSpace::None, AlphaInfo::Only);
}
// Alpha of the pixel in device column x, memory row `row` (top first).
int alphaAt(gfx::BitmapContext* c, int x, int row) {
    return c->data()[row * c->bytesPerRow() + x * c->bytesPerPixel() + c->bytesPerPixel() - 1];
}
long totalAlpha(gfx::BitmapContext* c) {
    long sum = 0;
    for (int y = 0; y < c->height(); ++y)
        for (int x = 0; x < c->width(); ++x) sum += alphaAt(c, x, y);
    return sum;
}

TEST(PathDrawing, FilledRectangleCoversWholePixelsAndSharesEdgePixels) {
    auto c = mask(10, 10);
    // User x 2..5.5, y 1..4: device rows 6..8 (y up → rows top first).
    c->addRect(Rect{{2, 1}, {3.5f, 3}});
    c->fillPath();
    EXPECT_EQ(alphaAt(c.get(), 2, 7), 255);
    EXPECT_EQ(alphaAt(c.get(), 4, 6), 255);
    EXPECT_EQ(alphaAt(c.get(), 1, 7), 0);
    EXPECT_EQ(alphaAt(c.get(), 3, 5), 0);
    EXPECT_EQ(alphaAt(c.get(), 3, 9), 0);
    EXPECT_NEAR(alphaAt(c.get(), 5, 7), 128, 2);    // half of the column inside: anti-aliased
    EXPECT_TRUE(c->currentDevicePath().isEmpty());  // filling consumed the path
}

TEST(PathDrawing, DiscHasSoftEdgesAndItsArea) {
    auto c = mask(40, 40);
    c->addEllipseInRect(Rect{{5, 5}, {30, 30}});
    c->fillPath();
    EXPECT_EQ(alphaAt(c.get(), 20, 20), 255);
    EXPECT_EQ(alphaAt(c.get(), 6, 6), 0);
    int partial = 0;
    for (int x = 0; x < 40; ++x) {
        const int a = alphaAt(c.get(), x, 20);
        if (a > 0 && a < 255) ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_NEAR(static_cast<double>(totalAlpha(c.get())) / 255.0, M_PI * 15 * 15, 6.0);
}

TEST(PathDrawing, FillRulesTellHolesApart) {
    for (auto [rule, holeAlpha] :
         {std::pair{gfx::FillRule::EvenOdd, 0}, std::pair{gfx::FillRule::NonZero, 255}}) {
        auto c = mask(20, 20);
        c->addRect(Rect{{2, 2}, {16, 16}});
        c->addRect(Rect{{6, 6}, {8, 8}});  // same direction as the outer one
        c->fillPath(rule);
        EXPECT_EQ(alphaAt(c.get(), 10, 10), holeAlpha);
        EXPECT_EQ(alphaAt(c.get(), 3, 10), 255);
    }
}

TEST(PathDrawing, StrokeFollowsWidthAndCap) {
    struct Case {
        gfx::LineCap cap;
        int alphaBeyondEnd;
    };
    for (Case k : {Case{gfx::LineCap::Butt, 0}, Case{gfx::LineCap::Square, 255}}) {
        auto c = mask(20, 10);
        c->setLineWidth(2);
        c->setLineCap(k.cap);
        c->moveToPoint(4, 5);
        c->addLineToPoint(16, 5);
        c->strokePath();
        // User y 4..6 → rows 4 and 5, both full; rows 3 and 6 empty.
        EXPECT_EQ(alphaAt(c.get(), 10, 4), 255);
        EXPECT_EQ(alphaAt(c.get(), 10, 5), 255);
        EXPECT_EQ(alphaAt(c.get(), 10, 3), 0);
        EXPECT_EQ(alphaAt(c.get(), 10, 6), 0);
        EXPECT_EQ(alphaAt(c.get(), 3, 4), k.alphaBeyondEnd);
        EXPECT_EQ(alphaAt(c.get(), 17, 5), 0);
    }
}

TEST(PathDrawing, StrokedSubpathsThatNeverLeaveTheirStartAreLeftOut) {
    // Between two lines: a segment of no length, one shorter than the
    // stroker's 1/64 of a pixel, and a curve whose points all coincide.
    for (gfx::LineJoin join : {gfx::LineJoin::Miter, gfx::LineJoin::Round}) {
        auto c = mask(20, 10);
        c->setLineWidth(2);
        c->setLineJoin(join);
        c->moveToPoint(2, 2);
        c->addLineToPoint(18, 2);
        c->moveToPoint(10, 5);
        c->addLineToPoint(10, 5);
        c->moveToPoint(12, 5);
        c->addLineToPoint(12.001f, 5);
        c->addLineToPoint(12, 5.001f);
        c->moveToPoint(6, 5);
        c->addCurveToPoint(6, 5, 6, 5, 6, 5);
        c->moveToPoint(2, 8);
        c->addLineToPoint(18, 8);
        c->strokePath();
        EXPECT_EQ(alphaAt(c.get(), 10, 7), 255);  // user y 1..3: rows 7 and 8
        EXPECT_EQ(alphaAt(c.get(), 10, 1), 255);  // user y 7..9: rows 1 and 2
        EXPECT_EQ(alphaAt(c.get(), 10, 4), 0);
        EXPECT_EQ(alphaAt(c.get(), 12, 4), 0);
    }
}

TEST(PathDrawing, ClosedStrokeIsARingAndScalesWithTheTransform) {
    auto c = mask(40, 40);
    c->scaleCTM(2, 2);  // a 1-unit line becomes 2 pixels wide
    c->addRect(Rect{{5, 5}, {10, 10}});
    c->strokePath();
    EXPECT_EQ(alphaAt(c.get(), 20, 20), 0);    // inside the ring
    EXPECT_EQ(alphaAt(c.get(), 10, 20), 255);  // on the left side: device x 9..11
    EXPECT_EQ(alphaAt(c.get(), 9, 20), 255);
    EXPECT_EQ(alphaAt(c.get(), 8, 20), 0);
    EXPECT_EQ(alphaAt(c.get(), 9, 9), 255);  // the corner is joined
}

TEST(PathDrawing, ColoursBlendOverWhatIsThere) {
    auto c = rgba(10, 10);
    c->setFillColor({0, 0, 1, 1});
    c->fillRect(Rect{{0, 0}, {10, 10}});
    c->setFillColor({1, 0, 0, 1});
    c->setAlpha(0.5f);
    c->addRect(Rect{{0, 0}, {10, 10}});
    c->fillPath();
    const uint8_t* p = c->data() + 5 * c->bytesPerRow() + 5 * 4;
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 127, 1);
    EXPECT_EQ(p[3], 255);
}

TEST(PathDrawing, ClipLimitsEveryPainterUntilRestored) {
    auto c = mask(20, 20);
    c->saveGState();
    c->addEllipseInRect(Rect{{0, 0}, {20, 20}});
    c->clip();
    c->fillRect(Rect{{0, 0}, {20, 20}});
    EXPECT_EQ(alphaAt(c.get(), 10, 10), 255);
    EXPECT_EQ(alphaAt(c.get(), 0, 0), 0);
    c->clipToRect(Rect{{0, 0}, {10, 20}});  // clips intersect: the left half-disc
    c->addRect(Rect{{0, 0}, {20, 20}});
    c->restoreGState();
    c->fillPath();  // the path outlives the restore, the clip does not
    EXPECT_EQ(alphaAt(c.get(), 0, 0), 255);

    auto d = mask(20, 20);
    d->clipToRect(Rect{{0, 0}, {10, 20}});
    d->addEllipseInRect(Rect{{0, 0}, {20, 20}});
    d->clip();
    d->fillRect(Rect{{0, 0}, {20, 20}});
    EXPECT_EQ(alphaAt(d.get(), 5, 10), 255);
    EXPECT_EQ(alphaAt(d.get(), 15, 10), 0);
}

TEST(PathDrawing, ClipsPaintExactlyTheirIntersectionWithTheCanvasForEveryPainter) {
    const struct {
        const char* what;
        std::vector<Rect> clips;  // clipped in turn (user space, y up)
        Rect painted;             // in device columns and memory rows; empty for nothing
    } cases[] = {
        {"a small box inside", {Rect{{10, 10}, {5, 5}}}, Rect{{10, 25}, {5, 5}}},
        {"partly outside the canvas", {Rect{{-5, -5}, {10, 10}}}, Rect{{0, 35}, {5, 5}}},
        {"wholly outside the canvas", {Rect{{50, 50}, {5, 5}}}, Rect{{0, 0}, {0, 0}}},
        {"two that cross", {Rect{{0, 0}, {20, 20}}, Rect{{10, 10}, {20, 20}}}, Rect{{10, 20}, {10, 10}}},
        {"two apart", {Rect{{0, 0}, {5, 5}}, Rect{{20, 20}, {5, 5}}}, Rect{{0, 0}, {0, 0}}},
    };
    const gfx::Gradient white{{{0, gfx::Color::white()}, {1, gfx::Color::white()}}};
    for (const auto& c : cases) {
        for (const bool gradient : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (gradient ? ", a gradient" : ", a filled rectangle"));
            auto canvas = mask(40, 40);
            for (const Rect& r : c.clips) canvas->clipToRect(r);
            if (gradient) {
                canvas->drawLinearGradient(white, Point{0, 0}, Point{40, 0});
            } else {
                canvas->fillRect(Rect{{0, 0}, {40, 40}});
            }
            for (int row = 0; row < 40; ++row) {
                for (int x = 0; x < 40; ++x) {
                    const float cx = static_cast<float>(x), cy = static_cast<float>(row);
                    const bool inside = cx >= c.painted.minX() && cx < c.painted.maxX() &&
                                        cy >= c.painted.minY() && cy < c.painted.maxY();
                    ASSERT_EQ(alphaAt(canvas.get(), x, row), inside ? 255 : 0)
                        << "column " << x << " row " << row;
                }
            }
        }
    }
}

TEST(PathDrawing, AClipSetAgainIsTheClipAFreshContextMakes) {
    // A context remembers the clips it made; each case clips, paints and
    // restores (`earlier`), then clips again (`last`, each step under its own
    // transform) and fills everything. The picture must be what a fresh
    // context makes from `last` alone.
    struct Step {
        Rect shape;
        bool ellipse;
        Point offset;  // translation before the shape is added
        gfx::FillRule rule;
    };
    const Rect disc{{2, 2}, {14, 14}}, bar{{0, 6}, {20, 6}};
    const auto nonZero = gfx::FillRule::NonZero, evenOdd = gfx::FillRule::EvenOdd;
    const struct {
        const char* what;
        std::vector<std::vector<Step>> earlier;
        std::vector<Step> last;
    } cases[] = {
        {"the same disc again", {{{disc, true, {0, 0}, nonZero}}}, {{disc, true, {0, 0}, nonZero}}},
        {"the disc again inside a bar",
         {{{disc, true, {0, 0}, nonZero}}},
         {{bar, false, {0, 0}, nonZero}, {disc, true, {0, 0}, nonZero}}},
        {"the disc again, moved", {{{disc, true, {0, 0}, nonZero}}}, {{disc, true, {3, 1}, nonZero}}},
        {"the disc again, alone after a bar",
         {{{bar, false, {0, 0}, nonZero}, {disc, true, {0, 0}, nonZero}}},
         {{disc, true, {0, 0}, nonZero}}},
        {"the same shape, another rule", {{{disc, true, {0, 0}, nonZero}}}, {{disc, true, {0, 0}, evenOdd}}},
    };
    const auto clipTo = [](gfx::BitmapContext& c, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            c.saveGState();
            c.translateCTM(step.offset.x, step.offset.y);
            if (step.ellipse) {
                c.addEllipseInRect(step.shape);
                c.addEllipseInRect(step.shape.insetBy(4, 4));  // a hole by the even-odd rule
            } else {
                c.addRect(step.shape);
            }
            c.restoreGState();  // the path is kept in device space
            c.clip(step.rule);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto used = mask(20, 20);
        for (const std::vector<Step>& steps : c.earlier) {
            used->saveGState();
            clipTo(*used, steps);
            used->fillRect(Rect{{0, 0}, {20, 20}});
            used->restoreGState();
        }
        std::fill_n(used->data(), 20 * 20, uint8_t(0));
        clipTo(*used, c.last);
        used->fillRect(Rect{{0, 0}, {20, 20}});
        auto fresh = mask(20, 20);
        clipTo(*fresh, c.last);
        fresh->fillRect(Rect{{0, 0}, {20, 20}});
        ASSERT_TRUE(std::equal(used->data(), used->data() + 400, fresh->data()));
    }
}

TEST(PathDrawing, LinearGradientRunsAlongItsAxisAndPadsBeyond) {
    auto c = rgba(20, 4);
    gfx::Gradient g{{{0, gfx::Color::black()}, {1, gfx::Color::white()}}};
    c->drawLinearGradient(g, Point{5, 0}, Point{15, 0});
    auto red = [&](int x) { return int(c->data()[x * 4]); };
    EXPECT_EQ(red(0), 0);
    EXPECT_EQ(red(19), 255);
    EXPECT_NEAR(red(10), 140, 2);  // pixel centre 10.5 is 55 % along
    for (int x = 1; x < 20; ++x) EXPECT_GE(red(x), red(x - 1));
    EXPECT_EQ(c->data()[3], 255);
}

TEST(PathDrawing, AGradientDownTheCanvasPaintsEachRowAsTheSameGradientAcrossPaintsItsColumn) {
    // Device rows 5 → 15 (user y 15 → 5, y up) against columns 5 → 15, with
    // translucent stops over a translucent ground: a row is painted as one
    // colour, a column of the other pixel by pixel, and the bytes must agree.
    gfx::Gradient g{
        {{0, gfx::Color{1, 0, 0, 0.2f}}, {0.5f, gfx::Color{0, 1, 0, 0.9f}}, {1, gfx::Color::white()}}};
    auto across = rgba(20, 3), down = rgba(3, 20);
    for (auto* c : {across.get(), down.get()}) {
        c->setFillColor(gfx::Color{0, 0, 1, 0.5f});
        c->fillRect(Rect{{0, 0}, {20, 20}});
    }
    across->drawLinearGradient(g, Point{5, 0}, Point{15, 0});
    down->drawLinearGradient(g, Point{0, 15}, Point{0, 5});
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 3; ++j) {
            const uint8_t* a = across->data() + j * across->bytesPerRow() + i * 4;
            const uint8_t* d = down->data() + i * down->bytesPerRow() + j * 4;
            ASSERT_TRUE(std::equal(a, a + 4, d)) << "position " << i << ", line " << j;
        }
}

TEST(PathDrawing, RadialGradientFallsOffWithDistanceInsideTheClip) {
    auto c = mask(21, 21);
    gfx::Gradient g{{{0, gfx::Color::white()}, {1, gfx::Color::clear()}}};
    c->addRect(Rect{{0, 0}, {21, 10}});  // lower half only
    c->clip();
    c->drawRadialGradient(g, Point{10.5f, 10.5f}, 2, 10);
    EXPECT_EQ(alphaAt(c.get(), 10, 10), 0);    // the centre row lies outside the clip
    EXPECT_EQ(alphaAt(c.get(), 10, 11), 255);  // within r0
    EXPECT_NEAR(alphaAt(c.get(), 10, 17), 255 * (1 - (7.0 - 2) / 8), 2);  // 7 from the centre
    EXPECT_EQ(alphaAt(c.get(), 0, 20), 0);                                // beyond r1
}

TEST(PathDrawing, CurvesStayInsideTheirControlHull) {
    auto c = mask(30, 30);
    c->moveToPoint(2, 2);
    c->addCurveToPoint(2, 28, 28, 28, 28, 2);
    c->addQuadCurveToPoint(15, -5, 2, 2);
    c->closePath();
    const Rect box = c->currentDevicePath().boundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 2);
    c->fillPath();
    EXPECT_EQ(alphaAt(c.get(), 15, 15), 255);  // under the arch
    EXPECT_EQ(alphaAt(c.get(), 15, 3), 0);     // above its top (y 21.5)
    EXPECT_EQ(alphaAt(c.get(), 1, 15), 0);
}

TEST(PathDrawing, ArcToPointRoundsACorner) {
    auto c = mask(20, 20);
    c->moveToPoint(2, 2);
    c->addArcToPoint(18, 2, 18, 18, 8);  // the lower-right corner, radius 8: centre (10, 10)
    c->addLineToPoint(18, 18);
    c->addLineToPoint(2, 18);
    c->closePath();
    c->fillPath();
    EXPECT_EQ(alphaAt(c.get(), 17, 17), 0);    // user (17.5, 2.5): cut off by the arc
    EXPECT_EQ(alphaAt(c.get(), 10, 16), 255);  // user (10.5, 3.5): inside
    EXPECT_EQ(alphaAt(c.get(), 17, 9), 255);   // above the arc's end at (18, 10)
    int partial = 0;                           // the arc's edge is anti-aliased
    for (int x = 12; x < 20; ++x) partial += alphaAt(c.get(), x, 15) > 0 && alphaAt(c.get(), x, 15) < 255;
    EXPECT_GE(partial, 1);

    auto straight = mask(20, 20);  // in line: a plain line to the corner point
    straight->moveToPoint(2, 2);
    straight->addArcToPoint(10, 2, 18, 2, 5);
    gfx::Point end;
    ASSERT_TRUE(straight->currentDevicePath().currentPoint(&end));
    EXPECT_FLOAT_EQ(end.x, 10);
    EXPECT_FLOAT_EQ(end.y, 18);  // device rows run down: user y 2 is device y 18
}

}  // namespace

// A 2×1 image, black then white, stretched over 8 device pixels: nearest
// sampling gives two flat halves; bilinear a ramp between the texel centres
// (device x 2 and 6), flat outside them.
TEST(ImageSampling, BilinearRampsBetweenTexelCentresAndClampsAtTheEdges) {
    const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(texels, 2, 1);
    struct Case {
        gfx::InterpolationQuality quality;
        double (*level)(double u);  // 0..1 at texel coordinate u (0..2)
    };
    const Case cases[] = {
        {gfx::InterpolationQuality::None, [](double u) { return u < 1 ? 0.0 : 1.0; }},
        {gfx::InterpolationQuality::Bilinear, [](double u) { return std::clamp(u - 0.5, 0.0, 1.0); }},
    };
    for (const Case& k : cases) {
        auto c = rgba(8, 1);
        c->setInterpolationQuality(k.quality);
        c->drawImage(Rect{{0, 0}, {8, 1}}, image.get());
        for (int x = 0; x < 8; ++x) {
            const double analytic = k.level((x + 0.5) / 4.0) * 255;
            EXPECT_NEAR(c->data()[x * 4], analytic, 1) << "x " << x << " quality " << int(k.quality);
            EXPECT_EQ(c->data()[x * 4 + 3], 255);
        }
    }
}

TEST(ImageSampling, BilinearBlendsPremultipliedSoTransparentTexelsAddNoColour) {
    // Opaque red beside fully transparent green: halfway the colour stays
    // pure red at half alpha, with no green fringe.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 0};
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(texels, 2, 1);
    auto c = rgba(8, 1);
    c->setInterpolationQuality(gfx::InterpolationQuality::Bilinear);
    c->drawImage(Rect{{0, 0}, {8, 1}}, image.get());
    const uint8_t* mid = c->data() + 4 * 4;  // t = 0.625
    EXPECT_NEAR(mid[3], std::round(0.375 * 255), 1);
    EXPECT_NEAR(mid[0], mid[3], 1);  // premultiplied red = alpha
    EXPECT_EQ(mid[1], 0);
}

TEST(ImageSampling, TiledImageRepeatsFromItsTileInBothDirectionsInsideTheClip) {
    // A 2×2 checker (red, blue / blue, red, rows top first) tiled with 4×4
    // tiles anchored at user (1, 1) over a 12×12 context clipped to x < 10.
    const uint8_t red[] = {255, 0, 0, 255}, blue[] = {0, 0, 255, 255};
    std::vector<uint8_t> texels;
    for (const uint8_t* t : {red, blue, blue, red}) texels.insert(texels.end(), t, t + 4);
    core::Ref<gfx::Image> image = gfx::Image::imageWithRGBA(texels.data(), 2, 2);
    auto c = rgba(12, 12);
    c->clipToRect(Rect{{0, 0}, {10, 12}});
    c->drawTiledImage(Rect{{1, 1}, {4, 4}}, image.get());
    for (int row = 0; row < 12; ++row)
        for (int x = 0; x < 12; ++x) {
            const uint8_t* p = c->data() + row * c->bytesPerRow() + x * 4;
            if (x >= 10) {
                EXPECT_EQ(p[3], 0) << x << "," << row;
                continue;
            }
            // User y = 11.5 − row; texel row counts down from the tile's top.
            const double uy = 11.5 - row, ux = x + 0.5;
            const int tx = int(std::floor((ux - 1) / 2)) & 1;
            const int ty = int(std::floor((5 - uy) / 2)) & 1;
            const bool isRed = tx == ty;
            EXPECT_EQ(p[0], isRed ? 255 : 0) << x << "," << row;
            EXPECT_EQ(p[2], isRed ? 0 : 255) << x << "," << row;
        }
}

TEST(ImageSampling, ImagesBlendThroughTheClipAndTheAlphaAsTheirCoverageSays) {
    // A 4×4 picture of varied colours and alphas drawn into (2, 2, 20, 20) of
    // a 24×24 canvas, each texel 5×5 pixels. Every pixel must be the
    // source-over blend of its texel weighted by the clip's coverage there
    // (read from the same clips filled white into a mask) times the alpha,
    // within the blend's roundings (the texel's share, the pixel's and the
    // weight's alpha: half a level each).
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) {
        const uint8_t alphas[] = {255, 200, 128, 31, 0};
        texels.insert(texels.end(),
                      {uint8_t(i * 16), uint8_t(255 - i * 13), uint8_t(i * 7 % 256), alphas[i % 5]});
    }
    core::Ref<gfx::Image> image =
        gfx::Image::imageWithRGBA(texels.data(), 4, 4, ColorSpace::RGB, AlphaInfo::Last);
    using gfx::testing::TestClip;
    const struct {
        const char* what;
        std::vector<TestClip> clips;  // user space, y up
        float alpha;
        AlphaInfo layout;
    } cases[] = {
        {"no clip, alpha 1", {}, 1, AlphaInfo::PremultipliedLast},
        {"no clip, alpha 0.37", {}, 0.37f, AlphaInfo::PremultipliedLast},
        {"a disc inside", {{true, Rect{{4, 4}, {16, 16}}}}, 1, AlphaInfo::PremultipliedLast},
        {"a disc past the canvas's left edge, faded",
         {{true, Rect{{-6, 3}, {20, 20}}}},
         0.6f,
         AlphaInfo::PremultipliedLast},
        {"a disc starting right of the picture's left edge, faded",
         {{true, Rect{{9, -5}, {18, 18}}}},
         0.81f,
         AlphaInfo::PremultipliedLast},
        {"a rectangle crossing a disc",
         {{true, Rect{{0, 0}, {24, 24}}}, {false, Rect{{7.5f, 3}, {9, 30}}}},
         0.5f,
         AlphaInfo::PremultipliedLast},
        {"a disc on an opaque canvas, faded",
         {{true, Rect{{4, 4}, {16, 16}}}},
         0.45f,
         AlphaInfo::NoneSkipLast},
        {"alpha 0", {}, 0, AlphaInfo::PremultipliedLast},
    };
    const int side = 24;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto coverage = mask(side, side);
        auto canvas = gfx::BitmapContext::create(nullptr, side, side, 8, side * 4, ColorSpace::RGB, c.layout);
        canvas->setFillColor({0.1f, 0.3f, 0.9f, 0.8f});  // what the picture blends over
        canvas->fillRect(Rect{{0, 0}, {side, side}});
        const std::vector<uint8_t> under(canvas->data(), canvas->data() + side * side * 4);
        gfx::testing::setClips({coverage.get(), canvas.get()}, c.clips);
        coverage->fillRect(Rect{{0, 0}, {side, side}});
        canvas->setAlpha(c.alpha);
        canvas->drawImage(Rect{{2, 2}, {20, 20}}, image.get());
        for (int row = 0; row < side; ++row) {
            for (int x = 0; x < side; ++x) {
                const size_t at = size_t(row * side + x) * 4;
                const uint8_t* got = canvas->data() + at;
                const uint8_t* before = under.data() + at;
                const bool onPicture = x >= 2 && x < 22 && row >= 2 && row < 22;
                const int weight = onPicture
                                       ? int(std::lround(static_cast<float>(alphaAt(coverage.get(), x, row)) *
                                                         std::clamp(c.alpha, 0.0f, 1.0f)))
                                       : 0;
                const uint8_t* s = texels.data() + size_t(((row - 2) / 5) * 4 + (x - 2) / 5) * 4;
                const double a = onPicture ? s[3] * weight / 255.0 : 0;  // 0..255
                for (int k = 0; k < 3; ++k) {
                    const double want = (onPicture ? s[k] * a / 255.0 : 0) + before[k] * (1 - a / 255.0);
                    ASSERT_NEAR(got[k], want, 1.5) << "channel " << k << " column " << x << " row " << row;
                }
                const double alpha =
                    c.layout == AlphaInfo::NoneSkipLast ? 255 : a + before[3] * (1 - a / 255.0);
                ASSERT_NEAR(got[3], alpha, 1.5) << "column " << x << " row " << row;
            }
        }
    }
}

TEST(PathPolygons, CurvesAreCutWithinTheToleranceAndShapesToldConvexOrNot) {
    const auto path = [](auto build) {
        gfx::Path p;
        build(p);
        return p;
    };
    const struct {
        const char* what;
        gfx::Path path;
        std::vector<uint32_t> counts;  // empty: any one subpath
        bool convex;
    } cases[] = {
        {"rectangle",
         path([](gfx::Path& p) {
             p.addRect(Rect{{0, 0}, {10, 5}});
         }),
         {4},
         true},
        {"rounded rectangle",
         path([](gfx::Path& p) {
             p.addRoundedRect(Rect{{0, 0}, {40, 30}}, 5, 5);
         }),
         {},
         true},
        {"ellipse",
         path([](gfx::Path& p) {
             p.addEllipseInRect(Rect{{0, 0}, {40, 20}});
         }),
         {},
         true},
        {"square with a hole",
         path([](gfx::Path& p) {
             p.addRect(Rect{{0, 0}, {10, 10}});
             p.addRect(Rect{{3, 3}, {4, 4}});
         }),
         {4, 4},
         false},
        {"L shape",
         path([](gfx::Path& p) {
             p.addPolygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
         }),
         {6},
         false},
        {"star (one way, twice round)",
         path([](gfx::Path& p) {
             std::vector<Point> star;
             for (int i = 0; i < 5; ++i) {
                 const float a = float(i) * 4 * float(M_PI) / 5;
                 star.push_back({10 * std::cos(a), 10 * std::sin(a)});
             }
             p.addPolygon(star);
         }),
         {5},
         false},
        {"a line encloses nothing",
         path([](gfx::Path& p) {
             p.addPolygon({{0, 0}, {5, 5}});
         }),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const gfx::PathPolygons polygons = c.path.polygons(0.05f);
        if (!c.counts.empty()) {
            EXPECT_EQ(polygons.counts, c.counts);
        }
        EXPECT_EQ(polygons.convex, c.convex);
        uint32_t total = 0;
        for (uint32_t n : polygons.counts) total += n;
        EXPECT_EQ(total, polygons.points.size());
    }
    EXPECT_TRUE(gfx::Path().polygons(0.05f).box.isNull());

    // A circle of radius 20: every cut point on it, every chord's middle
    // within the tolerance of it, and no more points than the tolerance needs.
    for (float tolerance : {0.5f, 0.05f}) {
        gfx::Path circle;
        circle.addEllipseInRect(Rect{{-20, -20}, {40, 40}});
        const gfx::PathPolygons p = circle.polygons(tolerance);
        ASSERT_EQ(p.counts.size(), 1u);
        const size_t n = p.points.size();
        for (size_t i = 0; i < n; ++i) {
            const Point a = p.points[i], b = p.points[(i + 1) % n];
            EXPECT_NEAR(std::hypot(a.x, a.y), 20, 0.02);  // the cubic's own error
            EXPECT_GT(std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2), 20 - tolerance - 0.02);
        }
        // A chord of a circle deviates r(1 - cos(θ/2)): n ≥ π / acos(1 - tol/r).
        EXPECT_LE(double(n), 2.5 * M_PI / std::acos(1 - double(tolerance) / 20));
        EXPECT_EQ(p.box, (Rect{{-20, -20}, {40, 40}}));
    }
}
