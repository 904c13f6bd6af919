// Pictures and text, each beside a baseline doing the same work with the
// libraries alone:
//   LoadSync   100 PNG files through the texture cache's addImage
//   LoadAsync  the same files through addImageAsync (loader threads decode,
//              the main run loop uploads and calls back); the counter
//              longest_turn_ms is the main thread's processor time in its
//              costliest iteration of the run loop (uploads and call-backs)
//   baseline   libpng decoding of the same files plus glTexImage2D
//   LargeUpload  one 2048 × 2048 PNG through addImageAsync, decoded before
//              the timing: the longest turn of the main run loop among those
//              that upload its texture (a band of rows a turn), against the
//              whole upload the cache made before in one turn (the decoded
//              picture made a texture with CCTexture2D::textureWithImage);
//              goal: at most 4 ms
//   Measure    a 500-character paragraph measured by the text layout, against
//              summing FreeType's advances of its characters
//   Draw       the paragraph drawn into a bitmap context, against FreeType
//              rendering each character and copying its coverage
//   PickerFirstScreen  the image picker opened on a folder of 24 large PNGs
//              (its first screen), frames paced at 60 Hz until every
//              thumbnail has arrived: the longest frame's main-thread time,
//              against the synchronous decode the picker did before (each
//              picture decoded whole and scaled, all in the first frame).
//              Counters give the frames, the seconds until the screen was
//              full, the first frame's and the longest later frame's time,
//              and the longest frame's processor time on the main thread
//              (what a loaded machine's scheduling does not add to)
//   GifDecode  a 512 × 512 GIF of noise in 16 colours decoded to RGBA by
//              gfx::Image, against giflib reading the same file whole
//              (DGifSlurp) and mapping its first frame through the palette
// After the usual Google Benchmark table, each pair prints ours, the baseline
// and their ratio (ours / baseline; below 1 is faster). Each side witnesses
// its work (bench::witnessWork): the textures made, the characters measured,
// the canvas pixels inked, the pixels decoded, the thumbnails of the
// picker's screen (those of full screens presented, or those made).
//
// Sections: textures and text · a large picture's upload · the image picker's
//   first screen · GIF
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/GlWitnesses.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/ttfont/FontManager.h"
#include "engine/ttfont/TTFontStringDrawing.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gl/Display.h"
#include "platform/gl/testing/OffscreenContext.h"
#include "platform/ui/pickers/ImagePicker.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

// --- textures and text ---

constexpr int kImages = 100;

struct Fixture {
    Fixture() {
        core::RunLoop::initMain();
        for (int i = 0; i < kImages; ++i) {
            const int w = 64 + (i % 5) * 20, h = 48 + (i % 3) * 16;
            const assets::Bytes px = assets::pattern(w, h, [i](int x, int y) {
                return assets::Rgba{uint8_t(x * 3 + i), uint8_t(y * 5), uint8_t(i * 7),
                                    uint8_t(128 + (x + y) % 128)};
            });
            names.push_back(core::format("img%03d.png", i));
            assets::writeFile(dir.file(names.back()), assets::encodePng(px, w, h));
        }
        std::string dejavu = gfx::SystemFont::fontForName("DejaVu Sans:style=Book")->path();
        assets::writeFile(dir.file("DejaVuSans.ttf"), assets::readFile(dejavu));
        core::Bundle::setMainBundle(core::Bundle::bundleWithPath(dir.path()).get());
        font = FontManager::sharedManager()->zFontWithName("DejaVuSans", 14);
        const std::string words =
            "The quick brown fox jumps over the lazy dog while seven wizards quietly hex jumbo "
            "plaid gowns; ";
        while (paragraph.size() < 500) paragraph += words;
        paragraph.resize(500);
    }
    core::testing::TempDir dir;
    std::vector<std::string> names;
    gl::testing::OffscreenContext gl;
    core::Ref<ZFont> font;
    std::string paragraph;
};

Fixture& fixture() {
    static Fixture* f = new Fixture;  // lives for the process: its context stays current
    return *f;
}

void LoadSync_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    double textures = 0;
    for (auto _ : state) {
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        for (const std::string& n : f.names) {
            CCTexture2D* texture = cache->addImage(n).get();
            benchmark::DoNotOptimize(texture);
            textures += texture != nullptr;
        }
        glFinish();
        CCTextureCache::purgeSharedTextureCache();
    }
    bench::witnessWork(state, textures);
}

class Counter : public core::Object {
public:
    static core::Ref<Counter> make() { return core::Ref<Counter>(new Counter); }
    void loaded(core::Object*) { ++count; }
    int count = 0;

protected:
    Counter() = default;
};

double threadSeconds();

void LoadAsync_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    CCTextureCache::setMainContext(f.gl.context());
    core::Ref<Counter> counter = Counter::make();
    double longestTurn = 0;
    double textures = 0;
    for (auto _ : state) {
        counter->count = 0;
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        for (const std::string& n : f.names)
            cache->addImageAsync(n, counter.get(), CORE_SELECTOR(Counter, loaded));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (counter->count < kImages && std::chrono::steady_clock::now() < deadline) {
            const double start = threadSeconds();  // waiting costs the thread no processor time
            core::RunLoop::main()->runOnce(true);
            longestTurn = std::max(longestTurn, threadSeconds() - start);
        }
        CCTextureCache::waitForLoaderThreads();
        CCTextureCache::purgeSharedTextureCache();
        textures += counter->count;
    }
    state.counters["longest_turn_ms"] = longestTurn * 1e3;
    bench::witnessWork(state, textures);
}

// libpng's simplified reader and one glTexImage2D per file.
void LoadSync_Baseline(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<uint8_t> pixels;
    double textures = 0;
    for (auto _ : state) {
        std::vector<GLuint> names(f.names.size());
        glGenTextures(GLsizei(names.size()), names.data());
        for (size_t i = 0; i < f.names.size(); ++i) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_file(&image, f.dir.file(f.names[i]).c_str());
            image.format = PNG_FORMAT_RGBA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            textures += png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
            glBindTexture(GL_TEXTURE_2D, names[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image.width), GLsizei(image.height), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels.data());
        }
        glFinish();
        glDeleteTextures(GLsizei(names.size()), names.data());
    }
    bench::witnessWork(state, textures);
}

void Measure_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    double measured = 0;
    for (auto _ : state) {
        const gfx::Size size =
            TTFontStringDrawing::sizeWithZFont(f.paragraph, f.font.get(), gfx::Size{300, FLT_MAX});
        benchmark::DoNotOptimize(size);
        if (size.width > 0 && size.height > 0) measured += double(f.paragraph.size());
    }
    bench::witnessWork(state, measured);
}

void Measure_Baseline(benchmark::State& state) {
    Fixture& f = fixture();
    gfx::Font* font = f.font->cgFont();
    double measured = 0;
    for (auto _ : state) {
        float width = 0;
        for (unsigned char c : f.paragraph) {
            const uint16_t g = font->glyphForCodePoint(c);
            int adv = 0;
            font->glyphAdvances(&g, 1, &adv);
            width += float(adv) * f.font->ratio();
        }
        benchmark::DoNotOptimize(width);
        if (width > 0) measured += double(f.paragraph.size());
    }
    bench::witnessWork(state, measured);
}

// Witnesses drawing that left a grey canvas of `size` bytes like this: the
// pixels inked, once per iteration.
void witnessPixelsInked(benchmark::State& state, const uint8_t* grey, size_t size) {
    double inked = 0;
    for (size_t i = 0; i < size; ++i) inked += grey[i] != 0;
    bench::witnessWork(state, inked * double(state.iterations()));
}

void Draw_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    core::Ref<gfx::BitmapContext> ctx =
        gfx::BitmapContext::create(nullptr, 512, 512, 8, 512, gfx::ColorSpace::Gray, gfx::AlphaInfo::None);
    ctx->setGrayFillColor(1, 1);
    ctx->translateCTM(0, 512);
    ctx->scaleCTM(1, -1);
    gfx::pushContext(ctx.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TTFontStringDrawing::drawInRect(f.paragraph, gfx::makeRect(0, 0, 300, 512), f.font.get()));
    gfx::popContext();
    witnessPixelsInked(state, ctx->data(), size_t(ctx->bytesPerRow()) * 512);
}

// FreeType alone: load, render and copy every character on one long line.
void Draw_Baseline(benchmark::State& state) {
    Fixture& f = fixture();
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, f.font->cgFont()->path().c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 14);
    std::vector<uint8_t> canvas(512 * 512);
    for (auto _ : state) {
        int x = 0, y = 20;
        for (unsigned char c : f.paragraph) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r) {
                const int row = y - face->glyph->bitmap_top + int(r);
                if (row < 0 || row >= 512) continue;
                for (unsigned k = 0; k < bm.width; ++k) {
                    const int col = x + face->glyph->bitmap_left + int(k);
                    if (col >= 0 && col < 512)
                        canvas[size_t(row) * 512 + size_t(col)] |= bm.buffer[r * unsigned(bm.pitch) + k];
                }
            }
            x += int(face->glyph->advance.x >> 6);
            if (x > 300) x = 0, y += 17;
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    witnessPixelsInked(state, canvas.data(), canvas.size());
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// --- a large picture's upload ---

constexpr int kLargeSide = 2048;

// One 2048 × 2048 PNG (a smoke run: 512 × 512) beside the fixture's, written once.
struct LargePicture {
    LargePicture() {
        side = bench::smokeRun() ? 512 : kLargeSide;
        const assets::Bytes px = assets::pattern(side, side, [](int x, int y) {
            return assets::Rgba{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255};
        });
        assets::writeFile(fixture().dir.file(name), assets::encodePng(px, side, side));
    }
    std::string name = "large.png";
    int side = 0;
};

LargePicture& largePicture() {
    static LargePicture* p = new LargePicture;  // lives for the process
    return *p;
}

using TurnClock = std::chrono::steady_clock;

// Both sides run on the heap the game runs on (gl::Display::
// keepFreedHeapForFrames, set as its launch sets it: the C library's
// adaptive limits fixed, blocks of 4 MiB and more mapped fresh), so the
// texture's 16 MiB store is mapped fresh for each picture and its first
// touch is paid where the game pays it. A heap of the benchmark's own that
// kept freed memory (it once set 256 MiB limits) hid that cost from the
// row. Set before either side's first iteration.
void gameHeap() {
    gl::Display::keepFreedHeapForFrames();
}

// Each iteration's time is the longest turn of the main loop that uploaded
// (runOnce, then glFinish, so the GL's copy is inside the turn); the table
// gives their mean, the counter worst_turn_ms the run's worst.
void LargeUpload_Ours(benchmark::State& state) {
    gameHeap();
    Fixture& f = fixture();
    LargePicture& picture = largePicture();
    CCTextureCache::setMainContext(f.gl.context());
    core::Ref<Counter> counter = Counter::make();
    double turns = 0, longestProcessor = 0, pixels = 0, worst = 0;
    for (auto _ : state) {
        counter->count = 0;
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        cache->addImageAsync(picture.name, counter.get(), CORE_SELECTOR(Counter, loaded));
        CCTextureCache::waitForLoaderThreads();  // decoded and handed over: only uploads remain
        double longest = 0;
        const auto deadline = TurnClock::now() + std::chrono::seconds(60);
        while (counter->count == 0 && TurnClock::now() < deadline) {
            const double processor = threadSeconds();
            const auto start = TurnClock::now();
            core::RunLoop::main()->runOnce(false);
            glFinish();
            longest = std::max(longest, std::chrono::duration<double>(TurnClock::now() - start).count());
            longestProcessor = std::max(longestProcessor, threadSeconds() - processor);
            ++turns;
        }
        state.SetIterationTime(longest);
        worst = std::max(worst, longest);
        // Released before the next iteration's, as the baseline's texture is.
        if (core::Ref<CCTexture2D> made = cache->textureForKey(picture.name); made && counter->count == 1)
            pixels += double(made->pixelsWide()) * made->pixelsHigh();
        CCTextureCache::purgeSharedTextureCache();
    }
    state.counters["turns"] = benchmark::Counter(turns, benchmark::Counter::kAvgIterations);
    state.counters["longest_turn_cpu_ms"] = longestProcessor * 1e3;
    state.counters["worst_turn_ms"] = worst * 1e3;
    bench::witnessWork(state, pixels);  // the texture's pixels, padding included
}

// The whole upload in one turn, as the cache made it before: the decoded
// picture (decoded before the timing) made a texture at once.
void LargeUpload_Baseline(benchmark::State& state) {
    gameHeap();
    LargePicture& picture = largePicture();
    core::Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(fixture().dir.file(picture.name));
    double longestProcessor = 0, pixels = 0, worst = 0;
    for (auto _ : state) {
        const double processor = threadSeconds();
        const auto start = TurnClock::now();
        core::Ref<CCTexture2D> texture = CCTexture2D::textureWithImage(image.get());
        glFinish();
        const double took = std::chrono::duration<double>(TurnClock::now() - start).count();
        state.SetIterationTime(took);
        worst = std::max(worst, took);
        longestProcessor = std::max(longestProcessor, threadSeconds() - processor);
        if (texture) pixels += double(texture->pixelsWide()) * texture->pixelsHigh();
    }
    state.counters["longest_turn_cpu_ms"] = longestProcessor * 1e3;
    state.counters["worst_turn_ms"] = worst * 1e3;
    bench::witnessWork(state, pixels);
}

// --- the image picker's first screen -------------------------------------------------------------

constexpr int kPickerPictures = 24;  // the first screen's: 4 columns of 6 rows

// Photographs as a camera's PNG export holds them: 3000 × 2000 RGB, smooth
// colour with grain (so they compress as photographs do); one picture
// written, the rest copies under their own names.
struct PickerFolder {
    PickerFolder() {
        const int w = bench::smokeRun() ? 300 : 3000, h = bench::smokeRun() ? 200 : 2000;
        std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
        uint32_t grain = 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                for (int c = 0; c < 3; ++c) {
                    grain = grain * 1664525u + 1013904223u;
                    const int base = c == 0 ? x * 200 / w : c == 1 ? y * 200 / h : (x + y) * 100 / (w + h);
                    p[c] = uint8_t(base + int(grain >> 27));
                }
            }
        for (int i = 0; i < kPickerPictures; ++i) {
            paths.push_back(dir.file(core::format("IMG_%04d.png", 1000 + i)));
            if (i == 0)
                gfx::writePngFile(paths[0], rgb.data(), w, h, 3, size_t(w) * 3);
            else
                std::filesystem::copy_file(paths[0], paths.back());
        }
    }
    core::testing::TempDir dir;
    std::vector<std::string> paths;
};

// The UI's headless driver and a window of the picker's size, for the
// process (one driver at a time), and the folder. A picker is shown once
// before any is measured, as the game has drawn its pages before one opens:
// the first frame of the process loads the fonts and the driver's shaders.
struct PickerScreen {
    PickerScreen() {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        const core::Ref<ui::ImagePicker> picker = ui::ImagePicker::imagePickerWithFolder(folder.dir.path());
        picker->view()->setFrame(window->bounds());
        window->addSubview(picker->view());
        driver.frame();
        picker->view()->removeFromSuperview();
        core::keepAlive(picker->thumbnailQueue())->waitUntilAllOperationsAreFinished();
        driver.frame();
    }
    PickerFolder folder;
    ui::testing::Driver driver;
    core::Ref<ui::Window> window;
};

PickerScreen& pickerScreen() {
    static PickerScreen* s = new PickerScreen;  // lives for the process
    return *s;
}

using FrameClock = std::chrono::steady_clock;

double secondsSince(FrameClock::time_point start) {
    return std::chrono::duration<double>(FrameClock::now() - start).count();
}

// The calling thread's processor time: what a frame cost the main thread
// itself, whatever else the machine ran meanwhile.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void PickerFirstScreen_Ours(benchmark::State& state) {
    PickerScreen& s = pickerScreen();
    double frames = 0, fullAfter = 0, firstFrame = 0, longestLater = 0, longestProcessor = 0;
    double thumbnails = 0;  // those of full screens: every one asked for came
    for (auto _ : state) {
        core::Ref<ui::ImagePicker> picker = ui::ImagePicker::imagePickerWithFolder(s.folder.dir.path());
        picker->view()->setFrame(s.window->bounds());
        s.window->addSubview(picker->view());
        const FrameClock::time_point opened = FrameClock::now();
        std::vector<double> took;
        double processor = 0;
        // One frame more after the last thumbnail came: it shows it.
        for (bool full = false; !full;) {
            full = !took.empty() && picker->thumbnailsLoading() == 0;
            const FrameClock::time_point start = FrameClock::now();
            const double startProcessor = threadSeconds();
            s.driver.frame();
            took.push_back(secondsSince(start));
            processor = std::max(processor, threadSeconds() - startProcessor);
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
        fullAfter += secondsSince(opened);
        frames += double(took.size());
        firstFrame += took.front();
        longestLater += *std::max_element(took.begin() + 1, took.end());
        longestProcessor += processor;
        state.SetIterationTime(*std::max_element(took.begin(), took.end()));
        thumbnails += kPickerPictures;
        picker->view()->removeFromSuperview();
    }
    using benchmark::Counter;
    state.counters["frames"] = Counter(frames, Counter::kAvgIterations);
    state.counters["full_after_s"] = Counter(fullAfter, Counter::kAvgIterations);
    state.counters["first_ms"] = Counter(firstFrame * 1e3, Counter::kAvgIterations);
    state.counters["later_max_ms"] = Counter(longestLater * 1e3, Counter::kAvgIterations);
    state.counters["cpu_max_ms"] = Counter(longestProcessor * 1e3, Counter::kAvgIterations);
    const gl::Drawable* screen = s.driver.compositor().screenTarget();
    bench::witnessWork(state, screen && bench::pixelsPresented(*screen) > 0 ? thumbnails : 0);
}

// The picker before: its first frame decoded each picture of the screen
// whole and drew its centred square into a 75-pixel thumbnail, bilinear.
void PickerFirstScreen_Baseline(benchmark::State& state) {
    PickerScreen& s = pickerScreen();
    const int side = int(ui::ImagePicker::kThumbnailSize);
    double thumbnails = 0;
    for (auto _ : state) {
        const FrameClock::time_point start = FrameClock::now();
        for (const std::string& path : s.folder.paths) {
            const core::Ref<gfx::Image> pixels = gfx::Image::imageWithContentsOfFile(path);
            core::Ref<gfx::BitmapContext> c = gfx::BitmapContext::create(
                nullptr, side, side, 8, side * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
            c->setInterpolationQuality(gfx::InterpolationQuality::Bilinear);
            const gfx::Rect square = ui::ImagePicker::centreSquare(pixels->width(), pixels->height());
            const float scale = float(side) / square.width();
            c->drawImage(gfx::makeRect(-square.minX() * scale, -square.minY() * scale,
                                       float(pixels->width()) * scale, float(pixels->height()) * scale),
                         pixels.get());
            const core::Ref<gfx::Image> thumbnail = c->createImage();
            benchmark::DoNotOptimize(thumbnail.get());
            thumbnails += thumbnail != nullptr;
        }
        s.driver.frame();
        state.SetIterationTime(secondsSince(start));
    }
    bench::witnessWork(state, thumbnails);
}

// --- GIF ---

const assets::Bytes& noiseGif() {
    static const assets::Bytes file = [] {
        std::vector<assets::Rgba> palette;
        for (int i = 0; i < 16; ++i)
            palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5), 255});
        assets::GifFrame frame;
        frame.width = frame.height = 512;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) frame.indices.push_back(assets::noiseIndex(x, y, 16));
        return assets::encodeGif(512, 512, palette, {frame});
    }();
    return file;
}

void GifDecode_Ours(benchmark::State& state) {
    const assets::Bytes& file = noiseGif();
    double decoded = 0;
    for (auto _ : state) {
        const core::Ref<gfx::Image> image = gfx::Image::imageWithData(file.data(), file.size());
        if (!image || image->width() != 512)
            state.SkipWithError("the GIF did not decode");
        else
            decoded += double(image->width()) * double(image->height());
        benchmark::DoNotOptimize(image.get());
    }
    bench::witnessWork(state, decoded);
}

void GifDecode_Baseline(benchmark::State& state) {
    const assets::Bytes& file = noiseGif();
    struct Source {
        const assets::Bytes* bytes;
        size_t at;
    };
    std::vector<uint8_t> rgba(size_t(512) * 512 * 4);
    double decoded = 0;
    for (auto _ : state) {
        Source source{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(
            &source,
            [](GifFileType* g, GifByteType* out, int count) {
                auto* src = static_cast<Source*>(g->UserData);
                const size_t n = std::min(size_t(count), src->bytes->size() - src->at);
                std::memcpy(out, src->bytes->data() + src->at, n);
                src->at += n;
                return int(n);
            },
            &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
            state.SkipWithError("giflib failed");
            break;
        }
        const SavedImage& frame = gif->SavedImages[0];
        decoded += double(frame.ImageDesc.Width) * double(frame.ImageDesc.Height);
        const GifColorType* colours = gif->SColorMap->Colors;
        for (size_t i = 0; i < size_t(512) * 512; ++i) {
            const GifColorType& c = colours[frame.RasterBits[i]];
            uint8_t* p = rgba.data() + i * 4;
            p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
        }
        benchmark::DoNotOptimize(rgba.data());
        DGifCloseFile(gif, &error);
    }
    bench::witnessWork(state, decoded);
}

BENCHMARK(LoadSync_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadAsync_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadSync_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Measure_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Measure_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(GifDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(GifDecode_Baseline)->Unit(benchmark::kMillisecond);
// Each iteration loads the whole screen (seconds); its time is the longest frame.
BENCHMARK(PickerFirstScreen_Ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(PickerFirstScreen_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
// Last: they change the heap's limits (keepFreedHeap).
BENCHMARK(LargeUpload_Ours)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LargeUpload_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"100 PNG textures, addImage", "LoadSync_Ours", "LoadSync_Baseline"},
         {"100 PNG textures, addImageAsync", "LoadAsync_Ours", "LoadSync_Baseline"},
         {"500 characters measured", "Measure_Ours", "Measure_Baseline"},
         {"500 characters drawn", "Draw_Ours", "Draw_Baseline", bench::kOwnUnits},
         {"512 x 512 GIF of 16 colours decoded", "GifDecode_Ours", "GifDecode_Baseline"},
         {"2048 x 2048 picture uploaded, longest main-thread turn (goal <= 4 ms)", "LargeUpload_Ours",
          "LargeUpload_Baseline"},
         {"picker's first screen of 24 large PNGs, longest main-thread frame",
          "PickerFirstScreen_Ours/iterations:2", "PickerFirstScreen_Baseline/iterations:2"}},
        "(real time per iteration)");
}
