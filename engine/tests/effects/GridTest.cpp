// The grid meshes: texture size, steps, layouts, indices, reuse, the
// texture flip, checked positions and sizes, and the frame grabber drawing a
// node through its grid.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/effects/CCGrid.h"
#include "engine/effects/CCGridAction.h"
#include "engine/effects/CCTiledGridAction.h"
#include "engine/testing/GridTestSupport.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/testing/ExpectThrow.h"

using core::Ref;
using gridtest::vertexNear;

namespace {

// Checks the meshes directly, mostly without an action or a node. The fixture adds nothing to its
// base, which supplies the director and the drawing and pixel helpers; it only gives the suite its
// name. The expected numbers rest on a 320 × 480 display, whose size sets the extent of every mesh
// made here.
class Grid : public gridtest::DirectorFixture {};

TEST_F(Grid, ScreenTextureIsTheSmallestCoveringPowerOfTwoAndMeshMatchesIt) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(10, 10));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->texture()->pixelsWide(), 512u);
    EXPECT_EQ(grid->texture()->pixelsHigh(), 512u);
    EXPECT_EQ(grid->texture()->contentSize().width, 320);
    EXPECT_EQ(grid->texture()->contentSize().height, 480);
    EXPECT_FLOAT_EQ(grid->step().x, 32);
    EXPECT_FLOAT_EQ(grid->step().y, 48);
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(10, 10)), {320, 480, 0}));
    // Vertices are stored column by column, so (x, y) has index x × (gy + 1) + y, here 120. Each
    // takes two floats: u at 240 is 320 / 512 and v at 241 is 480 / 512. The mesh therefore
    // samples only the part of the texture that holds content.
    const size_t top = 10 * 11 + 10;
    EXPECT_FLOAT_EQ(grid->texCoordinates()[2 * top], 0.625f);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[2 * top + 1], 0.9375f);
    // A new grid is inactive; starting an action is what switches it on.
    EXPECT_FALSE(grid->active());
    EXPECT_NE(grid->description().find("| Dimensions = 10x10>"), std::string::npos) << grid->description();

    // Flipped, v is read from the top of the content.
    grid->setIsTextureFlipped(true);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[2 * top + 1], 0.0f);
    // The bottom vertex now reads the content's top edge: flipping mirrors v within the 480 points
    // of content, not within the 512 of the texture.
    EXPECT_FLOAT_EQ(grid->texCoordinates()[1], 480.0f / 512.0f);
}

// The side is the smallest power of two not below the larger dimension: 8 stays 8, 8.5 goes to 16
// and 600 to 1024. The content size keeps the requested value unrounded.
TEST_F(Grid, OffscreenTextureSides) {
    const struct {
        gfx::Size content;
        uint32_t side;
    } cases[] = {{{5, 5}, 8},       {{8, 8}, 8},       {{8.5f, 3}, 16},
                 {{320, 480}, 512}, {{480, 320}, 512}, {{1, 600}, 1024}};
    for (const auto& c : cases) {
        Ref<CCTexture2D> t = ccClearSquareTexture(c.content, CCTexture2DPixelFormat::RGBA8888);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelsWide(), c.side) << c.content.width << "x" << c.content.height;
        EXPECT_EQ(t->pixelsHigh(), c.side) << c.content.width << "x" << c.content.height;
        EXPECT_EQ(t->contentSize(), c.content);
    }
}

TEST_F(Grid, ContinuousMeshLayout) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(1, 1));
    // The corners are numbered (0,0) = 0, (0,1) = 1, (1,0) = 2 and (1,1) = 3. The two triangles
    // share the diagonal from bottom right to top left. Neighbouring cells of this mesh would
    // share vertices, so moving one bends them all.
    const std::vector<GLushort> expected{0, 2, 1, 2, 3, 1};
    EXPECT_EQ(grid->indices(), expected);
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(0, 0)), {0, 0, 0}));
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(0, 1)), {0, 480, 0}));
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(1, 0)), {320, 0, 0}));
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(1, 1)), {320, 480, 0}));
}

TEST_F(Grid, TiledMeshKeepsEachCellInItsOwnQuad) {
    Ref<CCTiledGrid3D> grid = CCTiledGrid3D::gridWithSize(ccg(2, 1));
    // Each cell owns four vertices in the order bl, br, tl, tr, so the second cell starts at 4 and
    // repeats no index of the first. That is what lets a tile move away without dragging its
    // neighbours.
    const std::vector<GLushort> expected{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    EXPECT_EQ(grid->indices(), expected);
    const ccQuad3 q = grid->tile(ccg(1, 0));
    EXPECT_TRUE(vertexNear(q.bl, {160, 0, 0}));
    EXPECT_TRUE(vertexNear(q.br, {320, 0, 0}));
    EXPECT_TRUE(vertexNear(q.tl, {160, 480, 0}));
    EXPECT_TRUE(vertexNear(q.tr, {320, 480, 0}));
    // Quad 1 is texture coordinates 8..15: its bl at u = 160 / 512.
    EXPECT_FLOAT_EQ(grid->texCoordinates()[8], 160.0f / 512.0f);
}

TEST_F(Grid, ReuseCopiesTheCurrentShapeOnlyWhileReusesAreLeft) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(2, 2));
    grid->setVertex(ccg(1, 1), {1, 2, 3});
    // With a count of 0 this call does nothing, so the original stays at its flat place. With a
    // count of 2 the next call copies the moved vertex into the originals and uses up one reuse.
    grid->reuse();
    EXPECT_TRUE(vertexNear(grid->originalVertex(ccg(1, 1)), {160, 240, 0}));
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_TRUE(vertexNear(grid->originalVertex(ccg(1, 1)), {1, 2, 3}));
    EXPECT_EQ(grid->reuseGrid(), 1);
}

TEST_F(Grid, SettingTheSameFlipRecomputesNothing) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(2, 2));
    grid->setVertex(ccg(1, 1), {1, 2, 3});
    grid->setIsTextureFlipped(false);
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(1, 1)), {1, 2, 3}));
    // A real change rebuilds the whole mesh flat and loses any shape set before, so the flip has
    // to be chosen before an effect starts moving vertices.
    grid->setIsTextureFlipped(true);
    EXPECT_TRUE(vertexNear(grid->vertex(ccg(1, 1)), {160, 240, 0}));
}

TEST_F(Grid, PositionsOutsideTheGridAndEmptySizesAreRejected) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(2, 2));
    Ref<CCTiledGrid3D> tiled = CCTiledGrid3D::gridWithSize(ccg(2, 2));
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Vertex positions run from 0 to gx inclusive, but tiles only to gx - 1, so x = 2 is a valid
    // vertex and an invalid tile on this grid. The oversized meshes need 257 × 257 = 66049 and 200
    // × 100 × 4 = 80000 vertices, more than the 65536 that a 16-bit index can address.
    const Case cases[] = {
        {"vertex x above gx", [&] { grid->vertex(ccg(3, 0)); }},
        {"vertex y below 0", [&] { grid->originalVertex(ccg(0, -1)); }},
        {"write outside", [&] { grid->setVertex(ccg(0, 3), {}); }},
        {"tile x = gx", [&] { tiled->tile(ccg(2, 0)); }},
        {"tile y = gy", [&] { tiled->setTile(ccg(0, 2), {}); }},
        {"grid of 0 rows", [&] { CCTiledGrid3D::gridWithSize(ccg(3, 0)); }},
        {"grid of 0 columns", [&] { CCGrid3D::gridWithSize(ccg(0, 3)); }},
        {"action of 0 rows", [&] { CCTiledGrid3DAction::actionWithSize(ccg(4, 0), 1); }},
        {"too many vertices", [&] { CCGrid3D::gridWithSize(ccg(256, 256)); }},
        {"too many tiles", [&] { CCTiledGrid3D::gridWithSize(ccg(200, 100)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::testing::expectAssertion(c.call, "");
    }
    // The largest sizes that fit 16-bit indices are accepted.
    EXPECT_NE(CCGrid3D::gridWithSize(ccg(255, 255)), nullptr);
    // 128 × 128 tiles of four vertices make exactly 65536, as do the 256 × 256 vertices above, so
    // the last index is 65535.
    EXPECT_NE(CCTiledGrid3D::gridWithSize(ccg(128, 128)), nullptr);
}

TEST_F(Grid, AbstractOperationsThrowGridBase) {
    // The base action can be created, as it only holds a size and a duration; asking it for a grid
    // throws because the kind of mesh is left to subclasses.
    Ref<CCGridAction> action = CCGridAction::actionWithSize(ccg(2, 2), 1);
    core::testing::expectException([&] { action->grid(); }, "GridBase",
                                   "Abstract class needs implementation");
}

// The landscape turn about the display's centre, applied on top of the 3-D
// projection's look-at: land(p) must equal lookAt(turn(p)).
TEST_F(Grid, LandscapeOrientationsTurnTheMeshAboutTheDisplayCentre) {
    Ref<CCGrid3D> grid = CCGrid3D::gridWithSize(ccg(2, 2));
    auto modelview = [] {
        std::array<float, 16> m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    };
    // OpenGL stores matrices by column, so m[12] to m[14] are the translation. The mesh point has
    // z = 0, so the third column drops out.
    auto apply = [](const std::array<float, 16>& m, float x, float y) {
        return std::array<float, 3>{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13],
                                    m[2] * x + m[6] * y + m[14]};
    };
    const struct {
        int32_t orientation;
        // Gives where a point of the turned scene lands on the upright display. For orientation 3,
        // (480, 0) goes to (0, 0) and (0, 0) goes to (0, 480).
        std::function<gfx::Point(gfx::Point)> turn;  // on a 320 × 480 display
    } cases[] = {
        {1, [](gfx::Point p) { return p; }},
        {2,
         [](gfx::Point p) {
             return gfx::Point{320 - p.x, 480 - p.y};
         }},
        {3,
         [](gfx::Point p) {
             return gfx::Point{p.y, 480 - p.x};
         }},
        {4,
         [](gfx::Point p) {
             return gfx::Point{320 - p.y, p.x};
         }},
    };
    for (const auto& c : cases) {
        // The orientation must be set before applyLandscape(), which takes no argument. The
        // look-at matrix is read between the two calls, so that the second reading differs from it
        // by the turn alone.
        director->setDeviceOrientation(c.orientation);
        grid->set3DProjection();
        const std::array<float, 16> lookAt = modelview();
        grid->applyLandscape();
        const std::array<float, 16> land = modelview();
        for (gfx::Point p : {gfx::Point{0, 0}, gfx::Point{480, 0}, gfx::Point{100, 30}}) {
            const gfx::Point q = c.turn(p);
            const auto a = apply(land, p.x, p.y), b = apply(lookAt, q.x, q.y);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[size_t(k)], b[size_t(k)], 1e-2)
                    << "orientation " << c.orientation << " at (" << p.x << ", " << p.y << ")";
        }
    }
}

// A red layer drawn through a grid lands in the grid's texture and reaches
// the screen through the mesh; moving a tile away uncovers the clear colour.
TEST_F(Grid, NodeIsDrawnThroughItsGrid) {
    Ref<CCScene> scene = CCScene::node();
    Ref<CCColorLayer> red = CCColorLayer::layerWithColor(ccColor4B{255, 0, 0, 255});
    scene->addChild(red.get());
    director->runWithScene(scene.get());
    frame();

    // Started by hand and not run on the scene, so the split moves only when update() is called
    // here. At 0 the columns are in place and the picture should look undistorted.
    Ref<CCSplitCols> split = CCSplitCols::actionWithCols(3, 1);
    split->startWithTarget(scene.get());
    split->update(0);
    frame(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(isRed(pixel(160, 240))) << std::hex << pixel(160, 240);

    // Three columns are each about 106.7 points wide, so x = 160 probes the middle one and x = 50
    // the left one.
    split->update(1);  // the middle column leaves the screen upward
    director->drawScene();
    EXPECT_TRUE(isBlack(pixel(160, 240))) << std::hex << pixel(160, 240);
    EXPECT_TRUE(isBlack(pixel(50, 240))) << std::hex << pixel(50, 240);  // the left column went down

    // The grab leaves the clear colour at (0, 0, 0, 0).
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 0.0f);

    // Switched off, the node draws directly again.
    Ref<CCStopGrid> stop = CCStopGrid::action();
    // The columns are still displaced at this point, so a red centre shows that the inactive mesh
    // is bypassed and not merely reset.
    stop->startWithTarget(scene.get());
    EXPECT_FALSE(scene->grid()->active());
    director->drawScene();
    EXPECT_TRUE(isRed(pixel(160, 240))) << std::hex << pixel(160, 240);
}

}  // namespace
