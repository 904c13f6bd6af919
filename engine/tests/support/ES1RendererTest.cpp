// The renderer of the GL view: its context and framebuffer, colour storage
// from a drawable, the depth buffer made once and reused, resizes, error
// paths, teardown and description.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/support/ES1Renderer.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/gl/testing/OffscreenContext.h"

using core::Ref;
using gl::Context;
using gl::Drawable;

namespace {

GLint renderbufferSize(GLuint renderbuffer, GLenum which) {
    GLint value = 0;
    // Binds the renderbuffer in the current context and leaves it bound, as the query reads the
    // bound one. value stays 0 if the query fails.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, which, &value);
    return value;
}

// "<ES1Renderer = " + eight upper-case hex digits + " | " + fields + ">"
bool describedAs(const std::string& text, const std::string& fields) {
    const std::string head = "<ES1Renderer = ";
    const std::string tail = " | " + fields + ">";
    // The length is checked first, so the fixed positions used below exist. For "size = 0x0" it is
    // 15 + 8 + 14 = 37.
    if (text.size() != head.size() + 8 + tail.size()) return false;
    if (text.compare(0, head.size(), head) != 0 || text.compare(head.size() + 8, tail.size(), tail) != 0)
        return false;
    // isxdigit takes both cases, so islower rejects a to f. The casts are needed because these
    // functions are undefined for negative char values.
    for (size_t i = head.size(); i < head.size() + 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            std::islower(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

Ref<ES1Renderer> makeRenderer(GLenum depthFormat) {
    Ref<ES1Renderer> renderer = ES1Renderer::rendererWithDepthFormat(depthFormat);
    if (!renderer) throw core::Exception("GLUnavailable", "no OpenGL ES 1.1 renderer can be made");
    return renderer;
}

}  // namespace

TEST(ES1Renderer, CreatesAndSizesItsBuffersForEachDepthFormat) {
    const GLenum formats[] = {0, GL_DEPTH_COMPONENT16_OES, GL_DEPTH_COMPONENT24_OES};
    for (GLenum depthFormat : formats) {
        SCOPED_TRACE(depthFormat);
        Ref<ES1Renderer> renderer = makeRenderer(depthFormat);
        EXPECT_EQ(Context::currentContext(), renderer->context());
        // rfind with position 0 can match just at the start, so a result of 0 means that the
        // version begins with this text.
        EXPECT_EQ(gl::testing::OffscreenContext::version().rfind("OpenGL ES-CM 1.1", 0), 0u);
        EXPECT_NE(renderer->defaultFramebuffer(), 0u);
        EXPECT_EQ(renderer->depthBuffer(), 0u);  // made by the first resize
        EXPECT_EQ(renderer->depthFormat(), depthFormat);
        EXPECT_EQ(renderer->backingSize(), gfx::kSizeZero);

        Ref<Drawable> layer = Drawable::drawableWithSize(320, 480, gl::ColorFormat::RGB565);
        ASSERT_TRUE(renderer->resizeFromLayer(layer.get()));
        EXPECT_EQ(renderer->backingWidth(), 320);
        EXPECT_EQ(renderer->backingHeight(), 480);
        EXPECT_EQ(renderer->backingSize(), (gfx::Size{320, 480}));
        // The renderer reports the drawable's own texture name as its colour buffer, so it draws
        // into the layer's storage.
        EXPECT_EQ(renderer->colorRenderbuffer(), layer->texture());
        if (depthFormat) {
            GLuint depth = renderer->depthBuffer();
            ASSERT_NE(depth, 0u);
            EXPECT_EQ(renderbufferSize(depth, GL_RENDERBUFFER_WIDTH_OES), 320);
            EXPECT_EQ(renderbufferSize(depth, GL_RENDERBUFFER_HEIGHT_OES), 480);

            // Resized twice: the same depth renderbuffer, at the new size.
            ASSERT_TRUE(renderer->resizeFromLayer(layer.get()));
            EXPECT_EQ(renderer->depthBuffer(), depth);
            // Width and height swap, so a depth buffer that kept its old storage would show width
            // 320 below.
            layer->setPixelSize(480, 320);
            ASSERT_TRUE(renderer->resizeFromLayer(layer.get()));
            EXPECT_EQ(renderer->depthBuffer(), depth);
            EXPECT_EQ(renderbufferSize(depth, GL_RENDERBUFFER_WIDTH_OES), 480);
            EXPECT_EQ(renderer->backingSize(), (gfx::Size{480, 320}));
        } else {
            EXPECT_EQ(renderer->depthBuffer(), 0u);
        }
    }
}

// With a depth buffer, the nearer quad wins whatever the drawing order.
TEST(ES1Renderer, DepthBufferTestsDepth) {
    Ref<ES1Renderer> renderer = makeRenderer(GL_DEPTH_COMPONENT16_OES);
    Ref<Drawable> layer = Drawable::drawableWithSize(64, 64);
    ASSERT_TRUE(renderer->resizeFromLayer(layer.get()));
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With near -10 and far 10, z = 5 gets depth 0.25 and z = -5 gets 0.75, both in front of the
    // cleared depth of 1.
    glOrthof(0, 64, 0, 64, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearDepthf(1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, 5);  // nearer the viewer (z towards +)
    gl::testing::OffscreenContext::fillRect(0, 0, 64, 64, 0x00FF00FF);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    // The farther quad is drawn last, since without a depth test it would cover the green one.
    // GL_LEQUAL refuses it: 0.75 is not at most 0.25.
    gl::testing::OffscreenContext::fillRect(0, 0, 64, 64, 0xFF0000FF);
    EXPECT_EQ(layer->readPixels().at(32, 32), 0x00FF00FFu);
}

TEST(ES1Renderer, EmptyAndMissingLayersLeaveTheFramebufferIncomplete) {
    core::testing::expectLog("colour storage from a null drawable");
    Ref<ES1Renderer> renderer = makeRenderer(GL_DEPTH_COMPONENT16_OES);
    Ref<Drawable> layer = Drawable::drawableWithSize(320, 480);
    // A good resize comes first, so that there is a size to be reset to 0 and a depth buffer whose
    // name must survive.
    ASSERT_TRUE(renderer->resizeFromLayer(layer.get()));
    GLuint depth = renderer->depthBuffer();

    for (bool nullLayer : {false, true}) {
        SCOPED_TRACE(nullLayer ? "null layer" : "empty layer");
        Ref<Drawable> empty = Drawable::drawableWithSize(0, 0);
        // Both cases are reported by false, not by an assertion; the depth renderbuffer is kept
        // for reuse by the next good resize.
        EXPECT_FALSE(renderer->resizeFromLayer(nullLayer ? nullptr : empty.get()));
        EXPECT_EQ(renderer->backingSize(), gfx::kSizeZero);
        EXPECT_EQ(renderer->colorRenderbuffer(), 0u);
        EXPECT_EQ(renderer->depthBuffer(), depth);
    }
    // Sized again, all is well.
    EXPECT_TRUE(renderer->resizeFromLayer(layer.get()));
    EXPECT_EQ(renderer->backingSize(), (gfx::Size{320, 480}));
}

TEST(ES1Renderer, ALayerThatCannotGiveStorageAsserts) {
    core::testing::expectLog("exceeds the texture limit");
    Ref<ES1Renderer> renderer = makeRenderer(0);
    // 1 << 20 is 1048576 pixels of width, with a height of 8, so just the width is too large.
    // Unlike an empty layer, storage that is refused raises an assertion.
    Ref<Drawable> huge = Drawable::drawableWithSize(1 << 20, 8);
    core::testing::expectAssertion([&] { renderer->resizeFromLayer(huge.get()); },
                                   "Can't create default render buffer");
}

TEST(ES1Renderer, DescribesItsBackingSize) {
    Ref<ES1Renderer> renderer = makeRenderer(0);
    EXPECT_TRUE(describedAs(renderer->description(), "size = 0x0")) << renderer->description();
    Ref<Drawable> layer = Drawable::drawableWithSize(320, 480);
    renderer->resizeFromLayer(layer.get());
    EXPECT_TRUE(describedAs(renderer->description(), "size = 320x480")) << renderer->description();
}

// Teardown clears the current context only when it is the renderer's, and
// frees its names in its own context either way.
TEST(ES1Renderer, TeardownClearsOnlyItsOwnCurrentContext) {
    Ref<ES1Renderer> renderer = makeRenderer(GL_DEPTH_COMPONENT16_OES);
    Ref<Drawable> layer = Drawable::drawableWithSize(32, 32);
    ASSERT_TRUE(renderer->resizeFromLayer(layer.get()));
    // This reference keeps the context alive after the renderer is gone, so that its names can be
    // queried below.
    Ref<Context> context(renderer->context());
    GLuint framebuffer = renderer->defaultFramebuffer();
    GLuint depth = renderer->depthBuffer();

    Ref<Context> other = Context::contextWithAPI(gl::API::ES1);
    ASSERT_TRUE(other);
    ASSERT_TRUE(Context::setCurrentContext(other.get()));
    // Teardown happens while another context is current. GL deletes names in the current context,
    // so the renderer has to switch to its own for that and put the other back.
    renderer = nullptr;
    EXPECT_EQ(Context::currentContext(), other.get());
    // The glIs queries ask the current context, so the renderer's has to be current again; asked
    // in the other one, they would say nothing about these names.
    ASSERT_TRUE(Context::setCurrentContext(context.get()));
    EXPECT_FALSE(glIsFramebufferOES(framebuffer));
    EXPECT_FALSE(glIsRenderbufferOES(depth));

    Ref<ES1Renderer> second = makeRenderer(0);
    ASSERT_EQ(Context::currentContext(), second->context());
    // Here the renderer's own context is current when it goes, so none is left current.
    second = nullptr;
    EXPECT_EQ(Context::currentContext(), nullptr);
}
