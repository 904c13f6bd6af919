// The render texture: texture sizes, drawing redirected and restored,
// clearing and reading back, saving PNG and JPEG into the documents folder
// and refusing names that would leave it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "engine/effects/CCRenderTexture.h"
#include "engine/testing/GridTestSupport.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/Documents.h"
#include "platform/core/ReadFile.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"

using core::Ref;

namespace {

// Draws into render textures through GL and checks the outcome by reading pixels back or by
// decoding the files saved from them. The fixture points the data directory at a temporary folder
// before a test body runs, so saveBuffer and documentsDirectory both work inside it. Tests fill a
// texture with clear, or with nodes visited between begin and end, then take an image from the
// buffer or save it.
class RenderTexture : public gridtest::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        // The last argument replaces a value already in the environment; without it a user's own
        // setting would win and the tests would write into that user's data folder.
        setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    }
    // A file that cannot be read gives an empty vector, not a failure.
    static std::vector<uint8_t> fileBytes(const std::string& path) {
        const std::string bytes = core::readFile(path).value_or("");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // Samples nine pixels: the corners, the middles of the sides and the centre, so for 100 by 30
    // x is 0, 50, 99 and y is 0, 15, 29. A failed ASSERT leaves this helper but not the calling
    // test.
    static void expectAllRed(const gfx::Image* image, int w, int h) {
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width(), w);
        ASSERT_EQ(image->height(), h);
        for (int y : {0, h / 2, h - 1}) {
            for (int x : {0, w / 2, w - 1}) {
                const uint8_t* p = image->pixel(x, y);
                EXPECT_GE(p[0], 250) << x << "," << y;
                EXPECT_LE(p[1], 5) << x << "," << y;
                EXPECT_LE(p[2], 5) << x << "," << y;
                EXPECT_EQ(p[3], 255) << x << "," << y;
            }
        }
    }
    core::testing::TempDir dataHome;
};

// The larger side decides: 100 by 30 needs 128, 8 by 9 needs 16 because 9 exceeds 8, and an exact
// 8 would stay 8. The content size keeps the width asked for. The sprite is flipped by scaleY −1
// because GL stores the rows of a framebuffer from the bottom up.
TEST_F(RenderTexture, TextureIsTheSmallestCoveringSquarePowerOfTwo) {
    const struct {
        int w, h;
        uint32_t side;
    } cases[] = {{100, 30, 128}, {5, 5, 8}, {300, 200, 512}, {8, 9, 16}};
    for (const auto& c : cases) {
        Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(c.w, c.h);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->texture()->pixelsWide(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(rt->texture()->pixelsHigh(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(rt->texture()->contentSize().width, c.w);
        EXPECT_EQ(rt->sprite()->scaleY(), -1);
        EXPECT_EQ(rt->sprite()->parent(), rt.get());
    }
}

TEST_F(RenderTexture, ClearThenReadBackGivesTheColourAndRestoresTheScreen) {
    GLint screen = 0;
    // The screen's framebuffer is queried, not taken to be 0, since on some platforms the window
    // draws into a framebuffer object with another number.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &screen);
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(100, 30);
    rt->clear(1, 0, 0, 1);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(bound, screen);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);
    Ref<gfx::Image> image = rt->getUIImageFromBuffer();
    // The image has the requested 100 by 30 size, not the 128 by 128 of the texture behind it.
    expectAllRed(image.get(), 100, 30);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTexture, DrawingBetweenBeginAndEndLandsInTheTexture) {
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(320, 480);
    rt->clear(0, 0, 1, 1);
    Ref<CCColorLayer> red = CCColorLayer::layerWithColor(ccColor4B{255, 0, 0, 255}, 160, 480);
    // begin redirects drawing, so the visit has to stand between it and end. The blue from the
    // earlier clear must survive begin, or the right half would not be blue.
    rt->begin();
    red->visit();
    rt->end();
    Ref<gfx::Image> image = rt->getUIImageFromBuffer();
    ASSERT_NE(image, nullptr);
    // Both samples lie 120 pixels from the border at x = 160, well away from any blending at the
    // edge.
    EXPECT_GE(image->pixel(40, 240)[0], 250);  // the left half is red
    EXPECT_LE(image->pixel(40, 240)[2], 5);
    EXPECT_LE(image->pixel(280, 240)[0], 5);  // the right half kept the blue
    EXPECT_GE(image->pixel(280, 240)[2], 250);
}

TEST_F(RenderTexture, SavesPngAndJpegIntoTheDocumentsFolder) {
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(64, 40);
    rt->clear(1, 0, 0, 1);
    ASSERT_TRUE(rt->saveBuffer("shot.png", kCCImageFormatPNG));
    const std::string dir = core::documentsDirectory();
    EXPECT_EQ(dir, (std::filesystem::path(dataHome.path()) / "varnotrek/Documents").string());
    Ref<gfx::Image> png = gfx::Image::imageWithContentsOfFile(dir + "/shot.png");
    expectAllRed(png.get(), 64, 40);

    // 7 stands for a format value other than the ones named here; it is written as JPEG too. FF D8
    // is the marker that opens a JPEG file.
    for (int32_t format : {kCCImageFormatJPG, 7}) {
        ASSERT_TRUE(rt->saveBuffer("shot.jpg", format));
        const std::vector<uint8_t> bytes = fileBytes(dir + "/shot.jpg");
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        Ref<gfx::Image> jpeg = gfx::Image::imageWithContentsOfFile(dir + "/shot.jpg");
        ASSERT_NE(jpeg, nullptr);
        // The limit is looser than for the PNG because JPEG compression is lossy.
        EXPECT_GE(jpeg->pixel(32, 20)[0], 240);
    }
    // With no format given the file is a JPEG, and its name gets no extension.
    ASSERT_TRUE(rt->saveBuffer("default"));
    EXPECT_EQ(fileBytes(dir + "/default")[0], 0xFF);
}

TEST_F(RenderTexture, NamesThatWouldLeaveTheDocumentsFolderAreRefused) {
    core::testing::expectLog("a document name may not contain");
    core::testing::expectLog("CCRenderTexture: not a file name");
    Ref<CCRenderTexture> rt = CCRenderTexture::renderTextureWithWidth(8, 8);
    const std::string outside = (std::filesystem::path(dataHome.path()) / "escaped.png").string();
    // From the documents folder ../../escaped.png leads to the path in outside and ../escaped.png
    // to the one checked last. a/b.png would stay inside but is refused for its separator. The
    // explicit length 3 keeps the zero byte in the string; without it the name would end after x
    // and be a valid one.
    const std::vector<std::string> names{"../escaped.png", "../../escaped.png",   outside, "", "..", ".",
                                         "a/b.png",        std::string("x\0y", 3)};
    for (const std::string& name : names) {
        EXPECT_FALSE(rt->saveBuffer(name, kCCImageFormatPNG)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataHome.path()) / "varnotrek/escaped.png"));
}

}  // namespace
