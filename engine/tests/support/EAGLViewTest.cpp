// The GL view: creation in each colour and depth format, layout resizing the
// renderer and calling the director, content scale, presenting, touches and
// the view-to-surface conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/support/EAGLView.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/gl/testing/OffscreenContext.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;

namespace {

Ref<EAGLView> makeView(const gfx::Rect& frame, gl::ColorFormat format = gl::ColorFormat::RGB565,
                       GLenum depth = 0) {
    Ref<EAGLView> view = EAGLView::viewWithFrame(frame, format, depth, false);
    // A null view is turned into an exception, since gtest's ASSERT macros need a function
    // returning void; the test then fails here rather than at a null dereference.
    if (!view) throw core::Exception("GLUnavailable", "no GL view can be made");
    return view;
}

// Records what a layout asks of the director, and the view's size then.
class RecordingDirector final : public EAGLViewDirector {
public:
    // The director is one slot shared by the views. The destructor empties it again, which other
    // tests rely on: LayoutWithoutDepthOrDirector asserts that it is null.
    explicit RecordingDirector(EAGLView* view) : view_(view) { EAGLView::setDirector(this); }
    ~RecordingDirector() { EAGLView::setDirector(nullptr); }
    void recalculateProjectionAndEAGLViewSize() override {
        // The size is read during the call, so the text shows whether the surface had its new size
        // before the director was asked to recalculate.
        calls.push_back("recalculate " + std::to_string(int(view_->surfaceSize().width)) + "x" +
                        std::to_string(int(view_->surfaceSize().height)));
    }
    void drawScene() override { calls.push_back("drawScene"); }
    std::vector<std::string> calls;

private:
    // Borrowed: the view must outlive the director, so a test declares the view first.
    EAGLView* view_;
};

class RecordingDelegate final : public EAGLTouchDelegate {
public:
    void touchesBegan(const ui::TouchSet& t, ui::Event* e) override { record("began", t, e); }
    void touchesMoved(const ui::TouchSet& t, ui::Event* e) override { record("moved", t, e); }
    void touchesEnded(const ui::TouchSet& t, ui::Event* e) override { record("ended", t, e); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event* e) override { record("cancelled", t, e); }
    std::vector<std::string> calls;
    const ui::TouchSet* lastTouches = nullptr;
    ui::Event* lastEvent = nullptr;

private:
    void record(const char* what, const ui::TouchSet& t, ui::Event* e) {
        calls.push_back(what);
        // Kept as bare addresses to check that the same set and event were passed on; they are not
        // to be read once the caller's objects are gone.
        lastTouches = &t;
        lastEvent = e;
    }
};

// Runs the test `name` of this binary again in a child process whose EGL
// finds no driver (and so no context); returns the child's exit status.
int runWithoutGL(const std::string& name) {
    // The first variable points EGL at a driver file that does not exist; the second tells the
    // child to run the checks instead of starting a child of its own.
    return core::testing::runTestInChild(
        name, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/no-driver.json", "VT_TEST_WITHOUT_GL=1"});
}

}  // namespace

// Without any GL context the view, its renderer and the test context are
// refused clearly: null or a GLUnavailable exception, never a half-made view.
TEST(EAGLView, IsNullWhenNoContextCanBeMade) {
    // The parent run takes this branch and passes if the child exits with 0. The child has the
    // variable set and goes past it; without that test a child would start another, and so on
    // without end.
    if (!std::getenv("VT_TEST_WITHOUT_GL")) {
        EXPECT_EQ(runWithoutGL("EAGLView.IsNullWhenNoContextCanBeMade"), 0);
        return;
    }
    core::LogCapture log{"gl: "};
    EXPECT_FALSE(EAGLView::viewWithFrame(makeRect(0, 0, 320, 480)));
    EXPECT_FALSE(ES1Renderer::rendererWithDepthFormat(0));
    EXPECT_TRUE(log.contains("gl: "));
    EXPECT_EQ(gl::Context::currentContext(), nullptr);
    core::testing::expectException([&] { gl::testing::OffscreenContext gl; }, "GLUnavailable", "");
}

TEST(EAGLView, CreatesItsSurfaceInEachFormat) {
    using Rect = const gfx::Rect&;
    // make is a plain function pointer, so the lambdas may capture nothing. format and depth
    // repeat what the lambda asks for or, in the frame-only case, the expected defaults: RGB565
    // without depth.
    struct Case {
        const char* name;
        Ref<EAGLView> (*make)(Rect);
        gl::ColorFormat format;
        GLenum depth;
    };
    const Case cases[] = {
        {"frame only", [](Rect f) { return EAGLView::viewWithFrame(f); }, gl::ColorFormat::RGB565, 0},
        {"RGBA8", [](Rect f) { return EAGLView::viewWithFrame(f, gl::ColorFormat::RGBA8); },
         gl::ColorFormat::RGBA8, 0},
        {"RGB565 depth 16",
         [](Rect f) {
             return EAGLView::viewWithFrame(f, gl::ColorFormat::RGB565, GL_DEPTH_COMPONENT16_OES, false);
         },
         gl::ColorFormat::RGB565, GL_DEPTH_COMPONENT16_OES},
        {"RGBA8 depth 24 retained",
         [](Rect f) {
             // Retained backing is asked for here, yet the layer is expected to report none, as in
             // the other cases.
             return EAGLView::viewWithFrame(f, gl::ColorFormat::RGBA8, GL_DEPTH_COMPONENT24_OES, true);
         },
         gl::ColorFormat::RGBA8, GL_DEPTH_COMPONENT24_OES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<EAGLView> view = c.make(makeRect(0, 0, 320, 480));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->pixelFormat(), c.format);
        EXPECT_EQ(view->depthFormat(), c.depth);
        // No layout has run yet: the surface takes its size at creation.
        EXPECT_EQ(view->surfaceSize(), (gfx::Size{320, 480}));
        ASSERT_NE(view->context(), nullptr);
        EXPECT_EQ(gl::Context::currentContext(), view->context());
        EXPECT_EQ(view->renderer()->context(), view->context());
        // The drawable: opaque, never a retained backing, in the format asked.
        EXPECT_TRUE(view->layer()->isOpaque());
        EXPECT_FALSE(view->layer()->retainedBacking());
        EXPECT_EQ(view->layer()->colorFormat(), c.format);
        EXPECT_EQ(view->layer()->storageWidth(), 320);
        EXPECT_EQ(view->touchDelegate(), nullptr);
    }
}

TEST(EAGLView, LayoutResizesTheRendererThenAsksTheDirectorToDraw) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    Ref<EAGLView> view =
        makeView(makeRect(0, 0, 320, 480), gl::ColorFormat::RGB565, GL_DEPTH_COMPONENT16_OES);
    RecordingDirector director(view.get());

    window->addSubview(view);
    window->layoutIfNeeded();
    EXPECT_EQ(director.calls, (std::vector<std::string>{"recalculate 320x480", "drawScene"}));
    GLuint depth = view->renderer()->depthBuffer();
    EXPECT_NE(depth, 0u);

    // A second layout of an unchanged layer keeps the depth renderbuffer.
    director.calls.clear();
    // Called directly, so the pass runs whether or not the window considers a layout due.
    view->layoutSubviews();
    EXPECT_EQ(director.calls, (std::vector<std::string>{"recalculate 320x480", "drawScene"}));
    EXPECT_EQ(view->renderer()->depthBuffer(), depth);

    // Rotated to landscape: the next layout sizes everything to 480 × 320.
    director.calls.clear();
    view->setFrame(makeRect(0, 0, 480, 320));
    EXPECT_EQ(view->surfaceSize(), (gfx::Size{320, 480}));  // until laid out
    window->layoutIfNeeded();
    EXPECT_EQ(director.calls, (std::vector<std::string>{"recalculate 480x320", "drawScene"}));
    EXPECT_EQ(view->renderer()->backingSize(), (gfx::Size{480, 320}));
    EXPECT_EQ(view->renderer()->depthBuffer(), depth);
    // A complete framebuffer needs colour and depth storage of the same size, so this fails if the
    // kept depth renderbuffer was left at 320 × 480.
    EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
}

TEST(EAGLView, LayoutWithoutDepthOrDirector) {
    Ref<EAGLView> view = makeView(makeRect(0, 0, 320, 480));
    // A director left behind by another test would be called by the layouts below.
    ASSERT_EQ(EAGLView::director(), nullptr);
    view->layoutSubviews();
    // The second pass checks that a renderer without a depth format does not make a depth buffer
    // on a repeat either.
    view->layoutSubviews();
    EXPECT_EQ(view->renderer()->depthBuffer(), 0u);
    EXPECT_EQ(view->surfaceSize(), (gfx::Size{320, 480}));
}

TEST(EAGLView, ContentScaleMultipliesTheSurface) {
    Ref<EAGLView> view = makeView(makeRect(0, 0, 320, 480));
    view->setContentScaleFactor(2);
    // The new scale reaches the surface through layout: 320 × 2 = 640 and 480 × 2 = 960. The point
    // converted below is half-way across a 320-wide view, so it maps to half of 640, which is 320.
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), (gfx::Size{640, 960}));
    EXPECT_EQ(view->layer()->storageWidth(), 640);
    gfx::Point p = view->convertPointFromViewToSurface({160, 240});
    EXPECT_EQ(p, (gfx::Point{320, 480}));
}

TEST(EAGLView, SwapBuffersPresentsTheFrame) {
    for (GLenum depth : {GLenum(0), GLenum(GL_DEPTH_COMPONENT16_OES)}) {
        SCOPED_TRACE(depth);
        Ref<EAGLView> view = makeView(makeRect(0, 0, 320, 480), gl::ColorFormat::RGBA8, depth);
        view->layoutSubviews();
        glViewport(0, 0, 320, 480);
        glClearColor(0, 0, 1, 1);
        // GL ignores the depth bit when there is no depth buffer, so the same clear serves both
        // cases and leaves no error.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view->swapBuffers();
        EXPECT_EQ(view->layer()->presentedFrames(), 1u);
        // Pixels read as red, green, blue, alpha from the high byte down, so the opaque blue clear
        // colour is 0x0000FFFF.
        EXPECT_EQ(view->layer()->readPixels().at(160, 240), 0x0000FFFFu);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(EAGLView, ForwardsTouchesToItsDelegateOnly) {
    Ref<EAGLView> view = makeView(makeRect(0, 0, 320, 480));
    Ref<ui::Touch> touch = ui::Touch::touchInView(view.get(), {10, 20}, 0);
    ui::TouchSet touches(touch.get());
    Ref<ui::Event> event = ui::Event::eventWithTouches(touches, 0);

    // Without a delegate the touches are dropped.
    view->touchesBegan(touches, event.get());
    view->touchesCancelled(touches, event.get());

    RecordingDelegate delegate;
    view->setTouchDelegate(&delegate);
    EXPECT_EQ(view->touchDelegate(), &delegate);
    view->touchesBegan(touches, event.get());
    view->touchesMoved(touches, event.get());
    view->touchesEnded(touches, event.get());
    view->touchesCancelled(touches, event.get());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began", "moved", "ended", "cancelled"}));
    EXPECT_EQ(delegate.lastTouches, &touches);
    EXPECT_EQ(delegate.lastEvent, event.get());

    // The delegate is a local object that the view does not own. Once it is cleared, the touch
    // that follows is dropped and the number of recorded calls stays at 4.
    view->setTouchDelegate(nullptr);
    view->touchesEnded(touches, event.get());
    EXPECT_EQ(delegate.calls.size(), 4u);
}

TEST(EAGLView, ConvertsFromViewToSurface) {
    Ref<EAGLView> view = makeView(makeRect(0, 0, 160, 240));
    view->setContentScaleFactor(2);
    view->layoutSubviews();  // surface 320 × 480
    struct Case {
        gfx::Point in, out;
    };
    const Case points[] = {
        {{0, 0}, {0, 0}}, {{160, 240}, {320, 480}}, {{40, 60}, {80, 120}}, {{-10, 300}, {-20, 600}}};
    // Both axes scale by 2, from 160 × 240 to 320 × 480. Points outside the view are scaled as
    // well, not clamped: (-10, 300) gives (-20, 600).
    for (const Case& c : points) EXPECT_EQ(view->convertPointFromViewToSurface(c.in), c.out);
    EXPECT_EQ(view->convertRectFromViewToSurface(makeRect(10, 20, 30, 40)), makeRect(20, 40, 60, 80));

    // Bounds with an origin: the origin maps to (0, 0), the far corner to the size; y is not flipped.
    view->setBounds(makeRect(10, 20, 160, 240));
    EXPECT_EQ(view->convertPointFromViewToSurface({10, 20}), (gfx::Point{0, 0}));
    EXPECT_EQ(view->convertPointFromViewToSurface({170, 260}), (gfx::Point{320, 480}));
    EXPECT_EQ(view->convertRectFromViewToSurface(makeRect(10, 20, 16, 24)), makeRect(0, 0, 32, 48));

    // A view without area converts to 0 rather than dividing by zero.
    view->setBounds(makeRect(0, 0, 0, 0));
    EXPECT_EQ(view->convertPointFromViewToSurface({5, 5}), (gfx::Point{0, 0}));
}

// In a window with the UI above it, the GL view gets the touches that hit
// it, unchanged, and none of those a view on top of it takes.
TEST(EAGLView, TheApplicationRoutesOnlyTheTouchesThatHitIt) {
    Ref<ui::Window> window = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
    window->setHidden(false);
    Ref<EAGLView> view = makeView(makeRect(0, 0, 320, 480));
    window->addSubview(view);
    Ref<ui::View> banner = ui::View::viewWithFrame(makeRect(0, 0, 320, 50));
    // Added last, the banner lies above the view and covers y from 0 to 50.
    window->addSubview(banner);
    RecordingDelegate delegate;
    view->setTouchDelegate(&delegate);

    ui::Application& app = ui::Application::sharedApplication();
    using Phase = gl::PointerEvent::Phase;
    app.handleInput(gl::PointerEvent{Phase::Began, 0, 160, 25, 1.0});  // on the banner
    app.handleInput(gl::PointerEvent{Phase::Ended, 0, 160, 25, 1.1});
    EXPECT_TRUE(delegate.calls.empty());
    app.handleInput(gl::PointerEvent{Phase::Began, 0, 160, 240, 2.0});  // on the game
    app.handleInput(
        gl::PointerEvent{Phase::Moved, 0, 160, 30, 2.1});  // dragged under the banner: still the game's
    app.handleInput(gl::PointerEvent{Phase::Ended, 0, 160, 30, 2.2});
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began", "moved", "ended"}));
    // The application object is shared by the tests in this process, so a touch left open would
    // carry over to later ones.
    EXPECT_EQ(app.touchInput().liveTouchCount(), 0u);
    // The delegate is destroyed before the view, being declared later, so the view must let go of
    // it first.
    view->setTouchDelegate(nullptr);
}
