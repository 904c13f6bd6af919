// The director outside its loop: choosing the variant, the scene stack's
// errors, geometry and orientation, attaching the view, content scale, the
// FPS counter, the purges, and the loops' own faults (the display link's
// frame interval, the fast loop's pools).
//
// Sections: choosing the variant · a director attached to a window · the scene stack's errors · geometry
//     and orientation · attaching the view · counters and purges · the loops' own faults
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/director/DirectorHarness.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gl/GL.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Device.h"

using namespace directortest;
using core::Ref;

namespace {

// Reads x, y, width and height of the viewport from the current GL context, so a stage or view
// must exist before it is called. Returning a vector lets one EXPECT_EQ compare all four values
// and print them on failure.
std::vector<int> viewport() {
    GLint box[4];
    glGetIntegerv(GL_VIEWPORT, box);
    return {box[0], box[1], box[2], box[3]};
}

// --- choosing the variant --------------------------------------------------------------

TEST(DirectorType, WithoutATypeTheSharedDirectorIsATimerDirector) {
    core::RunLoop::initMain();
    CCDirector* director = CCDirector::sharedDirector();
    // The cast would also accept a class derived from CCTimerDirector; the exact class name is
    // compared in DirectorTypeTable.
    EXPECT_NE(dynamic_cast<CCTimerDirector*>(director), nullptr);
    EXPECT_EQ(CCDirector::sharedDirector(), director);
    // A subclass's accessor answers the existing director.
    EXPECT_EQ(CCFastDirector::sharedDirector(), director);
}

// One row of the type table. A refused row leaves className empty, because the test then falls
// back to the timer director and checks that name instead.
struct TypeCase {
    const char* name;
    const char* systemVersion;
    int32_t type;
    bool accepted;
    const char* className;  // of the director made; "" for none
};

class DirectorTypeTable : public ::testing::TestWithParam<TypeCase> {};

// Must start with no director made, since setDirectorType asserts once one exists, even for a
// valid type.
TEST_P(DirectorTypeTable, MakesTheVariantOrRefuses) {
    const TypeCase& c = GetParam();
    core::RunLoop::initMain();
    // The version has to be in place before the type is chosen: the same type 3 is accepted on 3.1
    // and refused on 3.0.
    ui::Device::currentDevice().setSystemVersion(c.systemVersion);
    EXPECT_EQ(CCDirector::setDirectorType(c.type), c.accepted);
    if (!c.accepted) {
        // Nothing was made: another type can still be chosen.
        EXPECT_TRUE(CCDirector::setDirectorType(CCDirectorType::Timer));
        EXPECT_EQ(CCDirector::sharedDirector()->className(), "CCTimerDirector");
        // Leaves before the last comparison, which would set the timer director's name against the
        // empty className of a refused row.
        return;
    }
    EXPECT_EQ(CCDirector::sharedDirector()->className(), c.className);
}

// The display link rows sit on both sides of the limit, with 3.1 accepted and 3.0 refused. The
// three-part 2.2.1 checks that a longer version string does not count as a newer one.
INSTANTIATE_TEST_SUITE_P(
    Types, DirectorTypeTable,
    ::testing::Values(TypeCase{"Timer", "3.1.3", 0, true, "CCTimerDirector"},
                      TypeCase{"Fast", "3.1.3", 1, true, "CCFastDirector"},
                      TypeCase{"ThreadedFast", "3.1.3", 2, true, "CCThreadedFastDirector"},
                      TypeCase{"DisplayLinkOn31", "3.1", 3, true, "CCDisplayLinkDirector"},
                      TypeCase{"DisplayLinkOn4", "4.0", 3, true, "CCDisplayLinkDirector"},
                      TypeCase{"DisplayLinkRefusedOn30", "3.0", 3, false, ""},
                      TypeCase{"DisplayLinkRefusedOn221", "2.2.1", 3, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirectorType, WrongUsesAssert) {
    core::RunLoop::initMain();
    // Tried while no director exists, so the value 7 itself is the reason for the assertion.
    // Further down the valid type 0 is used, which leaves the existing director as the reason.
    core::testing::expectAssertion([] { CCDirector::setDirectorType(7); }, "Unknown director type");
    CCDirector::sharedDirector();
    core::testing::expectAssertion(
        [] { CCDirector::setDirectorType(0); },
        "A Director was alloced. setDirectorType must be the first call to Director");
}

// A second director made past the singleton.
class SecondDirector : public CCTimerDirector {
public:
    // Constructs the object without calling init(), so that the test can make that call itself and
    // catch the assertion it raises.
    static Ref<SecondDirector> make() { return Ref<SecondDirector>(new SecondDirector); }
};

TEST(DirectorType, ASecondInstanceAsserts) {
    core::RunLoop::initMain();
    CCDirector* first = CCDirector::sharedDirector();
    Ref<SecondDirector> second = SecondDirector::make();
    core::testing::expectAssertion([&] { second->init(); },
                                   "Attempted to allocate a second instance of a singleton.");
    // The second director is destroyed before the shared one is read again, which also shows that
    // its destruction does not clear or replace the singleton.
    second = nullptr;
    EXPECT_EQ(CCDirector::sharedDirector(), first);
}

// --- a director attached to a window --------------------------------------------------

class Director : public ::testing::Test {
protected:
    // The event log is shared by the tests of the program, so lines of an earlier test are dropped
    // here. What a VariantStage logs while attaching comes later, in the test body, and stays in
    // the log unless the test clears it again.
    void SetUp() override { events().clear(); }
    // As a fixture member the clock outlives the VariantStage that a test body makes on its stack,
    // which the stage requires.
    SteppedClock clock_;
    FakeTouchDispatcher dispatcher_;
    // Declared after dispatcher_ and so destroyed before it: the shared provider is put back while
    // the fake dispatcher still exists.
    FakeTouchDispatcher::Installed installed_{&dispatcher_};
    RecordedPurges purges_;
};

// --- the scene stack's errors ----------------------------------------------------------

struct StackError {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; a row
    // that needs a capture would not convert to it.
    void (*misuse)(CCDirector*);
    const char* message;
};

// WithParamInterface adds the parameter to the Director fixture. TestWithParam would bring in a
// second ::testing::Test base.
class DirectorStackErrors : public Director, public ::testing::WithParamInterface<StackError> {};

TEST_P(DirectorStackErrors, AssertAndLeaveTheStackAsItWas) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    core::testing::expectAssertion([&] { GetParam().misuse(director); }, GetParam().message);
    // Runs after the caught assertion, so a misuse must also leave a director that can still be
    // ended.
    director->end();
}

INSTANTIATE_TEST_SUITE_P(
    Misuses, DirectorStackErrors,
    ::testing::Values(
        StackError{"RunNull", [](CCDirector* d) { d->runWithScene(nullptr); }, "Argument must be non-nil"},
        StackError{"PushNull", [](CCDirector* d) { d->pushScene(nullptr); }, "Argument must be non-nil"},
        StackError{"ReplaceNull", [](CCDirector* d) { d->replaceScene(nullptr); },
                   "Argument must be non-nil"},
        // Nothing was run or pushed: there is no top to replace.
        StackError{"ReplaceOnAnEmptyStack", [](CCDirector* d) { d->replaceScene(ProbeScene::named("A")); },
                   "A scene must be run or pushed before replaceScene can replace it"},
        StackError{"PopWithoutARunningScene", [](CCDirector* d) { d->popScene(); },
                   "A running Scene is needed"},
        StackError{
            "RunWhileAnotherRuns",
            [](CCDirector* d) {
                d->runWithScene(ProbeScene::named("A"));
                // runWithScene only queues A; this draw makes it the running scene. Without it the
                // second runWithScene would find no running scene to object to.
                d->drawScene();
                d->runWithScene(ProbeScene::named("B"));
            },
            "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead"}),
    [](const auto& info) { return std::string(info.param.name); });

// A replace with nothing to replace keeps nothing and breaks nothing.
TEST_F(Director, ReplaceOnAnEmptyStackKeepsNothing) {
    // The message is matched here, since the EXPECT_THROW below checks the type of the exception
    // and not its text.
    core::testing::expectLog("must be run or pushed before replaceScene");
    VariantStage env(Variant::Timer, clock_);
    Ref<ProbeScene> scene = ProbeScene::named("A");
    EXPECT_THROW(env.director()->replaceScene(scene), core::AssertionFailure);
    // The one reference left is the local Ref. Had the refused call stored the scene as a stack
    // entry or as the next scene, the count would be higher.
    EXPECT_EQ(scene->retainCount(), 1u);
    // The stack still works: running and replacing go on as usual.
    env.director()->runWithScene(scene);
    // A is on the stack but not drawn yet, so this replace has a top to work on. The first draw
    // then goes straight to B.
    env.director()->replaceScene(ProbeScene::named("B"));
    env.director()->drawScene();
    EXPECT_EQ(static_cast<ProbeScene*>(env.director()->runningScene())->name(), "B");
    env.director()->end();
}

// --- geometry and orientation ----------------------------------------------------------

struct Conversion {
    // A raw integer rather than an enumerator, so that the table can also hold 5, which is no
    // known orientation.
    int32_t orientation;
    gfx::Point viewPoint;
    gfx::Point gl;       // convertToGL(viewPoint)
    // Kept apart from viewPoint so that a row can feed convertToUI a fractional coordinate and
    // show the truncation.
    gfx::Point uiPoint;  // given to convertToUI
    gfx::Point ui;       // convertToUI(uiPoint)
    // Width and height change places for orientations 3 and 4, while the display size stays 320 ×
    // 480.
    gfx::Size winSize;
};

class DirectorConversions : public Director, public ::testing::WithParamInterface<Conversion> {};

// On a 320 × 480 screen. In portrait and upside down the subtracted
// coordinate of convertToUI is truncated first; any other orientation gives
// (0, 0) both ways.
TEST_P(DirectorConversions, FollowTheOrientation) {
    const Conversion& c = GetParam();
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    // Has to come before setDeviceOrientation, which logs the line. Of the table's rows it applies
    // to orientation 5 alone.
    if (c.orientation < 1 || c.orientation > 4) core::testing::expectLog("Unknown device orientation");
    director->setDeviceOrientation(c.orientation);
    EXPECT_EQ(director->convertToGL(c.viewPoint), c.gl);
    EXPECT_EQ(director->convertToUI(c.uiPoint), c.ui);
    EXPECT_EQ(director->winSize(), c.winSize);
    EXPECT_EQ(director->displaySize(), (gfx::Size{320, 480}));
    // Orientation 5 is left out because it maps any point to (0, 0), from which the original
    // cannot come back. For orientation 4, (10, 20) becomes (480 - 20, 320 - 10) = (460, 310), and
    // back (320 - 310, 480 - 460) = (10, 20).
    if (c.orientation >= 1 && c.orientation <= 4) {
        // Both ways agree on whole points.
        EXPECT_EQ(director->convertToUI(director->convertToGL(c.viewPoint)), c.viewPoint);
    }
}

// In the first row 20.7 is cut to 20 before the subtraction, so y is 480 - 20 = 460 and not 459.3.
// For orientation 2 the same happens to x: 10.7 becomes 10 and 320 - 10 = 310.
INSTANTIATE_TEST_SUITE_P(
    Orientations, DirectorConversions,
    ::testing::Values(Conversion{1, {0, 0}, {0, 480}, {10, 20.7f}, {10, 460}, {320, 480}},
                      Conversion{1, {10, 20}, {10, 460}, {0, 0}, {0, 480}, {320, 480}},
                      Conversion{2, {10, 20}, {310, 20}, {10.7f, 20}, {310, 20}, {320, 480}},
                      Conversion{3, {10, 20}, {20, 10}, {10, 20}, {20, 10}, {480, 320}},
                      Conversion{4, {10, 20}, {460, 310}, {10, 20}, {300, 470}, {480, 320}},
                      Conversion{5, {10, 20}, {0, 0}, {10, 20}, {0, 0}, {320, 480}}),
    [](const auto& info) {
        // The index is appended because orientation 1 has two rows and gtest needs unique test
        // names.
        return "Orientation" + std::to_string(info.param.orientation) + "_" + std::to_string(info.index);
    });

TEST_F(Director, OrientationTurnsTheStatusBarOrLogsAnUnknownValue) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    ui::Application& app = ui::Application::sharedApplication();
    director->setDeviceOrientation(ui::Orientation::LandscapeRight);
    EXPECT_EQ(app.statusBarOrientation(), ui::Orientation::LandscapeRight);
    // The same value again does nothing.
    app.setStatusBarOrientation(ui::Orientation::Portrait);
    // The status bar was just moved to Portrait without the director, so a repeated call that
    // still acted would show up as LandscapeRight.
    director->setDeviceOrientation(ui::Orientation::LandscapeRight);
    EXPECT_EQ(app.statusBarOrientation(), ui::Orientation::Portrait);

    core::LogCapture log{"Director: Unknown device orientation"};
    director->setDeviceOrientation(9);
    EXPECT_TRUE(log.contains("Director: Unknown device orientation"));
    // The unknown value is stored all the same; it is the status bar that keeps its old
    // orientation.
    EXPECT_EQ(director->deviceOrientation(), 9);
    EXPECT_EQ(app.statusBarOrientation(), ui::Orientation::Portrait);
    director->end();
}

TEST_F(Director, EyeDistanceAndProjections) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    // The eye distance follows the display height: 480 / 1.1566 is about 415.
    // ContentScaleScalesTheSurfaceAndTheConversions checks that it doubles with the scale.
    EXPECT_FLOAT_EQ(director->getZEye(), 480 / 1.1566f);
    EXPECT_EQ(director->projection(), kCCProjection3D);
    director->setProjection(kCCProjection2D);
    EXPECT_EQ(director->projection(), kCCProjection2D);
    // A custom projection leaves the matrices alone.
    GLfloat before[16], after[16];
    // The matrix left by the 2D projection is the reference. It is compared exactly, without a
    // tolerance, because the values should not have been written at all.
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    director->setProjection(7);
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(director->projection(), 7);
    EXPECT_TRUE(std::equal(before, before + 16, after));
    director->end();
}

// --- attaching the view -----------------------------------------------------------------

TEST_F(Director, AttachMakesAnOpaqueRGB565ViewAndSetsTheGLDefaults) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    EAGLView* view = env.view();
    // ASSERT rather than EXPECT, because the lines below dereference the view.
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(director->isOpenGLAttached());
    EXPECT_EQ(view->superview(), env.window());
    EXPECT_EQ(view->pixelFormat(), gl::ColorFormat::RGB565);
    EXPECT_EQ(view->depthFormat(), 0u);
    EXPECT_TRUE(view->isOpaque());
    // The fake has two base classes, so its address is converted to the delegate base before the
    // two pointers are compared.
    EXPECT_EQ(view->touchDelegate(), static_cast<EAGLTouchDelegate*>(&dispatcher_));
    EXPECT_TRUE(dispatcher_.dispatching);
    EXPECT_EQ(director->winSize(), (gfx::Size{320, 480}));

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0, depthFunc = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    // Source factor ONE with ONE_MINUS_SRC_ALPHA expects colours already multiplied by their
    // alpha.
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    // Depth testing is on even though this view has no depth buffer; GL then lets every fragment
    // pass, so the default does no harm here.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 320, 480}));
    director->end();
}

TEST_F(Director, AttachDetachAndTheirErrors) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    // These three refusals need the view to be attached, so they are checked before detach()
    // below.
    core::testing::expectAssertion(
        [&] { director->attachInWindow(env.window()); },
        "FATAL: Can't re-attach the OpenGL View, because it is already attached. Detach it first");
    core::testing::expectAssertion([&] { director->setPixelFormat(kCCPixelFormatRGBA8); },
                                   "Can't change the pixel format after the director was initialized");
    core::testing::expectAssertion([&] { director->setDepthBufferFormat(kCCDepthBuffer16); },
                                   "Can't change the depth buffer format after the director was initialized");

    EXPECT_TRUE(director->detach());
    EXPECT_FALSE(director->isOpenGLAttached());
    EXPECT_EQ(env.window()->subviews().size(), 0u);
    core::testing::expectAssertion(
        [&] { director->detach(); },
        "FATAL: Director: Can't detach the OpenGL View, because it is not attached. Attach it first.");

    // Attaching again keeps the view and moves it to the new frame.
    Ref<ui::View> parent = ui::View::viewWithFrame(gfx::makeRect(0, 0, 200, 300));
    // The two flags get opposite values, so a view that ignored its parent or mixed up the flags
    // would fail one of the checks below.
    parent->setUserInteractionEnabled(false);
    parent->setMultipleTouchEnabled(true);
    // Drops what the stage's own attaching logged, so that the comparison below sees the second
    // attach alone.
    events().clear();
    EXPECT_TRUE(director->attachInView(parent, gfx::makeRect(0, 0, 100, 150)));
    EXPECT_EQ(director->openGLView(), env.view());
    // The frame passed in counts, not the parent's size of 200 × 300.
    EXPECT_EQ(env.view()->frame(), gfx::makeRect(0, 0, 100, 150));
    EXPECT_EQ(director->winSize(), (gfx::Size{100, 150}));
    // Touches follow the parent's flags.
    EXPECT_FALSE(env.view()->isUserInteractionEnabled());
    EXPECT_TRUE(env.view()->isMultipleTouchEnabled());
    // The parent takes no user interaction, so dispatching is switched off, and no other
    // dispatcher call or purge may appear beside it.
    EXPECT_EQ(joined(events()), joined({"touch dispatch off"}));

    core::testing::expectAssertion([&] { director->attachInView(nullptr); }, "Argument must be non-nil");
    director->end();
}

// Pairs the director's format constants with the formats the GL view must report; a depth of 0
// stands for no depth buffer.
struct Formats {
    const char* name;
    int32_t pixelFormat;
    int32_t depthFormat;
    gl::ColorFormat color;
    GLenum depth;
};

class DirectorViewFormats : public Director, public ::testing::WithParamInterface<Formats> {};

// Uses SceneStage directly because the formats must reach the director before it attaches: its
// setters assert afterwards, as AttachDetachAndTheirErrors shows.
TEST_P(DirectorViewFormats, TheViewTakesTheFormatsSetBeforeAttaching) {
    const Formats& f = GetParam();
    enginetest::SceneStageOptions options;
    options.pixelFormat = f.pixelFormat;  // set on the director before it attaches
    options.depthBufferFormat = f.depthFormat;
    options.clock = &clock_;
    enginetest::SceneStage stage(options);
    CCDirector* director = stage.director();
    EXPECT_EQ(director->openGLView()->pixelFormat(), f.color);
    EXPECT_EQ(director->openGLView()->depthFormat(), f.depth);
    director->end();
}

INSTANTIATE_TEST_SUITE_P(Formats, DirectorViewFormats,
                         ::testing::Values(Formats{"RGB565", kCCPixelFormatRGB565, kCCDepthBufferNone,
                                                   gl::ColorFormat::RGB565, 0},
                                           Formats{"RGBA8Depth16", kCCPixelFormatRGBA8, kCCDepthBuffer16,
                                                   gl::ColorFormat::RGBA8, GL_DEPTH_COMPONENT16_OES},
                                           Formats{"RGB565Depth24", kCCPixelFormatRGB565, kCCDepthBuffer24,
                                                   gl::ColorFormat::RGB565, GL_DEPTH_COMPONENT24_OES}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Director, SetOpenGLViewTakesAViewMadeElsewhere) {
    core::RunLoop::initMain();
    CCDirector* director = CCDirector::sharedDirector();
    // No stage is made in this test, so the director has no view yet and both misuses can be tried
    // before the real one is set.
    core::testing::expectAssertion([&] { director->setGLDefaultValues(); },
                                   "openGLView_ must be initialized");
    core::testing::expectAssertion([&] { director->setOpenGLView(nullptr); }, "EAGView must be non-nil");

    Ref<EAGLView> view = EAGLView::viewWithFrame(gfx::makeRect(0, 0, 240, 160));
    ASSERT_TRUE(view) << "no GL view can be made";
    director->setOpenGLView(view);
    EXPECT_EQ(director->openGLView(), view.get());
    // The size comes from the view's own frame; 240 × 160 differs from the usual stage so that a
    // fixed default would be noticed.
    EXPECT_EQ(director->winSize(), (gfx::Size{240, 160}));
    EXPECT_EQ(view->touchDelegate(), static_cast<EAGLTouchDelegate*>(&dispatcher_));
    EXPECT_TRUE(dispatcher_.dispatching);
    EXPECT_EQ(director->projection(), kCCProjection3D);
    // Not in a view tree: not attached.
    EXPECT_FALSE(director->isOpenGLAttached());
    director->end();
}

TEST_F(Director, LayoutResizesTheSurfaceAndTheProjection) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    // 2D is not the default, so a resize that fell back to the 3D projection would be caught
    // below.
    director->setProjection(kCCProjection2D);
    env.view()->setFrame(gfx::makeRect(0, 0, 200, 300));
    // The layout pass is run by hand, since this test never turns the run loop.
    env.window()->layoutIfNeeded();
    EXPECT_EQ(director->winSize(), (gfx::Size{200, 300}));
    EXPECT_EQ(director->projection(), kCCProjection2D);
    EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 200, 300}));
    director->end();
}

TEST_F(Director, ContentScaleScalesTheSurfaceAndTheConversions) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    director->setContentScaleFactor(2);
    EXPECT_EQ(director->displaySize(), (gfx::Size{640, 960}));
    EXPECT_EQ(director->winSize(), (gfx::Size{640, 960}));
    EXPECT_FLOAT_EQ(env.view()->contentScaleFactor(), 2);
    EXPECT_TRUE(director->isContentScaleSupported());
    // The view point is scaled first and then flipped in the scaled height: x = 10 × 2 = 20, y =
    // 960 - 20 × 2 = 920. The next line undoes it: (960 - 920) / 2 = 20.
    EXPECT_EQ(director->convertToGL({10, 20}), (gfx::Point{20, 920}));
    EXPECT_EQ(director->convertToUI({20, 920}), (gfx::Point{10, 20}));
    EXPECT_FLOAT_EQ(director->getZEye(), 960 / 1.1566f);
    director->end();
}

TEST_F(Director, EndLeavesTheViewInItsWindowAndTheDirectorAlive) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    director->runWithScene(ProbeScene::named("A"));
    // No frame was drawn, so end() is called here while A is still waiting to become the running
    // scene.
    director->end();
    EXPECT_EQ(director->openGLView(), nullptr);
    EXPECT_FALSE(director->isOpenGLAttached());
    EXPECT_EQ(env.view()->superview(), env.window());
    EXPECT_EQ(CCDirector::sharedDirector(), director);
    // And it can start over.
    director->setOpenGLView(env.view());
    director->runWithScene(ProbeScene::named("B"));
    // 0.125 s is well past the default interval of 1/60 s, so the timer is due and one pass of the
    // run loop draws the frame that switches to B.
    clock_.advance(0.125);
    core::RunLoop::main()->runOnce(false);
    EXPECT_EQ(static_cast<ProbeScene*>(director->runningScene())->name(), "B");
    director->end();
}

// --- counters and purges ---------------------------------------------------------------------

TEST_F(Director, PurgeCachedDataPurgesBitmapFontsThenTextures) {
    core::RunLoop::initMain();
    CCDirector::sharedDirector()->purgeCachedData();
    // Comparing the joined log checks the order and also that no other purge ran.
    EXPECT_EQ(joined(events()), joined({"purge bitmap-font cache", "purge texture cache"}));
}

TEST_F(Director, TheFrameRateIsComputedOnceMoreThanATenthOfASecondGathered) {
    VariantStage env(Variant::Timer, clock_);
    CCDirector* director = env.director();
    director->setDisplayFPS(true);
    director->runWithScene(ProbeScene::named("A"));
    // Stops the loop without moving the clock, so the first frame drawn by hand still measures its
    // full step from the start.
    director->stopAnimation();  // frames by hand
    // Advances the clock before each draw, so a frame's delta is exactly dt. The steps used are
    // powers of two, which add up without rounding error.
    auto frames = [&](int count, double dt) {
        for (int i = 0; i < count; ++i) {
            clock_.advance(dt);
            director->drawScene();
        }
    };
    frames(3, 0.03125);
    EXPECT_FLOAT_EQ(director->frameRate(), 0);  // 0.09375 s gathered
    frames(1, 0.03125);
    EXPECT_FLOAT_EQ(director->frameRate(), 32);  // 4 frames in 0.125 s
    frames(1, 0.0625);
    // One frame and 0.0625 s have been gathered since the last result, too little for a new one.
    // Without a restart this would read 5 frames in 0.1875 s, about 26.7.
    EXPECT_FLOAT_EQ(director->frameRate(), 32);  // the counters started again
    frames(1, 0.0625);
    // Two frames in 0.125 s give 16.
    EXPECT_FLOAT_EQ(director->frameRate(), 16);
    director->end();
}

// --- the loops' own faults -------------------------------------------------------------------

struct IntervalCase {
    // The interval asked for in seconds, and below it the number of 1/60 s refreshes the link must
    // wait between frames.
    double interval;
    int32_t frameInterval;
};

class DisplayLinkInterval : public Director, public ::testing::WithParamInterface<IntervalCase> {};

// Whole refreshes of 1/60 s; below one refresh the link still fires every
// refresh instead of getting an interval of 0.
TEST_P(DisplayLinkInterval, IsWholeRefreshesAndAtLeastOne) {
    VariantStage env(Variant::DisplayLink, clock_);
    // The cast relies on Variant::DisplayLink making this class; frameInterval() and displayLink()
    // are read through it.
    auto* director = static_cast<CCDisplayLinkDirector*>(env.director());
    director->runWithScene(ProbeScene::named("A"));
    // Set while the loop is already running, so the link in use afterwards must carry the new
    // interval.
    director->setAnimationInterval(GetParam().interval);
    EXPECT_EQ(director->frameInterval(), GetParam().frameInterval);
    ASSERT_NE(director->displayLink(), nullptr);
    EXPECT_DOUBLE_EQ(director->displayLink()->interval(), GetParam().frameInterval / 60.0);
    // One frame per link period, not one per run-loop pass.
    const uint64_t before = env.presentedFrames();
    // Moves the clock by exactly one link period. The first of the three passes can then draw, and
    // the other two find nothing due because the clock stands still.
    clock_.advance(director->displayLink()->interval());
    for (int i = 0; i < 3; ++i) core::RunLoop::main()->runOnce(false);
    EXPECT_EQ(env.presentedFrames(), before + 1);
    director->end();
    EXPECT_EQ(director->frameInterval(), 0);
}

// 0.25 s is 0.25 × 60 = 15 refreshes. 1/120 s is half a refresh and 0 is none, and both are raised
// to 1.
INSTANTIATE_TEST_SUITE_P(Intervals, DisplayLinkInterval,
                         ::testing::Values(IntervalCase{1.0 / 60, 1}, IntervalCase{1.0 / 30, 2},
                                           IntervalCase{0.25, 15}, IntervalCase{1.0 / 120, 1},
                                           IntervalCase{0.0, 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Director, ClockedLoopsRejectAnIntervalThatIsNotATime) {
    VariantStage env(Variant::Timer, clock_);
    // NaN compares false with everything, so a check written as "less than 0" would let it
    // through; this case pins down that it is refused.
    core::testing::expectAssertion([&] { env.director()->setAnimationInterval(std::nan("")); },
                                   "The animation interval must be a number of seconds, 0 or more");
    // The refused value must not be stored: the default interval is still in force.
    EXPECT_DOUBLE_EQ(env.director()->animationInterval(), 1.0 / 60);
    env.director()->end();
}

// An object autoreleased while drawing, to see each frame's pool drain.
class Marker : public core::Object {
public:
    static int alive;
    static Marker* autoreleased() {
        // Counted up here and down in the destructor, so the balance holds as long as markers are
        // made through this function. The pointer returned is good until the surrounding pool
        // drains.
        ++alive;
        return static_cast<Marker*>((new Marker)->autorelease());
    }

protected:
    Marker() = default;
    ~Marker() override { --alive; }
};
int Marker::alive = 0;

// Stopping and starting the fast loop twice neither releases a pool
// twice nor leaves one open; what a frame autoreleases dies with its pass.
TEST_F(Director, FastLoopPoolsStayBalancedAcrossStopAndStart) {
    VariantStage env(Variant::Fast, clock_);
    CCDirector* director = env.director();
    // The pool that is current before the loop starts. It must be current again at the end, which
    // fails if a stop or start leaves a pool open or releases one too many.
    core::AutoreleasePool* outer = core::AutoreleasePool::current();
    Ref<ProbeScene> scene = ProbeScene::named("A");
    int drawnMarkers = 0;
    // Captures drawnMarkers by reference, so the scene must not be visited after this test
    // returns; the end() at the bottom sees to that.
    scene->onVisit = [&] {
        Marker::autoreleased();
        ++drawnMarkers;
    };
    std::unique_ptr<Driver> driver = Driver::make(Variant::Fast, env, clock_);
    auto stop = Step{Step::Kind::Do, 0, [director] { director->stopAnimation(); }};
    auto start = Step{Step::Kind::Do, 0, [director] { director->startAnimation(); }};
    auto frame = Step{Step::Kind::Frame, 0.125, {}};
    // One marker may still live when this runs between frames, as its pass may not have drained
    // yet. Two would mean that an earlier frame's pool was kept.
    auto atMostOneAlive = Step{Step::Kind::Do, 0, [] { EXPECT_LE(Marker::alive, 1); }};
    director->runWithScene(scene);
    // The list holds five frame steps: two before the first stop, one between the restarts and two
    // after the last start. That is why five markers are expected.
    driver->run(
        {frame, atMostOneAlive, frame, atMostOneAlive, stop, start, frame, stop, start, frame, frame});
    EXPECT_EQ(drawnMarkers, 5);
    EXPECT_EQ(Marker::alive, 0);
    EXPECT_EQ(core::AutoreleasePool::current(), outer);
    director->end();
}

}  // namespace
