// The image picker: no camera (refused, logged once), the library read from
// an injected folder (pictures only, by name, the size and count limits
// told in one line, links out of the folder not followed), the grid of
// thumbnails made off the main thread (placeholders until each arrives, a
// picture that does not decode shown grey and not pickable, one too large
// passed over undecoded, one replaced by a FIFO refused without waiting, a
// picker closed while they load), a tapped picture
// handed over as the original and, with editing, its centred square, and
// Cancel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/RunWhatIsDue.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/testing/HostileImages.h"
#include "platform/ui/controls/ActivityIndicator.h"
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

// Each picker says so at its first request for the camera, whichever test
// or picker asked before (the line is the picker's, not the process's).
TEST(ImagePicker, ThereIsNoCamera) {
    core::LogCapture log{"ImagePicker: there is no camera: not available"};
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary));
    core::testing::TempDir dir;
    for (int pickers = 0; pickers < 2; ++pickers) {
        Ref<ImagePicker> picker = ImagePicker::imagePickerWithFolder(dir.path());
        picker->setSourceType(ui::ImagePickerSourceType::Camera);
        picker->setSourceType(ui::ImagePickerSourceType::Camera);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>(2, "ImagePicker: there is no camera: not available"));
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
        core::LogCapture log{"pictures over 20 MB and"};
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
    core::LogCapture log{"pictures over 20 MB and"};
    const ui::PictureLibrary library = ui::PictureLibrary::scan(dir.path());
    ASSERT_EQ(library.pictures().size(), ui::PictureLibrary::kMaxPictures);
    EXPECT_EQ(library.pictures().back().name, "m1497.png");  // the first 500 by name
    EXPECT_EQ(library.skippedBeyondTheCap(), 4u);
    EXPECT_TRUE(log.contains("1 pictures over 20 MB and 4 beyond the first 500 were skipped"));
    core::testing::expectLog("missing cannot be read: No such file or directory");
    EXPECT_TRUE(ui::PictureLibrary::scan(dir.file("missing")).pictures().empty());
}

// Links into and out of the pictures folder: only those that lead to a file
// inside it are followed, however they get there, and the folder may itself
// be reached through a link.
TEST(ImagePicker, LinksOutOfThePicturesFolderAreNotFollowed) {
    core::testing::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("pictures/sub"));
    fs::create_directories(dir.file("outside"));
    writeBands(dir.file("pictures/own.png"), 4, 4, 1, 3);
    writeBands(dir.file("pictures/sub/deep.png"), 4, 4, 1, 3);
    writeBands(dir.file("outside/secret.png"), 4, 4, 1, 3);
    const struct {
        const char* link;
        std::string target;
    } links[] = {
        {"a-to-own.png", "own.png"},
        {"b-to-link.png", "a-to-own.png"},
        {"c-into-sub.png", "sub/deep.png"},
        {"d-out.png", "../outside/secret.png"},
        {"e-out-absolute.png", dir.file("outside/secret.png")},
        {"f-out-through-sub.png", "sub/../../outside/secret.png"},
        {"g-out-then-back.png", "../pictures/own.png"},
        {"h-to-link-out.png", "d-out.png"},
    };
    for (const auto& link : links) fs::create_symlink(link.target, dir.file("pictures/") + link.link);
    fs::create_directory_symlink("pictures", dir.file("pictures-link"));
    for (const std::string& folder : {dir.file("pictures"), dir.file("pictures-link")}) {
        SCOPED_TRACE(folder);
        core::LogCapture log{"links out of the folder not followed"};
        const ui::PictureLibrary library = ui::PictureLibrary::scan(folder);
        std::vector<std::string> names;
        for (const ui::LibraryPicture& p : library.pictures()) names.push_back(p.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a-to-own.png", "b-to-link.png", "c-into-sub.png",
                                                   "g-out-then-back.png", "own.png"}));
        EXPECT_EQ(library.skippedAsLinksOut(), 4u);
        EXPECT_TRUE(log.contains("4 links out of the folder not followed"));
    }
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

// Holds every worker of a queue in an operation of its own until opened, so
// that what is queued after it waits (a test's "the decodes have not run").
// The held operations share the gate's state, so the gate may go while a
// worker it let go has not yet woken from its wait.
class QueueGate {
public:
    QueueGate(core::OperationQueue* queue, uint32_t workers) {
        for (uint32_t i = 0; i < workers; ++i)
            queue->addOperation([state = state_] {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->opened.wait(lock, [&] { return state->open; });
            });
    }
    ~QueueGate() { open(); }
    void open() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->open = true;
        state_->opened.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Four pictures in one row: a wide one, one that is no picture, a tall one
// and one whose header claims more pixels than the decoders take.
struct PickerStage {
    explicit PickerStage(bool holdTheDecodes = false) {
        writeBands(dir.file("1-wide.png"), 300, 200, 50, 250);
        writeBytes(dir.file("2-broken.jpg"), "\xFF\xD8\xFF not really a picture");
        writeBands(dir.file("3-tall.png"), 60, 90, 20, 40);
        writeBytes(dir.file("4-huge.png"), gfx::testing::pngClaiming(20000, 3, std::string(3, '\0')));
        window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        picker = ImagePicker::imagePickerWithFolder(dir.path());
        if (holdTheDecodes)
            gate = std::make_unique<QueueGate>(picker->thumbnailQueue(), ImagePicker::kThumbnailWorkers);
        log = Ref<PickLog>(new PickLog);
        picker->setImagePickerDelegate(log.get());
        picker->view()->setFrame(window->bounds());
        window->addSubview(picker->view());
        ui.frame();
    }
    // Runs the main loop until every thumbnail asked for has come, then
    // composes a frame.
    void thumbnailsArrive() {
        ASSERT_TRUE(core::RunLoop::main()->runUntil([this] { return picker->thumbnailsLoading() == 0; }, 60));
        ui.frame();
    }
    ui::Button* thumbnail(int index) {
        for (ui::View* v : ui::testing::findAll(window.get(), ui::testing::By::tag(index)))
            if (auto* button = dynamic_cast<ui::Button*>(v)) return button;
        return nullptr;
    }
    // The spinners turning on the grid.
    size_t spinners() {
        size_t turning = 0;
        for (ui::View* v : ui::testing::findAll(window.get(), ui::testing::By::cls("ActivityIndicator")))
            turning += static_cast<ui::ActivityIndicator*>(v)->isAnimating();
        return turning;
    }
    gfx::Rect onScreen(int index) {
        return thumbnail(index)->convertRectToView(thumbnail(index)->bounds(), nullptr);
    }

    // First: it hears the whole stage. It takes the two lines the stage's own
    // pictures cause once their thumbnails are read (the broken one and the
    // one past the decoders' limits); every other line goes on to the check.
    core::LogCapture logLines{"2-broken.jpg cannot be shown", "4-huge.png is passed over"};
    ui::testing::Driver ui;
    core::testing::TempDir dir;
    Ref<ui::Window> window;
    Ref<ImagePicker> picker;
    std::unique_ptr<QueueGate> gate;  // after the picker: opened before the queue goes
    Ref<PickLog> log;
};

// The first frame shows a light square with a spinner for each picture,
// none of which can be tapped; the thumbnails arrive through the main loop
// once decoded off it.
TEST(ImagePicker, PlaceholdersShowUntilTheirThumbnailsArrive) {
    PickerStage s(/*holdTheDecodes=*/true);
    EXPECT_EQ(s.picker->thumbnailsLoading(), 4u);
    EXPECT_EQ(s.spinners(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(s.thumbnail(i), nullptr) << i;
        EXPECT_FALSE(s.thumbnail(i)->isEnabled()) << i;
        const gfx::Rect place = s.onScreen(i);
        EXPECT_NEAR(channel(s.ui.pixel(place.minX() + 3, place.minY() + 3), 0), 235, 3) << i;
    }
    s.ui.tap(s.thumbnail(0));
    EXPECT_TRUE(s.log->picked.empty()) << "a placeholder is not picked";
    s.ui.frame();
    EXPECT_EQ(s.picker->thumbnailsLoading(), 4u) << "nothing arrives while the workers are held";

    s.gate->open();
    s.thumbnailsArrive();
    EXPECT_EQ(s.spinners(), 0u);
    EXPECT_TRUE(s.thumbnail(0)->isEnabled());
    EXPECT_TRUE(s.thumbnail(2)->isEnabled());
    EXPECT_GT(channel(s.ui.pixel(s.onScreen(0).midX(), s.onScreen(0).midY()), 1), 220);
    s.ui.tap(s.thumbnail(0));
    EXPECT_EQ(s.log->picked.size(), 1u);
}

// A picture whose header claims more pixels than the decoders take is
// passed over from its header: the decoder never sees it (it would log its
// own refusal), and it shows grey like a picture that does not decode.
TEST(ImagePicker, APictureOverTheDecodersLimitsIsPassedOverUndecoded) {
    PickerStage s;
    s.thumbnailsArrive();
    EXPECT_TRUE(s.logLines.contains("4-huge.png is passed over: image of 20000 x 3 pixels is too large"));
    const auto& lines = s.logLines.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("20000 x 3") != std::string::npos; }),
        1)
        << "only the picker's line names its size";
    ASSERT_NE(s.thumbnail(3), nullptr);
    EXPECT_FALSE(s.thumbnail(3)->isEnabled());
    EXPECT_NEAR(channel(s.ui.pixel(s.onScreen(3).midX(), s.onScreen(3).midY()), 0), 191, 3);
}

// Two listed pictures replaced by FIFOs before their headers are read (as
// many as the decoding workers): each is refused as no regular file at once
// and the other thumbnails still arrive, where opening them used to wait for
// a writer for ever.
TEST(ImagePicker, PicturesReplacedByFifosAreRefusedWithoutWaiting) {
    core::LogCapture log{"is not a regular file"};
    PickerStage s(/*holdTheDecodes=*/true);
    const std::vector<std::string> fifos = {s.dir.file("1-wide.png"), s.dir.file("3-tall.png")};
    for (const std::string& path : fifos) {
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    // Whatever happens, a reader stuck in its open is let go before the stage goes.
    struct LetReadersGo {
        const std::vector<std::string>& fifos;
        ~LetReadersGo() {
            for (const std::string& path : fifos)
                if (const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
        }
    } letGo{fifos};
    s.gate->open();
    s.thumbnailsArrive();
    EXPECT_TRUE(log.contains("1-wide.png is not a regular file"));
    EXPECT_TRUE(log.contains("3-tall.png is not a regular file"));
    for (const int index : {0, 2}) {
        ASSERT_NE(s.thumbnail(index), nullptr) << index;
        EXPECT_FALSE(s.thumbnail(index)->isEnabled()) << index;
    }
    EXPECT_TRUE(s.logLines.contains("4-huge.png is passed over")) << "the other pictures were read";
}

// A picker let go while its thumbnails load: the decodes not started are
// dropped, the results of finished ones are dropped when they come back
// through the main loop, and nothing keeps the picker alive.
TEST(ImagePicker, APickerClosedWhileThumbnailsLoadDropsThem) {
    for (const bool decoded : {false, true}) {
        SCOPED_TRACE(decoded ? "decoded, the results not yet delivered" : "the decodes not started");
        PickerStage s(/*holdTheDecodes=*/true);
        const Ref<core::OperationQueue> queue = core::keepAlive(s.picker->thumbnailQueue());
        if (decoded) {  // each result then waits on the main loop, which does not turn before the close
            s.gate->open();
            queue->waitUntilAllOperationsAreFinished();
        }
        ASSERT_EQ(s.picker->thumbnailsLoading(), 4u);
        const core::Weak<ImagePicker> closed(s.picker.get());
        s.picker->view()->removeFromSuperview();
        s.picker = nullptr;
        EXPECT_FALSE(closed.lock()) << "nothing the decodes hold keeps the picker";
        s.gate->open();
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(queue->operationCount(), 0u);
        core::testing::runWhatIsDue();  // the results that came back find no picker
        s.ui.frame();
    }
}

TEST(ImagePicker, TheGridShowsThumbnailsAndAPictureThatDoesNotDecodeIsGrey) {
    PickerStage s;
    s.thumbnailsArrive();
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
    core::testing::expectLog("Image: cannot decode image data: Unsupported marker type 0x20");
    core::testing::expectLog("Image: cannot load ");  // the broken picture, read whole for the pick
    EXPECT_FALSE(s.picker->pickPictureAtIndex(1));
}

TEST(ImagePicker, APickedPictureComesAsTheOriginalAndItsCentredSquare) {
    PickerStage s;
    s.thumbnailsArrive();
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
