// UI images: names found in the bundle and its subfolders, the named cache
// and memory warnings, scale, stretchable slices and encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/ui/images/Image.h"

namespace {

using gfx::makeRect;
using gfx::Rect;

// A bundle folder holding small PNGs, installed as the main bundle.
class ImageBundle : public ::testing::Test {
protected:
    // The folders are made before any picture is written into them, and creating ui/buttons
    // creates ui as well. The bundle is installed once all files are in place, and the cache is
    // purged last, so that the first look-up of each test really searches this folder.
    void SetUp() override {
        std::filesystem::create_directories(dir_.file("ui/buttons"));
        put("root.png", 4, 2);
        put("ui/buttons/deep.png", 3, 3);
        put("ui/buttons/zzz.png", 5, 5);
        // Compared as paths, "ui/buttons/zzz.png" comes before "ui/zzz.png" because b sorts before
        // z, so asking for "zzz.png" must give the 5 × 5 picture and not this one.
        put("ui/zzz.png", 6, 6);  // the same base name: the first path in name order wins
        // Its 8 × 4 texels count as 4 × 2 points at scale 2, read from the @2x in the name.
        put("hi@2x.png", 8, 4);
        // The file exists but three bytes cannot be decoded, which makes "there but broken" a
        // different case from "missing".
        assets::writeFile(dir_.file("broken.png"), assets::Bytes{1, 2, 3});
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir_.path()).get());
        ui::Image::purgeNamedCache();  // names found or reported by earlier tests are looked for again
    }
    // Pictures of this folder must not answer for the same names in a later test, and the main
    // bundle is unset while dir_ still exists, since gtest destroys the fixture's members after
    // TearDown.
    void TearDown() override {
        ui::Image::purgeNamedCache();
        core::Bundle::setMainBundle(nullptr);
    }
    // All pictures share one opaque colour. Their sizes differ, so a test tells from the size
    // alone which file a name has found.
    void put(const std::string& name, int w, int h) {
        assets::writeFile(dir_.file(name), assets::encodePng(assets::solid(w, h, {10, 20, 30, 255}), w, h));
    }
    core::testing::TempDir dir_;
};

TEST_F(ImageBundle, NamesFindFilesAtTheRootInSubfoldersAndByBaseName) {
    // The failures are announced before the look-ups that cause them. Three names fail but four
    // fragments are listed, because broken.png accounts for two: the reason and the file name.
    core::testing::expectLog("no image named \"missing.png\"");
    core::testing::expectLog("not a PNG, JPEG or GIF image");
    core::testing::expectLog("broken.png");
    core::testing::expectLog("no image named \"../root.png\"");
    // Sizes are in points, not texels.
    struct Case {
        const char* name;
        float width, height, scale;  // 0 width: not found
    };
    // A name may leave out its extension ("root") or its folders ("deep.png"). "../root.png" must
    // fail although the bundle has a root.png, so a path that climbs out is not reduced to its
    // base name.
    const Case cases[] = {
        {"root.png", 4, 2, 1},    {"root", 4, 2, 1},       {"ui/buttons/deep.png", 3, 3, 1},
        {"deep.png", 3, 3, 1},    {"zzz.png", 5, 5, 1},    {"hi@2x.png", 4, 2, 2},
        {"missing.png", 0, 0, 0}, {"broken.png", 0, 0, 0}, {"../root.png", 0, 0, 0},
    };
    for (const Case& k : cases) {
        core::Ref<ui::Image> image = ui::Image::named(k.name);
        // The table holds literal zeros, so comparing the float exactly is sound. The loop goes on
        // here because a null image has no size or scale to ask for.
        if (k.width == 0) {
            EXPECT_FALSE(image) << k.name;
            continue;
        }
        ASSERT_TRUE(image) << k.name;
        EXPECT_EQ(image->size(), (gfx::Size{k.width, k.height})) << k.name;
        EXPECT_EQ(image->scale(), k.scale) << k.name;
    }
}

// A picture the bundle may leave out is looked up without a log line when
// it is missing; one that is there but broken is still reported.
TEST_F(ImageBundle, AnOptionalPictureIsQuietOnlyWhenTheBundleHasNoSuchFile) {
    // One capture spans the whole test: it must still be empty after the quiet look-ups, and must
    // then hold the report about broken.png.
    core::LogCapture log{"broken.png", "not a PNG, JPEG or GIF image"};
    EXPECT_EQ(ui::Image::namedIfBundled("optional.jpg"), nullptr);
    EXPECT_EQ(ui::Image::namedIfBundled(""), nullptr);
    ASSERT_NE(ui::Image::namedIfBundled("root"), nullptr);
    // Both look-ups must give the same object, so a picture found the optional way is not decoded
    // into a second copy.
    EXPECT_EQ(ui::Image::namedIfBundled("deep.png"), ui::Image::named("deep.png")) << "the named cache's";
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    EXPECT_EQ(ui::Image::namedIfBundled("broken.png"), nullptr);
    // The report is searched for in all captured lines, so the test depends neither on its place
    // nor on how many lines there are.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("broken.png") != std::string::npos;
    })) << "a broken file is reported";
}

TEST_F(ImageBundle, CacheKeepsImagesUntilAMemoryWarningThenOnlyWhileHeld) {
    core::Ref<ui::Image> held = ui::Image::named("root.png");
    // The Ref returned by named is gone at the end of this statement, so the cache alone keeps
    // this picture alive. The raw pointer is therefore compared only before the memory warning.
    const ui::Image* dropped = ui::Image::named("deep.png").get();
    EXPECT_EQ(ui::Image::named("root.png").get(), held.get());
    EXPECT_EQ(ui::Image::named("deep.png").get(), dropped);  // the cache held it
    EXPECT_EQ(ui::Image::strongCacheCount(), 2u);

    // The warning reaches the cache through the default notification center. It gives up both
    // strong references: root.png lives on through held, while nothing here holds deep.png any
    // longer.
    core::NotificationCenter::defaultCenter().postNotificationName(
        core::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(ui::Image::strongCacheCount(), 0u);
    EXPECT_EQ(ui::Image::named("root.png").get(), held.get());  // still alive: the same object
    // The look-up above made the cache hold the picture strongly once more, and its own temporary
    // Ref has already been released, which leaves two references.
    EXPECT_EQ(held->retainCount(), 2u);                         // the caller and the cache again
}

TEST(UiImage, SlicesStretchOneColumnAndRowAtTheCaps) {
    // 10 × 6 texels, caps 4 and 2 at scale 1, drawn at 30 × 20 points.
    const assets::Bytes rgba = assets::solid(10, 6, {1, 2, 3, 255});
    core::Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(rgba.data(), 10, 6);
    core::Ref<ui::Image> plain = ui::Image::withImage(pixels.get());
    // The same picture as a frame: the texel at the caps, which the centre
    // stretches, is fully clear.
    assets::Bytes framed = rgba;
    // Row 2, column 4 of a picture 10 texels wide, 4 bytes a texel, and the fourth byte is alpha:
    // (2 * 10 + 4) * 4 + 3 = 99.
    framed[(2 * 10 + 4) * 4 + 3] = 0;
    core::Ref<gfx::Image> framePixels = gfx::Image::imageWithRGBA(framed.data(), 10, 6);
    core::Ref<ui::Image> frame = ui::Image::withImage(framePixels.get());
    // 12 × 12 texels, opaque where `opaque` says, else clear.
    const auto twelveSquare = [](auto opaque) {
        // Only alpha varies. The colour stays the same in clear texels, so whether a cell is
        // dropped can depend on alpha alone.
        const assets::Bytes texels = assets::pattern(12, 12, [&](int x, int y) {
            return assets::Rgba{9, 8, 7, uint8_t(opaque(x, y) ? 255 : 0)};
        });
        return ui::Image::withImage(gfx::Image::imageWithRGBA(texels.data(), 12, 12).get());
    };
    // A ring, opaque 2 texels in from each side.
    core::Ref<ui::Image> ring =
        twelveSquare([](int x, int y) { return x < 2 || x >= 10 || y < 2 || y >= 10; });
    // Clear but the stretched centre texel: every other cell draws only
    // where filtering reaches that texel.
    core::Ref<ui::Image> dot = twelveSquare([](int x, int y) { return x == 5 && y == 5; });
    // Slices are expected row by row, left to right. For the nine slices the columns are 4, 1 and
    // 10 - 4 - 1 = 5 texels; the outer ones keep their size, so the middle one is stretched to 30
    // - 4 - 5 = 21 points. The rows are 2, 1 and 3 texels, and the middle one becomes 20 - 2 - 3 =
    // 15 points high.
    struct Case {
        const char* what;
        core::Ref<ui::Image> image;
        gfx::Size size;
        std::vector<ui::Image::Slice> expected;
    };
    // In the ring case the middle cell of the top row has ink in texel rows 0 and 1 and keeps one
    // more row for filtering, so 3 of its 5 rows remain. The right edge is inked from column 10
    // and keeps columns 9 to 11, which moves its destination from 34 to 37. The centre is fully
    // clear and has no slice.
    const std::vector<Case> cases = {
        {"plain scales whole", plain, {30, 20}, {{makeRect(0, 0, 10, 6), makeRect(0, 0, 30, 20)}}},
        {"caps 0 scale whole",
         plain->stretchable(0, 0),
         {30, 20},
         {{makeRect(0, 0, 10, 6), makeRect(0, 0, 30, 20)}}},
        {"left cap only",
         plain->stretchable(4, 0),
         {30, 20},
         {{makeRect(0, 0, 4, 6), makeRect(0, 0, 4, 20)},
          {makeRect(4, 0, 1, 6), makeRect(4, 0, 21, 20)},
          {makeRect(5, 0, 5, 6), makeRect(25, 0, 5, 20)}}},
        {"nine slices",
         plain->stretchable(4, 2),
         {30, 20},
         {{makeRect(0, 0, 4, 2), makeRect(0, 0, 4, 2)},
          {makeRect(4, 0, 1, 2), makeRect(4, 0, 21, 2)},
          {makeRect(5, 0, 5, 2), makeRect(25, 0, 5, 2)},
          {makeRect(0, 2, 4, 1), makeRect(0, 2, 4, 15)},
          {makeRect(4, 2, 1, 1), makeRect(4, 2, 21, 15)},
          {makeRect(5, 2, 5, 1), makeRect(25, 2, 5, 15)},
          {makeRect(0, 3, 4, 3), makeRect(0, 17, 4, 3)},
          {makeRect(4, 3, 1, 3), makeRect(4, 17, 21, 3)},
          {makeRect(5, 3, 5, 3), makeRect(25, 17, 5, 3)}}},
        {"a frame's clear centre is left out",
         frame->stretchable(4, 2),
         {30, 20},
         {{makeRect(0, 0, 4, 2), makeRect(0, 0, 4, 2)},
          {makeRect(4, 0, 1, 2), makeRect(4, 0, 21, 2)},
          {makeRect(5, 0, 5, 2), makeRect(25, 0, 5, 2)},
          {makeRect(0, 2, 4, 1), makeRect(0, 2, 4, 15)},
          {makeRect(5, 2, 5, 1), makeRect(25, 2, 5, 15)},
          {makeRect(0, 3, 4, 3), makeRect(0, 17, 4, 3)},
          {makeRect(4, 3, 1, 3), makeRect(4, 17, 21, 3)},
          {makeRect(5, 3, 5, 3), makeRect(25, 17, 5, 3)}}},
        {"a ring's edges keep their non-clear texels and the one filtering reaches",
         ring->stretchable(5, 5),
         {40, 30},
         {{makeRect(0, 0, 5, 5), makeRect(0, 0, 5, 5)},
          {makeRect(5, 0, 1, 3), makeRect(5, 0, 29, 3)},
          {makeRect(6, 0, 6, 5), makeRect(34, 0, 6, 5)},
          {makeRect(0, 5, 3, 1), makeRect(0, 5, 3, 19)},
          {makeRect(9, 5, 3, 1), makeRect(37, 5, 3, 19)},
          {makeRect(0, 6, 5, 6), makeRect(0, 24, 5, 6)},
          {makeRect(5, 9, 1, 3), makeRect(5, 27, 29, 3)},
          {makeRect(6, 6, 6, 6), makeRect(34, 24, 6, 6)}}},
        {"cells reach a neighbour's texel, never narrowed to one texel",
         dot->stretchable(5, 5),
         {40, 30},
         {{makeRect(3, 3, 2, 2), makeRect(3, 3, 2, 2)},
          {makeRect(5, 3, 1, 2), makeRect(5, 3, 29, 2)},
          {makeRect(6, 3, 2, 2), makeRect(34, 3, 2, 2)},
          {makeRect(3, 5, 2, 1), makeRect(3, 5, 2, 19)},
          {makeRect(5, 5, 1, 1), makeRect(5, 5, 29, 19)},
          {makeRect(6, 5, 2, 1), makeRect(34, 5, 2, 19)},
          {makeRect(3, 6, 2, 2), makeRect(3, 24, 2, 2)},
          {makeRect(5, 6, 1, 2), makeRect(5, 24, 29, 2)},
          {makeRect(6, 6, 2, 2), makeRect(34, 24, 2, 2)}}},
        {"narrower than the caps shrinks them",
         plain->stretchable(4, 0),
         {4.5f, 6},
         {{makeRect(0, 0, 4, 6), makeRect(0, 0, 2, 6)}, {makeRect(5, 0, 5, 6), makeRect(2, 0, 2.5f, 6)}}},
    };
    // In the last case 4.5 points cannot hold the outer columns of 4 and 5, so both are scaled by
    // 4.5 / 9 = 0.5 to 2 and 2.5 points. Nothing is left for the middle column, which gets no
    // slice.
    for (const Case& k : cases) {
        const auto slices = k.image->slices(k.size);
        // The counts must agree before the loop below indexes both lists, so a mismatch ends the
        // test here.
        ASSERT_EQ(slices.size(), k.expected.size()) << k.what;
        for (size_t i = 0; i < slices.size(); ++i) {
            EXPECT_EQ(slices[i].source, k.expected[i].source) << k.what << " slice " << i;
            EXPECT_EQ(slices[i].dest, k.expected[i].dest) << k.what << " slice " << i;
        }
    }
}

TEST(UiImage, EncodesToPngAndJpegThatDecodeBack) {
    // This line belongs to the last check of the test, where plain text is offered as a picture.
    core::testing::expectLog("not a PNG, JPEG or GIF image");
    // The largest values, 15 * 16 = 240 and 7 * 32 = 224, still fit a byte. The right half is half
    // clear, and its red values above 128 could not survive a pass through premultiplied alpha.
    const assets::Bytes rgba = assets::pattern(16, 8, [](int x, int y) {
        return assets::Rgba{uint8_t(x * 16), uint8_t(y * 32), 200, uint8_t(x < 8 ? 255 : 128)};
    });
    core::Ref<gfx::Image> pixels = gfx::Image::imageWithRGBA(rgba.data(), 16, 8);
    core::Ref<ui::Image> image = ui::Image::withImage(pixels.get(), 2);
    EXPECT_EQ(image->size(), (gfx::Size{8, 4}));

    const std::vector<uint8_t> png = image->pngData();
    core::Ref<ui::Image> fromPng = ui::Image::fromData(png.data(), png.size());
    ASSERT_TRUE(fromPng);
    // PNG loses nothing, so all 16 * 8 * 4 = 512 bytes must come back exactly, alpha included.
    EXPECT_EQ(std::vector<uint8_t>(fromPng->pixels()->rgba(), fromPng->pixels()->rgba() + rgba.size()), rgba);

    const std::vector<uint8_t> jpeg = image->jpegData();
    core::Ref<ui::Image> fromJpeg = ui::Image::fromData(jpeg.data(), jpeg.size());
    ASSERT_TRUE(fromJpeg);
    // Width is counted in texels here, so the scale of 2 plays no part. JPEG has no alpha channel,
    // so the half-clear right side comes back opaque.
    EXPECT_EQ(fromJpeg->pixels()->width(), 16);
    EXPECT_FALSE(fromJpeg->pixels()->hasAlpha());
    // Blue is 200 in the whole picture and (3, 3) lies in the opaque half, so only JPEG's own loss
    // can move it; 12 is the room given for that.
    EXPECT_NEAR(fromJpeg->pixels()->pixel(3, 3)[2], 200, 12);
    // A lower quality gives a smaller file.
    EXPECT_LT(image->jpegData(0.1f).size(), image->jpegData(1.0f).size());

    // 12 is the length of the text without its terminating zero.
    EXPECT_FALSE(ui::Image::fromData("not an image", 12));
}

}  // namespace
