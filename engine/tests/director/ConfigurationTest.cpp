// The configuration singleton: GL limits and extension flags read from the
// context, exact extension matching, the single-instance assertion, the
// loading bundle, and GL facts read late when it was made without a context.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/director/CCConfiguration.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/gl/testing/OffscreenContext.h"

using gl::testing::OffscreenContext;

namespace {

// The advertised extensions, split on any whitespace.
std::set<std::string> advertised() {
    std::istringstream in(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

class SecondConfiguration : public CCConfiguration {
public:
    static SecondConfiguration* make() { return new SecondConfiguration; }
};

}  // namespace

TEST(CCConfiguration, ReadsTheLimitsAndFlagsOfTheContext) {
    OffscreenContext gl;
    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(CCConfiguration::sharedConfiguration(), configuration);

    GLint maxTexture = 0, maxStack = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxStack);
    EXPECT_GE(maxTexture, 64);
    EXPECT_GE(maxStack, 16);
    EXPECT_EQ(configuration->maxTextureSize(), maxTexture);
    EXPECT_EQ(configuration->maxModelviewStackDepth(), maxStack);

    std::set<std::string> extensions = advertised();
    auto has = [&](const char* name) { return extensions.count(name) == 1; };
    EXPECT_EQ(configuration->supportsPVRTC(), has("GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(configuration->supportsNPOT(), has("GL_APPLE_texture_2D_limited_npot"));
    EXPECT_EQ(configuration->supportsBGRA8888(), has("GL_IMG_texture_format_BGRA8888"));
    EXPECT_EQ(configuration->supportsDiscardFramebuffer(), has("GL_EXT_discard_framebuffer"));
    // The view's renderer needs framebuffer objects.
    EXPECT_TRUE(configuration->checkForGLExtension("GL_OES_framebuffer_object"));

    // A device-like limit for tests.
    configuration->setMaxTextureSize(1024);
    EXPECT_EQ(configuration->maxTextureSize(), 1024);
    configuration->setMaxTextureSize(0);
    EXPECT_EQ(configuration->maxTextureSize(), maxTexture);
}

TEST(CCConfiguration, ExtensionsMatchOnlyWhole) {
    OffscreenContext gl;
    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    const std::string name = "GL_OES_framebuffer_object";
    ASSERT_EQ(advertised().count(name), 1u);
    struct Case {
        std::string query;
        bool expected;
    };
    const Case cases[] = {
        {name, true},
        {name.substr(0, name.size() - 1), false},  // a prefix
        {"GL_OES_framebuffer", false},             // a prefix ending at a word
        {name + "_extra", false},
        {"OES_framebuffer_object", false},  // a suffix
        {" " + name, false},
        {name + " ", false},
        {"gl_oes_framebuffer_object", false},
        {"", false},
        {"GL_NO_SUCH_EXTENSION", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(configuration->checkForGLExtension(c.query), c.expected) << '"' << c.query << '"';
    for (const std::string& each : advertised())
        EXPECT_TRUE(configuration->checkForGLExtension(each)) << each;
}

TEST(CCConfiguration, OnlyOneInstance) {
    OffscreenContext gl;
    CCConfiguration::sharedConfiguration();
    SecondConfiguration* second = SecondConfiguration::make();
    core::testing::expectAssertion([&] { second->init(); },
                                   "Attempted to allocate a second instance of a singleton.");
    second->release();
}

// Made before any context (only the bundle wanted), the configuration reads
// the GL facts once a context is current instead of keeping zeros.
TEST(CCConfiguration, WithoutAContextReadsTheGLFactsLater) {
    ASSERT_EQ(gl::Context::currentContext(), nullptr);
    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->loadingBundle().get(), core::Bundle::mainBundle());
    EXPECT_EQ(configuration->maxTextureSize(), 0);
    EXPECT_FALSE(configuration->checkForGLExtension("GL_OES_framebuffer_object"));

    OffscreenContext gl;
    EXPECT_GE(configuration->maxTextureSize(), 64);
    EXPECT_GE(configuration->maxModelviewStackDepth(), 16);
    EXPECT_TRUE(configuration->checkForGLExtension("GL_OES_framebuffer_object"));
}

TEST(CCConfiguration, LoadingBundleIsHeldWithoutOwningIt) {
    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    core::Ref<core::Bundle> bundle = core::Bundle::bundleWithPath("/tmp/some-bundle");
    uint32_t count = bundle->retainCount();
    configuration->setLoadingBundle(bundle.get());
    EXPECT_EQ(bundle->retainCount(), count);
    EXPECT_EQ(configuration->loadingBundle().get(), bundle.get());
    bundle = nullptr;  // gone: the main bundle again, never a dangling one
    EXPECT_EQ(configuration->loadingBundle().get(), core::Bundle::mainBundle());
}
