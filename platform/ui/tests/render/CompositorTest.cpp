// The compositor through the headless driver: blending down the tree,
// skipping, scissor and stencil clipping, clip shapes masked in the
// stencil, images by content mode and nine
// slices, pattern backgrounds, backing stores (ink, re-raster, freeing,
// large ones drawn in bands, only views on the screen kept, kept ones drawn over, pictures shared by key,
// an opaque shared picture replacing what it covers, none for an empty label), letterboxing, the frame timer
// and a list that keeps its memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/ui/animation/AnimationEngine.h"
#include "platform/ui/animation/FrameTimer.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/render/KeptStore.h"
#include "platform/ui/render/SharedPicture.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::Color;
using ui::View;

using ui::testing::channel;

::testing::AssertionResult near(uint32_t actual, int r, int g, int b) {
    const int got[3] = {channel(actual, 0), channel(actual, 1), channel(actual, 2)};
    const int want[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 2)
            return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2]
                                                 << "), want (" << r << "," << g << "," << b << ")";
    return ::testing::AssertionSuccess();
}

using ui::testing::coloured;

class Composing : public ::testing::Test {
protected:
    explicit Composing(ui::testing::DriverOptions options = {}) : ui_(options) {
        window_ = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window_->setBackgroundColor(Color::blackColor());
        window_->makeKeyAndVisible();
    }
    ui::testing::Driver ui_;
    Ref<ui::Window> window_;
};

TEST_F(Composing, AlphaMultipliesDownTheTreeAndInvisibleSubtreesAreSkipped) {
    coloured(window_.get(), makeRect(0, 0, 100, 100), Color::redColor());
    coloured(window_.get(), makeRect(0, 0, 200, 50), Color::colorWithWhite(1, 0.5f));  // red under half white
    Ref<View> half = coloured(window_.get(), makeRect(0, 200, 100, 100), Color::colorWithRed(0, 0, 1, 1));
    half->setAlpha(0.5f);
    coloured(half.get(), makeRect(50, 0, 50, 50), Color::greenColor());  // its alpha is 0.5 too
    Ref<View> hidden = coloured(window_.get(), makeRect(200, 200, 50, 50), Color::whiteColor());
    hidden->setHidden(true);
    coloured(hidden.get(), makeRect(0, 0, 10, 10), Color::whiteColor());
    Ref<View> faint = coloured(window_.get(), makeRect(200, 300, 50, 50), Color::whiteColor());
    faint->setAlpha(0.003f);
    coloured(faint.get(), makeRect(0, 0, 10, 10), Color::whiteColor())->setAlpha(1);
    ui_.frame();

    EXPECT_TRUE(near(ui_.pixel(10, 10), 255, 128, 128));
    EXPECT_TRUE(near(ui_.pixel(150, 10), 128, 128, 128));
    EXPECT_TRUE(near(ui_.pixel(10, 60), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(10, 210), 0, 0, 128));
    EXPECT_TRUE(near(ui_.pixel(60, 210), 0, 128, 64));  // green at 0.5 over blue at 0.5
    EXPECT_TRUE(near(ui_.pixel(205, 205), 0, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(205, 305), 0, 0, 0));
}

TEST_F(Composing, ClipsUseTheScissorWhenAlignedAndTheStencilWhenTurned) {
    // Left: an aligned clipping parent; right: the same turned by 30°.
    for (int turned = 0; turned < 2; ++turned) {
        Ref<View> clip =
            coloured(window_.get(), makeRect(turned ? 180 : 20, 100, 100, 100), Color::blueColor());
        clip->setClipsToBounds(true);
        if (turned) clip->setTransform(gfx::AffineTransform::makeRotation(float(M_PI / 6)));
        coloured(clip.get(), makeRect(-50, -50, 300, 300),
                 Color::redColor());  // covers far beyond the parent
        // A non-clipping parent lets its child out.
        coloured(window_.get(), makeRect(20, 300, 10, 10), Color::greenColor());
    }
    Ref<View> open = coloured(window_.get(), makeRect(100, 300, 20, 20), Color::blueColor());
    coloured(open.get(), makeRect(30, 0, 20, 20), Color::greenColor());
    ui_.frame();

    EXPECT_TRUE(near(ui_.pixel(70, 150), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(21, 101), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(19, 150), 0, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(70, 99), 0, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(121, 150), 0, 0, 0));
    // Turned: the centre is red; the unturned square's corners are outside
    // the turned one; a point of the turned square beyond the unturned box is red.
    EXPECT_TRUE(near(ui_.pixel(230, 150), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(182, 102), 0, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(278, 198), 0, 0, 0));
    const float r = 50 * std::sqrt(2.0f) - 3;  // along the turned diagonal, inside
    EXPECT_TRUE(near(ui_.pixel(230 + r * std::cos(float(M_PI / 4 + M_PI / 6)),
                               150 + r * std::sin(float(M_PI / 4 + M_PI / 6))),
                     255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(140, 305), 0, 255, 0));  // outside its non-clipping parent
}

TEST_F(Composing, ClipShapesMaskTheSubtreeAndLeaveTheStencilAsTheyFoundIt) {
    // Three 100-point views with a red child far beyond them, each clipped to
    // a shape: a rounded rectangle (radius 20), the same turned by 30°, and a
    // ring (a square with a square hole: the even-odd inside).
    const auto masked = [&](float x, float y, const gfx::Path& shape, float turn) {
        Ref<View> clip = coloured(window_.get(), makeRect(x, y, 100, 100), Color::blueColor());
        clip->setBackgroundColor(std::nullopt);
        clip->setClipPath(&shape);
        if (turn != 0) clip->setTransform(gfx::AffineTransform::makeRotation(turn));
        coloured(clip.get(), makeRect(-50, -50, 300, 300), Color::redColor());
        return clip;
    };
    gfx::Path rounded;
    rounded.addRoundedRect(makeRect(0, 0, 100, 100), 20, 20);
    gfx::Path ring;
    ring.addRect(makeRect(0, 0, 100, 100));
    ring.addRect(makeRect(30, 30, 40, 40));
    masked(20, 100, rounded, 0);
    masked(180, 100, rounded, float(M_PI / 6));
    masked(20, 300, ring, 0);
    // Nested: the ring inside a rounded rectangle of radius 40.
    gfx::Path wide;
    wide.addRoundedRect(makeRect(0, 0, 100, 100), 40, 40);
    Ref<View> outer = View::viewWithFrame(makeRect(180, 300, 100, 100));
    outer->setClipPath(&wide);
    window_->addSubview(outer.get());
    Ref<View> inner = View::viewWithFrame(makeRect(0, 0, 100, 100));
    inner->setClipPath(&ring);
    outer->addSubview(inner.get());
    coloured(inner.get(), makeRect(-50, -50, 300, 300), Color::redColor());
    // Drawn after the masks: a turned clipping view over the ring's middle
    // (its stencil pass sees only what the masks left behind) with a green
    // child far beyond it.
    Ref<View> turned = coloured(window_.get(), makeRect(50, 330, 40, 40), Color::blueColor());
    turned->setClipsToBounds(true);
    turned->setTransform(gfx::AffineTransform::makeRotation(float(M_PI / 4)));
    coloured(turned.get(), makeRect(-100, -100, 300, 300), Color::greenColor());
    ui_.frame();

    const struct {
        float x, y;
        int r, g, b;
        const char* what;
    } cases[] = {
        {70, 150, 255, 0, 0, "rounded: centre inside"},
        {70, 101, 255, 0, 0, "rounded: middle of the top edge inside"},
        {22, 102, 0, 0, 0, "rounded: corner pixel outside"},
        {117, 197, 0, 0, 0, "rounded: bottom-right corner outside"},
        {70, 99, 0, 0, 0, "rounded: above the view"},
        {230, 150, 255, 0, 0, "turned: centre inside"},
        {30, 310, 255, 0, 0, "ring: inside the ring"},
        {70, 315, 255, 0, 0, "ring: top band"},
        {52, 332, 0, 0, 0, "ring: in the hole, outside the diamond"},
        {70, 350, 0, 255, 0, "ring: the turned view's middle"},
        {22, 302, 255, 0, 0, "ring: corner (square corners)"},
        {185, 305, 0, 0, 0, "nested: the ring's corner outside the rounded rectangle"},
        {230, 303, 255, 0, 0, "nested: the ring's top band inside both"},
        {182, 350, 255, 0, 0, "nested: the ring's left band inside both"},
        {230, 350, 0, 0, 0, "nested: the ring's hole"},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(ui_.pixel(c.x, c.y), c.r, c.g, c.b)) << c.what;
    // Turned: along the turned diagonal, inside before the rounded corner and
    // outside in it (a square clip would show red at both).
    const float angle = float(M_PI / 4 + M_PI / 6);
    const auto along = [&](float d) {
        return ui_.pixel(230 + d * std::cos(angle), 150 + d * std::sin(angle));
    };
    EXPECT_TRUE(near(along(55), 255, 0, 0));
    EXPECT_TRUE(near(along(68), 0, 0, 0));
}

TEST_F(Composing, StretchableImagesKeepTheirCapsAndPatternsRepeat) {
    // 5 × 5: a red border of 2 texels around a green centre texel; caps 2, 2.
    const assets::Bytes px = assets::pattern(5, 5, [](int x, int y) {
        return x == 2 && y == 2 ? assets::Rgba{0, 255, 0, 255} : assets::Rgba{255, 0, 0, 255};
    });
    Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(px.data(), 5, 5);
    Ref<ui::Image> image = ui::Image::withImage(pixels.get())->stretchable(2, 2);
    Ref<ui::ImageView> view = ui::ImageView::imageViewWithImage(image.get());
    view->setFrame(makeRect(10, 10, 100, 60));
    window_->addSubview(view.get());

    // A 2 × 2 checker pattern, white and blue, as a background.
    const assets::Bytes checker = assets::pattern(2, 2, [](int x, int y) {
        return (x + y) % 2 ? assets::Rgba{0, 0, 255, 255} : assets::Rgba{255, 255, 255, 255};
    });
    Ref<gfx::Image> checkerPixels = gfx::Image::imageWithRGBA(checker.data(), 2, 2);
    coloured(window_.get(), makeRect(200, 10, 40, 40),
             Color::colorWithPatternImage(ui::Image::withImage(checkerPixels.get()).get()));
    ui_.frame();

    EXPECT_TRUE(near(ui_.pixel(10.5f, 10.5f), 255, 0, 0));   // a corner cap keeps its colour
    EXPECT_TRUE(near(ui_.pixel(60, 40), 0, 255, 0));         // the stretched centre
    EXPECT_TRUE(near(ui_.pixel(109.5f, 69.5f), 255, 0, 0));  // the far corner
    EXPECT_TRUE(near(ui_.pixel(60, 10.5f), 255, 0, 0));      // the top edge stretched along
    EXPECT_TRUE(near(ui_.pixel(11, 40), 255, 0, 0));         // the left cap, 2 points wide
    EXPECT_TRUE(near(ui_.pixel(12.5f, 40), 0, 255, 0));      // and the stretched cell right after it
    // Texel (0,0) white, (1,0) blue, repeating every 2 points from the origin.
    EXPECT_TRUE(near(ui_.pixel(200.5f, 10.5f), 255, 255, 255));
    EXPECT_TRUE(near(ui_.pixel(201.5f, 10.5f), 0, 0, 255));
    EXPECT_TRUE(near(ui_.pixel(236.5f, 46.5f), 255, 255, 255));
    EXPECT_TRUE(near(ui_.pixel(237.5f, 46.5f), 0, 0, 255));
}

TEST_F(Composing, ContentModesPlaceTheImage) {
    struct Case {
        ui::ContentMode mode;
        gfx::Rect expected;  // in a 100 × 50 view at (0, 0), for a 20 × 10 image
    };
    const Case cases[] = {
        {ui::ContentMode::ScaleToFill, makeRect(0, 0, 100, 50)},
        {ui::ContentMode::ScaleAspectFit, makeRect(0, 0, 100, 50)},
        {ui::ContentMode::Center, makeRect(40, 20, 20, 10)},
        {ui::ContentMode::TopLeft, makeRect(0, 0, 20, 10)},
        {ui::ContentMode::BottomRight, makeRect(80, 40, 20, 10)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ui::contentRectForMode(k.mode, {20, 10}, makeRect(0, 0, 100, 50)), k.expected)
            << int(k.mode);
    EXPECT_EQ(ui::contentRectForMode(ui::ContentMode::ScaleAspectFit, {20, 20}, makeRect(0, 0, 100, 50)),
              makeRect(25, 0, 50, 50));
    EXPECT_EQ(ui::contentRectForMode(ui::ContentMode::ScaleAspectFill, {20, 20}, makeRect(0, 0, 100, 50)),
              makeRect(0, -25, 100, 100));

    // Drawn: a centred 20 × 10 red image in a 100 × 50 view.
    const assets::Bytes red = assets::solid(20, 10, {255, 0, 0, 255});
    Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(red.data(), 20, 10);
    Ref<ui::ImageView> view = ui::ImageView::imageViewWithImage(ui::Image::withImage(pixels.get()).get());
    view->setFrame(makeRect(0, 100, 100, 50));
    view->setContentMode(ui::ContentMode::Center);
    window_->addSubview(view.get());
    ui_.frame();
    EXPECT_TRUE(near(ui_.pixel(50, 125), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(38, 125), 0, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(50, 118), 0, 0, 0));
}

// A view that counts its drawing and paints a colour over its bounds.
class Painter : public View {
public:
    static Ref<Painter> make(const gfx::Rect& frame) {
        Ref<Painter> p(new Painter);
        p->initWithFrame(frame);
        p->setDrawsContent(true);
        return p;
    }
    void drawRect(const gfx::Rect& rect) override {
        ++draws;
        gfx::BitmapContext* c = gfx::currentContext();
        c->setFillColor(colour);
        c->fillRect(
            makeRect(rect.origin.x, rect.origin.y, rect.size.width / 2, rect.size.height));  // left half
    }
    int draws = 0;
    gfx::Color colour{1, 0, 0, 1};

protected:
    Painter() = default;
};

TEST_F(Composing, BackingStoresRedrawOnlyWhenAskedAndAreFreedOffWindow) {
    Ref<Painter> p = Painter::make(makeRect(10, 10, 40, 20));
    window_->addSubview(p.get());
    ui_.frame();
    EXPECT_EQ(p->draws, 1);
    EXPECT_TRUE(near(ui_.pixel(15, 15), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(45, 15), 0, 0, 0));  // drawRect's y-down points: the left half only
    ui_.frame();
    ui_.frame();
    EXPECT_EQ(p->draws, 1);  // unchanged: not drawn again

    p->colour = {0, 0, 1, 1};
    p->setNeedsDisplay();
    ui_.frame();
    EXPECT_EQ(p->draws, 2);
    EXPECT_TRUE(near(ui_.pixel(15, 15), 0, 0, 255));
    p->setBounds(makeRect(0, 0, 60, 20));  // a new size redraws
    ui_.frame();
    EXPECT_EQ(p->draws, 3);

    EXPECT_EQ(ui_.compositor().backingStoreCount(), 1u);
    p->removeFromSuperview();
    ui_.frame();
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 0u);

    // A view of the same size takes the freed store over: it draws its own
    // picture on cleared pixels, never the last view's.
    Ref<Painter> next = Painter::make(makeRect(10, 10, 60, 20));
    next->colour = {0, 0, 0, 0};  // leaves every pixel alone
    window_->addSubview(next.get());
    ui_.frame();
    EXPECT_EQ(next->draws, 1);
    EXPECT_TRUE(near(ui_.pixel(15, 15), 0, 0, 0));
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 1u);
    next->colour = {0, 1, 0, 1};
    next->setNeedsDisplay();
    ui_.frame();
    EXPECT_TRUE(near(ui_.pixel(15, 15), 0, 255, 0));
}

// A long page: only the views the screen shows keep a store. Rows below
// the fold are not drawn until the page scrolls them into view (then they
// show at once, drawn in that frame), and the rows scrolled away let theirs
// go; a view partly on screen is drawn, and a view moved by a running
// transition is drawn wherever its model puts it.
TEST_F(Composing, OnlyViewsOnTheScreenKeepABackingStore) {
    Ref<View> page = View::viewWithFrame(makeRect(0, 0, 320, 480));
    window_->addSubview(page.get());
    std::vector<Ref<Painter>> rows;
    for (int i = 0; i < 100; ++i) {  // 40 points apart: 12 on screen
        rows.push_back(Painter::make(makeRect(0, float(40 * i), 320, 40)));
        page->addSubview(rows.back().get());
    }
    const auto drawnRows = [&] {
        int drawn = 0;
        for (const Ref<Painter>& row : rows) drawn += row->draws > 0;
        return drawn;
    };
    ui_.frame();
    EXPECT_EQ(drawnRows(), 12);
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 12u);
    EXPECT_TRUE(near(ui_.pixel(10, 470), 255, 0, 0));

    // Scrolled by half a row: the 13th shows its top half.
    page->setBounds(makeRect(0, 20, 320, 480));
    ui_.frame();
    EXPECT_EQ(drawnRows(), 13);
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 13u);
    EXPECT_TRUE(near(ui_.pixel(10, 475), 255, 0, 0));

    // Far down: the rows shown now are drawn in the frame that shows them,
    // the first ones' stores are gone.
    page->setBounds(makeRect(0, 2000, 320, 480));
    ui_.frame();
    EXPECT_EQ(rows[50]->draws, 1);
    EXPECT_EQ(rows[0]->draws, 1);
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 12u);
    EXPECT_TRUE(near(ui_.pixel(10, 5), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(200, 5), 0, 0, 0));  // the right half stays clear
    EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
}

// A painter whose store is kept across sizes (KeptStore.h).
class KeptPainter : public Painter, public ui::KeptStore {
public:
    static Ref<KeptPainter> make(const gfx::Rect& frame) {
        Ref<KeptPainter> p(new KeptPainter);
        p->initWithFrame(frame);
        p->setDrawsContent(true);
        return p;
    }

protected:
    KeptPainter() = default;
};

// A kept store drawn smaller draws over the larger one's memory and
// texture, and shows as a store of its own size would: exactly, and
// stretched (the texture past the picture samples as the picture's edge,
// not the larger picture left there). A larger picture grows them.
TEST_F(Composing, AKeptStoreShowsASmallerPictureAsAStoreOfItsOwnSizeWould) {
    const float scale = ui_.compositor().letterboxScale();
    auto bytes = [&](float w, float h) { return uint64_t(std::ceil(w * scale) * std::ceil(h * scale) * 4); };
    Ref<KeptPainter> kept = KeptPainter::make(makeRect(10, 10, 200, 200));
    kept->colour = {0, 0, 1, 1};
    window_->addSubview(kept.get());
    ui_.frame();
    const ui::Compositor::StoreWork first = ui_.compositor().storeWork();

    kept->colour = {1, 0, 0, 1};
    kept->setFrame(makeRect(10, 60, 40, 20));
    Ref<Painter> own = Painter::make(makeRect(160, 60, 40, 20));  // a store of its own size
    window_->addSubview(own.get());
    ui_.frame();
    const ui::Compositor::StoreWork smaller = ui_.compositor().storeWork();
    EXPECT_EQ(smaller.bitmapBytesMade - first.bitmapBytesMade, bytes(40, 20)) << "the other view's only";
    EXPECT_EQ(smaller.textureBytesMade - first.textureBytesMade, bytes(40, 20)) << "the other view's only";
    auto sameAsOwn = [&](const char* how) {
        int unlike = 0;
        for (float y = 30; y < 110; ++y)
            for (float x = 0; x < 100; ++x) unlike += ui_.pixel(x, y) != ui_.pixel(x + 150, y);
        EXPECT_EQ(unlike, 0) << how;
    };
    sameAsOwn("exact");
    EXPECT_TRUE(near(ui_.pixel(15, 65), 255, 0, 0));
    kept->setTransform(gfx::AffineTransform::makeScale(2.3f, 2.3f));
    own->setTransform(gfx::AffineTransform::makeScale(2.3f, 2.3f));
    ui_.frame();
    sameAsOwn("stretched");

    kept->setTransform(gfx::AffineTransform{});
    kept->setFrame(makeRect(10, 10, 250, 250));
    ui_.frame();
    const ui::Compositor::StoreWork larger = ui_.compositor().storeWork();
    EXPECT_EQ(larger.bitmapBytesMade - smaller.bitmapBytesMade, bytes(250, 250));
    EXPECT_EQ(larger.textureBytesMade - smaller.textureBytesMade, bytes(250, 250));
}

// Stripes 7 points tall down its whole height, red then blue, whatever the rect.
class Stripes : public View {
public:
    static Ref<Stripes> make(const gfx::Rect& frame) {
        Ref<Stripes> v(new Stripes);
        v->initWithFrame(frame);
        v->setDrawsContent(true);
        return v;
    }
    void drawRect(const gfx::Rect&) override {
        ++draws;
        gfx::BitmapContext* c = gfx::currentContext();
        for (int stripe = 0; stripe * 7 < int(bounds().size.height); ++stripe) {
            c->setFillColor(stripe % 2 ? gfx::Color{0, 0, 1, 1} : gfx::Color{1, 0, 0, 1});
            c->fillRect(makeRect(0, float(stripe * 7), bounds().size.width, 7));
        }
    }
    int draws = 0;

protected:
    Stripes() = default;
};

// A store past the banded size (320 × 14,000 × 4 bytes) is drawn in three
// bands, each uploaded where it belongs: the rows on either side of a band's
// edge are the picture's own; it is not drawn again on the next frame.
TEST_F(Composing, ALargeStoreIsDrawnInBandsThatMeetExactly) {
    constexpr int kBandEdge = 4667;  // 14,000 rows in three bands of 4,667
    Ref<Stripes> tall = Stripes::make(makeRect(0, float(100 - kBandEdge), 320, 14000));
    window_->addSubview(tall.get());
    ui_.frame();
    EXPECT_EQ(tall->draws, 3);
    // Rows 4,662 to 4,668 are stripe 666 (red), 4,669 starts stripe 667 (blue).
    EXPECT_TRUE(near(ui_.pixel(10, 99), 255, 0, 0)) << "the first band's last row";
    EXPECT_TRUE(near(ui_.pixel(10, 100), 255, 0, 0)) << "the second band's first row";
    EXPECT_TRUE(near(ui_.pixel(10, 101), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(10, 102), 0, 0, 255));
    ui_.frame();
    EXPECT_EQ(tall->draws, 3) << "unchanged: not drawn again";
    // The last band ends at the store's foot: rows 13,993 to 13,999 are stripe 1,999 (blue).
    tall->setFrame(makeRect(0, float(480 - 14000), 320, 14000));
    ui_.frame();
    EXPECT_TRUE(near(ui_.pixel(10, 479), 0, 0, 255));
    EXPECT_TRUE(near(ui_.pixel(10, 472), 255, 0, 0));
}

// A colour named by an object: the key of the pictures below.
class Swatch : public core::Object {
public:
    explicit Swatch(gfx::Color c) : colour(c) {}
    const gfx::Color colour;
};

// Paints its swatch's colour over its bounds, counting every view's draws
// of every picture in `draws`; shares its picture by swatch.
class SharedPainter : public View, public ui::SharedPicture {
public:
    static Ref<SharedPainter> make(const gfx::Rect& frame, Swatch* swatch, int* draws) {
        Ref<SharedPainter> p(new SharedPainter);
        p->initWithFrame(frame);
        p->setDrawsContent(true);
        p->swatch = core::keepAlive(swatch);
        p->draws_ = draws;
        return p;
    }
    std::optional<ui::SharedPictureKey> sharedPictureKey() const override {
        return ui::SharedPictureKey{swatch.get(), 0};
    }
    void drawRect(const gfx::Rect& rect) override {
        ++*draws_;
        gfx::currentContext()->setFillColor(swatch->colour);
        gfx::currentContext()->fillRect(rect);
    }
    Ref<Swatch> swatch;

protected:
    SharedPainter() = default;

private:
    int* draws_ = nullptr;
};

TEST_F(Composing, ViewsOfOneSharedPictureShowOneStoreDrawnOnce) {
    int draws = 0;
    Ref<Swatch> red(new Swatch({1, 0, 0, 1})), blue(new Swatch({0, 0, 1, 1}));
    Ref<SharedPainter> a = SharedPainter::make(makeRect(0, 0, 40, 20), red.get(), &draws);
    Ref<SharedPainter> b = SharedPainter::make(makeRect(0, 40, 40, 20), red.get(), &draws);
    Ref<SharedPainter> c = SharedPainter::make(makeRect(0, 80, 40, 20), blue.get(), &draws);
    for (View* v : {a.get(), b.get(), c.get()}) window_->addSubview(v);
    ui_.frame();
    EXPECT_EQ(draws, 2);  // red once for two views, blue once
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 2u);
    EXPECT_TRUE(near(ui_.pixel(10, 50), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(10, 90), 0, 0, 255));

    // Taking the other key shows its store at once, without drawing; asking
    // for a redraw does not redraw a shared picture.
    b->swatch = blue;
    b->setNeedsDisplay();
    ui_.frame();
    EXPECT_EQ(draws, 2);
    EXPECT_TRUE(near(ui_.pixel(10, 50), 0, 0, 255));
    EXPECT_TRUE(near(ui_.pixel(10, 10), 255, 0, 0));

    // Another size is another picture.
    c->setFrame(makeRect(0, 80, 60, 20));
    ui_.frame();
    EXPECT_EQ(draws, 3);
    EXPECT_TRUE(near(ui_.pixel(50, 90), 0, 0, 255));

    // A picture no view showed in a frame is freed, and its key's object
    // with it (kept alive until then, so its address names nothing else).
    core::Weak<Swatch> gone(red.get());
    a->swatch = blue;
    red = nullptr;
    EXPECT_FALSE(gone.expired());
    ui_.frame();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 2u);  // blue at 40 x 20 and 60 x 20
    EXPECT_EQ(draws, 3);
    EXPECT_TRUE(near(ui_.pixel(10, 10), 0, 0, 255));
}

// The frame's quads in order, each with its run's texture and blending, its
// green and the area it still covers (none once cullHidden collapsed it).
struct QuadSeen {
    bool textured = false;
    bool blend = true;
    int green = 0;
    float area = 0;
};
std::vector<QuadSeen> quadsOf(const ui::DrawList& list) {
    std::vector<QuadSeen> quads;
    for (const ui::DrawRun& run : list.runs()) {
        if (run.kind != ui::DrawRun::Kind::Triangles) continue;
        for (uint32_t at = run.first; at + 6 <= run.first + run.count; at += 6) {
            const ui::DrawVertex* q = list.vertices().data() + at;
            float x0 = q[0].x, y0 = q[0].y, x1 = q[0].x, y1 = q[0].y;
            for (int i = 1; i < 6; ++i) {
                x0 = std::min(x0, q[i].x), y0 = std::min(y0, q[i].y);
                x1 = std::max(x1, q[i].x), y1 = std::max(y1, q[i].y);
            }
            quads.push_back({run.texture != 0, run.blend, q[0].g, (x1 - x0) * (y1 - y0)});
        }
    }
    return quads;
}

TEST_F(Composing, AnOpaqueSharedPictureReplacesWhatItCoversWithTheSamePixels) {
    // A shared picture over a green background of its own, on the window's
    // black: drawn without blending (and the green under it left out) only
    // when every pixel of the picture is opaque and the view shows at full
    // alpha. The pixels are those of blending either way.
    struct Case {
        const char* what;
        gfx::Color swatch;
        float alpha;
        bool replaces;
        int r, g, b;  // the pixel seen
    };
    const Case cases[] = {
        {"opaque picture", {1, 0, 0, 1}, 1, true, 255, 0, 0},
        {"see-through picture", {1, 0, 0, 0.5f}, 1, false, 128, 128, 0},
        {"opaque picture, half-transparent view", {1, 0, 0, 1}, 0.5f, false, 128, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int draws = 0;
        Ref<Swatch> swatch(new Swatch(c.swatch));
        Ref<SharedPainter> view = SharedPainter::make(makeRect(20, 20, 40, 20), swatch.get(), &draws);
        view->setBackgroundColor(Color::greenColor());
        view->setAlpha(c.alpha);
        window_->addSubview(view.get());
        ui_.frame();
        // The window's black, the view's green, its picture.
        const std::vector<QuadSeen> quads = quadsOf(ui_.compositor().drawList());
        ASSERT_EQ(quads.size(), 3u);
        const QuadSeen& green = quads[1];
        const QuadSeen& picture = quads[2];
        ASSERT_TRUE(!green.textured && green.green > 0 && picture.textured);
        EXPECT_EQ(picture.blend, !c.replaces);
        EXPECT_GT(picture.area, 0);
        EXPECT_EQ(green.area > 0, !c.replaces) << "the green under the picture is left out";
        EXPECT_TRUE(near(ui_.pixel(30, 30), c.r, c.g, c.b));
        view->removeFromSuperview();
    }
}

TEST_F(Composing, ALabelKeepsABackingStoreOnlyWhileItHasText) {
    // A cell's unused text label costs nothing: no store, no quad.
    Ref<ui::Label> label = ui::Label::labelWithFrame(makeRect(20, 40, 200, 30));
    label->setTextColor(gfx::Color::white());
    window_->addSubview(label.get());
    ui_.frame();
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 0u);
    EXPECT_TRUE(ui_.compositor().drawList().runs().size() <= 1u);  // the window's black at most

    label->setText("Ink");
    ui_.frame();
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 1u);
    const auto inked = [&] {
        for (int y = 40; y < 70; ++y)
            for (int x = 20; x < 60; ++x)
                if (channel(ui_.pixel(float(x), float(y)), 0) > 128) return true;
        return false;
    };
    EXPECT_TRUE(inked());

    label->setText("");
    ui_.frame();
    EXPECT_EQ(ui_.compositor().backingStoreCount(), 0u);
    EXPECT_FALSE(inked()) << "the old text does not stay on screen";
}

TEST_F(Composing, ABackingStoreWhoseSizeAnimatesIsDrawnOnceAndStretched) {
    Ref<Painter> p = Painter::make(makeRect(10, 10, 40, 20));
    window_->addSubview(p.get());
    ui_.frame();
    ASSERT_EQ(p->draws, 1);
    ui::ViewAnimation::beginAnimations("grow", nullptr);
    ui::ViewAnimation::setAnimationDuration(0.5);
    ui::ViewAnimation::setAnimationCurve(ui::AnimationCurve::Linear);
    p->setFrame(makeRect(10, 10, 80, 20));
    ui::ViewAnimation::commitAnimations();
    ui_.frame();
    EXPECT_EQ(p->draws, 2) << "once, at the size it ends at";
    ui_.advance(0.25);
    const float halfway = p->presentation().bounds.size.width;
    EXPECT_GT(halfway, 45);
    EXPECT_LT(halfway, 75);
    // The red left half of the final picture, stretched: red up to half the width shown now.
    EXPECT_TRUE(near(ui_.pixel(10 + std::floor(halfway / 2) - 3, 15), 255, 0, 0));
    EXPECT_TRUE(near(ui_.pixel(10 + std::floor(halfway / 2) + 3, 15), 0, 0, 0));
    ui_.advance(0.4);
    EXPECT_EQ(p->draws, 2) << "never again while it grew";
    EXPECT_TRUE(near(ui_.pixel(45, 15), 255, 0, 0)) << "the end: red over the left 40 of 80 points";
    EXPECT_TRUE(near(ui_.pixel(55, 15), 0, 0, 0));
}

TEST_F(Composing, LabelInkStaysInsideItsTextRect) {
    Ref<ui::Label> label = ui::Label::labelWithFrame(makeRect(20, 40, 200, 60));
    label->setText("Ink");
    label->setTextColor(gfx::Color::white());
    label->setTextAlignment(gfx::TextAlignment::Center);
    window_->addSubview(label.get());
    ui_.frame();
    const gfx::Rect text = label->textRectForBounds(label->bounds(), 1);
    const float left = 20 + (200 - text.size.width) / 2, top = 40 + std::round((60 - text.size.height) / 2);
    int inked = 0;
    for (int y = 30; y < 110; ++y)
        for (int x = 10; x < 230; ++x) {
            if (channel(ui_.pixel(float(x) + 0.5f, float(y) + 0.5f), 0) < 40) continue;
            ++inked;
            EXPECT_GE(x, int(left) - 1);
            EXPECT_LE(x, int(left + text.size.width) + 1);
            EXPECT_GE(y, int(top) - 1);
            EXPECT_LE(y, int(top + text.size.height) + 1);
        }
    EXPECT_GT(inked, 30);
}

TEST_F(Composing, FramesRedrawnWhereTheyChangedMatchAWholeRedraw) {
    Ref<View> moving = coloured(window_.get(), makeRect(20, 20, 100, 80), Color::redColor());
    Ref<View> veil = coloured(window_.get(), makeRect(60, 60, 120, 120), Color::colorWithRed(0, 0, 1, 0.5f));
    Ref<ui::Label> label = ui::Label::labelWithFrame(makeRect(20, 300, 200, 40));
    label->setText("before");
    label->setTextColor(gfx::Color::white());
    window_->addSubview(label.get());
    Ref<View> turned = coloured(window_.get(), makeRect(180, 200, 100, 100), Color::greenColor());
    turned->setClipsToBounds(true);
    turned->setTransform(gfx::AffineTransform::makeRotation(float(M_PI / 6)));
    Ref<View> inside = coloured(turned.get(), makeRect(10, 10, 40, 40), Color::whiteColor());
    ui_.frame();
    ASSERT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);

    const std::function<void()> changes[] = {
        [&] { moving->setFrame(makeRect(30, 25, 100, 80)); },   // old place uncovered, new covered
        [&] { veil->setAlpha(0.7f); },                          // blends over what stayed
        [&] { label->setText("after!"); },                      // same quad, store drawn again
        [&] { inside->setFrame(makeRect(50, 40, 40, 40)); },    // under a stencil clip
        [&] { turned->setTransform(gfx::AffineTransform{}); },  // the clip itself
        [&] { moving->setHidden(true); },                       // gone: its old place only
        [&] {
            moving->setHidden(false);
            moving->setFrame(makeRect(0, 400, 320, 80));
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        ui_.frame();
        EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "change " << i;
    }
}

TEST_F(Composing, IdleMeansNoTimerAndAnUnchangedFrameKeepsTheListsMemory) {
    for (int i = 0; i < 50; ++i)
        coloured(window_.get(), makeRect(float(i), float(i), 20, 20), Color::redColor());
    ui_.frame();
    ui_.advance(0.1);  // the timer composes what is dirty, then disarms
    EXPECT_FALSE(ui::FrameTimer::shared().isArmed());
    const uint64_t composed = ui_.composedFrames();
    ui_.advance(0.5);
    EXPECT_EQ(ui_.composedFrames(), composed);  // idle: no frames

    const size_t vertices = ui_.compositor().drawList().vertexCapacity();
    const ui::DrawVertex* memory = ui_.compositor().drawList().vertices().data();
    ui_.frame();
    EXPECT_EQ(ui_.compositor().drawList().vertexCapacity(), vertices);
    EXPECT_EQ(ui_.compositor().drawList().vertices().data(), memory);
    EXPECT_EQ(ui_.compositor().drawList().runs().size(), 1u);  // 51 quads, one run

    window_->subviews()[3]->setAlpha(0.5f);  // a change arms the timer and gets composed
    EXPECT_TRUE(ui::FrameTimer::shared().isArmed());
    ui_.advance(1.0 / 60);
    EXPECT_EQ(ui_.composedFrames(), composed + 2);
}

ui::testing::DriverOptions onClock(core::ManualClock& clock) {
    ui::testing::DriverOptions options;
    options.clock = &clock;
    return options;
}

Ref<ui::Window> shownWindow() {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    return window;
}

// A test that installs its own manual clock may start it before the fire date
// of a frame timer an earlier test left armed: its driver re-arms the timer on
// the new clock, so animations still end on time.
TEST(UiDriver, AFrameTimerLeftArmedOnAnotherClockFiresOnTheNewDriversClock) {
    Ref<View> view;
    {
        core::ManualClock late(500);
        ui::testing::Driver first(onClock(late));
        Ref<ui::Window> window = shownWindow();
        view = coloured(window.get(), makeRect(0, 0, 20, 20), Color::redColor());
        view->setAlpha(0.5f);  // dirty: the timer is armed at 500 s and a frame
        ASSERT_TRUE(ui::FrameTimer::shared().isArmed());
    }
    core::ManualClock early(0);
    ui::testing::Driver second(onClock(early));
    Ref<ui::Window> window = shownWindow();
    window->addSubview(view.get());
    ui::ViewAnimation::beginAnimations("fade", nullptr);
    ui::ViewAnimation::setAnimationDuration(0.25);
    view->setAlpha(0);
    ui::ViewAnimation::commitAnimations();
    second.advance(0.3);
    EXPECT_FALSE(ui::AnimationEngine::shared().isAnimating()) << "the fade ended on the new clock";
    EXPECT_FALSE(ui::FrameTimer::shared().isArmed());  // idle again: disarmed
}

class Taps : public core::Object {
public:
    static Ref<Taps> make() { return Ref<Taps>(new Taps); }
    void tapped(core::Object*) { ++count; }
    int count = 0;
};

class Letterboxed : public ::testing::TestWithParam<int> {};

// A view that keeps where the last wheel event over it was.
class WheelCatcher : public View {
public:
    static Ref<WheelCatcher> make(const gfx::Rect& frame) {
        return core::makeInitialised(new WheelCatcher,
                                     [&](WheelCatcher& v) { return v.initWithFrame(frame); });
    }
    void scrollWheel(const gl::WheelEvent& event) override { at = {event.x, event.y}; }
    gfx::Point at{-1, -1};
};

TEST_P(Letterboxed, ScreenIsScaledCentredAndBlackOutsideAndInputMapsBack) {
    // At 2× with an odd pixel left over, and at an odd scale.
    struct Case {
        int width, height;
        float scale;
        gfx::Point origin;
    };
    const Case cases[] = {{641, 1000, 641.0f / 320, {0, 19}}, {500, 500, 500.0f / 480, {83, 0}}};
    const Case& k = cases[GetParam()];
    ui::testing::DriverOptions options;
    options.targetWidth = k.width;
    options.targetHeight = k.height;
    ui::testing::Driver ui(options);
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    coloured(window.get(), makeRect(0, 0, 10, 10), Color::redColor());
    ui.frame();

    const ui::Compositor& c = ui.compositor();
    EXPECT_FLOAT_EQ(c.letterboxScale(), std::min(float(k.width) / 320, float(k.height) / 480));
    EXPECT_NEAR(c.letterboxScale(), k.scale, 0.01);
    EXPECT_EQ(c.letterboxOrigin(), k.origin);
    const gl::Pixels frame = ui.image();
    ASSERT_EQ(frame.width, k.width);
    ASSERT_EQ(frame.height, k.height);
    auto target = [&](float x, float yFromTop) { return frame.at(int(x), frame.height - 1 - int(yFromTop)); };
    const float s = c.letterboxScale(), ox = c.letterboxOrigin().x, oy = c.letterboxOrigin().y;
    EXPECT_TRUE(near(target(ox + 5 * s, oy + 5 * s), 255, 0, 0));  // the red square, scaled
    EXPECT_TRUE(near(target(ox + 15 * s, oy + 5 * s), 255, 255, 255));
    EXPECT_TRUE(near(target(ox + 315 * s, oy + 475 * s), 255, 255, 255));
    if (oy >= 2) {
        EXPECT_TRUE(near(target(ox + 100, oy - 2), 0, 0, 0));  // a bar above
    }
    if (ox >= 2) {
        EXPECT_TRUE(near(target(ox - 2, oy + 100), 0, 0, 0));  // a bar at the left
    }
    EXPECT_TRUE(near(target(float(k.width - 1), float(k.height - 1)), 0, 0, 0));  // the far corner
    EXPECT_TRUE(near(ui.pixel(5, 5), 255, 0, 0));  // screen points read through the letterbox
    // A tap on a letterboxed screen lands on the view under it.
    Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(makeRect(100, 300, 40, 40));
    window->addSubview(button.get());
    Ref<Taps> taps = Taps::make();
    button->addTarget(taps.get(), CORE_SELECTOR(Taps, tapped), ui::ControlEvent::TouchUpInside);
    ui.frame();
    ui.tap({110, 310});
    ui.tap({95, 310});
    ui.tap({139, 339});
    EXPECT_EQ(taps->count, 2);
    // A window point maps back to the screen point it shows.
    const gfx::Point p = c.screenPointForWindowPoint({ox + 110 * s, oy + 200 * s});
    EXPECT_NEAR(p.x, 110, 1e-3);
    EXPECT_NEAR(p.y, 200, 1e-3);
    // So does the wheel's: it reaches the view under that screen point, in screen points.
    Ref<WheelCatcher> wheel = WheelCatcher::make(makeRect(100, 190, 30, 30));
    window->addSubview(wheel.get());
    EXPECT_TRUE(ui::Application::sharedApplication().handleInput(
        gl::WheelEvent{0, 1, ox + 110 * s, oy + 200 * s, ui.clock().now()}));
    EXPECT_NEAR(wheel->at.x, 110, 1e-3);
    EXPECT_NEAR(wheel->at.y, 200, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Letterboxed, ::testing::Values(0, 1));

}  // namespace

namespace {

// Reads the screen when an animation block stops.
class StopProbe : public core::Object {
public:
    static Ref<StopProbe> make(ui::testing::Driver* ui) {
        Ref<StopProbe> p(new StopProbe);
        p->ui = ui;
        return p;
    }
    void stopped(const std::string&, bool finished, void*) {
        this->finished = finished;
        seen = ui->pixel(205, 105);  // inside the view's final place only
    }
    ui::testing::Driver* ui = nullptr;
    bool finished = false;
    uint32_t seen = 0;
};

// Completions come after the present: the animation's last frame is on
// screen when its delegate hears it stopped.
TEST_F(Composing, AnimationStopsAreToldAfterTheirLastFrameIsShown) {
    Ref<View> v = coloured(window_.get(), makeRect(0, 0, 20, 20), Color::redColor());
    ui_.frame();
    Ref<StopProbe> probe = StopProbe::make(&ui_);
    ui::ViewAnimation::beginAnimations("move", nullptr);
    ui::ViewAnimation::setAnimationDuration(0.1);
    ui::ViewAnimation::setAnimationDelegate(probe.get());
    ui::ViewAnimation::setAnimationDidStopSelector(CORE_SELECTOR(StopProbe, stopped));
    v->setCenter({210, 110});
    ui::ViewAnimation::commitAnimations();
    EXPECT_TRUE(near(ui_.pixel(205, 105), 0, 0, 0));  // the model moved; the screen has not yet
    ui_.advance(0.05);
    EXPECT_EQ(probe->seen, 0u);
    ui_.advance(0.1);
    EXPECT_TRUE(probe->finished);
    EXPECT_TRUE(near(probe->seen, 255, 0, 0));
}

}  // namespace
