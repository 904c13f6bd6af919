// Textures on a real ES 1.1 context: every pixel format read back, sizes,
// text, PVR and TGA files, filters and drawing.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include "engine/director/CCConfiguration.h"
#include "engine/support/TGAlib.h"
#include "engine/testing/TextureTestSupport.h"
#include "engine/textures/CCPVRTexture.h"
#include "engine/ttfont/FontManager.h"
#include "engine/ttfont/TTFontStringDrawing.h"
#include "platform/core/Bundle.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using assets::Rgba;
using texturetest::near;
using texturetest::rgba;
using Format = CCTexture2DPixelFormat;

// Tests that mimic a device's smaller texture limit put the GL's own back.
class Texture : public texturetest::GLTest {
protected:
    // The configuration is one shared object that outlives the fixture, so a limit such as the
    // 1024 set below would otherwise still hold in whichever test runs next.
    void TearDown() override {
        CCConfiguration::sharedConfiguration()->setMaxTextureSize(0);
        texturetest::GLTest::TearDown();
    }
};

// A 100×30 picture in four quadrant colours, the right half half-transparent.
const assets::Bytes kPicture = assets::pattern(100, 30, [](int x, int y) {
    // The split is at column 50 and row 15. For example (10, 0) is {255, 0, 60, 255} and (80, 20)
    // is {40, 200, 250, 128}, so only the right half can show whether colours were multiplied by
    // alpha.
    const bool right = x >= 50, bottom = y >= 15;
    return right ? Rgba{uint8_t(bottom ? 40 : 250), 200, uint8_t(bottom ? 250 : 10), 128}
                 : Rgba{uint8_t(bottom ? 0 : 255), uint8_t(bottom ? 255 : 0), 60, 255};
});

core::Ref<gfx::Image> decode(const assets::Bytes& file) {
    return gfx::Image::imageWithData(file.data(), file.size());
}

// Each case makes a texture under a chosen default format, draws it and compares one texel from
// each quadrant with a value worked out from the source image.
TEST_F(Texture, EachPixelFormatReadsBackFromTheGL) {
    // Expected from the start, for the invalid formats that are refused at the end of this test.
    core::testing::expectLog("Assertion failure in initWithData");
    const core::Ref<gfx::Image> withAlpha = decode(assets::encodePng(kPicture, 100, 30));
    // The same colours without an alpha channel, so hasAlpha() is false and the texels must equal
    // the source colours unmultiplied.
    const core::Ref<gfx::Image> opaque =
        decode(assets::encodePng(kPicture, 100, 30, {PNG_COLOR_TYPE_RGB, 8}));
    // Four bits of grey select RGB565 even though the default format in its case is RGBA8888.
    const core::Ref<gfx::Image> lowBitGray =
        decode(assets::encodePng(kPicture, 100, 30, {PNG_COLOR_TYPE_GRAY, 4}));
    std::vector<uint8_t> coverage(100 * 30);
    // Coverage is 200 in the left 50 columns and 30 in the right, so the samples at x = 10 and x =
    // 80 expect two different alphas.
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t(i % 100 < 50 ? 200 : 30);
    const core::Ref<gfx::Image> mask = gfx::Image::maskWithCoverage(coverage.data(), 100, 30);
    struct Case {
        const char* name;
        Format defaultFormat;
        // Borrowed: the Refs above own the images and must outlive this table.
        const gfx::Image* image;
        Format expected;
        bool premultiplied;
        // About one step of the narrowest colour channel: 4 bits step by 255 / 15 = 17, 5 bits by
        // 255 / 31, about 8.2, rounded up to 9. One-bit alpha is too coarse for this and is worked
        // out separately below.
        int tolerance;  // what the format's bits allow
    } cases[] = {
        {"RGBA8888 with alpha", Format::RGBA8888, withAlpha.get(), Format::RGBA8888, true, 1},
        {"RGBA8888 opaque", Format::RGBA8888, opaque.get(), Format::RGBA8888, false, 1},
        {"RGBA4444 with alpha", Format::RGBA4444, withAlpha.get(), Format::RGBA4444, true, 17},
        {"RGBA4444 opaque", Format::RGBA4444, opaque.get(), Format::RGBA4444, false, 17},
        {"RGB5A1 with alpha", Format::RGB5A1, withAlpha.get(), Format::RGB5A1, true, 9},
        {"RGB565 by default", Format::RGB565, withAlpha.get(), Format::RGB565, false, 9},
        {"low-bit grey is RGB565", Format::RGBA8888, lowBitGray.get(), Format::RGB565, false, 9},
        {"a mask is A8", Format::RGBA8888, mask.get(), Format::A8, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.image);
        // The default is read when an image is loaded, so it has to be set before the texture is
        // made.
        CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        core::Ref<CCTexture2D> t = CCTexture2D::textureWithImage(c.image);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->pixelFormat(), c.expected);
        EXPECT_EQ(t->hasPremultipliedAlpha(), c.premultiplied);
        drawContent(t.get());
        // Rows 0 and 20 with columns 10 and 80 hit every quadrant, away from the colour edges,
        // where a neighbour could mix in.
        for (int y : {0, 20}) {
            for (int x : {10, 80}) {
                const uint8_t* p = c.image->pixel(x, y);
                uint32_t expected;
                if (c.expected == Format::A8) {
                    expected = rgba(255, 255, 255, p[3]);  // an alpha texture keeps the vertex colour
                } else if (c.image->hasAlpha() && c.expected != Format::RGB565) {
                    // The image gives straight colours while the texture holds premultiplied ones.
                    // Adding 127 before dividing rounds to nearest: red 250 at alpha 128 is (32000
                    // + 127) / 255 = 125.
                    const unsigned a = p[3];
                    // RGB5A1 keeps only the top bit of alpha, which reads back as 0 or 255: 128
                    // becomes 255, where 127 would become 0. The colour is still multiplied by the
                    // full alpha.
                    const unsigned stored =
                        c.expected == Format::RGB5A1 ? (a >> 7) * 255 : a;  // 1 bit of alpha
                    expected =
                        rgba((p[0] * a + 127) / 255, (p[1] * a + 127) / 255, (p[2] * a + 127) / 255, stored);
                } else if (c.image->hasAlpha()) {  // 565 keeps the premultiplied colour, no alpha
                    // The colour was multiplied before alpha was dropped, so the half-transparent
                    // side reads back darker but opaque, although hasPremultipliedAlpha() is false
                    // for this format.
                    const unsigned a = p[3];
                    expected =
                        rgba((p[0] * a + 127) / 255, (p[1] * a + 127) / 255, (p[2] * a + 127) / 255, 255);
                } else {
                    // Without alpha there is nothing to multiply, and the texel is opaque.
                    expected = rgba(p[0], p[1], p[2], 255);
                }
                EXPECT_TRUE(near(texel(t.get(), x, y), expected, c.tolerance)) << "texel " << x << "," << y;
            }
        }
    }
    // A default format outside the enumeration fails every image load.
    for (int bad : {0, 6}) {
        // Setting the value does not fail; the assertion comes when an image is loaded with it.
        CCTexture2D::setDefaultAlphaPixelFormat(Format(bad));
        core::testing::expectAssertion([&] { CCTexture2D::textureWithImage(withAlpha.get()); },
                                       "Invalid pixel format");
    }
    // The default is shared by later image loads, so the invalid 6 must not stay behind. The check
    // below does not depend on it, as it passes its own format.
    CCTexture2D::setDefaultAlphaPixelFormat(Format::RGBA8888);
    EXPECT_THROW(CCTexture2D::textureWithData(nullptr, Format(0), 2, 2, gfx::Size{2, 2}),
                 core::AssertionFailure);
}

// Covers the rounding up to powers of two, what the added area holds, and the limit, which applies
// to the rounded size.
TEST_F(Texture, SizesArePowersOfTwoWithinTheLimit) {
    const core::Ref<gfx::Image> image = decode(assets::encodePng(kPicture, 100, 30));
    core::Ref<CCTexture2D> t = CCTexture2D::textureWithImage(image.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelsWide(), 128u);
    EXPECT_EQ(t->pixelsHigh(), 32u);
    // The share of the texture that the content fills: 100 / 128 = 0.78125 across and 30 / 32 =
    // 0.9375 down.
    EXPECT_FLOAT_EQ(t->maxS(), 0.78125f);
    EXPECT_FLOAT_EQ(t->maxT(), 0.9375f);
    EXPECT_EQ(t->contentSize(), (gfx::Size{100, 30}));
    // The padding is transparent.
    drawContent(t.get());
    // The coordinates are widened to the whole texture and the rectangle is 128 × 32, so each
    // pixel shows one texel, padding included.
    glClear(GL_COLOR_BUFFER_BIT);
    t->setMaxS(1);
    t->setMaxT(1);
    t->drawInRect(gfx::makeRect(0, 0, 128, 32));
    // Framebuffer rows count from the bottom, so row 31 is the texture's top row. Column 120 there
    // lies right of the 100 columns of content.
    EXPECT_EQ(gl_.pixel(120, 31), 0u);
    EXPECT_EQ(gl_.pixel(5, 0), 0u);  // below the content: the last rows

    EXPECT_EQ(nextPOT(1), 1u);
    EXPECT_EQ(nextPOT(3), 4u);
    EXPECT_EQ(nextPOT(1024), 1024u);
    EXPECT_EQ(nextPOT(1025), 2048u);
    EXPECT_EQ(nextPOT(0), 0u);
    // From here on a side may be at most 1024. TearDown lifts the limit again.
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(1024);
    // One pixel too many: 1025 rounds up to 2048, which is over the limit, while 1024 below is
    // already a power of two and just fits.
    const assets::Bytes wide = assets::solid(1025, 1, Rgba{1, 2, 3, 255});
    EXPECT_FALSE(CCTexture2D::textureWithImage(decode(assets::encodePng(wide, 1025, 1)).get()));
    const assets::Bytes exact = assets::solid(1024, 1, Rgba{1, 2, 3, 255});
    core::Ref<CCTexture2D> edge =
        CCTexture2D::textureWithImage(decode(assets::encodePng(exact, 1024, 1)).get());
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->pixelsWide(), 1024u);
    // A null image gives no texture rather than an assertion.
    EXPECT_FALSE(CCTexture2D::textureWithImage(nullptr));
    // The coordinates are 1.00 because of the setMaxS and setMaxT calls above; as loaded they were
    // 0.78 and 0.94.
    EXPECT_NE(t->description().find("| Dimensions = 128x32 | Coordinates = (1.00, 1.00)>"),
              std::string::npos);
}

TEST_F(Texture, RowsOfOddWidthUploadWhateverTheUnpackAlignment) {
    // A8 rows of 3 bytes and 16-bit rows of 2 bytes are not 4-byte multiples.
    const uint8_t alpha[3 * 4] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // Red, green, blue and white with every bit of their channels set. Full channels widen to
    // exactly 255, so the comparison below needs no tolerance.
    const uint16_t rgb565[1 * 4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    // With an alignment of 4 the GL takes each 3-byte row as 4 bytes long, so row 1 would start at
    // 50 instead of 40. The upload has to set an alignment that fits its own rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    core::Ref<CCTexture2D> a = CCTexture2D::textureWithData(alpha, Format::A8, 3, 4, gfx::Size{3, 4});
    drawContent(a.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(texel(a.get(), x, y) & 0xFF, alpha[y * 3 + x]) << x << "," << y;
    // Set again because the upload above may have left another value.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    core::Ref<CCTexture2D> c = CCTexture2D::textureWithData(rgb565, Format::RGB565, 1, 4, gfx::Size{1, 4});
    drawContent(c.get());
    const uint32_t expected[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(texel(c.get(), 0, y), expected[y]) << y;
}

// Gives the font manager a main bundle whose directory holds just one font, so "DejaVuSans" is
// found there and other names have to come from elsewhere.
class TextTexture : public texturetest::GLTest {
protected:
    void SetUp() override {
        texturetest::GLTest::SetUp();
        // The font is taken from the system, so these tests need DejaVu Sans installed. The copy's
        // file name is the name the tests ask for.
        const std::string dejavu = gfx::SystemFont::fontForName("DejaVu Sans:style=Book")->path();
        std::filesystem::copy_file(dejavu, dir.file("DejaVuSans.ttf"));
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
    }
    void TearDown() override {
        // The main bundle is global, so it must not keep pointing into this fixture's directory.
        core::Bundle::setMainBundle(nullptr);
        CCConfiguration::sharedConfiguration()->setMaxTextureSize(0);  // the GL's own limit again
    }
    // Ink (alpha > 0) of the texture's whole area; x0, y0 (from the top), x1, y1.
    std::array<int, 4> ink(CCTexture2D* t) {
        // Draws the whole texture one pixel per texel and scans it from the top. x1 and y1 are one
        // past the last inked column and row; with no ink all four are -1. The caller's
        // coordinates are put back, but the filter stays at nearest.
        glClear(GL_COLOR_BUFFER_BIT);
        // Nearest filtering keeps ink from bleeding into neighbouring pixels, which would widen
        // the box.
        t->setAliasTexParameters();
        const float s = t->maxS(), u = t->maxT();
        t->setMaxS(1);
        t->setMaxT(1);
        t->drawInRect(gfx::makeRect(0, 0, float(t->pixelsWide()), float(t->pixelsHigh())));
        t->setMaxS(s);
        t->setMaxT(u);
        std::array<int, 4> box{-1, -1, -1, -1};
        const int h = int(t->pixelsHigh());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < int(t->pixelsWide()); ++x)
                if (gl_.pixel(x, h - 1 - y) & 0xFF) {
                    // Each row can start further left or reach further right than those before it,
                    // so the columns need a minimum and a maximum. Rows come in order: the first
                    // with ink is the top and the latest is the bottom.
                    if (box[0] < 0 || x < box[0]) box[0] = x;
                    if (box[1] < 0) box[1] = y;
                    box[2] = std::max(box[2], x + 1);
                    box[3] = y + 1;
                }
        return box;
    }
    core::testing::TempDir dir;
};

TEST_F(TextTexture, TextHasInkWhereTheGlyphsAreAndNoneElsewhere) {
    core::Ref<CCTexture2D> t = CCTexture2D::textureWithString("Hello", "DejaVuSans", 16);
    ASSERT_TRUE(t);
    core::Ref<ZFont> font = FontManager::sharedManager()->zFontWithName("DejaVuSans", 16);
    // Measured with the same font and size as the texture, so the two sizes must agree exactly.
    const gfx::Size measured = TTFontStringDrawing::sizeWithZFont("Hello", font.get());
    EXPECT_EQ(t->contentSize(), measured);
    EXPECT_EQ(t->pixelFormat(), Format::A8);
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->pixelsWide(), nextPOT(uint32_t(measured.width)));
    const auto box = ink(t.get());
    ASSERT_GE(box[0], 0);
    // The cast drops the fraction, so the extra 1 admits a partly covered last column: a width of
    // 40.5 allows ink up to 41.
    EXPECT_LE(box[2], int(measured.width) + 1);  // nothing right of the text
    EXPECT_LE(box[3], int(measured.height));     // nor below its line
    EXPECT_LE(box[0], 3);                        // 'H' starts at the left
    // Capitals start ascender minus cap height below the top of the line. This is only an upper
    // bound, as the letter l may reach higher than the H.
    EXPECT_LE(box[1], int(font->ascender() - font->capHeight()) + 1);

    // Centred in wider dimensions.
    core::Ref<CCTexture2D> centred =
        CCTexture2D::textureWithString("i", gfx::Size{64, 20}, gfx::TextAlignment::Center, "DejaVuSans", 16);
    // The middle of the ink should be near 32, half of the 64 asked for.
    const auto c = ink(centred.get());
    EXPECT_NEAR((c[0] + c[2]) / 2.0, 32, 2);
}

TEST_F(TextTexture, SizesAndTheSystemFontFallBack) {
    // Logged by the last check, the 2000-pixel text.
    core::testing::expectLog("exceeds the maximum texture size");
    // The texture rounds up while the content keeps the size asked for: 90.5 × 20 gives 128 × 32.
    // Nothing at all still gives 1 × 1, although nextPOT(0) is 0.
    struct Case {
        gfx::Size dimensions;
        uint32_t w, h;
    } cases[] = {{{90.5f, 20}, 128, 32}, {{64, 1}, 64, 1}, {{0, 0}, 1, 1}, {{3, 5}, 4, 8}};
    for (const Case& c : cases) {
        core::Ref<CCTexture2D> t =
            CCTexture2D::textureWithString("x", c.dimensions, gfx::TextAlignment::Left, "DejaVuSans", 12);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->pixelsWide(), c.w);
        EXPECT_EQ(t->pixelsHigh(), c.h);
        EXPECT_EQ(t->contentSize(), c.dimensions);
    }
    // An empty text makes a valid 1×1 texture whose content reaches nowhere.
    core::Ref<CCTexture2D> empty = CCTexture2D::textureWithString("", "DejaVuSans", 16);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pixelsWide(), 1u);
    EXPECT_EQ(empty->pixelsHigh(), 1u);
    // The ratio is content over texture size, so a texture with a side of 0 would make it 0 / 0,
    // which is NaN.
    EXPECT_EQ(empty->maxS(), 0.0f);
    EXPECT_FALSE(std::isnan(empty->maxT()));
    // The GL keeps an error until it is read, so this also covers the textures made earlier in the
    // test.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Names the font manager does not know draw with the system fonts.
    for (const char* name : {"Marker Felt", "Helvetica-Bold", "NoSuchFontAnywhere"}) {
        core::Ref<CCTexture2D> t = CCTexture2D::textureWithString("Play", name, 20);
        ASSERT_TRUE(t) << name;
        // Which font stands in depends on the machine, so only a plausible width and some ink are
        // checked.
        EXPECT_GT(t->contentSize().width, 20) << name;
        EXPECT_GE(ink(t.get())[0], 0) << name;
    }
    // Too large for the GL: no texture rather than a failed upload.
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(1024);
    // 2000 rounds up to 2048, over the limit of 1024.
    EXPECT_FALSE(
        CCTexture2D::textureWithString("x", gfx::Size{2000, 10}, gfx::TextAlignment::Left, "DejaVuSans", 12));
}

TEST_F(Texture, FiltersMipmapsAndDrawingAtAPoint) {
    // Both messages come from the 6 × 2 texture further down.
    core::testing::expectLog("Mimpap texture only works in POT textures");
    core::testing::expectLog("GL_CLAMP_TO_EDGE should be used in NPOT textures");
    const core::Ref<gfx::Image> image =
        decode(assets::encodePng(assets::solid(16, 16, Rgba{255, 0, 0, 255}), 16, 16));
    core::Ref<CCTexture2D> t = CCTexture2D::textureWithImage(image.get());
    GLint value = 0;
    // This query reads the texture bound at the moment, so it relies on t being left bound after
    // it is made. GL_LINEAR is not the GL's own initial value here, so it shows that the texture
    // set its filter.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    t->setAliasTexParameters();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    // Mipmap filtering and repeating are both allowed for the 16 × 16 texture and both refused for
    // the 6 × 2 one.
    const ccTexParams repeat{GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    t->setTexParameters(&repeat);
    t->generateMipmap();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glClear(GL_COLOR_BUFFER_BIT);
    // Sixteen texels over four pixels is a reduction by 4, which selects level 2. Were levels
    // missing, the texture would be incomplete and drawn as if texturing were off, not red.
    t->drawInRect(gfx::makeRect(0, 0, 4, 4));  // minified: the mipmap levels are red too
    EXPECT_TRUE(near(gl_.pixel(2, 2), 0xFF0000FF, 2));

    const uint8_t px[6 * 2] = {};
    core::Ref<CCTexture2D> npot = CCTexture2D::textureWithData(px, Format::A8, 6, 2, gfx::Size{6, 2});
    EXPECT_THROW(npot->generateMipmap(), core::AssertionFailure);
    EXPECT_THROW(npot->setTexParameters(&repeat), core::AssertionFailure);
    npot->setAliasTexParameters();  // clamping is fine

    glClear(GL_COLOR_BUFFER_BIT);
    // Back to nearest without mipmaps, so that the edges checked below are sharp.
    t->setAliasTexParameters();
    // The point is the lower left corner: 16 pixels from (100, 200) end at (115, 215), and columns
    // 99 and 116 stay clear.
    t->drawAtPoint(gfx::Point{100, 200});
    EXPECT_EQ(gl_.pixel(100, 200), 0xFF0000FFu);
    EXPECT_EQ(gl_.pixel(115, 215), 0xFF0000FFu);
    EXPECT_EQ(gl_.pixel(116, 200), 0u);
    EXPECT_EQ(gl_.pixel(99, 200), 0u);
}

TEST_F(Texture, PvrFilesLoadDecodedWhenTheGLHasNoPvrtc) {
    // The decoding path is what is tested here, so the test stops if the GL could take the
    // compressed data itself.
    ASSERT_FALSE(CCConfiguration::sharedConfiguration()->supportsPVRTC());  // Mesa
    core::testing::TempDir dir;
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    std::vector<assets::Bytes> levels;
    // A full chain of six levels, 32, 16, 8, 4, 2 and 1. The exit is inside the loop so that the
    // level of size 1 is still added.
    for (uint32_t s = 32;; s /= 2) {
        // Modulation bits that are all ones pick the second colour everywhere, so every level
        // decodes to blue.
        levels.push_back(assets::pvrtcLevel(s, s, 4, 0xFFFFFFFF, assets::pvrtcColorWord(red, blue)));
        if (s == 1) break;
    }
    assets::writeFile(dir.file("blue.pvr"), assets::encodePvr(32, 32, levels));
    core::Ref<CCTexture2D> t = CCTexture2D::textureWithPVRTCFile(dir.file("blue.pvr"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelsWide(), 32u);
    EXPECT_EQ(t->maxS(), 1.0f);
    // Zero lies outside the enumeration: a texture from PVRTC data reports no pixel format of its
    // own, even when decoded.
    EXPECT_EQ(int(t->pixelFormat()), 0);
    drawContent(t.get());
    EXPECT_EQ(texel(t.get(), 5, 5), 0x0000FFFFu);
    EXPECT_EQ(texel(t.get(), 31, 31), 0x0000FFFFu);

    // 2 bpp raw data of one level.
    const assets::Bytes raw = assets::pvrtcLevel(16, 16, 2, 0, assets::pvrtcColorWord(red, blue));
    // The modulation word of this block is 0, which picks the first colour, so it decodes to red.
    core::Ref<CCTexture2D> r = CCTexture2D::textureWithPVRTCData(raw.data(), 0, 2, false, 16);
    ASSERT_TRUE(r);
    drawContent(r.get());
    EXPECT_EQ(texel(r.get(), 8, 8), 0xFF0000FFu);

    // Unreadable and malformed files give no texture.
    assets::writeFile(dir.file("bad.pvr"), assets::Bytes(60, 0));
    core::testing::expectLog("CCPVRTexture: not a usable PVR file: no PVR tag");
    EXPECT_FALSE(CCTexture2D::textureWithPVRTCFile(dir.file("bad.pvr")));
    EXPECT_FALSE(CCTexture2D::textureWithPVRTCFile(dir.file("missing.pvr")));
    // The .invalid domain is reserved and never resolves, so the outcome does not depend on a
    // network.
    EXPECT_FALSE(CCPVRTexture::pvrTextureWithContentsOfURL("http://example.invalid/a.pvr"));
    EXPECT_TRUE(CCPVRTexture::pvrTextureWithContentsOfURL("file://" + dir.file("blue.pvr")));
}

TEST_F(Texture, TgaPixelsMakeATexture) {
    core::testing::TempDir dir;
    // Type 10 is run-length encoded true colour, here with 32 bits per pixel, so alpha is carried
    // too.
    assets::writeFile(dir.file("a.tga"), assets::encodeTga(kPicture, 100, 30, {10, 32, true, ""}));
    sImageTGA* tga = tgaLoad(dir.file("a.tga").c_str());
    ASSERT_EQ(tga->status, TGA_OK);
    // TGA rows are bottom first: the texture shows the picture upside down
    // unless flipped; compare row by row accordingly.
    core::Ref<CCTexture2D> t =
        CCTexture2D::textureWithData(tga->imageData, Format::RGBA8888, 100, 30, gfx::Size{100, 30});
    // Freed before drawing: the texture must have handed its pixels to the GL by now and keep no
    // pointer to them.
    tgaDestroy(tga);
    drawContent(t.get());
    for (int y : {0, 29})
        for (int x : {0, 99}) {
            // Texture row 0 is picture row 29. Texel (99, 0) therefore expects 40, 200, 250, 128,
            // exactly as stored: raw data is not multiplied by its alpha.
            const uint8_t* p = &kPicture[(size_t(29 - y) * 100 + x) * 4];
            EXPECT_EQ(texel(t.get(), x, y), rgba(p[0], p[1], p[2], p[3])) << x << "," << y;
        }
}

}  // namespace
