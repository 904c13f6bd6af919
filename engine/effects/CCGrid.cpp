/*
 * Draws a node through a deformable mesh: the node is rendered into an off-screen texture, which
 * is then drawn over a grid of triangles whose vertices can be moved. beforeDraw() sets a flat
 * projection and redirects rendering to the texture; afterDraw() puts the framebuffer back, sets
 * the perspective and calls blit(). The two must be paired, since the grabber holds the previous
 * framebuffer between them. CCGrid3D shares vertices between neighbouring cells, while
 * CCTiledGrid3D gives each tile its own four, so tiles can move apart. Both keep a reference copy
 * in originalVertices_, which reuse() can replace with the current shape.
 */
#include "engine/effects/CCGrid.h"

#include <cstring>
#include <new>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"
#include "engine/support/EAGLView.h"
#include "engine/support/glu.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

// ---------------------------------------------------------------------------
// CCGrabber

core::Ref<CCGrabber> CCGrabber::grabber() {
    return core::makeInitialised(new CCGrabber, [&](CCGrabber& g) { return g.init(); });
}

bool CCGrabber::init() {
    glGenFramebuffersOES(1, &fbo_);
    return true;
}

CCGrabber::~CCGrabber() {
    if (fbo_) glDeleteFramebuffersOES(1, &fbo_);
}

// Attaches the texture as the colour target of this object's framebuffer. The attachment stays
// with the framebuffer, so beforeRender() only has to bind it. The previous binding is restored
// before the status is tested, so a throw leaves the caller's framebuffer bound.
void CCGrabber::grab(CCTexture2D* texture) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(),
                              0);
    const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        throw core::Exception("Frame Grabber", "Could not attach texture to framebuffer");
}

// There is one slot for the saved binding, so calls cannot nest: a second one before afterRender()
// would save this object's own framebuffer.
void CCGrabber::beforeRender(CCTexture2D*) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    // The clear colour stays (0, 0, 0, 0) afterwards.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D*) {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
}

// ---------------------------------------------------------------------------
// The off-screen texture

core::Ref<CCTexture2D> ccClearSquareTexture(gfx::Size content, CCTexture2DPixelFormat format) {
    // The smallest power of two, from 8 up, that covers both sides: a content of 480x320 gives
    // 512.
    uint32_t side = 8;
    while (float(side) < content.width || float(side) < content.height) side *= 2;
    std::vector<uint8_t> zeros;
    try {
        // Four bytes a texel is the RGBA8888 size and more than RGB565 needs, so one buffer size
        // serves both formats.
        zeros.assign(size_t(side) * side * 4, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return CCTexture2D::textureWithData(zeros.data(), format, side, side, content);
}

// ---------------------------------------------------------------------------
// CCGridBase

bool CCGridBase::initWithSize(ccGridSize gridSize) {
    // The texture covers the window and follows the view's format when that is RGB565; without a
    // view it is RGBA8888.
    CCDirector* director = CCDirector::sharedDirector();
    const gfx::Size win = director->winSize();
    EAGLView* view = director->openGLView();
    const CCTexture2DPixelFormat format = view && view->pixelFormat() == gl::ColorFormat::RGB565
                                              ? CCTexture2DPixelFormat::RGB565
                                              : CCTexture2DPixelFormat::RGBA8888;
    core::Ref<CCTexture2D> texture = ccClearSquareTexture(win, format);
    if (!texture) return false;
    return initWithSize(gridSize, texture.get(), false);
}

bool CCGridBase::initWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flippedTexture) {
    CORE_ASSERT(gridSize.x >= 1 && gridSize.y >= 1, "Grid size must be at least 1x1");
    CORE_ASSERT(texture != nullptr, "Argument texture must be non-nil");
    active_ = false;
    reuseGrid_ = 0;
    gridSize_ = gridSize;
    setTexture(texture);
    isTextureFlipped_ = flippedTexture;
    const gfx::Size content = texture_->contentSize();
    // The size of one cell in texture content units: 480x320 over a 12x8 grid gives 40x40.
    step_ = gfx::Point{content.width / float(gridSize.x), content.height / float(gridSize.y)};
    grabber_ = CCGrabber::grabber();
    // Throws if the texture cannot be a render target, so the failure shows at creation and not in
    // the first frame.
    grabber_->grab(texture_.get());
    // Runs the subclass's mesh builder, which reads the grid size, step, texture and flip flag;
    // all of them must be set by now.
    calculateVertexPoints();
    return true;
}

CCGridBase::~CCGridBase() {
    // Switching off restores the director's projection; the director may be
    // gone at exit, so only an active grid touches it.
    if (active_) setActive(false);
}

void CCGridBase::setActive(bool active) {
    active_ = active;
    if (!active) {
        // Without a GL view (after the director ended) there is nothing to restore.
        CCDirector* director = CCDirector::sharedDirector();
        // Handing the director its own current value re-applies the projection that the grid's
        // drawing replaced.
        if (director->openGLView()) director->setProjection(director->projection());
    }
}

// The flip is baked into the texture coordinates, so the whole mesh is rebuilt. That also flattens
// vertices_ and overwrites originalVertices_, losing any deformation so far.
void CCGridBase::setIsTextureFlipped(bool flipped) {
    if (isTextureFlipped_ == flipped) return;
    isTextureFlipped_ = flipped;
    calculateVertexPoints();
}

void CCGridBase::blit() {
    throw core::Exception("GridBase", "Abstract class needs implementation");
}
void CCGridBase::reuse() {
    throw core::Exception("GridBase", "Abstract class needs implementation");
}
void CCGridBase::calculateVertexPoints() {
    throw core::Exception("GridBase", "Abstract class needs implementation");
}

void CCGridBase::beforeDraw() {
    set2DProjection();
    grabber_->beforeRender(texture_.get());
}

// The framebuffer goes back first, so that the viewport and the mesh apply to the caller's target
// and not to the texture. GL applies the last transform to the vertices first: the camera acts on
// the mesh, then the orientation turns the result.
void CCGridBase::afterDraw(CCNode* target) {
    grabber_->afterRender(texture_.get());
    set3DProjection();
    applyLandscape();
    CCCamera* camera = target->camera();
    if (camera->dirty()) {
        // Shifting to the anchor point and back makes the camera act around that point instead of
        // the origin.
        const gfx::Point a = target->anchorPointInPixels();
        glTranslatef(a.x, a.y, 0);
        camera->locate();
        glTranslatef(-a.x, -a.y, 0);
    }
    glBindTexture(GL_TEXTURE_2D, texture_->name());
    blit();
}

// One unit per pixel with the origin at the bottom left, so the node's window coordinates land on
// the same texels. The first glLoadIdentity() acts on the current matrix mode, so modelview must
// be current on entry for it to be cleared.
void CCGridBase::set2DProjection() {
    const gfx::Size win = CCDirector::sharedDirector()->winSize();
    glLoadIdentity();
    glViewport(0, 0, GLsizei(win.width), GLsizei(win.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, win.width, 0, win.height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
}

// Uses the display size, not the window size, because applyLandscape() adds the rotation
// afterwards. The eye looks straight down at the display's centre. With a 60-degree view, a height
// of 480 exactly fills the viewport from a distance of 240 / tan 30°, about 415.7, so the scale of
// the flat mesh depends on getZEye(). The height must not be zero.
void CCGridBase::set3DProjection() {
    CCDirector* director = CCDirector::sharedDirector();
    const gfx::Size size = director->displaySize();
    glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, size.width / size.height, 0.5f, 1500.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(size.width / 2, size.height / 2, director->getZEye(), size.width / 2, size.height / 2, 0, 0, 1,
              0);
}

void CCGridBase::applyLandscape() {
    CCDirector* director = CCDirector::sharedDirector();
    const gfx::Size s = director->displaySize();
    const float w = s.width / 2, h = s.height / 2;
    switch (director->deviceOrientation()) {
        // The last translation swaps h and w because the mesh is laid out in window coordinates,
        // whose sides are swapped in landscape. On a 320x480 display the mesh centre (240, 160)
        // moves to the origin, turns, and lands on (160, 240); the mesh corner (0, 0) ends at (0,
        // 480).
        case 3:
            glTranslatef(w, h, 0);
            glRotatef(-90, 0, 0, 1);
            glTranslatef(-h, -w, 0);
            break;
        case 4:
            glTranslatef(w, h, 0);
            glRotatef(90, 0, 0, 1);
            glTranslatef(-h, -w, 0);
            break;
        case 2:
            glTranslatef(w, h, 0);
            glRotatef(180, 0, 0, 1);
            glTranslatef(-w, -h, 0);
            break;
        default:
            break;
    }
}

std::string CCGridBase::description() const {
    return core::describe(this, "Dimensions = %ix%i", gridSize_.x, gridSize_.y);
}

// Divides by the full texture size, as the content fills only part of it. For 480x320 content in a
// 512x512 texture, the corner (480, 320) gives u = 0.9375 and v = 0.625; flipped, v is 0 there and
// 0.625 along the bottom edge.
ccTex2F CCGridBase::texCoordOf(float px, float py) const {
    const float W = float(texture_->pixelsWide());
    const float H = float(texture_->pixelsHigh());
    const float Hc = texture_->contentSize().height;
    return ccTex2F{px / W, (isTextureFlipped_ ? Hc - py : py) / H};
}

// The mesh has no colours of its own, so the colour array is off during the draw, or GL would read
// through a pointer left by other drawing. It is switched on again because node drawing expects
// it. The vertex and texture-coordinate arrays must already be on, and no buffer object bound,
// since these are client memory addresses.
void CCGridBase::drawMesh() {
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordinates_.data());
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, indices_.data());
    glEnableClientState(GL_COLOR_ARRAY);
}

// Each unit of reuseGrid_ allows one copy: with 1, the first call makes the current shape the
// reference and the second does nothing.
void CCGridBase::reuseVertices() {
    if (reuseGrid_ > 0) {
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}

namespace {

// A convenience constructor of grid class G: null also when the vertex
// arrays cannot be allocated.
template <class G, class... Args>
core::Ref<G> makeGrid(G* fresh, Args... args) {
    // Only a failed allocation becomes null; other exceptions, such as the one from grab(), are
    // not caught here.
    try {
        return core::makeInitialised(fresh, [&](G& grid) { return grid.initWithSize(args...); });
    } catch (const std::bad_alloc&) {
        return nullptr;  // the grid was released on the way out
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CCGrid3D

core::Ref<CCGrid3D> CCGrid3D::gridWithSize(ccGridSize gridSize) {
    return makeGrid(new CCGrid3D, gridSize);
}
core::Ref<CCGrid3D> CCGrid3D::gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
    return makeGrid(new CCGrid3D, gridSize, texture, flipped);
}

// Vertices are stored column by column, gridSize_.y + 1 to a column: in a 3x2 grid, (2, 1) is 2 *
// 3 + 1 = 7. The upper bounds are inclusive because n cells have n + 1 vertices along a side.
size_t CCGrid3D::indexOf(ccGridSize pos) const {
    CORE_ASSERT(
        pos.x >= 0 && pos.x <= gridSize_.x && pos.y >= 0 && pos.y <= gridSize_.y,
        core::format("Vertex (%i, %i) is outside the %ix%i grid", pos.x, pos.y, gridSize_.x, gridSize_.y));
    return size_t(pos.x) * size_t(gridSize_.y + 1) + size_t(pos.y);
}

ccVertex3F CCGrid3D::vertex(ccGridSize pos) const {
    return vertices_[indexOf(pos)];
}
ccVertex3F CCGrid3D::originalVertex(ccGridSize pos) const {
    return originalVertices_[indexOf(pos)];
}
// Moves a vertex that up to four cells share, so all of them stretch with it. The reference copy
// is untouched.
void CCGrid3D::setVertex(ccGridSize pos, ccVertex3F vertex) {
    vertices_[indexOf(pos)] = vertex;
}

void CCGrid3D::blit() {
    drawMesh();
}
void CCGrid3D::reuse() {
    reuseVertices();
}

void CCGrid3D::calculateVertexPoints() {
    const int32_t gx = gridSize_.x, gy = gridSize_.y;
    const int64_t count = int64_t(gx + 1) * int64_t(gy + 1);
    // 255x255 cells make 256 * 256 = 65536 vertices, whose highest index, 65535, is the last a
    // GLushort holds.
    CORE_ASSERT(count <= 65536, "Grid has more vertices than 16-bit indices can address");
    vertices_.assign(size_t(count), ccVertex3F{});
    texCoordinates_.assign(size_t(count) * 2, 0.0f);
    indices_.assign(size_t(gx) * size_t(gy) * 6, 0);
    for (int32_t x = 0; x < gx; ++x) {
        for (int32_t y = 0; y < gy; ++y) {
            const float x1 = float(x) * step_.x, x2 = x1 + step_.x;
            const float y1 = float(y) * step_.y, y2 = y1 + step_.y;
            // Corners run a bottom left, b bottom right, c top right, d top left. Cell (1, 0) of a
            // 3x2 grid has a = 3, b = 6, c = 7, d = 4, giving triangles 3-6-4 and 6-7-4.
            const GLushort a = GLushort(x * (gy + 1) + y);
            const GLushort b = GLushort((x + 1) * (gy + 1) + y);
            const GLushort c = GLushort(b + 1);
            const GLushort d = GLushort(a + 1);
            const GLushort cell[6] = {a, b, d, b, c, d};
            // Indices go row by row, unlike the vertices: cell (1, 1) of a 3x2 grid starts at 6 *
            // (1 * 3 + 1) = 24.
            std::memcpy(&indices_[6 * (size_t(y) * gx + x)], cell, sizeof cell);
            const GLushort corner[4] = {a, b, c, d};
            const ccVertex3F at[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                // Neighbouring cells write their shared corners again; the last write stays.
                vertices_[corner[k]] = at[k];
                const ccTex2F t = texCoordOf(at[k].x, at[k].y);
                texCoordinates_[2 * corner[k]] = t.u;
                texCoordinates_[2 * corner[k] + 1] = t.v;
            }
        }
    }
    originalVertices_ = vertices_;
}

// ---------------------------------------------------------------------------
// CCTiledGrid3D

core::Ref<CCTiledGrid3D> CCTiledGrid3D::gridWithSize(ccGridSize gridSize) {
    return makeGrid(new CCTiledGrid3D, gridSize);
}
core::Ref<CCTiledGrid3D> CCTiledGrid3D::gridWithSize(ccGridSize gridSize, CCTexture2D* texture,
                                                     bool flipped) {
    return makeGrid(new CCTiledGrid3D, gridSize, texture, flipped);
}

// Bounds are exclusive here, as tiles are counted and not vertices. In a 3x2 grid, (2, 1) is quad
// 2 * 2 + 1 = 5, which owns vertices 20 to 23.
size_t CCTiledGrid3D::quadOf(ccGridSize pos) const {
    CORE_ASSERT(
        pos.x >= 0 && pos.x < gridSize_.x && pos.y >= 0 && pos.y < gridSize_.y,
        core::format("Tile (%i, %i) is outside the %ix%i grid", pos.x, pos.y, gridSize_.x, gridSize_.y));
    return size_t(pos.x) * size_t(gridSize_.y) + size_t(pos.y);
}

namespace {

// Relies on ccQuad3 declaring its corners as bl, br, tl, tr, the order in which setTile() writes
// them.
ccQuad3 quadAt(const std::vector<ccVertex3F>& v, size_t q) {
    return ccQuad3{v[4 * q], v[4 * q + 1], v[4 * q + 2], v[4 * q + 3]};
}

}  // namespace

ccQuad3 CCTiledGrid3D::tile(ccGridSize pos) const {
    return quadAt(vertices_, quadOf(pos));
}
ccQuad3 CCTiledGrid3D::originalTile(ccGridSize pos) const {
    return quadAt(originalVertices_, quadOf(pos));
}
void CCTiledGrid3D::setTile(ccGridSize pos, const ccQuad3& coords) {
    const size_t q = quadOf(pos);
    vertices_[4 * q] = coords.bl;
    vertices_[4 * q + 1] = coords.br;
    vertices_[4 * q + 2] = coords.tl;
    vertices_[4 * q + 3] = coords.tr;
}

void CCTiledGrid3D::blit() {
    drawMesh();
}
void CCTiledGrid3D::reuse() {
    reuseVertices();
}

void CCTiledGrid3D::calculateVertexPoints() {
    const int32_t gx = gridSize_.x, gy = gridSize_.y;
    const int64_t n = int64_t(gx) * int64_t(gy);
    // Four vertices a tile: 16384 tiles use all 65536 values of a 16-bit index.
    CORE_ASSERT(n <= 16384, "Grid has more tiles than 16-bit indices can address");
    vertices_.assign(size_t(n) * 4, ccVertex3F{});
    texCoordinates_.assign(size_t(n) * 8, 0.0f);
    indices_.assign(size_t(n) * 6, 0);
    size_t q = 0;
    for (int32_t x = 0; x < gx; ++x) {
        // q counts up in step with quadOf(), x * gy + y; changing the loop order would break tile
        // lookups.
        for (int32_t y = 0; y < gy; ++y, ++q) {
            const float x1 = float(x) * step_.x, x2 = x1 + step_.x;
            const float y1 = float(y) * step_.y, y2 = y1 + step_.y;
            // Top left comes before top right, unlike in CCGrid3D, to match the corner order of
            // tile() and setTile().
            const ccVertex3F at[4] = {{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                vertices_[4 * q + k] = at[k];
                const ccTex2F t = texCoordOf(at[k].x, at[k].y);
                texCoordinates_[8 * q + 2 * k] = t.u;
                texCoordinates_[8 * q + 2 * k + 1] = t.v;
            }
            const GLushort b = GLushort(4 * q);
            // The triangles share the diagonal from bottom right to top left and wind in opposite
            // directions, so both show only with face culling off.
            const GLushort cell[6] = {
                b, GLushort(b + 1), GLushort(b + 2), GLushort(b + 1), GLushort(b + 2), GLushort(b + 3)};
            std::memcpy(&indices_[6 * q], cell, sizeof cell);
        }
    }
    originalVertices_ = vertices_;
}
