// The image picker: no camera (refused, logged once), the library read from
// an injected folder (pictures only, by name, the size and count limits
// told in one line), the grid of thumbnails with a picture that does not
// decode shown grey and not pickable, a tapped picture handed over as the
// original and, with editing, its centred square, and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/pickers/ImagePicker.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/Find.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/views/Window.h"

namespace {

using core::Ref;
using gfx::makeRect;
using ui::ImagePicker;
using ui::testing::channel;

// A PNG of `width` × `height`: red left of `left`, blue from `right` on,
// green between.
void writeBands(const std::string& path, int width, int height, int left, int right) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = x < left ? 255 : 0;
            p[1] = x >= left && x < right ? 255 : 0;
            p[2] = x >= right ? 255 : 0;
            p[3] = 255;
        }
    ASSERT_TRUE(gfx::writePngFile(path, rgba.data(), width, height, 4, size_t(width) * 4));
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ImagePicker, ThereIsNoCamera) {
    core::LogCapture log;
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary));
    core::testing::TempDir dir;
    Ref<ImagePicker> picker = ImagePicker::imagePickerWithFolder(dir.path());
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ImagePicker: there is no camera: not available"});
}

TEST(ImagePicker, TheLibraryIsThePicturesOfOneFolderWithinItsLimits) {
    core::testing::TempDir dir;
    writeBands(dir.file("b.png"), 4, 4, 1, 3);
    writeBands(dir.file("a.JPEG"), 4, 4, 1, 3);  // any case; what is inside is read later
    writeBytes(dir.file("notes.txt"), "not a picture");
    std::filesystem::create_directories(dir.file("holiday.png"));  // a folder with a picture's name
    std::filesystem::create_directories(dir.file("sub"));
    writeBands(dir.file("sub/c.png"), 4, 4, 1, 3);
    writeBytes(dir.file("huge.jpg"), "");
    std::filesystem::resize_file(dir.file("huge.jpg"), ui::PictureLibrary::kMaxPictureBytes + 1);
    {
        core::LogCapture log;
        const ui::PictureLibrary library = ui::PictureLibrary::scan(dir.path());
        std::vector<std::string> names;
        for (const ui::LibraryPicture& p : library.pictures()) names.push_back(p.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a.JPEG", "b.png"}));
        EXPECT_EQ(library.skippedAsTooLarge(), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("1 pictures over 20 MB and 0 beyond the first 500 were skipped"));
    }
    for (int i = 0; i < 502; ++i)
        std::filesystem::copy_file(dir.file("b.png"), dir.file("m" + std::to_string(1000 + i) + ".png"));
    core::LogCapture log;
    const ui::PictureLibrary library = ui::PictureLibrary::scan(dir.path());
    ASSERT_EQ(library.pictures().size(), ui::PictureLibrary::kMaxPictures);
    EXPECT_EQ(library.pictures().back().name, "m1497.png");  // the first 500 by name
    EXPECT_EQ(library.skippedBeyondTheCap(), 4u);
    EXPECT_TRUE(log.contains("1 pictures over 20 MB and 4 beyond the first 500 were skipped"));
    EXPECT_TRUE(ui::PictureLibrary::scan(dir.file("missing")).pictures().empty());
}

class PickLog : public core::Object, public ui::ImagePickerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker*,
                                                            const ui::PickedMedia& media) override {
        picked.push_back(media);
    }
    void imagePickerControllerDidCancel(ImagePicker*) override { ++cancels; }
    std::vector<ui::PickedMedia> picked;
    int cancels = 0;
};

struct PickerStage {
    PickerStage() {
        writeBands(dir.file("1-wide.png"), 300, 200, 50, 250);
        writeBytes(dir.file("2-broken.jpg"), "\xFF\xD8\xFF not really a picture");
        writeBands(dir.file("3-tall.png"), 60, 90, 20, 40);
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        picker = ImagePicker::imagePickerWithFolder(dir.path());
        log = Ref<PickLog>(new PickLog);
        picker->setImagePickerDelegate(log.get());
        picker->view()->setFrame(window->bounds());
        window->addSubview(picker->view());
        ui.frame();
    }
    ui::Button* thumbnail(int index) {
        for (ui::View* v : ui::testing::findAll(window.get(), ui::testing::By::tag(index)))
            if (auto* button = dynamic_cast<ui::Button*>(v)) return button;
        return nullptr;
    }
    ui::testing::Driver ui;
    core::testing::TempDir dir;
    Ref<ui::Window> window;
    Ref<ImagePicker> picker;
    Ref<PickLog> log;
};

TEST(ImagePicker, TheGridShowsThumbnailsAndAPictureThatDoesNotDecodeIsGrey) {
    PickerStage s;
    EXPECT_EQ(s.picker->topViewController()->title(), "Photos");
    ASSERT_NE(s.thumbnail(0), nullptr);
    ASSERT_NE(s.thumbnail(2), nullptr);
    // The wide picture's thumbnail is its centre: green through and through.
    const gfx::Rect first = s.thumbnail(0)->convertRectToView(s.thumbnail(0)->bounds(), nullptr);
    for (float x : {first.minX() + 3, first.midX(), first.maxX() - 3}) {
        const uint32_t p = s.ui.pixel(x, first.midY());
        EXPECT_LT(channel(p, 0), 30);
        EXPECT_GT(channel(p, 1), 220);
    }
    // The broken one: grey, and a tap picks nothing.
    ASSERT_NE(s.thumbnail(1), nullptr);
    EXPECT_FALSE(s.thumbnail(1)->isEnabled());
    const gfx::Rect broken = s.thumbnail(1)->convertRectToView(s.thumbnail(1)->bounds(), nullptr);
    EXPECT_NEAR(channel(s.ui.pixel(broken.midX(), broken.midY()), 0), 191, 3);
    s.ui.tap(s.thumbnail(1));
    EXPECT_TRUE(s.log->picked.empty());
    EXPECT_FALSE(s.picker->pickPictureAtIndex(1));
}

TEST(ImagePicker, APickedPictureComesAsTheOriginalAndItsCentredSquare) {
    PickerStage s;
    s.ui.tap(s.thumbnail(0));
    ASSERT_EQ(s.log->picked.size(), 1u);
    EXPECT_EQ(s.log->picked[0].originalImage->pixels()->width(), 300);
    EXPECT_EQ(s.log->picked[0].editedImage, nullptr);  // editing is off

    s.picker->setAllowsEditing(true);
    s.ui.tap(s.thumbnail(0));
    s.ui.tap(s.thumbnail(2));
    ASSERT_EQ(s.log->picked.size(), 3u);
    const ui::PickedMedia& wide = s.log->picked[1];
    EXPECT_EQ(wide.path, s.dir.file("1-wide.png"));
    EXPECT_EQ(wide.cropRect, makeRect(50, 0, 200, 200));
    const gfx::Image* square = wide.editedImage->pixels();
    ASSERT_EQ(square->width(), 200);
    ASSERT_EQ(square->height(), 200);
    for (int x : {0, 100, 199}) {  // only the green band is left
        EXPECT_EQ(square->pixel(x, 10)[0], 0) << x;
        EXPECT_EQ(square->pixel(x, 10)[1], 255) << x;
    }
    const ui::PickedMedia& tall = s.log->picked[2];
    EXPECT_EQ(tall.cropRect, makeRect(0, 15, 60, 60));
    EXPECT_EQ(tall.originalImage->pixels()->height(), 90);
}

// With a minimum side, a large JPEG is picked reduced: the original, its
// square and the crop are all of the smaller picture, which still shows the
// same bands.
TEST(ImagePicker, AMinimumSideDecodesALargeJpegReduced) {
    core::testing::TempDir dir;
    std::vector<uint8_t> rgba(size_t(1200) * 800 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const size_t x = (i / 4) % 1200;
        rgba[i] = x < 200 ? 255 : 0;                   // red left of the square
        rgba[i + 1] = x >= 200 && x < 1000 ? 255 : 0;  // green square
        rgba[i + 3] = 255;
    }
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(gfx::encodeJpeg(rgba.data(), 1200, 800, 4, 1200 * 4, 0.9f, &jpeg));
    writeBytes(dir.file("large.jpg"), std::string(jpeg.begin(), jpeg.end()));
    Ref<ImagePicker> picker = ImagePicker::imagePickerWithFolder(dir.path());
    Ref<PickLog> log(new PickLog);
    picker->setImagePickerDelegate(log.get());
    picker->setAllowsEditing(true);
    picker->setMinimumPictureSide(100);
    ASSERT_TRUE(picker->pickPictureAtIndex(0));
    ASSERT_EQ(log->picked.size(), 1u);
    const ui::PickedMedia& media = log->picked[0];
    EXPECT_EQ(media.originalImage->pixels()->width(), 150) << "1/8: 100 px high, the least asked";
    EXPECT_EQ(media.originalImage->pixels()->height(), 100);
    EXPECT_EQ(media.cropRect, makeRect(25, 0, 100, 100));
    const gfx::Image* square = media.editedImage->pixels();
    for (int x : {3, 50, 96}) {  // the green band only
        EXPECT_LT(square->pixel(x, 50)[0], 30) << x;
        EXPECT_GT(square->pixel(x, 50)[1], 220) << x;
    }
}

TEST(ImagePicker, CancelTellsTheDelegate) {
    PickerStage s;
    s.ui.tap(s.picker->topViewController()->navigationItem()->rightBarButtonItem()->view());
    EXPECT_EQ(s.log->cancels, 1);
    EXPECT_TRUE(s.log->picked.empty());
}

}  // namespace
