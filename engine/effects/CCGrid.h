#pragma once
// The render-to-texture mesh behind every grid effect.
//
//   CCGrabber      redirects drawing into a texture through a framebuffer object
//   CCGridBase     the off-screen texture, the cell step and the projections;
//                  while active, the owning node's visit draws into the
//                  texture and the mesh is then drawn to the screen
//   CCGrid3D       a continuous mesh: neighbouring cells share vertices
//   CCTiledGrid3D  independent quads, one per cell
//
// Grid actions write `vertices` every frame from `originalVertices`;
// texture coordinates and indices never change after calculateVertexPoints.
// Sizes must be at least 1 × 1 and fit 16-bit indices; positions given to
// the accessors are checked. Ownership: the node retains its grid; the grid
// retains its texture and grabber. Main thread only, with the GL context
// current.
#include <cstdint>
#include <vector>

#include "engine/effects/GridInterface.h"
#include "engine/nodes/ccTypes.h"
#include "engine/textures/CCTexture2D.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

// A zero-filled square texture, the smallest power of two (at least 8) that
// covers `content`, with that content size; null when the pixels cannot be
// allocated. The off-screen pictures of grids and render textures.
core::Ref<CCTexture2D> ccClearSquareTexture(gfx::Size content, CCTexture2DPixelFormat format);

class CCGrabber : public core::Object {
public:
    static core::Ref<CCGrabber> grabber();
    // Generates the framebuffer name.
    bool init();

    // Attaches `texture` to the framebuffer; throws "Frame Grabber" when the
    // framebuffer cannot be completed with it.
    void grab(CCTexture2D* texture);
    // Binds the framebuffer and clears it to (0, 0, 0, 0).
    void beforeRender(CCTexture2D* texture);
    // Binds the framebuffer that was current before beforeRender.
    void afterRender(CCTexture2D* texture);

    GLuint fbo() const { return fbo_; }

protected:
    CCGrabber() = default;
    ~CCGrabber() override;

private:
    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
};

class CCGridBase : public engine::GridInterface {
public:
    // A screen-sized texture: the smallest square power of two (at least 8)
    // that covers the director's window, RGB565 when the GL view is.
    bool initWithSize(ccGridSize gridSize);
    // Asserts a size of at least 1 × 1 and a texture.
    bool initWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flippedTexture);

    bool active() const override { return active_; }
    // Off: the director's projection is set again, which restores its
    // viewport and matrices.
    void setActive(bool active);
    int32_t reuseGrid() const { return reuseGrid_; }
    void setReuseGrid(int32_t reuseGrid) { reuseGrid_ = reuseGrid; }
    ccGridSize gridSize() const { return gridSize_; }
    gfx::Point step() const { return step_; }
    void setStep(gfx::Point step) { step_ = step; }
    CCTexture2D* texture() const { return texture_.get(); }
    void setTexture(CCTexture2D* texture) { texture_ = core::Ref<CCTexture2D>(texture); }
    CCGrabber* grabber() const { return grabber_.get(); }
    void setGrabber(CCGrabber* grabber) { grabber_ = core::Ref<CCGrabber>(grabber); }
    bool isTextureFlipped() const { return isTextureFlipped_; }
    // Recomputes the mesh only when the value changes.
    void setIsTextureFlipped(bool flipped);

    void beforeDraw() override;
    void afterDraw(CCNode* target) override;

    // Abstract here: each throws "GridBase".
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

    void set2DProjection();
    void set3DProjection();
    void applyLandscape();

    // "<CCGrid3D = 0A1B2C3D | Dimensions = 10x10>"
    std::string description() const override;

    // The mesh as drawn: two floats (u, v) per vertex, and six indices per cell.
    const std::vector<float>& texCoordinates() const { return texCoordinates_; }
    const std::vector<GLushort>& indices() const { return indices_; }

protected:
    CCGridBase() = default;
    ~CCGridBase() override;

    bool active_ = false;
    int32_t reuseGrid_ = 0;
    ccGridSize gridSize_;
    core::Ref<CCTexture2D> texture_;
    gfx::Point step_;
    core::Ref<CCGrabber> grabber_;
    bool isTextureFlipped_ = false;

    // The buffers shared by both meshes (see the layouts in each class).
    std::vector<float> texCoordinates_;
    std::vector<ccVertex3F> vertices_;
    std::vector<ccVertex3F> originalVertices_;
    std::vector<GLushort> indices_;

    // Texture coordinate of point (px, py) of the texture's content.
    ccTex2F texCoordOf(float px, float py) const;
    // Draws vertices_ with texCoordinates_ through indices_.
    void drawMesh();
    // When reuseGrid > 0: the current shape becomes the rest shape.
    void reuseVertices();
};

// A continuous mesh: vertex (x, y), x in 0..gx and y in 0..gy, is at index
// x·(gy+1) + y. At most 65,536 vertices.
class CCGrid3D : public CCGridBase {
public:
    static core::Ref<CCGrid3D> gridWithSize(ccGridSize gridSize);
    static core::Ref<CCGrid3D> gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped);

    ccVertex3F vertex(ccGridSize pos) const;
    ccVertex3F originalVertex(ccGridSize pos) const;
    void setVertex(ccGridSize pos, ccVertex3F vertex);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    CCGrid3D() = default;

private:
    size_t indexOf(ccGridSize pos) const;
};

// Independent quads: cell (x, y) is quad x·gy + y, its corners bl, br, tl,
// tr at vertices 4q..4q+3. At most 16,384 cells.
class CCTiledGrid3D : public CCGridBase {
public:
    static core::Ref<CCTiledGrid3D> gridWithSize(ccGridSize gridSize);
    static core::Ref<CCTiledGrid3D> gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped);

    ccQuad3 tile(ccGridSize pos) const;
    ccQuad3 originalTile(ccGridSize pos) const;
    void setTile(ccGridSize pos, const ccQuad3& coords);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    CCTiledGrid3D() = default;

private:
    size_t quadOf(ccGridSize pos) const;
};
