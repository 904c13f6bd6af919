// OpenGL ES 1.1 contexts and drawables, headless: drawing and reading back,
// shared contexts across threads, colour storage, presenting, screenshots.
// These tests fail (never skip) when no ES 1.1 context can be made.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gl/Context.h"
#include "platform/gl/Display.h"
#include "platform/gl/Drawable.h"
#include "platform/gl/testing/OffscreenContext.h"

using core::Ref;
using gl::ColorFormat;
using gl::Context;
using gl::Drawable;
using gl::testing::OffscreenContext;

namespace {

// Colours are packed as 0xRRGGBBAA, red in the top byte and alpha in the lowest. Pixels::at()
// results are compared in this order, and the screenshot test packs its PNG bytes the same way.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;

// Alpha is always cleared to 1, so a pixel read back ends in FF like the constants above. glClear
// ignores the viewport, so the whole colour buffer is filled.
void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A framebuffer of the current context drawing into `drawable`.
GLuint framebufferFor(Drawable* drawable) {
    // Needs a current context, since currentContext() is dereferenced below. The new framebuffer
    // is left bound, and the caller deletes it while the same context is current.
    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    // No renderbuffer name is generated here: the drawable itself supplies the colour storage,
    // which the tests see as drawable->texture().
    Context::currentContext()->renderbufferStorage(GL_RENDERBUFFER_OES, drawable);
    // The viewport is state of the context, not of the framebuffer, so a context that has not
    // drawn to this drawable before needs it set to the drawable's size.
    glViewport(0, 0, drawable->pixelWidth(), drawable->pixelHeight());
    return framebuffer;
}

}  // namespace

TEST(GLContext, MakesAnES11ContextHeadless) {
    OffscreenContext gl;
    // rfind with position 0 is a prefix test: it gives 0 only when the version string starts with
    // this text, and whatever follows is accepted.
    EXPECT_EQ(OffscreenContext::version().rfind("OpenGL ES-CM 1.1", 0), 0u) << OffscreenContext::version();
    EXPECT_EQ(gl::Display::kind(), gl::DisplayKind::Headless);
    EXPECT_EQ(Context::currentContext(), gl.context());
    EXPECT_EQ(gl.drawable()->storageWidth(), 320);
    EXPECT_EQ(gl.drawable()->storageHeight(), 480);
}

// A clear and a quad, presented and read back, for each colour format. Only
// full-intensity colours are compared: RGB565 may be stored with more bits.
TEST(GLContext, DrawsAndReadsBackBottomUpInEachFormat) {
    for (ColorFormat format : {ColorFormat::RGB565, ColorFormat::RGBA8}) {
        SCOPED_TRACE(format == ColorFormat::RGB565 ? "RGB565" : "RGBA8");
        OffscreenContext gl(320, 480, format);
        gl.loadOrtho2D();
        clearTo(1, 0, 0);
        // With the projection from loadOrtho2D one unit is one pixel, so this covers x 0 to 159
        // and y 0 to 239, counted from the bottom left.
        OffscreenContext::fillRect(0, 0, 160, 240, kGreen);  // the bottom-left quarter
        // Drawing alone does not count as a frame; the count moves from 0 to 1 only with the
        // present below.
        EXPECT_EQ(gl.drawable()->presentedFrames(), 0u);
        gl::Pixels pixels = gl.present();
        EXPECT_EQ(gl.drawable()->presentedFrames(), 1u);

        ASSERT_EQ(pixels.width, 320);
        ASSERT_EQ(pixels.height, 480);
        EXPECT_EQ(pixels.at(0, 0), kGreen);
        // (159, 239) is the last green pixel of the quad. One step right to (160, 239) or one step
        // up to (159, 240) is already red, which catches an edge that is off by one.
        EXPECT_EQ(pixels.at(159, 239), kGreen);
        EXPECT_EQ(pixels.at(160, 239), kRed);
        EXPECT_EQ(pixels.at(159, 240), kRed);
        EXPECT_EQ(pixels.at(319, 479), kRed);
        EXPECT_EQ(pixels.at(320, 0), 0u);  // outside
        EXPECT_EQ(gl.pixel(5, 5), kGreen);

        // A rectangle of it, clipped to the storage; at() counts from the
        // clipped rectangle's bottom left.
        struct Region {
            // The rectangle asked for, then the size expected after clipping, then the colours
            // expected at two opposite corners of the result.
            int x, y, width, height;
            int readWidth, readHeight;
            uint32_t bottomLeft, topRight;
        };
        // The first region spans x 150 to 169 and y 230 to 249, across the corner of the quad, so
        // it starts green and ends red. The second loses 10 columns and 10 rows to the negative
        // origin, leaving 10 by 20. The third keeps only x 310 to 319 and y 470 to 479, leaving 10
        // by 10.
        for (const Region& r :
             {Region{150, 230, 20, 20, 20, 20, kGreen, kRed},
              Region{-10, -10, 20, 30, 10, 20, kGreen, kGreen}, Region{310, 470, 50, 50, 10, 10, kRed, kRed},
              Region{159, 239, 1, 1, 1, 1, kGreen, kGreen}}) {
            SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.width << "x" << r.height);
            const gl::Pixels part = gl.drawable()->readPixels(r.x, r.y, r.width, r.height);
            ASSERT_EQ(part.width, r.readWidth);
            ASSERT_EQ(part.height, r.readHeight);
            EXPECT_EQ(part.at(0, 0), r.bottomLeft);
            EXPECT_EQ(part.at(r.readWidth - 1, r.readHeight - 1), r.topRight);
        }
        // Rectangles with nothing left after clipping: starting just past the right or top edge,
        // ending exactly at the left edge (-5 + 5 = 0), or with a negative or zero side. In the
        // last one x + width does not fit in an int, so the clipping must cope with that sum and
        // still return an empty result.
        for (const auto& [x, y, width, height] :
             {std::array{320, 0, 1, 1}, std::array{0, 480, 5, 5}, std::array{-5, 0, 5, 5},
              std::array{0, 0, -1, 5}, std::array{0, 0, 5, 0}, std::array{INT_MAX, 0, INT_MAX, 1}})
            EXPECT_TRUE(gl.drawable()->readPixels(x, y, width, height).empty()) << x << "," << y;

        // Top-down rows start with the top row: red on the left there.
        std::vector<uint8_t> rows = pixels.topDown();
        // The first row of the top-down copy is y = 479, where the left pixel is red: bytes FF,
        // 00.
        EXPECT_EQ(rows[0], 0xFF);
        EXPECT_EQ(rows[1], 0x00);
        // Row 479 from the top is y = 0, so its first byte is at 479 * 320 * 4 = 613120. The pixel
        // there is green: bytes 00, FF.
        size_t bottomLeft = static_cast<size_t>(479) * 320 * 4;
        EXPECT_EQ(rows[bottomLeft], 0x00);
        EXPECT_EQ(rows[bottomLeft + 1], 0xFF);
    }
}

TEST(GLContext, SharedContextSeesTexturesOfTheFirst) {
    OffscreenContext gl;
    // Four opaque blue RGBA texels, for a 2 by 2 texture.
    const uint8_t blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps. With only level 0 uploaded the texture would be
    // incomplete, and drawing with it would not give its colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    // The upload has to be complete before a context on another thread uses the texture; GL does
    // not order commands between contexts by itself.
    glFinish();

    Ref<Context> shared = gl.context()->makeSharedContext();
    Ref<Context> unshared = Context::contextWithAPI(gl::API::ES1);
    ASSERT_TRUE(shared);
    ASSERT_TRUE(unshared);
    EXPECT_TRUE(shared->sharesWith(gl.context()));
    EXPECT_FALSE(unshared->sharesWith(gl.context()));

    // The flags start at the opposite of what is expected, so a thread that returns early makes
    // the checks after the join fail.
    bool madeCurrent = false, sharedSees = false, unsharedSees = true;
    uint32_t drawn = 0;
    std::thread loader([&] {
        // The thread only records results. They are checked on the main thread, where join() has
        // made these writes visible.
        madeCurrent = Context::setCurrentContext(shared.get());
        if (!madeCurrent) return;
        sharedSees = glIsTexture(texture);
        // Draw the texture in the second context and read the result there.
        Ref<Drawable> target = Drawable::drawableWithSize(8, 8);
        GLuint framebuffer = framebufferFor(target.get());
        // The matrices of this context are still the identity, so a strip from -1 to 1 fills the
        // whole 8 by 8 viewport and the pixel at (4, 4) is sure to be covered.
        const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        const GLfloat coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Enables, bindings and array pointers belong to each context. Sharing covers the texture
        // object only, so all of this state is set up here again.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, corners);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        drawn = target->readPixels().at(4, 4);
        // Framebuffer names are not shared between contexts, so this one is deleted, and the
        // drawable let go, before the thread switches to the unshared context.
        glDeleteFramebuffersOES(1, &framebuffer);
        target = nullptr;

        Context::setCurrentContext(unshared.get());
        // Texture names of a separate share group mean nothing here, and this context has
        // generated none of its own.
        unsharedSees = glIsTexture(texture);
        Context::setCurrentContext(nullptr);
    });
    loader.join();
    EXPECT_TRUE(madeCurrent);
    EXPECT_TRUE(sharedSees);
    EXPECT_EQ(drawn, kBlue);
    EXPECT_FALSE(unsharedSees);
}

TEST(GLContext, IsCurrentOnOneThreadAtATimeAndReleasedAtThreadExit) {
    OffscreenContext gl;
    Context* context = gl.context();
    // Being current holds one reference to the context. The later checks expect exactly one fewer
    // once no thread has it current.
    uint32_t countWhileMainHoldsIt = context->retainCount();

    bool stolen = true;
    {
        // The capture exists before the thread starts, so the message from the refused call falls
        // within its lifetime.
        core::LogCapture log{"cannot make"};
        std::thread([&] { stolen = Context::setCurrentContext(context); }).join();
        EXPECT_TRUE(log.contains("cannot make"));
    }
    EXPECT_FALSE(stolen);
    EXPECT_EQ(Context::currentContext(), context);  // untouched on this thread

    // Giving the context up here is what lets the next thread take it.
    ASSERT_TRUE(Context::setCurrentContext(nullptr));
    EXPECT_EQ(context->retainCount(), countWhileMainHoldsIt - 1);
    bool taken = false;
    Context* seen = nullptr;
    // This thread ends without calling setCurrentContext(nullptr), so the release has to come from
    // the thread's exit. The join makes sure that has happened before the count is read.
    std::thread([&] {
        taken = Context::setCurrentContext(context);
        seen = Context::currentContext();
    }).join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(seen, context);
    // The thread ended: it no longer holds the context, and another can take it.
    EXPECT_EQ(context->retainCount(), countWhileMainHoldsIt - 1);
    EXPECT_TRUE(Context::setCurrentContext(context));
}

TEST(GLContext, ColourStorageRefusesBadRequests) {
    Ref<Context> context = Context::contextWithAPI(gl::API::ES1);
    // This context is never made current. It serves the last case, where storage is asked of a
    // context other than the current one.
    Ref<Context> other = Context::contextWithAPI(gl::API::ES1);
    ASSERT_TRUE(context && other);
    ASSERT_TRUE(Context::setCurrentContext(context.get()));
    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);

    struct Case {
        const char* name;
        GLenum target;
        int width, height;
        bool nullDrawable;
        // The context whose renderbufferStorage is called, which need not be the one that is
        // current.
        Context* storageFrom;
        const char* logged;  // null: nothing logged
    };
    // Each row breaks one condition. An empty drawable is refused without a message, while the
    // others log the reason. The width 1 << 20 is 1048576 pixels.
    const Case cases[] = {
        {"wrong target", GL_FRAMEBUFFER_OES, 32, 32, false, context.get(), "needs GL_RENDERBUFFER_OES"},
        {"null drawable", GL_RENDERBUFFER_OES, 0, 0, true, context.get(), "null drawable"},
        {"empty drawable", GL_RENDERBUFFER_OES, 0, 32, false, context.get(), nullptr},
        {"beyond the texture limit", GL_RENDERBUFFER_OES, 1 << 20, 4, false, context.get(),
         "exceeds the texture limit"},
        {"context not current", GL_RENDERBUFFER_OES, 32, 32, false, other.get(),
         "needs the context to be current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The null case ignores its width and height and passes a null pointer on.
        Ref<Drawable> drawable = c.nullDrawable ? nullptr : Drawable::drawableWithSize(c.width, c.height);
        core::LogCapture log{c.logged ? c.logged : ""};
        EXPECT_FALSE(c.storageFrom->renderbufferStorage(c.target, drawable.get()));
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        // A refused request must not leave a texture behind in the drawable.
        if (drawable) {
            EXPECT_EQ(drawable->texture(), 0u);
        }
        // The framebuffer belongs to the context that stays current in every case. As no request
        // succeeds, it never gets a colour attachment, so the cases do not affect each other.
        EXPECT_NE(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
        // With no storage set, presenting is refused too, also on the context that is not current.
        EXPECT_FALSE(c.storageFrom->presentRenderbuffer(GL_RENDERBUFFER_OES));
    }
    glDeleteFramebuffersOES(1, &framebuffer);
}

TEST(GLDrawable, ResizeKeepsTheTextureAndFollowsTheSize) {
    OffscreenContext gl;
    Drawable* drawable = gl.drawable();
    GLuint texture = drawable->texture();
    ASSERT_NE(texture, 0u);

    drawable->setPixelSize(480, 320);
    // After a size change storage is requested again with the same drawable. The texture name must
    // stay the same, so the framebuffer it is attached to stays complete.
    ASSERT_TRUE(gl.context()->renderbufferStorage(GL_RENDERBUFFER_OES, drawable));
    EXPECT_EQ(drawable->texture(), texture);
    EXPECT_EQ(drawable->storageWidth(), 480);
    EXPECT_EQ(drawable->storageHeight(), 320);
    EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));

    glViewport(0, 0, 480, 320);
    clearTo(0, 0, 1);
    gl::Pixels pixels = drawable->readPixels();
    EXPECT_EQ(pixels.width, 480);
    EXPECT_EQ(pixels.height, 320);
    // Turning 320 by 480 into 480 by 320 keeps the pixel count, so the test reads a corner that
    // exists only in the new shape: x = 479 lies beyond the old width.
    EXPECT_EQ(pixels.at(479, 319), kBlue);

    drawable->setPixelSize(-5, 10);  // negative sizes count as empty
    EXPECT_EQ(drawable->pixelWidth(), 0);
    // The width of -5 has become 0, so this request fails like the empty drawable in
    // ColourStorageRefusesBadRequests.
    EXPECT_FALSE(gl.context()->renderbufferStorage(GL_RENDERBUFFER_OES, drawable));
}

// The texture is freed in its own share group, also when another context is
// current at the time; that context stays current.
TEST(GLDrawable, ReleasingTheDrawableFreesItsTexture) {
    OffscreenContext gl;
    Ref<Context> unrelated = Context::contextWithAPI(gl::API::ES1);
    ASSERT_TRUE(unrelated);
    for (bool ownContextCurrent : {true, false}) {
        SCOPED_TRACE(ownContextCurrent ? "own context current" : "another context current");
        ASSERT_TRUE(Context::setCurrentContext(gl.context()));
        Ref<Drawable> drawable = Drawable::drawableWithSize(16, 16);
        GLuint framebuffer = framebufferFor(drawable.get());
        GLuint texture = drawable->texture();
        ASSERT_TRUE(glIsTexture(texture));
        // The framebuffer goes first, while its own context is current, so that no attachment
        // still refers to the texture when the drawable is released.
        glDeleteFramebuffersOES(1, &framebuffer);

        Context* expectedCurrent = ownContextCurrent ? gl.context() : unrelated.get();
        ASSERT_TRUE(Context::setCurrentContext(expectedCurrent));
        // This drops the test's reference, and the drawable has to free its texture whichever
        // context is current.
        drawable = nullptr;
        EXPECT_EQ(Context::currentContext(), expectedCurrent);
        // The texture name can only be looked up in its own share group; asking the unrelated
        // context would say nothing about it.
        ASSERT_TRUE(Context::setCurrentContext(gl.context()));
        EXPECT_FALSE(glIsTexture(texture));
    }
}

TEST(GLDrawable, PresentCountsFramesOnlyWithStorage) {
    OffscreenContext gl;
    Ref<Drawable> loose = Drawable::drawableWithSize(8, 8);
    // A drawable that was never passed to renderbufferStorage has nothing to show: present fails,
    // no frame is counted and reading gives an empty result.
    EXPECT_FALSE(loose->present());
    EXPECT_EQ(loose->presentedFrames(), 0u);
    EXPECT_TRUE(loose->readPixels().empty());

    EXPECT_TRUE(gl.context()->presentRenderbuffer(GL_RENDERBUFFER_OES));
    EXPECT_TRUE(gl.context()->presentRenderbuffer(GL_RENDERBUFFER_OES));
    EXPECT_FALSE(gl.context()->presentRenderbuffer(GL_FRAMEBUFFER_OES));
    // Only the two successful presents count; the call with the wrong target adds nothing.
    EXPECT_EQ(gl.drawable()->presentedFrames(), 2u);

    // A context whose drawable is gone has nothing to present.
    Ref<Context> context = gl.context()->makeSharedContext();
    ASSERT_TRUE(Context::setCurrentContext(context.get()));
    Ref<Drawable> drawable = Drawable::drawableWithSize(8, 8);
    GLuint framebuffer = framebufferFor(drawable.get());
    EXPECT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    // The context does not keep the drawable alive. Once the test's reference is gone, the next
    // present must return false rather than reach the old object.
    drawable = nullptr;
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER_OES));
    glDeleteFramebuffersOES(1, &framebuffer);
}

TEST(GLDrawable, ScreenshotIsATopDownPNG) {
    OffscreenContext gl(32, 64);
    gl.loadOrtho2D();
    clearTo(1, 0, 0);                                  // bottom half red
    OffscreenContext::fillRect(0, 32, 32, 32, kBlue);  // top half blue
    // The screenshot needs a presented frame; the drawable without one is refused further down.
    gl.present();

    const core::testing::TempDir scratch;  // the test's own, removed at its end
    const auto tempPath = [&](const std::string& name) { return std::filesystem::path(scratch.file(name)); };
    auto path = tempPath("shot.png");
    std::string error;
    ASSERT_TRUE(gl.drawable()->writeScreenshot(path.string(), &error)) << error;

    png_image image{};
    // libpng's simplified reader wants a zeroed structure with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGBA;
    // The size macro uses the format, so the format is set first. Here it gives 32 * 64 * 4 = 8192
    // bytes.
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // The lambda below indexes with a fixed row length of 32 pixels, so a wrong size has to stop
    // the test here.
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 64u);
    auto pixel = [&](int x, int y) {  // y from the top
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 32 + x) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    // GL rows 32 to 63 are blue and become PNG rows 0 to 31. An image written upside down would
    // swap the two colours.
    EXPECT_EQ(pixel(0, 0), kBlue);
    EXPECT_EQ(pixel(31, 31), kBlue);
    EXPECT_EQ(pixel(0, 32), kRed);
    EXPECT_EQ(pixel(31, 63), kRed);

    // A drawable without a frame, and a folder that does not exist.
    Ref<Drawable> empty = Drawable::drawableWithSize(8, 8);
    EXPECT_FALSE(empty->writeScreenshot(tempPath("none.png").string(), &error));
    EXPECT_NE(error.find("no frame"), std::string::npos);
    auto missing = tempPath("no-such-folder") / "shot.png";
    EXPECT_FALSE(gl.drawable()->writeScreenshot(missing.string(), &error));
    // The error has to name the path that could not be written.
    EXPECT_NE(error.find(missing.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// With no window system reachable, SDL would fall back to a video driver
// that shows nothing, and the game would report frames "in a window" that no
// one sees: opening fails instead (the game then says it plays headless).
// Asked for by name, the same driver opens (the input tests use it).
TEST(GLDisplay, WindowFailsWhereNoWindowSystemCanBeReached) {
    constexpr const char* kChild = "VT_GL_NO_WINDOW_SYSTEM_CHILD";
    if (!std::getenv(kChild)) {
        // The display is state of the whole process, and other tests here open the headless one.
        // The test therefore runs itself again in a child, where the marker is set and nothing has
        // been opened yet; the child's result must be 0.
        EXPECT_EQ(core::testing::runTestInChild(
                      "GLDisplay.WindowFailsWhereNoWindowSystemCanBeReached",
                      {std::string(kChild) + "=1", "DISPLAY=:4093",
                       "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=/nonexistent-vt-runtime"}),
                  0);
        // The parent stops here; only the child goes on to try opening a window.
        return;
    }
    core::LogCapture log{"no window system can be reached"};
    EXPECT_FALSE(gl::Display::openWindow("nowhere", 320, 480));
    EXPECT_TRUE(log.contains("no window system can be reached"));
    // A failed attempt leaves the display unopened, not half open.
    EXPECT_EQ(gl::Display::kind(), gl::DisplayKind::Unopened);
}

// The window cannot replace the headless display; pumping events headless
// does nothing, and the quit flag is the app's to read.
TEST(GLDisplay, WindowCannotOpenOverTheHeadlessDisplay) {
    OffscreenContext gl;
    core::LogCapture log{"a display is already open"};
    EXPECT_FALSE(gl::Display::openWindow("second", 320, 480));
    EXPECT_TRUE(log.contains("a display is already open"));
    EXPECT_EQ(gl::Display::kind(), gl::DisplayKind::Headless);
    EXPECT_TRUE(gl::Display::isMainThread());
    bool otherThreadIsMain = true;
    std::thread([&] { otherThreadIsMain = gl::Display::isMainThread(); }).join();
    EXPECT_FALSE(otherThreadIsMain);

    int pointerEvents = 0;
    gl::Display::setPointerHandler([&](const gl::PointerEvent&) { ++pointerEvents; });
    gl::Display::pumpEvents();
    EXPECT_EQ(pointerEvents, 0);
    EXPECT_FALSE(gl::Display::quitRequested());
    gl::Display::requestQuit();
    EXPECT_TRUE(gl::Display::quitRequested());
    // The flag belongs to the process, so it is withdrawn again; otherwise later tests would find
    // a quit request.
    gl::Display::withdrawQuitRequest();
    EXPECT_FALSE(gl::Display::quitRequested());
    // The handler refers to a local counter by reference, so it must be removed before the test
    // returns.
    gl::Display::setPointerHandler(nullptr);
}

// The compositor's present hook: every drawable but a screen target calls it
// after counting its frame; a present on another thread calls it later from
// the main run loop, on the main thread.
TEST(PresentHook, NonScreenDrawablesCallItOnTheMainThread) {
    // The main run loop has to exist before the worker presents, because that hook call is
    // delivered through it.
    core::RunLoop::initMain();
    OffscreenContext gl;
    struct Call {
        Drawable* drawable;
        bool mainThread;
        // The frame count at the moment of the call, kept because the drawable's own count moves
        // on with later presents.
        uint64_t framesThen;
    };
    std::vector<Call> calls;
    // The hook is shared by all drawables and refers to the local list by reference, so it is
    // cleared at the end of the test.
    Drawable::setPresentHook([&](Drawable* d) {
        calls.push_back({d, gl::Display::isMainThread(), d->presentedFrames()});
    });

    gl.present();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].drawable, gl.drawable());
    EXPECT_TRUE(calls[0].mainThread);
    EXPECT_EQ(calls[0].framesThen, 1u);  // counted before the hook runs

    gl.drawable()->setScreenTarget(true);  // the compositor's own target presents itself
    gl.present();
    // Presenting a screen target still counts its frame, 1 to 2, but adds no call.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(gl.drawable()->presentedFrames(), 2u);
    gl.drawable()->setScreenTarget(false);

    Ref<Context> worker = gl.context()->makeSharedContext();
    // Created and held outside the thread, so the drawable is still alive when the main loop makes
    // the delayed call.
    Ref<Drawable> threaded = Drawable::drawableWithSize(8, 8);
    std::thread([&] {
        ASSERT_TRUE(Context::setCurrentContext(worker.get()));
        GLuint framebuffer = framebufferFor(threaded.get());
        clearTo(0, 0, 1);
        EXPECT_TRUE(threaded->present());
        glDeleteFramebuffersOES(1, &framebuffer);
        Context::setCurrentContext(nullptr);
    }).join();
    EXPECT_EQ(calls.size(), 1u);  // not on the worker
    EXPECT_EQ(threaded->presentedFrames(), 1u);
    // One turn of the main loop delivers the call queued by the worker's present.
    core::RunLoop::main()->runOnce(false);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].drawable, threaded.get());
    EXPECT_TRUE(calls[1].mainThread);
    Drawable::setPresentHook(nullptr);
}
